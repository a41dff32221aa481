#pragma once
// Building blocks of transforms, in the row-vector convention of types.h: a point is p * M, so
// Scaling(s) * RotationZ(a) * Translation(t) scales first, then turns, then moves.
//
// Angles are in radians; a positive angle turns counter-clockwise when the axis points at the
// viewer.

#include <optional>

#include "platform/math/types.h"

namespace math {

Mat4 Translation(Vec3 offset);
Mat4 Scaling(Vec3 factors);

Mat4 RotationX(float angle);
Mat4 RotationY(float angle);
Mat4 RotationZ(float angle);
// The axis is normalised first; a zero axis gives the identity.
Mat4 RotationAxis(Vec3 axis, float angle);
// Roll about Z first, then pitch about X, then yaw about Y.
Mat4 RotationYawPitchRoll(float yaw, float pitch, float roll);
// The rotation of a unit quaternion (see quaternion.h).
Mat4 RotationQuat(Quat q);

Mat4 Transpose(const Mat4& m);
float Determinant(const Mat4& m);
// Empty when the matrix is singular (determinant exactly 0). The determinant is stored in
// *determinant when it is given, also when the matrix is singular.
std::optional<Mat4> Inverse(const Mat4& m, float* determinant = nullptr);

// Mirrors points in a plane; the plane is normalised first.
Mat4 Reflection(Plane plane);
// Flattens geometry onto a plane as seen from a light: w = 1 for a point light at (x, y, z),
// w = 0 for a directional light shining from the direction (x, y, z). The plane is normalised
// first. The result is homogeneous: transform points with TransformCoord.
Mat4 Shadow(Vec4 light, Plane plane);

}  // namespace math
