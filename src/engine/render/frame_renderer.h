#pragma once
// The frame renderer: one pass of a scene into every part of a back buffer, from the device
// checks at the start of a frame to Present (or a pixel callback). It recovers lost devices,
// fits near and far planes to the visible objects, sets up lights and fixed-function states,
// draws the background, the opaque objects, planar shadows, the transparent objects from the
// farthest to the nearest, and the surroundings of scene_passes.h.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/render/render_params.h"
#include "platform/base/result.h"
#include "platform/math/types.h"

class Light_;
class Object_;
struct MirrorRecord;
namespace gfx {
class Surface;
}

// The surfaces of one back-buffer part while it is drawn off-screen.
struct OffscreenTargetSet {
    std::shared_ptr<gfx::Surface> savedTarget;
    std::shared_ptr<gfx::Surface> savedDepthStencil;
    std::shared_ptr<gfx::Surface> target;
    std::shared_ptr<gfx::Surface> depthStencil;
};

struct ScenePassArguments {
    std::span<Object_* const> objects;  // null entries are skipped
    std::span<Light_* const> lights;
    const math::Plane* mirrorPlane = nullptr;  // the plane a reflected pass mirrors about
    std::uint32_t stencilReference = 0;        // the mirror group of the pass
    const std::vector<MirrorRecord>* mirrors = nullptr;
    // Off-screen targets by part; an empty list given is filled and kept for the next pass.
    std::vector<OffscreenTargetSet>* targets = nullptr;
    bool lastPass = true;  // releases the off-screen targets
};

// kOk, or kFail when a device reset fails or an off-screen target cannot be made. A lost device
// draws nothing on its parts and is tried again by the next pass.
base::HResult RenderScenePass(ZVRenderParams& params, const ScenePassArguments& arguments);
