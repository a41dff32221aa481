#include <gtest/gtest.h>

#include "engine/geometry/progressive_mesh.h"
#include "geometry_fixtures.h"

namespace {

using ProgressiveMeshTest = EngineTest;

constexpr std::uint32_t kNone = PmFace::kNone;

ProgressiveMesh::Base Wedged(std::vector<math::Vec3> positions, std::vector<PmFace> faces) {
    ProgressiveMesh::Base base;
    for (std::uint32_t p = 0; p < positions.size(); ++p) {
        base.wedges.push_back({p, {0, 0, 1}, {0, 0}});
    }
    base.positions = std::move(positions);
    base.faces = std::move(faces);
    return base;
}

VertexSplit Split(std::uint16_t face, std::int16_t fan, std::uint32_t corner, std::uint32_t flags,
                  math::Vec3 delta) {
    VertexSplit split;
    split.face = face;
    split.fanCount = fan;
    split.code =
        static_cast<std::uint16_t>(corner | (flags << 2) | VertexSplit::kFirstTakesStartAttribute);
    split.delta = delta;
    split.wedgeDeltas = {{0, 0, 0, 0.5f, 0}};
    return split;
}

TEST_F(ProgressiveMeshTest, ABoundarySplitAddsOneFaceAndRefiningBackRestartsFromTheBase) {
    PmFace face;
    face.wedge = {0, 1, 2};
    face.attribute = 3;
    auto base = Wedged({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {face});
    // A new target wedge (flags 0x80 | 0x2) for the new position.
    ProgressiveMesh mesh(nullptr, std::move(base), {Split(0, -1, 0, 0x82, {0.1f, 0, 0})}, 8, 8);
    mesh.Refine(10);  // more than the splits give: all of them
    ASSERT_EQ(mesh.appliedSplits(), 1u);
    ASSERT_EQ(mesh.faceCount(), 2u);
    ASSERT_EQ(mesh.positionCount(), 4u);
    EXPECT_EQ(mesh.positions()[0], (math::Vec3{-0.1f, 0, 0}));
    EXPECT_EQ(mesh.positions()[3], (math::Vec3{0.1f, 0, 0}));
    const PmFace& original = mesh.faces()[0];
    const PmFace& added = mesh.faces()[1];
    EXPECT_EQ(original.wedge, (std::array<std::uint32_t, 3>{3, 1, 2}));
    EXPECT_EQ(added.wedge, (std::array<std::uint32_t, 3>{0, 3, 2}));
    EXPECT_EQ(added.neighbour, (std::array<std::uint32_t, 3>{kNone, 0, kNone}));
    EXPECT_EQ(original.neighbour[2], 1u);
    EXPECT_EQ(added.attribute, 3u);
    EXPECT_EQ(mesh.wedges()[3].uv.x, 0.5f);  // the delta block moves the two wedges apart
    EXPECT_EQ(mesh.wedges()[0].uv.x, -0.5f);
    ASSERT_NE(mesh.chunk(), nullptr);
    EXPECT_EQ(mesh.chunk()->mesh()->FaceCount(), 2u);

    mesh.Refine(3);
    EXPECT_EQ(mesh.faceCount(), 1u);
    EXPECT_EQ(mesh.appliedSplits(), 0u);
    EXPECT_EQ(mesh.positions()[0], (math::Vec3{0, 0, 0}));
    EXPECT_EQ(mesh.chunk()->mesh()->FaceCount(), 1u);
}

TEST_F(ProgressiveMeshTest, AFanOfZeroAddsOneFaceOnTheClockwiseSide) {
    PmFace first;
    first.wedge = {0, 1, 2};
    first.neighbour = {1, kNone, kNone};
    PmFace second;
    second.wedge = {1, 0, 3};
    second.neighbour = {0, kNone, kNone};
    auto base = Wedged({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5f, -1, 0}}, {first, second});
    ProgressiveMesh mesh(nullptr, std::move(base), {Split(0, 0, 0, 0, {0, -0.1f, 0})}, 8, 8);
    mesh.Refine(5);
    ASSERT_EQ(mesh.faceCount(), 3u);
    EXPECT_EQ(mesh.faces()[1].wedge, (std::array<std::uint32_t, 3>{1, 4, 3}));
    EXPECT_EQ(mesh.faces()[2].wedge, (std::array<std::uint32_t, 3>{0, 4, 1}));
    EXPECT_EQ(mesh.faces()[2].neighbour, (std::array<std::uint32_t, 3>{kNone, 1, 0}));
    EXPECT_EQ(mesh.faces()[0].neighbour[0], 2u);
    EXPECT_EQ(mesh.faces()[1].neighbour[0], 2u);
    EXPECT_EQ(mesh.positions()[4], (math::Vec3{0, -0.1f, 0}));
}

TEST_F(ProgressiveMeshTest, InconsistentSplitsStopRefinement) {
    PmFace face;
    face.wedge = {0, 1, 2};
    auto base = Wedged({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {face});
    // A face that does not exist, and a wedge capacity too small for the new wedge.
    ProgressiveMesh missing(nullptr, base, {Split(4, -1, 0, 0x82, {})}, 8, 8);
    missing.Refine(4);
    EXPECT_EQ(missing.appliedSplits(), 0u);
    EXPECT_EQ(missing.chunk(), nullptr);
    ProgressiveMesh full(nullptr, base, {Split(0, -1, 0, 0x82, {})}, 3, 8);
    full.Refine(4);
    EXPECT_EQ(full.appliedSplits(), 0u);
    EXPECT_EQ(full.faceCount(), 1u);
    // A base whose wedge names a missing position, or whose face a missing neighbour.
    auto strayWedge = base;
    strayWedge.wedges[0].position = 7;
    auto strayNeighbour = base;
    strayNeighbour.faces[0].neighbour[1] = 5;
    for (auto* broken : {&strayWedge, &strayNeighbour}) {
        ProgressiveMesh mesh(nullptr, *broken, {Split(0, -1, 0, 0x82, {})}, 8, 8);
        mesh.Refine(4);
        EXPECT_EQ(mesh.appliedSplits(), 0u);
        EXPECT_EQ(mesh.positionCount(), 3u);
    }
}

}  // namespace
