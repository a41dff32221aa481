#pragma once
// Reordering a mesh for drawing: faces sorted by attribute, faces in vertex-cache order,
// vertices in order of first use.
//
// The flags keep the values the engine passes. kAttributeSort sorts faces by attribute id and
// is stable: faces with one id keep their order, and vertices do not move. kVertexCache also
// reorders the faces of each attribute for the post-transform cache and the vertices in the
// order the faces first use them (dropping unused ones); it implies kAttributeSort and
// kCompact. kCompact alone drops unused vertices and keeps the order of the others. Every
// flag leaves the set of triangles, with their winding, as it was. The attribute table is
// rebuilt, and an adjacency given alongside is remapped to the new face numbers.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/mesh/mesh.h"

namespace mesh {

inline constexpr std::uint32_t kOptimizeCompact = 0x1000000;
inline constexpr std::uint32_t kOptimizeAttributeSort = 0x2000000;
inline constexpr std::uint32_t kOptimizeVertexCache = 0x4000000;

struct OptimizeRemap {
    std::vector<std::uint32_t> faceSource;    // for each new face, the face it was
    std::vector<std::uint32_t> vertexSource;  // for each new vertex, the vertex it was
};

// Calls `job(i)` once for every i below `count`, in any order and perhaps side by side.
using SideBySide =
    std::function<void(std::size_t count, const std::function<void(std::size_t)>& job)>;

// False, changing nothing, for an invalid mesh or an adjacency that is neither empty nor three
// entries per face. `adjacency` and `remap` may be null. With `sideBySide`, the runs of equal
// attributes are put in vertex-cache order through it, each into its own place, so the result
// is the same however it runs them.
bool Optimize(Mesh& mesh, std::uint32_t flags, std::vector<std::uint32_t>* adjacency = nullptr,
              OptimizeRemap* remap = nullptr, const SideBySide& sideBySide = {});

}  // namespace mesh
