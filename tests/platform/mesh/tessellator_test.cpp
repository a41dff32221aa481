// Polygon tessellation.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/mesh/tessellator.h"

namespace mesh {
namespace {

double SignedArea(const std::vector<TessPoint>& points, const std::vector<std::uint32_t>& loop) {
    double sum = 0;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const TessPoint& a = points[loop[i]];
        const TessPoint& b = points[loop[(i + 1) % loop.size()]];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum / 2;
}

double TriangleArea(const std::vector<TessPoint>& points, const Tessellation& t) {
    double area = 0;
    for (std::size_t i = 0; i < t.triangles.size(); i += 3) {
        area +=
            std::fabs(SignedArea(points, {t.triangles[i], t.triangles[i + 1], t.triangles[i + 2]}));
    }
    return area;
}

// A 4 x 4 square (points 0-3, counter-clockwise) around a 2 x 2 hole (points 4-7).
const std::vector<TessPoint> kSquareWithHole = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0},
                                                {1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}};

TEST(Tessellator, SquareWithAHoleGivesEightTrianglesWhicheverWayTheHoleRuns) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> hole;
        WindingRule rule;
    };
    const Case cases[] = {
        {"hole clockwise, odd rule", {4, 7, 6, 5}, WindingRule::Odd},
        {"hole counter-clockwise, odd rule", {4, 5, 6, 7}, WindingRule::Odd},
        {"hole clockwise, positive rule", {4, 7, 6, 5}, WindingRule::Positive},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::vector<std::uint32_t>> contours = {{0, 1, 2, 3}, c.hole};
        std::string error;
        const auto result = Tessellate(kSquareWithHole, contours, {c.rule, 1e-5}, &error);
        ASSERT_TRUE(result) << error;
        EXPECT_EQ(result->triangles.size(), 24u);
        EXPECT_TRUE(result->combined.empty());
        EXPECT_DOUBLE_EQ(TriangleArea(kSquareWithHole, *result), 12.0);
    }
    // Under the non-zero rule a hole wound like its outline is filled instead.
    const std::vector<std::vector<std::uint32_t>> sameWay = {{0, 1, 2, 3}, {4, 5, 6, 7}};
    const auto filled = Tessellate(kSquareWithHole, sameWay, {WindingRule::NonZero});
    ASSERT_TRUE(filled);
    EXPECT_DOUBLE_EQ(TriangleArea(kSquareWithHole, *filled), 16.0);
}

TEST(Tessellator, BoundaryLoopsRunCounterClockwiseAroundFilledRegions) {
    TessellationOptions options{WindingRule::NonZero};
    options.normal = TessPoint{0, 0, 1};
    options.boundaryOnly = true;
    // Given clockwise, with the hole counter-clockwise.
    const std::vector<std::vector<std::uint32_t>> contours = {{0, 3, 2, 1}, {4, 5, 6, 7}};
    const auto result = Tessellate(kSquareWithHole, contours, options);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->loops.size(), 2u);
    double areas[2] = {SignedArea(kSquareWithHole, result->loops[0]),
                       SignedArea(kSquareWithHole, result->loops[1])};
    std::sort(areas, areas + 2);
    EXPECT_DOUBLE_EQ(areas[0], -4.0);  // the hole
    EXPECT_DOUBLE_EQ(areas[1], 16.0);  // the outline
}

TEST(Tessellator, CrossingEdgesMakeCombinedVerticesWithWeights) {
    // A bow-tie outline crossing itself at (1, 1).
    const std::vector<TessPoint> points = {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}};
    const std::vector<std::vector<std::uint32_t>> contours = {{0, 1, 2, 3}};
    const auto result = Tessellate(points, contours, {WindingRule::NonZero});
    ASSERT_TRUE(result);
    ASSERT_EQ(result->combined.size(), 1u);
    const CombinedVertex& crossing = result->combined[0];
    EXPECT_DOUBLE_EQ(crossing.position.x, 1.0);
    EXPECT_DOUBLE_EQ(crossing.position.y, 1.0);
    float total = 0;
    double blendedX = 0;
    for (int i = 0; i < 4; ++i) {
        if (crossing.sources[i] == kNoSource) {
            EXPECT_EQ(crossing.weights[i], 0.0f);
            continue;
        }
        ASSERT_LT(crossing.sources[i], points.size());
        total += crossing.weights[i];
        blendedX += crossing.weights[i] * points[crossing.sources[i]].x;
    }
    EXPECT_NEAR(total, 1.0f, 1e-6f);
    EXPECT_NEAR(blendedX, 1.0, 1e-6);
    EXPECT_EQ(result->triangles.size(), 6u);
    for (std::uint32_t id : result->triangles) {
        EXPECT_LT(id, points.size() + result->combined.size());
    }
}

TEST(Tessellator, CoincidentPointsMergeWithTheMissingSourcesWeighingNothing) {
    // Two triangles touching at (2, 2), given as two different points.
    const std::vector<TessPoint> points = {{0, 0, 0}, {2, 2, 0}, {0, 4, 0},
                                           {4, 4, 0}, {2, 2, 0}, {4, 0, 0}};
    const std::vector<std::vector<std::uint32_t>> contours = {{0, 1, 2}, {3, 4, 5}};
    const auto result = Tessellate(points, contours, {WindingRule::NonZero});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->triangles.size(), 6u);
    ASSERT_EQ(result->combined.size(), 1u);
    const CombinedVertex& merged = result->combined[0];
    int present = 0;
    for (int i = 0; i < 4; ++i) {
        if (merged.sources[i] == kNoSource) {
            EXPECT_EQ(merged.weights[i], 0.0f);
        } else {
            EXPECT_TRUE(merged.sources[i] == 1 || merged.sources[i] == 4);
            ++present;
        }
    }
    EXPECT_EQ(present, 2);
}

TEST(Tessellator, RefusesBadInputAndSkipsShortContours) {
    const std::vector<std::vector<std::uint32_t>> outside = {{0, 1, 9}};
    std::string error;
    EXPECT_FALSE(Tessellate(kSquareWithHole, outside, {}, &error));
    EXPECT_NE(error.find("does not exist"), std::string::npos);
    std::vector<TessPoint> broken = kSquareWithHole;
    broken[2].x = std::nan("");
    const std::vector<std::vector<std::uint32_t>> square = {{0, 1, 2, 3}};
    EXPECT_FALSE(Tessellate(broken, square, {}, &error));
    const std::vector<std::vector<std::uint32_t>> withShort = {{0, 1, 2, 3}, {4, 5}};
    const auto result = Tessellate(kSquareWithHole, withShort, {});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->triangles.size(), 6u);
}

}  // namespace
}  // namespace mesh
