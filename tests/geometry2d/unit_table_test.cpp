#include "geometry2d/unit_table.h"

#include <gtest/gtest.h>

namespace {

using geometry2d::BuildUnitTable;

TEST(UnitTable, RowsCarryTheirFactorsCompanionsAndTexts) {
    struct Case {
        std::uint32_t id, finer, coarser;
        double factor;
        std::uint32_t decimals;
        const char* display;
    };
    const Case cases[] = {
        {0, 0, 0, 1, 2, ""},
        {2, 1, 2, 1e-6, 0, "\u00b5m"},
        {5, 4, 6, 1, 3, "m"},
        {8, 7, 9, 0, 1, "ft"},
        {12, 12, 12, 0.017453292519943295, 1, "\u00b0"},
        {17, 17, 18, 0.001, 0, "ms"},
        {18, 17, 19, 1, 0, "seconds"},
        {20, 19, 21, 3600, 0, "hours"},
        {21, 20, 22, 86400, 0, "days"},
        {22, 21, 22, 31104000, 2, "years"},
        {23, 4, 5, 0.1, 1, "dm"},
    };
    for (const Case& c : cases) {
        const auto& row = BuildUnitTable(c.id);
        EXPECT_EQ(row.id, c.id);
        EXPECT_EQ(row.finerUnit, c.finer) << c.id;
        EXPECT_EQ(row.coarserUnit, c.coarser) << c.id;
        EXPECT_EQ(row.factor, c.factor) << c.id;
        EXPECT_EQ(row.factorSingle, static_cast<float>(c.factor)) << c.id;
        EXPECT_EQ(row.decimals, c.decimals) << c.id;
        EXPECT_EQ(row.displayText, c.display) << c.id;
    }
    EXPECT_TRUE(BuildUnitTable(0).longText.empty());
    EXPECT_EQ(BuildUnitTable(18).shortText, "s");
    EXPECT_EQ(BuildUnitTable(5).longText, "metres");
}

TEST(UnitTable, UnknownIdsAnswerRowZeroAndFactorZeroIsNeverDividedBy) {
    EXPECT_EQ(&BuildUnitTable(24), &BuildUnitTable(0));
    EXPECT_EQ(&BuildUnitTable(0xFFFFFFFF), &BuildUnitTable(0));
    EXPECT_FALSE(geometry2d::FromBaseUnit(1, 14));
    EXPECT_DOUBLE_EQ(*geometry2d::FromBaseUnit(1.5, 4), 150);
    EXPECT_DOUBLE_EQ(geometry2d::ToBaseUnit(2, 6), 2000);
    EXPECT_EQ(geometry2d::GetAreaUnitText(5), "m\u00b2");
}

TEST(UnitTable, IsBuiltAgainAfterBeingFreed) {
    const std::string before = BuildUnitTable(3).displayText;
    geometry2d::FreeUnitTable();
    EXPECT_EQ(BuildUnitTable(3).displayText, before);
    EXPECT_EQ(before, "mm");
}

}  // namespace
