#include "platform/mesh/x_file.h"

#include <assimp/cimport.h>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>

#include "platform/base/byte_reader.h"
#include "platform/base/byte_writer.h"
#include "platform/mesh/child_process.h"

namespace mesh {

namespace {

std::optional<XMeshData> Fail(std::string* error, std::string reason) {
    if (error) {
        *error = std::move(reason);
    }
    return std::nullopt;
}

// The importer turns X data right-handed with counter-clockwise faces and v flipped; these
// steps turn all three back, and bake the frames into the vertices.
constexpr unsigned kImportSteps = aiProcess_Triangulate | aiProcess_JoinIdenticalVertices |
                                  aiProcess_PreTransformVertices | aiProcess_MakeLeftHanded |
                                  aiProcess_FlipWindingOrder | aiProcess_FlipUVs;

// Texture slots in the order a material's texture is looked for: the importer files some
// texture names under other kinds than diffuse, guessing from the name.
constexpr aiTextureType kTextureKinds[] = {
    aiTextureType_DIFFUSE,  aiTextureType_SPECULAR, aiTextureType_AMBIENT,   aiTextureType_EMISSIVE,
    aiTextureType_HEIGHT,   aiTextureType_NORMALS,  aiTextureType_SHININESS, aiTextureType_OPACITY,
    aiTextureType_LIGHTMAP, aiTextureType_UNKNOWN};

// The importer's library is loaded when the first X file is read, not with the program: few
// starts read one, and it is the largest library the program uses. Only its C entry points are
// used, so that nothing else of it binds at start.
struct ImporterLibrary {
    decltype(&aiImportFileFromMemory) importFromMemory = nullptr;
    decltype(&aiReleaseImport) release = nullptr;
    decltype(&aiGetErrorString) errorString = nullptr;
    decltype(&aiGetMaterialColor) color = nullptr;
    decltype(&aiGetMaterialFloatArray) floats = nullptr;
    decltype(&aiGetMaterialTextureCount) textureCount = nullptr;
    decltype(&aiGetMaterialTexture) texture = nullptr;
    std::string failure;  // why it could not be loaded; empty when it was
};

template <typename Function>
bool Bind(void* library, const char* name, Function* function) {
    *function = reinterpret_cast<Function>(dlsym(library, name));
    return *function != nullptr;
}

// Loaded once, in the reading process's parent, so that every child finds it mapped already.
const ImporterLibrary& Importer() {
    static ImporterLibrary importer;
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        void* library = dlopen(ZR_ASSIMP_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            importer.failure = std::string("the X importer cannot be loaded: ") + dlerror();
            return;
        }
        if (!Bind(library, "aiImportFileFromMemory", &importer.importFromMemory) ||
            !Bind(library, "aiReleaseImport", &importer.release) ||
            !Bind(library, "aiGetErrorString", &importer.errorString) ||
            !Bind(library, "aiGetMaterialColor", &importer.color) ||
            !Bind(library, "aiGetMaterialFloatArray", &importer.floats) ||
            !Bind(library, "aiGetMaterialTextureCount", &importer.textureCount) ||
            !Bind(library, "aiGetMaterialTexture", &importer.texture)) {
            importer.failure = "the X importer's library lacks an entry point";
        }
    });
    return importer;
}

XMaterial ConvertMaterial(const ImporterLibrary& importer, const aiMaterial& source) {
    XMaterial material;
    aiColor4D diffuse(1, 1, 1, 1);
    if (importer.color(&source, AI_MATKEY_COLOR_DIFFUSE, &diffuse) == AI_SUCCESS) {
        material.diffuse = {diffuse.r, diffuse.g, diffuse.b, diffuse.a};
    }
    float opacity = 1;
    if (importer.floats(&source, AI_MATKEY_OPACITY, &opacity, nullptr) == AI_SUCCESS) {
        material.diffuse[3] = opacity;
    }
    aiColor4D color;
    if (importer.color(&source, AI_MATKEY_COLOR_SPECULAR, &color) == AI_SUCCESS) {
        material.specular = {color.r, color.g, color.b};
    }
    if (importer.color(&source, AI_MATKEY_COLOR_EMISSIVE, &color) == AI_SUCCESS) {
        material.emissive = {color.r, color.g, color.b};
    }
    importer.floats(&source, AI_MATKEY_SHININESS, &material.power, nullptr);
    for (aiTextureType kind : kTextureKinds) {
        aiString path;
        if (importer.textureCount(&source, kind) > 0 &&
            importer.texture(&source, kind, 0, &path, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr) == AI_SUCCESS &&
            path.length > 0) {
            material.textureFile = path.C_Str();
            break;
        }
    }
    return material;
}

