#pragma once
// Axis-aligned boxes of the client layer. A box is valid when its maximum is at least its
// minimum on every axis; a NaN makes it invalid. Invalid boxes have no centre worth using and a
// diagonal of 0, and merging one changes nothing.

#include <cfloat>
#include <span>

#include "platform/math/types.h"

namespace zoruvis {

struct Box3 {
    // The empty accumulator: merging the first valid box copies it.
    math::Vec3 min{FLT_MAX, FLT_MAX, FLT_MAX};
    math::Vec3 max{FLT_MIN, FLT_MIN, FLT_MIN};
};

bool BoxIsValid(const Box3& box);
math::Vec3 BoxCentre(const Box3& box);
float BoxDiagonal(const Box3& box);
// Adds `box` to `into` (see above).
void MergeBox(Box3& into, const Box3& box);
// The box of the points; invalid for none.
Box3 BoxOfPoints(std::span<const math::Vec3> points);
// The smallest and largest dot product of the axis with the box's eight corners; false for an
// invalid box.
bool ProjectBoxOnAxis(const Box3& box, math::Vec3 axis, float* low, float* high);
// The point of the line through a and b nearest p; a when a and b coincide.
math::Vec3 ClosestPointOnLine(math::Vec3 p, math::Vec3 a, math::Vec3 b);

}  // namespace zoruvis
