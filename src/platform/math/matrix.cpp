#include "platform/math/matrix.h"

#include <cmath>
#include <glm/matrix.hpp>

#include "platform/math/glm_bridge.h"
#include "platform/math/plane.h"

namespace math {

Mat4 Translation(Vec3 offset) {
    Mat4 m;
    m[3][0] = offset.x;
    m[3][1] = offset.y;
    m[3][2] = offset.z;
    return m;
}

Mat4 Scaling(Vec3 factors) {
    Mat4 m;
    m[0][0] = factors.x;
    m[1][1] = factors.y;
    m[2][2] = factors.z;
    return m;
}

namespace {

// Turns the first axis towards the second: row `from` gains +sin along `to`.
Mat4 RotationInPlane(int from, int to, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    Mat4 m;
    m[from][from] = c;
    m[from][to] = s;
    m[to][from] = -s;
    m[to][to] = c;
    return m;
}

}  // namespace

Mat4 RotationX(float angle) {
    return RotationInPlane(1, 2, angle);
}

Mat4 RotationY(float angle) {
    return RotationInPlane(2, 0, angle);
}

Mat4 RotationZ(float angle) {
    return RotationInPlane(0, 1, angle);
}

Mat4 RotationAxis(Vec3 axis, float angle) {
    const Vec3 v = Normalize(axis);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1 - c;
    Mat4 m;
    if (v == Vec3{}) {
        return m;
    }
    m[0][0] = t * v.x * v.x + c;
    m[0][1] = t * v.x * v.y + s * v.z;
    m[0][2] = t * v.x * v.z - s * v.y;
    m[1][0] = t * v.x * v.y - s * v.z;
    m[1][1] = t * v.y * v.y + c;
    m[1][2] = t * v.y * v.z + s * v.x;
    m[2][0] = t * v.x * v.z + s * v.y;
    m[2][1] = t * v.y * v.z - s * v.x;
    m[2][2] = t * v.z * v.z + c;
    return m;
}

Mat4 RotationYawPitchRoll(float yaw, float pitch, float roll) {
    return RotationZ(roll) * RotationX(pitch) * RotationY(yaw);
}

Mat4 RotationQuat(Quat q) {
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Mat4 m;
    m[0][0] = 1 - 2 * (yy + zz);
    m[0][1] = 2 * (xy + wz);
    m[0][2] = 2 * (xz - wy);
    m[1][0] = 2 * (xy - wz);
    m[1][1] = 1 - 2 * (xx + zz);
    m[1][2] = 2 * (yz + wx);
    m[2][0] = 2 * (xz + wy);
    m[2][1] = 2 * (yz - wx);
    m[2][2] = 1 - 2 * (xx + yy);
    return m;
}

Mat4 Transpose(const Mat4& m) {
    Mat4 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r[i][j] = m[j][i];
        }
    }
    return r;
}

float Determinant(const Mat4& m) {
    return glm::determinant(detail::ToGlm(m));
}

std::optional<Mat4> Inverse(const Mat4& m, float* determinant) {
    const glm::mat4 g = detail::ToGlm(m);
    const float det = glm::determinant(g);
    if (determinant) {
        *determinant = det;
    }
    if (det == 0 || !std::isfinite(det)) {
        return std::nullopt;
    }
    return detail::FromGlm(glm::inverse(g));
}

Mat4 Reflection(Plane plane) {
    const Plane p = Normalize(plane);
    const float n[4] = {p.a, p.b, p.c, p.d};
    Mat4 m;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 3; ++column) {
            m[row][column] = (row == column ? 1.0f : 0.0f) - 2 * n[row] * n[column];
        }
    }
    return m;
}

Mat4 Shadow(Vec4 light, Plane plane) {
    const Plane p = Normalize(plane);
    const float n[4] = {p.a, p.b, p.c, p.d};
    const float l[4] = {light.x, light.y, light.z, light.w};
    const float d = Dot(p, light);
    Mat4 m;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            m[row][column] = (row == column ? d : 0.0f) - n[row] * l[column];
        }
    }
    return m;
}

}  // namespace math
