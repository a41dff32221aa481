#pragma once
// The record a caller fills to render a scene, and what the frame renderer hands every drawing
// step of one pass. The caller zeroes the record (value-initialises it) and sets what it needs.

#include <cstdint>

#include "engine/render/fog.h"
#include "platform/base/zoru_vector.h"
#include "platform/gfx/types.h"
#include "platform/math/types.h"

class BackBuffer_;
class Background_;
class CellGraph_;
struct LightingSettings;
class Texture_;
class Object_;
class View_;

// What a pixel callback is handed for each part of the back buffer.
struct PixelCallbackInfo {
    std::uint32_t partIndex = 0;
    std::uint32_t partCount = 0;
    gfx::Rect backBuffer;  // the whole back buffer
    gfx::Rect part;        // this part of it
    gfx::Format format = gfx::Format::A8R8G8B8;
    std::uint32_t pitch = 0;  // bytes per row
    const std::uint8_t* pixels = nullptr;
};
using PixelCallback = void (*)(std::uint32_t cookie, const PixelCallbackInfo& info);

// Render modes (the low 12 bits when kModeLow12 is set).
namespace render_mode {
inline constexpr std::uint32_t kNormal = 0;
inline constexpr std::uint32_t kHeadlightOnly = 3;  // depth GREATER against a cleared 0
inline constexpr std::uint32_t kStencilOnly = 6;
inline constexpr std::uint32_t kPickColours = 8;
inline constexpr std::uint32_t kPickColoursOpaque = 9;
inline constexpr std::uint32_t kLightBufferOnly = 10;
inline constexpr std::uint32_t kModeLow12 = 0x100;
inline constexpr std::uint32_t kWireframe = 0x10000;
inline constexpr std::uint32_t kMirrors = 0x20000;
inline constexpr std::uint32_t kFinalMirrorPass = 0x40000;
}  // namespace render_mode

struct ZVRenderParams {
    BackBuffer_* backBuffer = nullptr;
    View_* view = nullptr;
    Background_* background = nullptr;  // null: the default background
    FogDesc* fog = nullptr;
    CellGraph_* cells = nullptr;       // with a view: objects culled by cells and portals
    const float* intensity = nullptr;  // scales every light colour; null means 1
    std::uint32_t callbackCookie = 0;
    PixelCallback pixelCallback = nullptr;  // set: render off-screen and hand the pixels over
    const math::Plane* userClipPlane = nullptr;
    std::uint32_t mode = render_mode::kNormal;
    std::uint8_t shadows = 0;                // planar shadows on
    std::uint8_t headlight = 0;              // a light along the view when no light is given
    std::uint8_t* cleared = nullptr;         // out: set to 0 at the start of a pass
    std::uint8_t* animated = nullptr;        // out: 1 when an animated part was drawn
    std::uint8_t* allLightsShown = nullptr;  // out: 0 when a light could not be enabled
    float impostorThreshold = 0;             // 0: no impostors
    std::uint32_t alternativeKey = 0;        // selects model and material alternatives
    const base::IzoruVector<std::uint32_t>* alternativeMasks = nullptr;
    const math::Plane* extraClipPlanes = nullptr;        // clip planes 2 and up
    base::IzoruVector<Object_*>* maskObjects = nullptr;  // drawn into depth and stencil only
    std::uint32_t lightCount = 0;                        // out: device lights set by the pass
    std::uint32_t extraClipPlaneCount = 0;               // 0 with a non-null array means 1
    std::uint8_t noPresent = 0;
    std::uint32_t* mirrorGroupCount = nullptr;  // set: the frame only counts its mirror groups
    Texture_** outTexture = nullptr;  // set: the frame is drawn into a new texture instead
    // Set: the frame is lit by a rig built from the settings' first light set (the given lights
    // come after it) and, when the settings' fog is on, fogged by it.
    const LightingSettings* lightingSettings = nullptr;

    // What the model draw reads.
    gfx::Color lineColour = 0xFF000000;  // outline lines
    gfx::Color fillColour = 0;           // ambient of outline fills
    std::uint32_t categoryLevel = 0;     // 0 to 3: which part kinds are drawn see-through
    std::uint8_t outlineFill = 0;        // outline fills of transparent parts are drawn
    float minimumTransparency = 0;
    std::uint32_t sceneLightCount = 0;          // set by the pass
    std::int32_t lightSlotCount = 0;            // device light slots the effect path scans
    std::uint8_t* seeThroughPresent = nullptr;  // out: 1 when a see-through part was met
    float weight = 1.0f;                        // translucency weight of the shadow passes
    std::uint8_t averageColour = 0;  // modes 1 and 5 draw the base texture's average colour
    const float* weightScale = nullptr;
    std::uint8_t lightBufferPass = 0;
};

// The pass through a mirror or over see-through parts that the frame renderer is drawing.
struct MirrorPassInfo {
    const math::Plane* plane = nullptr;  // the mirror plane, or null
    std::uint8_t stencilTest = 0;        // draw only where the stencil holds the id
    std::uint32_t stencilId = 0;
    std::uint8_t seeThroughPass = 0;
    std::uint8_t skipOtherParts = 0;
    std::uint8_t skipSeeThroughParts = 0;
    // The frame renderer's view of the same pass.
    std::uint8_t mirrored = 0;
    std::uint8_t finalMirrorPass = 0;
};
