#include "engine/geometry/apx_mesh.h"

#include <algorithm>
#include <functional>

#include "engine/geometry/parallel_jobs.h"
#include "platform/mesh/adjacency.h"
#include "platform/mesh/clean.h"
#include "platform/mesh/normals.h"
#include "platform/mesh/optimize.h"

APXMesh_::APXMesh_(Model_* owner, gfx::Device* device) : owner_(owner), device_(device) {}

APXMesh_::APXMesh_(Model_* owner, std::unique_ptr<DeviceMesh> mesh, std::uint32_t partCount,
                   std::uint32_t attributeBase)
    : owner_(owner), mesh_(std::move(mesh)), attributeBase_(attributeBase) {
    if (mesh_ == nullptr) {
        return;
    }
    device_ = mesh_->device();
    vertexSize_ = mesh_->VertexSize();
    const auto& table = mesh_->attributeTable();
    std::uint32_t size = partCount;
    if (size == 0) {
        for (const auto& range : table) {
            size = std::max(size, range.attributeId + 1);
        }
    }
    idMap_.assign(std::size_t{size} + attributeBase, 0);
    for (std::uint32_t i = 0; i < table.size(); ++i) {
        if (table[i].attributeId < idMap_.size()) {
            idMap_[table[i].attributeId] = i;
        }
    }
}

std::span<const mesh::AttributeRange> APXMesh_::attributeTable() const {
    if (mesh_ == nullptr) {
        return {};
    }
    return mesh_->attributeTable();
}

const mesh::AttributeRange* APXMesh_::RangeOf(std::uint32_t attributeId) const {
    const auto table = attributeTable();
    if (attributeId >= idMap_.size()) {
        return nullptr;
    }
    const std::uint32_t index = idMap_[attributeId];
    if (index >= table.size() || table[index].attributeId != attributeId) {
        return nullptr;
    }
    return &table[index];
}

const std::shared_ptr<gfx::VertexBuffer>& APXMesh_::baseVertexBuffer() const {
    static const std::shared_ptr<gfx::VertexBuffer> none;
    return mesh_ != nullptr ? mesh_->vertexBuffer() : none;
}

const std::shared_ptr<gfx::VertexBuffer>& APXMesh_::currentVertexBuffer() const {
    if (selected_ >= 0 && static_cast<std::size_t>(selected_) < vertexVariants_.size()) {
        return vertexVariants_[static_cast<std::size_t>(selected_)].buffer;
    }
    return baseVertexBuffer();
}

const std::shared_ptr<gfx::VertexBuffer>& APXMesh_::currentLineBuffer() const {
    if (selected_ >= 0 && static_cast<std::size_t>(selected_) < lineVariants_.size() &&
        lineVariants_[static_cast<std::size_t>(selected_)] != nullptr) {
        return lineVariants_[static_cast<std::size_t>(selected_)];
    }
    return baseLineBuffer_;
}

void APXMesh_::SetBaseLineBuffer(std::shared_ptr<gfx::VertexBuffer> buffer) {
    baseLineBuffer_ = std::move(buffer);
}

void APXMesh_::SelectVariant(std::int32_t index) {
    selected_ = index;
}

std::uint32_t APXMesh_::currentVariantWord() const {
    if (selected_ >= 0 && static_cast<std::size_t>(selected_) < vertexVariants_.size()) {
        return vertexVariants_[static_cast<std::size_t>(selected_)].word;
    }
    return baseVariantWord_;
}

namespace {

void StampPartAttributes(mesh::Mesh& contents, std::span<const PartRecord> parts,
                         std::uint32_t attributeBase) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::size_t end = std::min<std::size_t>(
            contents.attributes.size(), std::size_t{parts[i].firstFace} + parts[i].faceCount);
        for (std::size_t face = parts[i].firstFace; face < end; ++face) {
            contents.attributes[face] = attributeBase + static_cast<std::uint32_t>(i);
        }
    }
}

}  // namespace

