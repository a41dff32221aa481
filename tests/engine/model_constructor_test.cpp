#include "engine/geometry/model_constructor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/geometry/model.h"
#include "engine/resources/material.h"
#include "engine_fixture.h"
#include "platform/math/matrix.h"

// After the engine headers: Qt's keyword macros would clash with their names.
#include <QGuiApplication>

namespace {

const float kQuad[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};

TEST(ModelConstructor, FansWindingAndDefaultCoordinates) {
    ModelConstructor_ c;
    c.AddFan(kQuad, 2, nullptr);
    EXPECT_TRUE(c.Empty());
    c.AddFan(kQuad, 3, nullptr);
    EXPECT_EQ(c.faces().size(), 1u);

    ModelConstructor_ r;
    r.set_reversed(true);
    r.AddFan(kQuad, 4, nullptr);
    ASSERT_EQ(r.raw().size(), 6u);
    // (p2, p1, p0) and (p3, p2, p0).
    const float expected[6][2] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}, {1, 1}, {0, 0}};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(r.raw()[i].position.x, expected[i][0]) << i;
        EXPECT_EQ(r.raw()[i].position.y, expected[i][1]) << i;
    }

    ModelConstructor_ uv;
    const float point[] = {0.25f, 0.75f, 2, 1, 0, 0, 0, 1, 0};
    const math::Mat4 twice = math::Scaling({2, 2, 2});
    uv.SetTransforms(nullptr, &twice);
    uv.AddFan(point, 3, nullptr);
    EXPECT_FLOAT_EQ(uv.raw()[0].uv.x, 0.5f);
    EXPECT_FLOAT_EQ(uv.raw()[0].uv.y, 0.5f);
}

TEST(ModelConstructor, CallbackReplacesMatricesAndTexGenOpensGroups) {
    ModelConstructor_ c;
    const math::Mat4 shift = math::Translation({10, 0, 0});
    c.SetTransforms(&shift, &shift);
    int calls = 0;
    c.SetVertexCallback(
        [](void* context, float* position, float*) {
            ++*static_cast<int*>(context);
            position[2] = 5;
        },
        &calls);
    c.AddFan(kQuad, 3, nullptr);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(c.raw()[1].position.x, 1.0f);
    EXPECT_EQ(c.raw()[1].position.z, 5.0f);

    ModelConstructor_ g;
    g.AddFan(kQuad, 4, nullptr);
    g.TexGen(3, 4, nullptr, nullptr);
    EXPECT_EQ(g.groupDirections().size(), 2u);
    EXPECT_EQ(g.faces()[0].texGenGroup, 0u);
    // Longest edge wins; the first of equal length stays.
    EXPECT_EQ(g.groupDirections()[0].x, 1.0f);
    EXPECT_EQ(g.groupDirections()[1].x, 0.0f);

    // A plane is carried through the placement.
    ModelConstructor_ p;
    const math::Mat4 up = math::Translation({0, 0, 2});
    p.SetTransforms(&up, nullptr);
    const math::Plane floor{0, 0, 1, 0};
    p.TexGen(1, 0, nullptr, &floor);
    p.AddFan(kQuad, 3, nullptr);
    EXPECT_TRUE(p.faces()[0].plane2Given);
    EXPECT_FALSE(p.faces()[0].plane1Given);
    EXPECT_FLOAT_EQ(p.faces()[0].plane2.c, 1.0f);
    EXPECT_FLOAT_EQ(p.faces()[0].plane2.d, -2.0f);
}

