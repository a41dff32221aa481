#include "platform/math/vector.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "platform/math/matrix.h"
#include "platform/math/near.h"
#include "platform/math/projection.h"

namespace math {
namespace {

using testing::Near;

TEST(Vector, ZeroNormalisesToZero) {
    EXPECT_EQ(Normalize(Vec2{}), Vec2{});
    EXPECT_EQ(Normalize(Vec3{}), Vec3{});
    EXPECT_EQ(Normalize(Vec4{}), Vec4{});
    EXPECT_TRUE(Near(Normalize(Vec3{0, 3, 4}), {0, 0.6f, 0.8f}));
    EXPECT_EQ(Normalize(Vec2{0, -2}), (Vec2{0, -1}));
}

TEST(Vector, TransformsPointsIn2DAndInterpolates) {
    const Vec2 moved = TransformCoord(Vec2{1, 2}, Scaling({2, 2, 1}) * Translation({1, 0, 0}));
    EXPECT_EQ(moved, (Vec2{3, 4}));
    // A projection divides by w.
    const Vec2 projected = TransformCoord(Vec2{2, 1}, PerspectiveOffCenterRH(-4, 4, -2, 2, 1, 9));
    EXPECT_FLOAT_EQ(projected.x, 0.5f);
    EXPECT_EQ(BaryCentric(Vec2{1, 1}, Vec2{3, 1}, Vec2{1, 5}, 0.5f, 0.25f), (Vec2{2, 2}));
    EXPECT_TRUE(
        Near(BaryCentric(Vec3{0, 0, 1}, Vec3{4, 0, 1}, Vec3{0, 4, 1}, 0.25f, 0.5f), {1, 2, 1}));
}

TEST(Vector, HermiteMeetsItsEndsAndFollowsTangents) {
    const Vec4 v0{0, 0, 0, 0}, v1{1, 2, 3, 4}, flat{0, 0, 0, 0}, rising{1, 1, 1, 1};
    EXPECT_EQ(Hermite(v0, rising, v1, rising, 0), v0);
    EXPECT_EQ(Hermite(v0, rising, v1, rising, 1), v1);
    EXPECT_TRUE(Near(Hermite(v0, flat, v1, flat, 0.5f), {0.5f, 1, 1.5f, 2}));
    // Only the outgoing tangent: 0.5^3 - 2 * 0.5^2 + 0.5 = 0.125.
    EXPECT_TRUE(Near(Hermite(Vec3{}, Vec3{8, 0, 0}, Vec3{}, Vec3{}, 0.5f), {1, 0, 0}));
    // Only the incoming tangent: 0.5^3 - 0.5^2 = -0.125.
    EXPECT_TRUE(Near(Hermite(Vec3{}, Vec3{}, Vec3{}, Vec3{0, 8, 0}, 0.5f), {0, -1, 0}));
}

TEST(Vector, TransformsArraysAndInterleavedVertices) {
    const Mat4 m = Scaling({2, 2, 2}) * Translation({0, 0, 1});
    std::array<Vec3, 2> points{Vec3{1, 0, 0}, Vec3{0, 1, 0}};
    TransformCoords(points, m);
    EXPECT_EQ(points[1], (Vec3{0, 2, 1}));
    TransformNormals(points, Translation({5, 5, 5}));
    EXPECT_EQ(points[1], (Vec3{0, 2, 1}));

    // Position, then a texture coordinate that must stay as it is; one byte off alignment.
    struct Vertex {
        float position[3];
        float uv[2];
    };
    const Vertex vertices[2] = {{{1, 2, 3}, {0.25f, 0.5f}}, {{-1, 0, 1}, {0.75f, 1}}};
    std::array<std::byte, 1 + sizeof vertices> bytes{};
    std::memcpy(bytes.data() + 1, vertices, sizeof vertices);
    TransformCoordsStrided(bytes.data() + 1, sizeof(Vertex), 2, m);
    TransformNormalsStrided(bytes.data() + 1, sizeof(Vertex), 1, RotationZ(3.14159265f));
    Vertex out[2];
    std::memcpy(out, bytes.data() + 1, sizeof out);
    EXPECT_TRUE(
        Near(Vec3{out[0].position[0], out[0].position[1], out[0].position[2]}, Vec3{-2, -4, 7}));
    EXPECT_TRUE(
        Near(Vec3{out[1].position[0], out[1].position[1], out[1].position[2]}, Vec3{-2, 0, 3}));
    EXPECT_EQ(out[0].uv[1], 0.5f);
    EXPECT_EQ(out[1].uv[0], 0.75f);
}

}  // namespace
}  // namespace math
