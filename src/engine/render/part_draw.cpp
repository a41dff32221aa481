#include "engine/render/part_draw.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/device.h"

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

}  // namespace

void DrawPartSubset(gfx::Device& device, const APXMesh_& chunk, std::uint32_t part,
                    const PartStencil& stencil) {
    if (stencil.write) {
        SetStencil(device, gfx::Compare::Always, stencil.reference, gfx::StencilOp::Replace);
    }
    if (stencil.test) {
        SetStencil(device, gfx::Compare::Equal, stencil.reference, gfx::StencilOp::Keep);
    }
    if (const mesh::AttributeRange* range = chunk.RangeOf(part)) {
        device.DrawIndexedPrimitive(gfx::PrimitiveType::TriangleList, 0, range->vertexStart,
                                    range->vertexCount, 3 * range->faceStart, range->faceCount);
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

void DrawPartLines(gfx::Device& device, std::uint32_t firstLineVertex, std::uint32_t lineCount) {
    device.DrawPrimitive(gfx::PrimitiveType::LineList, firstLineVertex, lineCount);
}
