// Ray hits and bounding volumes.

#include <gtest/gtest.h>

#include "platform/mesh/bounds.h"
#include "platform/mesh/fixtures.h"
#include "platform/mesh/ray.h"

namespace mesh {
namespace {

TEST(Ray, TriangleIsHitFromBothSidesWithBarycentrics) {
    const math::Vec3 p0{0, 0, 0}, p1{2, 0, 0}, p2{0, 2, 0};
    struct Case {
        const char* name;
        math::Vec3 origin, direction;
        bool hit;
        float distance, u, v;
    };
    const Case cases[] = {
        {"from +z", {0.5f, 0.25f, 3}, {0, 0, -1}, true, 3, 0.25f, 0.125f},
        {"from -z, longer direction", {0.5f, 0.25f, -3}, {0, 0, 2}, true, 1.5f, 0.25f, 0.125f},
        {"on a corner", {2, 0, 1}, {0, 0, -1}, true, 1, 1, 0},
        {"beside the triangle", {1.5f, 1.5f, 1}, {0, 0, -1}, false, 0, 0, 0},
        {"behind the origin", {0.5f, 0.5f, 1}, {0, 0, 1}, false, 0, 0, 0},
        {"parallel to the plane", {-1, 0.5f, 0}, {1, 0, 0}, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto hit = IntersectTriangle(p0, p1, p2, c.origin, c.direction);
        ASSERT_EQ(hit.has_value(), c.hit);
        if (hit) {
            EXPECT_FLOAT_EQ(hit->distance, c.distance);
            EXPECT_FLOAT_EQ(hit->u, c.u);
            EXPECT_FLOAT_EQ(hit->v, c.v);
        }
    }
    EXPECT_FALSE(IntersectTriangle(p0, p1, p1, {0.5f, 0, 1}, {0, 0, -1}));  // degenerate
}

TEST(Ray, MeshGivesAllHitsInFaceOrderAndTheNearest) {
    const Mesh cube = testing::MakeCube(false);
    const math::Vec3 origin{0.25f, 0.5f, -5}, direction{0, 0, 1};
    const auto all = IntersectAll(cube, origin, direction);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_LT(all[0].face, all[1].face);
    EXPECT_EQ(cube.attributes[all[0].face], 0u);  // -z side, 4 away
    EXPECT_FLOAT_EQ(all[0].distance, 4);
    EXPECT_FLOAT_EQ(all[1].distance, 6);
    const auto nearest = IntersectNearest(cube, origin, direction);
    ASSERT_TRUE(nearest);
    EXPECT_EQ(nearest->face, all[0].face);
    // From inside, only the far side is ahead.
    const auto inside = IntersectNearest(cube, {0.25f, 0.5f, 0}, direction);
    ASSERT_TRUE(inside);
    EXPECT_EQ(cube.attributes[inside->face], 1u);
    EXPECT_FLOAT_EQ(inside->distance, 1);
    // A subset that the ray does not cross, and a ray that misses everything.
    EXPECT_TRUE(IntersectAll(cube, origin, direction, 3u).empty());
    EXPECT_FALSE(IntersectNearest(cube, {3, 3, -5}, direction));
}

TEST(Ray, BoxAndSphereProbes) {
    const math::Vec3 lo{-1, -1, -1}, hi{1, 1, 1};
    EXPECT_TRUE(RayHitsBox(lo, hi, {0, 0, -5}, {0, 0, 1}));
    EXPECT_TRUE(RayHitsBox(lo, hi, {0, 0, 0}, {1, 1, 0}));     // from inside
    EXPECT_FALSE(RayHitsBox(lo, hi, {0, 0, -5}, {0, 0, -1}));  // pointing away
    EXPECT_FALSE(RayHitsBox(lo, hi, {2, 0, -5}, {0, 0, 1}));   // parallel, outside the slab
    EXPECT_TRUE(RayHitsBox(lo, hi, {-5, -4.5f, 0}, {1, 1, 0}));
    EXPECT_FALSE(RayHitsBox(lo, hi, {-5, -2.5f, 0}, {1, 1, 0}));
    EXPECT_TRUE(RayHitsSphere({0, 0, 0}, 1, {-5, 0.9f, 0}, {1, 0, 0}));
    EXPECT_FALSE(RayHitsSphere({0, 0, 0}, 1, {-5, 1.1f, 0}, {1, 0, 0}));
    EXPECT_FALSE(RayHitsSphere({0, 0, 0}, 1, {5, 0, 0}, {1, 0, 0}));
    EXPECT_TRUE(RayHitsSphere({0, 0, 0}, 1, {0.5f, 0, 0}, {1, 0, 0}));
}

TEST(Bounds, BoxAndSphereOverStridedPositions) {
    Mesh mesh(VertexLayout{kModelVertexFlags}, 4, 0);
    const math::Vec3 points[4] = {{1, 2, 3}, {-1, 0, 5}, {3, -2, 3}, {1, 0, 1}};
    for (int i = 0; i < 4; ++i) {
        mesh.SetPosition(i, points[i]);
        mesh.SetNormal(i, {100, 100, 100});  // never read as a position
    }
    const auto box = ComputeBoundingBox(mesh);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->min, (math::Vec3{-1, -2, 1}));
    EXPECT_EQ(box->max, (math::Vec3{3, 2, 5}));
    const auto sphere = ComputeBoundingSphere(mesh);
    ASSERT_TRUE(sphere);
    EXPECT_EQ(sphere->centre, (math::Vec3{1, 0, 3}));
    EXPECT_FLOAT_EQ(sphere->radius, std::sqrt(8.0f));
    EXPECT_FALSE(ComputeBoundingBox(std::span<const std::uint8_t>{}, 40));
    EXPECT_FALSE(ComputeBoundingSphere(mesh.vertices, 8));
}

}  // namespace
}  // namespace mesh