TEST_F(EngineTest, ConstructorApiBuildsAModel) {
    ModelConstructor_* c = nullptr;
    ASSERT_EQ(ZVCreateModelConstructor(&c), base::kOk);
    Material_* material = nullptr;
    ASSERT_EQ(ZVCreateMaterial(1, 0, 0, 1, &material), base::kOk);
    EXPECT_EQ(ZVSetModelConstructorMaterial(c, material), base::kOk);
    std::uint8_t empty = 0;
    EXPECT_EQ(ZVIsModelConstructorEmpty(c, &empty), base::kOk);
    EXPECT_EQ(empty, 1);
    EXPECT_EQ(ZVModelConstructorAddPolygon(c, nullptr, 4, nullptr), base::kFail);
    EXPECT_EQ(ZVModelConstructorAddPolygon(c, kQuad, 4, nullptr), base::kOk);
    Model_* model = nullptr;
    ASSERT_EQ(ZVModelConstructorCreateModel(&c, &model, 0), base::kOk);
    EXPECT_EQ(c, nullptr);
    ASSERT_NE(model, nullptr);
    std::uint32_t parts = 0;
    EXPECT_EQ(ZVGetModelPartCount(model, &parts), base::kOk);
    EXPECT_EQ(parts, 1u);
    EXPECT_EQ(model->modelFlag, 1);
    ZVReleaseModel(&model);
    EXPECT_EQ(material->refCount(), 1);  // every record and part let go
    ZVReleaseMaterial(&material);

    // An empty constructor gives no model, still with success.
    ASSERT_EQ(ZVCreateModelConstructor(&c), base::kOk);
    model = reinterpret_cast<Model_*>(1);
    EXPECT_EQ(ZVModelConstructorCreateModel(&c, &model, 0), base::kOk);
    EXPECT_EQ(model, nullptr);
    EXPECT_EQ(ZVSetModelConstructorFlag(nullptr, 1), base::kInvalidArg);
}

// Twice the signed area of every raw triangle, summed: positive for counter-clockwise in xy.
double RawArea(const ModelConstructor_& c) {
    double sum = 0;
    for (std::size_t i = 0; i + 2 < c.raw().size(); i += 3) {
        const math::Vec3 a = c.raw()[i].position;
        const math::Vec3 b = c.raw()[i + 1].position;
        const math::Vec3 d = c.raw()[i + 2].position;
        sum += (b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y);
    }
    return sum / 2;
}

TEST(ModelConstructor, SquareWithHoleGivesEightTrianglesEitherWay) {
    // A 4 x 4 outline with a 2 x 2 hole; the hole given clockwise, then counter-clockwise.
    const float outline[] = {0, 0, 0, 4, 0, 0, 4, 4, 0, 0, 4, 0};
    const float clockwise[] = {1, 1, 0, 1, 3, 0, 3, 3, 0, 3, 1, 0};
    const float counter[] = {1, 1, 0, 3, 1, 0, 3, 3, 0, 1, 3, 0};
    const std::uint32_t sizes[] = {4, 4};
    // With the orientation given, the hole must already run against the outline.
    const struct {
        const float* hole;
        bool given;
    } cases[] = {{clockwise, false}, {counter, false}, {clockwise, true}};
    for (const auto& [hole, given] : cases) {
        {
            std::vector<float> points(outline, outline + 12);
            points.insert(points.end(), hole, hole + 12);
            ModelConstructor_ c;
            c.AddPolygonWithHoles(points.data(), sizes, 2, given, nullptr);
            EXPECT_EQ(c.faces().size(), 8u);
            // Counter-clockwise triangles covering 16 - 4.
            EXPECT_NEAR(RawArea(c), 12.0, 1e-4);
        }
    }

    // The outline given clockwise still comes out facing +z; reversed winding turns it.
    const float cwOutline[] = {0, 0, 0, 0, 4, 0, 4, 4, 0, 4, 0, 0};
    std::vector<float> points(cwOutline, cwOutline + 12);
    points.insert(points.end(), counter, counter + 12);
    ModelConstructor_ c;
    c.AddPolygonWithHoles(points.data(), sizes, 2, false, nullptr);
    EXPECT_EQ(c.faces().size(), 8u);
    EXPECT_NEAR(RawArea(c), 12.0, 1e-4);
    ModelConstructor_ r;
    r.set_reversed(true);
    r.AddPolygonWithHoles(points.data(), sizes, 2, false, nullptr);
    EXPECT_NEAR(RawArea(r), -12.0, 1e-4);

    // A two-point contour among them changes nothing.
    const float stray[] = {9, 9, 0, 9.5f, 9, 0};
    std::vector<float> withStray(outline, outline + 12);
    withStray.insert(withStray.end(), stray, stray + 6);
    withStray.insert(withStray.end(), counter, counter + 12);
    const std::uint32_t strayed[] = {4, 2, 4};
    ModelConstructor_ s;
    s.AddPolygonWithHoles(withStray.data(), strayed, 3, false, nullptr);
    EXPECT_EQ(s.faces().size(), 8u);
    EXPECT_NEAR(RawArea(s), 12.0, 1e-4);
}

