#include "geometry2d/plane_geometry.h"

#include <cmath>

namespace geometry2d {

std::optional<LineIntersection> IntersectLines(math::Vec2 a1, math::Vec2 a2, math::Vec2 b1,
                                               math::Vec2 b2) {
    const double ax = double{a2.x} - a1.x, ay = double{a2.y} - a1.y;
    const double bx = double{b2.x} - b1.x, by = double{b2.y} - b1.y;
    const double det = ax * by - ay * bx;
    if (std::abs(det) < 1e-10) {
        return std::nullopt;
    }
    const double cx = double{b1.x} - a1.x, cy = double{b1.y} - a1.y;
    const double ta = (cx * by - cy * bx) / det;
    const double tb = (cx * ay - cy * ax) / det;
    LineIntersection hit;
    hit.ta = static_cast<float>(ta);
    hit.tb = static_cast<float>(tb);
    hit.point = {static_cast<float>(a1.x + ta * ax), static_cast<float>(a1.y + ta * ay)};
    return hit;
}

std::optional<math::Vec2> IntersectSegments(math::Vec2 a1, math::Vec2 a2, math::Vec2 b1,
                                            math::Vec2 b2, float tolerance) {
    const auto hit = IntersectLines(a1, a2, b1, b2);
    if (!hit) {
        return std::nullopt;
    }
    auto within = [tolerance](float t) { return t >= -tolerance && t <= 1 + tolerance; };
    if (!within(hit->ta) || !within(hit->tb)) {
        return std::nullopt;
    }
    return a1 * (1 - hit->ta) + a2 * hit->ta;
}

SegmentDistance DistancePointSegment(math::Vec2 p, math::Vec2 a, math::Vec2 b) {
    const math::Vec2 edge = b - a;
    const float lengthSq = math::Dot(edge, edge);
    SegmentDistance result;
    result.position = lengthSq > 0 ? math::Dot(p - a, edge) / lengthSq : 0;
    const float clamped = std::fmin(std::fmax(result.position, 0.0f), 1.0f);
    result.foot = a + edge * clamped;
    result.distance = std::sqrt(Distance2Squared(p, result.foot));
    return result;
}

std::optional<ClippedSegment> ClipSegmentToRect(math::Vec2 a, math::Vec2 b, const Box2& rect) {
    // Liang and Barsky: narrow the parameter range [t0, t1] by each of the four borders.
    const math::Vec2 d = b - a;
    float t0 = 0, t1 = 1;
    auto narrow = [&](float p, float q) {
        if (p == 0) {
            return q >= 0;
        }
        const float t = q / p;
        if (p < 0) {
            if (t > t1) {
                return false;
            }
            t0 = std::fmax(t0, t);
        } else {
            if (t < t0) {
                return false;
            }
            t1 = std::fmin(t1, t);
        }
        return true;
    };
    if (!narrow(-d.x, a.x - rect.min.x) || !narrow(d.x, rect.max.x - a.x) ||
        !narrow(-d.y, a.y - rect.min.y) || !narrow(d.y, rect.max.y - a.y)) {
        return std::nullopt;
    }
    ClippedSegment clipped{a, b, t0 > 0, t1 < 1};
    if (clipped.aMoved) {
        clipped.a = a + d * t0;
    }
    if (clipped.bMoved) {
        clipped.b = a + d * t1;
    }
    return clipped;
}

}  // namespace geometry2d