// Real models take a few times their size while they import: the largest models at hand, under
// a megabyte, peak at about 10 MiB of address space beyond what the process held before. A
// damaged count asks for gigabytes at once.
constexpr std::uint64_t kImportMemoryFloor = std::uint64_t{256} << 20;
constexpr std::uint64_t kImportMemoryPerByte = 64;
// Real models import in a fraction of a second; a damaged one may loop for minutes.
constexpr int kImportTimeFloorMs = 3000;
constexpr int kImportMsPerMiB = 1000;

// The scene the importer made from the file, given back to it on every way out.
struct ImportedScene {
    const ImporterLibrary& importer;
    const aiScene* scene;
    ~ImportedScene() {
        if (scene != nullptr) {
            importer.release(scene);
        }
    }
};

std::optional<XMeshData> Import(const ImporterLibrary& importer,
                                std::span<const std::uint8_t> bytes, std::string* error) {
    // The importer's entry point counts bytes in 32 bits.
    if (bytes.size() > std::numeric_limits<unsigned>::max()) {
        return Fail(error, "the X file is too large to read");
    }
    const ImportedScene imported{
        importer,
        importer.importFromMemory(reinterpret_cast<const char*>(bytes.data()),
                                  static_cast<unsigned>(bytes.size()), kImportSteps, "x")};
    const aiScene* scene = imported.scene;
    if (!scene || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) != 0) {
        return Fail(error, std::string("the X file cannot be read: ") + importer.errorString());
    }

    bool normals = false;
    bool texCoords = false;
    std::size_t vertexCount = 0;
    std::size_t faceCount = 0;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh& source = *scene->mMeshes[m];
        normals = normals || source.HasNormals();
        texCoords = texCoords || source.HasTextureCoords(0);
        vertexCount += source.mNumVertices;
        for (unsigned f = 0; f < source.mNumFaces; ++f) {
            faceCount += source.mFaces[f].mNumIndices == 3 ? 1 : 0;
        }
    }
    if (vertexCount > kMaxVertices) {
        return Fail(error, "the X file's mesh has more vertices than 16-bit indices reach");
    }

    XMeshData out;
    VertexLayout layout{kPositionFlag | (normals ? kNormalFlag : 0u) |
                        (texCoords ? 1u << kTexCountShift : 0u)};
    out.mesh = Mesh(layout, vertexCount, faceCount);
    std::size_t vertexBase = 0;
    std::size_t face = 0;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh& source = *scene->mMeshes[m];
        for (unsigned v = 0; v < source.mNumVertices; ++v) {
            const aiVector3D& p = source.mVertices[v];
            out.mesh.SetPosition(vertexBase + v, {p.x, p.y, p.z});
            if (source.HasNormals()) {
                const aiVector3D& n = source.mNormals[v];
                out.mesh.SetNormal(vertexBase + v, {n.x, n.y, n.z});
            }
            if (source.HasTextureCoords(0)) {
                const aiVector3D& t = source.mTextureCoords[0][v];
                out.mesh.SetTexCoord(vertexBase + v, 0, {t.x, t.y});
            }
        }
        // Points and lines that the file may hold are no faces.
        for (unsigned f = 0; f < source.mNumFaces; ++f) {
            const aiFace& sourceFace = source.mFaces[f];
            if (sourceFace.mNumIndices != 3) {
                continue;
            }
            for (int k = 0; k < 3; ++k) {
                out.mesh.indices[face * 3 + k] =
                    static_cast<std::uint16_t>(vertexBase + sourceFace.mIndices[k]);
            }
            out.mesh.attributes[face] = source.mMaterialIndex;
            ++face;
        }
        vertexBase += source.mNumVertices;
    }
    for (unsigned i = 0; i < scene->mNumMaterials; ++i) {
        out.materials.push_back(ConvertMaterial(importer, *scene->mMaterials[i]));
    }
    if (out.materials.empty()) {
        out.materials.emplace_back();
    }
    for (std::uint32_t& attribute : out.mesh.attributes) {
        if (attribute >= out.materials.size()) {
            attribute = 0;
        }
    }
    if (!IsValid(out.mesh)) {
        return Fail(error, "the X file's mesh is not consistent");
    }
    ComputeAttributeTable(out.mesh);
    return out;
}

