#pragma once
// Unit quaternions as rotations. Products read like matrix products in the row-vector
// convention: q1 * q2 turns by q1 first, then by q2, and RotationQuat(q1 * q2) equals
// RotationQuat(q1) * RotationQuat(q2).

#include "platform/math/types.h"

namespace math {

Quat operator*(Quat first, Quat second);

constexpr float Dot(Quat a, Quat b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
float Length(Quat q);
// The zero quaternion stays zero.
Quat Normalize(Quat q);
constexpr Quat Conjugate(Quat q) {
    return {-q.x, -q.y, -q.z, q.w};
}
// The multiplicative inverse; the zero quaternion stays zero.
Quat Inverse(Quat q);

// The axis is normalised first; a zero axis gives the identity.
Quat QuatRotationAxis(Vec3 axis, float angle);
// The same rotation as RotationYawPitchRoll: roll about Z, then pitch about X, then yaw about Y.
Quat QuatYawPitchRoll(float yaw, float pitch, float roll);
// The rotation part of a matrix whose upper 3x3 block is a rotation.
Quat QuatFromMatrix(const Mat4& m);

struct AxisAngle {
    Vec3 axis;  // unit length; (0, 0, 0) for the identity
    float angle = 0;
};
AxisAngle ToAxisAngle(Quat q);

// Spherical interpolation from a (t = 0) to b (t = 1) along the shorter arc.
Quat Slerp(Quat a, Quat b, float t);

}  // namespace math
