#pragma once
// Cleaning before normals are computed: it splits and never welds, because duplicate vertices
// are the only record of hard edges.
//
// Back-to-back faces (two faces neighbouring each other across all three edges, the same
// triangle wound both ways) lose their links, so that they no longer share vertices and each
// side keeps its own normals. Then every vertex used by faces that do not form one
// edge-connected fan around it (a bow-tie) is split into one vertex per fan. Faces keep their
// order, corners and attributes; only indices change.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/mesh/mesh.h"

namespace mesh {

struct CleanedMesh {
    Mesh mesh;
    std::vector<std::uint32_t> adjacency;     // the input adjacency less the back-to-back links
    std::vector<std::uint32_t> vertexSource;  // for each vertex of the result, the vertex it copies
};

// Fails with a reason for an invalid mesh, an adjacency of the wrong size or naming faces that
// do not exist, and when the split would need more vertices than 16-bit indices reach.
std::optional<CleanedMesh> CleanMesh(const Mesh& mesh, std::span<const std::uint32_t> adjacency,
                                     std::string* error = nullptr);

}  // namespace mesh
