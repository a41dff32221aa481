// Bounds of a model and of its parts, from the base buffers or from the buffers of the selected
// deformation variant.

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "engine/geometry/model.h"
#include "engine/geometry/parallel_jobs.h"

namespace {

constexpr float kFar = 1e10f;

PartBounds EmptyBounds() {
    return {{kFar, kFar, kFar}, {-kFar, -kFar, -kFar}};
}

void Widen(PartBounds& bounds, math::Vec3 p) {
    bounds.min = math::Minimize(bounds.min, p);
    bounds.max = math::Maximize(bounds.max, p);
}

math::Vec3 PositionAt(std::span<const std::uint8_t> bytes, std::size_t vertex, std::size_t stride,
                      bool* ok) {
    math::Vec3 p;
    const std::size_t at = vertex * stride;
    *ok = at + sizeof p <= bytes.size();
    if (*ok) {
        std::memcpy(static_cast<void*>(&p), bytes.data() + at, sizeof p);
    }
    return p;
}

void WidenOver(PartBounds& bounds, std::span<const std::uint8_t> bytes, std::size_t count,
               std::size_t stride) {
    for (std::size_t v = 0; v < count; ++v) {
        bool ok = false;
        const math::Vec3 p = PositionAt(bytes, v, stride, &ok);
        if (!ok) {
            return;
        }
        Widen(bounds, p);
    }
}

}  // namespace

namespace model_bounds {

// The bounds over the chunks' (base or current) vertex buffers and chunk 0's line buffer, and
// each part's bounds over its faces' corners and its line vertices.
// `chunksBox`, when given, stands for the fold over the chunks' vertex buffers.
void Compute(Model_& model, bool current, PartBounds* modelBounds,
             const std::optional<PartBounds>& chunksBox = std::nullopt) {
    DeviceSpecificModelData_* data = model.MainData();
    PartBounds bounds = chunksBox.value_or(EmptyBounds());
    std::vector<PartBounds> partBounds(model.PartCount(), EmptyBounds());
    if (data != nullptr) {
        if (!chunksBox.has_value()) {
            for (const auto& chunk : data->chunks()) {
                if (chunk == nullptr || chunk->mesh() == nullptr) {
                    continue;
                }
                const auto& buffer =
                    current ? chunk->currentVertexBuffer() : chunk->baseVertexBuffer();
                if (buffer != nullptr) {
                    WidenOver(bounds, buffer->Bytes(), chunk->mesh()->VertexCount(),
                              chunk->vertexSize());
                }
            }
        }
        const APXMesh_* first = data->Chunk(0);
        std::span<const std::uint8_t> lines;
        if (first != nullptr && model.lineVertexCount() > 0) {
            const auto& buffer = current ? first->currentLineBuffer() : first->baseLineBuffer();
            if (buffer != nullptr) {
                lines = buffer->Bytes();
                WidenOver(bounds, lines, model.lineVertexCount(), first->vertexSize());
            }
        }
        const auto widenPart = [&](std::size_t p) {
            const PartRecord& part = model.parts()[p];
            const APXMesh_* chunk = data->Chunk(part.chunkIndex);
            if (chunk != nullptr && chunk->mesh() != nullptr) {
                const auto& buffer =
                    current ? chunk->currentVertexBuffer() : chunk->baseVertexBuffer();
                const auto indices = chunk->mesh()->Indices();
                const std::size_t end = std::min<std::size_t>(
                    indices.size(), (std::size_t{part.firstFace} + part.faceCount) * 3);
                for (std::size_t i = std::size_t{part.firstFace} * 3; buffer && i < end; ++i) {
                    bool ok = false;
                    const math::Vec3 q =
                        PositionAt(buffer->Bytes(), indices[i], chunk->vertexSize(), &ok);
                    if (ok) {
                        Widen(partBounds[p], q);
                    }
                }
            }
            for (std::uint32_t k = 0; k < 2 * part.lineCount && !lines.empty(); ++k) {
                bool ok = false;
                const math::Vec3 q = PositionAt(lines, std::size_t{part.firstLineVertex} + k,
                                                first->vertexSize(), &ok);
                if (ok) {
                    Widen(partBounds[p], q);
                }
            }
        };
        // The parts of each chunk are one job; a job widens only its own parts' bounds.
        std::vector<std::vector<std::size_t>> partsOfChunk(data->chunks().size() + 1);
        for (std::size_t p = 0; p < model.parts().size(); ++p) {
            const std::size_t chunk = model.parts()[p].chunkIndex;
            partsOfChunk[std::min(chunk, data->chunks().size())].push_back(p);
        }
        std::erase_if(partsOfChunk, [](const auto& parts) { return parts.empty(); });
        RunJobs(partsOfChunk.size(), [&](std::size_t c) {
            for (std::size_t p : partsOfChunk[c]) {
                widenPart(p);
            }
        });
    }
    *modelBounds = bounds;
    for (std::size_t p = 0; p < partBounds.size(); ++p) {
        if (current) {
            model.parts()[p].currentBounds = partBounds[p];
        } else {
            model.parts()[p].baseBounds = partBounds[p];
            model.parts()[p].currentBounds = partBounds[p];
        }
    }
}

}  // namespace model_bounds

void Model_::ComputeBounds(const std::optional<PartBounds>& chunksBox) {
    model_bounds::Compute(*this, false, &baseBounds_, chunksBox);
    currentBounds_ = baseBounds_;
    radius_ = 0.5f * math::Length(baseBounds_.max - baseBounds_.min);
}

void Model_::ComputeBoundsFromData() {
    model_bounds::Compute(*this, true, &currentBounds_);
    radius_ = 0.5f * math::Length(currentBounds_.max - currentBounds_.min);
}
