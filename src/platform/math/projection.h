#pragma once
// Camera and projection matrices for a right-handed world: the camera looks down its -Z axis,
// and projected depth runs from 0 at the near plane to 1 at the far plane.

#include "platform/math/types.h"

namespace math {

// The view matrix of an eye looking at a target with the given up direction. An up parallel to
// the line of sight, or an eye on the target, gives a matrix with zero rows (no error).
Mat4 LookAtRH(Vec3 eye, Vec3 target, Vec3 up);

// The view volume spans [left, right] x [bottom, top] on the near plane; x = left projects to
// -1 and y = bottom to -1. Passing bottom above top flips the image vertically.
Mat4 PerspectiveOffCenterRH(float left, float right, float bottom, float top, float nearPlane,
                            float farPlane);
Mat4 OrthoOffCenterRH(float left, float right, float bottom, float top, float nearPlane,
                      float farPlane);
// fovY is the full vertical angle in radians; aspect = width / height.
Mat4 PerspectiveFovRH(float fovY, float aspect, float nearPlane, float farPlane);

}  // namespace math
