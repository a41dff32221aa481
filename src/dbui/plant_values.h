#pragma once
// The coded properties of the plant encyclopaedia. A coded field holds a number (or, for
// flower colour, soil and use, a list of numbers); value n, counted from 1, is the n-th text
// of the property's table.

#include <cstdint>
#include <span>
#include <string>

namespace dbui {

enum class PlantValueTable {
    kFlowerColour,
    kGroup,
    kLifeForm,
    kSoil,
    kLight,
    kWater,
    kNutrients,
    kClimateZone,
    kUse,
};

// The string ids of the table's texts, value 1 first.
std::span<const std::uint32_t> PlantValueStringIds(PlantValueTable table);
// The text of a value; empty for a value outside the table.
std::string PlantValueText(PlantValueTable table, std::uint32_t value);

}  // namespace dbui
