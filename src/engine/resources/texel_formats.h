#pragma once
// Reading and writing single texels of the colour formats textures are made in.

#include <cstdint>
#include <cstring>

#include "platform/gfx/types.h"
#include "platform/image/bitmap.h"

// Bytes per texel of the colour formats R8G8B8 to A1R5G5B5; 0 for any other.
constexpr std::uint32_t ColourTexelBytes(gfx::Format format) {
    switch (format) {
        case gfx::Format::R8G8B8:
            return 3;
        case gfx::Format::A8R8G8B8:
        case gfx::Format::X8R8G8B8:
            return 4;
        case gfx::Format::R5G6B5:
        case gfx::Format::X1R5G5B5:
        case gfx::Format::A1R5G5B5:
            return 2;
        default:
            return 0;
    }
}

// A texel as 0xAARRGGBB, each channel widened to 8 bits; formats without alpha read as opaque.
image::Argb ReadTexel(gfx::Format format, const std::uint8_t* texel);
// Stores 0xAARRGGBB in a texel, each channel truncated to the format's bits.
void WriteTexel(gfx::Format format, image::Argb colour, std::uint8_t* texel);
