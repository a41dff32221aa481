#pragma once
// Targa files, read and written without help.
//
// Read: colour-mapped, true-colour and grey images, uncompressed or run-length encoded, 8 to 32
// bits per pixel, any origin corner. A 32-bit file whose header declares no alpha bits still
// uses its fourth byte as alpha unless that byte is 0 in every pixel.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/image/codec.h"

namespace image {

// True when the first 18 bytes form a header this decoder would accept.
bool LooksLikeTga(std::span<const std::uint8_t> bytes);

Result<DecodedImage> DecodeTga(std::span<const std::uint8_t> bytes,
                               const DecodeOptions& options = {});

// An uncompressed 32-bit true-colour file with rows from the top and 8 alpha bits.
std::vector<std::uint8_t> EncodeTga(const Bitmap& bitmap);

}  // namespace image
