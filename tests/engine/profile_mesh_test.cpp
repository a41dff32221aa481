#include "engine/geometry/profile_mesh.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace {

// A record built from contours of x, y pairs, with optional per-point edge data.
struct Shape {
    std::vector<std::vector<float>> contours;
    std::vector<float> points;
    std::vector<std::uint32_t> counts;
    std::vector<std::uintptr_t> edgeData;
    std::vector<std::uintptr_t> vertexData;

    GeometryPart Part(std::uintptr_t edgeBase = 0) {
        points.clear();
        counts.clear();
        edgeData.clear();
        for (const auto& c : contours) {
            points.insert(points.end(), c.begin(), c.end());
            counts.push_back(static_cast<std::uint32_t>(c.size() / 2));
        }
        for (std::size_t i = 0; i < points.size() / 2; ++i)
            edgeData.push_back(edgeBase + i);
        GeometryPart g;
        g.points = points.data();
        g.contourCount = static_cast<std::uint32_t>(counts.size());
        g.pointCounts = counts.data();
        g.edgeData = edgeBase ? edgeData.data() : nullptr;
        g.vertexData = vertexData.empty() ? nullptr : vertexData.data();
        return g;
    }
};

std::vector<float> Square(float x0, float y0, float x1, float y1, bool ccw = true) {
    if (ccw)
        return {x0, y0, x1, y0, x1, y1, x0, y1};
    return {x0, y0, x0, y1, x1, y1, x1, y0};
}

double ContourArea(const GeometryPart& g, std::uint32_t c, std::uint32_t first) {
    double sum = 0.0;
    const std::uint32_t n = g.pointCounts[c];
    for (std::uint32_t i = 0; i < n; ++i) {
        const float* p = g.points + 2 * (first + i);
        const float* q = g.points + 2 * (first + (i + 1) % n);
        sum += double{p[0]} * q[1] - double{q[0]} * p[1];
    }
    return 0.5 * sum;
}

double TotalArea(const GeometryPart* parts, std::uint32_t count) {
    double total = 0.0;
    for (std::uint32_t r = 0; r < count; ++r) {
        std::uint32_t first = 0;
        for (std::uint32_t c = 0; c < parts[r].contourCount; ++c) {
            total += ContourArea(parts[r], c, first);
            first += parts[r].pointCounts[c];
        }
    }
    return total;
}

struct Result {
    GeometryPart* parts = nullptr;
    std::uint32_t count = 0;
    ~Result() {
        if (parts)
            FreeGeometryParts(&parts, count);
    }
};

TEST(ProfileMesh, RejectsBadArgumentsAndClearsOutputs) {
    Shape s{{Square(0, 0, 1, 1)}};
    GeometryPart a = s.Part();
    GeometryPart* out = reinterpret_cast<GeometryPart*>(&s);
    std::uint32_t count = 7;
    EXPECT_EQ(BuildProfileMesh(nullptr, 1, nullptr, 0, nullptr, &out, &count, 0.0f),
              base::kInvalidArg);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(BuildProfileMesh(&a, 0, nullptr, 0, nullptr, &out, &count, 0.0f), base::kInvalidArg);
    EXPECT_EQ(BuildProfileMesh(&a, 1, nullptr, 0, nullptr, nullptr, &count, 0.0f),
              base::kInvalidArg);
    EXPECT_EQ(BuildProfileMesh(&a, 1, nullptr, 0, nullptr, &out, nullptr, 0.0f), base::kInvalidArg);

    // A null set B with a count is no set B.
    Result r;
    ASSERT_EQ(BuildProfileMesh(&a, 1, nullptr, 5, nullptr, &r.parts, &r.count, -1e-5f), base::kOk);
    ASSERT_EQ(r.count, 1u);
    EXPECT_NEAR(TotalArea(r.parts, r.count), 1.0, 1e-5);
}

