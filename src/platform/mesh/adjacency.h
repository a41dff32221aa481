#pragma once
// Face adjacency by equal position.
//
// Vertices count as one point when their positions are equal, or, with an epsilon above 0, when
// every coordinate lies within epsilon of the first vertex of that point. Two faces are
// neighbours across an edge when one runs from point a to point b and the other from b to a
// (consistently wound surfaces). Where more than two faces share an edge, they pair up in face
// order and the rest stay without a neighbour there.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/math/types.h"
#include "platform/mesh/mesh.h"

namespace mesh {

// For each vertex the lowest-numbered vertex at the same point.
std::vector<std::uint32_t> PointRepresentatives(const Mesh& mesh, float epsilon);

// Three entries per face: the neighbour across edge k (corner k to corner k + 1), or kNoFace.
// Degenerate edges (both ends the same point) have no neighbour. An invalid mesh gives an
// empty array.
std::vector<std::uint32_t> GenerateAdjacency(const Mesh& mesh, float epsilon);

// The same over plain arrays with 32-bit indices (three per face); empty when an index names no
// position or the indices do not make whole faces.
std::vector<std::uint32_t> PointRepresentatives(std::span<const math::Vec3> positions,
                                                float epsilon);
std::vector<std::uint32_t> GenerateAdjacency(std::span<const math::Vec3> positions,
                                             std::span<const std::uint32_t> indices, float epsilon);

}  // namespace mesh
