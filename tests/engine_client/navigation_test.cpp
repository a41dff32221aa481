#include <gtest/gtest.h>

#include <cmath>

#include "engine_client/navigation.h"

namespace {

using zoruvis::ViewerCamera;

constexpr float kTolerance = 1e-4f;

void ExpectNear(math::Vec3 a, math::Vec3 b) {
    EXPECT_NEAR(a.x, b.x, kTolerance);
    EXPECT_NEAR(a.y, b.y, kTolerance);
    EXPECT_NEAR(a.z, b.z, kTolerance);
}

ViewerCamera LookingAlongY() {
    ViewerCamera camera;
    const math::Vec3 target{0, 0, 0};
    zoruvis::SetCamera(camera, {0, -4, 0}, &target, nullptr, false);
    return camera;
}

TEST(Navigation, SetCameraDerivesAnUpVectorInTheVerticalPlane) {
    ViewerCamera camera;
    const math::Vec3 target{1, 1, -1};
    zoruvis::SetCamera(camera, {0, 0, 0}, &target, nullptr, true);
    EXPECT_NEAR(math::Length(camera.target - camera.eye), 1.0f, kTolerance);
    const math::Vec3 direction = camera.target - camera.eye;
    EXPECT_NEAR(math::Dot(camera.up, direction), 0.0f, kTolerance);
    EXPECT_GT(camera.up.z, 0.0f);
    // Perpendicular within the vertical plane: no component across it.
    EXPECT_NEAR(math::Dot(camera.up, math::Cross(direction, {0, 0, 1})), 0.0f, kTolerance);

    // Without a target the camera looks at the origin from one unit away.
    zoruvis::SetCamera(camera, {0, -5, 0}, nullptr, nullptr, false);
    ExpectNear(camera.target, {0, -4, 0});
    ExpectNear(camera.up, {0, 0, 1});
}

TEST(Navigation, OrbitTurnsAboutTheCentreAndKeepsDistances) {
    ViewerCamera camera = LookingAlongY();
    // 200 pixels are one radian; a quarter turn about z takes 100 pi pixels.
    zoruvis::Orbit(camera, {0, 0, 0}, -100 * 3.14159265f, 0);
    ExpectNear(camera.eye, {4, 0, 0});
    ExpectNear(camera.target, {0, 0, 0});
    ExpectNear(camera.up, {0, 0, 1});

    camera = LookingAlongY();
    zoruvis::Orbit(camera, {0, 0, 0}, 37, 55);
    EXPECT_NEAR(math::Length(camera.eye), 4.0f, kTolerance);
    EXPECT_GT(camera.eye.z, 0.0f);  // dragging up lifts the eye
    EXPECT_NEAR(math::Dot(camera.up, camera.target - camera.eye), 0.0f, kTolerance);

    // About the eye the view turns on the spot.
    camera = LookingAlongY();
    zoruvis::Orbit(camera, camera.eye, 80, 0);
    ExpectNear(camera.eye, {0, -4, 0});
    EXPECT_NEAR(math::Length(camera.target - camera.eye), 4.0f, kTolerance);
}

TEST(Navigation, WalkingStaysOnTheGroundPlane) {
    ViewerCamera camera;
    const math::Vec3 target{0, 0, 0};
    zoruvis::SetCamera(camera, {0, -4, 3}, &target, nullptr, false);
    zoruvis::WalkForward(camera, 2);
    ExpectNear(camera.eye, {0, -2, 3});
    ExpectNear(camera.target, {0, 2, 0});
    zoruvis::Strafe(camera, 1);
    ExpectNear(camera.eye, {1, -2, 3});
    zoruvis::Rise(camera, -1);
    ExpectNear(camera.eye, {1, -2, 2});
    ExpectNear(camera.target, {1, 2, -1});
}

TEST(Navigation, OneWheelNotchCoversATenthOfTheWay) {
    struct Case {
        int delta;
        float eyeY;
    };
    // Deltas below a notch do nothing; the division is by whole notches.
    for (const Case& c : {Case{120, -3.6f}, Case{240, -3.2f}, Case{-120, -4.4f}, Case{60, -4}}) {
        ViewerCamera camera = LookingAlongY();
        zoruvis::WheelZoom(camera, {0, 0, 0}, c.delta);
        EXPECT_NEAR(camera.eye.y, c.eyeY, kTolerance) << c.delta;
        EXPECT_NEAR(camera.target.y - camera.eye.y, 4.0f, kTolerance) << c.delta;
    }
}

TEST(Navigation, AQuickDragThrowsASpinAndALateReleaseDoesNot) {
    math::Vec2 speed;
    ASSERT_TRUE(zoruvis::ThrowSpeeds({30, -12}, 100, true, &speed));
    EXPECT_NEAR(speed.x, 500.0f * 30 / 100 / 3, kTolerance);
    EXPECT_NEAR(speed.y, 500.0f * -12 / 100 / 3, kTolerance);
    EXPECT_FALSE(zoruvis::ThrowSpeeds({30, -12}, 500, true, &speed));
    EXPECT_FALSE(zoruvis::ThrowSpeeds({30, -12}, 900, true, &speed));
    EXPECT_FALSE(zoruvis::ThrowSpeeds({1, 1}, 100, false, &speed));
    // A release in the same millisecond divides by one, not by zero.
    ASSERT_TRUE(zoruvis::ThrowSpeeds({3, 0}, 0, true, &speed));
    EXPECT_TRUE(std::isfinite(speed.x));
    EXPECT_NEAR(speed.x, 500.0f, kTolerance);

    // The spin turns by speed / 200 x elapsed pixels.
    ViewerCamera spun = LookingAlongY();
    ViewerCamera orbited = LookingAlongY();
    zoruvis::Spin(spun, {0, 0, 0}, {50, 0}, 40);
    zoruvis::Orbit(orbited, {0, 0, 0}, 10, 0);
    ExpectNear(spun.eye, orbited.eye);
}

TEST(Navigation, TheRedrawTimerRunsWhileItHasUsers) {
    zoruvis::RedrawTimerUsers users;
    EXPECT_FALSE(users.Remove());
    EXPECT_TRUE(users.Add());
    EXPECT_FALSE(users.Add());
    EXPECT_FALSE(users.Remove());
    EXPECT_TRUE(users.Remove());
    EXPECT_FALSE(users.Remove());
    EXPECT_EQ(users.count(), 0u);
}

TEST(Navigation, TheLightRigFollowsTheSceneBox) {
    const zoruvis::Box3 box{{-1, -1, -1}, {3, 1, 1}};
    const auto directional = zoruvis::FrameLightRig(box, false);
    ASSERT_EQ(directional.size(), 4u);
    EXPECT_FALSE(directional[0].positional);
    EXPECT_NEAR(math::Length(directional[0].direction), 1.0f, kTolerance);
    ExpectNear(directional[0].direction,
               math::Normalize(math::Vec3{0.93217f, -0.79626f, 1.79904f}));
    ExpectNear(directional[3].direction,
               math::Normalize(math::Vec3{0.07961f, 0.79676f, -0.69808f}));
    EXPECT_FLOAT_EQ(directional[3].colour.x, 0.6f);

    const auto points = zoruvis::FrameLightRig(box, true);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_TRUE(points[1].positional);
    const float size = math::Length(box.max - box.min);
    ExpectNear(points[1].position,
               math::Vec3{1, 0, 0} + math::Vec3{-0.55692f, -0.27151f, 0.79904f} * size);
    EXPECT_FLOAT_EQ(points[1].colour.x, 0.75f);

    math::Vec3 headlight;
    EXPECT_FALSE(zoruvis::HeadlightDirection({1, 1, 1}, {1, 1, 1}, &headlight));
    ASSERT_TRUE(zoruvis::HeadlightDirection({0, -4, 0}, {0, 0, 0}, &headlight));
    ExpectNear(headlight, {0, std::cos(0.1f), -std::sin(0.1f)});
}

}  // namespace
