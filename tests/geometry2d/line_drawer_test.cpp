#include "geometry2d/line_drawer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>

#include "geometry2d/line_sheet.h"
#include "platform/base/random.h"

namespace {

using geometry2d::CLineDrawerEx;
using geometry2d::SketchParams;
using math::Vec2;
using persistence::zopLine;

constexpr image::Argb kWhite = 0xFFFFFFFF;

int Ink(const image::Bitmap& bitmap, int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, bitmap.height); ++y) {
        for (int x = std::max(x0, 0); x < std::min(x1, bitmap.width); ++x) {
            count += bitmap.at(x, y) != kWhite;
        }
    }
    return count;
}

struct Sheet {
    image::Bitmap bitmap;
    image::Canvas canvas;
    explicit Sheet(int width = 120, int height = 120, float zoom = 1)
        : bitmap(width, height, kWhite), canvas(bitmap) {
        canvas.SetWorldTransform(image::Matrix2D::Scaling(zoom, zoom));
    }
};

TEST(LineSheet, EveryTypeDrawsAndTheSheetRepeats) {
    const image::Bitmap first = sheet::Render();
    if (const char* out = std::getenv("ZR_LINE_SHEET")) {
        QImage(reinterpret_cast<const uchar*>(first.pixels.data()), first.width, first.height,
               QImage::Format_ARGB32)
            .save(out);
    }
    for (int type = 0; type <= 40; ++type) {
        const int top = type * sheet::kRowHeight;
        EXPECT_GT(Ink(first, 40, top, sheet::kWidth, top + sheet::kRowHeight), 50) << type;
    }
    base::SeedRand15(12345);
    EXPECT_EQ(sheet::Render().pixels, first.pixels);
}

TEST(SketchyStroke, OvershootDependsOnTheLineAloneAndTheGeneratorGoesOn) {
    const zopLine style(0xFF000000, 34, 0.0005f);
    const Vec2 points[] = {{20, 30}, {90, 40}, {100, 90}};
    auto draw = [&](std::uint32_t seed) {
        base::SeedRand15(seed);
        Sheet sheet;
        sheet.canvas.SetSmoothing(image::SmoothingMode::kAntiAlias);
        CLineDrawerEx drawer;
        drawer.DrawPolyline({sheet.canvas, nullptr, style, 1}, points);
        return sheet.bitmap;
    };
    const image::Bitmap first = draw(1);
    EXPECT_EQ(draw(977).pixels, first.pixels);
    // The start overshoots backwards along the first segment.
    EXPECT_GT(Ink(first, 0, 0, 19, 120), 0);

    base::SeedRand15(5);
    const int drawn = base::Rand15();
    base::SeedRand15(static_cast<std::uint32_t>(drawn));
    const int expected = base::Rand15();
    draw(5);
    EXPECT_EQ(base::Rand15(), expected);
}

TEST(SketchyStroke, ClosedFiguresJoinWithoutOvershootOrCaps) {
    zopLine style(0xFF000000, 34, 0.002f);
    style.startCap = style.endCap = 0x12;  // round anchors of twice the width at open ends
    const Vec2 square[] = {{20, 20}, {100, 20}, {100, 100}, {20, 100}};
    Sheet closed, open;
    CLineDrawerEx drawer;
    drawer.DrawPolygon({closed.canvas, nullptr, style, 1}, square, true);
    const Vec2 unclosed[] = {{20, 20}, {100, 20}, {100, 100}, {20, 100}, {20, 30}};
    drawer.DrawPolyline({open.canvas, nullptr, style, 1}, unclosed);
    EXPECT_EQ(Ink(closed.bitmap, 0, 0, 19, 120), 0);
    EXPECT_GT(Ink(open.bitmap, 0, 0, 19, 120), 0);
    // The corner at the figure's start is filled like the other three.
    EXPECT_GT(Ink(closed.bitmap, 18, 18, 23, 23), 10);
}

