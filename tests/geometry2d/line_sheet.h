#pragma once
// A sheet of every line type, shared by the stroke tests: each type as a bent polyline, once
// with its main pen only and once with coloured extra pens.

#include "geometry2d/line_drawer.h"
#include "geometry2d/line_types.h"
#include "platform/image/bitmap.h"

namespace sheet {

inline constexpr int kRowHeight = 26;
inline constexpr int kWidth = 760;
inline constexpr float kPixelsPerUnit = 4;

inline persistence::zopLine StyleOf(std::uint32_t type, bool colouredPens) {
    persistence::zopLine style(0xFF202020, type, 0.0004f);
    geometry2d::LoadLineTypeDefaults(type, style.pattern);
    if (colouredPens) {
        style.pattern.singlePen = 0;
        style.pattern.penColors = {0xFFD03020, 0xFF209040, 0xFF2050D0, 0xFFE09000};
        style.pattern.penWidths = {0.0003f, 0.0003f, 0.0003f, 0.0003f};
    }
    return style;
}

inline image::Bitmap Render(image::SmoothingMode smoothing = image::SmoothingMode::kAntiAlias) {
    image::Bitmap bitmap(kWidth, kRowHeight * 41 + 8, 0xFFFFFFFF);
    image::Canvas canvas(bitmap);
    canvas.SetSmoothing(smoothing);
    canvas.SetWorldTransform(image::Matrix2D::Scaling(kPixelsPerUnit, kPixelsPerUnit));
    geometry2d::CLineDrawerEx drawer;
    for (std::uint32_t type = 0; type <= geometry2d::kLastLineType; ++type) {
        const float y = (static_cast<float>(type) * kRowHeight + 17) / kPixelsPerUnit;
        for (int column = 0; column < 2; ++column) {
            const float x = column * 95.0f + 12;
            const math::Vec2 points[] = {{x, y}, {x + 52, y}, {x + 64, y - 3}, {x + 80, y - 3}};
            const persistence::zopLine style = StyleOf(type, column == 1);
            drawer.DrawPolyline({canvas, nullptr, style, 1}, points);
        }
        // The type's number as tally marks of fives and ones, at the left edge.
        image::Pen tally;
        tally.width = 0.25f;
        for (std::uint32_t mark = 0; mark < type % 10; ++mark) {
            image::Path path;
            path.AddLine({1 + mark * 0.8f, y - 2}, {1 + mark * 0.8f, y + 1});
            canvas.DrawPath(tally, path);
        }
        for (std::uint32_t ten = 0; ten < type / 10; ++ten) {
            image::Path path;
            path.AddLine({1, y + 2 + ten * 0.6f}, {9, y + 2 + ten * 0.6f});
            canvas.DrawPath(tally, path);
        }
    }
    return bitmap;
}

}  // namespace sheet
