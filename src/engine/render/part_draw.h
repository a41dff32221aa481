#pragma once
// The device work of drawing one part of a mesh chunk, on the state the model draw has set up:
// binding the chunk's buffers (with normals turned round for back faces), the filled
// triangles with optional stencil write or test, the hidden-line outline strips, and the
// part's segment of the line stream.

#include <array>
#include <cstdint>
#include <span>

#include "engine/geometry/apx_mesh.h"
#include "platform/math/types.h"

class SceneEffect;
struct ClippedInstance;
struct MaterialSetupContext;
struct ModelRenderRecord;
namespace gfx {
class Device;
}

// Binds stream 0 and the index buffer. With `backFaces` the stream is a copy of the current
// vertices with every normal negated, made on first use and kept by the chunk.
void BindChunkBuffers(APXMesh_& chunk, bool backFaces);

struct PartStencil {
    bool write = false;  // the drawn pixels take the reference
    bool test = false;   // draw only where the stencil holds the reference; set last, so it wins
    std::uint32_t reference = 0;
};

// What a part's draw lays down besides its own triangles: the model's render records, each a
// material layer drawn over the part (the material set-up is applied again for each), and the
// object's clipped instances, each the part once more at its own place.
struct PartSubsetExtras {
    MaterialSetupContext* setup = nullptr;  // the part's set-up; its stage indices are read
    std::span<const ModelRenderRecord> records;
    std::span<const ClippedInstance> instances;
    const math::Mat4* mirror = nullptr;  // the pass's reflection, or null
};

// The triangles of the part (its global index is its attribute id): plainly, unless the first
// instance has a matrix of its own; then once per render record layer; then once per instance.
// Nothing is drawn for a part the chunk has no range for; the stencil is turned off again when
// it was turned on, and the clip planes are left as they were found.
void DrawPartSubset(gfx::Device& device, const APXMesh_& chunk, std::uint32_t part,
                    const PartStencil& stencil, const PartSubsetExtras& extras = {});

// Outline records (four 16-bit indices each, the first `segments[i]` strip segments visible)
// in the bound index buffer: each triangle's visible edges are drawn marking the stencil with 2,
// its face is drawn on those marks only, then the lines are drawn again clearing the marks.
void DrawOutlineRecords(gfx::Device& device, std::span<const std::array<std::uint16_t, 4>> records,
                        std::span<const std::uint8_t> segments);

// The part's line segments from the bound line stream of chunk 0, then once more for each
// instance, at its own matrix or its source object's place (reflected by `mirror` when given).
void DrawPartLines(gfx::Device& device, std::uint32_t firstLineVertex, std::uint32_t lineCount,
                   std::span<const ClippedInstance> instances = {},
                   const math::Mat4* mirror = nullptr, SceneEffect* effect = nullptr);
