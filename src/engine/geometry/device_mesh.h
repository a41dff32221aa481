#pragma once
// A mesh on one device: model vertices in a vertex buffer, 16-bit indices in an index buffer, one
// attribute id per face and the attribute table that groups the faces by id.
//
// The buffers can always be read by the CPU (see gfx/resources.h), so reading the mesh back for
// mesh work, bounds or picking never waits for the device. Mesh work itself (adjacency, cleaning,
// normals, ordering) is done on a `mesh::Mesh` taken from the buffers, and the result is put back
// as a new device mesh.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/base/result.h"
#include "platform/gfx/resources.h"
#include "platform/mesh/mesh.h"

namespace gfx {
class Device;
}

// How the buffers of a mesh are made.
namespace mesh_options {
inline constexpr std::uint32_t kManaged = 0x220;           // managed vertex and index buffers
inline constexpr std::uint32_t kManagedWriteOnly = 0x660;  // the same, written once by the engine
}  // namespace mesh_options

class DeviceMesh {
  public:
    // Zero-filled buffers for the counts. Fails (null, `result` set) for a null device, a vertex
    // format the mesh library does not know, more vertices than 16-bit indices reach, or a
    // device that refuses the buffers.
    static std::unique_ptr<DeviceMesh> Create(gfx::Device* device, std::uint32_t faceCount,
                                              std::uint32_t vertexCount, std::uint32_t fvf,
                                              std::uint32_t options, base::HResult* result);
    // The mesh's vertices, indices and attributes on the device; the attribute table is
    // recomputed when the mesh has none.
    static std::unique_ptr<DeviceMesh> FromMesh(gfx::Device* device, const mesh::Mesh& source,
                                                std::uint32_t options, base::HResult* result);

    // A copy of the contents, in the same or another vertex format, on the same or another
    // device.
    std::unique_ptr<DeviceMesh> Clone(gfx::Device* device, std::uint32_t options, std::uint32_t fvf,
                                      base::HResult* result) const;
    // The contents as a plain mesh, read from the buffers.
    mesh::Mesh ToMesh() const;

    gfx::Device* device() const { return device_; }
    std::uint32_t Fvf() const { return fvf_; }
    std::uint32_t VertexSize() const { return vertexSize_; }
    std::uint32_t VertexCount() const { return vertexCount_; }
    std::uint32_t FaceCount() const { return static_cast<std::uint32_t>(attributes_.size()); }

    const std::shared_ptr<gfx::VertexBuffer>& vertexBuffer() const { return vertexBuffer_; }
    const std::shared_ptr<gfx::IndexBuffer>& indexBuffer() const { return indexBuffer_; }
    std::span<const std::uint16_t> Indices() const;
    std::vector<std::uint32_t>& attributes() { return attributes_; }
    const std::vector<std::uint32_t>& attributes() const { return attributes_; }
    const std::vector<mesh::AttributeRange>& attributeTable() const { return attributeTable_; }
    // Rebuilds the table from the attributes, one range per run of equal ids.
    void UpdateAttributeTable();

  private:
    DeviceMesh() = default;

    gfx::Device* device_ = nullptr;
    std::uint32_t fvf_ = 0;
    std::uint32_t vertexSize_ = 0;
    std::uint32_t vertexCount_ = 0;
    std::uint32_t options_ = 0;
    std::shared_ptr<gfx::VertexBuffer> vertexBuffer_;
    std::shared_ptr<gfx::IndexBuffer> indexBuffer_;
    std::vector<std::uint32_t> attributes_;
    std::vector<mesh::AttributeRange> attributeTable_;
};

// A whole-buffer lock held for a scope; `bytes()` is empty when the lock failed.
class BufferLock {
  public:
    explicit BufferLock(gfx::Buffer& buffer, std::uint32_t flags = 0);
    ~BufferLock();
    BufferLock(const BufferLock&) = delete;
    BufferLock& operator=(const BufferLock&) = delete;

    std::span<std::uint8_t> bytes() const { return bytes_; }
    bool locked() const { return !bytes_.empty(); }

  private:
    gfx::Buffer& buffer_;
    std::span<std::uint8_t> bytes_;
};
