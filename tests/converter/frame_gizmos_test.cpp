// What the view adds to frames: lengths of screen pixels in the world, the spot light's cone,
// the light gizmo of each light type and the marker of a pinned layer.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "converter/view/frame_gizmos.h"
#include "engine/render/light.h"
#include "engine/render/render_api.h"
#include "engine/zv_api.h"
#include "platform/math/matrix.h"

namespace converter {
namespace {

class FrameGizmos : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(ZVStart(nullptr), base::kOk); }
    void TearDown() override {
        for (Object_*& object : objects) {
            ZVReleaseObject(&object);
        }
        for (View_** view : {&orthographic, &perspective}) {
            if (*view != nullptr) {
                ZVReleaseView(view);
            }
        }
        EXPECT_EQ(ZVStop(), base::kOk);
    }
    // Looking down -z from (0, 0, 10) at the origin, the window `width` x `height` wide.
    View_* MakeView(bool flat, float width, float height) {
        const math::Vec3 eye{0, 0, 10};
        const math::Vec3 target{0, 0, 0};
        const math::Vec3 up{0, 1, 0};
        View_* view = nullptr;
        EXPECT_EQ(ZVCreateView(&eye, &target, &up, flat ? 1 : 0, width, height, 1, 100, &view),
                  base::kOk);
        return view;
    }

    View_* orthographic = nullptr;
    View_* perspective = nullptr;
    std::vector<Object_*> objects;
};

TEST_F(FrameGizmos, PixelsBecomeWorldLengthsAtThePoint) {
    orthographic = MakeView(true, 10, 8);
    perspective = MakeView(false, 10, 8);
    // 500 pixels show 10 units: 50 pixels are one unit, at any depth of a flat view.
    EXPECT_NEAR(PixelsToWorld(orthographic, 500, {0, 0, 0}, 50), 1.0f, 1e-4f);
    EXPECT_NEAR(PixelsToWorld(orthographic, 500, {3, 2, -20}, 50), 1.0f, 1e-4f);
    // In perspective the window lies in the target's plane; twice as far, twice as long.
    EXPECT_NEAR(PixelsToWorld(perspective, 500, {0, 0, 0}, 50), 1.0f, 1e-3f);
    EXPECT_NEAR(PixelsToWorld(perspective, 500, {0, 0, -10}, 50), 2.0f, 2e-3f);
    EXPECT_EQ(PixelsToWorld(nullptr, 500, {0, 0, 0}, 50), 0.0f);
    EXPECT_EQ(PixelsToWorld(perspective, 0, {0, 0, 0}, 50), 0.0f);
    EXPECT_EQ(PixelsToWorld(perspective, 500, {0, 0, 20}, 50), 0.0f) << "behind the eye";
}

TEST_F(FrameGizmos, TheConeOpensByItsAngleAroundAnyAxis) {
    for (const math::Vec3 direction :
         {math::Vec3{0, 0, -2}, math::Vec3{1, 0, 0}, math::Vec3{0.8f, 0.6f, 0}}) {
        const math::Vec3 apex{1, 2, 3};
        const float angle = std::numbers::pi_v<float> / 2;  // a quarter turn: radius = length
        const ConeMesh cone = MakeConeMesh(apex, direction, 4, angle);
        ASSERT_EQ(cone.positions.size(), kConeSegments + 1);
        ASSERT_EQ(cone.triangles.size(), kConeSegments * 3);
        const math::Vec3 axis = math::Normalize(direction);
        for (std::size_t i = 1; i < cone.positions.size(); ++i) {
            const math::Vec3 fromApex = cone.positions[i] - apex;
            EXPECT_NEAR(math::Dot(fromApex, axis), 4.0f, 1e-4f);
            EXPECT_NEAR(math::Length(fromApex - axis * 4.0f), 4.0f, 1e-4f);
        }
        EXPECT_EQ(cone.triangles.back(), 1u) << "the last segment closes the rim";
    }
    EXPECT_TRUE(MakeConeMesh({}, {}, 4, 1).positions.empty());
}

TEST_F(FrameGizmos, EachLightTypeHasItsGizmoOnlyWhenChosenAndShown) {
    perspective = MakeView(false, 10, 8);
    LightDesc desc = DefaultLightDesc();
    Light_* light = nullptr;
    ASSERT_EQ(ZVCreateLight(&desc, &light), base::kOk);
    LightGizmoSource source;
    source.selection = 0;
    source.light = light;
    source.shown = true;
    source.desc = desc.light;
    source.desc.direction = {0, 0, -1};
    source.desc.phi = 0.6f;
    struct Case {
        gfx::LightType type;
        std::size_t added;
    };
    for (const Case c : {Case{gfx::LightType::Directional, 1}, Case{gfx::LightType::Point, 1},
                         Case{gfx::LightType::Spot, 1}, Case{static_cast<gfx::LightType>(7), 0}}) {
        source.desc.type = c.type;
        const std::size_t before = objects.size();
        EXPECT_TRUE(BuildLightGizmo(source, perspective, 500, &objects));
        EXPECT_EQ(objects.size() - before, c.added) << static_cast<int>(c.type);
    }
    source.desc.type = gfx::LightType::Point;
    EXPECT_TRUE(BuildLightGizmo(source, perspective, 500, nullptr));
    const std::size_t built = objects.size();
    LightGizmoSource none = source;
    none.selection = kNoLightChosen;
    EXPECT_FALSE(BuildLightGizmo(none, perspective, 500, &objects));
    none = source;
    none.shown = false;
    EXPECT_FALSE(BuildLightGizmo(none, perspective, 500, &objects));
    none = source;
    none.light = nullptr;
    EXPECT_FALSE(BuildLightGizmo(none, perspective, 500, &objects));
    EXPECT_EQ(objects.size(), built);
    ZVReleaseLight(&light);
}

TEST_F(FrameGizmos, APinnedLayersMarkerSitsOnItsPointSizedByTheViewsWindow) {
    View_* wide = MakeView(false, 30, 3);
    View_* tall = MakeView(false, 3, 30);
    EXPECT_FLOAT_EQ(LayerNeedleMarker::BallRadius(wide), 0.02f);
    EXPECT_FLOAT_EQ(LayerNeedleMarker::BallRadius(tall), 0.02f);
    EXPECT_EQ(LayerNeedleMarker::BallRadius(nullptr), 0.0f);

    LayerNeedleMarker marker;
    LayerGeometry layer;
    layer.fixedPoint = {1, 2, 3};
    layer.needleDirection = {0, 1, 0};
    layer.needleLength = 0.001f;  // too short for a rod
    marker.AppendObjects(layer, wide, objects);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(marker.NeedleRod(), nullptr);
    math::Mat4 placement;
    ASSERT_EQ(ZVGetObjectTransform(objects[0], &placement), base::kOk);
    EXPECT_EQ(placement, math::Scaling({0.02f, 0.02f, 0.02f}) * math::Translation({1, 2, 3}));

    layer.needleLength = -0.5f;
    marker.AppendObjects(layer, wide, objects);
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[1], objects[0]) << "the ball is made once";
    EXPECT_EQ(objects[2], marker.NeedleRod());
    ZVReleaseView(&wide);
    ZVReleaseView(&tall);
}

}  // namespace
}  // namespace converter
