#include "platform/gfx/device_state.h"

namespace gfx::detail {
namespace {

constexpr std::uint32_t kTrue = 1;

template <typename E>
constexpr std::uint32_t V(E e) {
    return static_cast<std::uint32_t>(e);
}

}  // namespace

DeviceState::DeviceState() {
    auto set = [this](RenderState s, std::uint32_t v) { render[V(s)] = v; };
    set(RenderState::ZEnable, kTrue);
    set(RenderState::FillMode, V(FillMode::Solid));
    set(RenderState::ShadeMode, V(ShadeMode::Gouraud));
    set(RenderState::ZWriteEnable, kTrue);
    set(RenderState::SrcBlend, V(Blend::One));
    set(RenderState::DestBlend, V(Blend::Zero));
    set(RenderState::CullMode, V(Cull::CounterClockwise));
    set(RenderState::ZFunc, V(Compare::LessEqual));
    set(RenderState::AlphaFunc, V(Compare::Always));
    set(RenderState::FogStart, std::bit_cast<std::uint32_t>(0.0f));
    set(RenderState::FogEnd, std::bit_cast<std::uint32_t>(1.0f));
    set(RenderState::StencilFail, V(StencilOp::Keep));
    set(RenderState::StencilZFail, V(StencilOp::Keep));
    set(RenderState::StencilPass, V(StencilOp::Keep));
    set(RenderState::StencilFunc, V(Compare::Always));
    set(RenderState::StencilMask, 0xFFFFFFFF);
    set(RenderState::StencilWriteMask, 0xFFFFFFFF);
    set(RenderState::TextureFactor, 0xFFFFFFFF);
    set(RenderState::Lighting, kTrue);
    set(RenderState::ColorVertex, kTrue);
    set(RenderState::LocalViewer, kTrue);
    set(RenderState::DiffuseMaterialSource, V(MaterialSource::Color1));
    set(RenderState::SpecularMaterialSource, V(MaterialSource::Color2));
    set(RenderState::MultisampleAntialias, kTrue);
    set(RenderState::ColorWriteEnable, colorwrite::kAll);
    set(RenderState::BlendOp, V(BlendOp::Add));

    for (unsigned i = 0; i < kStages; ++i) {
        auto& stage = stages[i].states;
        stage[V(StageState::ColorOp)] = V(i == 0 ? TextureOp::Modulate : TextureOp::Disable);
        stage[V(StageState::AlphaOp)] = V(i == 0 ? TextureOp::SelectArg1 : TextureOp::Disable);
        stage[V(StageState::ColorArg1)] = V(TextureArg::Texture);
        stage[V(StageState::ColorArg2)] = V(TextureArg::Current);
        stage[V(StageState::AlphaArg1)] = V(TextureArg::Texture);
        stage[V(StageState::AlphaArg2)] = V(TextureArg::Current);
        stage[V(StageState::ColorArg0)] = V(TextureArg::Current);
        stage[V(StageState::AlphaArg0)] = V(TextureArg::Current);
        stage[V(StageState::ResultArg)] = V(TextureArg::Current);
        stage[V(StageState::TexCoordIndex)] = i;
        auto& sampler = stages[i].samplers;
        sampler[V(SamplerState::AddressU)] = V(TextureAddress::Wrap);
        sampler[V(SamplerState::AddressV)] = V(TextureAddress::Wrap);
        sampler[V(SamplerState::AddressW)] = V(TextureAddress::Wrap);
        sampler[V(SamplerState::MagFilter)] = V(TextureFilter::Point);
        sampler[V(SamplerState::MinFilter)] = V(TextureFilter::Point);
        sampler[V(SamplerState::MipFilter)] = V(TextureFilter::None);
    }
}

EnabledLightList DeviceState::EnabledLights() const {
    EnabledLightList out;
    for (const auto& [index, record] : lights) {
        if (record.enabled && out.count < kLights) {
            out.lights[out.count++] = &record.light;
        }
    }
    return out;
}

Light DefaultLight() {
    Light light;
    light.type = LightType::Directional;
    light.diffuse = {1, 1, 1, 0};
    light.direction = {0, 0, 1};
    return light;
}

}  // namespace gfx::detail
