#include "platform/mesh/mesh.h"

#include <algorithm>
#include <cstring>

namespace mesh {

namespace {

math::Vec3 ReadVec3(const std::uint8_t* p) {
    math::Vec3 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void WriteVec3(std::uint8_t* p, math::Vec3 v) {
    std::memcpy(p, &v, sizeof v);
}

}  // namespace

Mesh::Mesh(VertexLayout layout_, std::size_t vertexCount, std::size_t faceCount)
    : layout(layout_),
      vertices(vertexCount * layout_.Stride(), 0),
      indices(faceCount * 3, 0),
      attributes(faceCount, 0) {}

math::Vec3 Mesh::Position(std::size_t v) const {
    return ReadVec3(Vertex(v));
}

void Mesh::SetPosition(std::size_t v, math::Vec3 p) {
    WriteVec3(Vertex(v), p);
}

math::Vec3 Mesh::Normal(std::size_t v) const {
    return layout.HasNormal() ? ReadVec3(Vertex(v) + layout.NormalOffset()) : math::Vec3{};
}

void Mesh::SetNormal(std::size_t v, math::Vec3 n) {
    if (layout.HasNormal()) {
        WriteVec3(Vertex(v) + layout.NormalOffset(), n);
    }
}

math::Vec2 Mesh::TexCoord(std::size_t v, int set) const {
    math::Vec2 t;
    if (set >= 0 && set < layout.TexCoordSets()) {
        std::memcpy(&t, Vertex(v) + layout.TexCoordOffset(set), sizeof t);
    }
    return t;
}

void Mesh::SetTexCoord(std::size_t v, int set, math::Vec2 t) {
    if (set >= 0 && set < layout.TexCoordSets()) {
        std::memcpy(Vertex(v) + layout.TexCoordOffset(set), &t, sizeof t);
    }
}

bool IsValid(const Mesh& mesh) {
    if (!mesh.layout.IsSupported() || mesh.vertices.size() % mesh.layout.Stride() != 0 ||
        mesh.indices.size() != mesh.attributes.size() * 3) {
        return false;
    }
    const std::size_t vertexCount = mesh.VertexCount();
    if (vertexCount > kMaxVertices) {
        return false;
    }
    return std::all_of(mesh.indices.begin(), mesh.indices.end(),
                       [&](std::uint16_t i) { return i < vertexCount; });
}

void ComputeAttributeTable(Mesh& mesh) {
    mesh.attributeTable.clear();
    const std::size_t faceCount = mesh.FaceCount();
    for (std::size_t face = 0; face < faceCount;) {
        AttributeRange range;
        range.attributeId = mesh.attributes[face];
        range.faceStart = static_cast<std::uint32_t>(face);
        std::uint32_t lowest = 0xFFFFFFFF;
        std::uint32_t highest = 0;
        for (; face < faceCount && mesh.attributes[face] == range.attributeId; ++face) {
            for (int corner = 0; corner < 3; ++corner) {
                lowest = std::min<std::uint32_t>(lowest, mesh.Index(face, corner));
                highest = std::max<std::uint32_t>(highest, mesh.Index(face, corner));
            }
        }
        range.faceCount = static_cast<std::uint32_t>(face) - range.faceStart;
        range.vertexStart = lowest;
        range.vertexCount = highest - lowest + 1;
        mesh.attributeTable.push_back(range);
    }
}

Mesh ConvertLayout(const Mesh& mesh, VertexLayout layout) {
    Mesh out;
    out.layout = layout;
    out.indices = mesh.indices;
    out.attributes = mesh.attributes;
    out.attributeTable = mesh.attributeTable;
    const std::size_t vertexCount = mesh.VertexCount();
    out.vertices.assign(vertexCount * layout.Stride(), 0);
    const int sets = std::min(layout.TexCoordSets(), mesh.layout.TexCoordSets());
    for (std::size_t v = 0; v < vertexCount; ++v) {
        out.SetPosition(v, mesh.Position(v));
        if (layout.HasNormal() && mesh.layout.HasNormal()) {
            out.SetNormal(v, mesh.Normal(v));
        }
        for (int set = 0; set < sets; ++set) {
            out.SetTexCoord(v, set, mesh.TexCoord(v, set));
        }
    }
    return out;
}

}  // namespace mesh
