#include "platform/gfx/shader_key.h"

#include "platform/gfx/device_state.h"
#include "platform/gfx/texture_formats.h"

namespace gfx::detail {
namespace {

template <typename E>
constexpr std::uint8_t U8(E e) {
    return static_cast<std::uint8_t>(e);
}

}  // namespace

bool OperationReads(TextureOp op, unsigned argument) {
    switch (op) {
        case TextureOp::SelectArg1:
            return argument == 1;
        case TextureOp::SelectArg2:
            return argument == 2;
        case TextureOp::Modulate:
        case TextureOp::BlendTextureAlpha:
        case TextureOp::BlendFactorAlpha:
        case TextureOp::BlendCurrentAlpha:
            return argument == 1 || argument == 2;
        case TextureOp::MultiplyAdd:
            return true;
        default:
            return false;
    }
}

namespace {

// Keeps the arguments an operation reads; returns whether one of them is the texture.
bool FillArguments(TextureOp op, const StageRecord& stage, StageState arg0, StageState arg1,
                   StageState arg2, std::uint8_t* out) {
    const StageState args[3] = {arg0, arg1, arg2};
    bool readsTexture = op == TextureOp::BlendTextureAlpha;
    for (unsigned i = 0; i < 3; ++i) {
        if (OperationReads(op, i)) {
            out[i] = static_cast<std::uint8_t>(stage.Get(args[i]));
            readsTexture |= out[i] == U8(TextureArg::Texture);
        }
    }
    return readsTexture;
}

std::uint8_t ResolveSource(const DeviceState& state, RenderState which, bool hasColor1,
                           bool hasColor2) {
    const auto source = static_cast<MaterialSource>(state.Get(which));
    if (!state.Enabled(RenderState::ColorVertex)) {
        return U8(MaterialSource::Material);
    }
    if ((source == MaterialSource::Color1 && hasColor1) ||
        (source == MaterialSource::Color2 && hasColor2)) {
        return U8(source);
    }
    return U8(MaterialSource::Material);
}

unsigned TexCoordFloats(std::uint32_t fvf, unsigned set) {
    switch ((fvf >> (set * 2 + 16)) & 3) {
        case 1:
            return 3;
        case 2:
            return 4;
        case 3:
            return 1;
        default:
            return 2;
    }
}

}  // namespace

std::size_t ShaderKeyHash::operator()(const ShaderKey& key) const {
    // FNV-1a over the bytes; the key has no padding.
    std::uint64_t hash = 14695981039346656037ull;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&key);
    for (std::size_t i = 0; i < sizeof(ShaderKey); ++i) {
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    }
    return static_cast<std::size_t>(hash);
}

