#include "engine/geometry/device_mesh.h"

#include <cstring>

#include "platform/gfx/device.h"

namespace {

std::uint32_t UsageOf(std::uint32_t options) {
    return (options & 0x440) == 0x440 ? gfx::usage::kWriteOnly : 0;
}

}  // namespace

std::unique_ptr<DeviceMesh> DeviceMesh::Create(gfx::Device* device, std::uint32_t faceCount,
                                               std::uint32_t vertexCount, std::uint32_t fvf,
                                               std::uint32_t options, base::HResult* result) {
    auto fail = [result](base::HResult code) {
        if (result != nullptr) {
            *result = code;
        }
        return std::unique_ptr<DeviceMesh>();
    };
    const mesh::VertexLayout layout{fvf};
    if (device == nullptr || !layout.IsSupported()) {
        return fail(base::kInvalidArg);
    }
    if (vertexCount > mesh::kMaxVertices || faceCount > 0x3FFFFFFF) {
        return fail(base::kInvalidArg);
    }
    std::unique_ptr<DeviceMesh> made(new DeviceMesh);
    made->device_ = device;
    made->fvf_ = fvf;
    made->vertexSize_ = static_cast<std::uint32_t>(layout.Stride());
    made->vertexCount_ = vertexCount;
    made->options_ = options;
    const std::uint32_t usage = UsageOf(options);
    // Buffers of zero length are not made; an empty mesh still has both.
    const std::uint32_t vertexBytes = std::max<std::uint32_t>(made->vertexSize_ * vertexCount, 1);
    const std::uint32_t indexBytes = std::max<std::uint32_t>(faceCount * 6, 2);
    base::HResult hr = device->CreateVertexBuffer(vertexBytes, usage, fvf, gfx::Pool::Managed,
                                                  &made->vertexBuffer_);
    if (base::Failed(hr)) {
        return fail(hr);
    }
    hr = device->CreateIndexBuffer(indexBytes, usage, gfx::Format::Index16, gfx::Pool::Managed,
                                   &made->indexBuffer_);
    if (base::Failed(hr)) {
        return fail(hr);
    }
    made->attributes_.assign(faceCount, 0);
    if (result != nullptr) {
        *result = base::kOk;
    }
    return made;
}

std::unique_ptr<DeviceMesh> DeviceMesh::FromMesh(gfx::Device* device, const mesh::Mesh& source,
                                                 std::uint32_t options, base::HResult* result) {
    auto made = Create(device, static_cast<std::uint32_t>(source.FaceCount()),
                       static_cast<std::uint32_t>(source.VertexCount()), source.layout.flags,
                       options, result);
    if (made == nullptr) {
        return made;
    }
    {
        BufferLock vertices(*made->vertexBuffer_);
        std::memcpy(vertices.bytes().data(), source.vertices.data(),
                    std::min(vertices.bytes().size(), source.vertices.size()));
        BufferLock indices(*made->indexBuffer_);
        std::memcpy(
            indices.bytes().data(), source.indices.data(),
            std::min(indices.bytes().size(), source.indices.size() * sizeof(std::uint16_t)));
    }
    made->attributes_ = source.attributes;
    if (source.attributeTable.empty()) {
        made->UpdateAttributeTable();
    } else {
        made->attributeTable_ = source.attributeTable;
    }
    return made;
}

std::unique_ptr<DeviceMesh> DeviceMesh::Clone(gfx::Device* device, std::uint32_t options,
                                              std::uint32_t fvf, base::HResult* result) const {
    mesh::Mesh contents = ToMesh();
    if (fvf != fvf_) {
        contents = mesh::ConvertLayout(contents, mesh::VertexLayout{fvf});
    }
    return FromMesh(device, contents, options, result);
}

mesh::Mesh DeviceMesh::ToMesh() const {
    mesh::Mesh out;
    out.layout = mesh::VertexLayout{fvf_};
    const std::span<const std::uint8_t> bytes = vertexBuffer_->Bytes();
    out.vertices.assign(
        bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(
                                           bytes.size(), std::size_t{vertexSize_} * vertexCount_)));
    const std::span<const std::uint16_t> indices = Indices();
    out.indices.assign(indices.begin(), indices.end());
    out.attributes = attributes_;
    out.attributeTable = attributeTable_;
    return out;
}

std::span<const std::uint16_t> DeviceMesh::Indices() const {
    const std::span<const std::uint8_t> bytes = indexBuffer_->Bytes();
    const std::size_t count = std::min(bytes.size() / 2, attributes_.size() * 3);
    return {reinterpret_cast<const std::uint16_t*>(bytes.data()), count};
}

void DeviceMesh::UpdateAttributeTable() {
    mesh::Mesh view;
    view.layout = mesh::VertexLayout{fvf_};
    view.vertices.resize(std::size_t{vertexSize_} * vertexCount_);
    const std::span<const std::uint16_t> indices = Indices();
    view.indices.assign(indices.begin(), indices.end());
    view.attributes = attributes_;
    mesh::ComputeAttributeTable(view);
    attributeTable_ = std::move(view.attributeTable);
}

BufferLock::BufferLock(gfx::Buffer& buffer, std::uint32_t flags) : buffer_(buffer) {
    void* data = nullptr;
    if (base::Succeeded(buffer.Lock(0, 0, &data, flags))) {
        bytes_ = {static_cast<std::uint8_t*>(data), buffer.Size()};
    }
}

BufferLock::~BufferLock() {
    if (!bytes_.empty()) {
        buffer_.Unlock();
    }
}
