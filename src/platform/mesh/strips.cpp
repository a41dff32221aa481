#include "platform/mesh/strips.h"

#include <meshoptimizer.h>

#include <algorithm>

namespace mesh {

std::vector<std::vector<std::uint16_t>> ConvertSubsetToStrips(const Mesh& mesh,
                                                              std::uint32_t attributeId) {
    std::vector<std::vector<std::uint16_t>> strips;
    if (!IsValid(mesh)) {
        return strips;
    }
    std::vector<unsigned int> triangles;
    triangles.reserve(mesh.indices.size());
    for (std::size_t face = 0; face < mesh.FaceCount(); ++face) {
        if (mesh.attributes[face] == attributeId) {
            for (int k = 0; k < 3; ++k) {
                triangles.push_back(mesh.Index(face, k));
            }
        }
    }
    if (triangles.empty()) {
        return strips;
    }
    constexpr unsigned int kRestart = 0xFFFFFFFF;
    std::vector<unsigned int> entries(meshopt_stripifyBound(triangles.size()));
    const std::size_t count = meshopt_stripify(entries.data(), triangles.data(), triangles.size(),
                                               mesh.VertexCount(), kRestart);
    std::size_t begin = 0;
    for (std::size_t i = 0; i <= count; ++i) {
        if (i == count || entries[i] == kRestart) {
            if (i > begin) {
                auto& strip = strips.emplace_back(i - begin);
                std::transform(
                    entries.begin() + static_cast<std::ptrdiff_t>(begin),
                    entries.begin() + static_cast<std::ptrdiff_t>(i), strip.begin(),
                    [](unsigned int index) { return static_cast<std::uint16_t>(index); });
            }
            begin = i + 1;
        }
    }
    return strips;
}

}  // namespace mesh
