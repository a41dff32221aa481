// The surroundings of a frame pass. A pass without a background draws the default background of
// kind 0: a clear to its colour.

#include "engine/render/scene_passes.h"

#include "platform/gfx/device.h"

void DrawBackgroundBlock(FramePass& pass) {
    pass.device.SetRenderState(gfx::RenderState::FogEnable, 0u);
    if (pass.params.background == nullptr || pass.view == nullptr) {
        pass.device.Clear({}, gfx::clear::kTarget | gfx::clear::kDepth, kDefaultBackgroundArgb,
                          1.0f, 0);
    }
}

void DrawBackgroundViewLayer(FramePass&) {}

void DrawBackgroundFront(FramePass&) {}

void DrawLightSprites(FramePass&, Light_&) {}

void CullObjectsByCells(FramePass&, std::span<Object_* const>) {}

void ExpandMaterialAttachedObjects(FramePass&, std::vector<FrameDrawEntry>&) {}
