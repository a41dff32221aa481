#include "geometry2d/line_types.h"

#include <algorithm>
#include <array>

namespace geometry2d {

namespace {

// Drawing units to pen units.
constexpr float kPenUnitsPerDrawingUnit = 1000;
constexpr std::uint32_t kDefaultExtraPenColour = 0xFF000000;

struct TypeDefaults {
    float length;
    float height;
    std::array<float, 6> shape;  // p1 to p6
};

constexpr std::array<TypeDefaults, kLastLineType + 1> kTypeDefaults = {{
    {1, 1, {0, 0, 0, 0, 0, 0}},
    {0.0025f, 0.001f, {0.5f, 0, 0, 0, 0, 0}},
    {0.005f, 0.001f, {0, 0, 0, 0, 0, 0}},
    {0.005f, 0.001f, {0.5f, 0.5f, 0, 0, 0, 0}},
    {0.005f, 0.001f, {0.5f, 0.33f, 0.66f, 0, 0, 0}},
    {0.005f, 0.001f, {0.5f, 0.25f, 0.5f, 0.75f, 0, 0}},
    {0.005f, 0.001f, {0.7f, 0.5f, 0.1f, 0.5f, 0, 0}},
    {0.005f, 0.001f, {0.6f, 0.5f, 0.1f, 0.33f, 0.66f, 0}},
    {0.005f, 0.001f, {0.5f, 0.5f, 0.1f, 0.25f, 0.5f, 0.75f}},
    {0.005f, 0.0025f, {0.5f, 0, 0, 0, 0, 0}},
    {0.0035f, 0.0025f, {0.7f, 0, 0, 0, 0, 0}},
    {0.005f, 0.0025f, {0.5f, 0.5f, 0, 0, 0, 0}},
    {0.005f, 0.0025f, {0, 0.3f, 0, 0, 0, 0}},
    {0.0025f, 0.001f, {0.7f, 0, 0, 0, 0, 0}},
    {0.005f, 0.005f, {0.25f, 0.75f, 0.5f, 0, 0, 0}},
    {0.005f, 0.001f, {0.5f, 0, 0, 0, 0, 0}},
    {0.005f, 0.005f, {0, 0, 0, 0, 0, 0}},
    {0.0025f, 0.001f, {0.7f, 0, 0, 0, 0, 0}},
    {0.0025f, 0.001f, {0.7f, 0, 0, 0, 0, 0}},
    {0.005f, 0.0025f, {0.5f, 0, 0, 0, 0, 0}},
    {0.007f, 0.0025f, {0.5f, 0.3f, 0.3f, 0, 0, 0}},
    {0.01f, 0.0025f, {0.2f, 0.2f, 0, 0, 0, 0}},
    {0.01f, 0.0025f, {0.2f, 0.2f, 0.33f, 0, 0, 0}},
    {0.01f, 0.0025f, {0.5f, 0.3f, 0.3f, 0.2f, 0.2f, 0}},
    {0.01f, 0.0025f, {0.5f, 0.3f, 0.3f, 0.2f, 0.2f, 0.33f}},
    {0.01f, 0.0025f, {0.5f, 0.3f, 0.3f, 0.2f, 0.2f, 0}},
    {0.01f, 0.0025f, {0.5f, 0.3f, 0.3f, 0.2f, 0.2f, 0.33f}},
    {0.01f, 0.0025f, {0.23f, 0.1f, 0, 0, 0, 0}},
    {0.01f, 0.0025f, {0.23f, 0.1f, 0.33f, 0, 0, 0}},
    {0.0025f, 0.001f, {0, 0, 0, 0, 0, 0}},
    {0.005f, 0.001f, {0, 0.33f, 0.66f, 0, 0, 0}},
    {0.015f, 0.0025f, {0.2f, 0.6f, 0, 0, 0, 0}},
    {0.015f, 0.0025f, {0.2f, 0.6f, 0, 0, 0, 0}},
    {0.015f, 0.0025f, {0.2f, 0.6f, 0, 0, 0, 0}},
    {0.02f, 0.001f, {0.5f, 0, 0, 0, 0, 0}},
    {0.04f, 0.003f, {0.5f, 0, 0, 0, 0, 0}},
    {0.02f, 0.008f, {1, 1, 1, 1, 1, 0}},
    {0.02f, 0.004f, {1, 1, 1, 1, 0, 0}},
    {0.01f, 0.007f, {0.4f, 0.66f, 0, 0, 0, 0}},
    {0.005f, 0.001f, {0, 0, 0, 0, 0, 0}},
    {0.005f, 0.001f, {0.5f, 1, 0, 0, 0, 0}},
}};

// The hand-drawn wobble: positions along the period and offsets across it in half heights.
struct WobblePoint {
    float position;
    float offset;
};
constexpr std::array<WobblePoint, 14> kSketchWobble = {{
    {0, 0},
    {0.058447349f, 0.5437f},
    {0.123445898f, 0.45987f},
    {0.228086367f, 0.12834f},
    {0.328976869f, 0.74357f},
    {0.432467341f, 0.54784f},
    {0.489348769f, -0.22346f},
    {0.573434889f, -0.22346f},
    {0.648348272f, -0.05435f},
    {0.699384809f, 0},
    {0.750943840f, 1},
    {0.870343864f, 0.283274f},
    {0.983228385f, 0.234635f},
    {1, 0},
}};

// The short strokes of the vegetation types 36 and 37: where they start and end along the
// period, how far across they reach (times a shape parameter and the half height), and the pen
// and parameter of each in the two types.
struct VegetationStroke {
    float start;
    float end;
    float reach;
    std::uint32_t pen36, pen37;  // the pen index is also the shape parameter's number
};
constexpr std::array<VegetationStroke, 9> kVegetationStrokes = {{
    {0.1f, 0.05f, 0.5f, 1, 1},
    {0.13f, 0.1f, 0.75f, 3, 4},
    {0.16f, 0.2f, 0.4f, 2, 2},
    {0.33f, 0.31f, 0.4f, 3, 4},
    {0.37f, 0.41f, 0.8f, 1, 1},
    {0.49f, 0.47f, 0.2f, 2, 3},
    {0.63f, 0.71f, 0.65f, 2, 2},
    {0.83f, 0.8f, 0.7f, 3, 3},
    {0.88f, 0.86f, 0.25f, 1, 1},
}};

constexpr std::array<float, 8> kDotRowPositions = {0, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f};

float Clamped(float p) {
    return std::clamp(p, 0.001f, 0.999f);
}

float Symbol(PointSymbol symbol) {
    return static_cast<float>(symbol);
}

// The measures that the recipes of types 9 to 40 are written in.
struct Measures {
    float H, h, r, W, L;
    std::array<float, 6> p;

