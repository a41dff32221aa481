// Adjacency, cleaning and normals.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/mesh/adjacency.h"
#include "platform/mesh/clean.h"
#include "platform/mesh/crease.h"
#include "platform/mesh/fixtures.h"
#include "platform/mesh/normals.h"

namespace mesh {
namespace {

// Faces f and g are linked both ways across exactly one edge each.
void ExpectLinkedOnce(const std::vector<std::uint32_t>& adjacency, std::uint32_t f,
                      std::uint32_t g) {
    EXPECT_EQ(std::count(adjacency.begin() + f * 3, adjacency.begin() + f * 3 + 3, g), 1);
    EXPECT_EQ(std::count(adjacency.begin() + g * 3, adjacency.begin() + g * 3 + 3, f), 1);
}

TEST(Adjacency, CubeFacesMeetByPositionWhetherOrNotVerticesAreShared) {
    for (bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "shared corners" : "split corners");
        const Mesh cube = testing::MakeCube(shared);
        const auto adjacency = GenerateAdjacency(cube, 0.0f);
        ASSERT_EQ(adjacency.size(), 36u);
        // A closed surface: every edge has a neighbour, never the face itself.
        for (std::uint32_t f = 0; f < 12; ++f) {
            for (int k = 0; k < 3; ++k) {
                const std::uint32_t g = adjacency[f * 3 + k];
                ASSERT_NE(g, kNoFace);
                EXPECT_NE(g, f);
                EXPECT_EQ(std::count(adjacency.begin() + g * 3, adjacency.begin() + g * 3 + 3, f),
                          1);
            }
        }
        // The two halves of the -z side share their diagonal; -z meets -y along an edge.
        ExpectLinkedOnce(adjacency, 0, 1);
        ExpectLinkedOnce(adjacency, 1, 4);
    }
}

TEST(Adjacency, EpsilonJoinsNearPointsOnly) {
    Mesh pair(VertexLayout{kPositionFlag}, 6, 2);
    // Two triangles along the edge (0,0)-(1,0); the second's copy of it is off by 1e-4.
    const math::Vec3 points[6] = {{0, 0, 0},     {1, 0, 0},     {0, 1, 0},
                                  {1, 1e-4f, 0}, {0, 1e-4f, 0}, {0, -1, 0}};
    for (int i = 0; i < 6; ++i) {
        pair.SetPosition(i, points[i]);
        pair.indices[i] = static_cast<std::uint16_t>(i);
    }
    EXPECT_EQ(GenerateAdjacency(pair, 0.0f)[0], kNoFace);
    const auto near = GenerateAdjacency(pair, 1e-3f);
    EXPECT_EQ(near[0], 1u);
    EXPECT_EQ(near[3], 0u);
    EXPECT_TRUE(GenerateAdjacency(Mesh(VertexLayout{0x7}, 3, 1), 0).empty());  // unknown layout
}

// Two triangles that touch only at vertex 0 (a bow-tie), plus a third sharing an edge with
// the first.
Mesh MakeBowTie() {
    Mesh mesh(VertexLayout{kPositionFlag | kNormalFlag}, 6, 3);
    const math::Vec3 points[6] = {{0, 0, 0},  {1, 1, 0},   {1, -1, 0},
                                  {-1, 1, 0}, {-1, -1, 0}, {2, 0, 0}};
    for (int i = 0; i < 6; ++i) {
        mesh.SetPosition(i, points[i]);
    }
    mesh.indices = {0, 1, 2, 0, 4, 3, 2, 1, 5};
    return mesh;
}

TEST(Clean, BowTieSplitsIntoOneVertexPerFanAndNeverWelds) {
    Mesh mesh = MakeBowTie();
    const auto adjacency = GenerateAdjacency(mesh, 0.0f);
    std::string error;
    const auto cleaned = CleanMesh(mesh, adjacency, &error);
    ASSERT_TRUE(cleaned) << error;
    ASSERT_EQ(cleaned->mesh.VertexCount(), 7u);
    // The fan with the first corner keeps vertex 0; the other fan gets a copy of it.
    EXPECT_EQ(cleaned->mesh.indices[0], 0);
    EXPECT_EQ(cleaned->mesh.indices[3], 6);
    EXPECT_EQ(cleaned->vertexSource[6], 0u);
    EXPECT_EQ(cleaned->mesh.Position(6), (math::Vec3{0, 0, 0}));
    EXPECT_EQ(cleaned->adjacency, adjacency);

    // Vertices that are merely at the same point are a hard edge: they stay apart.
    const Mesh cube = testing::MakeCube(false);
    const auto cubeCleaned = CleanMesh(cube, GenerateAdjacency(cube, 0.0f));
    ASSERT_TRUE(cubeCleaned);
    EXPECT_EQ(cubeCleaned->mesh.VertexCount(), 24u);
    EXPECT_EQ(cubeCleaned->mesh.indices, cube.indices);
}

TEST(Clean, BackToBackFacesStopSharingVertices) {
    Mesh mesh(VertexLayout{kPositionFlag}, 3, 2);
    mesh.SetPosition(1, {1, 0, 0});
    mesh.SetPosition(2, {0, 1, 0});
    mesh.indices = {0, 1, 2, 0, 2, 1};
    const auto adjacency = GenerateAdjacency(mesh, 0.0f);
    ASSERT_EQ(adjacency, (std::vector<std::uint32_t>{1, 1, 1, 0, 0, 0}));
    const auto cleaned = CleanMesh(mesh, adjacency);
    ASSERT_TRUE(cleaned);
    EXPECT_EQ(cleaned->mesh.VertexCount(), 6u);
    EXPECT_EQ(cleaned->adjacency, std::vector<std::uint32_t>(6, kNoFace));
}

TEST(Clean, RefusesBadInput) {
    const Mesh mesh = MakeBowTie();
    std::string error;
    EXPECT_FALSE(CleanMesh(mesh, std::vector<std::uint32_t>(8, kNoFace), &error));
    EXPECT_NE(error.find("three entries"), std::string::npos);
    EXPECT_FALSE(CleanMesh(mesh, std::vector<std::uint32_t>(9, 7), &error));
    Mesh broken = mesh;
    broken.indices[4] = 99;
    EXPECT_FALSE(CleanMesh(broken, std::vector<std::uint32_t>(9, kNoFace), &error));
}

TEST(Normals, SharedCubeCornersAreSmoothAndSplitOnesAreFlat) {
    const float diagonal = 1.0f / std::sqrt(3.0f);
    Mesh shared = testing::MakeCube(true);
    ASSERT_TRUE(ComputeNormals(shared));
    for (std::size_t v = 0; v < 8; ++v) {
        const math::Vec3 p = shared.Position(v);
        const math::Vec3 n = shared.Normal(v);
        EXPECT_NEAR(n.x, p.x * diagonal, 1e-5f) << v;
        EXPECT_NEAR(n.y, p.y * diagonal, 1e-5f) << v;
        EXPECT_NEAR(n.z, p.z * diagonal, 1e-5f) << v;
    }
    Mesh split = testing::MakeCube(false);
    ASSERT_TRUE(ComputeNormals(split));
    const math::Vec3 sideNormals[6] = {{0, 0, -1}, {0, 0, 1},  {0, -1, 0},
                                       {0, 1, 0},  {-1, 0, 0}, {1, 0, 0}};
    for (std::size_t v = 0; v < 24; ++v) {
        EXPECT_EQ(split.Normal(v), sideNormals[v / 4]) << v;
    }
}

TEST(Normals, CornerAnglesWeighTheFaces) {
    // Vertex 0 is shared by a face in z = 0 (90 degree corner) and one in x = 0 (45 degrees):
    // the normal leans towards the wider corner's face.
    Mesh mesh(VertexLayout{kPositionFlag | kNormalFlag}, 5, 2);
    const math::Vec3 points[5] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 1}, {0, 0, 0}};
    for (int i = 0; i < 5; ++i) {
        mesh.SetPosition(i, points[i]);
    }
    mesh.indices = {0, 1, 2, 0, 3, 1};
    ASSERT_TRUE(ComputeNormals(mesh));
    const math::Vec3 expected =
        math::Normalize(math::Vec3{0, 0, -1} * 1.5707964f + math::Vec3{-1, 0, 0} * 0.7853982f);
    const math::Vec3 n = mesh.Normal(0);
    EXPECT_NEAR(n.x, expected.x, 1e-5f);
    EXPECT_NEAR(n.z, expected.z, 1e-5f);
    EXPECT_EQ(mesh.Normal(4), (math::Vec3{}));  // unused vertex
    Mesh noNormals(VertexLayout{kPositionFlag}, 3, 1);
    EXPECT_FALSE(ComputeNormals(noNormals));
}

