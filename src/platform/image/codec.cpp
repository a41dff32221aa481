#include "platform/image/codec.h"

#include <cstring>

#include "platform/base/file.h"
#include "platform/image/bmp.h"
#include "platform/image/gif.h"
#include "platform/image/jpeg2000.h"
#include "platform/image/qt_codec.h"
#include "platform/image/tga.h"

namespace image {
namespace {

struct Signature {
    ImageFormat format;
    std::string_view bytes;
};

// Longer signatures first where one begins like another.
constexpr Signature kSignatures[] = {
    {ImageFormat::Png, std::string_view("\x89PNG\r\n\x1A\n", 8)},
    {ImageFormat::Jpeg, std::string_view("\xFF\xD8\xFF", 3)},
    {ImageFormat::Gif, std::string_view("GIF87a", 6)},
    {ImageFormat::Gif, std::string_view("GIF89a", 6)},
    {ImageFormat::Tiff, std::string_view("II*\0", 4)},
    {ImageFormat::Tiff, std::string_view("MM\0*", 4)},
    {ImageFormat::Jp2, std::string_view("\0\0\0\x0CjP  \r\n\x87\n", 12)},
    {ImageFormat::Jpeg2000CodeStream, std::string_view("\xFF\x4F\xFF\x51", 4)},
    {ImageFormat::Bmp, std::string_view("BM", 2)},
};

bool StartsWith(std::span<const std::uint8_t> bytes, std::string_view prefix) {
    return bytes.size() >= prefix.size() &&
           std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

}  // namespace

std::string_view FormatName(ImageFormat format) {
    switch (format) {
        case ImageFormat::Png:
            return "PNG";
        case ImageFormat::Jpeg:
            return "JPEG";
        case ImageFormat::Bmp:
            return "Bitmap";
        case ImageFormat::Gif:
            return "GIF";
        case ImageFormat::Tiff:
            return "TIFF";
        case ImageFormat::Tga:
            return "Targa";
        case ImageFormat::Jpeg2000CodeStream:
        case ImageFormat::Jp2:
            return "JPEG-2000";
        case ImageFormat::Unknown:
            break;
    }
    return "Unknown";
}

ImageFormat SniffFormat(std::span<const std::uint8_t> bytes) {
    for (const Signature& signature : kSignatures) {
        if (StartsWith(bytes, signature.bytes)) {
            return signature.format;
        }
    }
    return LooksLikeTga(bytes) ? ImageFormat::Tga : ImageFormat::Unknown;
}

Bitmap ApplyPalette(const IndexedImage& indexed) {
    Bitmap bitmap(indexed.width, indexed.height);
    for (std::size_t i = 0; i < bitmap.pixels.size() && i < indexed.indices.size(); ++i) {
        const std::uint8_t index = indexed.indices[i];
        bitmap.pixels[i] =
            index < indexed.palette.size() ? indexed.palette[index] : MakeArgb(255, 0, 0, 0);
    }
    return bitmap;
}

Result<DecodedImage> Decode(std::span<const std::uint8_t> bytes, const DecodeOptions& options) {
    const ImageFormat format = SniffFormat(bytes);
    switch (format) {
        case ImageFormat::Bmp:
            return DecodeBmp(bytes, options);
        case ImageFormat::Tga:
            return DecodeTga(bytes, options);
        case ImageFormat::Gif:
            return DecodeGif(bytes, options);
        case ImageFormat::Jpeg2000CodeStream:
        case ImageFormat::Jp2: {
            Result<DecodedJpeg2000> decoded = DecodeJpeg2000(bytes);
            if (!decoded) {
                return Error{decoded.error()};
            }
            return std::move(decoded->image);
        }
        case ImageFormat::Png:
        case ImageFormat::Jpeg:
        case ImageFormat::Tiff:
            return detail::DecodeWithQt(bytes, format, options);
        case ImageFormat::Unknown:
            break;
    }
    return Error{bytes.empty() ? "The image file is empty." : "The image format is not known."};
}

Result<DecodedImage> DecodeFile(const std::filesystem::path& path, const DecodeOptions& options) {
    const std::optional<std::vector<std::uint8_t>> bytes = base::ReadFileBytes(path);
    if (!bytes) {
        return Error{"The image file \"" + path.string() + "\" cannot be read."};
    }
    return Decode(*bytes, options);
}

Result<std::vector<std::uint8_t>> Encode(const Bitmap& bitmap, ImageFormat format,
                                         const EncodeOptions& options) {
    if (bitmap.empty() ||
        bitmap.pixels.size() != static_cast<std::size_t>(bitmap.width) * bitmap.height) {
        return Error{"An empty image cannot be written."};
    }
    switch (format) {
        case ImageFormat::Bmp:
            return EncodeBmp(bitmap);
        case ImageFormat::Tga:
            if (bitmap.width > 0xFFFF || bitmap.height > 0xFFFF) {
                return Error{"Targa image: the image is too large for the format."};
            }
            return EncodeTga(bitmap);
        case ImageFormat::Jpeg2000CodeStream:
        case ImageFormat::Jp2: {
            Jpeg2000Encoding encoding =
                options.jpeg2000 ? *options.jpeg2000 : Jpeg2000Encoding::Lossless();
            encoding.boxFormat = format == ImageFormat::Jp2;
            return EncodeJpeg2000(bitmap, encoding);
        }
        case ImageFormat::Gif:
            return Error{"GIF images cannot be written."};
        case ImageFormat::Png:
        case ImageFormat::Jpeg:
        case ImageFormat::Tiff:
            return detail::EncodeWithQt(bitmap, format, options.jpegQuality);
        case ImageFormat::Unknown:
            break;
    }
    return Error{"The image format is not known."};
}

}  // namespace image
