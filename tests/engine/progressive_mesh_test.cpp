#include <gtest/gtest.h>

#include <random>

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

// A square of n x n cells, two faces each, every inner edge linked both ways.
ProgressiveMesh::Base Grid(std::uint32_t n) {
    std::vector<math::Vec3> positions;
    for (std::uint32_t y = 0; y <= n; ++y) {
        for (std::uint32_t x = 0; x <= n; ++x) {
            positions.push_back({static_cast<float>(x), static_cast<float>(y), 0});
        }
    }
    const auto at = [n](std::uint32_t x, std::uint32_t y) { return y * (n + 1) + x; };
    std::vector<PmFace> faces;
    for (std::uint32_t y = 0; y < n; ++y) {
        for (std::uint32_t x = 0; x < n; ++x) {
            PmFace lower;
            lower.wedge = {at(x, y), at(x + 1, y), at(x + 1, y + 1)};
            lower.attribute = (x + y) % 3;
            PmFace upper;
            upper.wedge = {at(x, y), at(x + 1, y + 1), at(x, y + 1)};
            faces.push_back(lower);
            faces.push_back(upper);
        }
    }
    for (PmFace& face : faces) {
        for (std::uint32_t k = 0; k < 3; ++k) {
            for (std::uint32_t other = 0; other < faces.size(); ++other) {
                for (std::uint32_t j = 0; j < 3; ++j) {
                    if (faces[other].wedge[j] == face.wedge[(k + 1) % 3] &&
                        faces[other].wedge[(j + 1) % 3] == face.wedge[k]) {
                        face.neighbour[k] = other;
                    }
                }
            }
        }
    }
    return Wedged(std::move(positions), std::move(faces));
}

// Splits of every kind with random flags and too few or enough wedge deltas: many do not fit.
VertexSplit RandomSplit(std::mt19937& random, std::uint32_t faceCount) {
    VertexSplit split;
    split.face = static_cast<std::uint16_t>(random() % faceCount);
    split.fanCount = static_cast<std::int16_t>(static_cast<int>(random() % 6) - 1);
    split.code = static_cast<std::uint16_t>((random() % 3) | ((random() & 0x1FF) << 2) |
                                            (random() & 0x1800));
    split.firstAttribute = random() % 7;
    split.secondAttribute = random() % 7;
    split.delta = {static_cast<float>(random() % 100) / 50, 0.25f, 0};
    for (std::uint32_t block = random() % 6; block > 0; --block) {
        split.wedgeDeltas.push_back({static_cast<float>(random() % 9), 1, 0, 0.5f, 0.25f});
    }
    return split;
}

void ExpectSameMesh(const ProgressiveMesh& a, const ProgressiveMesh& b) {
    ASSERT_EQ(a.faceCount(), b.faceCount());
    ASSERT_EQ(a.wedgeCount(), b.wedgeCount());
    EXPECT_EQ(a.positions(), b.positions());
    for (std::size_t f = 0; f < a.faces().size(); ++f) {
        EXPECT_EQ(a.faces()[f].wedge, b.faces()[f].wedge) << "face " << f;
        EXPECT_EQ(a.faces()[f].neighbour, b.faces()[f].neighbour) << "face " << f;
        EXPECT_EQ(a.faces()[f].attribute, b.faces()[f].attribute) << "face " << f;
    }
    for (std::size_t w = 0; w < a.wedges().size(); ++w) {
        EXPECT_EQ(a.wedges()[w].position, b.wedges()[w].position) << "wedge " << w;
        EXPECT_EQ(a.wedges()[w].normal, b.wedges()[w].normal) << "wedge " << w;
        EXPECT_EQ(a.wedges()[w].uv, b.wedges()[w].uv) << "wedge " << w;
    }
}

// A split that does not fit stops refinement and leaves the mesh exactly as the splits before
// it made it, also when it fails half-way; refining down and up again gives the same mesh.
TEST_F(ProgressiveMeshTest, ARefusedSplitLeavesNoTraceAndRefiningAgainGivesTheSameMesh) {
    const ProgressiveMesh::Base base = Grid(5);
    std::mt19937 random(7);
    std::vector<VertexSplit> accepted;
    std::size_t refused = 0;
    while (accepted.size() < 60) {
        const auto faceCount = static_cast<std::uint32_t>(base.faces.size() + accepted.size());
        std::vector<VertexSplit> splits = accepted;
        splits.push_back(RandomSplit(random, faceCount));
        ProgressiveMesh before(nullptr, base, accepted, 1000, 1000);
        ProgressiveMesh after(nullptr, base, splits, 1000, 1000);
        before.Refine(10000);
        after.Refine(10000);
        if (after.appliedSplits() == splits.size()) {
            accepted = std::move(splits);
            continue;
        }
        ++refused;
        ASSERT_EQ(after.appliedSplits(), accepted.size());
        ExpectSameMesh(after, before);
        if (HasFailure()) {
            return;
        }
    }
    EXPECT_GT(refused, 100u) << "the random splits exercise the refusals";

    ProgressiveMesh once(nullptr, base, accepted, 1000, 1000);
    once.Refine(10000);
    ProgressiveMesh steps(nullptr, base, accepted, 1000, 1000);
    steps.Refine(once.positionCount() - 20);
    steps.Refine(base.positions.size() + 5);
    steps.Refine(10000);
    EXPECT_EQ(steps.appliedSplits(), accepted.size());
    ExpectSameMesh(steps, once);
}

}  // namespace
