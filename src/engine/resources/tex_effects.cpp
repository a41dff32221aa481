#include "engine/resources/tex_effects.h"

#include <cmath>

#include "platform/math/matrix.h"

namespace {

constexpr float kFloatingDefaults[] = {1, 1};
constexpr float kFloatingMinimums[] = {0, 0};
constexpr float kFloatingMaximums[] = {1000, 1000};
constexpr float kSheetDefaults[] = {1, 1};
constexpr float kSheetMinimums[] = {1, 1};
constexpr float kSheetMaximums[] = {10, 10};
constexpr float kSpiralDefaults[] = {1, 1, 1};
constexpr float kSpiralMinimums[] = {0, 0.01f, 0.01f};
constexpr float kSpiralMaximums[] = {100, 100, 100};
constexpr float kPi = 3.1415927f;

std::uint32_t CountOf(float parameter) {
    const auto count = static_cast<std::uint32_t>(static_cast<std::int64_t>(parameter));
    return count == 0 ? 1 : count;
}

}  // namespace

math::Mat4 CFloatingTexEffect::ComputeMatrix(float phase, const std::array<float, 3>& params,
                                             const std::array<std::uint8_t, 3>&) const {
    math::Mat4 m;
    m.m[3][0] = params[0] * phase;
    m.m[3][1] = params[1] * phase;
    return m;
}

TexEffectParamInfo CFloatingTexEffect::GetParamInfo() const {
    return {2, kFloatingDefaults, kFloatingMinimums, kFloatingMaximums};
}

math::Mat4 CSubPicAnimTexEffect::ComputeMatrix(float phase, const std::array<float, 3>& params,
                                               const std::array<std::uint8_t, 3>&) const {
    const std::uint32_t columns = CountOf(params[0]);
    const std::uint32_t rows = CountOf(params[1]);
    const float frameValue = static_cast<float>(columns) * phase * static_cast<float>(rows);
    const auto frame = static_cast<std::uint32_t>(static_cast<std::int64_t>(frameValue));
    const std::uint32_t row = frame / columns;
    const std::uint32_t column = frame - row * columns;
    const float columnWidth = 1.0f / static_cast<float>(columns);
    const float rowHeight = 1.0f / static_cast<float>(rows);
    math::Mat4 m = math::Scaling({columnWidth, rowHeight, 1});
    m.m[3][0] = static_cast<float>(column) * columnWidth;
    m.m[3][1] = static_cast<float>(row) * rowHeight;
    return m;
}

TexEffectParamInfo CSubPicAnimTexEffect::GetParamInfo() const {
    return {2, kSheetDefaults, kSheetMinimums, kSheetMaximums};
}

math::Mat4 CSpiralEffect::ComputeMatrix(float phase, const std::array<float, 3>& params,
                                        const std::array<std::uint8_t, 3>&) const {
    float scale = params[1] + (params[2] - params[1]) * phase;
    if (scale == 0.0f) {
        scale = 1.0f;
    }
    const float angle = 2.0f * kPi * phase * params[0];
    return math::Translation({-0.5f, -0.5f, 0}) * math::RotationZ(angle) *
           math::Scaling({scale, scale, scale}) *
           math::Translation({0.5f / scale, 0.5f / scale, 0});
}

TexEffectParamInfo CSpiralEffect::GetParamInfo() const {
    return {3, kSpiralDefaults, kSpiralMinimums, kSpiralMaximums};
}

std::vector<std::unique_ptr<CTexEffect>> RegisterTexEffects() {
    std::vector<std::unique_ptr<CTexEffect>> effects;
    effects.push_back(std::make_unique<CFloatingTexEffect>());
    effects.push_back(std::make_unique<CSubPicAnimTexEffect>());
    effects.push_back(std::make_unique<CSpiralEffect>());
    return effects;
}

float TexAnimationPhase(const TexTransformBlock& block, std::uint32_t elapsedMs) {
    const float t = block.speed * (static_cast<float>(elapsedMs) / 1000.0f);
    const float cycles = std::trunc(t);
    float phase = t - cycles;
    const auto cycleCount = static_cast<std::int64_t>(cycles);
    if (block.pingPong && (cycleCount % 2) != 0) {
        phase = 1.0f - phase;
    }
    return phase;
}
