#include "platform/image/transform.h"

#include <algorithm>

#include "platform/image/qimage_bridge.h"

namespace image {

Bitmap FlipVertical(const Bitmap& bitmap) {
    Bitmap flipped(bitmap.width, bitmap.height);
    for (int y = 0; y < bitmap.height; ++y) {
        const auto row = bitmap.pixels.begin() + static_cast<std::ptrdiff_t>(y) * bitmap.width;
        std::copy(row, row + bitmap.width,
                  flipped.pixels.begin() +
                      static_cast<std::ptrdiff_t>(bitmap.height - 1 - y) * bitmap.width);
    }
    return flipped;
}

Bitmap Resize(const Bitmap& bitmap, int width, int height) {
    if (bitmap.empty() || width < 1 || height < 1) {
        return {};
    }
    if (width == bitmap.width && height == bitmap.height) {
        return bitmap;
    }
    const QImage premultiplied =
        ToQImage(bitmap).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage scaled =
        premultiplied.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return FromQImage(scaled);
}

}  // namespace image
