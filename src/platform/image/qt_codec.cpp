#include "platform/image/qt_codec.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QImageWriter>
#include <string>

#include "platform/image/qimage_bridge.h"
#include "platform/image/resolution.h"

namespace image::detail {
namespace {

const char* QtFormatName(ImageFormat format) {
    switch (format) {
        case ImageFormat::Png:
            return "png";
        case ImageFormat::Jpeg:
            return "jpeg";
        case ImageFormat::Tiff:
            return "tiff";
        default:
            return nullptr;
    }
}

Error Fail(ImageFormat format, const QString& why) {
    return Error{std::string(FormatName(format)) + " image: " + why.toStdString() + "."};
}

IndexedImage ToIndexed(const QImage& qimage) {
    const QImage indexed8 = qimage.format() == QImage::Format_Indexed8
                                ? qimage
                                : qimage.convertToFormat(QImage::Format_Indexed8);
    IndexedImage indexed{indexed8.width(), indexed8.height(), {}, {}};
    indexed.indices.resize(static_cast<std::size_t>(indexed.width) * indexed.height);
    for (int y = 0; y < indexed.height; ++y) {
        const uchar* row = indexed8.constScanLine(y);
        std::copy(row, row + indexed.width,
                  indexed.indices.begin() + static_cast<std::ptrdiff_t>(y) * indexed.width);
    }
    for (const QRgb colour : indexed8.colorTable()) {
        indexed.palette.push_back(colour);  // QRgb is 0xAARRGGBB, straight alpha
    }
    return indexed;
}

}  // namespace

Result<DecodedImage> DecodeWithQt(std::span<const std::uint8_t> bytes, ImageFormat format,
                                  const DecodeOptions& options) {
    const char* name = QtFormatName(format);
    if (!name) {
        return Error{"This image format cannot be read."};
    }
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, name);
    reader.setDecideFormatFromContent(false);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kMaxImageSide || size.height() > kMaxImageSide ||
                           std::int64_t{size.width()} * size.height() > kMaxImagePixels)) {
        return Fail(
            format,
            QString("the size %1 x %2 is not supported").arg(size.width()).arg(size.height()));
    }
    QImage qimage;
    if (!reader.read(&qimage) || qimage.isNull()) {
        return Fail(format, reader.errorString());
    }
    if (qimage.width() > kMaxImageSide || qimage.height() > kMaxImageSide ||
        std::int64_t{qimage.width()} * qimage.height() > kMaxImagePixels) {
        return Fail(format, "the image is too large");
    }
    DecodedImage decoded;
    decoded.format = format;
    // The reader reports a default resolution for files that store none.
    if (const std::optional<Resolution> stored = StoredResolution(bytes, format)) {
        decoded.dpiX = stored->dpiX;
        decoded.dpiY = stored->dpiY;
    }
    const bool palette = qimage.format() == QImage::Format_Indexed8 ||
                         qimage.format() == QImage::Format_Mono ||
                         qimage.format() == QImage::Format_MonoLSB;
    if (options.keepPalette && palette) {
        decoded.indexed = ToIndexed(qimage);
    }
    decoded.bitmap = FromQImage(qimage);
    return decoded;
}

Result<std::vector<std::uint8_t>> EncodeWithQt(const Bitmap& bitmap, ImageFormat format,
                                               int quality) {
    const char* name = QtFormatName(format);
    if (!name) {
        return Error{std::string(FormatName(format)) + " images cannot be written."};
    }
    const QImage qimage = ToQImage(bitmap);
    if (qimage.isNull()) {
        return Fail(format, "the image cannot be copied");
    }
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, name);
    if (format == ImageFormat::Jpeg) {
        writer.setQuality(std::clamp(quality, 0, 100));
    }
    // JPEG has no alpha: it is dropped, the colours stay.
    const bool written = format == ImageFormat::Jpeg
                             ? writer.write(qimage.convertToFormat(QImage::Format_RGB32))
                             : writer.write(qimage);
    if (!written) {
        return Fail(format, writer.errorString());
    }
    return std::vector<std::uint8_t>(data.begin(), data.end());
}

}  // namespace image::detail
