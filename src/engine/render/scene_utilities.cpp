#include "engine/render/scene_utilities.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine_root.h"
#include "engine/geometry/object.h"
#include "engine/render/light.h"
#include "engine/render/mirror_record.h"
#include "engine/resources/material.h"
#include "platform/gfx/device.h"
#include "platform/math/matrix.h"
#include "platform/math/plane.h"

namespace {

// A mirror whose material carries this flag reflects from both sides.
constexpr std::uint32_t kTwoSidedMirrorFlag = 0x10;
constexpr float kShadowDistance = 200.0f;

}  // namespace

void SetUpBaseFrameStates(gfx::Device& device, const AllGlobals_& root, bool greaterDepth,
                          gfx::FogMode fogTableMode) {
    using gfx::RenderState;
    for (std::uint32_t sampler = 0; sampler < 5; ++sampler) {
        device.SetSamplerState(sampler, gfx::SamplerState::MipFilter, gfx::TextureFilter::Linear);
        device.SetSamplerState(sampler, gfx::SamplerState::MagFilter, root.magFilter);
        device.SetSamplerState(sampler, gfx::SamplerState::MinFilter, root.minFilter);
        device.SetSamplerState(sampler, gfx::SamplerState::AddressU, gfx::TextureAddress::Wrap);
        device.SetSamplerState(sampler, gfx::SamplerState::AddressV, gfx::TextureAddress::Wrap);
    }
    device.SetTextureStageStateFloat(0, gfx::StageState::BumpEnvMat01, 0.0f);
    device.SetTextureStageStateFloat(0, gfx::StageState::BumpEnvMat11, 0.0f);
    device.SetRenderState(RenderState::ZEnable, 1u);
    device.SetRenderState(RenderState::ZWriteEnable, 1u);
    device.SetRenderState(RenderState::SpecularEnable, 1u);
    device.SetRenderState(RenderState::NormalizeNormals, 1u);
    device.SetRenderState(RenderState::DiffuseMaterialSource, gfx::MaterialSource::Material);
    device.SetRenderState(RenderState::SpecularMaterialSource, gfx::MaterialSource::Material);
    device.SetRenderState(RenderState::AmbientMaterialSource, gfx::MaterialSource::Material);
    device.SetRenderState(RenderState::SrcBlend, gfx::Blend::SrcAlpha);
    device.SetRenderState(RenderState::DestBlend, gfx::Blend::InvSrcAlpha);
    device.SetRenderState(RenderState::AlphaRef, 0xFEu);
    device.SetRenderState(RenderState::AlphaFunc, gfx::Compare::NotEqual);
    device.SetRenderState(RenderState::FogTableMode, fogTableMode);
    device.SetRenderState(RenderState::FogVertexMode, gfx::FogMode::None);
    device.SetRenderState(RenderState::FillMode, gfx::FillMode::Solid);
    device.SetRenderState(RenderState::ClipPlaneEnable, 0u);
    device.SetRenderState(RenderState::Lighting, 0u);
    device.SetRenderState(RenderState::ZFunc,
                          greaterDepth ? gfx::Compare::Greater : gfx::Compare::LessEqual);
}

void SetUserClipPlane(gfx::Device& device, std::uint32_t index, const math::Plane& plane) {
    device.SetClipPlane(index, {plane.a, plane.b, plane.c, plane.d});
}

void BindMirrorGroups(Object_& object, const std::vector<MirrorRecord>* mirrors) {
    if (mirrors == nullptr || object.model() == nullptr) {
        return;
    }
    auto& parts = object.model()->parts();
    for (const MirrorRecord& mirror : *mirrors) {
        if (mirror.object != &object) {
            continue;
        }
        if (mirror.part >= parts.size()) {
            return;
        }
        parts[mirror.part].stencilId = mirror.group;
    }
}

