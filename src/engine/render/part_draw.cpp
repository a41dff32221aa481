#include "engine/render/part_draw.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "engine/geometry/model.h"
#include "engine/geometry/object.h"
#include "engine/render/light_buffer.h"
#include "engine/render/scene_effect.h"
#include "engine/render/scene_utilities.h"
#include "engine/resources/material_setup.h"
#include "platform/gfx/device.h"
#include "platform/math/matrix.h"
#include "platform/math/plane.h"

using gfx::RenderState;

void BindChunkBuffers(APXMesh_& chunk, bool backFaces) {
    DeviceMesh* mesh = chunk.mesh();
    if (mesh == nullptr || chunk.device() == nullptr) {
        return;
    }
    gfx::Device& device = *chunk.device();
    const std::shared_ptr<gfx::VertexBuffer>& current = chunk.currentVertexBuffer();
    std::shared_ptr<gfx::VertexBuffer> stream = current;
    if (backFaces && current != nullptr) {
        auto found = std::find_if(chunk.backFaceBuffers.begin(), chunk.backFaceBuffers.end(),
                                  [&](const auto& entry) { return entry.first == current; });
        if (found == chunk.backFaceBuffers.end()) {
            std::shared_ptr<gfx::VertexBuffer> turned;
            const std::uint32_t stride = chunk.vertexSize();
            const std::uint32_t bytes = stride * mesh->VertexCount();
            if (bytes != 0 && bytes <= current->Size() &&
                device.CreateVertexBuffer(bytes, 0, 0, gfx::Pool::Managed, &turned) == base::kOk) {
                void* target = nullptr;
                if (turned->Lock(0, 0, &target) == base::kOk) {
                    auto* out = static_cast<std::uint8_t*>(target);
                    std::memcpy(out, current->Bytes().data(), bytes);
                    for (std::uint32_t v = 0; v < mesh->VertexCount(); ++v) {
                        float normal[3];
                        std::memcpy(normal, out + v * stride + 12, sizeof normal);
                        for (float& n : normal) {
                            n = -n;
                        }
                        std::memcpy(out + v * stride + 12, normal, sizeof normal);
                    }
                    turned->Unlock();
                }
            }
            found = chunk.backFaceBuffers.insert(chunk.backFaceBuffers.end(), {current, turned});
        }
        if (found->second != nullptr) {
            stream = found->second;
        }
    }
    device.SetStreamSource(stream, 0, chunk.vertexSize());
    device.SetIndices(mesh->indexBuffer());
}

