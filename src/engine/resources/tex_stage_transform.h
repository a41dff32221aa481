#pragma once
// Turns a texture transform block into the texture-stage state of a device on every draw,
// animated on wall-clock time by its texture effect.

#include <cstdint>

#include "engine/resources/material_desc.h"
#include "platform/math/types.h"

class CTexEffect;
namespace gfx {
class Device;
}

// Sets up stage `baseStage + offsetA` and, when different, `baseStage + offsetB`. Without a
// block: two-component coordinates through the effect's identity, wrap addressing. With one: its
// addressing (0 is replaced by wrap in the block itself), filters and matrix; a projected block
// is taken from the projector's space through the inverse of the current view. `animating` is
// set when an animated block with a speed was applied.
void ApplyTexTransformBlock(const CTexEffect& effect, bool pointSampling,
                            const math::Mat4& projectorMatrix, gfx::Device& device,
                            std::uint32_t startTime, TexTransformBlock* block, bool* animating,
                            std::uint32_t baseStage, std::uint32_t offsetA, std::uint32_t offsetB);
