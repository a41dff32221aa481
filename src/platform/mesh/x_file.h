#pragma once
// Meshes from X files ("xof " data) in memory.
//
// All meshes of all frames become one mesh: frame transforms are baked into the positions and
// normals, polygons become fans of triangles, and each face's attribute id is its material's
// index. Coordinates, winding and texture v stay as the file has them (left-handed, clockwise
// front faces, v growing downwards). The layout has positions, normals when the file gives
// them and one texture set when the file gives one; vertices equal in every field are shared.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/mesh/child_process.h"
#include "platform/mesh/mesh.h"

namespace mesh {

struct XMaterial {
    std::array<float, 4> diffuse{1, 1, 1, 1};  // r, g, b, a
    std::array<float, 3> specular{0, 0, 0};
    std::array<float, 3> emissive{0, 0, 0};
    float power = 0;
    std::string textureFile;  // as the file names it; empty for none
};

struct XMeshData {
    Mesh mesh;
    std::vector<XMaterial> materials;  // at least one; attribute ids index it
};

// Fails with a reason for data that is not an X file or cannot be read, and for a mesh with
// more vertices than 16-bit indices reach. The import runs in a child process under
// `XImportBounds`, so that a damaged file that would crash the importer, stall it or make it
// take memory without end gives an error instead; `keepWaiting` is asked while it runs.
std::optional<XMeshData> LoadXMesh(std::span<const std::uint8_t> bytes,
                                   std::string* error = nullptr,
                                   const ChildWaitHook& keepWaiting = {});

// The bounds of importing `byteCount` bytes: memory in proportion to the size above a floor that
// every real model fits under, and a few seconds.
ChildBounds XImportBounds(std::size_t byteCount);

}  // namespace mesh
