#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/render/view.h"
#include "engine/zv_api.h"
#include "engine_fixture.h"
#include "platform/math/plane.h"

namespace {

using ViewTest = EngineTest;

math::Vec3 Project(View_* view, math::Vec3 p) {
    math::Mat4 vp;
    EXPECT_EQ(ZVGetViewProjectionMatrix(view, &vp), base::kOk);
    return math::TransformCoord(p, vp);
}

TEST_F(ViewTest, DescriptionsAndWindows) {
    View_* view = nullptr;
    ASSERT_EQ(ZVCreateDefaultView(&view), base::kOk);
    ViewDesc desc;
    ASSERT_EQ(ZVGetViewDesc(view, &desc), base::kOk);
    EXPECT_EQ(desc.orthographic, 1);
    EXPECT_EQ(desc.window[0], -1.0f);
    EXPECT_EQ(desc.window[2], 1.0f);
    EXPECT_EQ(desc.farPlane, 1.0f);
    ZVReleaseView(&view);
    EXPECT_EQ(view, nullptr);

    const math::Vec3 eye{0, 0, 10}, target{0, 0, 0}, up{0, 3, 0};
    ASSERT_EQ(ZVCreateView(&eye, &target, &up, 0, 4, 2, 1, 100, &view), base::kOk);
    float l = 0, r = 0, t = 0, b = 0;
    ZVGetViewWindow(view, &l, &r, &t, &b);
    EXPECT_EQ((std::array{l, r, t, b}), (std::array{-2.0f, 2.0f, 1.0f, -1.0f}));
    ZVGetViewDesc(view, &desc);
    EXPECT_EQ(desc.referenceWindow[3], -1.0f);
    EXPECT_EQ(desc.up, (math::Vec3{0, 1, 0}));
    // The window lies in the plane of the target: its corner projects to the screen's corner,
    // and y grows towards the bottom row.
    const math::Vec3 corner = Project(view, {2, 1, 0});
    EXPECT_NEAR(corner.x, 1, 1e-5);
    EXPECT_NEAR(corner.y, -1, 1e-5);
    EXPECT_EQ(view->matrixUpdates(), 1u);
    Project(view, {0, 0, 0});
    EXPECT_EQ(view->matrixUpdates(), 1u);
    ZVSetViewCamera(view, nullptr, nullptr, &up);
    EXPECT_FALSE(view->matricesCurrent());
    // An eye on its target gives no perspective; the next read tries again.
    ZVSetViewCamera(view, &target, nullptr, nullptr);
    math::Mat4 vp;
    EXPECT_EQ(ZVGetViewProjectionMatrix(view, &vp), base::kFail);
    ZVReleaseView(&view);
}

// A camera that no matrix can be built from is refused, and the matrices stay stale: picking
// and culling never read a zero, NaN or made-up matrix.
TEST_F(ViewTest, BrokenCameraSetUpsAreRefused) {
    struct Case {
        const char* name;
        math::Vec3 up;
        float nearPlane, farPlane;
        float width, height;
    };
    const Case cases[] = {
        {"up along the line of sight", {0, 0, 3}, 1, 100, 4, 4},
        {"no up vector", {0, 0, 0}, 1, 100, 4, 4},
        {"near plane at the eye", {0, 1, 0}, 0, 100, 4, 4},
        {"near plane behind the eye", {0, 1, 0}, -1, 100, 4, 4},
        {"near and far together", {0, 1, 0}, 5, 5, 4, 4},
        {"window without width", {0, 1, 0}, 1, 100, 0, 4},
    };
    const math::Vec3 eye{0, 0, 10}, target{0, 0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View_* view = nullptr;
        ASSERT_EQ(ZVCreateView(&eye, &target, &c.up, 0, c.width, c.height, c.nearPlane, c.farPlane,
                               &view),
                  base::kOk);
        math::Mat4 matrix;
        EXPECT_EQ(ZVGetViewProjectionMatrix(view, &matrix), base::kInvalidArg);
        EXPECT_EQ(ZVGetInverseViewProjectionMatrix(view, &matrix), base::kInvalidArg);
        EXPECT_FALSE(view->matricesCurrent());
        const ViewTargetRect rect{{0, 0, 64, 64}, {0, 0, 64, 64}, nullptr};
        EXPECT_EQ(view->UpdateRectProjection(rect, view), base::kInvalidArg);
        ZVReleaseView(&view);
    }
}

TEST_F(ViewTest, PartProjectionIsUprightAndKeptPerPart) {
    View_* view = nullptr;
    const math::Vec3 eye{0, 0, 10}, target{0, 0, 0}, up{0, 1, 0};
    ASSERT_EQ(ZVCreateView(&eye, &target, &up, 1, 4, 4, 1, 100, &view), base::kOk);
    ViewTargetRect whole{{0, 0, 100, 100}, {0, 0, 100, 100}, nullptr};
    ViewTargetRect top{{0, 0, 100, 100}, {0, 0, 100, 50}, nullptr};
    ASSERT_EQ(view->UpdateRectProjection(top, &top), base::kOk);
    ASSERT_EQ(view->UpdateRectProjection(top, &top), base::kOk);
    EXPECT_EQ(view->rectUpdates(), 1u);
    math::Mat4 m;
    ASSERT_EQ(view->GetRectViewProjectionMatrix(&m), base::kOk);
    // The top half of the window fills the part, upright: y = 2 is its top row (+1).
    EXPECT_NEAR(math::TransformCoord({0, 2, 0}, m).y, 1, 1e-5);
    EXPECT_NEAR(math::TransformCoord({0, 0, 0}, m).y, -1, 1e-5);
    ASSERT_EQ(view->UpdateRectProjection(whole, &whole), base::kOk);
    EXPECT_EQ(view->rectUpdates(), 2u);
    ZVReleaseView(&view);
}

TEST_F(ViewTest, AspectHelpersGuardEmptyRectangles) {
    View_* view = nullptr;
    ASSERT_EQ(ZVCreateDefaultView(&view), base::kOk);
    const gfx::Rect wide{0, 0, 200, 100};
    float w = 1, h = 1;
    ASSERT_EQ(ZVFitToViewportAspect(view, &wide, 1, &w, &h), base::kOk);
    EXPECT_EQ((std::array{w, h}), (std::array{2.0f, 1.0f}));
    w = h = 1;
    ASSERT_EQ(ZVFitToViewportAspect(view, &wide, 0, &w, &h), base::kOk);
    EXPECT_EQ((std::array{w, h}), (std::array{1.0f, 0.5f}));
    float out = 7;
    for (const gfx::Rect empty : {gfx::Rect{0, 0, 100, 0}, gfx::Rect{0, 0, 0, 100}}) {
        EXPECT_EQ(ZVScaleByViewportAspect(view, &empty, 3, &out), base::kFail);
        EXPECT_EQ(out, 0.0f);
        EXPECT_EQ(ZVScaleByInverseViewportAspect(view, &empty, 3, &out), base::kFail);
        EXPECT_EQ(ZVFitToViewportAspect(view, &empty, 1, &w, &h), base::kFail);
    }
    ASSERT_EQ(ZVScaleByViewportAspect(view, &wide, 3, &out), base::kOk);
    EXPECT_EQ(out, 1.5f);
    ZVReleaseView(&view);
}

TEST_F(ViewTest, FrustumPlanesFaceInwards) {
    View_* view = nullptr;
    const math::Vec3 eye{0, 0, 10}, target{0, 0, 0}, up{0, 1, 0};
    ASSERT_EQ(ZVCreateView(&eye, &target, &up, 0, 4, 4, 1, 100, &view), base::kOk);
    std::vector<math::Plane> planes;
    view->GetFrustumPlanes(planes);
    ASSERT_EQ(planes.size(), 6u);
    for (const math::Plane& plane : planes) {
        EXPECT_GT(math::DotCoord(plane, {0, 0, 0}), 0);
        EXPECT_LT(math::DotCoord(plane, {0, 0, 200}) * math::DotCoord(plane, {0, 0, 0}) *
                      math::DotCoord(plane, {40, 40, 0}),
                  1e30f);
    }
    EXPECT_LT(math::DotCoord(planes[1], {0, 0, -200}), 0);  // beyond far
    EXPECT_LT(math::DotCoord(planes[3], {10, 0, 0}), 0);    // right of the window
    ZVReleaseView(&view);
}

void NavigateToAKnownCamera(float width, float height, std::uint32_t largestCount) {
    const math::Vec3 points[4] = {
        {0.5f, 0.2f, 0.1f}, {-1, 0.5f, 0.3f}, {0.4f, -1, -0.2f}, {0.2f, 0.3f, 1.1f}};
    View_* known = nullptr;
    const math::Vec3 eye{3, -4, 8}, target{0.2f, 0.1f, 0}, up{0, 1, 0};
    ASSERT_EQ(ZVCreateView(&eye, &target, &up, 0, width, height, 1, 100, &known), base::kOk);
    math::Vec2 screen[4];
    for (int i = 0; i < 4; ++i) {
        const math::Vec3 q = Project(known, points[i]);
        screen[i] = {q.x, q.y};
    }
    const float knownFocal = 2 * math::Length(target - eye) / width;
    for (std::uint32_t n = 1; n <= largestCount; ++n) {
        View_* view = nullptr;
        const math::Vec3 startEye{1, -3, 9}, startTarget{0, 0, 0};
        ASSERT_EQ(ZVCreateView(&startEye, &startTarget, &up, 0, width, height, 1, 100, &view),
                  base::kOk);
        float focal = 0;
        ASSERT_EQ(ZVNavigateView(n, points, screen, 0, view, n == 4 ? knownFocal : 0, &focal),
                  base::kOk)
            << n;
        for (std::uint32_t i = 0; i < n; ++i) {
            const math::Vec3 q = Project(view, points[i]);
            EXPECT_NEAR(q.x, screen[i].x, 2e-3) << n << " points, point " << i;
            EXPECT_NEAR(q.y, screen[i].y, 2e-3) << n << " points, point " << i;
        }
        if (n == 1) {
            // A pan keeps the direction of view.
            ViewDesc desc;
            ZVGetViewDesc(view, &desc);
            const math::Vec3 d = math::Normalize(desc.target - desc.eye);
            const math::Vec3 d0 = math::Normalize(startTarget - startEye);
            EXPECT_NEAR(math::Dot(d, d0), 1, 1e-6);
        }
        ZVReleaseView(&view);
    }
    ZVReleaseView(&known);
}

// Points projected by a known camera are reproduced by navigating another view to them, on a
// square window and on one twice as wide as high (the fitted points, one to three, there).
TEST_F(ViewTest, NavigationReproducesTheScreenPointsOfAKnownCamera) {
    struct Window {
        float width, height;
        std::uint32_t largestCount;
    };
    for (const Window w : {Window{3, 3, 4}, Window{4, 2, 4}}) {
        SCOPED_TRACE(w.width);
        NavigateToAKnownCamera(w.width, w.height, w.largestCount);
    }
}

// Three points sent to screen points that no camera of the start's orientation shows them at
// land on them to a fraction of a pixel of a large window.
TEST_F(ViewTest, ThreePointsLandOnChosenScreenPoints) {
    const math::Vec3 points[3] = {{-0.8f, -0.3f, 0}, {0.9f, -0.2f, 0.1f}, {0.1f, 0.7f, -0.1f}};
    const math::Vec2 screen[3] = {{-0.3f, 0.35f}, {0.35f, 0.3f}, {0.05f, -0.45f}};
    const math::Vec3 up{0, 1, 0};
    for (const math::Vec3 startEye : {math::Vec3{1, 1.5f, 6}, math::Vec3{-2, 0.5f, 5}}) {
        View_* view = nullptr;
        const math::Vec3 startTarget{0, 0, 0};
        ASSERT_EQ(ZVCreateView(&startEye, &startTarget, &up, 0, 4, 3, 1, 100, &view), base::kOk);
        ASSERT_EQ(ZVNavigateView(3, points, screen, 0, view, 0, nullptr), base::kOk);
        for (int i = 0; i < 3; ++i) {
            const math::Vec3 q = Project(view, points[i]);
            EXPECT_NEAR(q.x, screen[i].x, 1e-4) << startEye.x << ", point " << i;
            EXPECT_NEAR(q.y, screen[i].y, 1e-4) << startEye.x << ", point " << i;
        }
        ZVReleaseView(&view);
    }
}

TEST_F(ViewTest, PoseSearchPicksAFocalLengthFromItsSeries) {
    const math::Vec3 points[5] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    math::Vec2 screen[5];
    View_* known = nullptr;
    const math::Vec3 eye{2, 3, 6}, target{0.5f, 0.5f, 0.5f}, up{0, 1, 0};
    ASSERT_EQ(ZVCreateView(&eye, &target, &up, 0, 2, 2, 1, 100, &known), base::kOk);
    for (int i = 0; i < 5; ++i) {
        const math::Vec3 q = Project(known, points[i]);
        screen[i] = {q.x, q.y};
    }
    View_* view = nullptr;
    ASSERT_EQ(ZVCreateDefaultView(&view), base::kOk);
    float focal = 0;
    ASSERT_EQ(ZVNavigateView(5, points, screen, 0, view, 0, &focal), base::kOk);
    const float steps = std::log(focal / 0.5f) / std::log(1.1f);
    EXPECT_NEAR(steps, std::round(steps), 1e-3);
    EXPECT_LT(focal, 100.0f);
    for (int i = 0; i < 5; ++i) {
        const math::Vec3 q = Project(view, points[i]);
        EXPECT_NEAR(q.x, screen[i].x, 0.05) << i;
        EXPECT_NEAR(q.y, screen[i].y, 0.05) << i;
    }
    // Coplanar model points leave the pose undetermined: the view stays as it was.
    const math::Vec3 flat[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    ViewDesc before;
    ZVGetViewDesc(view, &before);
    EXPECT_EQ(ZVNavigateView(4, flat, screen, 0, view, 2, nullptr), base::kFail);
    ViewDesc after;
    ZVGetViewDesc(view, &after);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    // Coincident points never put NaN into a view.
    const math::Vec3 same[3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    EXPECT_EQ(ZVNavigateView(3, same, screen, 0, view, 0, nullptr), base::kOk);
    ZVGetViewDesc(view, &after);
    EXPECT_FALSE(std::isnan(after.eye.x) || std::isnan(after.window[0]));
    ZVReleaseView(&view);
    ZVReleaseView(&known);
}

}  // namespace
