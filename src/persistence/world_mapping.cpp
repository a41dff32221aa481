#include "persistence/world_mapping.h"

#include <cmath>
#include <limits>

namespace persistence {

std::optional<WorldMapping> FitWorldToRect(const IntRect& window, math::Vec2 p1, math::Vec2 p2) {
    const float worldWidth = std::fabs(p2.x - p1.x);
    const float worldHeight = std::fabs(p2.y - p1.y);
    const float windowWidth = std::fabs(static_cast<float>(window.width));
    const float windowHeight = std::fabs(static_cast<float>(window.height));
    constexpr float kNone = std::numeric_limits<float>::infinity();
    const float scaleX = worldWidth > 0 ? windowWidth / worldWidth : kNone;
    const float scaleY = worldHeight > 0 ? windowHeight / worldHeight : kNone;
    const float scale = std::min(scaleX, scaleY);
    if (!(scale > 0) || std::isinf(scale)) {
        return std::nullopt;
    }
    const float windowCentreX = static_cast<float>(window.x) + static_cast<float>(window.width) / 2;
    const float windowCentreY =
        static_cast<float>(window.y) + static_cast<float>(window.height) / 2;
    const math::Vec2 worldCentre = (p1 + p2) * 0.5f;

    WorldMapping out;
    out.windowToWorld = {1 / scale,
                         0,
                         0,
                         -1 / scale,
                         worldCentre.x - windowCentreX / scale,
                         worldCentre.y + windowCentreY / scale};
    const auto inverse = out.windowToWorld.Inverse();
    if (!inverse) {
        return std::nullopt;
    }
    out.worldToWindow = *inverse;
    return out;
}

}  // namespace persistence
