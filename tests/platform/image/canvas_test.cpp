#include "platform/image/canvas.h"

#include <gtest/gtest.h>

namespace {

using image::Bitmap;
using image::Canvas;
using image::Pen;

constexpr image::Argb kWhite = 0xFFFFFFFF;
constexpr image::Argb kBlack = 0xFF000000;

int InkInColumn(const Bitmap& bitmap, int x) {
    int count = 0;
    for (int y = 0; y < bitmap.height; ++y) {
        count += bitmap.at(x, y) != kWhite;
    }
    return count;
}

int InkInRow(const Bitmap& bitmap, int y) {
    int count = 0;
    for (int x = 0; x < bitmap.width; ++x) {
        count += bitmap.at(x, y) != kWhite;
    }
    return count;
}

TEST(Canvas, HairlinesStayOnePixelWideAtAnyZoom) {
    for (float zoom : {0.01f, 1.0f, 7.5f, 400.0f}) {
        for (float width : {0.0f, 0.5f / zoom}) {
            Bitmap bitmap(100, 100, kWhite);
            Canvas canvas(bitmap);
            canvas.SetWorldTransform(image::Matrix2D::Scaling(zoom, zoom));
            Pen pen;
            pen.width = width;
            image::Path path;
            path.AddLine({10 / zoom, 50.5f / zoom}, {90 / zoom, 50.5f / zoom});
            ASSERT_EQ(canvas.DrawPath(pen, path), image::Status::kOk);
            EXPECT_EQ(InkInColumn(bitmap, 50), 1) << "zoom " << zoom << " width " << width;
            EXPECT_GE(InkInRow(bitmap, 50), 79) << "zoom " << zoom;
        }
    }
}

TEST(Canvas, StartAndEndTakeTheirOwnCaps) {
    struct Case {
        image::LineCap start, end;
        int firstInk, lastInk;  // columns
    };
    const Case cases[] = {
        {image::LineCap::kFlat, image::LineCap::kFlat, 20, 79},
        {image::LineCap::kFlat, image::LineCap::kSquare, 20, 84},
        {image::LineCap::kRound, image::LineCap::kFlat, 15, 79},
        {image::LineCap::kSquare, image::LineCap::kTriangle, 15, 84},
    };
    for (const Case& c : cases) {
        Bitmap bitmap(100, 100, kWhite);
        Canvas canvas(bitmap);
        Pen pen;
        pen.width = 10;
        pen.startCap = c.start;
        pen.endCap = c.end;
        image::Path path;
        path.AddLine({20, 50}, {80, 50});
        canvas.DrawPath(pen, path);
        int first = -1, last = -1;
        for (int x = 0; x < 100; ++x) {
            if (InkInColumn(bitmap, x) > 0) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        EXPECT_EQ(first, c.firstInk) << static_cast<int>(c.start);
        EXPECT_EQ(last, c.lastInk) << static_cast<int>(c.end);
        EXPECT_EQ(InkInColumn(bitmap, 50), 10);
    }
}

TEST(Canvas, CustomDashesAreMeasuredInPenWidths) {
    Bitmap bitmap(100, 20, kWhite);
    Canvas canvas(bitmap);
    Pen pen;
    pen.width = 4;
    pen.dashStyle = image::DashStyle::kCustom;
    ASSERT_EQ(pen.SetDashPattern({2, 3}), image::Status::kOk);
    image::Path path;
    path.AddLine({0, 10}, {100, 10});
    canvas.DrawPath(pen, path);
    // 8 pixels on, 12 off, from the start.
    for (int x = 0; x < 100; ++x) {
        EXPECT_EQ(bitmap.at(x, 10) == kBlack, x % 20 < 8) << x;
    }
    EXPECT_EQ(pen.SetDashPattern({2, 0}), image::Status::kInvalidParameter);
    EXPECT_EQ(pen.lastStatus, image::Status::kInvalidParameter);
    EXPECT_EQ(pen.dashPattern, (std::vector<float>{2, 3}));
}

TEST(Canvas, InsetStrokesStayInsideClosedFigures) {
    Bitmap bitmap(60, 60, kWhite);
    Canvas canvas(bitmap);
    Pen pen;
    pen.width = 6;
    pen.alignment = image::PenAlignment::kInset;
    const math::Vec2 square[] = {{10, 10}, {50, 10}, {50, 50}, {10, 50}};
    image::Path path;
    path.AddPolygon(square);
    canvas.DrawPath(pen, path);
    EXPECT_EQ(bitmap.at(9, 30), kWhite);
    EXPECT_EQ(bitmap.at(10, 30), kBlack);
    EXPECT_EQ(bitmap.at(15, 30), kBlack);
    EXPECT_EQ(bitmap.at(16, 30), kWhite);
}

TEST(Canvas, ClipBoundsMapBackThroughTheWorldTransform) {
    Bitmap bitmap(200, 100);
    Canvas canvas(bitmap);
    canvas.SetWorldTransform(image::Matrix2D::Scaling(2, 2) * image::Matrix2D::Translation(100, 0));
    image::RectF bounds = canvas.ClipBounds();
    EXPECT_FLOAT_EQ(bounds.x, -50);
    EXPECT_FLOAT_EQ(bounds.width, 100);
    EXPECT_FLOAT_EQ(bounds.height, 50);
    canvas.SetClipPixels(image::RectF{100, 0, 20, 10});
    bounds = canvas.ClipBounds();
    EXPECT_FLOAT_EQ(bounds.x, 0);
    EXPECT_FLOAT_EQ(bounds.width, 10);
    EXPECT_FLOAT_EQ(bounds.height, 5);
}

}  // namespace
