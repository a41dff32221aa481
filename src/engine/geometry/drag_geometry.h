#pragma once
// Turning mouse rays into positions for dragging objects and lights: on the plane z = 0 or on a
// sphere about the origin, and spherical coordinates of a direction.

#include <optional>
#include <span>

#include "platform/base/result.h"
#include "platform/math/types.h"

class View_;

struct Spherical {
    float azimuth = 0;    // 0 to 2 pi
    float elevation = 0;  // -pi/2 to pi/2
    float radius = 0;
};

math::Vec3 SphericalToCartesian(const Spherical& s);
// A vector on the z axis has azimuth 0 and elevation +pi/2 (z above 0) or -pi/2.
Spherical CartesianToSpherical(math::Vec3 v);
// Empty when the ray runs parallel to the plane.
std::optional<math::Vec3> IntersectRayPlane(math::Plane plane, math::Vec3 direction,
                                            math::Vec3 origin);

struct DragState {
    std::optional<math::Mat4> transform;  // carries the eye into the dragged item's space
    float mode = 0;                       // up to 0.5: on the plane z = 0; above: on the sphere
    float radius = 1;
    math::Vec3 point;                                // the dragged position
    float rect[4] = {-1e30f, -1e30f, 2e30f, 2e30f};  // x, y, width, height allowed on the plane
};

// Moves the dragged point to where the ray from the view's eye through it meets the plane or
// sphere. kFail for fewer than 4 input values; a ray that misses leaves the point as it was.
base::HResult DragPointOnPlaneOrSphere(DragState& state, View_& view, std::span<const float> input);
