#pragma once
// GIF files, read without help so that the palette can be kept. Only the first image of an
// animation is read, placed on the logical screen. What it does not cover is transparent; the
// kept indices hold the transparent index there, or 0 when the file has none.

#include <cstdint>
#include <span>

#include "platform/image/codec.h"

namespace image {

Result<DecodedImage> DecodeGif(std::span<const std::uint8_t> bytes,
                               const DecodeOptions& options = {});

}  // namespace image
