// The layer properties' numbers: units and anchors change the numbers, never the picture's
// place on the view; sizes follow in proportion; a picture's own size is converted with the
// view's size in both units.

#include <gtest/gtest.h>

#include "converter/document/layer_placement.h"
#include "layer_on_screen.h"

namespace converter {
namespace {

constexpr ui::Size kClient{640, 480};

LayerPixelRect OnScreen(const LayerGeometry& layer) {
    return testing::OnScreen(layer, kClient);
}

void ExpectSamePlace(const LayerPixelRect& a, const LayerPixelRect& b, const char* what) {
    EXPECT_NEAR(a.left, b.left, 1e-3) << what;
    EXPECT_NEAR(a.right, b.right, 1e-3) << what;
    EXPECT_NEAR(a.top, b.top, 1e-3) << what;
    EXPECT_NEAR(a.bottom, b.bottom, 1e-3) << what;
}

LayerGeometry AFractionLayer() {
    LayerGeometry layer;
    layer.units = 1;
    layer.left = 0.125f;
    layer.right = 0.5f;
    layer.top = 0.25f;
    layer.bottom = 0.5f;
    return layer;
}

TEST(LayerPlacement, UnitsAndAnchorsKeepThePictureWhereItIs) {
    LayerGeometry layer = AFractionLayer();
    const LayerPixelRect shown = OnScreen(layer);
    const LayerPlacement first = ReadPlacement(layer);
    struct Change {
        const char* what;
        void (*apply)(LayerPlacement&);
    };
    const Change changes[] = {
        {"to pixels", [](LayerPlacement& p) { SetUnits(p, false, kClient); }},
        {"anchored right", [](LayerPlacement& p) { SetRightAnchored(p, true, kClient); }},
        {"anchored bottom", [](LayerPlacement& p) { SetBottomAnchored(p, true, kClient); }},
        {"to fractions, anchored", [](LayerPlacement& p) { SetUnits(p, true, kClient); }},
        {"loose right", [](LayerPlacement& p) { SetRightAnchored(p, false, kClient); }},
        {"loose bottom", [](LayerPlacement& p) { SetBottomAnchored(p, false, kClient); }},
    };
    for (const Change& change : changes) {
        LayerPlacement placement = ReadPlacement(layer);
        change.apply(placement);
        WritePlacement(placement, layer);
        ExpectSamePlace(OnScreen(layer), shown, change.what);
        EXPECT_LT(layer.left, layer.right) << change.what;
    }
    // There and back: the same numbers.
    const LayerPlacement last = ReadPlacement(layer);
    EXPECT_FLOAT_EQ(last.x, first.x);
    EXPECT_FLOAT_EQ(last.y, first.y);
    EXPECT_FLOAT_EQ(last.width, first.width);
    EXPECT_FLOAT_EQ(last.height, first.height);
    EXPECT_TRUE(last.fractions);
}

TEST(LayerPlacement, SizesFollowInProportionAndPicturesTakeTheirOwnSize) {
    LayerPlacement placement = ReadPlacement(AFractionLayer());
    SetWidth(placement, 0.75f);  // twice as wide
    EXPECT_FLOAT_EQ(placement.height, 0.5f);
    SetHeight(placement, 0.25f);
    EXPECT_FLOAT_EQ(placement.width, 0.375f);
    placement.keepAspect = false;
    SetWidth(placement, 0.5f);
    EXPECT_FLOAT_EQ(placement.height, 0.25f);
    // From nothing wide the height cannot follow, and nothing becomes of the division.
    placement.keepAspect = true;
    placement.width = 0;
    SetWidth(placement, 0.5f);
    EXPECT_FLOAT_EQ(placement.height, 0.25f);

    // 640 pixels of picture are one view width in fractions, 640 in pixels.
    SizeFromImage(placement, QSize(640, 240), kClient);
    EXPECT_FLOAT_EQ(placement.width, 1.0f);
    EXPECT_FLOAT_EQ(placement.height, 0.5f);
    SetUnits(placement, false, kClient);
    SizeFromImage(placement, QSize(640, 240), kClient);
    EXPECT_FLOAT_EQ(placement.width, 640.0f);
    EXPECT_FLOAT_EQ(placement.height, 240.0f);

    // A new picture of an anchored layer keeps its right edge where it was.
    LayerGeometry anchored = AFractionLayer();
    LayerPlacement p = ReadPlacement(anchored);
    SetRightAnchored(p, true, kClient);
    WritePlacement(p, anchored);
    const LayerPixelRect before = OnScreen(anchored);
    FitNewImage(anchored, QSize(64, 48), kClient);
    const LayerPixelRect after = OnScreen(anchored);
    EXPECT_NEAR(after.right, before.right, 1e-3);
    EXPECT_NEAR(after.top, before.top, 1e-3);
    EXPECT_NEAR(after.right - after.left, 64, 1e-3);
    EXPECT_NEAR(after.bottom - after.top, 48, 1e-3);
    EXPECT_LT(anchored.left, anchored.right);
}

}  // namespace
}  // namespace converter
