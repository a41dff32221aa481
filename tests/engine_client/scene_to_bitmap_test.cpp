#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/render/light.h"
#include "engine_client/scene_to_bitmap.h"
#include "engine_client/simple_view.h"
#include "platform/math/matrix.h"
#include "scene_fixture.h"

namespace {

using zoruvis::CZVSceneToBitmap;

class SceneToBitmap : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        model = ColouredCube(0.9f, 0.5f, 0.1f);
        const math::Mat4 turn = math::RotationZ(0.5f) * math::RotationX(0.4f);
        object = zoruvis::zvhObjectWrapper(model.Get(), &turn);
        ViewDesc desc = zoruvis::MakeDefaultViewDesc(false, false);
        desc.eye = {2, -5, 3};
        desc.farPlane = 20;
        const float window[4] = {-3, 3, 3, -3};
        std::copy(window, window + 4, desc.window);
        view = zoruvis::MakeView(desc);
        params.view = view.Get();
        LightDesc light;
        ZVInitLightDesc(&light);
        light.light.type = gfx::LightType::Directional;
        light.light.diffuse = {1, 1, 1, 1};
        lamp = zoruvis::zvhLightWrapper(light);
        const math::Mat4 aim = ComputeLightOrientation({0, 0, 0}, math::Vec3{0.3f, 1, -0.6f});
        ZVSetLightTransform(lamp.Get(), &aim);
        raw = object.Get();
        rawLight = lamp.Get();
    }
    void TearDown() override {
        object.Release();
        model.Release();
        lamp.Release();
        view.Release();
        EngineTest::TearDown();
    }

    zoruvis::zvhModelWrapper model;
    zoruvis::zvhObjectWrapper object;
    zoruvis::zvhViewWrapper view;
    zoruvis::zvhLightWrapper lamp;
    Object_* raw = nullptr;
    Light_* rawLight = nullptr;
    ZVRenderParams params{};
};

TEST_F(SceneToBitmap, ATiledRenderEqualsASinglePass) {
    zoruvis::CZVSceneDrawerUser user(1, &raw, 1, &rawLight);
    image::Bitmap single(150, 100);
    CZVSceneToBitmap whole(&user, params, &single, nullptr);
    ASSERT_TRUE(whole.RenderToImage());
    DumpPicture(single, "scene_single_pass");
    int drawn = 0;
    float cx = 0, cy = 0;
    ASSERT_TRUE(DrawnCentre(single, &cx, &cy, &drawn));
    EXPECT_GT(drawn, 1500);

    image::Bitmap tiled(150, 100);
    std::vector<float> reports;
    CZVSceneToBitmap parts(&user, params, &tiled, [&](float total) {
        reports.push_back(total);
        return true;
    });
    parts.SetMaximumPassSize(64, 48);  // 3 x 3 tiles, the last ones narrower
    ASSERT_TRUE(parts.RenderToImage());
    DumpPicture(tiled, "scene_tiled");
    int differing = 0;
    int worst = 0;
    for (std::size_t i = 0; i < single.pixels.size(); ++i) {
        const image::Argb a = single.pixels[i];
        const image::Argb b = tiled.pixels[i];
        const int d = std::max({std::abs(Red(a) - Red(b)), std::abs(Green(a) - Green(b)),
                                std::abs(Blue(a) - Blue(b))});
        worst = std::max(worst, d);
        differing += d > 2 ? 1 : 0;
    }
    EXPECT_EQ(differing, 0) << "worst difference " << worst;
    // Start, nine parts, the rest up to one.
    ASSERT_EQ(reports.size(), 11u);
    EXPECT_FLOAT_EQ(reports.front(), 0.05f);
    EXPECT_NEAR(reports[9], 0.95f, 1e-4f);
    EXPECT_FLOAT_EQ(reports.back(), 1.0f);
}

TEST_F(SceneToBitmap, CancellingStopsAfterThePassAndAnswersFalse) {
    zoruvis::CZVSceneDrawerUser user(1, &raw, 1, &rawLight);
    image::Bitmap picture(150, 100, 0xFF123456);
    int calls = 0;
    CZVSceneToBitmap drawer(&user, params, &picture, [&](float) { return ++calls < 3; });
    drawer.SetMaximumPassSize(64, 48);
    EXPECT_FALSE(drawer.RenderToImage());
    EXPECT_TRUE(drawer.WasCancelled());
    EXPECT_EQ(calls, 3);                       // the start and two parts
    EXPECT_EQ(picture.at(0, 0), 0xFF123456u);  // nothing reached the target

    // Nothing to render into fails at once.
    CZVSceneToBitmap nowhere(&user, params, nullptr, nullptr);
    EXPECT_FALSE(nowhere.RenderToImage());
}

TEST_F(SceneToBitmap, OversamplingAndRectanglesLandInTheTarget) {
    zoruvis::CZVSceneDrawerUser user(1, &raw, 1, &rawLight);
    image::Bitmap plain(80, 60);
    CZVSceneToBitmap once(&user, params, &plain, nullptr);
    ASSERT_TRUE(once.RenderToImage());
    image::Bitmap smooth(80, 60);
    CZVSceneToBitmap twice(&user, params, &smooth, nullptr);
    ASSERT_TRUE(twice.PrepareOversampling(2));
    ASSERT_TRUE(twice.RenderToImage());
    DumpPicture(smooth, "scene_oversampled");
    float ax = 0, ay = 0, bx = 0, by = 0;
    ASSERT_TRUE(DrawnCentre(plain, &ax, &ay));
    ASSERT_TRUE(DrawnCentre(smooth, &bx, &by));
    EXPECT_NEAR(ax, bx, 1.5f);
    EXPECT_NEAR(ay, by, 1.5f);

    // A rectangle with a negative height renders its absolute height at its place.
    image::Bitmap canvas(120, 90, 0xFF000000);
    const gfx::Rect rect{30, 80, 110, 20};
    CZVSceneToBitmap into(&user, params, nullptr, nullptr);
    ASSERT_TRUE(into.RenderToImage(&canvas, &rect));
    EXPECT_EQ(canvas.at(5, 5), 0xFF000000u);
    EXPECT_EQ(canvas.at(31, 21), kDefaultBackground);
    EXPECT_EQ(canvas.at(31, 85), 0xFF000000u);
}

}  // namespace