void PrepareChunkMesh(mesh::Mesh& contents, std::vector<std::uint32_t>& adjacency,
                      bool computeNormals, std::span<const PartRecord> parts,
                      std::uint32_t attributeBase, bool fullOptimisation) {
    if (!parts.empty()) {
        StampPartAttributes(contents, parts, attributeBase);
    }
    if (adjacency.empty()) {
        adjacency = mesh::GenerateAdjacency(contents, 0.0f);
    }
    if (!adjacency.empty() || contents.FaceCount() == 0) {
        if (auto cleaned = mesh::CleanMesh(contents, adjacency)) {
            contents = std::move(cleaned->mesh);
            adjacency = std::move(cleaned->adjacency);
        }
    }
    // The normals are worked out on a copy of the cleaned mesh while its faces and vertices are
    // put in order (which replaces its arrays), then set on each vertex where the order put it:
    // the same bytes as normals set before the ordering, which only moves vertices.
    const bool withNormals =
        computeNormals && contents.layout.HasNormal() && mesh::IsValid(contents);
    const bool reorders = !adjacency.empty();
    std::vector<math::Vec3> normals;
    mesh::OptimizeRemap remap;
    bool reordered = false;
    const auto reorder = [&] {
        const std::uint32_t flags = fullOptimisation
                                        ? (mesh::kOptimizeCompact | mesh::kOptimizeAttributeSort |
                                           mesh::kOptimizeVertexCache)
                                        : mesh::kOptimizeAttributeSort;
        std::vector<std::uint32_t> remapped = adjacency;
        if (mesh::Optimize(contents, flags, &remapped, &remap,
                           [](std::size_t count, const std::function<void(std::size_t)>& job) {
                               RunJobs(count, job);
                           })) {
            adjacency = std::move(remapped);
            reordered = true;
        }
    };
    if (withNormals && reorders) {
        const mesh::Mesh cleaned = contents;
        RunJobs(2, [&](std::size_t job) {
            if (job == 0) {
                normals = mesh::VertexNormals(cleaned);
            } else {
                reorder();
            }
        });
    } else if (withNormals) {
        normals = mesh::VertexNormals(contents);
    } else if (reorders) {
        reorder();
    }
    if (withNormals) {
        for (std::size_t v = 0; v < contents.VertexCount(); ++v) {
            contents.SetNormal(v, normals[reordered ? remap.vertexSource[v] : v]);
        }
    }
    if (contents.attributeTable.empty()) {
        mesh::ComputeAttributeTable(contents);
    }
}

void KnowPartIndexExtents(std::span<const std::unique_ptr<APXMesh_>> chunks) {
    RunJobs(chunks.size(), [&](std::size_t c) {
        const DeviceMesh* mesh = chunks[c]->mesh();
        const std::span<const mesh::AttributeRange> table = chunks[c]->attributeTable();
        if (mesh == nullptr || mesh->indexBuffer() == nullptr ||
            table.size() > gfx::IndexBuffer::kKnownExtents) {
            return;
        }
        gfx::IndexBuffer& indices = *mesh->indexBuffer();
        const std::uint64_t indexBytes = indices.IndexFormat() == gfx::Format::Index32 ? 4 : 2;
        for (const mesh::AttributeRange& range : table) {
            const std::uint64_t first = std::uint64_t{range.faceStart} * 3;
            const std::uint64_t count = std::uint64_t{range.faceCount} * 3;
            if ((first + count) * indexBytes <= indices.Size()) {
                indices.ExtentOf(first, count);
            }
        }
    });
}

std::unique_ptr<APXMesh_> BuildMeshChunk(Model_* owner, std::unique_ptr<DeviceMesh> mesh,
                                         std::vector<std::uint32_t>& adjacency, bool computeNormals,
                                         std::span<const PartRecord> parts,
                                         std::uint32_t attributeBase, bool fullOptimisation) {
    if (mesh == nullptr) {
        return nullptr;
    }
    mesh::Mesh contents = mesh->ToMesh();
    PrepareChunkMesh(contents, adjacency, computeNormals, parts, attributeBase, fullOptimisation);
    base::HResult hr = base::kOk;
    auto rebuilt = DeviceMesh::FromMesh(mesh->device(), contents, mesh_options::kManaged, &hr);
    if (rebuilt == nullptr) {
        rebuilt = std::move(mesh);
        rebuilt->UpdateAttributeTable();
    }
    return std::make_unique<APXMesh_>(owner, std::move(rebuilt),
                                      static_cast<std::uint32_t>(parts.size()), attributeBase);
}
