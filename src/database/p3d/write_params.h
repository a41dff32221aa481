#pragma once
// The settings that steer writing a container: geometry precision, texture quality and size
// limits, texture-name hiding and the optional scene sections. A field whose bit in `valid` is
// clear counts as 0 (bit counts, crease angle) or takes its built-in value (quality 0.1).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "database/p3d/record_decoders.h"
#include "database/p3d/texture_exchange.h"
#include "database/p3d/texture_names.h"
#include "engine/resources/background_blob.h"

class Light_;

namespace database::p3d {

namespace valid_bits {
inline constexpr std::uint32_t kPositionBits = 0x1;
inline constexpr std::uint32_t kBlendWeightBits = 0x2;
inline constexpr std::uint32_t kTextureBits = 0x4;
inline constexpr std::uint32_t kIgnoreUntexturedUvs = 0x8;
inline constexpr std::uint32_t kTextureQuality = 0x10;
inline constexpr std::uint32_t kNetworkPaths = 0x20;
inline constexpr std::uint32_t kGeometrySizeThreshold = 0x40;
inline constexpr std::uint32_t kCreaseAngle = 0x80;
inline constexpr std::uint32_t kBackground = 0x4000;
inline constexpr std::uint32_t kLightGroups = 0x10000;
inline constexpr std::uint32_t kLightBufferOptions = 0x20000;
inline constexpr std::uint32_t kValueList = 0x40000;
}  // namespace valid_bits

struct WriteParams {
    std::uint32_t positionBits = 12;
    std::uint32_t blendWeightBits = 10;
    std::uint32_t textureBits = 10;
    bool ignoreUntexturedUvs = false;
    bool nonLocalPathsAbsolute = false;
    bool favorSmallSize = false;
    float textureQuality = kDefaultTextureQuality;
    float geometrySizeThreshold = 3.0f;  // percent that compression must save
    float creaseAngle = 0.5235988f;
    std::uint32_t creaseAngleOn = 0;
    std::uint32_t valid = 0;
    TextureHiding textureHiding = TextureHiding::None;

    // Asked for a texture beyond the limits; empty writes every size. With `readTextureSource`
    // the source file of a texture whose bytes the engine did not keep is read.
    ConfirmOversizeTexture confirmOversize;
    ReadTextureSource readTextureSource;
    TextureSizeLimits limits;

    // Scene sections written when their bit is set. The background's images travel as texture
    // records under names made for the write.
    const BackgroundSettings* background = nullptr;
    std::vector<std::vector<Light_*>> lightGroups;  // not owned
    std::optional<LightBufferOptionsRecord> lightBufferOptions;
    std::vector<std::uint32_t> valueList;

    // The geometry settings as the encoder takes them.
    std::uint32_t EffectivePositionBits() const;
    std::uint32_t EffectiveBlendWeightBits() const;
    std::uint32_t EffectiveTextureBits() const;
    float EffectiveCreaseAngle() const;
    float EffectiveTextureQuality() const;
};

// The lower and upper limits of the geometry and texture option dialogs.
struct WriteParamLimits {
    WriteParams lowest;
    WriteParams highest;
};
WriteParamLimits MakeWriteParamLimits();

// The progress of a write, 0 to 1; false cancels it.
using WriteProgress = std::function<bool(float)>;

}  // namespace database::p3d
