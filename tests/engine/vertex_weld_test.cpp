#include "engine/geometry/vertex_weld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/resources/material.h"

namespace {

struct Soup {
    std::vector<PositionRecord> raw;
    std::vector<ConstructedFace> faces;
    std::vector<math::Vec3> directions{math::Vec3{}};

    void Triangle(math::Vec3 a, math::Vec3 b, math::Vec3 c, ConstructedFace face = {}) {
        raw.push_back({a, {a.x, a.y}});
        raw.push_back({b, {b.x, b.y}});
        raw.push_back({c, {c.x, c.y}});
        faces.push_back(face);
    }
    // Two triangles of the unit square in the z = 0 plane, counter-clockwise seen from +z.
    void Square(ConstructedFace first = {}, ConstructedFace second = {}) {
        Triangle({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, first);
        Triangle({0, 0, 0}, {1, 1, 0}, {0, 1, 0}, second);
    }
    GeometryArrays Weld() const {
        GeometryArrays out;
        WeldConstructedGeometry(raw, faces, directions, out);
        return out;
    }
};

struct MaterialPair {
    Material_* a = new Material_(1, 0, 0, 1, false);
    Material_* b = new Material_(0, 1, 0, 1, false);
    ~MaterialPair() {
        LoadedPart_::Release(a);
        LoadedPart_::Release(b);
    }
};

void ReleaseParts(GeometryArrays& out) {
    for (PartRecord& part : out.parts) {
        if (part.material != nullptr) {
            LoadedPart_::Release(part.material);
        }
    }
}

TEST(VertexWeld, SharedEdgeWeldsAndMaterialsSplitParts) {
    Soup one;
    one.Square();
    GeometryArrays out = one.Weld();
    EXPECT_EQ(out.positions.size(), 4u);
    ASSERT_EQ(out.parts.size(), 1u);
    EXPECT_EQ(out.parts[0].faceCount, 2u);
    ASSERT_EQ(out.indices.size(), 6u);
    // Winding is kept: every triangle still faces +z.
    for (std::size_t f = 0; f < 2; ++f) {
        const math::Vec3 a = out.positions[out.indices[f * 3]].position;
        const math::Vec3 b = out.positions[out.indices[f * 3 + 1]].position;
        const math::Vec3 c = out.positions[out.indices[f * 3 + 2]].position;
        EXPECT_GT(math::Cross(b - a, c - a).z, 0.0f);
    }

    // Materials in two orders of memory: parts follow first use, with 6 unwelded vertices.
    MaterialPair m;
    for (const bool swap : {false, true}) {
        Material_* first = swap ? m.b : m.a;
        Material_* second = swap ? m.a : m.b;
        Soup two;
        two.Square({.material = first}, {.material = second});
        two.Triangle({5, 5, 0}, {6, 5, 0}, {6, 6, 0}, {.material = first});
        GeometryArrays split = two.Weld();
        EXPECT_EQ(split.positions.size(), 9u);
        ASSERT_EQ(split.parts.size(), 2u);
        EXPECT_EQ(split.parts[0].material, first);
        EXPECT_EQ(split.parts[0].faceCount, 2u);
        EXPECT_EQ(split.parts[0].firstFace, 0u);
        EXPECT_EQ(split.parts[1].material, second);
        EXPECT_EQ(split.parts[1].firstFace, 2u);
        EXPECT_EQ(first->refCount(), 2);  // the part holds its own reference
        ReleaseParts(split);
    }
    EXPECT_EQ(m.a->refCount(), 1);
}

TEST(VertexWeld, ToleranceAndDomains) {
    struct Case {
        float dx;
        std::uint32_t subGroup;
        std::size_t vertices;
        std::size_t parts;
    };
    // A second triangle sharing (1, 0, 0) up to dx; sub-groups keep vertices apart but share a
    // part.
    for (const Case& c : {Case{0.5e-5f, 0, 5, 1}, Case{2e-5f, 0, 6, 1}, Case{0, 1, 6, 1}}) {
        Soup s;
        s.Triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
        s.Triangle({1 + c.dx, 0, 0}, {2, 0, 0}, {1, 1, 0}, {.subGroup = c.subGroup});
        GeometryArrays out = s.Weld();
        EXPECT_EQ(out.positions.size(), c.vertices) << c.dx << " " << c.subGroup;
        EXPECT_EQ(out.parts.size(), c.parts);
    }
    // Texture coordinates take part in the weld.
    Soup uv;
    uv.Square();
    uv.raw[3].uv.x += 1;
    EXPECT_EQ(uv.Weld().positions.size(), 5u);
    // Far-off and non-finite coordinates: far ones still weld, NaN never does.
    Soup far;
    far.Triangle({1e30f, 0, 0}, {-1e30f, 1, 0}, {NAN, 0, 0});
    far.Triangle({1e30f, 0, 0}, {-1e30f, 1, 0}, {NAN, 0, 0});
    EXPECT_EQ(far.Weld().positions.size(), 4u);
    // Fewer than three raw vertices give nothing.
    Soup none;
    none.raw.resize(2);
    EXPECT_TRUE(none.Weld().indices.empty());
}

TEST(VertexWeld, NeighboursWeldWhereverTheyLieAndTakeTheFirstCandidate) {
    // Pairs just within the tolerance in x and y, swept along x in steps that do not divide
    // any grid the search may keep.
    for (int i = 0; i < 400; ++i) {
        const float x = 0.001f + static_cast<float>(i) * 0.37e-5f;
        Soup s;
        s.Triangle({x, 0.002f, 0}, {1, 0, 0}, {0, 1, 0});
        s.Triangle({x + 0.9e-5f, 0.002f - 0.9e-5f, 0}, {2, 0, 0}, {1, 1, 0});
        EXPECT_EQ(s.Weld().positions.size(), 5u) << x;
    }
    // A vertex within the tolerance of two others welds to the one made first, also when it
    // comes again.
    Soup s;
    s.Triangle({1.5e-5f, 0, 0}, {0, 0, 0}, {0, 1, 0});
    s.Triangle({0.75e-5f, 0, 0}, {2, 0, 0}, {1, 1, 0});
    s.Triangle({0.75e-5f, 0, 0}, {3, 0, 0}, {1, 1, 0});
    const GeometryArrays out = s.Weld();
    EXPECT_EQ(out.positions.size(), 6u);
    EXPECT_EQ(out.indices[3], out.indices[0]);
    EXPECT_EQ(out.indices[6], out.indices[0]);
}

// The weld by its definition: each raw vertex takes the lowest earlier welded vertex within the
// tolerance in all five values, or becomes a new one.
std::vector<std::uint32_t> WeldByDefinition(const std::vector<PositionRecord>& raw,
                                            std::vector<PositionRecord>& welded) {
    const auto near = [](float a, float b) { return std::fabs(a - b) <= kWeldTolerance; };
    std::vector<std::uint32_t> indices;
    for (const PositionRecord& v : raw) {
        std::uint32_t found = 0;
        while (found < welded.size()) {
            const PositionRecord& w = welded[found];
            if (near(w.position.x, v.position.x) && near(w.position.y, v.position.y) &&
                near(w.position.z, v.position.z) && near(w.uv.x, v.uv.x) && near(w.uv.y, v.uv.y)) {
                break;
            }
            ++found;
        }
        if (found == welded.size()) {
            welded.push_back(v);
        }
        indices.push_back(found);
    }
    return indices;
}

struct Random {
    std::uint32_t state = 12345;
    std::uint32_t operator()() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    float Between(float low, float high) {
        return low + (high - low) * static_cast<float>((*this)() % 10001) / 10000.0f;
    }
};

// Points on a coarse lattice, each also given again nudged by less than, about, and more than the
// tolerance, some far off and some not finite.
Soup LatticeSoup(Random& next) {
    Soup s;
    const float nudges[] = {0, 0.4e-5f, -0.9e-5f, 1e-5f, 1.1e-5f, 3e-5f};
    std::vector<math::Vec3> points;
    for (int i = 0; i < 6000; ++i) {
        if (points.empty() || next() % 3 == 0) {
            points.push_back({static_cast<float>(next() % 40) * 1e-4f,
                              static_cast<float>(next() % 40) * 1e-4f,
                              static_cast<float>(next() % 4) * 0.5f});
        }
        math::Vec3 p = points[next() % points.size()];
        p.x += nudges[next() % 6];
        p.y += nudges[next() % 6];
        if (next() % 500 == 0) {
            p.z = next() % 2 == 0 ? 1e30f : NAN;
        }
        s.raw.push_back({p, {p.x, p.y}});
    }
    return s;
}

// Clusters of points within a tolerance of their centre in every value, so that they chain
// across the tolerance and straddle any grid a search might divide space by, given in shuffled
// order: which point of a cluster becomes a welded vertex depends on that order.
Soup ClusterSoup(Random& next) {
    Soup s;
    for (int cluster = 0; cluster < 1500; ++cluster) {
        const math::Vec3 centre{static_cast<float>(cluster % 12) * 37e-5f,
                                static_cast<float>(cluster / 12 % 12) * 37e-5f,
                                static_cast<float>(cluster / 144) * 37e-5f};
        for (int i = 0; i < 8; ++i) {
            const math::Vec3 p{centre.x + next.Between(-1e-5f, 1e-5f),
                               centre.y + next.Between(-1e-5f, 1e-5f),
                               centre.z + next.Between(-1e-5f, 1e-5f)};
            s.raw.push_back({p, {p.x + next.Between(-0.5e-5f, 0.5e-5f), p.y}});
        }
    }
    for (std::size_t i = s.raw.size() - 1; i > 0; --i) {
        std::swap(s.raw[i], s.raw[next() % (i + 1)]);
    }
    return s;
}

TEST(VertexWeld, LargeSoupMatchesTheDefinition) {
    Random next;
    std::vector<Soup> soups{LatticeSoup(next), ClusterSoup(next)};
    std::vector<GeometryArrays> welded;
    for (Soup& s : soups) {
        SCOPED_TRACE(welded.empty() ? "lattice" : "clusters");
        s.faces.resize(s.raw.size() / 3);
        std::vector<PositionRecord> expected;
        const std::vector<std::uint32_t> indices = WeldByDefinition(s.raw, expected);
        welded.push_back(s.Weld());
        const GeometryArrays& out = welded.back();
        EXPECT_GT(expected.size(), s.raw.size() / 5);
        EXPECT_LT(expected.size(), s.raw.size() * 2 / 3);
        EXPECT_EQ(out.indices, indices);
        EXPECT_TRUE(out.positions.size() == expected.size() &&
                    std::memcmp(out.positions.data(), expected.data(),
                                expected.size() * sizeof(PositionRecord)) == 0);
    }
    // A weld after another gives the same.
    EXPECT_EQ(soups[0].Weld().indices, welded[0].indices);
}

TEST(VertexWeld, LaterGroupLandsInLaterPartWithItsDirection) {
    Soup s;
    s.directions.push_back({0, 3, 0});
    s.Triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0},
               {.texGenGroup = 1, .texGenMode = 7, .texGenParameter = 9});
    s.Triangle({0, 0, 1}, {1, 0, 1}, {0, 1, 1});
    GeometryArrays out = s.Weld();
    ASSERT_EQ(out.parts.size(), 2u);
    EXPECT_EQ(out.parts[0].texGenGroup, 0u);
    EXPECT_EQ(out.parts[1].texGenGroup, 1u);
    EXPECT_EQ(out.parts[1].texGenMode, 7u);
    EXPECT_EQ(out.parts[1].texGenParameter, 9u);
    EXPECT_FLOAT_EQ(out.parts[1].tangent.y, 1.0f);
    EXPECT_EQ(out.parts[1].groupId, PartRecord::kNoGroup);
    // The group-1 triangle is the second in the index array now.
    EXPECT_FLOAT_EQ(out.positions[out.indices[3]].position.z, 0.0f);
}

