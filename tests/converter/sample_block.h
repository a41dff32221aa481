#pragma once
// The brick block of the sample courtyard as the player shows it: the client point where it
// stands and the part of the first object that is picked there.

#include <gtest/gtest.h>

#include "converter/player/player_control.h"
#include "engine/zv_api.h"

namespace converter::testing {

struct SampleBlock {
    ui::Point point;  // in the player's client coordinates
    std::uint32_t part = 0;
    bool found = false;

    explicit SampleBlock(CPlayerControl& player) {
        const ui::Size size = player.ViewportSize();
        point = {size.width / 2 - size.width / 16, size.height / 2 - size.height / 10};
        PickRecord pick = player.Pick(point);
        ZVReleaseMaterial(&pick.material);
        found = pick.valid;
        part = pick.part;
    }
    // The material the part wears now (no reference is kept).
    Material_* WornBy(Object_* object) const {
        Material_* material = nullptr;
        EXPECT_EQ(ZVGetObjectPartMaterial(object, part, &material, nullptr), base::kOk);
        Material_* worn = material;
        ZVReleaseMaterial(&material);
        return worn;
    }
};

}  // namespace converter::testing
