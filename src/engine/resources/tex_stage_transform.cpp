#include "engine/resources/tex_stage_transform.h"

#include "engine/core/engine_root.h"
#include "engine/resources/tex_effects.h"
#include "platform/base/clock.h"
#include "platform/gfx/device.h"
#include "platform/math/matrix.h"

namespace {

void ForStages(std::uint32_t baseStage, std::uint32_t offsetA, std::uint32_t offsetB,
               auto&& apply) {
    apply(baseStage + offsetA);
    if (offsetB != offsetA) {
        apply(baseStage + offsetB);
    }
}

// Two-component coordinates take their translation from the third row.
void TranslationIntoThirdRow(math::Mat4& m) {
    m.m[2][0] = m.m[3][0];
    m.m[2][1] = m.m[3][1];
}

}  // namespace

void ApplyTexTransformBlock(const CTexEffect& effect, bool pointSampling,
                            const math::Mat4& projectorMatrix, gfx::Device& device,
                            std::uint32_t startTime, TexTransformBlock* block, bool* animating,
                            std::uint32_t baseStage, std::uint32_t offsetA, std::uint32_t offsetB) {
    AllGlobals_* root = CurrentRoot();
    const std::uint32_t rootMagFilter =
        root != nullptr ? root->magFilter : AllGlobals_::kFilterLinear;
    const auto defaultMag =
        pointSampling ? static_cast<std::uint32_t>(gfx::TextureFilter::Point) : rootMagFilter;
    const auto mipFilter = pointSampling ? gfx::TextureFilter::None : gfx::TextureFilter::Linear;

    if (block == nullptr) {
        ForStages(baseStage, offsetA, offsetB, [&](std::uint32_t stage) {
            device.SetTextureStageState(stage, gfx::StageState::TextureTransformFlags,
                                        gfx::ttff::kCount2);
            device.SetTransform(gfx::TextureTransform(stage), effect.identity());
            device.SetSamplerState(stage, gfx::SamplerState::AddressU, gfx::TextureAddress::Wrap);
            device.SetSamplerState(stage, gfx::SamplerState::AddressV, gfx::TextureAddress::Wrap);
            device.SetSamplerState(stage, gfx::SamplerState::MagFilter, defaultMag);
            device.SetSamplerState(stage, gfx::SamplerState::MipFilter, mipFilter);
        });
        return;
    }

    const bool projected = block->IsProjected();
    if (block->addressU == 0) {
        block->addressU = kAddressWrap;
    }
    if (block->addressV == 0) {
        block->addressV = kAddressWrap;
    }
    const std::uint32_t flags =
        projected ? (gfx::ttff::kCount3 | gfx::ttff::kProjected) : gfx::ttff::kCount2;
    const std::uint32_t magFilter =
        block->pointFilter ? static_cast<std::uint32_t>(gfx::TextureFilter::Point) : defaultMag;

    math::Mat4 m;
    if (!block->animated) {
        m = block->matrix;
        if (projected) {
            const math::Mat4 view = math::Inverse(device.GetTransform(gfx::TransformState::View))
                                        .value_or(math::Mat4::Identity());
            m = view * projectorMatrix * m;
            for (int row = 0; row < 4; ++row) {
                m.m[row][2] = m.m[row][3];
            }
        } else {
            TranslationIntoThirdRow(m);
        }
    } else {
        if (animating != nullptr && block->speed != 0) {
            *animating = true;
        }
        const float phase = TexAnimationPhase(*block, base::NowMs() - startTime);
        m = block->matrix * effect.ComputeMatrix(phase, block->effectParams, block->effectOptions);
        TranslationIntoThirdRow(m);
    }

    ForStages(baseStage, offsetA, offsetB, [&](std::uint32_t stage) {
        device.SetTextureStageState(stage, gfx::StageState::TextureTransformFlags, flags);
        device.SetSamplerState(stage, gfx::SamplerState::AddressU, block->addressU);
        device.SetSamplerState(stage, gfx::SamplerState::AddressV, block->addressV);
        device.SetSamplerState(stage, gfx::SamplerState::BorderColor, block->borderColour);
        device.SetSamplerState(stage, gfx::SamplerState::MagFilter, magFilter);
        device.SetSamplerState(stage, gfx::SamplerState::MipFilter, mipFilter);
        device.SetTransform(gfx::TextureTransform(stage), m);
    });
}
