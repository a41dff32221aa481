#pragma once
// The resolution a PNG, JPEG or TIFF file stores, read from its own fields, because the general
// readers report a default resolution for files that store none. Private to this folder.

#include <cstdint>
#include <optional>
#include <span>

#include "platform/image/codec.h"

namespace image::detail {

struct Resolution {
    float dpiX = 0;
    float dpiY = 0;
};

// Empty when the file stores no resolution in physical units, or the bytes are malformed.
std::optional<Resolution> StoredResolution(std::span<const std::uint8_t> bytes, ImageFormat format);

}  // namespace image::detail
