#pragma once
// Picking through a view (ZVPickObjects, ZVPickAtWindowPoint in zv_api.h): what the hit
// reports, and the view context that a window point is picked in.

#include <cstdint>

#include "platform/math/types.h"

class BackBuffer_;
class CellGraph_;
class Material_;
class View_;

// Pick flags.
inline constexpr std::uint32_t kPickSkipsHidden = 0x1;  // see-through parts are passed through

struct PickResult {
    std::uint8_t hit = 0;
    std::uint32_t objectIndex = 0;  // 0 without a hit
    std::uint32_t part = 0;
    std::uint32_t face = 0;
    math::Vec2 barycentric;
    math::Vec2 texture;             // (0, 0) without a hit
    Material_* material = nullptr;  // the hit part's, with a reference for the caller
    std::uint32_t hitValue = 0;     // the part's pick value
    math::Vec3 point;
};

struct PickViewContext {
    BackBuffer_* backBuffer = nullptr;  // its window's client area is the picked area
    View_* view = nullptr;
    CellGraph_* cells = nullptr;
    std::uint32_t pickOption = 0;
};
