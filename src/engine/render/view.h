#pragma once
// The camera: eye, target and up, a window describing the field of view (measured in the plane
// of the target for a perspective view, absolute for an orthographic one), near and far planes,
// and the matrices derived from them, recomputed lazily after every change.
//
// Normalised screen positions are those of view x projection: x and y from -1 to +1, y growing
// towards the window's bottom row.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/base/result.h"
#include "platform/gfx/types.h"
#include "platform/math/types.h"

namespace gfx {
class Device;
}

// The camera record that crosses the API and is stored in project files: 80 bytes, 20
// little-endian words.
struct ViewDesc {
    math::Vec3 eye;
    math::Vec3 target;
    math::Vec3 up;
    // left, right, value at the top row, value at the bottom row
    float window[4] = {0, 0, 0, 0};
    float referenceWindow[4] = {0, 0, 0, 0};
    float nearPlane = 0;
    float farPlane = 0;
    std::uint8_t orthographic = 0;
    std::uint8_t autoNearFar = 0;
    std::uint8_t spare[2] = {0, 0};
};
static_assert(sizeof(ViewDesc) == 80);

// The part of a back buffer that a projection is made for: its rectangle inside the back
// buffer's full client rectangle, and its device.
struct ViewTargetRect {
    gfx::Rect full;
    gfx::Rect part;
    gfx::Device* device = nullptr;
};

class View_ {
  public:
    // The default view: orthographic, looking from (0, 0, 1) at the origin, window (-1, 1, 1, -1).
    View_();
    explicit View_(const ViewDesc& desc);
    virtual ~View_() = default;

    void AddRef() { ++refCount_; }
    // Drops one reference; the view is destroyed at zero. Returns the new count.
    std::uint32_t Release();

    const ViewDesc& desc() const { return desc_; }
    void SetViewDesc(const ViewDesc& desc);
    void SetCamera(const math::Vec3* eye, const math::Vec3* target, const math::Vec3* up);
    void GetCamera(math::Vec3* eye, math::Vec3* target, math::Vec3* up) const;
    void SetNearFar(float nearPlane, float farPlane);

    // Recomputes the whole-window matrices when stale. kFail for a perspective view whose eye
    // lies on its target; kInvalidArg for a camera no matrix can be built from (an up vector
    // along the line of sight, a window without width or height, near and far planes that
    // coincide, a perspective near plane not in front of the eye, a projection without an
    // inverse). The matrices then stay stale.
    base::HResult UpdateMatrices();
    base::HResult GetViewMatrix(math::Mat4* out);
    base::HResult GetProjectionMatrix(math::Mat4* out);
    base::HResult GetViewProjectionMatrix(math::Mat4* out);
    base::HResult GetInverseViewProjectionMatrix(math::Mat4* out);

    // The projection of one part of a back buffer, kept until the description changes or
    // another part is drawn. Its image comes out upright on the device.
    base::HResult UpdateRectProjection(const ViewTargetRect& target, const void* owner);
    base::HResult GetRectProjection(math::Mat4* out) const;
    base::HResult GetRectViewProjectionMatrix(math::Mat4* out) const;
    // Sets the part's projection and the view matrix on its device.
    base::HResult ApplyToDevice(const ViewTargetRect& target, const void* owner);

    // Appends the six frustum planes: near, far, left, right, top, bottom.
    void GetFrustumPlanes(std::vector<math::Plane>& planes);

    bool matricesCurrent() const { return matricesCurrent_; }
    bool rectProjectionCurrent() const { return rectProjectionCurrent_; }
    // How often the whole-window matrices and the part projection were computed.
    std::uint32_t matrixUpdates() const { return matrixUpdates_; }
    std::uint32_t rectUpdates() const { return rectUpdates_; }

  private:
    void MarkStale();
    bool ScaledWindow(float out[4]) const;
    bool CameraIsDegenerate() const;
    math::Mat4 Projection(float left, float right, float bottom, float top) const;

    math::Mat4 view_;
    math::Mat4 projection_;
    math::Mat4 rectProjection_;
    math::Mat4 viewProjection_;
    math::Mat4 inverseViewProjection_;
    ViewDesc desc_;
    bool matricesCurrent_ = false;
    bool rectProjectionCurrent_ = false;
    const void* rectOwner_ = nullptr;
    std::uint32_t refCount_ = 1;
    std::uint32_t matrixUpdates_ = 0;
    std::uint32_t rectUpdates_ = 0;
};

// The window of a width and height: (-w/2, +w/2, +h/2, -h/2).
void SetWindowFromSize(ViewDesc& desc, float width, float height);

// Aspect helpers over a client rectangle (width = right - left, height = bottom - top).
base::HResult ScaleByRectAspect(const gfx::Rect& rect, float value, float* out);
base::HResult ScaleByInverseRectAspect(const gfx::Rect& rect, float value, float* out);
base::HResult FitToRectAspect(const gfx::Rect& rect, bool grow, float* width, float* height);

// Places the camera so that the model points appear at the screen points (see
// view_navigation.cpp). kFail for no points, or when four or more points give no pose.
base::HResult NavigateView(View_& view, std::span<const math::Vec3> modelPoints,
                           std::span<const math::Vec2> screenPoints, bool keepOrientation,
                           float focal, float* focalOut);
