// New texture coordinates for a built model, computed per vertex by the caller.

#include <algorithm>

#include "engine/geometry/model.h"
#include "platform/mesh/normals.h"

void Model_::RegenerateTexCoords(void* cookie, TexCoordCallback callback) {
    DeviceSpecificModelData_* data = MainData();
    if (data == nullptr || callback == nullptr) {
        return;
    }
    for (const std::unique_ptr<APXMesh_>& chunk : data->chunks()) {
        if (chunk == nullptr || chunk->mesh() == nullptr ||
            chunk->mesh()->VertexSize() != sizeof(ModelVertex)) {
            continue;
        }
        DeviceMesh& mesh = *chunk->mesh();
        // The back-face copy of the base buffer no longer matches it.
        std::erase_if(chunk->backFaceBuffers,
                      [&](const auto& pair) { return pair.first == mesh.vertexBuffer(); });
        {
            BufferLock lock(*mesh.vertexBuffer());
            if (!lock.locked()) {
                continue;
            }
            auto* vertices = reinterpret_cast<ModelVertex*>(lock.bytes().data());
            const std::size_t count = std::min<std::size_t>(
                mesh.VertexCount(), lock.bytes().size() / sizeof(ModelVertex));
            for (std::size_t v = 0; v < count; ++v) {
                callback(cookie, &vertices[v], &vertices[v].tex0);
                vertices[v].tex1 = vertices[v].tex0;
            }
        }
        // The callback may have moved vertices: the normals follow.
        mesh::Mesh plain = mesh.ToMesh();
        if (mesh::ComputeNormals(plain)) {
            BufferLock lock(*mesh.vertexBuffer());
            if (lock.locked()) {
                auto* vertices = reinterpret_cast<ModelVertex*>(lock.bytes().data());
                const std::size_t count = std::min<std::size_t>(
                    plain.VertexCount(), lock.bytes().size() / sizeof(ModelVertex));
                for (std::size_t v = 0; v < count; ++v) {
                    vertices[v].normal = plain.Normal(v);
                }
            }
        }
    }
    ReleaseDeviceData();
    ComputeBounds();
}
