#include "geometry2d/poly2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using geometry2d::CPoly2D;
using geometry2d::HitCode;
using math::Vec2;

// Winding number by the half-open crossing rule, in double precision.
int BruteWinding(const std::vector<Vec2>& polygon, Vec2 p) {
    int winding = 0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Vec2 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        const double side =
            (double{b.x} - a.x) * (double{p.y} - a.y) - (double{p.x} - a.x) * (double{b.y} - a.y);
        if (a.y <= p.y && b.y > p.y && side > 0) {
            ++winding;
        } else if (a.y > p.y && b.y <= p.y && side < 0) {
            --winding;
        }
    }
    return winding;
}

double BruteSegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    // Sampled along the segment, then refined around the best sample.
    double best = 1e30;
    for (int i = 0; i <= 2000; ++i) {
        const double t = i / 2000.0;
        const double x = a.x + (b.x - a.x) * t - p.x, y = a.y + (b.y - a.y) * t - p.y;
        best = std::min(best, std::sqrt(x * x + y * y));
    }
    return best;
}

struct RandomPolygons {
    std::mt19937 random{20261228};
    std::uniform_real_distribution<float> coordinate{0, 100};

    std::vector<Vec2> Polygon() {
        std::vector<Vec2> points(std::uniform_int_distribution<int>(3, 12)(random));
        for (Vec2& p : points) {
            p = Point();
        }
        return points;
    }
    Vec2 Point() { return {coordinate(random), coordinate(random)}; }
};

TEST(Poly2D, ContainmentAgreesWithTheWindingNumberOnRandomPolygons) {
    RandomPolygons random;
    int inside = 0, checked = 0;
    for (int round = 0; round < 300; ++round) {
        const std::vector<Vec2> points = random.Polygon();
        const CPoly2D polygon(points, false);
        for (int q = 0; q < 40; ++q) {
            const Vec2 p = random.Point();
            float boundaryDistance = 1e-3f;
            if (polygon.UpdateNearestDistance(nullptr, p, boundaryDistance)) {
                continue;  // on the boundary either answer is right
            }
            const bool expected = BruteWinding(points, p) != 0;
            EXPECT_EQ(polygon.IsInside(p), expected) << "round " << round << " query " << q;
            inside += expected;
            ++checked;
        }
    }
    EXPECT_GT(inside, checked / 10);  // the sample reaches both answers
}

TEST(Poly2D, NearestEdgeAndPointAgreeWithBruteForce) {
    RandomPolygons random;
    for (int round = 0; round < 100; ++round) {
        const std::vector<Vec2> points = random.Polygon();
        CPoly2D polygon(points, true);
        polygon.SetClosed(round % 2 == 0);
        const Vec2 p = random.Point();
        const auto edge = polygon.FindNearestEdge(p, 1000);
        ASSERT_TRUE(edge);
        const std::size_t edges = polygon.IsClosedPolygon() ? points.size() : points.size() - 1;
        double best = 1e30;
        for (std::size_t i = 0; i < edges; ++i) {
            best =
                std::min(best, BruteSegmentDistance(p, points[i], points[(i + 1) % points.size()]));
        }
        EXPECT_NEAR(edge->distance, best, 0.05) << round;
        const auto e = static_cast<std::size_t>(edge->index);
        EXPECT_NEAR(BruteSegmentDistance(p, points[e], points[(e + 1) % points.size()]),
                    edge->distance, 0.05);
        float distance = 1e9f;
        EXPECT_TRUE(polygon.UpdateNearestDistance(nullptr, p, distance));
        EXPECT_FLOAT_EQ(distance, edge->distance);

        int nearest = 0;
        for (std::size_t i = 1; i < points.size(); ++i) {
            if (geometry2d::Distance2Squared(p, points[i]) <
                geometry2d::Distance2Squared(p, points[static_cast<std::size_t>(nearest)])) {
                nearest = static_cast<int>(i);
            }
        }
        EXPECT_EQ(polygon.FindNearestPoint(p, 1000), nearest);
    }
}

TEST(Poly2D, SegmentIntersectionsAgreeWithOrientationTests) {
    RandomPolygons random;
    auto orient = [](Vec2 a, Vec2 b, Vec2 c) {
        return (double{b.x} - a.x) * (double{c.y} - a.y) -
               (double{b.y} - a.y) * (double{c.x} - a.x);
    };
    int crossings = 0;
    for (int round = 0; round < 5000; ++round) {
        const Vec2 a1 = random.Point(), a2 = random.Point(), b1 = random.Point(),
                   b2 = random.Point();
        const double o1 = orient(a1, a2, b1), o2 = orient(a1, a2, b2);
        const double o3 = orient(b1, b2, a1), o4 = orient(b1, b2, a2);
        if (std::min({std::abs(o1), std::abs(o2), std::abs(o3), std::abs(o4)}) < 1e-2) {
            continue;  // too close to call
        }
        const bool expected = (o1 > 0) != (o2 > 0) && (o3 > 0) != (o4 > 0);
        const auto hit = geometry2d::IntersectSegments(a1, a2, b1, b2, 0);
        ASSERT_EQ(hit.has_value(), expected) << round;
        if (hit) {
            ++crossings;
            EXPECT_NEAR(orient(a1, a2, *hit), 0, 1e-1);
            EXPECT_NEAR(orient(b1, b2, *hit), 0, 1e-1);
        }
    }
    EXPECT_GT(crossings, 500);
    EXPECT_FALSE(geometry2d::IntersectLines({0, 0}, {1, 1}, {0, 1}, {2, 3}));  // parallel
}

