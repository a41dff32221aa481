#include "platform/math/projection.h"

#include <cmath>

namespace math {

Mat4 LookAtRH(Vec3 eye, Vec3 target, Vec3 up) {
    const Vec3 zAxis = Normalize(eye - target);
    const Vec3 xAxis = Normalize(Cross(up, zAxis));
    const Vec3 yAxis = Cross(zAxis, xAxis);
    Mat4 m;
    const Vec3 axes[3] = {xAxis, yAxis, zAxis};
    for (int column = 0; column < 3; ++column) {
        m[0][column] = axes[column].x;
        m[1][column] = axes[column].y;
        m[2][column] = axes[column].z;
        m[3][column] = -Dot(axes[column], eye);
    }
    return m;
}

Mat4 PerspectiveOffCenterRH(float left, float right, float bottom, float top, float nearPlane,
                            float farPlane) {
    Mat4 m;
    m[0][0] = 2 * nearPlane / (right - left);
    m[1][1] = 2 * nearPlane / (top - bottom);
    m[2][0] = (left + right) / (right - left);
    m[2][1] = (top + bottom) / (top - bottom);
    m[2][2] = farPlane / (nearPlane - farPlane);
    m[2][3] = -1;
    m[3][2] = nearPlane * farPlane / (nearPlane - farPlane);
    m[3][3] = 0;
    return m;
}

Mat4 OrthoOffCenterRH(float left, float right, float bottom, float top, float nearPlane,
                      float farPlane) {
    Mat4 m;
    m[0][0] = 2 / (right - left);
    m[1][1] = 2 / (top - bottom);
    m[2][2] = 1 / (nearPlane - farPlane);
    m[3][0] = (left + right) / (left - right);
    m[3][1] = (top + bottom) / (bottom - top);
    m[3][2] = nearPlane / (nearPlane - farPlane);
    return m;
}

Mat4 PerspectiveFovRH(float fovY, float aspect, float nearPlane, float farPlane) {
    const float yScale = 1 / std::tan(fovY / 2);
    const float xScale = yScale / aspect;
    Mat4 m;
    m[0][0] = xScale;
    m[1][1] = yScale;
    m[2][2] = farPlane / (nearPlane - farPlane);
    m[2][3] = -1;
    m[3][2] = nearPlane * farPlane / (nearPlane - farPlane);
    m[3][3] = 0;
    return m;
}

}  // namespace math
