#pragma once
// Light buffers for a whole scene: the entry point the viewer starts them through, the two
// stand-in models the bake lights, and the query of which parts a view shows.

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "engine/render/light_buffer_bake.h"
#include "engine/render/render_params.h"
#include "platform/base/result.h"

class Light_;
class Model_;
class Object_;
class View_;
struct LightingSettings;
struct ZVLightBufferOptions;

// Where the lights of a computation come from: the rig of the settings' second light set (the
// caller's lights added as extra lights, the head light following `headView`), or, without
// settings, the caller's lights alone.
struct LightBufferLighting {
    const LightingSettings* settings = nullptr;
    View_* headView = nullptr;
};

// Bakes the light buffers of every object. With `visibilityView`, only the parts that view
// shows in a size x size picture (512 for 0) are baked; objects it does not show lose their light
// buffers unless the options keep existing ones. kOk at once for no objects; kInvalidArg for
// null objects or options.
base::HResult ZVComputeLightBuffers(std::uint32_t objectCount, Object_* const* objects,
                                    std::uint32_t lightCount, Light_* const* lights,
                                    const float* weightScale, const ZVLightBufferOptions* options,
                                    ZVLightBufProgress progress, void* cookie, bool shadowOnly,
                                    View_* visibilityView, std::uint32_t size,
                                    const LightBufferLighting* lighting = nullptr);

// The stand-ins: a grid of 360 x 360 vertices over the unit square (257,762 triangles) and a
// single unit quad, both at z = 0 facing +z with texture coordinates equal to x and y. The
// caller owns the model's reference.
Model_* MakeLightBufGridModel();
Model_* MakeLightBufQuadModel();

// The parts each object shows, by object index.
using VisibleParts = std::map<std::uint32_t, std::set<std::uint32_t>>;

// Renders the objects as identifier colours through the record's view into its back buffer and
// collects the parts that appear inside `rect` (inclusive). `opaqueOnly` selects the identifier
// mode that leaves see-through parts out. kFail when the engine is not started; kInvalidArg for
// a null record, back buffer, view, rectangle or result.
base::HResult QueryVisibleParts(const ZVRenderParams* params, std::uint32_t objectCount,
                                Object_* const* objects, const gfx::Rect* rect, bool opaqueOnly,
                                VisibleParts* result);

// Adds to `found` the parts whose identifiers appear in `rect` of one rendered picture. Pixels of
// formats other than 32-bit and 16-bit colour are not read; runs of one value are decoded once.
void ScanIdentifierPixels(const PixelCallbackInfo& info, const gfx::Rect& rect,
                          std::uint32_t objectCount, Object_* const* objects, VisibleParts& found);
