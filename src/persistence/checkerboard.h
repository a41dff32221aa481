#pragma once
// The checker pattern drawn behind transparent material previews: cells of two colours, the
// top-left cell and every second one after it in the second colour.

#include <cstdint>

#include "platform/image/bitmap.h"

class QPainter;

namespace persistence {

inline constexpr std::uint32_t kCheckerFirstColor = 0xFFFFFFFF;
inline constexpr std::uint32_t kCheckerSecondColor = 0xFF808080;

// Fills (0, 0, width, height) of the painter with the pattern. Cells smaller than one pixel
// are drawn one pixel wide.
void FillCheckerboard(QPainter& painter, int width, int height, int cellWidth, int cellHeight,
                      std::uint32_t firstColor = kCheckerFirstColor,
                      std::uint32_t secondColor = kCheckerSecondColor);
// Fills the whole bitmap.
void DrawCheckerboardOnImage(image::Bitmap& bitmap, int cellWidth, int cellHeight,
                             std::uint32_t firstColor = kCheckerFirstColor,
                             std::uint32_t secondColor = kCheckerSecondColor);

}  // namespace persistence
