#pragma once
// How the plant details show a plant's stored values: the height class, lists of codes,
// month ranges on a bar, graded values and the flower colour swatches.

#include <QImage>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dbui/plant_values.h"

namespace dbui {

// The picture of the height class of an upper height in centimetres: up to 20 cm, up to a
// metre, up to two metres, or above.
std::uint32_t HeightClassImage(double upperHeightCm);

// The numbers of a list separated by commas or blanks ("3, 5", "1 7"), in order. The list
// ends at the first entry that is no number or lies outside lowest..highest.
std::vector<int> ParseCodeList(std::string_view text, int lowest, int highest);

// The texts of a list of codes 1 to 99 in the property's table, joined by ", "; codes
// without a text are left out.
std::string FormatPlantCodes(std::string_view text, PlantValueTable table);

// "June", "June–August", or the text for no months when both are 0.
std::string MonthRangeLabel(int from, int to);

// Where a month range lies on a bar of the year, in percent of its width: from the start of
// the first month to the end of the last; a month 0 stands at 0 percent.
std::pair<double, double> MonthRangePercent(int from, int to);

// The bar of a graded value 1..top: from 0 to the value's share of the scale.
double GradedValuePercent(int value, int top);

// The flower colours of the codes (1 to 14) cut from the colour strip, which holds one cell
// per code, side by side; a 32-bit ARGB picture one cell wide per code. Null without codes.
QImage FlowerColourSwatches(const QImage& strip, const std::vector<int>& codes);

inline constexpr int kFlowerColourCount = 14;

}  // namespace dbui
