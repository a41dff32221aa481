#pragma once
// Rays against triangles and meshes. Triangles are hit from both sides.
//
// A hit is at origin + distance * direction with distance >= 0, measured in lengths of the
// direction as given. Its barycentric coordinates (u, v) place the point at
// p0 + u (p1 - p0) + v (p2 - p0). Rays parallel to a triangle's plane and degenerate
// triangles are never hit.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/math/types.h"
#include "platform/mesh/mesh.h"

namespace mesh {

struct TriangleHit {
    float distance = 0;
    float u = 0;
    float v = 0;
};

struct RayHit {
    std::uint32_t face = 0;
    float distance = 0;
    float u = 0;
    float v = 0;
};

std::optional<TriangleHit> IntersectTriangle(math::Vec3 p0, math::Vec3 p1, math::Vec3 p2,
                                             math::Vec3 origin, math::Vec3 direction);

// Every face hit, in face order. With an attribute id, only the faces that carry it.
// An invalid mesh is never hit.
std::vector<RayHit> IntersectAll(const Mesh& mesh, math::Vec3 origin, math::Vec3 direction,
                                 std::optional<std::uint32_t> attributeId = std::nullopt);

// The hit with the smallest distance; on equal distances the lower face.
std::optional<RayHit> IntersectNearest(const Mesh& mesh, math::Vec3 origin, math::Vec3 direction,
                                       std::optional<std::uint32_t> attributeId = std::nullopt);

// Whether the ray (distance >= 0) meets the box; a ray starting inside does.
bool RayHitsBox(math::Vec3 boxMin, math::Vec3 boxMax, math::Vec3 origin, math::Vec3 direction);

// Whether the ray (distance >= 0) meets the sphere; a ray starting inside does.
bool RayHitsSphere(math::Vec3 centre, float radius, math::Vec3 origin, math::Vec3 direction);

}  // namespace mesh
