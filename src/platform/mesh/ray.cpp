#include "platform/mesh/ray.h"

#include <cmath>
#include <limits>

namespace mesh {

std::optional<TriangleHit> IntersectTriangle(math::Vec3 p0, math::Vec3 p1, math::Vec3 p2,
                                             math::Vec3 origin, math::Vec3 direction) {
    // Möller and Trumbore, without culling either side.
    const math::Vec3 e1 = p1 - p0;
    const math::Vec3 e2 = p2 - p0;
    const math::Vec3 p = math::Cross(direction, e2);
    const float det = math::Dot(e1, p);
    if (det == 0 || !std::isfinite(det)) {
        return std::nullopt;
    }
    const float inverse = 1.0f / det;
    const math::Vec3 s = origin - p0;
    const float u = math::Dot(s, p) * inverse;
    if (!(u >= 0 && u <= 1)) {
        return std::nullopt;
    }
    const math::Vec3 q = math::Cross(s, e1);
    const float v = math::Dot(direction, q) * inverse;
    if (!(v >= 0 && u + v <= 1)) {
        return std::nullopt;
    }
    const float distance = math::Dot(e2, q) * inverse;
    if (!(distance >= 0)) {
        return std::nullopt;
    }
    return TriangleHit{distance, u, v};
}

std::vector<RayHit> IntersectAll(const Mesh& mesh, math::Vec3 origin, math::Vec3 direction,
                                 std::optional<std::uint32_t> attributeId) {
    std::vector<RayHit> hits;
    if (!IsValid(mesh)) {
        return hits;
    }
    for (std::uint32_t face = 0; face < mesh.FaceCount(); ++face) {
        if (attributeId && mesh.attributes[face] != *attributeId) {
            continue;
        }
        const auto hit = IntersectTriangle(mesh.Position(mesh.Index(face, 0)),
                                           mesh.Position(mesh.Index(face, 1)),
                                           mesh.Position(mesh.Index(face, 2)), origin, direction);
        if (hit) {
            hits.push_back({face, hit->distance, hit->u, hit->v});
        }
    }
    return hits;
}

std::optional<RayHit> IntersectNearest(const Mesh& mesh, math::Vec3 origin, math::Vec3 direction,
                                       std::optional<std::uint32_t> attributeId) {
    std::optional<RayHit> nearest;
    for (const RayHit& hit : IntersectAll(mesh, origin, direction, attributeId)) {
        if (!nearest || hit.distance < nearest->distance) {
            nearest = hit;
        }
    }
    return nearest;
}

bool RayHitsBox(math::Vec3 boxMin, math::Vec3 boxMax, math::Vec3 origin, math::Vec3 direction) {
    // Slabs: the ray's distances inside each pair of planes must overlap beyond the origin.
    float nearest = 0;
    float farthest = std::numeric_limits<float>::infinity();
    const float lo[3] = {boxMin.x, boxMin.y, boxMin.z};
    const float hi[3] = {boxMax.x, boxMax.y, boxMax.z};
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {direction.x, direction.y, direction.z};
    for (int axis = 0; axis < 3; ++axis) {
        if (d[axis] == 0) {
            if (o[axis] < lo[axis] || o[axis] > hi[axis]) {
                return false;
            }
            continue;
        }
        float t0 = (lo[axis] - o[axis]) / d[axis];
        float t1 = (hi[axis] - o[axis]) / d[axis];
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        nearest = std::max(nearest, t0);
        farthest = std::min(farthest, t1);
        if (!(nearest <= farthest)) {
            return false;
        }
    }
    return true;
}

bool RayHitsSphere(math::Vec3 centre, float radius, math::Vec3 origin, math::Vec3 direction) {
    const math::Vec3 toCentre = centre - origin;
    const float rr = radius * radius;
    if (math::Dot(toCentre, toCentre) <= rr) {
        return true;
    }
    const float dd = math::Dot(direction, direction);
    const float along = math::Dot(toCentre, direction);
    if (dd == 0 || along < 0) {
        return false;
    }
    // Squared distance from the centre to the ray's line, at the closest approach.
    const math::Vec3 closest = origin + direction * (along / dd) - centre;
    return math::Dot(closest, closest) <= rr;
}

}  // namespace mesh
