#pragma once
// Vector operations beyond the value types: 2D transforms, barycentric and spline
// interpolation, and transforms of whole arrays.

#include <cstddef>
#include <span>

#include "platform/math/types.h"

namespace math {

// (x, y, 0, 1) * M, divided by the resulting w when it is neither 0 nor 1.
Vec2 TransformCoord(Vec2 p, const Mat4& m);
// p0 + f * (p1 - p0) + g * (p2 - p0).
Vec2 BaryCentric(Vec2 p0, Vec2 p1, Vec2 p2, float f, float g);
Vec3 BaryCentric(Vec3 p0, Vec3 p1, Vec3 p2, float f, float g);

// The cubic Hermite spline from value v0 with tangent t0 (s = 0) to value v1 with tangent t1
// (s = 1).
Vec3 Hermite(Vec3 v0, Vec3 t0, Vec3 v1, Vec3 t1, float s);
Vec4 Hermite(Vec4 v0, Vec4 t0, Vec4 v1, Vec4 t1, float s);

// Transform every element of points in place, as TransformCoord and TransformNormal do.
void TransformCoords(std::span<Vec3> points, const Mat4& m);
void TransformNormals(std::span<Vec3> directions, const Mat4& m);
// The same over interleaved vertex data: count vectors of three floats, the first at first,
// each stride bytes after the previous. Data need not be aligned.
void TransformCoordsStrided(std::byte* first, std::size_t stride, std::size_t count, const Mat4& m);
void TransformNormalsStrided(std::byte* first, std::size_t stride, std::size_t count,
                             const Mat4& m);

}  // namespace math
