#pragma once
// The fixed-function set-up of a material: its colours, shade mode, alpha test and a chain of up
// to seven texture stages combining the base texture, reflection map, bump map, a light-buffer
// texture and, for render records, a mask.
//
// For the textures present it builds the richest stage configuration first and asks the device
// whether it can draw it; when it cannot, the next simpler one follows. Each configuration's
// answer is kept per device, so the device is asked once per configuration. Only the states a
// configuration needs are set; the chain is closed by disabling the stage after its last one.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/resources/colour_words.h"
#include "platform/gfx/types.h"
#include "platform/math/types.h"

class Material_;
class SceneEffect;
class Texture_;
namespace gfx {
class Device;
class Texture;
}  // namespace gfx

// Pass modes chosen by the model draw and the frame renderer.
enum SetupPassMode : std::int32_t {
    kPassNormal = 0,
    kPassAverageColour = 1,
    kPassBaseOnly = 2,
    kPassWeighted = 3,
    kPassFlat = 4,
    kPassFlatAverageColour = 5,
    kPassStencilWrite = 6,  // writes the stencil: opaque parts, base texture only
    kPassStencilWriteUntextured = 7,
    kPassIdentification = 8,        // parts in their picking colours
    kPassIdentificationOpaque = 9,  // the same, opaque parts only
    kPassLightBufferOnly = 10,
    kPassFirstWithoutAlphaUpgrade = 0x100,  // this mode and those above keep the alpha test
    kPassReflections = 0x101,
    kPassFillColour = 0x103,
};

// The answers of one device for each configuration key; starts zeroed, never cleared.
struct DeviceStateRecord {
    struct Entry {
        bool tried = false;
        bool valid = false;
        bool reducedTried = false;
        bool reducedValid = false;
        std::uint32_t result = 0;
    };
    std::array<Entry, 128> entries{};
    std::uint32_t validations = 0;  // how often the device was asked
};

// What the object being drawn contributes.
struct SetupObject {
    bool tint = false;
    ColourF tintColour;
    bool alphaOverride = false;
    float alphaFactor = 1.0f;
    math::Mat4 inversePlacement;
};

// What the frame contributes.
struct SetupDrawContext {
    gfx::Color fillColour = 0;
    bool* animationRunning = nullptr;
    std::uint32_t variantKey = 0;
    std::vector<std::uint32_t> variantMasks;
    float weight = 1.0f;
    bool averageColour = false;
};

// A render record drawn over a part: its material and mask.
struct SetupRenderRecord {
    Material_* material = nullptr;
    std::shared_ptr<gfx::Texture> mask;
    float maskPlacement[4] = {1, 1, 0, 0};  // scale u, scale v, offset u, offset v
};

struct MaterialSetupContext {
    gfx::Device* device = nullptr;
    SceneEffect* effect = nullptr;  // set: the texture stages are also handed to the effect
    DeviceStateRecord* states = nullptr;
    const SetupObject* object = nullptr;
    std::int32_t passMode = kPassNormal;
    const SetupDrawContext* draw = nullptr;
    Texture_* lightBuffer = nullptr;
    bool seeThrough = false;
    bool complete = false;  // out: every texture that takes part is drawn
    gfx::Color identification = 0;
    bool instance = false;
    // Out: first and second stage of the base texture, first and second of the light buffer.
    std::array<std::int32_t, 4> stageIndices{-1, -1, -1, -1};
};

// Sets the device up for drawing with the material; returns the pass count, 1.
int ApplyMaterialFixedFunction(Material_& material, MaterialSetupContext& context,
                               const SetupRenderRecord* record = nullptr);
