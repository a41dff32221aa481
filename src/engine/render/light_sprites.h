#pragma once
// The glow and the lens flare of a light: a camera-facing textured sprite at the light, and a
// row of sprites on the line from the light through the middle of the view. Both take their
// kinds, sizes and strengths from the light description and the built-in glow and flare
// images of the engine root. A light without colour, without a kind or whose image is missing
// draws nothing.

#include <cstdint>

#include "platform/gfx/types.h"
#include "platform/math/types.h"

class Texture_;
class View_;
struct LightDesc;
namespace gfx {
class Device;
}

// One sprite of `width` x `height` world units centred on `centre`, facing the view's camera,
// its texture modulated by `colour` (ARGB). Glows are depth-tested without writing depth;
// flares are drawn over everything.
void DrawSprite(gfx::Device& device, View_& view, math::Vec3 centre, float width, float height,
                Texture_& image, gfx::Color colour, bool depthTested);

// The light's lens flare and glow; `mirrorPlane` is the plane of a reflected pass, in which a
// light behind the mirror draws nothing and the others are reflected.
void DrawFlare(const LightDesc& light, gfx::Device& device, View_* view,
               const math::Plane* mirrorPlane);
void DrawGlow(const LightDesc& light, gfx::Device& device, View_* view,
              const math::Plane* mirrorPlane);

// The sprite colour byte of a value: 255 from 1 up, 0 from 0 down, else rounded.
std::uint8_t SpriteColourByte(float value);
