#pragma once
// Draws a few vertices as a triangle fan from a vertex buffer made for this one draw and
// released afterwards; the sprites, the stencil fill and the overlay image of a pass use it.

#include <cstdint>
#include <span>

#include "platform/base/result.h"

namespace gfx {
class Device;
}

// `vertices` holds whole vertices of the format `fvf`, `stride` bytes each. The stream source
// is cleared after the draw. kFail when the buffer cannot be made or filled.
base::HResult DrawTransientFan(gfx::Device& device, std::uint32_t fvf,
                               std::span<const std::byte> vertices, std::uint32_t stride);

template <typename Vertex>
base::HResult DrawTransientFan(gfx::Device& device, std::uint32_t fvf,
                               std::span<const Vertex> vertices) {
    return DrawTransientFan(device, fvf, std::as_bytes(vertices),
                            static_cast<std::uint32_t>(sizeof(Vertex)));
}