namespace {

void SetStencil(gfx::Device& device, gfx::Compare compare, std::uint32_t reference,
                gfx::StencilOp pass) {
    device.SetRenderState(RenderState::StencilEnable, 1u);
    device.SetRenderState(RenderState::StencilFunc, compare);
    device.SetRenderState(RenderState::StencilRef, reference);
    device.SetRenderState(RenderState::StencilPass, pass);
    device.SetRenderState(RenderState::StencilFail, gfx::StencilOp::Keep);
    device.SetRenderState(RenderState::StencilZFail, gfx::StencilOp::Keep);
}

void DrawRange(gfx::Device& device, const mesh::AttributeRange& range) {
    device.DrawIndexedPrimitive(gfx::PrimitiveType::TriangleList, 0, range.vertexStart,
                                range.vertexCount, 3 * range.faceStart, range.faceCount);
}

// Each record's second layer, then its first, over the part.
void DrawRenderRecords(gfx::Device& device, const mesh::AttributeRange& range,
                       const PartSubsetExtras& extras) {
    if (extras.setup == nullptr) {
        return;
    }
    for (const ModelRenderRecord& record : extras.records) {
        for (const ModelRenderLayer* layer : {&record.second, &record.first}) {
            if (layer->material == nullptr) {
                continue;
            }
            SetupRenderRecord handed;
            handed.material = layer->material;
            handed.mask = layer->mask;
            std::copy(layer->maskPlacement.begin(), layer->maskPlacement.end(),
                      handed.maskPlacement);
            ApplyMaterialFixedFunction(*layer->material, *extras.setup, &handed);
            DrawRange(device, range);
        }
    }
}

// The stage's texture matrix, on the device or, with an effect, in the effect's table.
void SetStageMatrix(gfx::Device& device, SceneEffect* effect, std::int32_t stage,
                    const math::Mat4& matrix) {
    if (stage < 0) {
        return;
    }
    if (effect != nullptr) {
        effect->SetMatrixTranspose("textrafs[" + std::to_string(stage) + "].matTraf", matrix);
    } else {
        device.SetTransform(gfx::TextureTransform(static_cast<unsigned>(stage)), matrix);
    }
}

// World to the light buffer's texture: through its plane's coordinates, with v turned down.
void SetInstanceLightBuffer(gfx::Device& device, const MaterialSetupContext& setup,
                            const ClippedInstance& instance) {
    const LightBuf* buffer = instance.lightBuffer;
    if (buffer == nullptr || buffer->texture == nullptr) {
        return;
    }
    const math::Mat4 bias = math::Scaling({1, -1, 1}) * math::Translation({0, 1, 0});
    math::Mat4 toTexture = instance.matrix * buffer->inverseFrame * bias;
    // Two coordinates leave the matrix: its translation moves into the third row.
    toTexture.m[2][0] = toTexture.m[3][0];
    toTexture.m[2][1] = toTexture.m[3][1];
    for (const std::int32_t stage : {setup.stageIndices[2], setup.stageIndices[3]}) {
        if (stage < 0) {
            continue;
        }
        const auto s = static_cast<std::uint32_t>(stage);
        device.SetTextureStageState(s, gfx::StageState::TextureTransformFlags, gfx::ttff::kCount2);
        device.SetSamplerState(s, gfx::SamplerState::AddressU, gfx::TextureAddress::Clamp);
        device.SetSamplerState(s, gfx::SamplerState::AddressV, gfx::TextureAddress::Clamp);
        device.SetSamplerState(s, gfx::SamplerState::MagFilter, gfx::TextureFilter::Linear);
        device.SetSamplerState(s, gfx::SamplerState::MipFilter, gfx::TextureFilter::Linear);
        SetStageMatrix(device, setup.effect, stage, toTexture);
    }
}

// An instance of its own takes the clip planes after the caller's, in the pass's reflection.
void SetInstanceClipPlanes(gfx::Device& device, const ClippedInstance& instance,
                           std::uint32_t callerMask, const math::Mat4* mirror) {
    const auto first = static_cast<std::uint32_t>(std::bit_width(callerMask));
    if (first + 3 > gfx::kMaxClipPlanes) {
        return;
    }
    for (std::uint32_t k = 0; k < 3; ++k) {
        math::Plane plane = instance.planes[k];
        if (mirror != nullptr) {
            plane = math::TransformPlane(plane, math::Transpose(*mirror));  // its own inverse
        }
        SetUserClipPlane(device, first + k, plane);
    }
    device.SetRenderState(RenderState::ClipPlaneEnable, callerMask | (7u << first));
}

void DrawClippedInstances(gfx::Device& device, const mesh::AttributeRange& range,
                          const PartSubsetExtras& extras) {
    if (extras.instances.empty()) {
        return;
    }
    const std::uint32_t callerMask = device.GetRenderState(RenderState::ClipPlaneEnable);
    SceneEffect* effect = extras.setup != nullptr ? extras.setup->effect : nullptr;
    for (const ClippedInstance& instance : extras.instances) {
        math::Mat4 world = instance.source != nullptr ? instance.source->world() : math::Mat4{};
        if (instance.ownMatrix) {
            world = instance.matrix;
            SetInstanceClipPlanes(device, instance, callerMask, extras.mirror);
            if (extras.setup != nullptr) {
                for (const std::int32_t stage :
                     {extras.setup->stageIndices[0], extras.setup->stageIndices[1]}) {
                    SetStageMatrix(device, effect, stage, instance.textureMatrix);
                }
                SetInstanceLightBuffer(device, *extras.setup, instance);
            }
        }
        if (extras.mirror != nullptr) {
            world = world * *extras.mirror;
        }
        UploadTransformsToEffect(device, effect, world);
        DrawRange(device, range);
    }
    device.SetRenderState(RenderState::ClipPlaneEnable, callerMask);
}

}  // namespace

