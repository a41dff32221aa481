#include "platform/mesh/strips.h"

#include <meshoptimizer.h>

namespace mesh {

std::vector<std::vector<std::uint16_t>> ConvertSubsetToStrips(const Mesh& mesh,
                                                              std::uint32_t attributeId) {
    std::vector<std::vector<std::uint16_t>> strips;
    if (!IsValid(mesh)) {
        return strips;
    }
    std::vector<unsigned int> triangles;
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
    std::vector<std::uint16_t> strip;
    for (std::size_t i = 0; i <= count; ++i) {
        if (i == count || entries[i] == kRestart) {
            if (!strip.empty()) {
                strips.push_back(std::move(strip));
            }
            strip.clear();
        } else {
            strip.push_back(static_cast<std::uint16_t>(entries[i]));
        }
    }
    return strips;
}

}  // namespace mesh
