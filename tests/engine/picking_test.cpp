#include <gtest/gtest.h>

#include "engine/geometry/object_queries.h"
#include "engine/loaders/animation.h"
#include "engine/render/view.h"
#include "engine/resources/material.h"
#include "engine/zv_api.h"
#include "geometry_fixtures.h"
#include "platform/math/matrix.h"

namespace {

class PickingTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        const math::Vec3 eye{0, 0, 10}, target{0, 0, 0}, up{0, 1, 0};
        ASSERT_EQ(ZVCreateView(&eye, &target, &up, 0, 4, 4, 1, 100, &view), base::kOk);
    }
    void TearDown() override {
        ZVReleaseView(&view);
        EngineTest::TearDown();
    }
    View_* view = nullptr;
};

TEST_F(PickingTest, NearestAndFarthestOfTwoPartsAlongTheRay) {
    GeometryArrays geometry;
    AddQuad(geometry, 0, 0, 1, nullptr);
    AddQuad(geometry, 0, 0, -1, nullptr);
    ModelHolder held(std::move(geometry));
    Object_* object = nullptr;
    ASSERT_EQ(ZVCreateObject(held.model, &object, nullptr), base::kOk);
    PickRequest request;
    request.screen = {0.1f, -0.2f};
    auto hit = PickObject(*object, *view, request);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->part, 0u);
    EXPECT_NEAR(hit->point.z, 1.0f, 1e-5);
    EXPECT_NEAR(hit->distance, 9.0f, 0.01f);
    request.farthest = true;
    hit = PickObject(*object, *view, request);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->part, 1u);
    // A caller's plane keeps hits on its positive side only.
    request.farthest = false;
    request.limit = math::Plane{0, 0, -1, 0};
    hit = PickObject(*object, *view, request);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->part, 1u);
    // Beside the geometry the ray misses the box.
    request.limit.reset();
    request.screen = {0.9f, 0.9f};
    EXPECT_FALSE(PickObject(*object, *view, request));
    ZVReleaseObject(&object);
}

TEST_F(PickingTest, AnimatedPartsArePickedWhereTheirNodePlacesThem) {
    GeometryArrays geometry;
    AddQuad(geometry, 0, 0, 1, nullptr);
    ModelHolder held(std::move(geometry));
    AnimationStruct_TYP* animation = CreateAnimation();
    AnimTrackStruct_TYP track;
    track.pre = math::Translation({0, 0, 2});
    animation->tracks.push_back(track);
    animation->partTracks = {0};
    held.model->SetAnimation(animation, false);
    ReleaseAnimationRef(animation);
    Object_* object = nullptr;
    ASSERT_EQ(ZVCreateObject(held.model, &object, nullptr), base::kOk);
    PickRequest request;
    request.screen = {0.1f, -0.2f};
    const auto hit = PickObject(*object, *view, request);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.z, 3.0f, 1e-4);
    EXPECT_NEAR(hit->distance, 7.0f, 0.01f);
    math::Vec3 low, high;
    ASSERT_EQ(ZVGetObjectBoundingBox(object, &low, &high), base::kOk);
    EXPECT_NEAR(low.z, 3.0f, 1e-4);
    EXPECT_NEAR(high.z, 3.0f, 1e-4);
    ZVReleaseObject(&object);
}

TEST_F(PickingTest, DeformedObjectsArePickedOnTheirVariantAndLeaveTheBaseAsItWas) {
    GeometryArrays geometry;
    AddQuad(geometry, 0, 0, 1, nullptr);
    ModelHolder held(std::move(geometry));
    Object_* plain = nullptr;
    Object_* stretched = nullptr;
    ASSERT_EQ(ZVCreateObject(held.model, &plain, nullptr), base::kOk);
    ASSERT_EQ(ZVCreateObject(held.model, &stretched, nullptr), base::kOk);
    // An empty slab at z = 0 opened to 4 lifts the quad from z = 1 to z = 3.
    stretched->SetDeformations({{{0, 0, 1, 0}, 0.0f, 4.0f, 0}});
    stretched->BindModel();
    APXMesh_& chunk = *held.model->MainData()->Chunk(0);
    const auto baseBytes = [&] {
        const auto bytes = chunk.baseVertexBuffer()->Bytes();
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    };
    const std::vector<std::uint8_t> before = baseBytes();
    ASSERT_EQ(chunk.vertexVariants().size(), 1u);
    const auto variantBytes = chunk.vertexVariants()[0].buffer->Bytes();
    const std::vector<std::uint8_t> variant(variantBytes.begin(), variantBytes.end());

    PickRequest request;
    request.screen = {0.1f, -0.2f};
    const auto lifted = PickObject(*stretched, *view, request);
    ASSERT_TRUE(lifted);
    EXPECT_NEAR(lifted->point.z, 3.0f, 1e-4);
    EXPECT_NEAR(lifted->distance, 7.0f, 0.01f);
    EXPECT_EQ(baseBytes(), before);
    const auto after = chunk.vertexVariants()[0].buffer->Bytes();
    EXPECT_EQ(std::vector<std::uint8_t>(after.begin(), after.end()), variant);

    const auto flat = PickObject(*plain, *view, request);
    ASSERT_TRUE(flat);
    EXPECT_NEAR(flat->point.z, 1.0f, 1e-4);
    ZVReleaseObject(&stretched);
    ZVReleaseObject(&plain);
}