TEST(Poly2D, LengthsCountTheClosingEdgeOnlyForClosedPolygons) {
    const std::vector<Vec2> square = {{0, 0}, {3, 0}, {3, 4}, {0, 4}};
    struct Case {
        bool closed;
        std::size_t upTo;
        float length;
    };
    const Case cases[] = {{true, 0, 0},   {true, 2, 7},   {true, 3, 10}, {true, 4, 14},
                          {false, 4, 10}, {false, 9, 10}, {true, 9, 14}};
    for (const Case& c : cases) {
        CPoly2D polygon(square, true);
        polygon.SetClosed(c.closed);
        EXPECT_FLOAT_EQ(polygon.GetLengthUpTo(c.upTo), c.length) << c.closed << " " << c.upTo;
    }
    CPoly2D twoPoints(std::vector<Vec2>{{0, 0}, {5, 0}});
    EXPECT_FALSE(twoPoints.IsClosedPolygon());  // closed flag, but only a line
    EXPECT_FLOAT_EQ(twoPoints.GetLength(), 5);
}

TEST(Poly2D, HitTestCodesPreferVerticesThenInsideThenEdges) {
    const CPoly2D square(std::vector<Vec2>{{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    struct Case {
        Vec2 point;
        HitCode code;
        int index;
    };
    const Case cases[] = {
        {{10.5f, 10.5f}, HitCode::kVertex, 2}, {{5, 5}, HitCode::kInside, -1},
        {{5, -0.5f}, HitCode::kEdge, 0},       {{-0.5f, 5}, HitCode::kEdge, 3},
        {{5, -3}, HitCode::kNone, -1},         {{30, 30}, HitCode::kNone, -1},
    };
    for (const Case& c : cases) {
        int index = -1;
        EXPECT_EQ(square.HitTestCode(c.point, 1, &index), c.code) << c.point.x << "," << c.point.y;
        EXPECT_EQ(index, c.index);
    }
    EXPECT_EQ(square.FindNearestPoint({5, 5}, 1), -1);
    const math::Mat4 moved = [] {
        math::Mat4 m;
        m.m[3][0] = 100;
        return m;
    }();
    EXPECT_TRUE(square.HitTest(&moved, {105, 0.5f}, 1));
    EXPECT_FALSE(square.HitTest(nullptr, {105, 0.5f}, 1));
}

// Exposes the cache flag that every change of the points clears.
struct ObservedPoly : CPoly2D {
    using CPoly2D::CPoly2D;
    bool CacheValid() const { return cacheValid_; }
};

TEST(Poly2D, EditsDropTheCacheAndLeaveAWrappedArrayAlone) {
    std::vector<Vec2> caller = {{0, 0}, {4, 0}, {4, 3}};
    ObservedPoly polygon(std::span<const Vec2>(caller), false);
    EXPECT_FLOAT_EQ(polygon.GetLength(), 12);
    EXPECT_TRUE(polygon.CacheValid());
    EXPECT_TRUE(polygon.SetPoint(1, {4, 0}));  // equal: nothing changes
    EXPECT_TRUE(polygon.CacheValid());
    EXPECT_FALSE(polygon.OwnsPoints());
    EXPECT_TRUE(polygon.SetPoint(1, {8, 0}));
    EXPECT_FALSE(polygon.CacheValid());
    EXPECT_TRUE(polygon.OwnsPoints());
    EXPECT_EQ(caller[1], (Vec2{4, 0}));  // the caller's array is never written
    EXPECT_FALSE(polygon.SetPoint(3, {1, 1}));
    EXPECT_FALSE(polygon.RemovePoint(3));
    EXPECT_TRUE(polygon.AddPointIfNewOrFirst({1, 1}));
    EXPECT_FALSE(polygon.AddPointIfNewOrFirst({1, 1}));
    EXPECT_FALSE(polygon.AddPointIfNewOrFirst({0, 0}));
    EXPECT_EQ(polygon.GetPointCount(), 4u);
}

TEST(Poly2D, OffsetContoursKeepTheirDistanceFromEveryEdge) {
    CPoly2D square(std::vector<Vec2>{{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    const CPoly2D grown = square.OffsetContourCopy(-1);  // left normals point inwards here
    const Vec2 expected[] = {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(grown.GetPoint(i).x, expected[i].x, 1e-5);
        EXPECT_NEAR(grown.GetPoint(i).y, expected[i].y, 1e-5);
    }
    EXPECT_EQ(square.GetPoint(0), (Vec2{0, 0}));
    CPoly2D open(std::vector<Vec2>{{0, 0}, {10, 0}});
    open.SetClosed(false);
    open.OffsetContour(2);
    EXPECT_EQ(open.GetPoint(0), (Vec2{0, 2}));
    EXPECT_EQ(open.GetPoint(1), (Vec2{10, 2}));
}

TEST(Poly2D, OnlyClosedPolygonsFill) {
    image::Bitmap bitmap(20, 20, 0xFFFFFFFF);
    image::Canvas canvas(bitmap);
    CPoly2D line(std::vector<Vec2>{{2, 2}, {18, 18}});
    line.Fill(canvas, 0xFF000000, 1);
    EXPECT_EQ(std::count(bitmap.pixels.begin(), bitmap.pixels.end(), 0xFF000000u), 0);
    CPoly2D square(std::vector<Vec2>{{1, 1}, {5, 1}, {5, 5}, {1, 5}});
    square.Fill(canvas, 0xFF000000, 2);  // scaled to 2..10
    EXPECT_EQ(std::count(bitmap.pixels.begin(), bitmap.pixels.end(), 0xFF000000u), 64);
}

}  // namespace