TEST(ProfileMesh, DegenerateInputGivesEmptyResult) {
    struct Case {
        const char* name;
        std::vector<std::vector<float>> a, b;
    };
    const std::vector<Case> cases = {
        {"vertical outline", {{1, 0, 1, 1, 1, 2}}, {}},
        {"two points", {{0, 0, 1, 1}}, {}},
        {"B far away", {Square(0, 0, 1, 1)}, {Square(5, 5, 6, 6)}},
        {"B inside the hole",
         {Square(0, 0, 10, 10), Square(2, 2, 8, 8, false)},
         {Square(3, 3, 7, 7)}},
    };
    for (const Case& c : cases) {
        Shape a{c.a}, b{c.b};
        GeometryPart ga = a.Part(), gb = b.Part();
        Result r;
        EXPECT_EQ(BuildProfileMesh(&ga, 1, c.b.empty() ? nullptr : &gb, 1, nullptr, &r.parts,
                                   &r.count, -1e-5f),
                  base::kOk)
            << c.name;
        EXPECT_EQ(r.count, 0u) << c.name;
        EXPECT_EQ(r.parts, nullptr) << c.name;
    }
}

TEST(ProfileMesh, HoledSquareClippedByLargerSquareKeepsItsHole) {
    for (bool holeCcw : {false, true}) {
        Shape a{{Square(0, 0, 10, 10), Square(3, 3, 7, 7, holeCcw)}};
        Shape b{{Square(-5, -5, 15, 15)}};
        GeometryPart ga = a.Part(100), gb = b.Part(200);
        Result r;
        ASSERT_EQ(BuildProfileMesh(&ga, 1, &gb, 1, nullptr, &r.parts, &r.count, -1e-5f), base::kOk);
        ASSERT_EQ(r.count, 1u);
        const GeometryPart& g = r.parts[0];
        ASSERT_EQ(g.contourCount, 2u);
        EXPECT_EQ(g.pointCounts[0], 4u);
        EXPECT_EQ(g.pointCounts[1], 4u);
        EXPECT_NEAR(ContourArea(g, 0, 0), 100.0, 1e-3);
        EXPECT_NEAR(ContourArea(g, 1, 4), -16.0, 1e-3);
        for (std::uint32_t i = 0; i < 8; ++i) {
            EXPECT_GE(g.edgeData[i], 100u);  // edges come from A's own record
            EXPECT_LT(g.edgeData[i], 108u);
        }
    }
}

// Set A alone: expects one record with a single outline of `points` points and `area`.
void ExpectSingleOutline(std::vector<GeometryPart> parts, std::uint32_t points, double area) {
    Result r;
    ASSERT_EQ(BuildProfileMesh(parts.data(), static_cast<std::uint32_t>(parts.size()), nullptr, 0,
                               nullptr, &r.parts, &r.count, -1e-5f),
              base::kOk);
    ASSERT_EQ(r.count, 1u);
    EXPECT_EQ(r.parts[0].contourCount, 1u);
    if (points) {
        EXPECT_EQ(r.parts[0].pointCounts[0], points);
    }
    EXPECT_NEAR(TotalArea(r.parts, r.count), area, 1e-4);
}

TEST(ProfileMesh, UnionOfSetAAndWeldingWithinTolerance) {
    // Identical squares fuse into one; overlapping ones give their union as one outline.
    Shape s1{{Square(0, 0, 2, 2)}}, s2{{Square(0, 0, 2, 2)}}, s3{{Square(1, 1, 3, 3)}};
    ExpectSingleOutline({s1.Part(), s2.Part()}, 4, 4.0);
    ExpectSingleOutline({s1.Part(), s3.Part()}, 8, 7.0);

    // A corner a little off the neighbour's edge still splits it; the seam disappears.
    Shape left{{Square(0, 0, 1, 1)}}, right{{{1.000004f, 0, 2, 0, 2, 1, 1.000004f, 1}}};
    ExpectSingleOutline({left.Part(), right.Part()}, 0, 2.0);
}

// Vertex data points at (u, v) pairs; new points get u, v interpolated into a shared buffer.
struct UvBuffer {
    float pairs[64][2] = {};
    int used = 0;
};

