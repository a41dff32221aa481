#include "geometry2d/unit_table.h"

#include <array>
#include <memory>
#include <numbers>
#include <string_view>

namespace geometry2d {

namespace {

// The texts of the units, keyed by their string ids in the language resources.
struct UnitText {
    std::uint32_t stringId;
    std::string_view text;
};

constexpr std::array<UnitText, 46> kUnitTexts = {{
    {54006, "nm"},  {54007, "nanometres"},     {54034, "\u00b5m"}, {54035, "micrometres"},
    {54008, "mm"},  {54009, "millimetres"},    {54010, "cm"},      {54011, "centimetres"},
    {54012, "m"},   {54013, "metres"},         {54014, "km"},      {54015, "kilometres"},
    {54016, "in"},  {54017, "inches"},         {54018, "ft"},      {54019, "feet"},
    {54020, "yd"},  {54021, "yards"},          {54022, "mi"},      {54023, "miles"},
    {54024, "nmi"}, {54025, "nautical miles"}, {54026, "\u00b0"},  {54027, "degrees"},
    {54028, "rad"}, {54029, "radians"},        {54030, "gon"},     {54031, "gradians"},
    {54032, "%"},   {54033, "percent"},        {54036, "kg"},      {54037, "kilograms"},
    {54038, "ms"},  {54039, "milliseconds"},   {54040, "s"},       {54041, "seconds"},
    {54042, "min"}, {54043, "minutes"},        {54044, "h"},       {54045, "hours"},
    {54046, "d"},   {54047, "days"},           {54048, "a"},       {54049, "years"},
    {54050, "dm"},  {54051, "decimetres"},
}};

std::string LoadUnitText(std::uint32_t stringId) {
    for (const UnitText& entry : kUnitTexts) {
        if (entry.stringId == stringId) {
            return std::string(entry.text);
        }
    }
    return {};
}

struct SourceRow {
    std::uint32_t finer;  // 0: the row's own id
    std::uint32_t coarser;
    double factor;
    std::uint32_t decimals;
    std::uint32_t shortTextId;  // 0: none
    bool displayLong;
    std::uint32_t longTextId;
};

// Rows 1 to 6 and 23 are metric lengths (metres), 7 to 11 imperial ones, 12 to 14 angles
// (radians), 15 a percentage, 16 a weight and 17 to 22 times (seconds; a year is 360 days).
constexpr std::array<SourceRow, kUnitCount> kSourceRows = {{
    {0, 0, 1, 2, 0, false, 0},
    {1, 3, 1e-9, 0, 54006, false, 54007},
    {1, 2, 1e-6, 0, 54034, false, 54035},
    {2, 3, 0.001, 0, 54008, false, 54009},
    {3, 5, 0.01, 1, 54010, false, 54011},
    {4, 6, 1, 3, 54012, false, 54013},
    {5, 6, 1000, 3, 54014, false, 54015},
    {7, 8, 0.0254, 1, 54016, false, 54017},
    {7, 9, 0, 1, 54018, false, 54019},
    {8, 10, 0, 1, 54020, false, 54021},
    {9, 11, 0, 2, 54022, false, 54023},
    {10, 11, 0, 2, 54024, false, 54025},
    {12, 12, std::numbers::pi / 180, 1, 54026, false, 54027},
    {13, 13, 1, 3, 54028, false, 54029},
    {14, 14, 0, 0, 54030, false, 54031},
    {15, 15, 0.01, 0, 54032, false, 54033},
    {16, 16, 1, 0, 54036, false, 54037},
    {17, 18, 0.001, 0, 54038, false, 54039},
    {17, 19, 1, 0, 54040, true, 54041},
    {18, 20, 60, 0, 54042, false, 54043},
    {19, 21, 3600, 0, 54044, true, 54045},
    {20, 22, 86400, 0, 54046, true, 54047},
    {21, 22, 31104000, 2, 54048, true, 54049},
    {4, 5, 0.1, 1, 54050, false, 54051},
}};

std::unique_ptr<std::array<UnitRow, kUnitCount>>& Table() {
    static std::unique_ptr<std::array<UnitRow, kUnitCount>> table;
    return table;
}

std::unique_ptr<std::array<UnitRow, kUnitCount>> MakeTable() {
    auto table = std::make_unique<std::array<UnitRow, kUnitCount>>();
    for (std::uint32_t id = 0; id < kUnitCount; ++id) {
        const SourceRow& source = kSourceRows[id];
        UnitRow& row = (*table)[id];
        row.id = id;
        row.finerUnit = source.finer == 0 ? id : source.finer;
        row.coarserUnit = source.coarser == 0 ? id : source.coarser;
        row.factor = source.factor;
        row.factorSingle = static_cast<float>(source.factor);
        row.decimals = source.decimals;
        if (source.shortTextId != 0) {
            row.shortText = LoadUnitText(source.shortTextId);
        }
        if (source.longTextId != 0) {
            row.longText = LoadUnitText(source.longTextId);
        }
        row.displayText = source.displayLong ? row.longText : row.shortText;
    }
    return table;
}

}  // namespace

const UnitRow& BuildUnitTable(std::uint32_t unitId) {
    auto& table = Table();
    if (!table) {
        table = MakeTable();
    }
    return (*table)[unitId < kUnitCount ? unitId : 0];
}

void FreeUnitTable() {
    Table().reset();
}

std::string GetAreaUnitText(std::uint32_t unitId) {
    return BuildUnitTable(unitId).displayText + "\u00b2";
}

std::optional<double> FromBaseUnit(double value, std::uint32_t unitId) {
    const double factor = BuildUnitTable(unitId).factor;
    if (factor == 0) {
        return std::nullopt;
    }
    return value / factor;
}

double ToBaseUnit(double value, std::uint32_t unitId) {
    return value * BuildUnitTable(unitId).factor;
}

}  // namespace geometry2d
