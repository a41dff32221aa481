#include "engine/geometry/delaunay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using geometry::DelaunayTriangulation;
using geometry::Site2;

double Area(const Site2& a, const Site2& b, const Site2& c) {
    return ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
}

TEST(Delaunay, TrianglesTileTheEnclosingTriangleWithEmptyCircles) {
    // Random sites plus a grid, whose cocircular and collinear sites are the hard case.
    DelaunayTriangulation t({-10, -10}, {40, -10}, {-10, 40});
    std::mt19937 random(5);
    std::uniform_real_distribution<double> coordinate(0, 10);
    int inserted = 0;
    for (int i = 0; i < 150; ++i) {
        inserted += t.Insert({coordinate(random), coordinate(random)}) ? 1 : 0;
    }
    for (int x = 0; x <= 10; x += 2) {
        for (int y = 0; y <= 10; y += 2) {
            inserted += t.Insert({double(x), double(y)}) ? 1 : 0;
        }
    }
    EXPECT_EQ(inserted, 186);
    EXPECT_FALSE(t.Insert({4, 4}));      // already there
    EXPECT_FALSE(t.Insert({100, 100}));  // outside
    EXPECT_FALSE(t.Insert({NAN, 1}));

    const auto faces = t.Faces();
    const auto& s = t.sites();
    ASSERT_EQ(s.size(), 189u);
    // Euler: a triangulated triangle with n inner sites has 2 n + 1 triangles.
    EXPECT_EQ(faces.size(), 2 * 186u + 1);
    double total = 0;
    for (const auto& f : faces) {
        ASSERT_EQ(f.size(), 3u);
        const Site2 &a = s[f[0]], &b = s[f[1]], &c = s[f[2]];
        const double area = Area(a, b, c);
        EXPECT_GT(area, 0);
        total += area;
        // No site lies clearly inside the circumcircle.
        const double d = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
        const double ux =
            ((a.x * a.x + a.y * a.y) * (b.y - c.y) + (b.x * b.x + b.y * b.y) * (c.y - a.y) +
             (c.x * c.x + c.y * c.y) * (a.y - b.y)) /
            d;
        const double uy =
            ((a.x * a.x + a.y * a.y) * (c.x - b.x) + (b.x * b.x + b.y * b.y) * (a.x - c.x) +
             (c.x * c.x + c.y * c.y) * (b.x - a.x)) /
            d;
        const double r = std::hypot(a.x - ux, a.y - uy);
        for (std::size_t k = 3; k < s.size(); ++k) {
            EXPECT_GE(std::hypot(s[k].x - ux, s[k].y - uy), r * (1 - 1e-9))
                << "site " << k << " in the circle of " << f[0] << " " << f[1] << " " << f[2];
        }
    }
    EXPECT_NEAR(total, 50.0 * 50.0 / 2, 1e-6);
}

}  // namespace
