#include "engine/render/light_buffer_passes.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/geometry/object.h"
#include "engine/render/light_buffer.h"
#include "engine/render/view.h"
#include "platform/gfx/device.h"
#include "platform/math/matrix.h"

using gfx::RenderState;
using gfx::StageState;

namespace {

constexpr float kMinimumLightDistance = 0.01f;
constexpr float kDirectionalNearSpan = 200.0f;
constexpr float kPointNear = 0.01f;
constexpr float kFarGap = 0.005f;

// A pre-transformed vertex with one texture pair.
struct QuadVertex {
    float x, y, z, rhw, u, v;
};
static_assert(sizeof(QuadVertex) == 24);
constexpr std::uint32_t kQuadFvf = gfx::fvf::kXyzRhw | gfx::fvf::kTex1;

math::Vec3 ColumnVector(const math::Mat4& m, int row) {
    return {m.m[row][0], m.m[row][1], m.m[row][2]};
}

// The quad covers every pixel of the target and samples each texel at its centre.
std::shared_ptr<gfx::VertexBuffer> MakeQuad(gfx::Device& device, std::uint32_t width,
                                            std::uint32_t height) {
    const float w = static_cast<float>(width) - 0.5f;
    const float h = static_cast<float>(height) - 0.5f;
    const std::array<QuadVertex, 4> quad{{{-0.5f, -0.5f, 0, 1, 0, 0},
                                          {w, -0.5f, 0, 1, 1, 0},
                                          {w, h, 0, 1, 1, 1},
                                          {-0.5f, h, 0, 1, 0, 1}}};
    std::shared_ptr<gfx::VertexBuffer> buffer;
    if (device.CreateVertexBuffer(sizeof(quad), 0, kQuadFvf, gfx::Pool::Managed, &buffer) < 0) {
        return nullptr;
    }
    void* data = nullptr;
    if (buffer->Lock(0, 0, &data) < 0) {
        return nullptr;
    }
    std::memcpy(data, quad.data(), sizeof(quad));
    buffer->Unlock();
    return buffer;
}

// Device states common to both passes; the quad is bound when it could be made.
std::shared_ptr<gfx::VertexBuffer> BeginQuadPass(gfx::Device& device,
                                                 const std::shared_ptr<gfx::Surface>& depth,
                                                 const std::shared_ptr<gfx::Surface>& target,
                                                 std::uint32_t width, std::uint32_t height) {
    std::shared_ptr<gfx::VertexBuffer> quad = MakeQuad(device, width, height);
    device.SetFvf(kQuadFvf);
    device.SetStreamSource(quad, 0, sizeof(QuadVertex));
    device.SetRenderState(RenderState::Lighting, 0u);
    device.SetRenderState(RenderState::ZEnable, 0u);
    device.SetRenderState(RenderState::AlphaTestEnable, 0u);
    device.SetRenderState(RenderState::CullMode, gfx::Cull::None);
    device.SetRenderTarget(target);
    device.SetDepthStencilSurface(depth);
    device.SetViewport({0, 0, width, height, 0.0f, 1.0f});
    return quad;
}

void SetUpSourceStage(gfx::Device& device, std::uint32_t stage,
                      const std::shared_ptr<gfx::Texture>& texture) {
    device.SetTexture(stage, texture);
    device.SetTransform(gfx::TextureTransform(stage), math::Mat4{});
    device.SetTextureStageState(stage, StageState::TextureTransformFlags, gfx::ttff::kCount2);
    device.SetSamplerState(stage, gfx::SamplerState::AddressU, gfx::TextureAddress::Clamp);
    device.SetSamplerState(stage, gfx::SamplerState::AddressV, gfx::TextureAddress::Clamp);
    device.SetTextureStageState(stage, StageState::TexCoordIndex, 0u);
}

void SetBlending(gfx::Device& device, bool add) {
    if (add) {
        device.SetRenderState(RenderState::AlphaBlendEnable, 1u);
        device.SetRenderState(RenderState::SrcBlend, gfx::Blend::One);
        device.SetRenderState(RenderState::DestBlend, gfx::Blend::One);
    } else {
        device.SetRenderState(RenderState::AlphaBlendEnable, 0u);
    }
}

void DrawQuad(gfx::Device& device, const std::shared_ptr<gfx::VertexBuffer>& quad,
              std::uint32_t textureStages) {
    device.BeginScene();
    if (quad != nullptr) {
        device.DrawPrimitive(gfx::PrimitiveType::TriangleFan, 0, 2);
    }
    device.EndScene();
    device.SetStreamSource(nullptr, 0, 0);
    for (std::uint32_t stage = 0; stage < textureStages; ++stage) {
        device.SetTexture(stage, nullptr);
    }
}

gfx::Color GreyFactor(std::uint32_t c) {
    return (c << 16) | (c << 8) | c;
}

}  // namespace

std::uint32_t FactorByte(float value) {
    const float scaled = std::min(value, 1.0f) * 255.0f + 0.5f;
    return scaled > 0 ? std::min(static_cast<std::uint32_t>(scaled), 255u) : 0u;
}

ShadowViewDepth ShadowViewDepthFor(float distance, bool directional) {
    const float nearPlane =
        directional ? std::max(distance - kDirectionalNearSpan, kPointNear) : kPointNear;
    return {nearPlane, distance - kFarGap};
}

