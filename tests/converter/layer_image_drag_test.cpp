// Dragging and wheel-zooming a layer's picture: on the screen the picture follows the pointer
// and grows about the cursor, whatever its layer is measured in and wherever it is anchored.

#include <gtest/gtest.h>

#include "converter/view/layer_image_drag.h"
#include "layer_on_screen.h"

namespace converter {
namespace {

constexpr ui::Size kClient{400, 200};

LayerPixelRect OnScreen(const LayerGeometry& layer) {
    return testing::OnScreen(layer, kClient);
}

struct Measure {
    const char* what;
    std::uint8_t units;
    std::uint8_t rightAnchored;
    std::uint8_t bottomAnchored;
};

// The same picture, 120 x 30 pixels at (40, 40), in each measure.
LayerGeometry Placed(const Measure& m) {
    LayerGeometry layer;
    layer.units = m.units;
    layer.rightAnchored = m.rightAnchored;
    layer.bottomAnchored = m.bottomAnchored;
    const float w = m.units != 0 ? kClient.width : 1.0f;
    const float h = m.units != 0 ? kClient.height : 1.0f;
    // Anchored: the far edge's distance from the far side, the near edge the size before it.
    layer.right = (m.rightAnchored != 0 ? 400.0f - 160.0f : 160.0f) / w;
    layer.left = layer.right - 120.0f / w;
    layer.bottom = (m.bottomAnchored != 0 ? 200.0f - 70.0f : 70.0f) / h;
    layer.top = layer.bottom - 30.0f / h;
    return layer;
}

const Measure kMeasures[] = {
    {"fractions", 1, 0, 0},
    {"pixels", 0, 0, 0},
    {"fractions, anchored right and bottom", 1, 1, 1},
    {"pixels, anchored right", 0, 1, 0},
};

TEST(LayerImageDrag, ThePictureFollowsThePointerInEveryMeasure) {
    for (const Measure& m : kMeasures) {
        LayerGeometry layer = Placed(m);
        const LayerPixelRect before = OnScreen(layer);
        ASSERT_NEAR(before.left, 40, 1e-3) << m.what;
        PanLayerImage(layer, kClient, 10, -6, before, 200, 100);
        const LayerPixelRect after = OnScreen(layer);
        EXPECT_NEAR(after.left, 50, 1e-3) << m.what;
        EXPECT_NEAR(after.right, 170, 1e-3) << m.what;
        EXPECT_NEAR(after.top, 34, 1e-3) << m.what;
        EXPECT_NEAR(after.bottom, 64, 1e-3) << m.what;
    }
}

TEST(LayerImageDrag, ANotchScalesByTwoPercentAboutTheCursor) {
    for (const Measure& m : kMeasures) {
        LayerGeometry layer = Placed(m);
        // The cursor a quarter into the picture across and half down.
        ZoomLayerImage(layer, kClient, 70, 55, 1);
        const LayerPixelRect once = OnScreen(layer);
        EXPECT_NEAR(once.right - once.left, 120 * 1.02, 1e-3) << m.what;
        EXPECT_NEAR(once.bottom - once.top, 30 * 1.02, 1e-3) << m.what;
        EXPECT_NEAR(once.left + 0.25f * (once.right - once.left), 70, 1e-3) << m.what;
        EXPECT_NEAR(once.top + 0.5f * (once.bottom - once.top), 55, 1e-3) << m.what;
        // Back by a notch the other way, as good as the 2 % allow.
        ZoomLayerImage(layer, kClient, 70, 55, -1);
        const LayerPixelRect back = OnScreen(layer);
        EXPECT_NEAR(back.right - back.left, 120 * 1.02 * 0.98, 1e-3) << m.what;
    }
    LayerGeometry layer = Placed(kMeasures[0]);
    const LayerGeometry before = layer;
    ZoomLayerImage(layer, {0, 0}, 70, 55, 1);
    EXPECT_EQ(layer.left, before.left) << "no client, no change";
}

TEST(LayerImageDrag, APinnedPictureSlidesOnItsNeedleAndGrowsAboutIt) {
    LayerGeometry layer;
    layer.pinned = 1;
    layer.units = 0;
    layer.needleX = 100;
    layer.needleY = 50;
    layer.keptWidth = 0.3f;
    layer.keptHeight = 0.075f;
    layer.needleLength = 0;
    // 200 x 100 picture pixels shown on 100 x 50 view pixels: two picture pixels a view pixel.
    PanLayerImage(layer, kClient, 10, -5, {0, 100, 0, 50}, 200, 100);
    EXPECT_FLOAT_EQ(layer.needleX, 80);
    EXPECT_FLOAT_EQ(layer.needleY, 60);
    ZoomLayerImage(layer, kClient, 0, 0, 2);
    EXPECT_FLOAT_EQ(layer.keptWidth, 0.3f * 1.04f);
    EXPECT_FLOAT_EQ(layer.keptHeight, 0.075f * 1.04f);
    EXPECT_FLOAT_EQ(layer.needleLength, 0);
    ZoomLayerImage(layer, kClient, 0, 0, -3, PinnedLayerWheel::kNeedleLength);
    EXPECT_FLOAT_EQ(layer.needleLength, -0.3f);
    EXPECT_FLOAT_EQ(layer.keptWidth, 0.3f * 1.04f);
}

}  // namespace
}  // namespace converter
