#pragma once
// Conversions between Bitmap and QImage, for code that draws with QPainter or hands images to
// Qt widgets. Both copy the pixels.

#include <QImage>

#include "platform/image/bitmap.h"

namespace image {

// A QImage in Format_ARGB32 (straight alpha, the same bytes as the Bitmap).
QImage ToQImage(const Bitmap& bitmap);
// Any QImage, converted to straight alpha; a null QImage gives an empty Bitmap.
Bitmap FromQImage(const QImage& qimage);

}  // namespace image