View_* CreateLightBufShadowView(const Object_& object, math::Vec3 light, bool directional,
                                math::Vec2 offset, std::uint32_t partIndex, const math::Mat4& world,
                                bool* inFront) {
    *inFront = false;
    const Model_* model = object.model();
    if (model == nullptr || partIndex >= model->PartCount() ||
        partIndex >= object.lightBufs.size() || object.lightBufs[partIndex] == nullptr) {
        return nullptr;
    }
    const LightBuf& record = *object.lightBufs[partIndex];
    const math::Vec3 origin = ColumnVector(record.frame, 3);
    // The frame's third row is the part's unit normal under the object's world matrix; another
    // world matrix turns it along.
    const math::Vec3 d = math::Normalize(
        math::TransformNormal(ColumnVector(record.frame, 2),
                              math::Inverse(object.world()).value_or(math::Mat4{}) * world));
    const float h = math::Dot(d, light) - math::Dot(d, origin);
    if (!(h >= kMinimumLightDistance)) {
        return nullptr;
    }
    const math::Vec3 axisA = ColumnVector(record.frame, 0);
    const math::Vec3 axisB = ColumnVector(record.frame, 1);
    const float a = math::Length(axisA);
    const float b = math::Length(axisB);
    if (a == 0 || b == 0) {
        return nullptr;
    }
    ViewDesc desc;
    desc.eye = light + axisA * (offset.x / a) + axisB * (offset.y / b);
    desc.target = desc.eye - d * h;
    desc.up = axisB;
    const ShadowViewDepth depth = ShadowViewDepthFor(h, directional);
    desc.nearPlane = depth.nearPlane;
    desc.farPlane = depth.farPlane;
    const math::Vec3 q = math::TransformCoord(desc.target, record.inverseFrame);
    const float window[4] = {-q.x * a, -q.x * a + a, -q.y * b + b, -q.y * b};
    for (int i = 0; i < 4; ++i) {
        desc.window[i] = window[i];
        desc.referenceWindow[i] = window[i];
    }
    *inFront = true;
    return new View_(desc);
}

bool AccumulateLightBufPass(gfx::Device& device, const std::shared_ptr<gfx::Surface>& depth,
                            const std::shared_ptr<gfx::Texture>& source,
                            const std::shared_ptr<gfx::Surface>& target, float weight,
                            std::uint32_t width, std::uint32_t height, bool add) {
    if (device.TestCooperativeLevel() != base::kOk) {
        return false;
    }
    const auto quad = BeginQuadPass(device, depth, target, width, height);
    SetUpSourceStage(device, 0, source);
    device.SetRenderState(RenderState::TextureFactor, GreyFactor(FactorByte(weight)));
    device.SetTextureStageState(0, StageState::ColorArg1, gfx::TextureArg::Texture);
    device.SetTextureStageState(0, StageState::ColorArg2, gfx::TextureArg::TFactor);
    device.SetTextureStageState(0, StageState::ColorOp, gfx::TextureOp::Modulate);
    device.SetTextureStageState(0, StageState::AlphaArg1, gfx::TextureArg::Texture);
    device.SetTextureStageState(0, StageState::AlphaOp, gfx::TextureOp::SelectArg1);
    device.SetTextureStageState(1, StageState::ColorOp, gfx::TextureOp::Disable);
    SetBlending(device, add);
    DrawQuad(device, quad, 1);
    return true;
}

bool CombineLightBufPass(gfx::Device& device, const std::shared_ptr<gfx::Surface>& depth,
                         const std::shared_ptr<gfx::Texture>& source,
                         const std::shared_ptr<gfx::Surface>& target, std::uint32_t width,
                         std::uint32_t height, bool add, const std::shared_ptr<gfx::Texture>& mask,
                         const float* colour) {
    if (device.TestCooperativeLevel() != base::kOk) {
        return false;
    }
    const auto quad = BeginQuadPass(device, depth, target, width, height);
    SetUpSourceStage(device, 0, source);
    device.SetTextureStageState(0, StageState::ColorArg1, gfx::TextureArg::Texture);
    device.SetTextureStageState(0, StageState::ColorOp, gfx::TextureOp::SelectArg1);
    device.SetTextureStageState(0, StageState::AlphaOp, gfx::TextureOp::Disable);
    if (mask != nullptr) {
        SetUpSourceStage(device, 1, mask);
        device.SetTextureStageState(1, StageState::ColorArg1, gfx::TextureArg::Current);
        device.SetTextureStageState(1, StageState::ColorArg2, gfx::TextureArg::Texture);
        device.SetTextureStageState(1, StageState::ColorOp, gfx::TextureOp::Modulate);
        device.SetTextureStageState(1, StageState::AlphaOp, gfx::TextureOp::Disable);
        device.SetTextureStageState(2, StageState::ColorOp, gfx::TextureOp::Disable);
    } else if (colour != nullptr) {
        const gfx::Color factor =
            (FactorByte(colour[0]) << 16) | (FactorByte(colour[1]) << 8) | FactorByte(colour[2]);
        device.SetRenderState(RenderState::TextureFactor, factor);
        device.SetTextureStageState(1, StageState::ColorArg1, gfx::TextureArg::Current);
        device.SetTextureStageState(1, StageState::ColorArg2, gfx::TextureArg::TFactor);
        device.SetTextureStageState(1, StageState::ColorOp, gfx::TextureOp::Modulate);
        device.SetTextureStageState(1, StageState::AlphaOp, gfx::TextureOp::Disable);
        device.SetTextureStageState(2, StageState::ColorOp, gfx::TextureOp::Disable);
    } else {
        device.SetTextureStageState(1, StageState::ColorOp, gfx::TextureOp::Disable);
    }
    SetBlending(device, add);
    DrawQuad(device, quad, 2);
    return true;
}
