#pragma once
// A mesh chunk: one device mesh of a model, at most 65280 vertices and 65280 faces, whose faces
// carry the global index of their model part as attribute id. Besides the mesh it holds the map
// from attribute id to attribute range, the vertex buffer that drawing and picking use (the base
// buffer or a deformation variant), an optional line-vertex buffer and its variants.

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "engine/geometry/device_mesh.h"
#include "engine/geometry/part_record.h"

class Model_;

// The engine's model vertex: position, normal, two texture sets.
inline constexpr std::uint32_t kModelFvf = 0x212;
inline constexpr std::uint32_t kModelVertexSize = 40;

struct ModelVertex {
    math::Vec3 position;
    math::Vec3 normal;
    math::Vec2 tex0;
    math::Vec2 tex1;
};
static_assert(sizeof(ModelVertex) == kModelVertexSize);

class APXMesh_ {
  public:
    struct VertexVariant {
        std::shared_ptr<gfx::VertexBuffer> buffer;
        std::uint32_t word = 0;
    };

    // An empty chunk: no mesh, no tables; it can carry a line buffer alone.
    APXMesh_(Model_* owner, gfx::Device* device);
    // Wraps a filled mesh. The id map gets `partCount` entries (when non-zero, else one more
    // than the largest id in the table) plus `attributeBase`; ids that no range holds map to
    // range 0, and of two ranges with one id the later wins.
    APXMesh_(Model_* owner, std::unique_ptr<DeviceMesh> mesh, std::uint32_t partCount,
             std::uint32_t attributeBase);
    virtual ~APXMesh_() = default;
    APXMesh_(const APXMesh_&) = delete;
    APXMesh_& operator=(const APXMesh_&) = delete;

    Model_* owner() const { return owner_; }
    DeviceMesh* mesh() const { return mesh_.get(); }
    gfx::Device* device() const { return device_; }
    std::uint32_t vertexSize() const { return vertexSize_; }
    std::uint32_t attributeBase() const { return attributeBase_; }
    std::span<const mesh::AttributeRange> attributeTable() const;
    std::span<const std::uint32_t> idMap() const { return idMap_; }
    // The attribute range of a part, or null when the mesh has none for it.
    const mesh::AttributeRange* RangeOf(std::uint32_t attributeId) const;

    // The buffer drawing and picking use; the base buffer unless a variant is selected.
    const std::shared_ptr<gfx::VertexBuffer>& baseVertexBuffer() const;
    const std::shared_ptr<gfx::VertexBuffer>& currentVertexBuffer() const;
    std::vector<VertexVariant>& vertexVariants() { return vertexVariants_; }
    const std::shared_ptr<gfx::VertexBuffer>& baseLineBuffer() const { return baseLineBuffer_; }
    const std::shared_ptr<gfx::VertexBuffer>& currentLineBuffer() const;
    void SetBaseLineBuffer(std::shared_ptr<gfx::VertexBuffer> buffer);
    std::vector<std::shared_ptr<gfx::VertexBuffer>>& lineVariants() { return lineVariants_; }

    // Selects the base buffers (-1) or variant `index` of the lists.
    void SelectVariant(std::int32_t index);
    std::int32_t selectedVariant() const { return selected_; }
    std::uint32_t currentVariantWord() const;

    std::uint32_t useCount = 1;
    std::uint8_t flag = 0;
    // Copies of vertex buffers with their normals negated, for drawing back faces; made by the
    // model draw on first use, keyed by the buffer they were copied from.
    std::vector<std::pair<std::shared_ptr<gfx::VertexBuffer>, std::shared_ptr<gfx::VertexBuffer>>>
        backFaceBuffers;

  private:
    Model_* owner_ = nullptr;
    std::unique_ptr<DeviceMesh> mesh_;
    std::vector<std::uint32_t> idMap_;
    std::shared_ptr<gfx::VertexBuffer> baseLineBuffer_;
    std::vector<VertexVariant> vertexVariants_;
    std::vector<std::shared_ptr<gfx::VertexBuffer>> lineVariants_;
    std::int32_t selected_ = -1;
    std::uint32_t baseVariantWord_ = 0;
    gfx::Device* device_ = nullptr;
    std::uint32_t vertexSize_ = kModelVertexSize;
    std::uint32_t attributeBase_ = 0;
};

// Prepares a freshly filled chunk mesh, without a device: stamps the parts' attribute ids (when
// parts are given), makes the adjacency when `adjacency` is empty, cleans the mesh (back-to-back
// faces and bow-ties), computes normals when asked, and sorts the faces by attribute (with full
// optimisation also into vertex-cache order, dropping unused vertices). A step that fails is
// skipped: the mesh stays as the last successful step left it, and `adjacency` holds the last
// successful adjacency (or nothing). Meshes of different chunks may be prepared at once; the
// normals, the ordering and the ordering's runs of faces are worked out side by side too.
void PrepareChunkMesh(mesh::Mesh& contents, std::vector<std::uint32_t>& adjacency,
                      bool computeNormals, std::span<const PartRecord> parts,
                      std::uint32_t attributeBase, bool fullOptimisation);

// A draw of a part reads the extent of its indices, which the chunk's index buffer remembers for
// its last few ranges: each chunk's buffer finds those of its parts' ranges here, the chunks side
// by side, so that the first frame need not scan them one after the other.
void KnowPartIndexExtents(std::span<const std::unique_ptr<APXMesh_>> chunks);

// Turns a freshly filled device mesh into a chunk through PrepareChunkMesh. When the prepared
// mesh cannot be put on the device, the chunk keeps the mesh as it was given.
std::unique_ptr<APXMesh_> BuildMeshChunk(Model_* owner, std::unique_ptr<DeviceMesh> mesh,
                                         std::vector<std::uint32_t>& adjacency, bool computeNormals,
                                         std::span<const PartRecord> parts,
                                         std::uint32_t attributeBase, bool fullOptimisation);
