#pragma once
// A camera that client code keeps without an engine view: a view description with a validity
// flag, operations that place, orbit, pan and zoom it and shape its window, and its matrices
// through a temporary engine view. Beside it stand the functions that read, repair and write
// engine view descriptions (every temporary view of the client layer goes through them), the
// window functions of engine views, and the automatic near and far distances.
//
// The window of a description is (left, right, top, bottom); every change of it here writes
// the reference window too.

#include <cstdint>

#include "engine/render/view.h"
#include "engine_client/box.h"
#include "engine_client/handles.h"

namespace zoruvis {

// The description of a view without a valid source: looking at the origin from
// normalise(-1, -2, 1) with z up, or, with `topView`, from (0, 0, 1) with y up; far 2, window
// (-1, 1, 1, -1).
ViewDesc MakeDefaultViewDesc(bool topView, bool secondFlag);
// The direction from which default views look: normalise(-1, -2, 1).
math::Vec3 DefaultViewDirection();
// Replaces every value that is not finite by a default (eye (1, 0, 0), target 0, up z, window
// -1 and 1, near 0.1, far 100).
void SanitizeViewDesc(ViewDesc& desc);
// Keeps near and far usable for an eye at distance s from its target.
void ClampNearFar(float s, float& nearPlane, float& farPlane);
// Near and far from the box's extent along the view direction (an invalid box keeps them), then
// clamped for the eye's distance.
void NearFarFromBox(const Box3& box, ViewDesc& desc);

bool ReadViewDesc(View_* view, ViewDesc* desc);
bool WriteViewDesc(View_* view, const ViewDesc& desc);
// A new view from the repaired description; empty when the engine refuses it.
zvhViewWrapper MakeView(const ViewDesc& desc);

class zvSimpleView {
  public:
    static constexpr std::uint32_t kTypeId = 123;

    // The repaired description of a valid source; the default description otherwise.
    explicit zvSimpleView(const zvhViewWrapper* source = nullptr);
    virtual ~zvSimpleView() = default;

    // Moves both points in the camera's screen plane.
    void Translate(math::Vec2 offset);
    // Moves the eye to f times its distance (within limits set by the box) and scales the window.
    void Zoom(const Box3& box, float f);
    // Shrinks the window about its centre by 0 < f <= 1; other values are ignored.
    void SetZoomFactor(float f);
    void SetCamera(math::Vec3 eye, math::Vec3 target, math::Vec3 up);
    // Turns by a about z and b about the horizontal axis: the eye circles the target, or with
    // `aboutEye` the target circles the eye. Radians.
    void Orbit(float a, float b, bool aboutEye);
    bool GetExtents(math::Vec2* min, math::Vec2* max) const;
    // The target and the camera's two screen axes.
    bool GetCamera(math::Vec3* position, math::Vec3* axis1, math::Vec3* axis2) const;
    bool GetViewProjectionMatrix(math::Mat4* out) const;
    bool GetInverseViewProjectionMatrix(math::Mat4* out) const;
    // The window coordinates of a point projected by the matrix.
    void MapToWindow(math::Vec2* out, math::Vec3 point, const math::Mat4& matrix) const;
    bool SetExtents(math::Vec2 min, math::Vec2 max);
    virtual std::uint32_t GetTypeId() const { return kTypeId; }

    struct State {
        ViewDesc desc;
        bool valid = false;
    };
    void SaveState(State* state) const { *state = {desc_, valid_}; }
    void RestoreState(const State& state) {
        desc_ = state.desc;
        valid_ = state.valid;
    }

    // Window shapes about the window's centre; false and no change for an invalid view.
    bool SetWindowHeight(float h);
    bool SetWindowWidth(float w);
    bool SetWindowSize(float w, float h);
    // Brings the window to width / height = ratio: with `expand` only growing, else only
    // shrinking.
    bool SetWindowAspect(float ratio, bool expand);
    // Looks at the centre of box A from 1.5 diagonals along the direction (the current one when
    // null), with a window of the old aspect sized to the diagonal, near and far from box B.
    bool FitToBox(const Box3& centreBox, const Box3& depthBox, const math::Vec3* direction);

    const ViewDesc& desc() const { return desc_; }
    ViewDesc& desc() { return desc_; }
    bool valid() const { return valid_; }

  private:
    ViewDesc desc_;
    bool valid_ = false;
};

// The window functions of an engine view, through a simple view: false for an empty view or when
// the operation or the write fails.
bool SetViewWindowHeight(const zvhViewWrapper& view, float h);
bool SetViewWindowWidth(const zvhViewWrapper& view, float w);
bool SetViewWindowSize(const zvhViewWrapper& view, float w, float h);
bool SetViewWindowAspect(const zvhViewWrapper& view, float ratio, bool expand);

enum class AdaptMode : std::uint32_t {
    kKeepWidth = 0,
    kKeepHeight = 1,
    kExpand = 2,
    kCrop = 3,
};
// Gives the view's window the aspect of the back buffer's pixels. False for an unknown mode, a
// back buffer without width or height, or a failing engine call; the view then stays as it was.
bool AdaptViewToBackBuffer(const zvhViewWrapper& view, BackBuffer_* backBuffer, std::uint32_t mode);

// Scales a description's window by f about its centre (both copies).
void ScaleWindow(ViewDesc& desc, float f);
// Moves the eye to f times its distance from the target, adjusts near and far and scales the
// window by f. Refused (false, no change) going in while the eye is within min(0.1, box
// diagonal / 10) or going out while it is beyond max(300, box diagonal x 10).
bool ZoomDesc(ViewDesc& desc, const Box3& box, float f);

}  // namespace zoruvis
