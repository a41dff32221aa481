// Attribute sort, vertex-cache order and strips.

#include <gtest/gtest.h>

#include <numeric>

#include "platform/mesh/adjacency.h"
#include "platform/mesh/fixtures.h"
#include "platform/mesh/optimize.h"
#include "platform/mesh/strips.h"

namespace mesh {
namespace {

// A grid of quads (two faces each) whose faces carry attributes in a scrambled pattern.
Mesh MakeGrid(int size) {
    const int side = size + 1;
    Mesh mesh(VertexLayout{kModelVertexFlags}, static_cast<std::size_t>(side * side),
              static_cast<std::size_t>(size * size * 2));
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            mesh.SetPosition(static_cast<std::size_t>(y * side + x),
                             {static_cast<float>(x), static_cast<float>(y), 0});
        }
    }
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const auto v = static_cast<std::uint16_t>(y * side + x);
            const auto up = static_cast<std::uint16_t>(v + side);
            const std::size_t f = static_cast<std::size_t>(y * size + x) * 2;
            const std::uint16_t quad[6] = {v,
                                           up,
                                           static_cast<std::uint16_t>(up + 1),
                                           v,
                                           static_cast<std::uint16_t>(up + 1),
                                           static_cast<std::uint16_t>(v + 1)};
            std::copy(quad, quad + 6, mesh.indices.begin() + static_cast<std::ptrdiff_t>(f * 3));
            mesh.attributes[f] = static_cast<std::uint32_t>((x * 7 + y * 3) % 4);
            mesh.attributes[f + 1] = static_cast<std::uint32_t>((x * 5 + y) % 4);
        }
    }
    return mesh;
}

// Adjacency written in face positions must name the same face pairs before and after.
void ExpectAdjacencyFollowsFaces(const std::vector<std::uint32_t>& before,
                                 const std::vector<std::uint32_t>& after,
                                 const std::vector<std::uint32_t>& faceSource) {
    std::vector<std::uint32_t> newNumber(faceSource.size());
    for (std::uint32_t f = 0; f < faceSource.size(); ++f) {
        newNumber[faceSource[f]] = f;
    }
    for (std::uint32_t f = 0; f < faceSource.size(); ++f) {
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t old = before[faceSource[f] * 3 + k];
            EXPECT_EQ(after[f * 3 + k], old == kNoFace ? kNoFace : newNumber[old]);
        }
    }
}

TEST(AttributeSort, IsStableKeepsVerticesAndRemapsAdjacency) {
    Mesh mesh = MakeGrid(6);
    const Mesh original = mesh;
    auto adjacency = GenerateAdjacency(mesh, 0);
    const auto adjacencyBefore = adjacency;
    OptimizeRemap remap;
    ASSERT_TRUE(Optimize(mesh, kOptimizeAttributeSort, &adjacency, &remap));

    EXPECT_EQ(mesh.vertices, original.vertices);
    ASSERT_EQ(mesh.attributeTable.size(), 4u);
    for (std::uint32_t f = 0; f < mesh.FaceCount(); ++f) {
        const std::uint32_t old = remap.faceSource[f];
        EXPECT_EQ(mesh.attributes[f], original.attributes[old]);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(mesh.Index(f, k), original.Index(old, k));
        }
        // Stable: within one attribute the old face order is kept.
        if (f > 0 && mesh.attributes[f] == mesh.attributes[f - 1]) {
            EXPECT_LT(remap.faceSource[f - 1], old);
        }
    }
    ExpectAdjacencyFollowsFaces(adjacencyBefore, adjacency, remap.faceSource);
    std::uint32_t start = 0;
    for (std::uint32_t id = 0; id < 4; ++id) {
        const AttributeRange& range = mesh.attributeTable[id];
        EXPECT_EQ(range.attributeId, id);
        EXPECT_EQ(range.faceStart, start);
        start += range.faceCount;
    }
    EXPECT_EQ(start, mesh.FaceCount());
}

TEST(VertexCache, KeepsTheTrianglesAndTheirAttributes) {
    Mesh mesh = MakeGrid(12);
    // One vertex that no face uses is dropped.
    mesh.vertices.resize(mesh.vertices.size() + mesh.layout.Stride());
    const Mesh original = mesh;
    auto adjacency = GenerateAdjacency(mesh, 0);
    const auto adjacencyBefore = adjacency;
    OptimizeRemap remap;
    ASSERT_TRUE(Optimize(mesh, kOptimizeVertexCache | kOptimizeAttributeSort | kOptimizeCompact,
                         &adjacency, &remap));
    EXPECT_EQ(testing::TriangleSet(mesh), testing::TriangleSet(original));
    EXPECT_EQ(mesh.VertexCount(), original.VertexCount() - 1);
    for (std::uint32_t f = 0; f < mesh.FaceCount(); ++f) {
        EXPECT_EQ(mesh.attributes[f], original.attributes[remap.faceSource[f]]);
    }
    for (std::uint32_t v = 0; v < mesh.VertexCount(); ++v) {
        EXPECT_EQ(mesh.Position(v), original.Position(remap.vertexSource[v]));
    }
    ExpectAdjacencyFollowsFaces(adjacencyBefore, adjacency, remap.faceSource);
    for (const AttributeRange& range : mesh.attributeTable) {
        for (std::uint32_t f = range.faceStart; f < range.faceStart + range.faceCount; ++f) {
            for (int k = 0; k < 3; ++k) {
                EXPECT_GE(mesh.Index(f, k), range.vertexStart);
                EXPECT_LT(mesh.Index(f, k), range.vertexStart + range.vertexCount);
            }
        }
    }
    std::vector<std::uint32_t> wrongSize(5, kNoFace);
    EXPECT_FALSE(Optimize(mesh, kOptimizeAttributeSort, &wrongSize));
}

TEST(Strips, HoldExactlyTheSubsetsTrianglesWithTheirWinding) {
    const Mesh mesh = MakeGrid(10);
    for (std::uint32_t id = 0; id < 4; ++id) {
        Mesh subset = mesh;
        subset.indices.clear();
        subset.attributes.clear();
        for (std::size_t f = 0; f < mesh.FaceCount(); ++f) {
            if (mesh.attributes[f] == id) {
                subset.indices.insert(subset.indices.end(), mesh.indices.begin() + f * 3,
                                      mesh.indices.begin() + f * 3 + 3);
                subset.attributes.push_back(id);
            }
        }
        Mesh fromStrips = mesh;
        fromStrips.indices.clear();
        fromStrips.attributes.clear();
        for (const auto& strip : ConvertSubsetToStrips(mesh, id)) {
            for (std::size_t e = 2; e < strip.size(); ++e) {
                const std::uint16_t a = strip[e - 2], b = strip[e - 1], c = strip[e];
                if (a == b || b == c || a == c) {
                    continue;
                }
                const bool even = e % 2 == 0;
                fromStrips.indices.insert(fromStrips.indices.end(),
                                          {even ? a : b, even ? b : a, c});
                fromStrips.attributes.push_back(id);
            }
        }
        EXPECT_EQ(testing::TriangleSet(fromStrips), testing::TriangleSet(subset)) << id;
    }
    EXPECT_TRUE(ConvertSubsetToStrips(mesh, 9).empty());
}

}  // namespace
}  // namespace mesh
