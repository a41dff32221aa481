#include "engine/render/fog.h"

#include <array>

#include "engine/render/transient_fan.h"
#include "platform/gfx/device.h"

namespace {

struct ScreenVertex {
    float x, y, z, rhw;
    gfx::Color colour;
};
static_assert(sizeof(ScreenVertex) == 20);

}  // namespace

FogDesc MakeFog(float start, float end, const ColourF* colour, bool on, bool endFromFar) {
    FogDesc fog;
    fog.start = start;
    fog.end = end;
    if (colour != nullptr) {
        fog.colourValue = *colour;
        fog.colour = ColorToArgb(*colour);
    }
    fog.on = on ? 1 : 0;
    fog.endFromFar = endFromFar ? 1 : 0;
    return fog;
}

base::HResult ApplyFog(const FogDesc& fog, float nearPlane, float farPlane, gfx::Device& device) {
    const float fogStart = fog.start + nearPlane;
    const float fogEnd = fog.endFromFar != 0 ? fog.end + farPlane : fog.end + fogStart;
    device.SetRenderState(gfx::RenderState::FogTableMode, gfx::FogMode::Linear);
    device.SetRenderState(gfx::RenderState::FogEnable, 1u);
    device.SetRenderState(gfx::RenderState::FogColor, fog.colour);
    device.SetRenderStateFloat(gfx::RenderState::FogStart, fogStart);
    device.SetRenderStateFloat(gfx::RenderState::FogEnd, fogEnd);
    return base::kOk;
}

base::HResult FogClear(const FogDesc& fog, float nearPlane, float farPlane, gfx::Device& device,
                       bool stencilLimited, bool secondLevel) {
    device.SetRenderState(gfx::RenderState::FogEnable, 1u);
    if (stencilLimited) {
        StencilFill(device, fog.colour, secondLevel);
    } else {
        device.Clear({}, gfx::clear::kTarget | gfx::clear::kDepth, fog.colour, 1.0f, 0);
    }
    return ApplyFog(fog, nearPlane, farPlane, device);
}

base::HResult StencilFill(gfx::Device& device, gfx::Color colour, bool secondLevel) {
    using gfx::RenderState;
    device.Clear({}, gfx::clear::kDepth, 0, 1.0f, 0);
    device.SetRenderState(RenderState::CullMode, gfx::Cull::None);
    device.SetTextureStageState(0, gfx::StageState::ColorOp, gfx::TextureOp::Disable);
    device.SetTextureStageState(0, gfx::StageState::AlphaOp, gfx::TextureOp::Disable);
    device.SetRenderState(RenderState::StencilEnable, 1u);
    device.SetRenderState(RenderState::StencilFunc, gfx::Compare::Greater);
    device.SetRenderState(RenderState::StencilRef, secondLevel ? 2u : 1u);
    device.SetRenderState(RenderState::StencilFail, gfx::StencilOp::Keep);
    device.SetRenderState(RenderState::StencilPass, gfx::StencilOp::Zero);
    device.SetRenderState(RenderState::ZEnable, 0u);

    const gfx::Viewport viewport = device.GetViewport();
    const auto w = static_cast<float>(viewport.width);
    const auto h = static_cast<float>(viewport.height);
    const auto x = static_cast<float>(viewport.x);
    const auto y = static_cast<float>(viewport.y);
    const std::array<ScreenVertex, 4> quad{{
        {x, y, 0, 1, colour},
        {x + w, y, 0, 1, colour},
        {x + w, y + h, 0, 1, colour},
        {x, y + h, 0, 1, colour},
    }};
    const base::HResult drawn =
        DrawTransientFan<ScreenVertex>(device, gfx::fvf::kXyzRhw | gfx::fvf::kDiffuse, quad);

    device.SetRenderState(RenderState::ZEnable, 1u);
    device.SetRenderState(RenderState::StencilEnable, 0u);
    return drawn;
}
