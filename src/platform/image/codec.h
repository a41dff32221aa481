#pragma once
// Reading and writing image files. Every decoder takes untrusted bytes: anything malformed,
// truncated or too large gives an Error, never a crash or a partial image.
//
// The format is found from the content, not from the file name; only Targa files, which carry
// no signature, are recognised by the plausibility of their header.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/image/bitmap.h"
#include "platform/image/result.h"

namespace image {

enum class ImageFormat {
    Unknown,
    Png,
    Jpeg,
    Bmp,
    Gif,
    Tiff,
    Tga,
    Jpeg2000CodeStream,  // a bare code stream (.j2k, .j2c)
    Jp2,                 // the box file format (.jp2)
};

std::string_view FormatName(ImageFormat format);
ImageFormat SniffFormat(std::span<const std::uint8_t> bytes);

// The largest image any decoder accepts, so that a few header bytes cannot ask for gigabytes.
inline constexpr int kMaxImageSide = 32768;
inline constexpr std::int64_t kMaxImagePixels = std::int64_t{1} << 26;

// Palette indices as stored in the file, for callers that apply the palette themselves.
struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indices;  // width * height, rows from the top
    std::vector<Argb> palette;          // at most 256 entries; indices past its end are black
};

// The palette applied; indices past the end of the palette give opaque black.
Bitmap ApplyPalette(const IndexedImage& indexed);

struct DecodeOptions {
    // Also return the indices and palette of images stored with a palette of up to 256 colours.
    bool keepPalette = false;
};

struct DecodedImage {
    Bitmap bitmap;  // always filled, with any palette applied
    ImageFormat format = ImageFormat::Unknown;
    float dpiX = 0;  // resolution stored in the file; 0 when it has none
    float dpiY = 0;
    std::optional<IndexedImage> indexed;  // with keepPalette, for palette images
};

Result<DecodedImage> Decode(std::span<const std::uint8_t> bytes, const DecodeOptions& options = {});
Result<DecodedImage> DecodeFile(const std::filesystem::path& path,
                                const DecodeOptions& options = {});

struct Jpeg2000Encoding;

struct EncodeOptions {
    int jpegQuality = 90;                        // 0 to 100
    const Jpeg2000Encoding* jpeg2000 = nullptr;  // null: lossless, see jpeg2000.h
};

// PNG, JPEG, BMP (32-bit with alpha), TIFF, Targa (32-bit) and both JPEG-2000 forms. GIF is read
// only and gives an Error.
Result<std::vector<std::uint8_t>> Encode(const Bitmap& bitmap, ImageFormat format,
                                         const EncodeOptions& options = {});

}  // namespace image
