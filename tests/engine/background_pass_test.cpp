#include <gtest/gtest.h>

#include "engine/render/background.h"
#include "engine/render/background_pass.h"
#include "engine/render/fog.h"
#include "scene_pass_fixture.h"

namespace {

class BackgroundPassTest : public ScenePassTest {};

TEST_F(BackgroundPassTest, FogStartsAfterNearAndEndsFromTheStartOrTheFar) {
    const ColourF grey{0.5f, 0.5f, 0.5f, 1};
    struct Case {
        bool endFromFar;
        float start, end;
    };
    for (const Case c : {Case{false, 3, 8}, Case{true, 3, 25}}) {
        const FogDesc fog = MakeFog(2, 5, &grey, true, c.endFromFar);
        EXPECT_EQ(fog.colour, 0xFF7F7F7Fu);
        EXPECT_EQ(fog.fillsBackground, 1);
        ApplyFog(fog, 1, 20, *device);
        EXPECT_EQ(device->GetRenderState(gfx::RenderState::FogEnable), 1u);
        EXPECT_EQ(device->GetRenderState(gfx::RenderState::FogTableMode),
                  static_cast<std::uint32_t>(gfx::FogMode::Linear));
        EXPECT_FLOAT_EQ(device->GetRenderStateFloat(gfx::RenderState::FogStart), c.start);
        EXPECT_FLOAT_EQ(device->GetRenderStateFloat(gfx::RenderState::FogEnd), c.end);
    }
    EXPECT_EQ(MakeFog(0, 1, nullptr, false, false).colour, 0u);
}

TEST_F(BackgroundPassTest, AStencilLimitedClearPaintsOnlyBelowTheMirrorLevel) {
    // Three bands of stencil 0, 1 and 2.
    for (const bool secondLevel : {false, true}) {
        Begin(0xFF000000);
        const int band = kWidth / 3;
        for (std::uint32_t value = 1; value <= 2; ++value) {
            const gfx::Rect rect{static_cast<int>(value) * band, 0,
                                 static_cast<int>(value + 1) * band, kHeight};
            device->Clear({&rect, 1}, gfx::clear::kStencil, 0, 1, value);
        }
        const FogDesc fog = MakeFog(0, 1, nullptr, true, false);
        FogDesc red = fog;
        red.colour = 0xFFFF0000;
        ASSERT_EQ(FogClear(red, 1, 10, *device, true, secondLevel), base::kOk);
        const image::Bitmap pixels = End(secondLevel ? "stencil_fill_2" : "stencil_fill_1");
        EXPECT_TRUE(NearColour(pixels.at(band / 2, 10), 255, 0, 0));
        EXPECT_TRUE(NearColour(pixels.at(band + band / 2, 10), secondLevel ? 255 : 0, 0, 0));
        EXPECT_TRUE(NearColour(pixels.at(2 * band + band / 2, 10), 0, 0, 0));
        EXPECT_EQ(device->GetRenderState(gfx::RenderState::StencilEnable), 0u);
        EXPECT_EQ(device->GetRenderState(gfx::RenderState::ZEnable), 1u);
    }
}

TEST_F(BackgroundPassTest, TheOverlayIsPlacedFromTheBottomLeftAndClippedAtTheEdges) {
    BackgroundSettings settings;
    settings.kind = 0;
    Background_* background = new Background_(&settings);
    background->overlay = Solid(0xFF00FF00, 8, 6);
    struct Case {
        int left, bottom;
        int firstX, lastX;  // columns covered on the row 2 pixels above the image's bottom
    };
    const Case cases[] = {
        {10, 4, 10, 17},
        {-3, 4, 0, 4},    // clipped at the left edge
        {-8, 4, -1, -1},  // its right edge on the target's left edge: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        background->overlayLeft = c.left;
        background->overlayBottom = c.bottom;
        Begin(0xFF000000);
        DrawOverlayImage(*background, *device, kHeight);
        const image::Bitmap pixels = End("overlay");
        const int row = kHeight - c.bottom - 2;
        for (int x = 0; x < kWidth; ++x) {
            const bool inside = x >= c.firstX && x <= c.lastX && c.firstX >= 0;
            EXPECT_TRUE(NearColour(pixels.at(x, row), 0, inside ? 255 : 0, 0)) << x;
        }
        if (c.firstX >= 0) {
            EXPECT_TRUE(NearColour(pixels.at(c.firstX, kHeight - c.bottom - 6), 0, 255, 0));
            EXPECT_TRUE(NearColour(pixels.at(c.firstX, kHeight - c.bottom - 7), 0, 0, 0));
        }
        EXPECT_EQ(device->GetViewport(), (gfx::Viewport{0, 0, kWidth, kHeight, 0, 1}));
    }
    background->Release();
}

TEST_F(BackgroundPassTest, AColourBackgroundClearsToItsColour) {
    Background_* background = MakeDefaultBackground();
    Begin(0xFF000000);
    BackgroundPass pass;
    pass.device = device;
    DrawBackground(*background, nullptr, pass, nullptr);
    const image::Bitmap pixels = End("default_background");
    EXPECT_TRUE(NearColour(pixels.at(5, 5), 58, 110, 165, 0));
    EXPECT_TRUE(NearColour(pixels.at(kWidth - 1, kHeight - 1), 58, 110, 165, 0));
    background->Release();
}

}  // namespace
