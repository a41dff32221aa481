#pragma once
// How each texture format is stored in OpenGL.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/gfx/shader_key.h"
#include "platform/gfx/types.h"

namespace gfx::detail {

struct GlFormat {
    std::uint32_t internalFormat = 0;
    std::uint32_t format = 0;
    std::uint32_t type = 0;
    std::uint32_t bytesPerPixel = 0;  // of the device's own layout
    bool converted = false;           // the bytes are rewritten before upload
};

// Null for formats a texture cannot have.
const GlFormat* FindGlFormat(Format format);

TextureKind KindOf(Format format);

// Rewrites a level whose layout OpenGL cannot take as it stands (see `converted`).
std::vector<std::uint8_t> ConvertForUpload(Format format, std::span<const std::uint8_t> bytes);

}  // namespace gfx::detail
