#include "platform/math/plane.h"

#include <cmath>

namespace math {

Plane PlaneFromPointNormal(Vec3 point, Vec3 normal) {
    return {normal.x, normal.y, normal.z, -Dot(point, normal)};
}

Plane PlaneFromPoints(Vec3 p0, Vec3 p1, Vec3 p2) {
    return PlaneFromPointNormal(p0, Normalize(Cross(p1 - p0, p2 - p0)));
}

Plane Normalize(Plane plane) {
    const float length = Length(NormalOf(plane));
    if (length == 0) {
        return {};
    }
    return {plane.a / length, plane.b / length, plane.c / length, plane.d / length};
}

std::optional<Vec3> IntersectLine(Plane plane, Vec3 start, Vec3 end) {
    const Vec3 direction = end - start;
    const float along = DotNormal(plane, direction);
    if (along == 0) {
        return std::nullopt;
    }
    const float t = -DotCoord(plane, start) / along;
    return start + direction * t;
}

Plane TransformPlane(Plane plane, const Mat4& inverseTranspose) {
    const Vec4 r = Transform({plane.a, plane.b, plane.c, plane.d}, inverseTranspose);
    return {r.x, r.y, r.z, r.w};
}

}  // namespace math