ShaderKey MakeShaderKey(const DeviceState& state) {
    ShaderKey key;
    key.fvf = state.fvf;
    const bool pretransformed = (state.fvf & fvf::kPositionMask) == fvf::kXyzRhw;
    const bool hasDiffuse = (state.fvf & fvf::kDiffuse) != 0;
    const bool hasSpecular = (state.fvf & fvf::kSpecular) != 0;

    if (!pretransformed && state.Enabled(RenderState::Lighting)) {
        key.lighting = 1;
        key.localViewer = state.Enabled(RenderState::LocalViewer) ? 1 : 0;
        key.normalizeNormals = state.Enabled(RenderState::NormalizeNormals) ? 1 : 0;
        key.diffuseSource =
            ResolveSource(state, RenderState::DiffuseMaterialSource, hasDiffuse, hasSpecular);
        key.ambientSource =
            ResolveSource(state, RenderState::AmbientMaterialSource, hasDiffuse, hasSpecular);
        key.specularSource =
            ResolveSource(state, RenderState::SpecularMaterialSource, hasDiffuse, hasSpecular);
        key.emissiveSource =
            ResolveSource(state, RenderState::EmissiveMaterialSource, hasDiffuse, hasSpecular);
        // A black specular material adds nothing, so its program leaves the specular terms out.
        const ColorValue& specular = state.material.specular;
        const bool blackSpecular = key.specularSource == U8(MaterialSource::Material) &&
                                   specular.r == 0 && specular.g == 0 && specular.b == 0;
        key.specular = state.Enabled(RenderState::SpecularEnable) && !blackSpecular ? 1 : 0;
        const auto enabled = state.EnabledLights();
        for (std::size_t i = 0; i < enabled.size(); ++i) {
            key.lightTypes[i] = U8(enabled[i]->type);
        }
    } else {
        key.specular = state.Enabled(RenderState::SpecularEnable) && hasSpecular ? 1 : 0;
    }

    if (state.Enabled(RenderState::FogEnable)) {
        if (static_cast<FogMode>(state.Get(RenderState::FogTableMode)) == FogMode::Linear) {
            key.fog = FogKind::Table;
        } else if (!pretransformed &&
                   static_cast<FogMode>(state.Get(RenderState::FogVertexMode)) == FogMode::Linear) {
            key.fog = FogKind::Vertex;
        }
    }
    key.flat = static_cast<ShadeMode>(state.Get(RenderState::ShadeMode)) == ShadeMode::Flat;
    if (state.Enabled(RenderState::AlphaTestEnable)) {
        key.alphaFunc = static_cast<std::uint8_t>(state.Get(RenderState::AlphaFunc));
    }
    if (!pretransformed) {
        key.clipMask = static_cast<std::uint8_t>(state.Get(RenderState::ClipPlaneEnable) & 0xFF);
    }

    const unsigned texSets = (state.fvf & fvf::kTexCountMask) >> fvf::kTexCountShift;
    for (unsigned s = 0; s < kStages; ++s) {
        const StageRecord& stage = state.stages[s];
        const auto colorOp = static_cast<TextureOp>(stage.Get(StageState::ColorOp));
        if (colorOp == TextureOp::Disable) {
            break;
        }
        StageKey& out = key.stages[s];
        out.colorOp = U8(colorOp);
        bool readsTexture = colorOp == TextureOp::BumpEnvMap;
        readsTexture |= FillArguments(colorOp, stage, StageState::ColorArg0, StageState::ColorArg1,
                                      StageState::ColorArg2, out.colorArg);
        const auto alphaOp = static_cast<TextureOp>(stage.Get(StageState::AlphaOp));
        if (alphaOp != TextureOp::Disable) {
            out.alphaOp = U8(alphaOp);
            readsTexture |=
                FillArguments(alphaOp, stage, StageState::AlphaArg0, StageState::AlphaArg1,
                              StageState::AlphaArg2, out.alphaArg);
        }
        out.writesTemp =
            stage.Get(StageState::ResultArg) == static_cast<std::uint32_t>(TextureArg::Temp);
        // A stage after a bump stage samples with perturbed coordinates, so it needs them even
        // when it does not read its texture itself.
        readsTexture |= s > 0 && key.stages[s - 1].colorOp == U8(TextureOp::BumpEnvMap);
        if (readsTexture) {
            out.usesTexture = 1;
            out.texture = stage.texture ? KindOf(stage.texture->GetFormat()) : TextureKind::None;
            const std::uint32_t index = stage.Get(StageState::TexCoordIndex);
            const std::uint32_t source = index & texcoord::kSourceMask;
            if (pretransformed && source != texcoord::kPassThrough) {
                out.coordSource = CoordSource::Set;
            } else if (source == texcoord::kCameraSpacePosition) {
                out.coordSource = CoordSource::CameraPosition;
            } else if (source == texcoord::kCameraSpaceReflectionVector) {
                out.coordSource = CoordSource::Reflection;
            }
            if (out.coordSource == CoordSource::Set) {
                out.coordSet = static_cast<std::uint8_t>(index & 7);
                if (out.coordSet >= texSets) {
                    out.coordSet = 0xFF;  // the vertex has no such set: zero coordinates
                } else {
                    out.coordFloats =
                        static_cast<std::uint8_t>(TexCoordFloats(state.fvf, out.coordSet));
                }
            }
            const std::uint32_t flags = stage.Get(StageState::TextureTransformFlags);
            if (!pretransformed) {
                out.transformCount = static_cast<std::uint8_t>(flags & 0xFF);
                if (out.transformCount > 4) {
                    out.transformCount = 0;
                }
            }
            out.projected = (flags & ttff::kProjected) != 0 && out.transformCount > 0;
        }
        key.stageCount = static_cast<std::uint8_t>(s + 1);
    }
    return key;
}

}  // namespace gfx::detail
