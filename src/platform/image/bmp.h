#pragma once
// Windows bitmap files, read and written without help: unlike the general decoders this keeps
// the alpha channel of 32-bit files.
//
// Read: 1, 4, 8, 16, 24 and 32 bits per pixel, uncompressed, with bit fields (also an alpha
// field) or run-length encoded (4 and 8 bits); all header versions; rows bottom-up or top-down.
// A 32-bit file without an alpha field uses its fourth byte as alpha unless that byte is 0 in
// every pixel, as in files written by programs that leave it unused; the image is then opaque.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/image/codec.h"

namespace image {

Result<DecodedImage> DecodeBmp(std::span<const std::uint8_t> bytes,
                               const DecodeOptions& options = {});

enum class BmpLayout {
    // 108-byte version-4 header, bit fields red 0x00FF0000, green 0x0000FF00, blue 0x000000FF and
    // alpha 0xFF000000; pixels at offset 122.
    Masks32,
    // 40-byte header, no compression; pixels at offset 54.
    Plain32,
};

struct BmpEncoding {
    BmpLayout layout = BmpLayout::Masks32;
    // Rows from the bottom with a positive height, else from the top with a negative height.
    bool bottomUp = false;
};

// Pixels are written B, G, R, A; rows of 32-bit pixels need no padding.
std::vector<std::uint8_t> EncodeBmp(const Bitmap& bitmap, const BmpEncoding& encoding = {});

// An 8-bit file: 40-byte header, negative height, 256 palette entries (missing ones black) and
// rows padded to four bytes; pixels at offset 1078.
std::vector<std::uint8_t> EncodeBmp8(const IndexedImage& indexed);

}  // namespace image
