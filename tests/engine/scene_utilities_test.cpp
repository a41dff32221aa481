#include <gtest/gtest.h>

#include "engine/geometry/object.h"
#include "engine/render/light.h"
#include "engine/render/scene_utilities.h"
#include "geometry_fixtures.h"
#include "platform/math/matrix.h"

namespace {

TEST(SceneUtilities, ATriangleCoversTheCellsItOverlaps) {
    struct Case {
        std::int32_t column, row;
        math::Vec2 a, b, c;
        bool covers;
    };
    for (const Case& t : {
             Case{0, 0, {0.2f, 0.2f}, {0.8f, 0.2f}, {0.5f, 0.8f}, true},   // inside the cell
             Case{0, 0, {-5, -5}, {5, -5}, {0, 5}, true},                  // around the cell
             Case{0, 0, {0.5f, -1}, {0.5f, 2}, {3, 0.5f}, true},           // over one side
             Case{0, 0, {0, 5}, {5, 0}, {5, 5}, false},                    // beyond the diagonal
             Case{3, 0, {0.2f, 0.2f}, {0.8f, 0.2f}, {0.5f, 0.8f}, false},  // another cell
             Case{0, 0, {0.5f, 0.8f}, {0.8f, 0.2f}, {0.2f, 0.2f}, true},   // clockwise corners
             Case{0, 0, {0.9f, 2}, {2, 0.9f}, {2, 2}, false},  // only its box reaches the corner
         }) {
        EXPECT_EQ(TriangleCoversCell(t.column, t.row, t.a, t.b, t.c), t.covers)
            << t.a.x << ", " << t.a.y;
    }
}

TEST(SceneUtilities, SmallGeometryHelpers) {
    EXPECT_EQ(CeilingAsFloat(1.2f), 2.0f);
    EXPECT_EQ(CeilingAsFloat(-1.2f), -1.0f);
    math::Vec3 direction;
    EXPECT_FALSE(FootOfPerpendicularDirection({1, 1, 1}, {0, 0, 0}, {0, 0, 0}, &direction));
    ASSERT_TRUE(FootOfPerpendicularDirection({3, 2, 0}, {0, 0, 0}, {1, 0, 0}, &direction));
    EXPECT_EQ(direction, (math::Vec3{0, 1, 0}));
    const math::Vec2 projected = ProjectPointTo2D({2, 4, 0}, math::Mat4::Identity());
    EXPECT_EQ(projected, (math::Vec2{2, 4}));
}

TEST(SceneUtilities, ShadowLightValuesStandAgainstADirectionalLight) {
    LightDesc desc = DefaultLightDesc();
    desc.light.type = gfx::LightType::Directional;
    desc.light.diffuse = {1, 0.5f, 0, 1};
    Light_ light(desc);  // faces (0, 0, -1)
    ShadowLightValues values = GetShadowLightValues(light);
    EXPECT_EQ(values.position.z, 200.0f);
    EXPECT_EQ(values.position.w, 1.0f);
    EXPECT_EQ(values.colour.x, 0.0f);
    EXPECT_EQ(values.colour.y, 0.5f);
    EXPECT_EQ(values.colour.z, 1.0f);
    EXPECT_EQ(values.colour.w, 0.5f);
    desc.light.type = gfx::LightType::Point;
    Light_ point(desc);
    point.SetPlacement(ComputeLightOrientation({1, 2, 3}, {0, 0, -1}));
    values = GetShadowLightValues(point);
    EXPECT_EQ(values.position.x, 1.0f);
    EXPECT_EQ(values.position.z, 3.0f);
}

class MirrorTest : public EngineTest {};

TEST_F(MirrorTest, AMirrorIsSeenOnlyFromItsFrontUnlessTwoSided) {
    Material_* silver = nullptr;
    ASSERT_EQ(ZVCreateMaterial(1, 1, 1, 1, &silver), base::kOk);
    GeometryArrays geometry;
    AddQuad(geometry, 0, 0, 0, silver);
    ModelHolder model(std::move(geometry));
    PartRecord& part = model.model->parts()[0];
    part.mirror = true;
    part.mirrorPlane = {0, 0, 1, 0};
    Object_* object = nullptr;
    ASSERT_EQ(ZVCreateObject(model.model, &object, nullptr), base::kOk);
    const math::Vec3 front{0, 0, 5}, back{0, 0, -5};
    Material_* found = nullptr;
    EXPECT_TRUE(IsVisibleMirror(*object, 0, &found, &front));
    EXPECT_EQ(found, silver);
    EXPECT_FALSE(IsVisibleMirror(*object, 0, nullptr, &back));
    EXPECT_TRUE(IsVisibleMirror(*object, 0, nullptr, nullptr));
    silver->flags |= 0x10;
    EXPECT_TRUE(IsVisibleMirror(*object, 0, nullptr, &back));
    EXPECT_FALSE(IsVisibleMirror(*object, 1, nullptr, &front));
    part.mirror = false;
    EXPECT_FALSE(IsVisibleMirror(*object, 0, nullptr, &front));
    ZVReleaseObject(&object);
    ZVReleaseMaterial(&silver);
}

}  // namespace

using BoxTexture = EngineTest;

// Texture coordinates run across the world bounding box in x and y, once per object.
TEST_F(BoxTexture, TextureCoordinatesFollowTheBoundingBox) {
    auto* model = new Model_();
    ASSERT_EQ(model->BuildFromArrays(Cube(), {}), base::kOk);
    // The box spans x -1 to 3, y 0 to 2 and z 0.5 to 1.5.
    const math::Mat4 placement = math::Scaling({2, 1, 0.5f}) * math::Translation({1, 1, 1});
    Object_* object = nullptr;
    ASSERT_EQ(ZVCreateObject(model, &object, &placement), base::kOk);
    ZVReleaseModel(&model);

    EXPECT_FLOAT_EQ(PlaceTextureByBoundingBox(*object), 1.0f / 3);
    for (std::uint32_t face = 0; face < 12; ++face) {
        std::array<ModelVertex, 3> corners;
        ASSERT_EQ(object->model()->GetPartFaceVertices(0, face, true, &corners), base::kOk);
        for (const ModelVertex& corner : corners) {
            const math::Vec3 world = math::TransformCoord(corner.position, object->world());
            EXPECT_NEAR(corner.tex0.x, (world.x + 1) / 4, 1e-5f);
            EXPECT_NEAR(corner.tex0.y, world.y / 2, 1e-5f);
        }
    }
    EXPECT_TRUE(object->boxTexturePlaced);
    EXPECT_FLOAT_EQ(PlaceTextureByBoundingBox(*object), 1.0f);  // the height itself
    ZVReleaseObject(&object);
}
