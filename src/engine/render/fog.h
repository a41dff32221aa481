#pragma once
// Linear fog of a scene: its colour and where it starts and ends, as offsets into the range
// that a pass fits its near and far planes to.

#include <cstdint>

#include "engine/resources/colour_words.h"
#include "platform/base/result.h"
#include "platform/gfx/types.h"

namespace gfx {
class Device;
}

struct FogDesc {
    float start = 0;  // added to the pass's near distance
    float end = 0;    // added to the far distance, or to the fog start (see endFromFar)
    ColourF colourValue;
    gfx::Color colour = 0;  // the packed colour the device and the clears use
    std::uint8_t on = 0;
    std::uint8_t fillsBackground = 1;  // the target is cleared to the fog colour
    std::uint8_t endFromFar = 0;
    std::uint32_t refCount = 1;
};

// A fog description; without a colour both colour fields are 0.
FogDesc MakeFog(float start, float end, const ColourF* colour, bool on, bool endFromFar);

// Linear table fog from start + near to the end (end + far when `endFromFar`, else end + the
// fog start).
base::HResult ApplyFog(const FogDesc& fog, float nearPlane, float farPlane, gfx::Device& device);

// Fills the target with the fog colour (only where the stencil shows no earlier mirror content
// when `stencilLimited`), then applies the fog.
base::HResult FogClear(const FogDesc& fog, float nearPlane, float farPlane, gfx::Device& device,
                       bool stencilLimited, bool secondLevel);

// Clears depth and paints `colour` over the viewport wherever the stencil is below the mirror
// level (1, or 2 for `secondLevel`), setting those pixels' stencil to 0. kFail when the vertex
// buffer cannot be made.
base::HResult StencilFill(gfx::Device& device, gfx::Color colour, bool secondLevel);