TEST(SketchyStroke, HairlinesStayOneDeviceUnitWideAndThePenKeepsItsWidth) {
    for (float zoom : {0.5f, 3.0f, 40.0f}) {
        Sheet sheet(200, 60);
        sheet.canvas.SetWorldTransform(image::Matrix2D::Scaling(zoom, zoom));
        const zopLine style(0xFF000000, 16, 0);  // a line with one-sided ticks
        image::Pen pen = geometry2d::MakeStylePen(style);
        image::Path path;
        path.AddLine({10 / zoom, 30.5f / zoom}, {190 / zoom, 30.5f / zoom});
        geometry2d::DrawSketchyPath(style, sheet.canvas, nullptr, pen, path);
        EXPECT_EQ(pen.width, 0);
        int widest = 0;
        for (int x = 12; x < 188; ++x) {
            // Ticks stand on one side only: below the line there is nothing.
            widest = std::max(widest, Ink(sheet.bitmap, x, 30, x + 1, 60));
        }
        EXPECT_EQ(widest, 1) << zoom;
    }
}

TEST(SketchyStroke, PiecesAreNeverShorterThanTwoDeviceUnits) {
    // Type 2 puts one dot of a line width at the start of every period. Zoomed out until a
    // period is one pixel, the pieces grow to two pixels: every other pixel carries a dot.
    Sheet sheet(120, 20, 0.2f);
    sheet.canvas.SetSmoothing(image::SmoothingMode::kAntiAlias);
    const zopLine style(0xFF000000, 2, 0.001f);
    const Vec2 points[] = {{50, 50.5f * 5}, {550, 50.5f * 5}};
    sheet.canvas.SetWorldTransform(image::Matrix2D::Scaling(0.2f, 0.2f) *
                                   image::Matrix2D::Translation(0, -40));
    CLineDrawerEx drawer;
    drawer.DrawPolyline({sheet.canvas, nullptr, style, 1}, points);
    const int dots = Ink(sheet.bitmap, 0, 0, 120, 20);
    EXPECT_GE(dots, 45);
    EXPECT_LE(dots, 55);
}

TEST(SketchyStroke, ASegmentBeyondTheLimitEndsTheFigure) {
    Sheet sheet(120, 140, 0.001f);
    sheet.canvas.SetSmoothing(image::SmoothingMode::kAntiAlias);
    // Above the last type: solid, but through the stroke renderer. 2000 world units: 2 pixels.
    const zopLine style(0xFF000000, 41, 2.0f);
    const Vec2 points[] = {{10000, 20000}, {60000, 20000}, {60000, 130001}, {110000, 130001}};
    CLineDrawerEx drawer;
    drawer.DrawPolyline({sheet.canvas, nullptr, style, 1}, points);
    EXPECT_GT(Ink(sheet.bitmap, 10, 18, 60, 22), 80);
    EXPECT_EQ(Ink(sheet.bitmap, 58, 25, 120, 140), 0);
}

TEST(SketchyStroke, HugeFiguresInDeepZoomsFinish) {
    Sheet sheet(100, 100, 5000);
    sheet.canvas.SetSmoothing(image::SmoothingMode::kAntiAlias);
    const zopLine style(0xFF000000, 9, 0.001f);
    // Nearly a million pieces of which one shows: the rest are cut but never drawn.
    const Vec2 points[] = {{-45000, 0.01f}, {45000, 0.01f}, {45000, 90000}, {-45000, 0.01f}};
    CLineDrawerEx drawer;
    drawer.DrawPolyline({sheet.canvas, nullptr, style, 1}, points);
    // A period of no length draws nothing rather than pieces of no length.
    Sheet empty;
    zopLine flat(0xFF000000, 9, 0.001f);
    geometry2d::LoadLineTypeDefaults(9, flat.pattern);
    flat.pattern.length = 0;
    const Vec2 visible[] = {{10, 60}, {110, 60}};
    drawer.DrawPolyline({empty.canvas, nullptr, flat, 1}, visible);
    EXPECT_EQ(Ink(empty.bitmap, 0, 0, 120, 120), 0);
    image::Path arc;
    arc.AddArc({0, 0}, 1, 1, 3e30f, 90);
    EXPECT_LE(arc.Points().size(), 4u);
    EXPECT_GT(Ink(sheet.bitmap, 0, 0, 100, 100), 0);
}