// The import's result as it crosses from the reading process: a success byte, then either the
// reason or the mesh and materials.
std::vector<std::uint8_t> Encode(const std::optional<XMeshData>& data, const std::string& error) {
    base::ByteWriter w;
    w.U8(data ? 1 : 0);
    if (!data) {
        w.U32(static_cast<std::uint32_t>(error.size()));
        w.Bytes(error.data(), error.size());
        return w.Take();
    }
    const Mesh& mesh = data->mesh;
    w.U32(mesh.layout.flags);
    w.U32(static_cast<std::uint32_t>(mesh.vertices.size()));
    w.Bytes(mesh.vertices.data(), mesh.vertices.size());
    w.U32(static_cast<std::uint32_t>(mesh.FaceCount()));
    for (std::uint16_t index : mesh.indices) {
        w.U16(index);
    }
    for (std::uint32_t attribute : mesh.attributes) {
        w.U32(attribute);
    }
    w.U32(static_cast<std::uint32_t>(data->materials.size()));
    for (const XMaterial& m : data->materials) {
        for (float f : m.diffuse) {
            w.F32(f);
        }
        for (float f : m.specular) {
            w.F32(f);
        }
        for (float f : m.emissive) {
            w.F32(f);
        }
        w.F32(m.power);
        w.U32(static_cast<std::uint32_t>(m.textureFile.size()));
        w.Bytes(m.textureFile.data(), m.textureFile.size());
    }
    return w.Take();
}

std::string ReadText(base::ByteReader& r) {
    const std::uint32_t size = r.U32();
    if (!r.CanRead(size)) {
        return {};
    }
    const auto bytes = r.Bytes(size);
    return std::string(bytes.begin(), bytes.end());
}

std::optional<XMeshData> Decode(std::span<const std::uint8_t> bytes, std::string* error) {
    base::ByteReader r(bytes);
    if (r.U8() != 1) {
        const std::string reason = ReadText(r);
        return Fail(error, r.ok() ? reason : "the reader gave no answer");
    }
    XMeshData data;
    data.mesh.layout.flags = r.U32();
    const std::uint32_t vertexBytes = r.U32();
    if (r.CanRead(vertexBytes)) {
        const auto vertices = r.Bytes(vertexBytes);
        data.mesh.vertices.assign(vertices.begin(), vertices.end());
    }
    const std::uint32_t faceCount = r.U32();
    if (r.CanRead(faceCount, 10)) {
        data.mesh.indices.resize(std::size_t{faceCount} * 3);
        for (auto& index : data.mesh.indices) {
            index = r.U16();
        }
        data.mesh.attributes.resize(faceCount);
        for (auto& attribute : data.mesh.attributes) {
            attribute = r.U32();
        }
    }
    const std::uint32_t materialCount = r.U32();
    if (r.CanRead(materialCount, 48)) {
        data.materials.resize(materialCount);
        for (XMaterial& m : data.materials) {
            for (float& f : m.diffuse) {
                f = r.F32();
            }
            for (float& f : m.specular) {
                f = r.F32();
            }
            for (float& f : m.emissive) {
                f = r.F32();
            }
            m.power = r.F32();
            m.textureFile = ReadText(r);
        }
    }
    if (!r.ok() || !r.AtEnd() || !data.mesh.layout.IsSupported() || !IsValid(data.mesh)) {
        return Fail(error, "the reader's answer is damaged");
    }
    ComputeAttributeTable(data.mesh);
    return data;
}

// The user's words for an import that the child did not finish.
std::string RefusalReason(ChildFailure failure, const std::string& detail) {
    switch (failure) {
        case ChildFailure::OutOfMemory:
        case ChildFailure::TimedOut:
            return "the X file is damaged, or too large to read (" + detail + ")";
        case ChildFailure::Crashed:
            return "the X file is damaged (" + detail + ")";
        default:
            return "the X file cannot be read: " + detail;
    }
}

}  // namespace

ChildBounds XImportBounds(std::size_t byteCount) {
    ChildBounds bounds;
    bounds.extraAddressSpace = kImportMemoryFloor + kImportMemoryPerByte * byteCount;
    const std::uint64_t mebibytes = byteCount >> 20;
    bounds.timeoutMs = static_cast<int>(
        std::min<std::uint64_t>(kImportTimeFloorMs + kImportMsPerMiB * mebibytes, 600000));
    return bounds;
}

std::optional<XMeshData> LoadXMesh(std::span<const std::uint8_t> bytes, std::string* error,
                                   const ChildWaitHook& keepWaiting) {
    if (bytes.size() < 16 || std::memcmp(bytes.data(), "xof ", 4) != 0) {
        return Fail(error, "the data is not an X file");
    }
    // The importer trusts the counts in a file; damaged files can crash or stall it, so it
    // runs in a process of its own.
    const ImporterLibrary& importer = Importer();
    if (!importer.failure.empty()) {
        return Fail(error, importer.failure);
    }
    std::string reason;
    ChildFailure failure = ChildFailure::None;
    const auto answer = RunInChildProcess(
        [&] {
            std::string importError;
            const auto data = Import(importer, bytes, &importError);
            return Encode(data, importError);
        },
        XImportBounds(bytes.size()), keepWaiting, &reason, &failure);
    if (!answer) {
        return Fail(error, RefusalReason(failure, reason));
    }
    return Decode(*answer, error);
}

}  // namespace mesh