ShadowLightValues GetShadowLightValues(const Light_& light) {
    const gfx::Light& l = light.desc().light;
    ShadowLightValues values;
    if (l.type == gfx::LightType::Directional) {
        values.position = {-kShadowDistance * l.direction.x, -kShadowDistance * l.direction.y,
                           -kShadowDistance * l.direction.z, 1.0f};
    } else {
        values.position = {l.position.x, l.position.y, l.position.z, 1.0f};
    }
    values.colour = {1.0f - l.diffuse.r, 1.0f - l.diffuse.g, 1.0f - l.diffuse.b, 0.5f};
    return values;
}

bool IsVisibleMirror(Object_& object, std::uint32_t part, Material_** material,
                     const math::Vec3* viewer) {
    if (material != nullptr) {
        *material = nullptr;
    }
    if (object.model() == nullptr || part >= object.model()->PartCount()) {
        return false;
    }
    const PartRecord& record = object.model()->parts()[part];
    if (!record.mirror) {
        return false;
    }
    Material_* found = object.EffectiveMaterial(part);
    if (material != nullptr) {
        *material = found;
    }
    if (found == nullptr) {
        return false;
    }
    if ((found->flags & kTwoSidedMirrorFlag) != 0 || viewer == nullptr) {
        return true;
    }
    return math::DotCoord(record.mirrorPlane, *viewer) >= 0.0f;
}

void DrawSeeThroughTexture(const gfx::Rect& rect, gfx::Device& device,
                           const std::shared_ptr<gfx::Texture>& texture) {
    struct Vertex {
        float x, y, z, rhw, u, v;
    };
    const float w = static_cast<float>(rect.width());
    const float h = static_cast<float>(rect.height());
    const Vertex quad[4] = {{-0.5f, -0.5f, 0, 1, 0, 0},
                            {w - 0.5f, -0.5f, 0, 1, 1, 0},
                            {w - 0.5f, h - 0.5f, 0, 1, 1, 1},
                            {-0.5f, h - 0.5f, 0, 1, 0, 1}};
    std::shared_ptr<gfx::VertexBuffer> buffer;
    const std::uint32_t fvf = gfx::fvf::kXyzRhw | gfx::fvf::kTex1;
    if (device.CreateVertexBuffer(sizeof quad, 0, fvf, gfx::Pool::Managed, &buffer) != base::kOk) {
        return;
    }
    void* bytes = nullptr;
    if (buffer->Lock(0, 0, &bytes) != base::kOk) {
        return;
    }
    std::copy_n(reinterpret_cast<const std::uint8_t*>(quad), sizeof quad,
                static_cast<std::uint8_t*>(bytes));
    buffer->Unlock();

    using gfx::RenderState;
    using gfx::StageState;
    device.SetRenderState(RenderState::Lighting, 0u);
    device.SetRenderState(RenderState::ZEnable, 0u);
    device.SetRenderState(RenderState::CullMode, gfx::Cull::None);
    device.SetTextureStageState(0, StageState::TextureTransformFlags, gfx::ttff::kCount2);
    device.SetTransform(gfx::TextureTransform(0), math::Mat4::Identity());
    device.SetTexture(0, texture);
    device.SetTextureStageState(0, StageState::ColorOp, gfx::TextureOp::SelectArg1);
    device.SetTextureStageState(0, StageState::ColorArg1, gfx::TextureArg::Texture);
    device.SetTextureStageState(0, StageState::AlphaOp, gfx::TextureOp::SelectArg1);
    device.SetTextureStageState(0, StageState::AlphaArg1, gfx::TextureArg::Texture);
    device.SetSamplerState(0, gfx::SamplerState::AddressU, gfx::TextureAddress::Clamp);
    device.SetSamplerState(0, gfx::SamplerState::AddressV, gfx::TextureAddress::Clamp);
    device.SetRenderState(RenderState::AlphaTestEnable, 1u);
    device.SetRenderState(RenderState::AlphaRef, 0xFFu);
    device.SetRenderState(RenderState::AlphaFunc, gfx::Compare::NotEqual);
    device.SetRenderState(RenderState::AlphaBlendEnable, 1u);
    device.SetRenderState(RenderState::SrcBlend, gfx::Blend::SrcAlpha);
    device.SetRenderState(RenderState::DestBlend, gfx::Blend::InvSrcAlpha);
    device.SetTextureStageState(1, StageState::ColorOp, gfx::TextureOp::Disable);
    device.SetFvf(fvf);
    device.SetStreamSource(buffer, 0, sizeof(Vertex));
    device.DrawPrimitive(gfx::PrimitiveType::TriangleFan, 0, 2);
    device.SetStreamSource(nullptr, 0, 0);
    device.SetTexture(0, nullptr);
    device.SetRenderState(RenderState::AlphaTestEnable, 0u);
    device.SetRenderState(RenderState::AlphaRef, 0xFEu);
}

