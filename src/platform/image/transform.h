#pragma once
// Whole-image operations used when preparing textures.

#include "platform/image/bitmap.h"

namespace image {

// Rows in reverse order.
Bitmap FlipVertical(const Bitmap& bitmap);

// A smooth resampling to width x height, filtered on premultiplied colours so that transparent
// pixels do not bleed their colour into their neighbours. A size below 1, or an empty source,
// gives an empty Bitmap.
Bitmap Resize(const Bitmap& bitmap, int width, int height);

}  // namespace image