void CombineUv(const CombineBlock* b, std::uintptr_t* out) {
    auto* buffer = reinterpret_cast<UvBuffer*>(b->userWord);
    if (!b->vertexData0 || !b->vertexData1 || buffer->used == 64) {
        *out = 0;
        return;
    }
    const auto* p = reinterpret_cast<const float*>(b->vertexData0);
    const auto* q = reinterpret_cast<const float*>(b->vertexData1);
    float* n = buffer->pairs[buffer->used++];
    n[0] = b->weight0 * p[0] + b->weight1 * q[0];
    n[1] = b->weight0 * p[1] + b->weight1 * q[1];
    *out = reinterpret_cast<std::uintptr_t>(n);
}

TEST(ProfileMesh, NewPointsGetInterpolatedTextureCoordinates) {
    UvBuffer buffer;
    float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Shape a{{Square(0, 0, 4, 4)}};
    for (auto& p : uv)
        a.vertexData.push_back(reinterpret_cast<std::uintptr_t>(p));
    // B's corner (2, 0) lies on A's bottom edge, its top edge crosses A's right edge at (4, 3),
    // and its bottom edge overlaps A's.
    Shape b{{Square(2, 0, 6, 3)}};
    GeometryPart ga = a.Part(100), gb = b.Part(200);
    ga.userWord = reinterpret_cast<std::uintptr_t>(&buffer);
    Result r;
    ASSERT_EQ(BuildProfileMesh(&ga, 1, &gb, 1, CombineUv, &r.parts, &r.count, -1e-5f), base::kOk);
    ASSERT_EQ(r.count, 1u);
    const GeometryPart& g = r.parts[0];
    ASSERT_EQ(g.pointCounts[0], 4u);
    EXPECT_EQ(g.userWord, ga.userWord);
    EXPECT_NEAR(ContourArea(g, 0, 0), 6.0, 1e-4);
    int checked = 0;
    for (std::uint32_t i = 0; i < 4; ++i) {
        const float x = g.points[2 * i], y = g.points[2 * i + 1];
        if (x == 2.0f && y == 2.0f)
            continue;
        const auto* t = reinterpret_cast<const float*>(g.vertexData[i]);
        const bool onA = (x == 4.0f || y == 0.0f);
        if (!onA)
            continue;
        ASSERT_NE(t, nullptr) << x << "," << y;
        EXPECT_NEAR(t[0], x / 4.0f, 1e-5f);
        EXPECT_NEAR(t[1], y / 4.0f, 1e-5f);
        ++checked;
    }
    EXPECT_EQ(checked, 3);  // (2, 0), (4, 0), (4, 3)
    EXPECT_EQ(buffer.used >= 2, true);
    // The overlapped bottom edge keeps A's edge data.
    for (std::uint32_t i = 0; i < 4; ++i) {
        if (g.points[2 * i + 1] == 0.0f && g.points[2 * i] == 2.0f) {
            EXPECT_EQ(g.edgeData[i], 100u);
        }
    }
}

