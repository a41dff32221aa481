// Models from X data in memory: one part per X material, its faces gathered in attribute order.

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/geometry/model.h"
#include "engine/resources/material.h"
#include "engine/zv_api.h"
#include "platform/mesh/x_file.h"

namespace {

Material_* MaterialOf(const mesh::XMaterial& source) {
    MaterialColours colours;
    colours.diffuse = {source.diffuse[0], source.diffuse[1], source.diffuse[2], source.diffuse[3]};
    colours.specular = {source.specular[0], source.specular[1], source.specular[2], 1};
    colours.emissive = {source.emissive[0], source.emissive[1], source.emissive[2], 1};
    colours.power = source.power;
    Material_::FullArguments arguments;
    arguments.colours = &colours;
    Texture_* texture = nullptr;
    if (!source.textureFile.empty()) {
        ZVCreateTextureFromFile(source.textureFile.c_str(), nullptr, &texture);
    }
    arguments.baseTexture = texture;
    auto* material = new Material_(arguments);
    ZVReleaseTexture(&texture);  // the material holds its own reference
    return material;
}

// Whether a face turns its front away from the normals of its corners: so it is under a
// mirroring frame, whose transform the importer bakes in without turning the faces.
bool FacesAgainstItsNormals(const mesh::Mesh& vertices, const std::array<std::uint32_t, 3>& c) {
    const math::Vec3 p0 = vertices.Position(c[0]);
    const math::Vec3 facing =
        math::Cross(vertices.Position(c[1]) - p0, vertices.Position(c[2]) - p0);
    const math::Vec3 normals =
        vertices.Normal(c[0]) + vertices.Normal(c[1]) + vertices.Normal(c[2]);
    return math::Dot(facing, normals) < 0.0f;
}

}  // namespace

base::HResult Model_::BuildFromXData(std::span<const std::uint8_t> bytes, std::string* error,
                                     const mesh::ChildWaitHook& keepWaiting) {
    Init();
    auto loaded = mesh::LoadXMesh(bytes, error, keepWaiting);
    if (!loaded) {
        return base::kFail;
    }
    const mesh::Mesh& source = loaded->mesh;
    const bool hasNormals = source.layout.HasNormal();
    mesh::Mesh vertices = mesh::ConvertLayout(source, mesh::VertexLayout{kModelFvf});
    // X data is left-handed: mirrored in x (and with its winding turned, below) it shows in this
    // right-handed world as it was made, neither mirrored nor inside out.
    for (std::size_t v = 0; v < vertices.VertexCount(); ++v) {
        const math::Vec3 p = vertices.Position(v);
        const math::Vec3 n = vertices.Normal(v);
        vertices.SetPosition(v, {-p.x, p.y, p.z});
        vertices.SetNormal(v, {-n.x, n.y, n.z});
    }
    GeometryArrays geometry;
    for (std::size_t v = 0; v < vertices.VertexCount(); ++v) {
        if (hasNormals) {
            ModelVertex vertex;
            std::memcpy(static_cast<void*>(&vertex), vertices.Vertex(v), sizeof vertex);
            geometry.vertices.push_back(vertex);
        } else {
            // Without normals in the file the builder computes them.
            geometry.positions.push_back({vertices.Position(v), vertices.TexCoord(v, 0)});
        }
    }
    // One part per material, its faces in file order.
    const std::size_t materialCount = loaded->materials.size();
    for (std::uint32_t m = 0; m < materialCount; ++m) {
        PartRecord part;
        part.firstFace = static_cast<std::uint32_t>(geometry.FaceCount());
        for (std::size_t f = 0; f < source.FaceCount(); ++f) {
            const std::uint32_t attribute = std::min<std::uint32_t>(
                source.attributes[f], static_cast<std::uint32_t>(materialCount - 1));
            if (attribute != m) {
                continue;
            }
            std::array<std::uint32_t, 3> corners{source.Index(f, 0), source.Index(f, 2),
                                                 source.Index(f, 1)};
            if (hasNormals && FacesAgainstItsNormals(vertices, corners)) {
                std::swap(corners[1], corners[2]);
            }
            geometry.indices.insert(geometry.indices.end(), corners.begin(), corners.end());
        }
        part.faceCount = static_cast<std::uint32_t>(geometry.FaceCount()) - part.firstFace;
        part.sourceId = static_cast<std::int32_t>(m);
        part.material = MaterialOf(loaded->materials[m]);
        geometry.parts.push_back(part);
    }
    ModelBuildOptions options;
    options.fullOptimisation = true;
    return BuildFromArrays(std::move(geometry), std::move(options));
}