TEST(ModelConstructor, ConcavePolygonsFillEitherWayAndCrossingsBlend) {
    // An L shape, both ways round, in the xz plane (edge-on to the xy plane).
    const float l[] = {0, 0, 0, 2, 0, 0, 2, 0, 1, 1, 0, 1, 1, 0, 2, 0, 0, 2};
    std::vector<float> backwards;
    for (int i = 5; i >= 0; --i) {
        backwards.insert(backwards.end(), l + 3 * i, l + 3 * i + 3);
    }
    for (const float* points : {l, static_cast<const float*>(backwards.data())}) {
        ModelConstructor_ c;
        ASSERT_EQ(ZVModelConstructorAddConcavePolygon(&c, points, 6, nullptr), base::kOk);
        EXPECT_EQ(c.faces().size(), 4u);
        double area = 0;
        for (std::size_t i = 0; i < c.raw().size(); i += 3) {
            const math::Vec3 a = c.raw()[i].position;
            const math::Vec3 b = c.raw()[i + 1].position;
            const math::Vec3 d = c.raw()[i + 2].position;
            area += std::abs((b.x - a.x) * (d.z - a.z) - (d.x - a.x) * (b.z - a.z)) / 2;
        }
        EXPECT_NEAR(area, 3.0, 1e-5);
    }

    // A bow tie: its crossing at (1, 0.5) is a new vertex whose texture pair blends those of
    // its neighbours (u runs with x, v with y here, so it must come out (0.5, 0.25)).
    const float tie[] = {0, 0, 0, 2, 1, 0, 2, 0, 0, 0, 1, 0};
    const float tieUv[] = {0, 0, 1, 0.5f, 1, 0, 0, 0.5f};
    ModelConstructor_ c;
    c.AddPolygonWithHoles(tie, std::array<std::uint32_t, 1>{4}.data(), 1, true, tieUv);
    EXPECT_EQ(c.faces().size(), 2u);
    int crossings = 0;
    for (const PositionRecord& v : c.raw()) {
        if (std::abs(v.position.x - 1) < 1e-4f) {
            ++crossings;
            EXPECT_NEAR(v.position.y, 0.5f, 1e-4f);
            EXPECT_NEAR(v.uv.x, 0.5f, 1e-4f);
            EXPECT_NEAR(v.uv.y, 0.25f, 1e-4f);
        }
    }
    EXPECT_EQ(crossings, 2);
}