    explicit Measures(const persistence::zopLine& style, const persistence::LinePattern& pattern) {
        H = pattern.height * kPenUnitsPerDrawingUnit;
        h = H * 0.5f;
        r = pattern.length != 0 ? pattern.height / pattern.length : 0;
        W = (style.width == 0 ? kHairlineWidth : style.width) * kPenUnitsPerDrawingUnit;
        L = pattern.length * kPenUnitsPerDrawingUnit;
        for (std::size_t i = 0; i < 6; ++i) {
            p[i] = Clamped(pattern.shape[i]);
        }
    }
};

class Recipe {
  public:
    explicit Recipe(std::vector<LineComponent>& out) : out_(out) {}

    Recipe& Line(float start, float end, float startOffset, float endOffset, std::uint32_t pen) {
        out_.push_back({start, end, startOffset, endOffset, pen, 0});
        return *this;
    }
    Recipe& Point(float at, PointSymbol symbol, float width, float height, std::uint32_t pen,
                  float shift = 0) {
        out_.push_back({at, Symbol(symbol), width, height, pen, shift});
        return *this;
    }
    // A crossing centred in the rest of the period after `from`, a fraction `size` of it long.
    Recipe& CrossInRest(float from, float size, float h) {
        const float q = 1 - from;
        const float c = from + q / 2 - size * q / 2;
        Line(c, c + q * size, -h, h, 3);
        return Line(c, c + q * size, h, -h, 4);
    }
    Recipe& DotRow(float W) {
        for (float at : kDotRowPositions) {
            Point(at, PointSymbol::kFilledEllipse, W, W, 0);
        }
        return *this;
    }

