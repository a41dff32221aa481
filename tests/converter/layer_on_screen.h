#pragma once
// Where an unpinned layer lies on a client, for tests that check places on the screen.

#include <gtest/gtest.h>

#include "converter/player/player_layer.h"
#include "platform/ui/geometry.h"

namespace converter::testing {

inline LayerPixelRect OnScreen(const LayerGeometry& geometry, ui::Size client) {
    PlayerLayerRecord record;
    static_cast<LayerGeometry&>(record) = geometry;
    const auto rect = PlaceLayer(record, nullptr, static_cast<float>(client.width),
                                 static_cast<float>(client.height));
    EXPECT_TRUE(rect);
    return rect.value_or(LayerPixelRect{});
}

}  // namespace converter::testing
