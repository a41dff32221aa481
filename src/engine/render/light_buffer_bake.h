#pragma once
// Bakes the light buffers of one placed object: for every part of the chosen categories it
// renders, off screen, the scene from each light through the part (soft shadows from a grid of
// samples by the light's shadow sharpness), lights the part with a stand-in model laid over its
// rectangle, multiplies the two and sums over the lights, optionally with an ambient-occlusion
// term from a spiral of directions. The result is kept in the object's light buffers
// (light_buffer.h). The device's render target and depth surface are as before afterwards.

#include <cstdint>
#include <vector>

#include "platform/math/types.h"

class Light_;
class Model_;
class Object_;
struct ZVLightBufferOptions;

// Hears the progress (0 to 1) of a computation; false stops it.
using ZVLightBufProgress = bool (*)(float progress, void* cookie);

struct LightBufBakeInputs {
    // Stand-ins for the lit part, unit squares at z = 0 laid over the part's rectangle: a fine
    // grid for point and spot lights, a single quad for directional ones.
    Model_* pointLightModel = nullptr;
    Model_* directionalLightModel = nullptr;
    std::uint32_t objectIndex = 0;  // the baked object's place among the scene's objects
    std::uint32_t objectCount = 1;
    Object_* const* objects = nullptr;  // the scene, which casts the shadows (entries may be null)
    std::uint32_t lightCount = 0;
    Light_* const* lights = nullptr;  // entries may be null
    const float* weightScale = nullptr;
    const ZVLightBufferOptions* options = nullptr;  // null: every category, resolution level 1
    ZVLightBufProgress progress = nullptr;
    void* cookie = nullptr;
    // Only the first shadow-casting light's shadow mask is kept, without lighting or occlusion.
    bool shadowOnly = false;
    const std::vector<std::uint32_t>* parts = nullptr;  // given: only these parts are baked
};

// True when it ran to the end or had nothing to do; false when it was stopped, a pass failed,
// a part's textures could not be made, or there are no lights or no geometry.
bool BakeObjectLightBuffers(Object_& object, const LightBufBakeInputs& inputs);

// The shadow samples of a light of sharpness `sharpness`: an n x n grid spread over r.
struct ShadowSampling {
    std::uint32_t grid = 1;
    float spread = 0.1f;
};
ShadowSampling ShadowSamplingFor(float sharpness, bool directional);

// The number of ambient-occlusion directions for a buffer of width x height texels, and the
// directions themselves on a spiral: step m of N has h = 2(m - 1)/(N - 1) - 1, t = acos h and a
// running angle u that grows by 3.6 / sqrt(N (1 - h^2)) (0 at the first and last step); the
// direction is -(cos t sin u, sin t sin u, cos u).
std::uint32_t OcclusionDirectionCount(std::uint32_t width, std::uint32_t height);
std::vector<math::Vec3> OcclusionDirections(std::uint32_t count);
