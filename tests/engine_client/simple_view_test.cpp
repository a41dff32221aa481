#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/device_window.h"
#include "engine/engine_fixture.h"
#include "engine_client/simple_view.h"

namespace {

using zoruvis::zvSimpleView;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

zvSimpleView SquareWindow() {
    zvSimpleView view;
    view.SetCamera({0, -10, 0}, {0, 0, 0}, {0, 0, 1});
    view.SetExtents({-1, -1}, {1, 1});
    return view;
}

TEST(SimpleView, ClampNearFarFollowsTheEyeDistance) {
    struct Case {
        float s, nearIn, farIn, nearOut, farAtLeast;
    };
    const Case cases[] = {
        {0.05f, 0.01f, 0.1f, 0.075f, 0.575f},
        {100, 6, 1000, 2.5f, 1000},
        {100, 50, 1000, 10, 1000},
        {100, 0.5f, 0.6f, 0.5f, 1.0f},
    };
    for (const Case& c : cases) {
        float nearPlane = c.nearIn;
        float farPlane = c.farIn;
        zoruvis::ClampNearFar(c.s, nearPlane, farPlane);
        EXPECT_NEAR(nearPlane, c.nearOut, 1e-5f) << c.s << " " << c.nearIn;
        EXPECT_GE(farPlane, c.farAtLeast - 1e-5f) << c.s << " " << c.nearIn;
    }
}

TEST(SimpleView, SanitizingRepairsOnlyBadValues) {
    ViewDesc desc = zoruvis::MakeDefaultViewDesc(false, false);
    desc.eye = {kNaN, 0, 0};
    desc.window[3] = kNaN;
    desc.referenceWindow[1] = std::numeric_limits<float>::infinity();
    desc.farPlane = kNaN;
    zoruvis::SanitizeViewDesc(desc);
    EXPECT_EQ(desc.eye, (math::Vec3{1, 0, 0}));
    EXPECT_EQ(desc.up, (math::Vec3{0, 0, 1}));
    EXPECT_FLOAT_EQ(desc.window[3], -1);
    EXPECT_FLOAT_EQ(desc.referenceWindow[1], 1);
    EXPECT_FLOAT_EQ(desc.nearPlane, 0.1f);
    EXPECT_FLOAT_EQ(desc.farPlane, 100);
}

TEST(SimpleView, WindowShapesWriteBothCopies) {
    struct Case {
        float zoom;
        float right;  // after SetZoomFactor
    };
    for (const Case& c : {Case{0, 1}, Case{1.5f, 1}, Case{kNaN, 1}, Case{0.5f, 0.5f}}) {
        zvSimpleView view = SquareWindow();
        view.SetZoomFactor(c.zoom);
        EXPECT_FLOAT_EQ(view.desc().window[1], c.right) << c.zoom;
        EXPECT_FLOAT_EQ(view.desc().referenceWindow[1], c.right) << c.zoom;
        EXPECT_FLOAT_EQ(view.desc().window[3], -c.right) << c.zoom;
    }
    zvSimpleView wide = SquareWindow();
    ASSERT_TRUE(wide.SetWindowAspect(2, true));
    math::Vec2 min, max;
    wide.GetExtents(&min, &max);
    EXPECT_EQ(max - min, (math::Vec2{4, 2}));
    zvSimpleView narrow = SquareWindow();
    ASSERT_TRUE(narrow.SetWindowAspect(2, false));
    narrow.GetExtents(&min, &max);
    EXPECT_EQ(max - min, (math::Vec2{2, 1}));
    EXPECT_EQ(narrow.desc().referenceWindow[2], 0.5f);

    // A view without a valid source refuses window changes.
    zvSimpleView invalid;
    EXPECT_FALSE(invalid.valid());
    EXPECT_FALSE(invalid.SetWindowHeight(3));
    EXPECT_FLOAT_EQ(invalid.desc().window[2], 1);
}

TEST(SimpleView, ZoomStopsAtItsLimits) {
    const zoruvis::Box3 box{{-2.8867f, -2.8867f, -2.8867f}, {2.8867f, 2.8867f, 2.8867f}};
    zvSimpleView far;
    far.SetCamera({0, -400, 0}, {0, 0, 0}, {0, 0, 1});
    far.Zoom(box, 2);
    EXPECT_FLOAT_EQ(far.desc().eye.y, -400);

    zvSimpleView close;
    close.SetCamera({0, -0.05f, 0}, {0, 0, 0}, {0, 0, 1});
    close.Zoom(box, 0.5f);
    EXPECT_FLOAT_EQ(close.desc().eye.y, -0.05f);

    zvSimpleView normal = SquareWindow();
    normal.Zoom(box, 0.5f);
    EXPECT_FLOAT_EQ(normal.desc().eye.y, -5);
    EXPECT_FLOAT_EQ(normal.desc().window[1], 0.5f);
    EXPECT_GT(normal.desc().nearPlane, 0.0f);
    EXPECT_GT(normal.desc().farPlane, normal.desc().nearPlane);
}

TEST(SimpleView, OrbitCirclesTheTargetOrTheEye) {
    zvSimpleView view = SquareWindow();
    view.Orbit(3.14159265f / 2, 0, false);
    EXPECT_NEAR(view.desc().eye.x, 10, 1e-4f);
    EXPECT_NEAR(view.desc().eye.y, 0, 1e-4f);
    EXPECT_NEAR(math::Length(view.desc().eye), 10, 1e-4f);

    zvSimpleView onTheSpot = SquareWindow();
    onTheSpot.Orbit(0.3f, 0.2f, true);
    EXPECT_EQ(onTheSpot.desc().eye, (math::Vec3{0, -10, 0}));
    EXPECT_NEAR(math::Length(onTheSpot.desc().target - onTheSpot.desc().eye), 10, 1e-4f);
}

class SimpleViewOnEngine : public EngineTest {};

TEST_F(SimpleViewOnEngine, MapToWindowReachesTheCorners) {
    zvSimpleView view = SquareWindow();
    view.SetExtents({-3, -2}, {5, 4});
    math::Vec2 out;
    view.MapToWindow(&out, {-1, -1, 0}, math::Mat4::Identity());
    EXPECT_EQ(out, (math::Vec2{-3, -2}));
    view.MapToWindow(&out, {1, 1, 0}, math::Mat4::Identity());
    EXPECT_EQ(out, (math::Vec2{5, 4}));

    // The matrices come from a temporary engine view: the target projects to the centre.
    math::Mat4 m;
    ASSERT_TRUE(view.GetViewProjectionMatrix(&m));
    const math::Vec3 p = math::TransformCoord(view.desc().target, m);
    EXPECT_NEAR(p.x, -0.25f, 1e-4f);  // the window is off-centre by one of its eight units
}

struct FixedWindow : DeviceWindow {
    explicit FixedWindow(gfx::Rect rect) : rect(rect) {}
    bool ClientRectOnScreen(gfx::Rect* out) const override {
        *out = rect;
        return true;
    }
    void ShowPixels(const gfx::Rect&, const image::Bitmap&) override {}
    gfx::Rect rect;
};

TEST_F(SimpleViewOnEngine, AdaptingToABackBufferTakesItsAspect) {
    const FixedWindow window({0, 0, 200, 100});
    zoruvis::zvhBackBufferWrapper backBuffer;
    ASSERT_EQ(backBuffer.Create(&window, 0), base::kOk);
    struct Case {
        std::uint32_t mode;
        float width, height;
    };
    for (const Case& c : {Case{0, 2, 1}, Case{1, 4, 2}, Case{2, 4, 2}, Case{3, 2, 1}}) {
        const zoruvis::zvhViewWrapper view =
            zoruvis::MakeView(zoruvis::MakeDefaultViewDesc(false, false));
        ASSERT_TRUE(zoruvis::AdaptViewToBackBuffer(view, backBuffer.Get(), c.mode)) << c.mode;
        ViewDesc desc;
        ASSERT_TRUE(zoruvis::ReadViewDesc(view.Get(), &desc));
        EXPECT_FLOAT_EQ(desc.window[1] - desc.window[0], c.width) << c.mode;
        EXPECT_FLOAT_EQ(desc.window[2] - desc.window[3], c.height) << c.mode;
    }
    const zoruvis::zvhViewWrapper view =
        zoruvis::MakeView(zoruvis::MakeDefaultViewDesc(false, false));
    EXPECT_FALSE(zoruvis::AdaptViewToBackBuffer(view, backBuffer.Get(), 7));
    EXPECT_FALSE(zoruvis::AdaptViewToBackBuffer(zoruvis::zvhViewWrapper(), backBuffer.Get(), 2));
}

}  // namespace