TEST(VertexWeld, FlatPartsGetTheirPlane) {
    const math::Plane given{0, 1, 0, 4};
    Soup flat;
    flat.Square({.plane2Given = true, .plane2 = given});
    flat.Triangle({0, 0, 0}, {0, 0, 0}, {1, 0, 0});  // degenerate, ignored
    GeometryArrays out = flat.Weld();
    ASSERT_EQ(out.parts.size(), 1u);
    const PartRecord& part = out.parts[0];
    EXPECT_TRUE(part.planar);
    EXPECT_FLOAT_EQ(part.normal.z, 1.0f);
    EXPECT_TRUE(part.texGenPlane1Given);
    EXPECT_EQ(part.partPlane, (math::Plane{0, 0, 1, 0}));
    EXPECT_EQ(part.mirrorPlane, given);  // a given plane is kept

    Soup bent;
    bent.Triangle({0, 0, 0}, {1, 0, 0}, {1, 1, 0});
    bent.Triangle({0, 0, 0}, {1, 1, 0}, {0, 1, 0.5f});
    const PartRecord strip = bent.Weld().parts.at(0);
    EXPECT_FALSE(strip.planar);
    EXPECT_FALSE(strip.texGenPlane1Given);
    EXPECT_FALSE(strip.texGenPlane2Given);

    Soup degenerate;
    degenerate.Triangle({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {.plane1Given = true, .plane1 = given});
    const PartRecord line = degenerate.Weld().parts.at(0);
    EXPECT_FALSE(line.planar);
    EXPECT_EQ(line.partPlane, given);
    EXPECT_FALSE(line.texGenPlane2Given);
}

}  // namespace
