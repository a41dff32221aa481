#include "engine_client/box.h"

#include <algorithm>

namespace zoruvis {

bool BoxIsValid(const Box3& box) {
    return box.max.x >= box.min.x && box.max.y >= box.min.y && box.max.z >= box.min.z;
}

math::Vec3 BoxCentre(const Box3& box) {
    return (box.min + box.max) * 0.5f;
}

float BoxDiagonal(const Box3& box) {
    return BoxIsValid(box) ? math::Length(box.max - box.min) : 0.0f;
}

void MergeBox(Box3& into, const Box3& box) {
    if (!BoxIsValid(box)) {
        return;
    }
    if (!BoxIsValid(into)) {
        into = box;
        return;
    }
    into.min = math::Minimize(into.min, box.min);
    into.max = math::Maximize(into.max, box.max);
}

Box3 BoxOfPoints(std::span<const math::Vec3> points) {
    Box3 box;
    if (points.empty()) {
        return box;
    }
    box.min = box.max = points.front();
    for (const math::Vec3& p : points) {
        box.min = math::Minimize(box.min, p);
        box.max = math::Maximize(box.max, p);
    }
    return box;
}

bool ProjectBoxOnAxis(const Box3& box, math::Vec3 axis, float* low, float* high) {
    if (!BoxIsValid(box)) {
        return false;
    }
    for (int k = 0; k < 8; ++k) {
        const math::Vec3 corner{(k & 1) ? box.max.x : box.min.x, (k & 2) ? box.max.y : box.min.y,
                                (k & 4) ? box.max.z : box.min.z};
        const float d = math::Dot(corner, axis);
        *low = k == 0 ? d : std::min(*low, d);
        *high = k == 0 ? d : std::max(*high, d);
    }
    return true;
}

math::Vec3 ClosestPointOnLine(math::Vec3 p, math::Vec3 a, math::Vec3 b) {
    const math::Vec3 ab = b - a;
    const float lengthSq = math::Dot(ab, ab);
    if (lengthSq <= 0) {
        return a;
    }
    return a + ab * (math::Dot(p - a, ab) / lengthSq);
}

}  // namespace zoruvis
