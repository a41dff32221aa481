#include "platform/gfx/texture_formats.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "platform/gfx/resources.h"

namespace gfx::detail {
namespace {

struct Row {
    Format format;
    GlFormat gl;
};

// Colour formats are B, G, R, (A) from the lowest byte or bit; bump formats are signed
// u, v (and an unsigned luminance the device does not use).
constexpr Row kFormats[] = {
    {Format::A8R8G8B8, {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, false}},
    {Format::X8R8G8B8, {GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE, 4, false}},
    {Format::R8G8B8, {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, 3, false}},
    {Format::R5G6B5, {GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, false}},
    {Format::X1R5G5B5, {GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, false}},
    {Format::A1R5G5B5, {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, false}},
    {Format::V8U8, {GL_RG8_SNORM, GL_RG, GL_BYTE, 2, false}},
    {Format::L6V5U5, {GL_RG8_SNORM, GL_RG, GL_BYTE, 2, true}},
    {Format::X8L8V8U8, {GL_RG8_SNORM, GL_RGBA, GL_BYTE, 4, false}},
};

// A signed field of `bits` bits, widened to a signed byte of the same fraction of full scale.
std::int8_t WidenSigned(std::uint32_t field, unsigned bits) {
    const std::int32_t top = 1 << (bits - 1);
    std::int32_t value = static_cast<std::int32_t>(field & ((1u << bits) - 1));
    if (value >= top) {
        value -= 2 * top;
    }
    const std::int32_t widened = value * 127 / (top - 1);
    return static_cast<std::int8_t>(std::clamp(widened, -128, 127));
}

}  // namespace

const GlFormat* FindGlFormat(Format format) {
    for (const Row& row : kFormats) {
        if (row.format == format) {
            return &row.gl;
        }
    }
    return nullptr;
}

TextureKind KindOf(Format format) {
    switch (format) {
        case Format::V8U8:
        case Format::L6V5U5:
        case Format::X8L8V8U8:
            return TextureKind::Signed;
        default:
            return TextureKind::Color;
    }
}

std::vector<std::uint8_t> ConvertForUpload(Format format, std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> out;
    if (format == Format::L6V5U5) {
        // 16 bits: u in 0-4, v in 5-9, luminance in 10-15. Out: u, v as signed bytes.
        out.resize(bytes.size());
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
            const std::uint32_t word = bytes[i] | (std::uint32_t{bytes[i + 1]} << 8);
            out[i] = static_cast<std::uint8_t>(WidenSigned(word, 5));
            out[i + 1] = static_cast<std::uint8_t>(WidenSigned(word >> 5, 5));
        }
    }
    return out;
}

}  // namespace gfx::detail

namespace gfx {
bool HasStencilBits(Format format) {
    return format == Format::D24S8 || format == Format::D24X4S4 || format == Format::D15S1;
}

std::uint32_t BytesPerPixel(Format format) {
    const detail::GlFormat* gl = detail::FindGlFormat(format);
    return gl != nullptr ? gl->bytesPerPixel : 0;
}
}  // namespace gfx
