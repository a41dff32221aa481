#pragma once
// What lies behind and in front of a scene in one pass of the frame renderer: the clear and
// the backdrop (a colour, or the backdrop model drawn around the eye), the backdrop's
// view-dependent layer, its two layers of pixel-rectangle pieces and its overlay image.
//
// Every routine draws nothing when an input it needs is missing.

#include <cstdint>
#include <functional>
#include <optional>

#include "engine/render/view.h"
#include "engine/resources/material_desc.h"
#include "platform/math/types.h"

class Background_;
class Object_;
class View_;
namespace gfx {
class Device;
}

// Where a background may draw in a pass of a frame with mirrors. A reflected pass draws only
// inside its own mirror group; the final pass keeps what the reflected passes drew into the
// mirrors and draws only where the stencil holds less than `reference`.
struct BackgroundStencilLimit {
    enum class Kind { kNone, kInsideGroup, kOutsideMirrors };
    Kind kind = Kind::kNone;
    std::uint32_t reference = 0;
};

// What the frame renderer hands the background routines for one part of its target.
struct BackgroundPass {
    gfx::Device* device = nullptr;  // null: no target (only matrices are computed)
    ViewTargetRect target;          // the part being drawn
    const void* targetOwner = nullptr;
    std::uint32_t mode = 0;                    // the pass's render mode
    const math::Plane* mirrorPlane = nullptr;  // the plane of a reflected pass
    bool stencilLimitedClear = false;          // clear only outside earlier mirror content
    bool secondLevel = false;                  // the stencil level of that clear is 2
    bool depthOnlyClear = false;               // keep the colour an earlier pass drew
    bool maskObjectsPresent = false;           // every kind then clears to its colour
    BackgroundStencilLimit stencilLimit;       // kept for every object the routines draw
    // Draws an object of the pass (the frame renderer's object draw), reflected in
    // `reflection` when that is given.
    std::function<void(Object_&, const math::Plane* reflection)> drawObject;
};

// The backdrop's placement in a view, and the view's working description that draws it.
struct BackdropPlacement {
    math::Mat4 placement;
    std::optional<ViewDesc> workingView;  // empty without a view
    // A stretched picture of kinds 1002 to 1004: the texture placement its material is given.
    std::optional<TexTransformBlock> pictureTransform;
};
// `view` may be null (the background's own matrix is the placement).
BackdropPlacement ComputeBackdropPlacement(const Background_& background, View_* view,
                                           const math::Plane* mirrorPlane);

// Clears the target for the background's kind and draws its backdrop model around the eye
// (depth test off), then its back layer. With `projection`, that gets the backdrop's placement
// times the working view x projection (the projected backdrop's texture matrix); with a pass
// that has no device only the matrix is computed.
void DrawBackground(const Background_& background, View_* view, BackgroundPass& pass,
                    math::Mat4* projection);

// The backdrop's view-dependent model drawn with the view's camera, near 1 and far 1000.
void DrawViewLayer(const Background_& background, View_* view, BackgroundPass& pass);

// Layer 0 (behind the scene) or 1 (in front): each piece covers its pixel rectangle. Nothing in
// render modes 3, 6, 7, 9 and 10.
void DrawPixelLayer(const Background_& background, int layer, View_* view, BackgroundPass& pass);

// The overlay image at its offsets from the bottom left of a target `targetHeight` pixels high,
// clipped at the target's left and top edges.
void DrawOverlayImage(const Background_& background, gfx::Device& device,
                      std::uint32_t targetHeight);

// The range of texture coordinates that a projected backdrop shows through the view: u and v
// from the first to the second value. False with the full range (-1 to 1) for other kinds.
bool ProjectedImageWindow(const Background_& background, View_* view, math::Vec2* uRange,
                          math::Vec2* vRange);

// Where a projected backdrop lies on the screen of a view, and which texture coordinates it
// shows there: projected x from xs to xe maps onto u from us to ue, projected y from ys to ye
// onto v from vs to ve, with the picture's address modes beyond. False, with the full range
// mapped onto the whole picture, for a kind that is not projected or has no backdrop.
struct ObjectProjection {
    float xs = -1, xe = 1, ys = -1, ye = 1;
    float us = 0, ue = 1, vs = 1, ve = 0;
    std::uint32_t addressU = kAddressBorder;
    std::uint32_t addressV = kAddressBorder;
};
bool ComputeObjectProjection(const Background_& background, View_* view, ObjectProjection* out);

// The default backdrop of a frame without one: colour (58, 110, 165).
Background_* MakeDefaultBackground();
