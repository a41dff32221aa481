#include "platform/mesh/clean.h"

#include "platform/mesh/union_find.h"

#include <numeric>

namespace mesh {

namespace {

std::optional<CleanedMesh> Fail(std::string* error, const char* reason) {
    if (error) {
        *error = reason;
    }
    return std::nullopt;
}

bool IsBackToBack(std::span<const std::uint32_t> adjacency, std::uint32_t face) {
    const std::uint32_t other = adjacency[face * 3];
    return other != kNoFace && other != face && adjacency[face * 3 + 1] == other &&
           adjacency[face * 3 + 2] == other;
}

// Drops every link between back-to-back faces.
void UnlinkBackToBack(std::vector<std::uint32_t>& adjacency) {
    const std::size_t faceCount = adjacency.size() / 3;
    for (std::uint32_t face = 0; face < faceCount; ++face) {
        if (!IsBackToBack(adjacency, face)) {
            continue;
        }
        const std::uint32_t other = adjacency[face * 3];
        if (!IsBackToBack(adjacency, other) || adjacency[other * 3] != face) {
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            adjacency[face * 3 + k] = kNoFace;
            adjacency[other * 3 + k] = kNoFace;
        }
    }
}

}  // namespace

std::optional<CleanedMesh> CleanMesh(const Mesh& input, std::span<const std::uint32_t> adjacency,
                                     std::string* error) {
    if (!IsValid(input)) {
        return Fail(error, "the mesh is not valid");
    }
    const std::size_t faceCount = input.FaceCount();
    if (adjacency.size() != faceCount * 3) {
        return Fail(error, "the adjacency does not have three entries per face");
    }
    for (std::uint32_t neighbour : adjacency) {
        if (neighbour != kNoFace && neighbour >= faceCount) {
            return Fail(error, "the adjacency names a face that does not exist");
        }
    }

    CleanedMesh out;
    out.mesh = input;
    out.adjacency.assign(adjacency.begin(), adjacency.end());
    UnlinkBackToBack(out.adjacency);

    // Corners (3 * face + k) joined when their faces meet across an edge through the corner's
    // vertex and both use the same vertex there.
    const std::size_t cornerCount = faceCount * 3;
    UnionFind fans(cornerCount);
    for (std::uint32_t face = 0; face < faceCount; ++face) {
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t corner = face * 3 + static_cast<std::uint32_t>(k);
            const std::uint16_t vertex = input.indices[corner];
            // Corners of one degenerate face that repeat a vertex are one corner.
            for (int j = 0; j < k; ++j) {
                if (input.indices[face * 3 + j] == vertex) {
                    fans.Join(corner, face * 3 + static_cast<std::uint32_t>(j));
                }
            }
            // Edge k starts at this corner; edge k - 1 ends at it.
            for (int edge : {k, (k + 2) % 3}) {
                const std::uint32_t other = out.adjacency[face * 3 + edge];
                if (other == kNoFace) {
                    continue;
                }
                for (int j = 0; j < 3; ++j) {
                    if (input.indices[other * 3 + j] == vertex) {
                        fans.Join(corner, other * 3 + static_cast<std::uint32_t>(j));
                    }
                }
            }
        }
    }

    // The fan holding a vertex's first corner keeps the vertex; each other fan gets a copy.
    const std::size_t vertexCount = input.VertexCount();
    const std::size_t stride = input.layout.Stride();
    out.vertexSource.resize(vertexCount);
    std::iota(out.vertexSource.begin(), out.vertexSource.end(), 0);
    std::vector<std::uint32_t> fanOfVertex(vertexCount, kNoFace);
    std::vector<std::uint32_t> vertexOfFan(cornerCount, kNoFace);
    for (std::uint32_t corner = 0; corner < cornerCount; ++corner) {
        const std::uint16_t vertex = input.indices[corner];
        const std::uint32_t fan = fans.Find(corner);
        if (fanOfVertex[vertex] == kNoFace) {
            fanOfVertex[vertex] = fan;
            vertexOfFan[fan] = vertex;
        } else if (vertexOfFan[fan] == kNoFace) {
            if (out.vertexSource.size() >= kMaxVertices) {
                return Fail(error, "splitting the mesh needs more vertices than 16-bit indices");
            }
            vertexOfFan[fan] = static_cast<std::uint32_t>(out.vertexSource.size());
            out.vertexSource.push_back(vertex);
            const std::uint8_t* source = input.Vertex(vertex);
            out.mesh.vertices.insert(out.mesh.vertices.end(), source, source + stride);
        }
        out.mesh.indices[corner] = static_cast<std::uint16_t>(vertexOfFan[fan]);
    }
    if (!out.mesh.attributeTable.empty()) {
        ComputeAttributeTable(out.mesh);
    }
    return out;
}

}  // namespace mesh
