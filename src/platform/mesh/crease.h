#pragma once
// Vertex sharing for smoothing by crease angle.
//
// Face corners at one point (equal positions) share a vertex when their faces are joined,
// edge to edge around that point, through neighbours whose normals differ by at most `angle`
// radians, and when their texture coordinates are equal. Across a sharper crease, and where
// texture coordinates differ, corners get vertices of their own. Normals computed afterwards
// over the result are smooth within the crease angle and hard across it. Degenerate faces have
// no normal and join their neighbours only at angles of 90 degrees and more.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "platform/math/types.h"

namespace mesh {

struct CreaseSharing {
    std::vector<std::uint32_t> vertexSource;  // for each new vertex, the vertex it copies
    std::vector<std::uint32_t> indices;       // three per face, into the new vertices
};

// `texCoords` is empty or has one entry per position. Empty for indices that name no position
// or do not make whole faces, texture coordinates of the wrong count, or an angle that is not a
// number. `progress`, when given, is told how far it is (0 to 1) between its passes and every
// few thousand faces; its false stops it, with nothing.
std::optional<CreaseSharing> ShareVerticesWithinCrease(
    std::span<const math::Vec3> positions, std::span<const math::Vec2> texCoords,
    std::span<const std::uint32_t> indices, float angle,
    const std::function<bool(float done)>& progress = {});

}  // namespace mesh
