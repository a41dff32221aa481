#include "engine_client/shape_builder.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/geometry/model_info.h"
#include "engine_client/material_preview.h"
#include "platform/math/vector.h"
#include "platform/ui/ui_test_app.h"
#include "scene_fixture.h"

namespace {

using zoruvis::CzoruVisModelConstructor;
using zoruvis::zvhMaterialWrapper;
using zoruvis::zvhModelWrapper;

class ShapeBuilder : public EngineTest {
  protected:
    // The model rendered from the default direction, written out for looking at.
    image::Bitmap Render(const zvhModelWrapper& model, const std::string& name) {
        std::vector<zoruvis::zvhObjectWrapper> objects;
        objects.emplace_back(model.Get(), nullptr);
        image::Bitmap picture(160, 120);
        EXPECT_TRUE(zoruvis::RenderObjectsToBitmap(objects, nullptr, 1, &picture));
        DumpPicture(picture, name);
        return picture;
    }

    ModelInfo Info(const zvhModelWrapper& model) {
        ModelInfo info;
        EXPECT_EQ(ZVGetModelInfo(model.Get(), &info, nullptr), base::kOk);
        return info;
    }
};

const std::vector<PositionRecord>& Raw(const CzoruVisModelConstructor& c) {
    return c.Handle()->raw();
}

TEST_F(ShapeBuilder, EllipsoidOfSixteenRingsHasQuadsAndPoleTriangles) {
    CzoruVisModelConstructor c;
    zvhMaterialWrapper red;
    c.GetColorMaterial(red, 0.8f, 0.2f, 0.1f, 1);
    const math::Vec3 centre{1, 2, 3};
    ASSERT_TRUE(c.AddEllipsoid(red, centre, 16, 16, 2, 0, 0));
    // 224 quads of two triangles each, then 32 pole triangles.
    const auto& raw = Raw(c);
    ASSERT_EQ(raw.size(), 3u * (224 * 2 + 32));
    for (std::size_t f = 0; f < 224 * 2 + 32; ++f) {
        int poles = 0;
        for (int k = 0; k < 3; ++k) {
            const math::Vec3 p = raw[3 * f + k].position;
            EXPECT_NEAR(math::Length(p - centre), 2.0f, 1e-5f);  // ry and rz take rx
            poles += std::fabs(std::fabs(p.z - centre.z) - 2.0f) < 1e-5f ? 1 : 0;
        }
        EXPECT_EQ(poles, f < 448 ? 0 : 1) << f;
    }
    // The two triangles of a quad share its first and third corner.
    EXPECT_EQ(raw[0].position, raw[4].position);
    EXPECT_EQ(raw[2].position, raw[5].position);

    for (const auto& [rings, segments] : {std::pair{1u, 16u}, std::pair{16u, 2u}}) {
        EXPECT_FALSE(c.AddEllipsoid(red, centre, rings, segments, 1, 1, 1));
    }
    EXPECT_EQ(Raw(c).size(), 3u * 480);

    // Welded: fifteen full rings between the poles and one vertex at each pole.
    GeometryArrays welded;
    WeldConstructedGeometry(raw, c.Handle()->faces(), c.Handle()->groupDirections(), welded);
    EXPECT_EQ(welded.positions.size(), 15u * 16 + 2);
    for (PartRecord& part : welded.parts) {
        ZVReleaseMaterial(&part.material);
    }
    zvhModelWrapper model;
    ASSERT_TRUE(c.CreateModel(model));
    ASSERT_TRUE(model.IsValid());
    const image::Bitmap picture = Render(model, "shape_ellipsoid");
    float x = 0, y = 0;
    ASSERT_TRUE(DrawnCentre(picture, &x, &y));
    const image::Argb middle = picture.at(80, 60);
    EXPECT_GT(Red(middle), Green(middle) + 40);

    // Once the model is made, everything fails.
    EXPECT_FALSE(c.IsEmpty());
    EXPECT_FALSE(c.AddEllipsoid(red, centre, 16, 16, 1, 1, 1));
    EXPECT_FALSE(c.AddDefaultPolygon());
    EXPECT_FALSE(c.SetTexGen(1));
    EXPECT_FALSE(c.CreateModel(model));
}

TEST_F(ShapeBuilder, CylindersFollowTheirAxisAndRadii) {
    const zvhMaterialWrapper grey(0.6f, 0.6f, 0.6f, 1);
    const struct {
        float radius2;
        float ry, rx;  // the section's half axes: radius 1 lies along y, radius 2 along x
    } cases[] = {{0, 1, 1}, {2, 1, 2}};
    for (const auto& [radius2, ry, rx] : cases) {
        CzoruVisModelConstructor c;
        ASSERT_TRUE(c.AddSimpleCylinderBetween(grey, {0, 0, 0}, {0, 0, 1}, 12, 1, radius2));
        const auto& raw = Raw(c);
        ASSERT_EQ(raw.size(), 3u * 24);  // open ends: the mantle only
        for (const PositionRecord& v : raw) {
            const float x = v.position.x / rx, y = v.position.y / ry;
            EXPECT_NEAR(x * x + y * y, 1.0f, 1e-5f);
            EXPECT_TRUE(v.position.z == 0 || v.position.z == 1);
            EXPECT_EQ(v.uv.y, v.position.z);  // v is 0 on the start ring, the length on the end
        }
    }
    CzoruVisModelConstructor c;
    EXPECT_FALSE(c.AddSimpleCylinderBetween(grey, {1, 1, 1}, {1, 1, 1}, 12, 1, 0));
    EXPECT_FALSE(c.AddSimpleCylinderBetween(grey, {0, 0, 0}, {1, 1, 1}, 2, 1, 0));
    EXPECT_TRUE(c.IsEmpty());

    // Closed ends add a cap of segments - 2 triangles at each end, facing away from each other.
    const zvhMaterialWrapper blue(0.1f, 0.2f, 0.9f, 1);
    ASSERT_TRUE(c.AddCylinderBetween(blue, blue, grey, {0, 0, 0}, {3, 0, 0}, 10, 0.5f, 0));
    const auto& raw = Raw(c);
    ASSERT_EQ(raw.size(), 3u * (20 + 8 + 8));
    const auto normalX = [&](std::size_t f) {
        const math::Vec3 a = raw[3 * f].position, b = raw[3 * f + 1].position,
                         d = raw[3 * f + 2].position;
        return math::Cross(b - a, d - a).x;
    };
    EXPECT_NE(normalX(20) > 0, normalX(28) > 0);
    EXPECT_EQ(raw[3 * 28].position.x, 3.0f);
    zvhModelWrapper model;
    ASSERT_TRUE(c.CreateModel(model));
    Render(model, "shape_cylinder");
}

TEST_F(ShapeBuilder, WallsRunAlongTheContourEdges) {
    const float square[] = {0, 0, 2, 0, 2, 2, 0, 2};
    std::uint32_t four = 4;
    GeometryPart contours;
    contours.points = const_cast<float*>(square);
    contours.contourCount = 1;
    contours.pointCounts = &four;

    CzoruVisModelConstructor c;
    ZVSetModelConstructorFlag(c.Handle(), 1);
    ASSERT_TRUE(c.ExtrudeContoursSimple(contours, 0, 3));
    std::uint8_t reversed = 0;
    ZVGetModelConstructorFlag(c.Handle(), &reversed);
    EXPECT_EQ(reversed, 1);
    const auto& raw = Raw(c);
    ASSERT_EQ(raw.size(), 3u * 8);
    for (std::size_t wall = 0; wall < 4; ++wall) {
        float lowU = 1e9f, highU = -1e9f;
        for (std::size_t k = 0; k < 6; ++k) {
            const PositionRecord& v = raw[6 * wall + k];
            lowU = std::min(lowU, v.uv.x);
            highU = std::max(highU, v.uv.x);
            EXPECT_FLOAT_EQ(v.uv.y, 3 - v.position.z);
        }
        EXPECT_EQ(lowU, 0.0f);
        EXPECT_EQ(highU, 2.0f);
    }
    // The first wall runs from the last point to the first.
    EXPECT_EQ(raw[0].position.y, 2.0f);

    // With a group per wall every wall becomes its own part.
    const zvhMaterialWrapper grey(0.6f, 0.6f, 0.6f, 1);
    ASSERT_TRUE(c.ExtrudeContoursTexGen(contours, 3, 4, 1, 0, &grey, nullptr));
    EXPECT_EQ(c.Handle()->groupDirections().size(), 5u);
    // The outline as a lid, and the callback walk over its edges.
    ASSERT_TRUE(c.AddContourFaceWithMaterial(grey, contours, 4));
    EXPECT_EQ(Raw(c).size(), 3u * 18);
    int edges = 0;
    EXPECT_TRUE(c.ForEachContourEdge(
        contours,
        [](zoruvis::IzoruVisModelConstructor*, float x0, float, float x1, float, double, double,
           void* n, std::uint32_t) {
            ++*static_cast<int*>(n);
            return x0 != 2 || x1 != 0 || true;
        },
        0, 0, &edges));
    EXPECT_EQ(edges, 4);
    EXPECT_FALSE(c.ForEachContourEdge(
        contours,
        [](zoruvis::IzoruVisModelConstructor*, float, float, float, float, double, double, void*,
           std::uint32_t point) { return point < 2; },
        0, 0, nullptr));

    // Hole contours are collected with their records; an empty one is ignored.
    zoruvis::HoleRecord record{};
    record[0] = 7;
    c.AddPolygonHole(contours, record);
    std::uint32_t none = 0;
    GeometryPart empty = contours;
    empty.pointCounts = &none;
    c.AddPolygonHole(empty, record);
    ASSERT_NE(c.GetPolygonHelper(), nullptr);
    EXPECT_EQ(c.GetPolygonHelper()->ContourCount(), 1u);
    ASSERT_EQ(c.GetRecords().size(), 1u);
    EXPECT_EQ(c.GetRecords()[0][0], 7);
}

TEST_F(ShapeBuilder, HoledSquaresAndRegionsRender) {
    CzoruVisModelConstructor c;
    const zvhMaterialWrapper green(0.2f, 0.8f, 0.2f, 1);
    const float points[] = {-2, -2, 0, 2,  -2, 0, 2, 2, 0, -2, 2,  0,
                            -1, -1, 0, -1, 1,  0, 1, 1, 0, 1,  -1, 0};
    const std::uint32_t sizes[] = {4, 4};
    ASSERT_TRUE(c.AddPolygonWithHoles(green, points, 2, sizes, false, nullptr));
    EXPECT_EQ(Raw(c).size(), 3u * 8);
    zvhModelWrapper model;
    ASSERT_TRUE(c.CreateModel(model));
    const image::Bitmap picture = Render(model, "shape_holed_square");
    // Seen from the default direction, the hole shows the background in the middle.
    EXPECT_EQ(picture.at(80, 60), kDefaultBackground);
    int drawn = 0;
    float x = 0, y = 0;
    ASSERT_TRUE(DrawnCentre(picture, &x, &y, &drawn));
    EXPECT_GT(drawn, 1000);
}

TEST_F(ShapeBuilder, CentredTextSitsOnItsPosition) {
    ui::testing::App();
    CzoruVisModelConstructor c;
    zvhMaterialWrapper white;
    c.GetWhiteMaterial(white);
    zoruvis::TextDescription d;
    d.material = &white;
    d.text = "Zenor";
    d.extrusion = 0.2f;
    d.deviation = 0.01f;
    d.position = {5, 1, 0};
    d.scale = 2;
    d.alignment = zoruvis::kAlignCentre;
    d.rotationX = 3.1415927f / 2;
    zoruvis::TextPlacement placement;
    ASSERT_TRUE(c.AddTextDesc(d, &placement));
    ASSERT_TRUE(placement.valid);
    const float width = placement.boxMax.x - placement.boxMin.x;
    EXPECT_GT(width, 1.0f);
    float low = 1e9f, high = -1e9f, lowY = 1e9f, highY = -1e9f, lowZ = 1e9f;
    for (const PositionRecord& v : Raw(c)) {
        low = std::min(low, v.position.x);
        high = std::max(high, v.position.x);
        lowY = std::min(lowY, v.position.y);
        highY = std::max(highY, v.position.y);
        lowZ = std::min(lowZ, v.position.z);
    }
    // Scaled twice, centred on x = 5 within the left bearing, standing up along z and as deep
    // along y as the extrusion.
    EXPECT_NEAR(high - low, 2 * width, 1e-3f);
    EXPECT_NEAR((low + high) / 2, 5 + 2 * placement.boxMin.x, 1e-3f);
    EXPECT_NEAR(highY - lowY, 2 * 0.2f, 1e-3f);
    EXPECT_NEAR(lowZ, 2 * (placement.boxMin.y - 0.2f), 1e-3f);

    const zvhMaterialWrapper none;
    EXPECT_TRUE(c.AddTextWithFace(none, "O", "DejaVu Sans", 20, 0.01f, 0.3f, {0, 0, 0}, 0, 1,
                                  zoruvis::kAlignLeft));
    zvhModelWrapper model;
    ASSERT_TRUE(c.CreateModel(model));
    Render(model, "shape_text");
}

}  // namespace