TEST_F(PickingTest, BillboardsArePickedTurnedToTheCamera) {
    GeometryArrays geometry;
    AddQuad(geometry, 0, 0, 1, nullptr);
    ModelHolder held(std::move(geometry));
    Object_* object = nullptr;
    ASSERT_EQ(ZVCreateObject(held.model, &object, nullptr), base::kOk);
    const math::Mat4 world = object->world();
    PickRequest request;
    request.screen = {0.1f, -0.2f};
    ASSERT_TRUE(PickObject(*object, *view, request));
    // Turned to the camera the quad's plane holds the view direction: the ray passes it by.
    object->billboard = true;
    EXPECT_FALSE(PickObject(*object, *view, request));
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(object->world().m[r][c], world.m[r][c]);
        }
    }
    ZVReleaseObject(&object);
}

TEST_F(PickingTest, RayPassesThroughACutOutTexelAndHitsTheFaceBehind) {
    // Black is the colour key: every texel of this texture is cut out.
    const std::uint32_t pixels[4] = {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000};
    Texture_* texture = nullptr;
    ASSERT_EQ(ZVCreateTextureFromPixels(pixels, nullptr, 2, 2, nullptr, &texture, nullptr),
              base::kOk);
    Material_* cutOut = nullptr;
    ASSERT_EQ(ZVCreateMaterial(1, 1, 1, 1, &cutOut), base::kOk);
    ASSERT_EQ(ZVSetMaterialTexture(cutOut, kSlotBaseTexture, texture), base::kOk);
    GeometryArrays geometry;
    AddQuad(geometry, 0, 0, 1, cutOut);
    AddQuad(geometry, 0, 0, -1, nullptr);
    ModelHolder held(std::move(geometry));
    Object_* object = nullptr;
    ASSERT_EQ(ZVCreateObject(held.model, &object, nullptr), base::kOk);
    PickRequest request;
    auto hit = PickObject(*object, *view, request);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->part, 0u);  // not alpha-tested yet
    cutOut->flags |= material_flag::kAlphaTest;
    hit = PickObject(*object, *view, request);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->part, 1u);
    EXPECT_NEAR(hit->distance, 11.0f, 0.01f);
    ZVReleaseObject(&object);
    ZVReleaseMaterial(&cutOut);
    ZVReleaseTexture(&texture);
}

TEST_F(PickingTest, PlaneAndScreenSizeTests) {
    ModelHolder held(Cube());
    Object_* object = nullptr;
    ASSERT_EQ(ZVCreateObject(held.model, &object, nullptr), base::kOk);
    float nearOut = 0, farOut = 0;
    const math::Plane facing{0, 0, -1, 5};
    EXPECT_TRUE(TestObjectPlanes(*object, std::span(&facing, 1), nullptr, &nearOut, &farOut));
    EXPECT_NEAR(nearOut, 5 - std::sqrt(3.0f), 1e-5);
    EXPECT_NEAR(farOut, 5 + std::sqrt(3.0f), 1e-5);
    std::vector<math::Plane> frustum;
    view->GetFrustumPlanes(frustum);
    EXPECT_TRUE(TestObjectPlanes(*object, frustum, nullptr, nullptr, nullptr));
    const math::Mat4 away = math::Translation({50, 0, 0});
    EXPECT_FALSE(TestObjectPlanes(*object, frustum, &away, nullptr, nullptr));

    const float size = ObjectProjectedSize(*object, 400, 400, *view);
    // The sphere of radius sqrt 3 at distance 10, seen through a window 4 wide at the target.
    EXPECT_NEAR(size, 2 * std::sqrt(3.0f) / 4 * 400, 5.0f);
    // Twelve faces are never too small to draw.
    EXPECT_FALSE(ObjectIsBelowScreenSize(*object, 1e6f, 400, 400, *view));
    ZVReleaseObject(&object);
}

}  // namespace