float CeilingAsFloat(float value) {
    return std::ceil(value);
}

bool FootOfPerpendicularDirection(math::Vec3 p, math::Vec3 a, math::Vec3 b, math::Vec3* out) {
    const math::Vec3 s = b - a;
    const float length2 = math::Dot(s, s);
    if (length2 == 0.0f) {
        return false;
    }
    const float t = math::Dot(p - a, s) / length2;
    *out = math::Normalize(p - (a + s * t));
    return true;
}

math::Vec2 ProjectPointTo2D(math::Vec3 point, const math::Mat4& matrix) {
    const math::Vec3 projected = math::TransformCoord(point, matrix);
    return {projected.x, projected.y};
}

bool TriangleCoversCell(std::int32_t column, std::int32_t row, math::Vec2 p0, math::Vec2 p1,
                        math::Vec2 p2) {
    const float x0 = static_cast<float>(column);
    const float y0 = static_cast<float>(row);
    // Separated along an axis of the cell.
    if (std::max({p0.x, p1.x, p2.x}) < x0 || std::min({p0.x, p1.x, p2.x}) > x0 + 1 ||
        std::max({p0.y, p1.y, p2.y}) < y0 || std::min({p0.y, p1.y, p2.y}) > y0 + 1) {
        return false;
    }
    // Counter-clockwise corners, so that the inside of every edge is on its left.
    const float area = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
    if (area == 0.0f) {
        return false;
    }
    if (area < 0.0f) {
        std::swap(p1, p2);
    }
    const math::Vec2 corners[4] = {{x0, y0}, {x0 + 1, y0}, {x0, y0 + 1}, {x0 + 1, y0 + 1}};
    const math::Vec2 points[3] = {p0, p1, p2};
    for (int edge = 0; edge < 3; ++edge) {
        const math::Vec2 a = points[edge];
        const math::Vec2 b = points[(edge + 1) % 3];
        // Separated along this edge's normal: every corner lies outside it.
        const bool allOutside = std::all_of(std::begin(corners), std::end(corners), [&](auto c) {
            return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) < 0.0f;
        });
        if (allOutside) {
            return false;
        }
    }
    return true;
}

float PlaceTextureByBoundingBox(Object_& object) {
    math::Vec3 min;
    math::Vec3 max;
    object.GetBoundingBox(&min, &max);
    const math::Vec3 extent = max - min;
    if (object.boxTexturePlaced || object.model() == nullptr) {
        return extent.z;
    }
    const float mean = (extent.x + extent.y) / 2;
    const auto inverse = [](float value) { return value != 0 ? 1 / value : 1.0f; };
    struct Placement {
        math::Mat4 matrix;
    } placement{object.world() * math::Translation(-min) *
                math::Scaling({inverse(extent.x), inverse(extent.y), inverse(mean)})};
    object.model()->RegenerateTexCoords(
        &placement, [](void* cookie, ModelVertex* vertex, math::Vec2* tex0) {
            *tex0 = ProjectPointTo2D(vertex->position, static_cast<Placement*>(cookie)->matrix);
        });
    object.boxTexturePlaced = true;
    return extent.z * inverse(mean);
}
