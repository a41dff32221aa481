#include "platform/math/plane.h"

#include <gtest/gtest.h>

#include "platform/math/matrix.h"
#include "platform/math/near.h"

namespace math {
namespace {

using testing::Near;

Vec4 AsVec4(Plane p) {
    return {p.a, p.b, p.c, p.d};
}

TEST(Plane, IsBuiltFromPointsAndNormalsAsWorkedOutByHand) {
    const struct {
        const char* what;
        Plane actual;
        Plane expected;
    } cases[] = {
        {"counter-clockwise faces +z",
         PlaneFromPoints({0, 0, 0}, {1, 0, 0}, {0, 1, 0}),
         {0, 0, 1, 0}},
        {"clockwise faces -z", PlaneFromPoints({0, 0, 0}, {0, 1, 0}, {1, 0, 0}), {0, 0, -1, 0}},
        {"unit normal, offset", PlaneFromPoints({0, 0, 3}, {2, 0, 3}, {0, 5, 3}), {0, 0, 1, -3}},
        {"points on a line", PlaneFromPoints({0, 0, 0}, {1, 1, 1}, {2, 2, 2}), {0, 0, 0, 0}},
        {"normal kept as given", PlaneFromPointNormal({0, 0, 2}, {0, 0, 2}), {0, 0, 2, -4}},
        {"normalised", Normalize(Plane{0, 0, 2, -4}), {0, 0, 1, -2}},
        {"zero stays zero", Normalize(Plane{0, 0, 0, 0}), {0, 0, 0, 0}},
        {"moved up by three",
         TransformPlane({0, 0, 1, 0}, Transpose(*Inverse(Translation({0, 0, 3})))),
         {0, 0, 1, -3}},
        {"turned from z to y",
         TransformPlane({0, 0, 1, -1}, Transpose(*Inverse(RotationX(-1.5707963f)))),
         {0, 1, 0, -1}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(Near(AsVec4(c.actual), AsVec4(c.expected))) << c.what;
    }
}

TEST(Plane, MeasuresSidesOfPointsAndDirections) {
    const Plane p = PlaneFromPointNormal({0, 0, 2}, {0, 0, 1});
    EXPECT_FLOAT_EQ(DotCoord(p, {5, 5, 5}), 3);
    EXPECT_FLOAT_EQ(DotCoord(p, {0, 0, 0}), -2);
    EXPECT_FLOAT_EQ(DotNormal(p, {0, 0, -1}), -1);
    EXPECT_FLOAT_EQ(Dot(p, {0, 0, 1, 0}), 1);
}

TEST(Plane, IntersectsTheWholeLineAndRejectsParallelOnes) {
    const Plane z2{0, 0, 1, -2};
    const std::optional<Vec3> beyondEnd = IntersectLine(z2, {1, 1, 0}, {1, 1, 1});
    ASSERT_TRUE(beyondEnd);
    EXPECT_TRUE(Near(*beyondEnd, {1, 1, 2}));
    const std::optional<Vec3> slanted = IntersectLine(z2, {0, 0, 0}, {2, 4, 4});
    ASSERT_TRUE(slanted);
    EXPECT_TRUE(Near(*slanted, {1, 2, 2}));
    EXPECT_FALSE(IntersectLine(z2, {0, 0, 0}, {1, 0, 0}));
    EXPECT_FALSE(IntersectLine(z2, {0, 0, 2}, {1, 0, 2}));
    EXPECT_FALSE(IntersectLine(z2, {1, 1, 1}, {1, 1, 1}));
}

}  // namespace
}  // namespace math