void DrawPartSubset(gfx::Device& device, const APXMesh_& chunk, std::uint32_t part,
                    const PartStencil& stencil, const PartSubsetExtras& extras) {
    if (stencil.write) {
        SetStencil(device, gfx::Compare::Always, stencil.reference, gfx::StencilOp::Replace);
    }
    if (stencil.test) {
        SetStencil(device, gfx::Compare::Equal, stencil.reference, gfx::StencilOp::Keep);
    }
    if (const mesh::AttributeRange* range = chunk.RangeOf(part)) {
        const bool copiesOnly = !extras.instances.empty() && extras.instances.front().ownMatrix;
        if (!copiesOnly) {
            DrawRange(device, *range);
        }
        DrawRenderRecords(device, *range, extras);
        DrawClippedInstances(device, *range, extras);
    }
    if (stencil.write || stencil.test) {
        device.SetRenderState(RenderState::StencilEnable, 0u);
    }
}

namespace {

void StencilAlwaysReplace(gfx::Device& device) {
    device.SetRenderState(RenderState::StencilFunc, gfx::Compare::Always);
    device.SetRenderState(RenderState::StencilPass, gfx::StencilOp::Replace);
    device.SetRenderState(RenderState::StencilZFail, gfx::StencilOp::Replace);
    device.SetRenderState(RenderState::StencilFail, gfx::StencilOp::Replace);
}

}  // namespace

void DrawOutlineRecords(gfx::Device& device, std::span<const std::array<std::uint16_t, 4>> records,
                        std::span<const std::uint8_t> segments) {
    device.SetRenderState(RenderState::StencilEnable, 1u);
    StencilAlwaysReplace(device);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto& record = records[i];
        const std::uint32_t lowest = std::min({record[0], record[1], record[2]});
        const std::uint32_t highest = std::max({record[0], record[1], record[2]});
        const std::uint32_t count = highest - lowest + 1;
        const std::uint32_t visible = i < segments.size() ? segments[i] : 0;
        const auto first = static_cast<std::uint32_t>(4 * i);
        device.SetRenderState(RenderState::StencilRef, 2u);
        if (visible > 0) {
            device.DrawIndexedPrimitive(gfx::PrimitiveType::LineStrip, 0, lowest, count, first,
                                        visible);
        }
        device.SetRenderState(RenderState::StencilFunc, gfx::Compare::Equal);
        device.SetRenderState(RenderState::StencilPass, gfx::StencilOp::Keep);
        device.SetRenderState(RenderState::StencilZFail, gfx::StencilOp::Keep);
        device.SetRenderState(RenderState::StencilFail, gfx::StencilOp::Keep);
        device.DrawIndexedPrimitive(gfx::PrimitiveType::TriangleList, 0, lowest, count, first, 1);
        if (visible > 0) {
            device.SetRenderState(RenderState::StencilRef, 0u);
            StencilAlwaysReplace(device);
            device.DrawIndexedPrimitive(gfx::PrimitiveType::LineStrip, 0, lowest, count, first,
                                        visible);
        }
    }
    device.SetRenderState(RenderState::StencilEnable, 0u);
}

void DrawPartLines(gfx::Device& device, std::uint32_t firstLineVertex, std::uint32_t lineCount,
                   std::span<const ClippedInstance> instances, const math::Mat4* mirror,
                   SceneEffect* effect) {
    device.DrawPrimitive(gfx::PrimitiveType::LineList, firstLineVertex, lineCount);
    for (const ClippedInstance& instance : instances) {
        // An instance of its own draws its lines at its own place too.
        math::Mat4 world = instance.source != nullptr ? instance.source->world() : math::Mat4{};
        if (instance.ownMatrix) {
            world = instance.matrix;
        }
        if (mirror != nullptr) {
            world = world * *mirror;
        }
        UploadTransformsToEffect(device, effect, world);
        device.DrawPrimitive(gfx::PrimitiveType::LineList, firstLineVertex, lineCount);
    }
}
