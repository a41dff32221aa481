#pragma once
// The 41 line types of the 2D drawings as recipes: dash patterns measured in line widths, and
// lists of line components (sub-lines, ticks, crosses and point symbols) laid along each period
// of a stroke.
//
// Type 0 and every type above the table (40) draw one solid line. Types 1 to 8 are dash-dot
// patterns, 9 to 40 the patterned types; 34 and 35 are the hand-drawn wobble that sketching
// uses too. The shape parameters p1 to p6 are fractions, clamped into [0.001, 0.999].

#include <cstdint>
#include <vector>

#include "persistence/style_records.h"

namespace geometry2d {

inline constexpr std::uint32_t kLastLineType = 40;
inline constexpr std::uint32_t kSketchLineType = 34;
// The width in drawing units that stands for a hairline where a pattern needs a width.
inline constexpr float kHairlineWidth = 0.00018f;

// Point symbols are components whose end field holds one of these codes.
enum class PointSymbol : int {
    kFilledEllipse = -1,
    kOutlinedEllipse = -2,
    kFilledBar = -3,  // a rectangle across the line
    kFilledDiamond = -4,
    kOutlinedDiamond = -5,
    kOutlinedSquare = -6,
    kFilledKite = -7,  // a leaf standing across the line
    kOutlinedKite = -8,
    kShiftedBar = -9,  // the bar of -3 moved across the line by the component's shift
};

struct LineComponent {
    float start = 0;        // along one pattern period: 0 its start, 1 its end
    float end = 0;          // -1 or below: a point symbol of that code, placed at start
    float startOffset = 0;  // across the line at the start (drawing units); a symbol's width
    float endOffset = 0;    // across the line at the end; a symbol's height
    std::uint32_t pen = 0;  // 0 the main pen, 1 to 4 the extra pens
    float shift = 0;        // across the line, for the shifted bar only

    bool IsPointSymbol() const { return end <= -1; }
    friend bool operator==(const LineComponent&, const LineComponent&) = default;
};

struct DashInterval {
    float start = 0;  // in line widths from the period's start
    float end = 0;
    friend bool operator==(const DashInterval&, const DashInterval&) = default;
};

// Fills the pattern block from the defaults of the line type (row 0 above the table) and marks it
// set.
void LoadLineTypeDefaults(std::uint32_t lineType, persistence::LinePattern& pattern);

// The style's pattern block as drawing reads it: its own when set, else the type's defaults.
persistence::LinePattern EffectivePattern(const persistence::zopLine& style);

// The on intervals of one period of types 1 to 8, sorted by start; empty for every other type.
std::vector<DashInterval> BuildDashIntervals(const persistence::zopLine& style);

// The pen's dash array for the intervals: on, off, on, off ... in line widths, the last off
// reaching the period's end. Overlapping intervals merge; empty when the period is all on.
std::vector<float> DashArrayFromIntervals(const std::vector<DashInterval>& intervals, float period);

// The period of types 1 to 8 in line widths.
float DashPeriod(const persistence::zopLine& style);

// The components of the style's line type, from its effective pattern block.
std::vector<LineComponent> BuildLineComponents(const persistence::zopLine& style);

}  // namespace geometry2d
