#pragma once
// Plane geometry shared by the 2D side: line and segment intersection, point-to-segment
// distance, segment clipping and the 2D form of a 4x4 transform.

#include <optional>

#include "platform/math/types.h"

namespace geometry2d {

struct LineIntersection {
    float ta = 0;      // parameter along a1 -> a2
    float tb = 0;      // parameter along b1 -> b2
    math::Vec2 point;  // a1 + ta (a2 - a1)
};

// The meeting point of the infinite lines a1a2 and b1b2; none when they are parallel (the
// determinant's magnitude below 1e-10), which includes degenerate lines.
std::optional<LineIntersection> IntersectLines(math::Vec2 a1, math::Vec2 a2, math::Vec2 b1,
                                               math::Vec2 b2);

// The crossing of two segments, each extended by the tolerance (relative) at both ends; the point
// is a1 (1 - ta) + a2 ta.
std::optional<math::Vec2> IntersectSegments(math::Vec2 a1, math::Vec2 a2, math::Vec2 b1,
                                            math::Vec2 b2, float tolerance);

struct SegmentDistance {
    float distance = 0;  // to the nearest point of the segment
    float position = 0;  // of the foot point on the line, relative: 0 at a, 1 at b, unclamped
    math::Vec2 foot;     // the nearest point of the segment
};

// A segment of zero length measures from a, at position 0.
SegmentDistance DistancePointSegment(math::Vec2 p, math::Vec2 a, math::Vec2 b);

constexpr float Distance2Squared(math::Vec2 a, math::Vec2 b) {
    const math::Vec2 d = b - a;
    return d.x * d.x + d.y * d.y;
}

struct Box2 {
    math::Vec2 min;
    math::Vec2 max;
};

struct ClippedSegment {
    math::Vec2 a;
    math::Vec2 b;
    bool aMoved = false;  // the start was outside and now lies on the rectangle's border
    bool bMoved = false;
};

// The part of segment ab inside the rectangle (borders included); none when nothing of it is.
std::optional<ClippedSegment> ClipSegmentToRect(math::Vec2 a, math::Vec2 b, const Box2& rect);

constexpr float Cross2D(math::Vec2 a, math::Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

}  // namespace geometry2d
