#include "platform/math/quaternion.h"

#include <cmath>

#include "platform/math/glm_bridge.h"

namespace math {

Quat operator*(Quat first, Quat second) {
    // The Hamilton product second * first: turning by first, then by second.
    const Vec3 a{second.x, second.y, second.z};
    const Vec3 b{first.x, first.y, first.z};
    const Vec3 v = b * second.w + a * first.w + Cross(a, b);
    return {v.x, v.y, v.z, second.w * first.w - Dot(a, b)};
}

float Length(Quat q) {
    return std::sqrt(Dot(q, q));
}

Quat Normalize(Quat q) {
    const float length = Length(q);
    if (length == 0) {
        return {0, 0, 0, 0};
    }
    return {q.x / length, q.y / length, q.z / length, q.w / length};
}

Quat Inverse(Quat q) {
    const float squared = Dot(q, q);
    if (squared == 0) {
        return {0, 0, 0, 0};
    }
    return {-q.x / squared, -q.y / squared, -q.z / squared, q.w / squared};
}

Quat QuatRotationAxis(Vec3 axis, float angle) {
    const Vec3 v = Normalize(axis);
    if (v == Vec3{}) {
        return {};
    }
    const float s = std::sin(angle / 2);
    return {v.x * s, v.y * s, v.z * s, std::cos(angle / 2)};
}

Quat QuatYawPitchRoll(float yaw, float pitch, float roll) {
    return QuatRotationAxis({0, 0, 1}, roll) * QuatRotationAxis({1, 0, 0}, pitch) *
           QuatRotationAxis({0, 1, 0}, yaw);
}

Quat QuatFromMatrix(const Mat4& m) {
    return detail::FromGlm(glm::quat_cast(detail::ToGlm(m)));
}

AxisAngle ToAxisAngle(Quat q) {
    const Quat unit = Normalize(q);
    const float w = std::fmax(-1.0f, std::fmin(1.0f, unit.w));
    return {Normalize(Vec3{unit.x, unit.y, unit.z}), 2 * std::acos(w)};
}

Quat Slerp(Quat a, Quat b, float t) {
    return detail::FromGlm(glm::slerp(detail::ToGlm(a), detail::ToGlm(b), t));
}

}  // namespace math
