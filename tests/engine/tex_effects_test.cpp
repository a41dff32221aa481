#include <gtest/gtest.h>

#include "engine/resources/tex_effects.h"

namespace {

constexpr std::array<std::uint8_t, 3> kNoOptions{};

TEST(TexEffects, TheSpriteSheetShowsFramesRowByRow) {
    const CSubPicAnimTexEffect sheet;
    const math::Mat4 m = sheet.ComputeMatrix(0.5f, {4, 2, 0}, kNoOptions);  // frame 4
    EXPECT_FLOAT_EQ(m.m[0][0], 0.25f);
    EXPECT_FLOAT_EQ(m.m[1][1], 0.5f);
    EXPECT_FLOAT_EQ(m.m[3][0], 0.0f);  // column 0
    EXPECT_FLOAT_EQ(m.m[3][1], 0.5f);  // row 1
    // A fractional column count below 1 is one column.
    EXPECT_FLOAT_EQ(sheet.ComputeMatrix(0.5f, {0.7f, 1, 0}, kNoOptions).m[0][0], 1.0f);
}

TEST(TexEffects, SpiralAndScrollingMatrices) {
    const CSpiralEffect spiral;
    // Scales of 0 behave as 1: at phase 0 the matrix is the identity.
    const math::Mat4 still = spiral.ComputeMatrix(0, {1, 0, 0}, kNoOptions);
    const math::Vec3 corner = math::TransformCoord({1, 1, 0}, still);
    EXPECT_NEAR(corner.x, 1.0f, 1e-6f);
    EXPECT_NEAR(corner.y, 1.0f, 1e-6f);
    // Half a turn about the centre takes (1, 1) to (0, 0).
    const math::Vec3 turned =
        math::TransformCoord({1, 1, 0}, spiral.ComputeMatrix(0.5f, {1, 1, 1}, kNoOptions));
    EXPECT_NEAR(turned.x, 0.0f, 1e-5f);
    EXPECT_NEAR(turned.y, 0.0f, 1e-5f);

    const math::Mat4 scroll = CFloatingTexEffect().ComputeMatrix(0.5f, {2, 4, 0}, kNoOptions);
    EXPECT_FLOAT_EQ(scroll.m[3][0], 1.0f);
    EXPECT_FLOAT_EQ(scroll.m[3][1], 2.0f);
}

TEST(TexEffects, PingPongRunsOddCyclesBackwards) {
    TexTransformBlock block;
    block.speed = 2;
    block.pingPong = true;
    EXPECT_FLOAT_EQ(TexAnimationPhase(block, 1250), 0.5f);  // cycle 2
    EXPECT_FLOAT_EQ(TexAnimationPhase(block, 1100), 0.2f);
    EXPECT_FLOAT_EQ(TexAnimationPhase(block, 1600), 0.8f);  // cycle 3 runs back: 1 - 0.2
    block.pingPong = false;
    EXPECT_NEAR(TexAnimationPhase(block, 1600), 0.2f, 1e-6f);
}

TEST(TexEffects, TheTableListsItsParameters) {
    const auto effects = RegisterTexEffects();
    ASSERT_EQ(effects.size(), 3u);
    const TexEffectParamInfo spiral = effects[2]->GetParamInfo();
    EXPECT_EQ(spiral.count, 3u);
    EXPECT_FLOAT_EQ(spiral.minimums[1], 0.01f);
    EXPECT_FLOAT_EQ(effects[0]->GetParamInfo().maximums[0], 1000.0f);
}

}  // namespace
