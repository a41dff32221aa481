#include "engine/geometry/model_constructor.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/geometry/model.h"
#include "engine/resources/material.h"
#include "engine_fixture.h"
#include "platform/math/matrix.h"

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

}  // namespace
