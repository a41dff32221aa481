#include "geometry2d/point_array_pool.h"
#include "geometry2d/shape_elements.h"

#include <gtest/gtest.h>

namespace {

using geometry2d::PointArrayPool;

TEST(PointArrayPool, ReleasedArraysAreReusedAndLiveOnesNeverShared) {
    PointArrayPool pool;
    const auto a = pool.Acquire(8);
    const auto b = pool.Acquire(8);
    EXPECT_NE(a.points.data(), b.points.data());
    a.points[0] = {1, 2};
    pool.Release(a.entry);
    const auto c = pool.Acquire(3);  // smaller: the released array again
    EXPECT_EQ(c.points.data(), a.points.data());
    EXPECT_EQ(c.points.size(), 3u);
    pool.Release(c.entry);
    pool.Release(c.entry);             // twice: ignored
    const auto d = pool.Acquire(100);  // larger: the same entry, grown, points kept
    EXPECT_EQ(d.entry, a.entry);
    EXPECT_EQ(d.points[0], (math::Vec2{1, 2}));
    EXPECT_EQ(pool.EntryCount(), 2u);
    EXPECT_NE(pool.Acquire(1).entry, d.entry);
}

int Ink(const image::Bitmap& bitmap) {
    return static_cast<int>(std::count_if(bitmap.pixels.begin(), bitmap.pixels.end(),
                                          [](image::Argb p) { return p != 0xFFFFFFFF; }));
}

TEST(ArcElement, FullEllipsesIgnoreStartAndSweepAndScaleWithTheDrawing) {
    auto draw = [](const geometry2d::ArcElement& arc, float scale) {
        image::Bitmap bitmap(100, 100, 0xFFFFFFFF);
        image::Canvas canvas(bitmap);
        image::Pen pen;
        pen.width = 2;
        arc.Draw(canvas, pen, scale);
        EXPECT_EQ(canvas.WorldTransform(), image::Matrix2D{});
        return bitmap;
    };
    geometry2d::ArcElement arc;
    arc.centre = {25, 25};
    arc.radiusX = 15;
    arc.radiusY = 8;
    arc.rotation = 0.5f;
    arc.startAngle = 1;
    arc.sweepAngle = 0.5f;
    const image::Bitmap part = draw(arc, 2);
    arc.fullEllipse = true;
    const image::Bitmap whole = draw(arc, 2);
    arc.startAngle = 0;
    arc.sweepAngle = 6.2831855f;
    arc.fullEllipse = false;
    EXPECT_EQ(draw(arc, 2).pixels, whole.pixels);
    EXPECT_GT(Ink(whole), 4 * Ink(part));
    // At scale 2 the ellipse spans the centre 50 +- 30 turned: nothing beyond radius 31.
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            if (whole.at(x, y) != 0xFFFFFFFF) {
                EXPECT_LE(std::hypot(x + 0.5 - 50, y + 0.5 - 50), 32);
            }
        }
    }
}

TEST(CurveElement, SmoothCurvesTakeTensionHalfAndStraightOnesNone) {
    geometry2d::CurveElement curve;
    curve.points = {{0, 0}, {10, 10}, {20, 0}, {30, 10}};
    curve.tension = 0.9f;
    curve.kind = geometry2d::CurveKind::kSmooth;
    image::Path smooth;
    curve.AddToPath(smooth, 1);
    image::Path expected;
    expected.AddCurve(curve.points, 0.5f);
    ASSERT_EQ(smooth.Points().size(), expected.Points().size());
    for (std::size_t i = 0; i < expected.Points().size(); ++i) {
        EXPECT_EQ(smooth.Points()[i].point, expected.Points()[i].point);
    }
    curve.kind = geometry2d::CurveKind::kStraight;
    curve.closed = true;
    image::Path straight;
    curve.AddToPath(straight, 2);
    ASSERT_EQ(straight.Points().size(), 4u);
    EXPECT_EQ(straight.Points()[3].point, (math::Vec2{60, 20}));
    EXPECT_TRUE(straight.Points()[3].type & image::kPathCloseFlag);

    EXPECT_EQ(*curve.GetCurvePoint(-1, true), (math::Vec2{30, 10}));
    EXPECT_EQ(curve.GetCurvePoint(4, false), nullptr);
}

}  // namespace
