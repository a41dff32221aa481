#include "persistence/shared_geometry.h"

#include <cmath>
#include <numbers>

#include "platform/math/matrix.h"

namespace persistence {
namespace {

constexpr float kTinyLength = 1e-15f;
constexpr float kTinyLengthSquared = 1e-16f;
constexpr float kAxisTolerance = 0.0001f;

bool Near(float a, float b) {
    return !(std::fabs(a - b) > kAxisTolerance);
}

math::Vec3 Row(const math::Mat4& m, int row) {
    return {m.m[row][0], m.m[row][1], m.m[row][2]};
}

}  // namespace

float Vec3Length(math::Vec3 v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
float Vec3LengthSq(math::Vec3 v) {
    return v.x * v.x + v.y * v.y + v.z * v.z;
}
float Vec2Length(math::Vec2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}
math::Vec3 Vec3Direction(math::Vec3 a, math::Vec3 b) {
    return math::Normalize(b - a);
}
bool Vec3GreaterEqual(math::Vec3 a, math::Vec3 b) {
    return a.x >= b.x && a.y >= b.y && a.z >= b.z;
}
float Distance3Squared(math::Vec3 a, math::Vec3 b) {
    return Vec3LengthSq(a - b);
}
float Distance2Squared(math::Vec2 a, math::Vec2 b) {
    const math::Vec2 d = a - b;
    return d.x * d.x + d.y * d.y;
}

std::optional<Interval> ProjectBoxOnAxis(const Box3& box, math::Vec3 axis) {
    if (!Vec3GreaterEqual(box.max, box.min)) {
        return std::nullopt;
    }
    Interval out;
    for (int corner = 0; corner < 8; ++corner) {
        const math::Vec3 p{(corner & 1) ? box.max.x : box.min.x,
                           (corner & 2) ? box.max.y : box.min.y,
                           (corner & 4) ? box.max.z : box.min.z};
        const float d = math::Dot(axis, p);
        if (corner == 0) {
            out = {d, d};
        } else {
            UpdateMinMax(out.low, out.high, d);
        }
    }
    return out;
}

math::Vec3 SphericalToCartesian(float radius, float azimuth, float elevation) {
    return {radius * std::cos(elevation) * std::cos(azimuth),
            radius * std::cos(elevation) * std::sin(azimuth), radius * std::sin(elevation)};
}

Spherical CartesianToSpherical(math::Vec3 v) {
    const float radius = Vec3Length(v);
    if (!(radius > kTinyLength)) {
        return {};
    }
    Spherical out;
    out.radius = radius;
    out.azimuth = std::atan2(v.y, v.x);
    const float horizontal = Vec2Length({v.x, v.y});
    if (horizontal > kTinyLength) {
        out.elevation = std::atan2(v.z, horizontal);
    } else {
        out.elevation = v.z > 0 ? std::numbers::pi_v<float> / 2 : -std::numbers::pi_v<float> / 2;
    }
    return out;
}

math::Vec3 ClosestPointOnLine(math::Vec3 p, math::Vec3 a, math::Vec3 b) {
    const math::Vec3 d = b - a;
    const float lengthSq = Vec3LengthSq(d);
    if (!(double{lengthSq} > double{kTinyLengthSquared})) {
        return a;
    }
    const float t = math::Dot(p - a, d) / math::Dot(d, d);
    return a + d * t;
}

math::Vec2 Vec2Combine(math::Vec2 u, math::Vec2 v, float s, float t) {
    return u * s + v * t;
}
math::Vec2 Vec2Midpoint(math::Vec2 a, math::Vec2 b) {
    return (a + b) * 0.5f;
}
math::Vec2 Vec2TransformCoord(math::Vec2 p, const math::Mat4& m) {
    return {p.x * m.m[0][0] + p.y * m.m[1][0] + m.m[3][0],
            p.x * m.m[0][1] + p.y * m.m[1][1] + m.m[3][1]};
}

math::Mat4 Matrix2DFromParts(float angle, float tx, float ty, float sx, float sy) {
    return math::Scaling({sx, sy, 1}) * math::RotationZ(angle) * math::Translation({tx, ty, 0});
}

math::Mat4 MatrixFromParts(float angleZ, float angleX, math::Vec3 translation, math::Vec3 scale) {
    return math::Scaling(scale) * math::RotationX(angleX) * math::RotationZ(angleZ) *
           math::Translation(translation);
}

Placement2D Matrix2DDecompose(const math::Mat4& m) {
    Placement2D out;
    out.origin = Vec2TransformCoord({0, 0}, m);
    const math::Vec2 xAxis = Vec2TransformCoord({1, 0}, m) - out.origin;
    const math::Vec2 yAxis = Vec2TransformCoord({0, 1}, m) - out.origin;
    out.scale = {Vec2Length(xAxis), Vec2Length(yAxis)};
    out.angle = std::atan2(xAxis.y, xAxis.x);
    return out;
}

MatrixParts DecomposeMatrix(const math::Mat4& m) {
    MatrixParts out;
    out.scale = {Vec3Length(Row(m, 0)), Vec3Length(Row(m, 1)), Vec3Length(Row(m, 2))};
    out.rotation = m;
    for (int row = 0; row < 3; ++row) {
        const math::Vec3 unit = math::Normalize(Row(m, row));
        out.rotation.m[row][0] = unit.x;
        out.rotation.m[row][1] = unit.y;
        out.rotation.m[row][2] = unit.z;
    }
    out.rotation.m[3][0] = out.rotation.m[3][1] = out.rotation.m[3][2] = 0;
    out.translation = Row(m, 3);
    return out;
}

math::Vec3 MatrixToRotationAngles(const math::Mat4& m) {
    if (m == math::Mat4::Identity()) {
        return {};
    }
    const float m11 = m.m[0][0], m12 = m.m[0][1], m13 = m.m[0][2];
    const float m21 = m.m[1][0], m22 = m.m[1][1], m23 = m.m[1][2];
    const float m31 = m.m[2][0], m32 = m.m[2][1], m33 = m.m[2][2];
    if (Near(m11, 1) && Near(m12, 0) && Near(m13, 0) && Near(m21, 0) && Near(m31, 0)) {
        return {std::atan2(m23, m22), 0, 0};
    }
    if (Near(m22, 1) && Near(m12, 0) && Near(m21, 0) && Near(m23, 0) && Near(m32, 0)) {
        return {0, std::atan2(m31, m11), 0};
    }
    if (Near(m33, 1) && Near(m13, 0) && Near(m23, 0) && Near(m31, 0) && Near(m32, 0)) {
        return {0, 0, std::atan2(m12, m11)};
    }
    if (std::fabs(m13) == 1.0f) {
        return {0, std::atan2(-m13, 0.0f), std::atan2(-m21, m22)};
    }
    const float x = std::atan2(m23, m33);
    const float z = std::atan2(m12, m11);
    const float y = std::fabs(m12) <= std::fabs(m11) ? std::atan2(-m13, m11 / std::cos(z))
                                                     : std::atan2(-m13, m12 / std::sin(z));
    return {x, y, z};
}

Placement DecomposePlacementMatrix(const math::Mat4& m) {
    const MatrixParts parts = DecomposeMatrix(m);
    const math::Vec3 angles = MatrixToRotationAngles(parts.rotation);
    return {angles.z, angles.x, parts.translation, {parts.scale.x, parts.scale.y}};
}

math::Vec3 BoxCentre(const Box3& box) {
    return (box.min + box.max) * 0.5f;
}

}  // namespace persistence
