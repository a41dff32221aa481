#include "platform/image/qimage_bridge.h"

#include <cstring>

namespace image {

QImage ToQImage(const Bitmap& bitmap) {
    if (bitmap.empty()) {
        return {};
    }
    QImage qimage(bitmap.width, bitmap.height, QImage::Format_ARGB32);
    if (qimage.isNull()) {
        return {};
    }
    const std::size_t rowBytes = static_cast<std::size_t>(bitmap.width) * sizeof(Argb);
    for (int y = 0; y < bitmap.height; ++y) {
        std::memcpy(qimage.scanLine(y), &bitmap.pixels[static_cast<std::size_t>(y) * bitmap.width],
                    rowBytes);
    }
    return qimage;
}

Bitmap FromQImage(const QImage& qimage) {
    if (qimage.isNull()) {
        return {};
    }
    const QImage argb = qimage.format() == QImage::Format_ARGB32
                            ? qimage
                            : qimage.convertToFormat(QImage::Format_ARGB32);
    Bitmap bitmap(argb.width(), argb.height());
    const std::size_t rowBytes = static_cast<std::size_t>(bitmap.width) * sizeof(Argb);
    for (int y = 0; y < bitmap.height; ++y) {
        std::memcpy(&bitmap.pixels[static_cast<std::size_t>(y) * bitmap.width],
                    argb.constScanLine(y), rowBytes);
    }
    return bitmap;
}

}  // namespace image
