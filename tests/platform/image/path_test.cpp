#include "platform/image/path.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using math::Vec2;

TEST(Path, ArcAnglesAreGeometricAndClockwise) {
    struct Case {
        float start, sweep;
        Vec2 first, last;
    };
    // On an ellipse of radii 2 and 1: the ray at 45 degrees meets it where x equals y.
    const float d = 2 / std::sqrt(5.0f);
    const Case cases[] = {
        {0, 90, {2, 0}, {0, 1}},       // towards +y
        {0, -90, {2, 0}, {0, -1}},     // the other way
        {45, 135, {d, d}, {-2, 0}},    // geometric start
        {180, 360, {-2, 0}, {-2, 0}},  // a whole turn
    };
    for (const Case& c : cases) {
        image::Path path;
        path.AddArc({0, 0}, 2, 1, c.start, c.sweep);
        const auto points = path.Points();
        ASSERT_FALSE(points.empty());
        EXPECT_NEAR(points.front().point.x, c.first.x, 1e-5) << c.start << " " << c.sweep;
        EXPECT_NEAR(points.front().point.y, c.first.y, 1e-5) << c.start << " " << c.sweep;
        EXPECT_NEAR(points.back().point.x, c.last.x, 1e-5) << c.start << " " << c.sweep;
        EXPECT_NEAR(points.back().point.y, c.last.y, 1e-5) << c.start << " " << c.sweep;
    }
}

TEST(Path, FlatteningKeepsTheEllipseWithinTheFlatness) {
    image::Path path;
    path.AddEllipse({10, -5}, 300, 120);
    const image::Path flat = path.Flattened(0.01f);
    ASSERT_GT(flat.Points().size(), 16u);
    for (std::size_t i = 1; i < flat.Points().size(); ++i) {
        const Vec2 a = flat.Points()[i - 1].point, b = flat.Points()[i].point;
        const Vec2 mid = (a + b) * 0.5f - Vec2{10, -5};
        // Quarter-turn Beziers stray by 0.03% of the radius at most, the chords by the flatness.
        const float radial =
            std::sqrt(mid.x * mid.x / (300.0f * 300) + mid.y * mid.y / (120.0f * 120));
        EXPECT_NEAR(radial, 1.0f, 3e-4f + 0.01f / 120);
    }
    EXPECT_EQ(flat.Points().front().type, image::kPathStart);
    EXPECT_TRUE(flat.Points().back().type & image::kPathCloseFlag);
}

TEST(Path, CardinalCurvesPassThroughTheirPointsAndStraightenWithoutTension) {
    const Vec2 points[] = {{0, 0}, {10, 5}, {20, -5}, {30, 0}};
    image::Path curve;
    curve.AddCurve(points, 0.5f);
    ASSERT_EQ(curve.Points().size(), 1u + 3 * 3);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(curve.Points()[static_cast<std::size_t>(3 * i)].point, points[i]);
    }
    image::Path straight;
    straight.AddCurve(points, 0);
    // Without tension the control points sit on the points: the Beziers are the segments.
    EXPECT_EQ(straight.Points()[1].point, points[0]);
    EXPECT_EQ(straight.Points()[2].point, points[1]);

    image::Path closed;
    closed.AddClosedCurve(points, 0.5f);
    EXPECT_EQ(closed.Points().size(), 1u + 4 * 3);
    EXPECT_EQ(closed.Points().back().point, points[0]);
}

TEST(Path, SegmentsContinueTheOpenFigureAndPolygonsStandAlone) {
    image::Path path;
    path.AddLine({0, 0}, {1, 0});
    path.AddLine({2, 0}, {3, 0});  // joined to the first by a line from (1, 0)
    const Vec2 square[] = {{0, 0}, {1, 0}, {1, 1}};
    path.AddPolygon(square);
    path.AddLine({5, 5}, {6, 6});  // after a polygon: a new figure
    std::vector<std::uint8_t> types;
    for (const auto& p : path.Points()) {
        types.push_back(p.type);
    }
    const std::vector<std::uint8_t> expected = {0, 1, 1, 1, 0, 1, 1 | image::kPathCloseFlag, 0, 1};
    EXPECT_EQ(types, expected);
}

TEST(Matrix2D, ComposesInRowVectorOrderAndInverts) {
    const auto m = image::Matrix2D::Rotation(90) * image::Matrix2D::Translation(5, 0);
    const Vec2 p = m.Apply({1, 0});  // turned to (0, 1), then moved
    EXPECT_NEAR(p.x, 5, 1e-6);
    EXPECT_NEAR(p.y, 1, 1e-6);
    const Vec2 back = m.Inverse()->Apply(p);
    EXPECT_NEAR(back.x, 1, 1e-6);
    EXPECT_NEAR(back.y, 0, 1e-6);
    EXPECT_FALSE(image::Matrix2D::Scaling(0, 1).Inverse());
}

}  // namespace
