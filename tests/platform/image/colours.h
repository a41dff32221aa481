#pragma once
// Opaque colours for hand-made test images.

#include "platform/image/bitmap.h"

namespace image::testing {

inline constexpr Argb kRed = MakeArgb(255, 255, 0, 0);
inline constexpr Argb kGreen = MakeArgb(255, 0, 255, 0);
inline constexpr Argb kBlue = MakeArgb(255, 0, 0, 255);
inline constexpr Argb kWhite = MakeArgb(255, 255, 255, 255);

}  // namespace image::testing
