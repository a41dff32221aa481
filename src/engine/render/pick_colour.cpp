#include "engine/render/pick_colour.h"

gfx::Color EncodePickColour(std::uint32_t objectIndex, std::uint32_t partIndex) {
    std::uint32_t a = objectIndex + 1;
    std::uint32_t p = partIndex;
    std::uint32_t red = 0, green = 0, blue = 0, alpha = 0;
    for (std::uint32_t weight = 128; weight != 0 && (a != 0 || p != 0); weight >>= 1) {
        red += (a & 1) != 0 ? weight : 0;
        blue += (a & 2) != 0 ? weight : 0;
        green += (p & 1) != 0 ? weight : 0;
        alpha += (p & 0x100) != 0 ? weight : 0;
        p = (p >> 1) & 0x7FFFFF7F;
        a >>= 2;
    }
    return alpha << 24 | red << 16 | green << 8 | blue;
}

DecodedPick DecodePickColour(std::uint32_t pixel, gfx::Format format) {
    // Each channel's most significant bit moved to bit 31.
    std::uint32_t alpha = 0, red = 0, green = 0, blue = 0;
    switch (format) {
        case gfx::Format::A8R8G8B8:
            alpha = pixel & 0xFF000000u;
            [[fallthrough]];
        case gfx::Format::X8R8G8B8:
            red = (pixel >> 16) << 24;
            green = (pixel >> 8) << 24;
            blue = pixel << 24;
            break;
        case gfx::Format::A1R5G5B5:
            alpha = ((pixel >> 15) & 1) << 31;
            [[fallthrough]];
        case gfx::Format::X1R5G5B5:
            red = (pixel >> 10) << 27;
            green = (pixel >> 5) << 27;
            blue = pixel << 27;
            break;
        case gfx::Format::R5G6B5:
            red = (pixel >> 11) << 27;
            green = (pixel >> 5) << 26;
            blue = pixel << 27;
            break;
        default:
            break;
    }
    std::uint32_t index = 0, part = 0;
    std::uint32_t w = 1, v = 1;
    while ((red | green | blue | alpha) != 0 && w != 0) {
        index += (red >> 31) * w + (blue >> 31) * 2 * w;
        part += (green >> 31) * v + (alpha >> 31) * (v << 8);
        red <<= 1;
        green <<= 1;
        blue <<= 1;
        alpha <<= 1;
        w *= 4;
        v *= 2;
    }
    return {static_cast<std::int32_t>(index) - 1, part};
}
