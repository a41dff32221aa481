#include "engine_client/polygon_hole_list.h"

#include <gtest/gtest.h>

namespace {

struct Tracked : zoruvis::CachedEngineObject {
    explicit Tracked(bool* deleted) : deleted_(deleted) {}
    ~Tracked() override { *deleted_ = true; }
    bool* deleted_;
};

TEST(PolygonHoleList, CopiesContoursAndDropsTheCacheOnChange) {
    zoruvis::CZVPolHolList list;
    EXPECT_EQ(list.GetTotalPointCount(), 0u);
    EXPECT_EQ(list.CachedIndex(), -1);

    float outline[8] = {0, 0, 4, 0, 4, 4, 0, 4};
    float hole[6] = {1, 1, 2, 3, 3, 1};
    std::uint32_t four = 4, three = 3, zero = 0;
    GeometryPart a{outline, 1, &four};
    GeometryPart b{hole, 1, &three};
    GeometryPart empty{outline, 1, &zero};

    bool deleted = false;
    list.SetCachedObject(std::make_unique<Tracked>(&deleted), 2);
    list.AddContour(empty);  // no points: nothing changes
    EXPECT_EQ(list.ContourCount(), 0u);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(list.CachedIndex(), 2);

    list.AddContour(a);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(list.CachedObject(), nullptr);
    EXPECT_EQ(list.CachedIndex(), -1);
    list.AddContour(b);
    outline[0] = 9;  // the list holds its own copies
    ASSERT_EQ(list.ContourCount(), 2u);
    EXPECT_EQ(list.Contours()[0].points[0], 0.0f);
    EXPECT_NE(list.Contours()[1].points, hole);
    EXPECT_EQ(list.Contours()[1].points[3], 3.0f);
    EXPECT_EQ(list.GetTotalPointCount(), 7u);
}

}  // namespace