  private:
    std::vector<LineComponent>& out_;
};

// Types 13, 17 and 18: dashes between symbols of the height's size.
void DashesBetweenSymbols(Recipe& recipe, const Measures& m, PointSymbol symbol) {
    if (m.r < 1) {
        const float q = 1 - m.r;
        const float s = m.p[0] * q;
        const float c = (q - s) / 2;
        recipe.Line(c, c + s, 0, 0, 0).Point(1 - m.r / 2, symbol, m.H, m.H, 1);
    } else {
        recipe.Point(0.5f, symbol, m.H, m.H, 1);
    }
}

void BuildPatternedComponents(std::uint32_t type, const Measures& m,
                              std::vector<LineComponent>& out) {
    const auto [p1, p2, p3, p4, p5, p6] = m.p;
    const float H = m.H, h = m.h, W = m.W, L = m.L;
    Recipe recipe(out);
    switch (type) {
        case 9:
            recipe.Line(0, p1, 0, 0, 0).Line(p1, 1, -h, h, 1).Line(p1, 1, h, -h, 2);
            break;
        case 10:
            recipe.Line(0, p1, 0, 0, 0).Line(p1 / 2, p1 / 2, -h, h, 1);
            break;
        case 11: {
            const float t = p1 + (1 - p1) * p2;
            recipe.Line(0, p1, 0, 0, 0).Line(t, t, -h, h, 1);
            break;
        }
        case 12:
            recipe.Line(0, 1, 0, 0, 0).Line(p1, p2, -h, h, 1);
            break;
        case 13:
            DashesBetweenSymbols(recipe, m, PointSymbol::kOutlinedEllipse);
            break;
        case 14:
            recipe.Line(0, 1, 0, 0, 0).Line(p2, p2, -h, 0, 1).Line(p1, p1, -h * p3, 0, 2);
            break;
        case 15:
            recipe.Line(0, 1, -h, -h, 0).Line(0, 1, h, h, 0);
            recipe.Point(p1 + (1 - p1) / 2, PointSymbol::kFilledBar, H - W, (1 - p1) * L, 1);
            break;
        case 16:
            recipe.Line(0, 1, 0, 0, 0).Line(0.99f, 0.99f, -h, 0, 1);
            break;
        case 17:
            DashesBetweenSymbols(recipe, m, PointSymbol::kFilledDiamond);
            break;
        case 18:
            DashesBetweenSymbols(recipe, m, PointSymbol::kOutlinedDiamond);
            break;
        case 19:
            // A slanted stroke across the whole period, from one side of the line to the other.
            recipe.Line(0, 1, h, -h, 3).Line(p1, p1 + (1 - p1) * (1 - p3), 0, 0, 1);
            break;
        case 20: {
            const float e = (1 - p2) * p1;
            recipe.Line(0, e, 0, 0, 0).Line(0, e, -h, h, 2).Line(0, e, h, h, 1);
            recipe.Point(p3, PointSymbol::kOutlinedSquare, h, h, 2);
            break;
        }
        case 21:
        case 22: {
            const float e = (1 - p2) * p1;
            recipe.Line(0, 1, 0, 0, 0).Line(0, e, -h, h, 1).Line(p2, p2 + e, -h, h, 2);
            if (type == 22) {
                recipe.CrossInRest(p2 + e, p3, h);
            }
            break;
        }
        case 23:
        case 24: {
            const float e = (1 - p2) * p1;
            const float f = (1 - p5) * p4;
            recipe.Line(0, e, 0, 0, 0).Line(p1, p1 + (1 - p1) * (1 - p3), 0, 0, 1);
            recipe.Line(0, f, -h, h, 2);
            if (type == 23) {
                recipe.Line(p4, p4 + f, -h, h, 3);
            } else {
                recipe.Line(p5, p5 + f, -h, h, 2).CrossInRest(p5 + f, p6, h);
            }
            break;
        }
        case 25:
        case 26: {
            const float e = (1 - p2) * p1;
            const float f = (1 - p5) * p4;
            const float w = L > 0 ? W / L : 0;  // one line width, relative to the period
            const float secondEnd = p1 + (1 - p1) * (1 - p3);
            const float firstDot = (e + p1) / 2;
            const float secondDot = (secondEnd + 1) / 2;
            recipe.Line(0, e, 0, 0, 0).Line(firstDot - w / 2, firstDot + w / 2, 0, 0, 0);
            recipe.Line(p1, secondEnd, 0, 0, 1);
            recipe.Line(secondDot - w / 2, secondDot + w / 2, 0, 0, 1);
            recipe.Line(0, f, -h, h, 2);
            if (type == 25) {
                recipe.Line(p4, p4 + f, -h, h, 3);
            } else {
                recipe.Line(p5, p5 + f, -h, h, 2).CrossInRest(p5 + f, p6, h);
            }
            break;
        }
        case 27:
        case 28: {
            const float e = p1 * (1 - p2);
            recipe.Line(0, e, -h, h, 1).Line(p2, p2 + e, -h, h, 2);
            if (type == 28) {
                recipe.CrossInRest(p2 + e, p3, h);
            }
            recipe.DotRow(W);
            break;
        }
        case 29:
            recipe.Point(0.5f, PointSymbol::kOutlinedEllipse, H, H, 0);
            break;
        case 30:
            recipe.Point(p1, PointSymbol::kOutlinedEllipse, H, H, 0)
                .Point(p2, PointSymbol::kOutlinedEllipse, H, H, 1)
                .Point(p3, PointSymbol::kOutlinedSquare, H, H, 2);
            break;
        case 31:
        case 32:
        case 33: {
            const float s = p2 * p1;
            const float c = (1 - p2) * p1 / 2 + (1 - p1);
            const float g = c + s;
            recipe.Line(0, 1 - p1, 0, 0, 0);
            if (type == 31) {
                recipe.Line(c, c, h, -h, 1).Line(c, g, -h, -h, 1).Line(c, g, 0, 0, 1);
                recipe.Line(c, g, h, h, 1);
            } else if (type == 32) {
                recipe.Line(c, g, h, h, 1).Line(c + s / 2, c + s / 2, h, -h, 1);
            } else {
                recipe.Line(c, g, h, h, 1).Line(c, c, h, -h, 1).Line(c, g, -h, -h, 1);
                recipe.Line(g, g, -h, -0.05f * H, 1);
                recipe.Line(g, c + 0.4f * s, -0.05f * H, -0.05f * H, 1);
            }
            break;
        }
        case 34:
        case 35:
            for (std::size_t i = 0; i + 1 < kSketchWobble.size(); ++i) {
                recipe.Line(kSketchWobble[i].position, kSketchWobble[i + 1].position,
                            kSketchWobble[i].offset * h, kSketchWobble[i + 1].offset * h, 0);
            }
            break;
        case 36:
        case 37:
            recipe.Line(0, 1, 0, 0, 0);
            for (const VegetationStroke& stroke : kVegetationStrokes) {
                const std::uint32_t pen = type == 36 ? stroke.pen36 : stroke.pen37;
                recipe.Line(stroke.start, stroke.end, 0, stroke.reach * m.p[pen - 1] * h, pen);
            }
            if (type == 36) {
                recipe.Point(0.5f, PointSymbol::kFilledKite, 0.5f * p4 * h, 0.16f * p5 * L, 4);
                recipe.Point(0.88f, PointSymbol::kOutlinedKite, 0.5f * p4 * h, 0.12f * p5 * L, 4);
            }
            break;
        case 38: {
            const float q = 1 - p1;
            const float c = (1 - p2) * q / 2 + p1;
            recipe.Line(0, 1, 0, 0, 0).Line(0, 0, -h, 0, 1).Line(p1 / 2, p1 / 2, -h, 0, 1);
            recipe.Line(p1, p1, -h, 0, 1).Line(c, c + q * p2, -0.25f * H, -0.25f * H, 2);
            recipe.Line(c, c + q * p2, -h, -h, 2);
            break;
        }
        case 39:
            recipe.Line(0, 1, 0, 0, 0).Point(0.5f, PointSymbol::kFilledEllipse, H, H, 1);
            break;
        case 40: {
            const float s = (p2 - 0.5f) * H;
            recipe.Line(0, 1, -h - s, -h - s, 0).Line(0, 1, h - s, h - s, 0);
            recipe.Point(p1 + (1 - p1) / 2, PointSymbol::kShiftedBar, H - W, (1 - p1) * L, 1, -s);
            break;
        }
        default:
            recipe.Line(0, 1, 0, 0, 0);
            break;
    }
}

}  // namespace

void LoadLineTypeDefaults(std::uint32_t lineType, persistence::LinePattern& pattern) {
    const TypeDefaults& row = kTypeDefaults[lineType <= kLastLineType ? lineType : 0];
    pattern.length = row.length;
    pattern.height = row.height;
    pattern.penColors.fill(kDefaultExtraPenColour);
    pattern.penWidths.fill(0);
    pattern.penEnabled.fill(1);
    pattern.shape = row.shape;
    pattern.singlePen = 1;
    pattern.parametersSet = 1;
}

persistence::LinePattern EffectivePattern(const persistence::zopLine& style) {
    persistence::LinePattern pattern = style.pattern;
    if (pattern.parametersSet == 0) {
        LoadLineTypeDefaults(style.lineType, pattern);
    }
    return pattern;
}

float DashPeriod(const persistence::zopLine& style) {
    const float width = style.width == 0 ? kHairlineWidth : style.width;
    return EffectivePattern(style).length / width;
}

std::vector<DashInterval> BuildDashIntervals(const persistence::zopLine& style) {
    const std::uint32_t type = style.lineType;
    if (type < 1 || type > 8) {
        return {};
    }
    const persistence::LinePattern pattern = EffectivePattern(style);
    std::array<float, 6> p;
    for (std::size_t i = 0; i < 6; ++i) {
        p[i] = Clamped(pattern.shape[i]);
    }
    const float P = DashPeriod(style);
    const float D = P * p[0];
    auto dot = [&](float at) {
        const float end = D + at * (P - D + 1);
        return DashInterval{end - 1, end};
    };
    std::vector<DashInterval> intervals;
    if (type == 2) {
        intervals.push_back({0, 1});
    } else if (type <= 5) {
        intervals.push_back({0, D});
        for (std::uint32_t k = 0; k + 3 <= type; ++k) {  // 3: one dot, 4: two, 5: three
            intervals.push_back(dot(p[1 + k]));
        }
    } else {
        const float gap = D * p[2];
        const float first = (D - gap) * p[1];
        intervals.push_back({0, first});
        intervals.push_back({first + gap, D});
        for (std::uint32_t k = 0; k + 6 <= type; ++k) {  // 6: one dot, 7: two, 8: three
            intervals.push_back(dot(p[3 + k]));
        }
    }
    std::stable_sort(
        intervals.begin(), intervals.end(),
        [](const DashInterval& a, const DashInterval& b) { return a.start < b.start; });
    return intervals;
}

std::vector<float> DashArrayFromIntervals(const std::vector<DashInterval>& intervals,
                                          float period) {
    // Merge what overlaps or touches, and drop what lies outside the period.
    std::vector<DashInterval> merged;
    for (DashInterval interval : intervals) {
        interval.start = std::max(interval.start, 0.0f);
        interval.end = std::min(interval.end, period);
        if (!(interval.end > interval.start)) {
            continue;
        }
        if (!merged.empty() && interval.start <= merged.back().end) {
            merged.back().end = std::max(merged.back().end, interval.end);
        } else {
            merged.push_back(interval);
        }
    }
    if (merged.empty() || (merged.size() == 1 && merged[0].start <= 0 && merged[0].end >= period)) {
        return {};
    }
    std::vector<float> dashes;
    for (std::size_t i = 0; i < merged.size(); ++i) {
        const float next = i + 1 < merged.size() ? merged[i + 1].start : period;
        dashes.push_back(std::max(merged[i].end - merged[i].start, 1e-3f));
        dashes.push_back(std::max(next - merged[i].end, 1e-3f));
    }
    return dashes;
}

std::vector<LineComponent> BuildLineComponents(const persistence::zopLine& style) {
    std::vector<LineComponent> components;
    const std::uint32_t type = style.lineType;
    if (type == 0 || type > kLastLineType) {
        components.push_back({0, 1, 0, 0, 0, 0});
        return components;
    }
    if (type <= 8) {
        const float P = DashPeriod(style);
        const std::vector<DashInterval> intervals = BuildDashIntervals(style);
        for (std::size_t i = 0; i < intervals.size(); ++i) {
            components.push_back({intervals[i].start / P, intervals[i].end / P, 0, 0,
                                  static_cast<std::uint32_t>(i / 2), 0});
        }
        return components;
    }
    const persistence::LinePattern pattern = EffectivePattern(style);
    BuildPatternedComponents(type, Measures(style, pattern), components);
    return components;
}

}  // namespace geometry2d
