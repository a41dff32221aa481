#pragma once
// The light rig of a frame: the lights a scene is rendered with, built from the application's
// lighting settings for each frame and freed afterwards (key, fill, head, top and point lights,
// plus the caller's own), and the defaults of the light-buffer options.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/geometry/part_colours.h"
#include "engine/render/light.h"
#include "engine/resources/colour_words.h"
#include "platform/base/result.h"
#include "platform/math/types.h"

class Light_;
class Object_;
class View_;

// One set of lights of the settings.
struct LightSet {
    enum Light : std::size_t { kKey = 0, kFill = 1, kHead = 2, kTop = 3, kPoint = 4 };
    std::array<LightDesc, 5> lights;
    ColourScaling shading;  // handed to every object: ambient, diffuse, specular (factor, cap)
    bool keyOn = true;
    bool fillOn = true;
    bool headOn = false;
    bool topOn = false;
    bool pointLightsOn = false;
    bool extraLightsOn = false;
};

// The fog a frame lit by the settings is drawn with (see MakeFog).
struct LightingFog {
    std::uint8_t on = 0;
    float start = 0;
    float end = 0;
    ColourF colour;
    std::uint8_t endFromFar = 0;
};

struct LightingSettings {
    float azimuth = 0;                      // radians
    float elevation = 0;                    // radians
    const math::Vec3* direction = nullptr;  // the key light's direction; null: from the angles
    std::array<LightSet, 2> sets;
    std::vector<math::Vec3> pointLights;
    LightingFog fog;
};

// The lights of set `set` (0 or 1), then the caller's extra lights with a reference each; every
// object gets the set's shading. The head light needs a view. Empty without settings or when
// every switch is off.
std::vector<Light_*> BuildLightRig(std::span<Object_* const> objects,
                                   const LightingSettings* settings, std::uint32_t set, View_* view,
                                   std::span<Light_* const> extraLights);
// Releases the rig's lights and takes the shading off the objects. Nothing without settings.
void FreeLightRig(const LightingSettings* settings, std::span<Object_* const> objects,
                  std::vector<Light_*>& rig);

// The light-buffer options as profile keys name them.
struct ZVLightBufferOptions {
    std::uint32_t onWhat = 3;
    std::uint32_t resolution = 2;
    float intensity = 0.75f;
    std::uint8_t ambientOcclusion = 0;
    float ambientIntensity = 0.5f;
    std::uint8_t keepExisting = 0;
    std::uint32_t reserved[2] = {0, 0};
};
static_assert(sizeof(ZVLightBufferOptions) == 32);

base::HResult ZVInitLightBufferOptions(ZVLightBufferOptions* options);
