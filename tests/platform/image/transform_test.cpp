#include "platform/image/transform.h"

#include <gtest/gtest.h>

#include "platform/image/qimage_bridge.h"

namespace image {
namespace {

TEST(Transform, FlipsRows) {
    Bitmap bitmap(2, 3);
    for (int y = 0; y < 3; ++y) {
        bitmap.at(0, y) = static_cast<Argb>(y);
        bitmap.at(1, y) = static_cast<Argb>(10 + y);
    }
    const Bitmap flipped = FlipVertical(bitmap);
    EXPECT_EQ(flipped.at(0, 0), 2u);
    EXPECT_EQ(flipped.at(1, 2), 10u);
    EXPECT_EQ(FlipVertical(flipped).pixels, bitmap.pixels);
}

TEST(Transform, ResizesWithoutBleedingTransparentColour) {
    // Opaque blue beside fully transparent red: no visible pixel may turn reddish.
    Bitmap bitmap(2, 2, MakeArgb(255, 0, 0, 255));
    bitmap.at(1, 0) = MakeArgb(0, 255, 0, 0);
    bitmap.at(1, 1) = MakeArgb(0, 255, 0, 0);
    const Bitmap larger = Resize(bitmap, 8, 4);
    ASSERT_EQ(larger.width, 8);
    ASSERT_EQ(larger.height, 4);
    EXPECT_EQ(AlphaOf(larger.at(0, 0)), 255);
    EXPECT_LT(AlphaOf(larger.at(7, 0)), 16);
    for (const Argb p : larger.pixels) {
        if (AlphaOf(p) >= 32) {
            EXPECT_LT(RedOf(p), 16) << std::hex << p;
        }
    }
    const Bitmap uniform = Resize(Bitmap(5, 5, MakeArgb(200, 10, 20, 30)), 2, 3);
    for (const Argb p : uniform.pixels) {
        EXPECT_NEAR(AlphaOf(p), 200, 1);
        EXPECT_NEAR(BlueOf(p), 30, 1);
    }
    EXPECT_TRUE(Resize(bitmap, 0, 4).empty());
    EXPECT_TRUE(Resize(Bitmap{}, 4, 4).empty());
}

TEST(Transform, QImageCopiesKeepStraightAlpha) {
    Bitmap bitmap(2, 1);
    bitmap.at(0, 0) = MakeArgb(0x40, 0xFF, 0x80, 0x01);
    bitmap.at(1, 0) = MakeArgb(0, 0x12, 0x34, 0x56);
    const QImage qimage = ToQImage(bitmap);
    EXPECT_EQ(qimage.format(), QImage::Format_ARGB32);
    EXPECT_EQ(qimage.pixel(0, 0), bitmap.at(0, 0));
    EXPECT_EQ(FromQImage(qimage).pixels, bitmap.pixels);

    QImage premultiplied(1, 1, QImage::Format_ARGB32_Premultiplied);
    premultiplied.setPixelColor(0, 0, QColor(200, 100, 0, 128));
    const Bitmap straight = FromQImage(premultiplied);
    EXPECT_NEAR(RedOf(straight.at(0, 0)), 200, 2);
    EXPECT_EQ(AlphaOf(straight.at(0, 0)), 128);
    EXPECT_TRUE(FromQImage(QImage()).empty());
}

}  // namespace
}  // namespace image