TEST(SketchParams, OverrideColourAndWidthAndTurnPlainStylesHandDrawn) {
    const zopLine style(0xFF000000, 0, 0.001f);
    SketchParams sketch;
    sketch.sketchOn = 1;
    sketch.overshoot = 0;
    sketch.strokeLength = 0.02f;
    sketch.strokeHeight = 0.004f;
    sketch.keepColour = 0;
    sketch.overrideColour = 0xFFFF0000;
    const Vec2 points[] = {{10, 60}, {110, 60}};
    Sheet sketched, plain;
    geometry2d::CLineDrawer drawer;
    drawer.DrawPolyline({sketched.canvas, &sketch, style, 1}, points);
    drawer.DrawPolyline({plain.canvas, nullptr, style, 1}, points);
    // The wobble leaves the straight band; the colour is the override's.
    EXPECT_EQ(Ink(plain.bitmap, 0, 62, 120, 120), 0);
    EXPECT_GT(Ink(sketched.bitmap, 0, 62, 120, 120), 0);
    EXPECT_EQ(std::count(sketched.bitmap.pixels.begin(), sketched.bitmap.pixels.end(), 0xFF000000u),
              0);
}

TEST(LineDrawer, ChoosesBetweenPlainPensAndTheStrokeRenderer) {
    Sheet aliased, smooth;
    smooth.canvas.SetSmoothing(image::SmoothingMode::kHighQuality);
    const SketchParams noSketchFlags;
    auto style = [](std::uint32_t type, bool singlePen) {
        zopLine line(0xFF000000, type, 0.001f);
        geometry2d::LoadLineTypeDefaults(type, line.pattern);
        line.pattern.singlePen = singlePen;
        return line;
    };
    struct Case {
        const image::Canvas& canvas;
        const SketchParams* sketch;
        zopLine style;
        bool path;
    };
    const Case cases[] = {
        {aliased.canvas, nullptr, style(0, true), false},
        {smooth.canvas, nullptr, style(0, false), false},  // type 0 never takes a path
        {aliased.canvas, nullptr, style(3, true), false},
        {aliased.canvas, nullptr, zopLine(0xFF000000, 3, 0.001f), false},  // defaults: single
        {smooth.canvas, nullptr, style(3, true), true},
        {aliased.canvas, nullptr, style(3, false), true},
        {aliased.canvas, nullptr, style(9, true), true},
        {aliased.canvas, &noSketchFlags, style(0, true), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CLineDrawerEx::NeedsPathRendering(c.canvas, c.sketch, c.style), c.path)
            << c.style.lineType;
    }
}

TEST(LineDrawer, DashTypesGetMeasuredPatternsOnPlainPens) {
    CLineDrawerEx drawer;
    zopLine dashed(0xFF000000, 3, 0.0005f);
    image::Pen pen = geometry2d::MakeStylePen(dashed);
    drawer.SetupPen(pen, dashed, 1);
    EXPECT_EQ(pen.dashStyle, image::DashStyle::kCustom);
    EXPECT_THAT(pen.dashPattern,
                testing::Pointwise(testing::FloatNear(1e-5f), std::vector<float>{5, 2, 1, 2}));
    EXPECT_EQ(pen.width, 0.5f);

    zopLine hairline(0xFF000000, 3, 0);
    pen = geometry2d::MakeStylePen(hairline);
    drawer.SetupPen(pen, hairline, 1);
    EXPECT_EQ(pen.width, 0.00018f);
    EXPECT_EQ(pen.dashStyle, image::DashStyle::kCustom);

    // The plain drawer keeps its own dash styles below 5 and draws the rest solid.
    geometry2d::CLineDrawer plain;
    pen = geometry2d::MakeStylePen(dashed);
    plain.SetupPen(pen, dashed, 1);
    EXPECT_EQ(pen.dashStyle, image::DashStyle::kDashDot);
    zopLine patterned(0xFF000000, 7, 0.0005f);
    patterned.startCap = 0x14;
    patterned.endCap = 0x11;
    pen = geometry2d::MakeStylePen(patterned);
    plain.SetupPen(pen, patterned, 1);
    EXPECT_EQ(pen.dashStyle, image::DashStyle::kSolid);
    EXPECT_EQ(pen.startCap, image::LineCap::kArrowAnchor);
    EXPECT_EQ(pen.endCap, image::LineCap::kSquareAnchor);
    patterned.startCap = 7;
    EXPECT_EQ(geometry2d::ApplyStylePenSetup(pen, patterned), image::Status::kInvalidParameter);
}

