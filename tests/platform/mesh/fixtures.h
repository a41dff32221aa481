#pragma once
// Small meshes shared by the mesh tests.

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <vector>

#include "platform/math/types.h"
#include "platform/mesh/mesh.h"

namespace mesh::testing {

// A unit cube around the origin with outward, clockwise-from-outside faces (two per side,
// attribute = side). Shared: 8 vertices used by all sides; split: 4 vertices per side.
inline Mesh MakeCube(bool shareCorners) {
    const std::array<math::Vec3, 8> corners = {{{-1, -1, -1},
                                                {1, -1, -1},
                                                {1, 1, -1},
                                                {-1, 1, -1},
                                                {-1, -1, 1},
                                                {1, -1, 1},
                                                {1, 1, 1},
                                                {-1, 1, 1}}};
    // Each side's corners in an order whose fan (0, 1, 2), (0, 2, 3) faces outwards.
    const std::array<std::array<int, 4>, 6> sides = {
        {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}}};
    Mesh mesh(VertexLayout{kModelVertexFlags}, shareCorners ? 8 : 24, 12);
    for (int side = 0; side < 6; ++side) {
        for (int k = 0; k < 4; ++k) {
            const int corner = sides[side][k];
            const int vertex = shareCorners ? corner : side * 4 + k;
            mesh.SetPosition(vertex, corners[corner]);
        }
        const auto vertexOf = [&](int k) {
            return static_cast<std::uint16_t>(shareCorners ? sides[side][k] : side * 4 + k);
        };
        const std::array<int, 6> fan = {0, 1, 2, 0, 2, 3};
        for (int i = 0; i < 6; ++i) {
            mesh.indices[side * 6 + i] = vertexOf(fan[i]);
        }
        mesh.attributes[side * 2] = mesh.attributes[side * 2 + 1] =
            static_cast<std::uint32_t>(side);
    }
    return mesh;
}

// The triangles of a mesh by corner positions, each rotated to start at its smallest corner
// so that winding counts but the starting corner does not.
inline std::multiset<std::array<float, 9>> TriangleSet(const Mesh& mesh) {
    std::multiset<std::array<float, 9>> set;
    for (std::size_t f = 0; f < mesh.FaceCount(); ++f) {
        std::array<std::array<float, 3>, 3> c;
        for (int k = 0; k < 3; ++k) {
            const math::Vec3 p = mesh.Position(mesh.Index(f, k));
            c[k] = {p.x, p.y, p.z};
        }
        const int first = static_cast<int>(std::min_element(c.begin(), c.end()) - c.begin());
        std::array<float, 9> key;
        for (int k = 0; k < 3; ++k) {
            std::copy(c[(first + k) % 3].begin(), c[(first + k) % 3].end(), key.begin() + 3 * k);
        }
        set.insert(key);
    }
    return set;
}

}  // namespace mesh::testing
