#include "platform/math/matrix.h"

#include <gtest/gtest.h>

#include <numbers>

#include "platform/math/near.h"
#include "platform/math/projection.h"

namespace math {
namespace {

using testing::Near;

constexpr float kQuarter = std::numbers::pi_v<float> / 2;

struct PointCase {
    const char* what;
    Mat4 m;
    Vec3 in;
    Vec3 out;
};

TEST(Matrix, MovesPointsAsWorkedOutByHand) {
    const PointCase cases[] = {
        {"translation", Translation({1, 2, 3}), {1, 1, 1}, {2, 3, 4}},
        {"scale, then move", Scaling({2, 3, 4}) * Translation({1, 0, 0}), {1, 1, 1}, {3, 3, 4}},
        {"move, then scale", Translation({1, 0, 0}) * Scaling({2, 3, 4}), {1, 1, 1}, {4, 3, 4}},
        {"x to y about z", RotationZ(kQuarter), {1, 0, 0}, {0, 1, 0}},
        {"y to z about x", RotationX(kQuarter), {0, 1, 0}, {0, 0, 1}},
        {"z to x about y", RotationY(kQuarter), {0, 0, 1}, {1, 0, 0}},
        {"unnormalised axis", RotationAxis({0, 0, 2}, kQuarter), {1, 0, 0}, {0, 1, 0}},
        {"third turn about the diagonal",
         RotationAxis({1, 1, 1}, 4 * kQuarter / 3),
         {1, 0, 0},
         {0, 1, 0}},
        {"zero axis", RotationAxis({0, 0, 0}, 1), {1, 2, 3}, {1, 2, 3}},
        {"pitch before yaw", RotationYawPitchRoll(kQuarter, kQuarter, 0), {0, 1, 0}, {1, 0, 0}},
        {"roll before pitch", RotationYawPitchRoll(0, kQuarter, kQuarter), {1, 0, 0}, {0, 0, 1}},
        {"mirror in y = 1", Reflection({0, 2, 0, -2}), {3, 5, 7}, {3, -3, 7}},
        {"mirror in x = z", Reflection({1, 0, -1, 0}), {1, 2, 3}, {3, 2, 1}},
        {"point light onto y = 0", Shadow({0, 10, 0, 1}, {0, 1, 0, 0}), {1, 5, 0}, {2, 0, 0}},
        {"point light, tilted plane", Shadow({0, 0, 0, 1}, {0, 0, -2, 4}), {1, 2, 1}, {2, 4, 2}},
        {"sun from above onto y = 0", Shadow({0, 1, 0, 0}, {0, 1, 0, 0}), {1, 5, 2}, {1, 0, 2}},
    };
    for (const PointCase& c : cases) {
        EXPECT_TRUE(Near(TransformCoord(c.in, c.m), c.out)) << c.what;
    }
}

TEST(Matrix, QuaternionMatrixAgreesWithAxisRotation) {
    const Mat4 expected = RotationAxis({1, 2, 3}, 0.7f);
    Mat4 fromQuat = RotationQuat({0, 0, 0, 1});
    EXPECT_TRUE(Near(fromQuat, Mat4::Identity()));
    const Vec3 axis = Normalize(Vec3{1, 2, 3});
    const float s = std::sin(0.35f);
    fromQuat = RotationQuat({axis.x * s, axis.y * s, axis.z * s, std::cos(0.35f)});
    EXPECT_TRUE(Near(fromQuat, expected));
}

TEST(Matrix, InverseUndoesAndReportsTheDeterminant) {
    const Mat4 m = Scaling({2, 3, 4}) * RotationAxis({1, 1, 0}, 0.5f) * Translation({1, 2, 3});
    float determinant = 0;
    const std::optional<Mat4> inverse = Inverse(m, &determinant);
    ASSERT_TRUE(inverse);
    EXPECT_NEAR(determinant, 24, 1e-4);
    EXPECT_TRUE(Near(m * *inverse, Mat4::Identity()));
    EXPECT_TRUE(Near(TransformCoord(TransformCoord({5, -1, 2}, m), *inverse), {5, -1, 2}));

    determinant = 1;
    EXPECT_FALSE(Inverse(Scaling({1, 0, 1}), &determinant));
    EXPECT_EQ(determinant, 0);
    EXPECT_FALSE(Inverse(Mat4{{{0}}}));
}

TEST(Matrix, TransposeSwapsRowsAndColumns) {
    Mat4 m;
    m[0][3] = 5;
    m[3][1] = 7;
    const Mat4 t = Transpose(m);
    EXPECT_EQ(t[3][0], 5);
    EXPECT_EQ(t[1][3], 7);
    EXPECT_EQ(t[0][3], 0);
    EXPECT_EQ(Transpose(t), m);
}

TEST(Projection, MapsTheViewVolumeOntoTheUnitBoxWithDepthZeroToOne) {
    const PointCase cases[] = {
        {"look down -z: target", LookAtRH({0, 0, 5}, {0, 0, 0}, {0, 1, 0}), {0, 0, 0}, {0, 0, -5}},
        {"look down -z: right", LookAtRH({0, 0, 5}, {0, 0, 0}, {0, 1, 0}), {1, 2, 5}, {1, 2, 0}},
        {"look down -x", LookAtRH({5, 0, 0}, {0, 0, 0}, {0, 1, 0}), {0, 0, -1}, {1, 0, -5}},
        {"look down -x: up", LookAtRH({5, 0, 0}, {0, 0, 0}, {0, 1, 0}), {5, 3, 0}, {0, 3, 0}},
        {"perspective near corner",
         PerspectiveOffCenterRH(-1, 3, -2, 2, 1, 11),
         {-1, -2, -1},
         {-1, -1, 0}},
        {"perspective near opposite corner",
         PerspectiveOffCenterRH(-1, 3, -2, 2, 1, 11),
         {3, 2, -1},
         {1, 1, 0}},
        {"perspective far corner",
         PerspectiveOffCenterRH(-1, 3, -2, 2, 1, 11),
         {33, 22, -11},
         {1, 1, 1}},
        {"perspective flipped",
         PerspectiveOffCenterRH(-1, 1, 1, -1, 1, 10),
         {0, 1, -1},
         {0, -1, 0}},
        {"ortho near corner", OrthoOffCenterRH(0, 4, 0, 2, 1, 5), {0, 0, -1}, {-1, -1, 0}},
        {"ortho far corner", OrthoOffCenterRH(0, 4, 0, 2, 1, 5), {4, 2, -5}, {1, 1, 1}},
        {"field of view", PerspectiveFovRH(kQuarter, 2, 1, 10), {2, 1, -1}, {1, 1, 0}},
        {"field of view far", PerspectiveFovRH(kQuarter, 2, 1, 10), {-20, 10, -10}, {-1, 1, 1}},
    };
    for (const PointCase& c : cases) {
        EXPECT_TRUE(Near(TransformCoord(c.in, c.m), c.out)) << c.what;
    }
}

TEST(Projection, LookAtAlongTheUpDirectionGivesNoNaN) {
    const Mat4 m = LookAtRH({0, 5, 0}, {0, 0, 0}, {0, 1, 0});
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_FALSE(std::isnan(m[i][j]));
        }
    }
}

}  // namespace
}  // namespace math
