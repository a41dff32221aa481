#pragma once
// Statistics of a model as the API reports them (72 bytes).

#include <cstdint>

#include "platform/math/types.h"

struct ModelInfo {
    math::Vec3 min;
    math::Vec3 max;
    std::uint32_t chunkCount = 0;
    std::uint32_t partCount = 0;
    std::uint32_t vertices = 0;
    std::uint32_t faces = 0;
    // Detail figures: without progressive meshes, the vertices twice and the faces three times.
    std::uint32_t detail[5] = {0, 0, 0, 0, 0};
    std::uint8_t progressive = 0;
    std::uint8_t options[4] = {0, 0, 0, 0};  // rotate flag, then the three option bytes
    float setting = 0;
};
static_assert(sizeof(ModelInfo) == 72);

// Whether a part of that category word is drawn see-through at the level (1 to 3) for a
// material: it must be transparent (flag bit 16) and at least `value` transparent.
class Material_;
bool IsTransparentInCategory(const Material_& material, std::uint32_t category, std::uint32_t level,
                             float value);
