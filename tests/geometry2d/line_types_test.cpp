#include "geometry2d/line_types.h"

#include <gtest/gtest.h>

namespace {

using geometry2d::BuildDashIntervals;
using geometry2d::BuildLineComponents;
using geometry2d::DashInterval;
using geometry2d::LineComponent;

persistence::zopLine Style(std::uint32_t type, float width) {
    return persistence::zopLine(0xFF000000, type, width);
}

TEST(LineTypes, DashDotTypesFollowTheirPeriodInLineWidths) {
    // Width 0.0005 and period 0.005: ten widths a period.
    struct Case {
        std::uint32_t type;
        std::vector<DashInterval> intervals;
    };
    const Case cases[] = {
        {0, {}},
        {2, {{0, 1}}},
        // Type 3: a dash of half the period, then a dot in the middle of the gap.
        {3, {{0, 5}, {7, 8}}},
        // Type 6 (p1 0.7, p2 0.5, p3 0.1): the dash of 7 split by a gap of 0.7.
        {6, {{0, 3.15f}, {3.85f, 7}, {8, 9}}},
        {9, {}},
    };
    for (const Case& c : cases) {
        const auto intervals = BuildDashIntervals(Style(c.type, 0.0005f));
        ASSERT_EQ(intervals.size(), c.intervals.size()) << c.type;
        for (std::size_t i = 0; i < intervals.size(); ++i) {
            EXPECT_NEAR(intervals[i].start, c.intervals[i].start, 1e-4) << c.type << " " << i;
            EXPECT_NEAR(intervals[i].end, c.intervals[i].end, 1e-4) << c.type << " " << i;
        }
    }
    // Type 1 is in a period of its own (0.0025): a dash of half of it.
    const auto dash = BuildDashIntervals(Style(1, 0.0005f));
    ASSERT_EQ(dash.size(), 1u);
    EXPECT_NEAR(dash[0].end, 2.5f, 1e-5);
    EXPECT_EQ(geometry2d::DashArrayFromIntervals({{0, 5}, {7, 8}}, 10),
              (std::vector<float>{5, 2, 1, 2}));
    // Overlaps merge; a period that is all on needs no dashes.
    EXPECT_EQ(geometry2d::DashArrayFromIntervals({{0, 5}, {4, 8}}, 10), (std::vector<float>{8, 2}));
    EXPECT_TRUE(geometry2d::DashArrayFromIntervals({{0, 10}}, 10).empty());
}

TEST(LineTypes, ComponentsOfDashesAreRelativeAndShareTheirPensInPairs) {
    const auto components = BuildLineComponents(Style(5, 0.0005f));
    ASSERT_EQ(components.size(), 4u);
    EXPECT_EQ(components[0], (LineComponent{0, 0.5f, 0, 0, 0, 0}));
    EXPECT_EQ(components[1].pen, 0u);
    EXPECT_EQ(components[2].pen, 1u);
    EXPECT_EQ(components[3].pen, 1u);
}

TEST(LineTypes, PlainAndUnknownTypesAreOneSolidLine) {
    for (std::uint32_t type : {0u, 41u, 1000u}) {
        const auto components = BuildLineComponents(Style(type, 0));
        ASSERT_EQ(components.size(), 1u) << type;
        EXPECT_EQ(components[0], (LineComponent{0, 1, 0, 0, 0, 0})) << type;
    }
    persistence::LinePattern pattern;
    geometry2d::LoadLineTypeDefaults(99, pattern);
    EXPECT_EQ(pattern.length, 1);
    EXPECT_EQ(pattern.parametersSet, 1);
    EXPECT_EQ(pattern.singlePen, 1);
    EXPECT_EQ(pattern.penColors[3], 0xFF000000u);
}

TEST(LineTypes, RecipesReadTheirMeasuresFromThePatternBlock) {
    // Type 15 with defaults: a double line at +-h and a filled bar of height H - W and length
    // (1 - p1) L, centred in the gap.
    auto style = Style(15, 0.0002f);
    const auto defaults = BuildLineComponents(style);
    ASSERT_EQ(defaults.size(), 3u);
    EXPECT_FLOAT_EQ(defaults[0].startOffset, -0.5f);
    EXPECT_FLOAT_EQ(defaults[2].start, 0.75f);
    EXPECT_EQ(defaults[2].end, -3);
    EXPECT_FLOAT_EQ(defaults[2].startOffset, 1 - 0.2f);
    EXPECT_FLOAT_EQ(defaults[2].endOffset, 2.5f);
    // A set block is read as it stands, with its fractions clamped.
    geometry2d::LoadLineTypeDefaults(15, style.pattern);
    style.pattern.height = 0.004f;
    style.pattern.shape[0] = 1.5f;
    const auto custom = BuildLineComponents(style);
    EXPECT_FLOAT_EQ(custom[1].startOffset, 2);
    EXPECT_NEAR(custom[2].start, 0.999f + 0.001f / 2, 1e-6);
    // Every type from 9 on yields components; the sketch wobble has thirteen.
    for (std::uint32_t type = 9; type <= geometry2d::kLastLineType; ++type) {
        EXPECT_FALSE(BuildLineComponents(Style(type, 0)).empty()) << type;
    }
    EXPECT_EQ(BuildLineComponents(Style(34, 0)).size(), 13u);
}

}  // namespace