TEST(LineDrawer, PlainDashesAndRenderedDashesFallOnTheSamePlaces) {
    zopLine style(0xFF000000, 3, 0.004f);  // 4 units wide
    geometry2d::LoadLineTypeDefaults(3, style.pattern);
    style.pattern.length = 0.02f;  // a period of 20: the dash 0-10, the dot 13-17
    style.startCap = style.endCap = 0;
    const Vec2 points[] = {{0, 30}, {200, 30}};
    Sheet plain(200, 60), rendered(200, 60);
    rendered.canvas.SetSmoothing(image::SmoothingMode::kAntiAlias);
    CLineDrawerEx drawer;
    drawer.DrawPolyline({plain.canvas, nullptr, style, 1}, points);
    drawer.DrawPolyline({rendered.canvas, nullptr, style, 1}, points);
    int differing = 0;
    for (int x = 0; x < 200; ++x) {
        const bool expected = x % 20 < 10 || (x % 20 >= 13 && x % 20 < 17);
        EXPECT_EQ(plain.bitmap.at(x, 30) != kWhite, expected) << x;
        const image::Argb p = rendered.bitmap.at(x, 30);
        differing += (image::RedOf(p) < 128) != expected;
    }
    EXPECT_LE(differing, 4);  // smoothed edges may round either way
}

TEST(LineDrawer, ContourSetsDrawOuterAndHolesOrOnlyTheEdgesOfOneCode) {
    const zopLine outerStyle(0xFFFF0000, 0, 0.002f);
    const zopLine holeStyle(0xFF0000FF, 0, 0.002f);
    const Vec2 outer[] = {{10, 10}, {110, 10}, {110, 110}, {10, 110}};
    const Vec2 hole[] = {{40, 40}, {80, 40}, {80, 80}, {40, 80}};
    const std::uint32_t outerCodes[] = {1, 2, 1, 2};
    const std::uint32_t holeCodes[] = {2, 2, 2};  // the closing edge has no code: 0
    const geometry2d::Contour contours[] = {{outer, outerCodes}, {hole, holeCodes}};
    CLineDrawerEx drawer;
    Sheet all, coded;
    drawer.DrawContourSet({all.canvas, nullptr, outerStyle, 1}, holeStyle, contours, 0);
    EXPECT_EQ(all.bitmap.at(60, 10), 0xFFFF0000u);
    EXPECT_EQ(all.bitmap.at(40, 60), 0xFF0000FFu);
    drawer.DrawContourSet({coded.canvas, nullptr, outerStyle, 1}, holeStyle, contours, 2);
    EXPECT_EQ(coded.bitmap.at(60, 10), kWhite);        // outer edge 0: code 1
    EXPECT_EQ(coded.bitmap.at(110, 60), 0xFFFF0000u);  // outer edge 1: code 2
    EXPECT_EQ(coded.bitmap.at(10, 60), 0xFFFF0000u);   // the closing edge 3: code 2
    EXPECT_EQ(coded.bitmap.at(60, 80), 0xFF0000FFu);   // hole edge 2
    EXPECT_EQ(coded.bitmap.at(40, 60), kWhite);        // hole closing edge: code 0
}

TEST(LineDrawer, ScaledSegmentsOutsideTheClipAreSkippedByTheRenderer) {
    Sheet sheet;
    sheet.canvas.SetSmoothing(image::SmoothingMode::kAntiAlias);
    sheet.canvas.SetClipPixels(image::RectF{0, 0, 60, 120});
    const zopLine style(0xFF000000, 9, 0.001f);
    CLineDrawerEx drawer;
    drawer.DrawScaledSegment({sheet.canvas, nullptr, style, 2}, {35, 10}, {55, 50});
    EXPECT_EQ(Ink(sheet.bitmap, 0, 0, 120, 120), 0);
    drawer.DrawScaledSegment({sheet.canvas, nullptr, style, 2}, {5, 10}, {50, 10});
    EXPECT_GT(Ink(sheet.bitmap, 10, 15, 60, 25), 0);
    EXPECT_EQ(Ink(sheet.bitmap, 60, 0, 120, 120), 0);
}

TEST(LineDrawer, TheLastReleaseDestroysTheDrawer) {
    static int destroyed = 0;
    struct Counted : geometry2d::CLineDrawer {
        ~Counted() override { ++destroyed; }
    };
    auto* drawer = new Counted;
    drawer->AddRef();
    drawer->AddRef();
    drawer->Release();
    EXPECT_EQ(destroyed, 0);
    drawer->Release();
    EXPECT_EQ(destroyed, 1);
    geometry2d::CLineDrawer::Destroy(nullptr);
}

}  // namespace