// Every way in which an edge can overlap one already added: a 4 x 1 strip with a second strip
// below it whose top edge runs along the strip's bottom edge. The union is one outline; each
// output edge carries the edge data of an input edge it lies on, and each output point the
// texture pair (x, y) / 8 interpolated along its record's edges.
TEST(ProfileMesh, CollinearOverlapsOfEveryKindFuse) {
    const struct {
        float x0, x1;
        const char* kind;
    } cases[] = {
        {0, 4, "same span"},
        {2, 6, "starts on it, runs past"},
        {-2, 2, "starts before it"},
        {1, 3, "inside it"},
        {-1, 5, "around it"},
        {0, 2, "shared start, shorter"},
        {0, 6, "shared start, longer"},
        {2, 4, "shared end, shorter"},
        {-2, 4, "shared end, longer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        UvBuffer buffer;
        Shape top{{Square(0, 0, 4, 1)}}, bottom{{Square(c.x0, -1, c.x1, 0)}};
        std::vector<std::array<float, 2>> pairs;
        pairs.reserve(8);
        for (Shape* shape : {&top, &bottom}) {
            for (std::size_t i = 0; i < 4; ++i) {
                const float* p = shape->contours[0].data() + 2 * i;
                pairs.push_back({p[0] / 8, p[1] / 8});
                shape->vertexData.push_back(reinterpret_cast<std::uintptr_t>(pairs.back().data()));
            }
        }
        GeometryPart set[2] = {top.Part(100), bottom.Part(200)};
        set[0].userWord = set[1].userWord = reinterpret_cast<std::uintptr_t>(&buffer);
        Result r;
        ASSERT_EQ(BuildProfileMesh(set, 2, nullptr, 0, CombineUv, &r.parts, &r.count, -1e-5f),
                  base::kOk);
        ASSERT_EQ(r.count, 1u);
        const GeometryPart& g = r.parts[0];
        ASSERT_EQ(g.contourCount, 1u);
        EXPECT_NEAR(ContourArea(g, 0, 0), 4.0 + (c.x1 - c.x0), 1e-4);
        const std::uint32_t n = g.pointCounts[0];
        for (std::uint32_t i = 0; i < n; ++i) {
            const float x = g.points[2 * i], y = g.points[2 * i + 1];
            const auto* uv = reinterpret_cast<const float*>(g.vertexData[i]);
            ASSERT_NE(uv, nullptr) << x << "," << y;
            EXPECT_NEAR(uv[0], x / 8, 1e-6f) << x << "," << y;
            EXPECT_NEAR(uv[1], y / 8, 1e-6f) << x << "," << y;
            // The edge from this point to the next lies on the input edge its data names.
            const float mx = (x + g.points[2 * ((i + 1) % n)]) / 2;
            const float my = (y + g.points[2 * ((i + 1) % n) + 1]) / 2;
            const std::uintptr_t data = g.edgeData[i];
            ASSERT_TRUE((data >= 100 && data < 104) || (data >= 200 && data < 204)) << data;
            const Shape& source = data < 200 ? top : bottom;
            const std::size_t k = data % 100;
            const float* a = source.contours[0].data() + 2 * k;
            const float* b = source.contours[0].data() + 2 * ((k + 1) % 4);
            const float cross = (b[0] - a[0]) * (my - a[1]) - (b[1] - a[1]) * (mx - a[0]);
            EXPECT_NEAR(cross, 0.0f, 1e-5f) << "edge from " << x << "," << y;
            EXPECT_GE(mx, std::min(a[0], b[0]) - 1e-5f);
            EXPECT_LE(mx, std::max(a[0], b[0]) + 1e-5f);
        }
    }
}

// Non-zero winding of one contour.
int Winding(const std::vector<float>& c, double x, double y) {
    int w = 0;
    const std::size_t n = c.size() / 2;
    for (std::size_t i = 0; i < n; ++i) {
        const double x0 = c[2 * i], y0 = c[2 * i + 1];
        const double x1 = c[2 * ((i + 1) % n)], y1 = c[2 * ((i + 1) % n) + 1];
        if ((y0 <= y) != (y1 <= y)) {
            const double cx = x0 + (y - y0) / (y1 - y0) * (x1 - x0);
            if (cx > x)
                w += y1 > y0 ? 1 : -1;
        }
    }
    return w;
}

std::vector<float> RandomStar(std::mt19937& rng, float cx, float cy, float r, bool ccw) {
    std::uniform_real_distribution<float> radius(0.3f * r, r);
    const int n = 5 + static_cast<int>(rng() % 8);
    std::vector<float> c;
    for (int i = 0; i < n; ++i) {
        const float angle = (ccw ? 1.0f : -1.0f) * 6.2831853f * static_cast<float>(i) / n;
        const float d = radius(rng);
        c.push_back(cx + d * std::cos(angle));
        c.push_back(cy + d * std::sin(angle));
    }
    return c;
}

TEST(ProfileMesh, AreasAgreeWithBruteForceCountOnRandomContours) {
    std::mt19937 rng(12345);
    for (int trial = 0; trial < 12; ++trial) {
        // Set A: two stars, the first with a star hole; set B: one star.
        Shape a1{{RandomStar(rng, 5, 5, 4, true), RandomStar(rng, 5, 5, 1.2f, trial % 2 == 0)}};
        Shape a2{{RandomStar(rng, 8, 4, 3, trial % 3 != 0)}};
        Shape b{{RandomStar(rng, 6, 6, 4.5f, true)}};
        GeometryPart ga[2] = {a1.Part(), a2.Part()};
        GeometryPart gb = b.Part();
        Result r;
        ASSERT_EQ(BuildProfileMesh(ga, 2, &gb, 1, nullptr, &r.parts, &r.count, -1e-5f), base::kOk);

        const int steps = 400;
        const double lo = -1.0, hi = 13.0, cell = (hi - lo) / steps;
        int inside = 0;
        for (int i = 0; i < steps; ++i) {
            for (int j = 0; j < steps; ++j) {
                const double x = lo + (i + 0.5) * cell, y = lo + (j + 0.5) * cell;
                const bool inA1 =
                    Winding(a1.contours[0], x, y) != 0 && Winding(a1.contours[1], x, y) == 0;
                const bool inA2 = Winding(a2.contours[0], x, y) != 0;
                const bool inB = Winding(b.contours[0], x, y) != 0;
                if ((inA1 || inA2) && inB)
                    ++inside;
            }
        }
        const double expected = inside * cell * cell;
        EXPECT_NEAR(TotalArea(r.parts, r.count), expected, 0.01 * expected + 0.1)
            << "trial " << trial;
        for (std::uint32_t k = 0; k < r.count; ++k)
            EXPECT_GT(ContourArea(r.parts[k], 0, 0), 0.0);
    }
}

TEST(GeometryParts, CopyIsDeepAndFreeChecksItsArguments) {
    Shape s{{Square(0, 0, 1, 1), Square(0.2f, 0.2f, 0.8f, 0.8f, false)}};
    s.vertexData = {1, 2, 3, 4, 5, 6, 7, 8};
    std::uintptr_t contourData[2] = {11, 12};
    GeometryPart g = s.Part(50);
    g.contourData = contourData;
    g.userWord = 99;
    GeometryPart* copy = CopyGeometryParts(&g, 1);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->points, g.points);
    EXPECT_NE(copy->vertexData, g.vertexData);
    EXPECT_EQ(copy->userWord, 99u);
    EXPECT_EQ(copy->contourData[1], 12u);
    EXPECT_EQ(copy->pointCounts[1], 4u);
    EXPECT_EQ(copy->points[15], 0.2f);
    EXPECT_EQ(copy->vertexData[7], 8u);
    EXPECT_EQ(copy->edgeData[7], 57u);
    EXPECT_EQ(CopyGeometryParts(nullptr, 1), nullptr);
    EXPECT_EQ(CopyGeometryParts(&g, 0), nullptr);

    EXPECT_EQ(FreeGeometryParts(&copy, 0), base::kFail);
    EXPECT_NE(copy, nullptr);
    EXPECT_EQ(FreeGeometryParts(nullptr, 1), base::kFail);
    EXPECT_EQ(FreeGeometryParts(nullptr, 0), base::kOk);
    EXPECT_EQ(FreeGeometryParts(&copy, 1), base::kOk);
    EXPECT_EQ(copy, nullptr);
}

TEST(Bounds2D, RectangleHelpers) {
    float r[4] = {1e20f, 1e20f, -1e20f, -1e20f};
    const float pts[6] = {1, 5, -2, 3, 4, -1};
    ComputeBounds2D(r, pts, 0);
    EXPECT_EQ(r[0], 1e20f);
    ComputeBounds2D(r, pts, 3);
    EXPECT_EQ(r[0], -2.0f);
    EXPECT_EQ(r[1], -1.0f);
    EXPECT_EQ(r[2], 4.0f);
    EXPECT_EQ(r[3], 5.0f);
    const float near[4] = {4.05f, 0, 6, 1}, far[4] = {4.2f, 0, 6, 1};
    EXPECT_TRUE(BoundsIntersect2D(r, near, 0.1f));
    EXPECT_FALSE(BoundsIntersect2D(r, far, 0.1f));
}

}  // namespace
