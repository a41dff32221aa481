#pragma once
// The process's table of the 24 measurement units in which lengths, angles, percentages, weights
// and times are shown and typed: a factor to the family's base unit, the decimals shown, a short
// and a long text, and a finer and a coarser companion in the same family.
//
// Some units carry the factor 0 (their size is not fixed); they are shown but never converted.

#include <cstdint>
#include <optional>
#include <string>

namespace geometry2d {

struct UnitRow {
    std::uint32_t id = 0;
    std::uint32_t finerUnit = 0;
    std::uint32_t coarserUnit = 0;
    double factor = 1;  // a value in this unit times the factor is a value in the base unit
    float factorSingle = 1;
    std::uint32_t decimals = 0;
    std::string shortText;
    std::string displayText;  // the long text for units shown in full, else the short text
    std::string longText;
};

inline constexpr std::uint32_t kUnitCount = 24;

// The row of the unit, building the table on first use. Ids outside the table answer row 0, the
// unit without a name.
const UnitRow& BuildUnitTable(std::uint32_t unitId);
// Frees the table; the next call of BuildUnitTable builds it again.
void FreeUnitTable();
// The display text with a superscript two, for area values.
std::string GetAreaUnitText(std::uint32_t unitId);

// A value in the base unit expressed in the unit; none for a unit with the factor 0.
std::optional<double> FromBaseUnit(double value, std::uint32_t unitId);
// A value in the unit expressed in the base unit.
double ToBaseUnit(double value, std::uint32_t unitId);

}  // namespace geometry2d