TEST(Crease, CornersShareWithinTheAngleAndAcrossEqualTextureCoordinatesOnly) {
    const Mesh cube = testing::MakeCube(false);
    std::vector<math::Vec3> positions(cube.VertexCount());
    std::vector<math::Vec2> sameUv(cube.VertexCount());
    std::vector<math::Vec2> uvPerSide(cube.VertexCount());
    for (std::size_t v = 0; v < positions.size(); ++v) {
        positions[v] = cube.Position(v);
        uvPerSide[v] = {static_cast<float>(v / 4), 0};
    }
    const std::vector<std::uint32_t> indices(cube.indices.begin(), cube.indices.end());
    struct Case {
        const char* name;
        float angle;
        const std::vector<math::Vec2>* uv;
        std::size_t vertices;
    };
    const Case cases[] = {
        {"sharp edges stay", 0.5f, &sameUv, 24},
        {"right angles smooth", 1.6f, &sameUv, 8},
        {"no texture coordinates", 1.6f, nullptr, 8},
        {"texture seams stay", 1.6f, &uvPerSide, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto shared = ShareVerticesWithinCrease(
            positions, c.uv ? std::span<const math::Vec2>(*c.uv) : std::span<const math::Vec2>(),
            indices, c.angle);
        ASSERT_TRUE(shared);
        EXPECT_EQ(shared->vertexSource.size(), c.vertices);
        ASSERT_EQ(shared->indices.size(), indices.size());
        for (std::size_t i = 0; i < indices.size(); ++i) {
            EXPECT_EQ(positions[shared->vertexSource[shared->indices[i]]], positions[indices[i]]);
        }
    }
    const std::vector<std::uint32_t> outside = {0, 1, 99};
    EXPECT_FALSE(ShareVerticesWithinCrease(positions, {}, outside, 1.0f));
    EXPECT_FALSE(ShareVerticesWithinCrease(positions, std::vector<math::Vec2>(3), indices, 1.0f));
}

}  // namespace
}  // namespace mesh
