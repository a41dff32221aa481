#pragma once
// The steps of a frame pass that draw the scene's surroundings rather than its objects: the
// background block (background, default background or fog clear), the background's
// view-dependent and front layers, the glow and flare sprites of a light, culling by cells and
// portals, and the expansion of material-attached placements. The frame renderer calls them
// at fixed points of its pass (frame_renderer.cpp); each is one function of its own here.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/geometry/object.h"
#include "engine/render/render_params.h"
#include "platform/math/types.h"

class BackBufferPart_;
class Light_;
class Object_;
class Model_;
namespace gfx {
class Device;
}

// What the steps of one pass share.
struct FramePass {
    ZVRenderParams& params;
    gfx::Device& device;
    const BackBufferPart_& part;
    View_* view = nullptr;
    std::uint32_t mode = 0;  // without the final-mirror bit
    bool mirrored = false;
    bool finalMirrorPass = false;
    const math::Mat4* mirror = nullptr;  // the reflection of a pass mirrored by a plane
    math::Vec3 eye;  // for distance work (moved far out for an orthographic view)
    math::Vec3 target;
    float nearPlane = 0.01f;  // this pass's fitted range
    float farPlane = 1000.0f;
    const math::Plane* mirrorPlane = nullptr;  // the plane of a reflected pass
    std::uint32_t stencilReference = 0;        // the mirror group of a reflected pass
    ObjectDrawCall drawCall;                   // how the surroundings draw their objects
};

// A draw entry: an object and the model it is drawn with.
struct FrameDrawEntry {
    Object_* object = nullptr;
    Model_* model = nullptr;
    bool owned = false;  // made for this pass; released at its end
};

// The default background colour (58, 110, 165).
inline constexpr float kDefaultBackgroundColour[4] = {0.22745098f, 0.43137255f, 0.64705884f, 1.0f};
inline constexpr std::uint32_t kDefaultBackgroundArgb = 0xFF3A6EA5;

// Clears and draws what lies behind the scene: the fog clear when the fog fills the background,
// else the background (the default one of kind 0 when none is given), then the fog set-up.
void DrawBackgroundBlock(FramePass& pass);
// The background's layer that depends on the view, after the background block.
void DrawBackgroundViewLayer(FramePass& pass);
// The background's front layer and overlay, after the objects.
void DrawBackgroundFront(FramePass& pass);
// The glow and flare sprites of one light.
void DrawLightSprites(FramePass& pass, Light_& light);
// Sets each object's visible flag from the cells and portals the view sees.
void CullObjectsByCells(FramePass& pass, std::span<Object_* const> objects);
// Appends one owned entry per part whose material carries a model: an object of that model
// whose instances are the tiles of the part.
void ExpandMaterialAttachedObjects(FramePass& pass, std::vector<FrameDrawEntry>& entries);
