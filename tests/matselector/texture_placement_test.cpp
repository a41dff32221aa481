// A slot's matrix as a placement and back, and the steps of dragging the transform handles.

#include <gtest/gtest.h>

#include <cmath>

#include "matselector/texture_placement.h"
#include "platform/math/matrix.h"

namespace matselector {
namespace {

TEST(TexturePlacement, TheIdentityIsThePlainPlacementAndBack) {
    const TexturePlacement plain = PlacementFromMatrix(math::Mat4::Identity());
    EXPECT_FLOAT_EQ(plain.scaleX, 1);
    EXPECT_FLOAT_EQ(plain.scaleY, 1);
    EXPECT_FLOAT_EQ(plain.offsetX, 0);
    EXPECT_FLOAT_EQ(plain.offsetY, 0);
    EXPECT_FLOAT_EQ(plain.rotation, 0);
    const std::optional<math::Mat4> matrix = MatrixFromPlacement(plain);
    ASSERT_TRUE(matrix);
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            EXPECT_FLOAT_EQ(matrix->m[row][column], row == column ? 1.0f : 0.0f);
        }
    }
}

TEST(TexturePlacement, ThePictureTwiceAsLargeShrinksTheCoordinatesToHalf) {
    TexturePlacement placement;
    placement.scaleX = placement.scaleY = 2;
    placement.offsetX = 0.25f;
    placement.rotation = 0.5f;
    const std::optional<math::Mat4> matrix = MatrixFromPlacement(placement);
    ASSERT_TRUE(matrix);
    const TexturePlacement back = PlacementFromMatrix(*matrix);
    EXPECT_NEAR(back.scaleX, 2, 1e-5);
    EXPECT_NEAR(back.scaleY, 2, 1e-5);
    EXPECT_NEAR(back.offsetX, 0.25, 1e-5);
    EXPECT_NEAR(back.rotation, 0.5, 1e-5);
    placement.offsetX = placement.rotation = 0;
    EXPECT_FLOAT_EQ(MatrixFromPlacement(placement)->m[0][0], 0.5f);
}

TEST(TexturePlacement, AZeroScaleHasNoMatrixAndItsProportionStaysFinite) {
    for (const TexturePlacement& zero : {TexturePlacement{0, 1, 0, 0, 0}, {1, 0, 0, 0, 0}}) {
        EXPECT_FALSE(MatrixFromPlacement(zero));
        EXPECT_TRUE(std::isfinite(ScaleProportion(zero)));
    }
    // A singular stored matrix reads as the plain placement.
    math::Mat4 singular = math::Mat4::Identity();
    singular.m[1][1] = 0;
    EXPECT_FLOAT_EQ(PlacementFromMatrix(singular).scaleY, 1);
}

TEST(TexturePlacement, DragsMoveByPixelsAndRoundTowardZero) {
    TexturePlacement placement;
    DragOffset(placement, 33, 17);
    EXPECT_FLOAT_EQ(placement.offsetX, 0.33f);
    EXPECT_FLOAT_EQ(placement.offsetY, -0.17f);

    TexturePlacement scaled;
    scaled.scaleX = 2;
    scaled.scaleY = 1;
    DragScale(scaled, 10, 15, true);  // (dx + dy) / 50, the ratio kept
    EXPECT_FLOAT_EQ(scaled.scaleX, 2.5f);
    EXPECT_FLOAT_EQ(scaled.scaleY, 1.25f);
    TexturePlacement fromZero{0, 0, 0, 0, 0};
    DragScale(fromZero, 25, 0, true);
    EXPECT_FLOAT_EQ(fromZero.scaleX, 0.5f);
    EXPECT_FLOAT_EQ(fromZero.scaleY, 0.5f);
    TexturePlacement free;
    DragScale(free, 10, -20, false);
    EXPECT_FLOAT_EQ(free.scaleX, 1.1f);
    EXPECT_FLOAT_EQ(free.scaleY, 0.8f);
}

TEST(TexturePlacement, ARotationDragStartsBeyondTenPixels) {
    TexturePlacement placement;
    placement.rotation = 0.3f;
    EXPECT_FALSE(DragRotation(placement, 6, 8));  // exactly 10 pixels away
    EXPECT_FLOAT_EQ(placement.rotation, 0.3f);
    ASSERT_TRUE(DragRotation(placement, 0, 20));
    EXPECT_NEAR(placement.rotation, 90.0 * 0.01745329238474369, 1e-6);
    ASSERT_TRUE(DragRotation(placement, 20, 11));  // 28.81 degrees, cut to 28.8
    EXPECT_NEAR(placement.rotation, 28.8 * 0.01745329238474369, 1e-6);
}

}  // namespace
}  // namespace matselector
