#include "engine/resources/texel_formats.h"

namespace {

std::uint8_t Widen(std::uint32_t value, int bits) {
    const std::uint32_t maximum = (1u << bits) - 1;
    return static_cast<std::uint8_t>((value * 255 + maximum / 2) / maximum);
}

std::uint16_t Read16(const std::uint8_t* texel) {
    return static_cast<std::uint16_t>(texel[0] | (texel[1] << 8));
}

void Write16(std::uint16_t value, std::uint8_t* texel) {
    texel[0] = static_cast<std::uint8_t>(value);
    texel[1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace

image::Argb ReadTexel(gfx::Format format, const std::uint8_t* texel) {
    switch (format) {
        case gfx::Format::R8G8B8:
            return image::MakeArgb(255, texel[2], texel[1], texel[0]);
        case gfx::Format::A8R8G8B8:
            return image::MakeArgb(texel[3], texel[2], texel[1], texel[0]);
        case gfx::Format::X8R8G8B8:
            return image::MakeArgb(255, texel[2], texel[1], texel[0]);
        case gfx::Format::R5G6B5: {
            const std::uint16_t v = Read16(texel);
            return image::MakeArgb(255, Widen(v >> 11, 5), Widen((v >> 5) & 63, 6),
                                   Widen(v & 31, 5));
        }
        case gfx::Format::X1R5G5B5:
        case gfx::Format::A1R5G5B5: {
            const std::uint16_t v = Read16(texel);
            const bool opaque = format == gfx::Format::X1R5G5B5 || (v & 0x8000) != 0;
            return image::MakeArgb(opaque ? 255 : 0, Widen((v >> 10) & 31, 5),
                                   Widen((v >> 5) & 31, 5), Widen(v & 31, 5));
        }
        default:
            return 0;
    }
}

void WriteTexel(gfx::Format format, image::Argb colour, std::uint8_t* texel) {
    const std::uint8_t a = image::AlphaOf(colour);
    const std::uint8_t r = image::RedOf(colour);
    const std::uint8_t g = image::GreenOf(colour);
    const std::uint8_t b = image::BlueOf(colour);
    switch (format) {
        case gfx::Format::R8G8B8:
            texel[0] = b;
            texel[1] = g;
            texel[2] = r;
            break;
        case gfx::Format::A8R8G8B8:
        case gfx::Format::X8R8G8B8:
            texel[0] = b;
            texel[1] = g;
            texel[2] = r;
            texel[3] = format == gfx::Format::A8R8G8B8 ? a : 255;
            break;
        case gfx::Format::R5G6B5:
            Write16(static_cast<std::uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)), texel);
            break;
        case gfx::Format::X1R5G5B5:
        case gfx::Format::A1R5G5B5: {
            const bool opaque = format == gfx::Format::X1R5G5B5 || a >= 128;
            Write16(static_cast<std::uint16_t>((opaque ? 0x8000 : 0) | (r >> 3) << 10 |
                                               (g >> 3) << 5 | (b >> 3)),
                    texel);
            break;
        }
        default:
            break;
    }
}
