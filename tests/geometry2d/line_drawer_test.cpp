#include "geometry2d/line_drawer.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>

#include "geometry2d/line_sheet.h"

namespace {

TEST(LineSheet, EveryTypeDrawsAndTheSheetRepeats) {
    const image::Bitmap first = sheet::Render();
    if (const char* out = std::getenv("ZR_LINE_SHEET")) {
        QImage(reinterpret_cast<const uchar*>(first.pixels.data()), first.width, first.height,
               QImage::Format_ARGB32)
            .save(out);
    }
    EXPECT_EQ(sheet::Render().pixels, first.pixels);
}

}  // namespace
