#pragma once
// Planes a*x + b*y + c*z + d = 0. A point p lies on the positive side when DotCoord(plane, p)
// is above 0, the side the normal (a, b, c) points to.

#include <optional>

#include "platform/math/types.h"

namespace math {

// The normal is used as given (not normalised).
Plane PlaneFromPointNormal(Vec3 point, Vec3 normal);
// The plane through three points, with the unit normal (p1 - p0) x (p2 - p0): counter-clockwise
// points face the viewer. Points on a line give the zero plane.
Plane PlaneFromPoints(Vec3 p0, Vec3 p1, Vec3 p2);
// Scales the plane so that its normal has length 1; the zero plane stays zero.
Plane Normalize(Plane plane);

constexpr Vec3 NormalOf(Plane plane) {
    return {plane.a, plane.b, plane.c};
}
// a*x + b*y + c*z + d: the signed distance of p when the plane is normalised.
constexpr float DotCoord(Plane plane, Vec3 p) {
    return plane.a * p.x + plane.b * p.y + plane.c * p.z + plane.d;
}
// a*x + b*y + c*z, for directions.
constexpr float DotNormal(Plane plane, Vec3 v) {
    return plane.a * v.x + plane.b * v.y + plane.c * v.z;
}
constexpr float Dot(Plane plane, Vec4 v) {
    return plane.a * v.x + plane.b * v.y + plane.c * v.z + plane.d * v.w;
}

// Where the infinite line through start and end meets the plane; empty when the line is
// parallel to it (also when the line lies in it).
std::optional<Vec3> IntersectLine(Plane plane, Vec3 start, Vec3 end);

// Carries a plane through a transform. Pass the transpose of the inverse of the matrix that
// moves the points; the result is not normalised.
Plane TransformPlane(Plane plane, const Mat4& inverseTranspose);

}  // namespace math