TEST(ModelConstructor, IndexedMeshesMakeEachCornerOnce) {
    // Positions 5 to 8 of a larger array; the smallest index is 5.
    std::vector<float> positions(27, 0.0f);
    const float square[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    std::copy(square, square + 12, positions.begin() + 15);
    const std::uint32_t triangles[] = {5, 6, 7, 5, 7, 8};
    int calls = 0;
    ModelConstructor_ c;
    c.SetVertexCallback([](void* n, float*, float*) { ++*static_cast<int*>(n); }, &calls);
    ASSERT_EQ(ZVModelConstructorAddMesh(&c, positions.data(), triangles, 2, nullptr), base::kOk);
    EXPECT_EQ(c.faces().size(), 2u);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(c.raw()[3].position.x, c.raw()[0].position.x);
    EXPECT_EQ(c.raw()[5].uv.y, 0.0f);  // index 8 at (0, 1): v = 1 - y
    EXPECT_NEAR(RawArea(c), 1.0, 1e-6);

    const std::uint32_t wide[] = {0, 2, 2000000};
    ZVModelConstructorAddMesh(&c, positions.data(), wide, 1, nullptr);
    EXPECT_EQ(c.faces().size(), 2u);

    // A quad is (q0, q1, q2) and (q3, q0, q2); reversed (q3, q2, q1) and (q0, q3, q1).
    const std::uint32_t quad[] = {5, 6, 7, 8};
    for (bool reversed : {false, true}) {
        ModelConstructor_ q;
        q.set_reversed(reversed);
        calls = 0;
        q.SetVertexCallback([](void* n, float*, float*) { ++*static_cast<int*>(n); }, &calls);
        ASSERT_EQ(ZVModelConstructorAddMeshEx(&q, positions.data(), quad, 1, nullptr), base::kOk);
        ASSERT_EQ(q.faces().size(), 2u);
        EXPECT_EQ(calls, 4);
        const int expected[2][6] = {{0, 1, 2, 3, 0, 2}, {3, 2, 1, 0, 3, 1}};
        for (int i = 0; i < 6; ++i) {
            const float* p = square + 3 * expected[reversed][i];
            EXPECT_EQ(q.raw()[i].position.x, p[0]) << reversed << i;
            EXPECT_EQ(q.raw()[i].position.y, p[1]) << reversed << i;
        }
        EXPECT_NEAR(RawArea(q), reversed ? -1.0 : 1.0, 1e-6);
    }
    EXPECT_EQ(ZVModelConstructorAddMeshEx(nullptr, positions.data(), quad, 1, nullptr),
              base::kInvalidArg);
}

// Whether any triangle of faces [first, end) covers the point in the xy plane.
bool Covers(const ModelConstructor_& c, std::size_t first, std::size_t end, float x, float y) {
    for (std::size_t f = first; f < end; ++f) {
        const math::Vec3 a = c.raw()[3 * f].position;
        const math::Vec3 b = c.raw()[3 * f + 1].position;
        const math::Vec3 d = c.raw()[3 * f + 2].position;
        const float s1 = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
        const float s2 = (d.x - b.x) * (y - b.y) - (d.y - b.y) * (x - b.x);
        const float s3 = (a.x - d.x) * (y - d.y) - (a.y - d.y) * (x - d.x);
        if ((s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0)) {
            return true;
        }
    }
    return false;
}

TEST(ModelConstructor, RegionsJoinScatteredPoints) {
    // Three points: one triangle, whichever way they run; without pairs every site gets (0, 0).
    const float triangle[] = {0, 0, 0, 3, 4, 0};
    ModelConstructor_ t;
    ASSERT_EQ(ZVModelConstructorAddRegion(&t, triangle, 3, 3, nullptr), base::kOk);
    ASSERT_EQ(t.faces().size(), 1u);
    EXPECT_NEAR(RawArea(t), 6.0, 1e-5);
    for (const PositionRecord& v : t.raw()) {
        EXPECT_EQ(v.uv.x, 0.0f);
        EXPECT_EQ(v.uv.y, 0.0f);
        EXPECT_EQ(v.position.z, 0.0f);
    }

    // A square outline with scattered inner points (one of them repeated) is covered once,
    // every triangle facing +z, each corner keeping the pair given for its point.
    std::vector<float> points = {0, 0, 4, 0, 4, 4, 0, 4};
    std::uint32_t seed = 7;
    for (int i = 0; i < 20; ++i) {
        seed = seed * 1103515245u + 12345u;
        points.push_back(0.2f + 3.6f * static_cast<float>(seed >> 16 & 0x7FFF) / 32767.0f);
        seed = seed * 1103515245u + 12345u;
        points.push_back(0.2f + 3.6f * static_cast<float>(seed >> 16 & 0x7FFF) / 32767.0f);
    }
    points.insert(points.end(), {points[8], points[9]});
    const auto count = static_cast<std::uint32_t>(points.size() / 2);
    std::vector<float> uvs;
    for (std::uint32_t i = 0; i < count; ++i) {
        uvs.insert(uvs.end(), {points[2 * i] / 4, points[2 * i + 1] / 4});
    }
    ModelConstructor_ r;
    ASSERT_EQ(ZVModelConstructorAddRegion(&r, points.data(), count, 4, uvs.data()), base::kOk);
    EXPECT_NEAR(RawArea(r), 16.0, 1e-4);
    // Twenty-four distinct points with four on their hull make 2 * 24 - 2 - 4 triangles; the
    // pieces clipped along the outline may add a few points on it.
    EXPECT_GE(r.faces().size(), 42u);
    for (std::size_t i = 0; i < r.raw().size(); i += 3) {
        const math::Vec3 a = r.raw()[i].position;
        const math::Vec3 b = r.raw()[i + 1].position;
        const math::Vec3 d = r.raw()[i + 2].position;
        EXPECT_GT((b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y), 0.0f);
    }
    // Points made on the outline take their pairs along it.
    for (const PositionRecord& v : r.raw()) {
        EXPECT_NEAR(v.uv.x, v.position.x / 4, 1e-5f);
        EXPECT_NEAR(v.uv.y, v.position.y / 4, 1e-5f);
    }

    EXPECT_EQ(ZVModelConstructorAddRegion(&r, points.data(), 3, 4, nullptr), base::kFail);
    EXPECT_EQ(ZVModelConstructorAddRegion(&r, nullptr, 3, 3, nullptr), base::kInvalidArg);
    EXPECT_EQ(ZVModelConstructorAddRegion(&r, points.data(), 2, 2, nullptr), base::kOk);
    // Points on one line enclose nothing.
    const float line[] = {0, 0, 1, 1, 2, 2, 3, 3};
    ModelConstructor_ l;
    EXPECT_EQ(ZVModelConstructorAddRegion(&l, line, 4, 4, nullptr), base::kOk);
    EXPECT_NEAR(RawArea(l), 0.0, 1e-6);

    // A concave outline bounds the region: triangles of the points reaching across its notch are
    // clipped, and the points made there get pairs along their triangles' edges.
    std::vector<float> ell = {0, 0, 6, 0, 6, 2, 2, 2, 2, 6, 0, 6, 1, 1, 5, 1, 1, 5, 1, 3, 3, 1};
    const auto ellCount = static_cast<std::uint32_t>(ell.size() / 2);
    std::vector<float> ellUvs;
    for (std::uint32_t i = 0; i < ellCount; ++i) {
        ellUvs.insert(ellUvs.end(), {ell[2 * i] / 6, ell[2 * i + 1] / 6});
    }
    ModelConstructor_ e;
    ASSERT_EQ(ZVModelConstructorAddRegion(&e, ell.data(), ellCount, 6, ellUvs.data()), base::kOk);
    EXPECT_NEAR(RawArea(e), 20.0, 1e-4);
    EXPECT_FALSE(Covers(e, 0, e.faces().size(), 3.0f, 3.0f));
    for (const PositionRecord& v : e.raw()) {
        EXPECT_NEAR(v.uv.x, v.position.x / 6, 1e-5f);
        EXPECT_NEAR(v.uv.y, v.position.y / 6, 1e-5f);
    }
}

void EnsureGuiApplication() {
    static int argc = 1;
    static char name[] = "engine_geometry_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

TEST_F(EngineTest, TextOHasAnOpenHoleAndThreeFaceSets) {
    EnsureGuiApplication();
    ModelConstructor_* c = nullptr;
    ASSERT_EQ(ZVCreateModelConstructor(&c), base::kOk);
    ASSERT_EQ(ZVModelConstructorAddTextWithFont(c, "O", "No Such Face", 12, 0.01f, 0.25f),
              base::kOk);
    ASSERT_GT(c->faces().size(), 0u);
    EXPECT_EQ(c->subGroup(), 0u);
    // Sub-groups 1, 2, 3 in order, each non-empty: caps facing +z, caps facing -z, sides.
    std::size_t runs[4] = {};
    std::uint32_t previous = 1;
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (std::size_t f = 0; f < c->faces().size(); ++f) {
        const std::uint32_t sub = c->faces()[f].subGroup;
        ASSERT_GE(sub, previous);
        ASSERT_LE(sub, 3u);
        previous = sub;
        ++runs[sub];
        for (int k = 0; k < 3; ++k) {
            const math::Vec3 p = c->raw()[3 * f + k].position;
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
            EXPECT_TRUE(p.z == 0.0f || p.z == 0.25f) << p.z;
        }
    }
    EXPECT_GT(runs[1], 0u);
    EXPECT_EQ(runs[1], runs[2]);
    EXPECT_GT(runs[3], 0u);
    // The caps cover the ring but not its middle.
    const float cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    EXPECT_FALSE(Covers(*c, 0, runs[1], cx, cy));
    EXPECT_FALSE(Covers(*c, runs[1], runs[1] + runs[2], cx, cy));
    EXPECT_TRUE(Covers(*c, 0, runs[1], minX + 0.03f, cy));

    // Empty text adds nothing and succeeds; without a constructor the call is refused.
    const std::size_t faces = c->faces().size();
    EXPECT_EQ(ZVModelConstructorAddText(c, "", nullptr, 0.01f, 0.25f), base::kOk);
    EXPECT_EQ(c->faces().size(), faces);
    EXPECT_EQ(ZVModelConstructorAddText(nullptr, "O", nullptr, 0.01f, 0.25f), base::kInvalidArg);

    // Both texts stay in one part, their faces sorted by set across the two.
    ASSERT_EQ(ZVModelConstructorAddText(c, "O", nullptr, 0.01f, 0.25f), base::kOk);
    Model_* model = nullptr;
    ASSERT_EQ(ZVModelConstructorCreateModel(&c, &model, 0), base::kOk);
    ASSERT_NE(model, nullptr);
    std::uint32_t parts = 0;
    ZVGetModelPartCount(model, &parts);
    EXPECT_EQ(parts, 1u);
    ZVReleaseModel(&model);
}

}  // namespace
