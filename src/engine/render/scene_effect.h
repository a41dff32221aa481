#pragma once
// The effect path: shading through an effect that replaces the fixed-function pipeline, when the
// engine holds one. The engine makes no effect itself; whoever installs an effect holder hands
// every device its own effect, and the draw then selects one of two techniques (lit and
// unlit), uploads the transforms, the lights and the texture stages by name, and draws each
// part once per effect pass. Without a holder only the world transform is set.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/base/result.h"
#include "platform/math/types.h"

struct MaterialSetupContext;
struct ZVRenderParams;
namespace gfx {
class Device;
}

// What the engine asks of an effect.
class SceneEffect {
  public:
    virtual ~SceneEffect() = default;
    virtual base::HResult SetTechnique(const std::string& name) = 0;
    virtual base::HResult ValidateTechnique(const std::string& name) = 0;
    virtual void SetInt(const std::string& name, std::int32_t value) = 0;
    virtual void SetValue(const std::string& name, std::span<const std::uint8_t> bytes) = 0;
    virtual void SetMatrix(const std::string& name, const math::Mat4& matrix) = 0;
    virtual void SetMatrixTranspose(const std::string& name, const math::Mat4& matrix) = 0;
    virtual void CommitChanges() = 0;
    // Starts drawing with the technique; `passes` gets its number of passes.
    virtual void Begin(std::uint32_t* passes) = 0;
    virtual void BeginPass(std::uint32_t pass) = 0;
    virtual void EndPass() = 0;
    virtual void End() = 0;
};

// One device's effect and what the draw learnt of its techniques.
struct EffectDeviceData {
    std::shared_ptr<SceneEffect> effect;
    struct TechniqueEntry {
        bool tested = false;
        bool valid = false;
    };
    std::array<TechniqueEntry, 1> techniques{};
};

// Hands each device its effect; kept by the engine while it runs.
class EffectHolder {
  public:
    virtual ~EffectHolder() = default;
    // The device's data, made on first use; null when the device gets no effect.
    virtual EffectDeviceData* DeviceData(gfx::Device& device) = 0;
};

inline constexpr const char* kLitTechnique = "DX9FixedFuncReplacementEffect";
inline constexpr const char* kUnlitTechnique = "DX9FixedFuncReplacementEffectNoLs";

// The running engine's holder (null: no effect path), and its replacement.
EffectHolder* EngineEffectHolder();
void SetEngineEffectHolder(std::unique_ptr<EffectHolder> holder);

// Sets the world transform; with an effect also the world, world-view, its inverse, the
// inverse view and world-view-projection matrices, then commits.
void UploadTransformsToEffect(gfx::Device& device, SceneEffect* effect, const math::Mat4& world);
// The enabled device lights among the context's light slots (1 without a context), ordered
// directional, point, then spot, with their counts.
void UploadLightsToEffect(const ZVRenderParams* context, gfx::Device& device, SceneEffect& effect);
// Sets the technique when it is usable; its first validation on the device stands.
bool SelectEffectTechnique(EffectDeviceData& data, std::uint32_t slot, const std::string& name);
// Hands the effect the active texture stages (up to the first disabled one, at most seven) with
// their sources, transform kinds and matrices, and the material as drawn, from the device the
// material set-up has programmed; then leaves coordinates and transforms of those stages to the
// shader and commits. Nothing without an effect.
void SetTexTrafParams(const MaterialSetupContext& context);
