#pragma once
// PNG, JPEG and TIFF through Qt's image readers and writers. Private to this folder: callers
// use Decode and Encode of codec.h.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/image/codec.h"

namespace image::detail {

Result<DecodedImage> DecodeWithQt(std::span<const std::uint8_t> bytes, ImageFormat format,
                                  const DecodeOptions& options);
Result<std::vector<std::uint8_t>> EncodeWithQt(const Bitmap& bitmap, ImageFormat format,
                                               int quality);

}  // namespace image::detail
