#include "platform/math/quaternion.h"

#include <gtest/gtest.h>

#include <numbers>

#include "platform/math/matrix.h"
#include "platform/math/near.h"

namespace math {
namespace {

using testing::Near;

constexpr float kQuarter = std::numbers::pi_v<float> / 2;

// q and -q are the same rotation.
::testing::AssertionResult SameRotation(Quat a, Quat b) {
    return Near(RotationQuat(a), RotationQuat(b));
}

TEST(Quaternion, AxisRotationMatchesTheMatrix) {
    const struct {
        Vec3 axis;
        float angle;
    } cases[] = {{{0, 0, 1}, kQuarter}, {{1, 2, 3}, 0.7f}, {{-4, 0, 1}, -2.5f}, {{0, 0, 0}, 1}};
    for (const auto& c : cases) {
        EXPECT_TRUE(
            Near(RotationQuat(QuatRotationAxis(c.axis, c.angle)), RotationAxis(c.axis, c.angle)))
            << c.axis.x << " " << c.axis.y << " " << c.axis.z << " by " << c.angle;
    }
}

TEST(Quaternion, ProductTurnsByTheFirstThenTheSecond) {
    const Quat aboutX = QuatRotationAxis({1, 0, 0}, kQuarter);
    const Quat aboutY = QuatRotationAxis({0, 1, 0}, kQuarter);
    // (0, 1, 0) turns about x to (0, 0, 1), then about y to (1, 0, 0).
    EXPECT_TRUE(Near(TransformCoord({0, 1, 0}, RotationQuat(aboutX * aboutY)), {1, 0, 0}));
    EXPECT_TRUE(Near(RotationQuat(aboutX * aboutY), RotationQuat(aboutX) * RotationQuat(aboutY)));
    EXPECT_TRUE(Near(RotationQuat(aboutY * aboutX), RotationQuat(aboutY) * RotationQuat(aboutX)));
    EXPECT_TRUE(SameRotation(aboutX * Inverse(aboutX), Quat{}));
    EXPECT_TRUE(SameRotation(QuatYawPitchRoll(0.3f, -1.1f, 2.0f),
                             QuatFromMatrix(RotationYawPitchRoll(0.3f, -1.1f, 2.0f))));
}

TEST(Quaternion, MatrixRoundTripAndAxisAngle) {
    for (const Quat q : {QuatRotationAxis({1, 2, 3}, 0.7f), QuatRotationAxis({0, -1, 0}, 3.0f),
                         QuatRotationAxis({1, 0, 0}, 3.14f), Quat{}}) {
        EXPECT_TRUE(SameRotation(QuatFromMatrix(RotationQuat(q)), q));
    }
    const AxisAngle turn = ToAxisAngle(QuatRotationAxis({0, 2, 0}, 1.0f));
    EXPECT_TRUE(Near(turn.axis, {0, 1, 0}));
    EXPECT_NEAR(turn.angle, 1.0f, 1e-5);
    EXPECT_NEAR(ToAxisAngle(Quat{}).angle, 0.0f, 1e-6);
}

TEST(Quaternion, SlerpFollowsTheShorterArc) {
    const Quat quarter = QuatRotationAxis({0, 0, 1}, kQuarter);
    const Quat eighth = QuatRotationAxis({0, 0, 1}, kQuarter / 2);
    EXPECT_TRUE(SameRotation(Slerp(Quat{}, quarter, 0.5f), eighth));
    EXPECT_TRUE(SameRotation(Slerp(Quat{}, quarter, 0), Quat{}));
    EXPECT_TRUE(SameRotation(Slerp(Quat{}, quarter, 1), quarter));
    const Quat negatedQuarter{-quarter.x, -quarter.y, -quarter.z, -quarter.w};
    EXPECT_TRUE(SameRotation(Slerp(Quat{}, negatedQuarter, 0.5f), eighth));
}

TEST(Quaternion, ZeroNormalisesToZero) {
    EXPECT_EQ(Normalize(Quat{0, 0, 0, 0}), (Quat{0, 0, 0, 0}));
    EXPECT_EQ(Inverse(Quat{0, 0, 0, 0}), (Quat{0, 0, 0, 0}));
    const Quat unit = Normalize(Quat{0, 0, 3, 4});
    EXPECT_FLOAT_EQ(unit.z, 0.6f);
    EXPECT_FLOAT_EQ(unit.w, 0.8f);
}

}  // namespace
}  // namespace math
