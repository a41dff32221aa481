#pragma once
// Texture effects: small objects that turn an animation phase (0 to 1) and up to three
// parameters into a texture matrix. A texture transform block names its effect by index into
// the table that the engine builds at start.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/resources/material_desc.h"
#include "platform/math/types.h"

struct TexEffectParamInfo {
    std::uint32_t count = 0;
    const float* defaults = nullptr;
    const float* minimums = nullptr;
    const float* maximums = nullptr;
};

class CTexEffect {
  public:
    virtual ~CTexEffect() = default;
    // The effect's matrix at `phase`; none of the effects reads the options.
    virtual math::Mat4 ComputeMatrix(float phase, const std::array<float, 3>& params,
                                     const std::array<std::uint8_t, 3>& options) const = 0;
    virtual TexEffectParamInfo GetParamInfo() const = 0;

    // The texture matrix of a stage that has no transform block.
    const math::Mat4& identity() const { return identity_; }

  private:
    math::Mat4 identity_;
};

// Scrolling: translation by (u speed, v speed) x phase.
class CFloatingTexEffect : public CTexEffect {
  public:
    math::Mat4 ComputeMatrix(float phase, const std::array<float, 3>& params,
                             const std::array<std::uint8_t, 3>& options) const override;
    TexEffectParamInfo GetParamInfo() const override;
};

// A sprite sheet of columns x rows frames, shown in turn. The phase is not wrapped: a frame
// beyond the last row lands beyond the sheet and is placed by the address mode.
class CSubPicAnimTexEffect : public CTexEffect {
  public:
    math::Mat4 ComputeMatrix(float phase, const std::array<float, 3>& params,
                             const std::array<std::uint8_t, 3>& options) const override;
    TexEffectParamInfo GetParamInfo() const override;
};

// Turning and zooming about the centre of the texture.
class CSpiralEffect : public CTexEffect {
  public:
    math::Mat4 ComputeMatrix(float phase, const std::array<float, 3>& params,
                             const std::array<std::uint8_t, 3>& options) const override;
    TexEffectParamInfo GetParamInfo() const override;
};

// The engine's table: scrolling, sprite sheet, spiral, in this order.
std::vector<std::unique_ptr<CTexEffect>> RegisterTexEffects();

// The phase of an animated block `elapsedMs` after the material's start time; ping-pong runs odd
// cycles backwards.
float TexAnimationPhase(const TexTransformBlock& block, std::uint32_t elapsedMs);
