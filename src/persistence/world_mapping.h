#pragma once
// Maps a world rectangle into a window rectangle for 2D previews and drawings: uniformly
// scaled to fit, centred, world y pointing up.

#include <optional>

#include "persistence/shared_values.h"
#include "platform/image/path.h"
#include "platform/math/types.h"

namespace persistence {

struct WorldMapping {
    image::Matrix2D windowToWorld;
    image::Matrix2D worldToWindow;
};

// The world rectangle runs from p1 to p2. Its larger side decides when one side is 0; nullopt
// when both are 0 or the window is empty.
std::optional<WorldMapping> FitWorldToRect(const IntRect& window, math::Vec2 p1, math::Vec2 p2);

}  // namespace persistence
