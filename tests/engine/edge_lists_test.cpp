#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "baseline.h"
#include "engine/geometry/face_adjacency.h"
#include "engine/geometry/object.h"
#include "engine/loaders/animation.h"
#include "engine/render/edge_lists.h"
#include "geometry_fixtures.h"
#include "platform/math/matrix.h"
#include "render_fixture.h"

namespace {

class EdgeLists : public RenderTest {};

// The kept adjacency gives back every entry, with face 0xFFFF told apart from no neighbour.
TEST(FaceAdjacencyTest, KeepsEveryNeighbourAndNoneAtEitherWidth) {
    const std::vector<std::vector<std::uint32_t>> cases = {
        {0, 5, mesh::kNoFace, 0xFFFE, 1, 2},
        {0, mesh::kNoFace, 0xFFFF, 70000, 3, mesh::kNoFace},
    };
    for (const std::vector<std::uint32_t>& neighbours : cases) {
        const FaceAdjacency kept(neighbours);
        ASSERT_EQ(kept.size(), neighbours.size());
        for (std::size_t i = 0; i < neighbours.size(); ++i) {
            EXPECT_EQ(kept[i], neighbours[i]) << "entry " << i;
        }
    }
    EXPECT_TRUE(FaceAdjacency().empty());
}

// The edge's two positions, in an order that does not depend on its direction.
std::pair<std::array<float, 3>, std::array<float, 3>> EdgeOf(Model_& model, std::uint32_t part,
                                                             std::array<std::uint16_t, 2> e) {
    const auto bytes =
        model.MainData()->Chunk(model.parts()[part].chunkIndex)->currentVertexBuffer()->Bytes();
    auto at = [&](std::uint16_t v) {
        std::array<float, 3> p;
        std::memcpy(p.data(), bytes.data() + v * kModelVertexSize, sizeof p);
        return p;
    };
    auto a = at(e[0]), b = at(e[1]);
    return a < b ? std::pair{a, b} : std::pair{b, a};
}

TEST_F(EdgeLists, ABoxSeenFromOutsideListsItsSilhouetteOnceAndAQuadItsBoundary) {
    ModelHolder cube(Cube());
    ASSERT_EQ(cube.result, base::kOk);
    Object_* object = nullptr;
    ASSERT_EQ(ZVCreateObject(cube.model, &object, nullptr), base::kOk);
    // Looking along a body diagonal: three faces towards the eye, three away; the silhouette is
    // the hexagon of the six edges between them.
    LookFrom({5, 6, 7});
    object->BindModel();
    BuildEdgeLists(*cube.model, *view, true);
    const auto& edges = cube.model->parts()[0].edges;
    std::set<decltype(EdgeOf(*cube.model, 0, edges[0]))> distinct;
    for (const auto& e : edges) {
        distinct.insert(EdgeOf(*cube.model, 0, e));
    }
    EXPECT_EQ(distinct.size(), edges.size());
    // The silhouette, and the diagonals of the three facing quads where their two triangles meet
    // (not listed: they face the same side), so exactly six.
    EXPECT_EQ(edges.size(), 6u);
    FreeEdgeLists(*cube.model);
    EXPECT_TRUE(cube.model->parts()[0].edges.empty());
    ZVReleaseObject(&object);

    // An open quad seen from behind: nothing for a one-sided material, all four boundary edges
    // for a double-sided one.
    GeometryArrays geometry;
    AddQuad(geometry, 0, 0, 0, nullptr);
    ModelHolder quad(std::move(geometry));
    ASSERT_EQ(ZVCreateObject(quad.model, &object, nullptr), base::kOk);
    LookFrom({0, 0, -10});
    object->BindModel();
    BuildEdgeLists(*quad.model, *view, true);
    EXPECT_TRUE(quad.model->parts()[0].edges.empty());
    Material_* twoSided = nullptr;
    ASSERT_EQ(ZVCreateMaterial(1, 1, 1, 1, &twoSided), base::kOk);
    twoSided->flags |= material_flag::kTwoSided;
    ZVSetObjectMaterial(object, twoSided);
    BuildEdgeLists(*quad.model, *view, true);
    EXPECT_EQ(quad.model->parts()[0].edges.size(), 4u);
    BuildOutlineRecords(*quad.model, *view, true);
    ASSERT_EQ(quad.model->parts()[0].outlines.size(), 2u);
    // Each triangle shows its two boundary edges as one run of two segments.
    for (std::uint8_t segments : quad.model->parts()[0].outlineSegments) {
        EXPECT_EQ(segments, 2);
    }
    for (const auto& record : quad.model->parts()[0].outlines) {
        EXPECT_EQ(record[3], record[0]);
    }
    ZVReleaseMaterial(&twoSided);
    ZVReleaseObject(&object);
}

// A part that its animation node turns round is judged as the node places it: a quad that
// faces away from the eye but is turned by half a turn shows all four boundary edges.
TEST_F(EdgeLists, AnAnimatedPartIsSeenWhereItsNodeTurnsIt) {
    GeometryArrays geometry;
    AddQuad(geometry, 0, 0, 0, nullptr);
    ModelHolder quad(std::move(geometry));
    AnimationStruct_TYP* animation = CreateAnimation();
    AnimTrackStruct_TYP track;
    track.pre = math::RotationX(3.14159265f);
    animation->tracks.push_back(track);
    animation->partTracks = {0};
    quad.model->SetAnimation(animation, false);
    ReleaseAnimationRef(animation);
    ASSERT_NE(quad.model->parts()[0].animationNode, PartRecord::kNoNode);
    Object_* object = nullptr;
    ASSERT_EQ(ZVCreateObject(quad.model, &object, nullptr), base::kOk);
    LookFrom({0, 0, -10});
    object->BindModel();
    BuildEdgeLists(*quad.model, *view, true);
    EXPECT_EQ(quad.model->parts()[0].edges.size(), 4u);
    BuildOutlineRecords(*quad.model, *view, true);
    EXPECT_EQ(quad.model->parts()[0].outlines.size(), 2u);
    FreeEdgeLists(*quad.model);
    FreeOutlineRecords(*quad.model);
    ZVReleaseObject(&object);
}

TEST_F(EdgeLists, LineDrawingModesDrawEdgesAndHiddenLineOutlines) {
    ModelHolder cube(Cube());
    Object_* object = nullptr;
    ASSERT_EQ(ZVCreateObject(cube.model, &object, nullptr), base::kOk);
    const math::Mat4 turn = math::RotationY(0.5f) * math::RotationX(0.4f);
    ZVSetObjectTransform(object, &turn);
    LookFrom({0, 0, 10});
    params.lineColour = 0xFF000000;
    params.fillColour = 0xFFFFFFFF;
    params.mode = 0x102;  // hidden-line outlines on white fills
    const image::Bitmap hidden = Render({object});
    DumpPicture(hidden, "outlines_hidden_line");
    ExpectMatchesBaseline(hidden, "outlines_hidden_line");
    int black = 0, white = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Rgb c = PixelAt(hidden, x, y);
            black += c == Rgb{0, 0, 0} ? 1 : 0;
            white += c == Rgb{255, 255, 255} ? 1 : 0;
        }
    }
    EXPECT_GT(black, 60);
    EXPECT_GT(white, 300);
    EXPECT_EQ(PixelAt(hidden, kWidth / 2, kHeight / 2), (Rgb{255, 255, 255}));
    EXPECT_TRUE(cube.model->parts()[0].outlines.empty());  // released after the draw

    params.mode = 0x100;  // the visible edges alone, as lines over the background
    const image::Bitmap edges = Render({object});
    DumpPicture(edges, "outlines_edges");
    black = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            black += PixelAt(edges, x, y) == Rgb{0, 0, 0} ? 1 : 0;
        }
    }
    EXPECT_GT(black, 60);
    ZVReleaseObject(&object);
}

}  // namespace
