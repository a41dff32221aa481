#include "engine/loaders/object_loader.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "engine/core/engine_root.h"
#include "engine/geometry/model.h"
#include "engine/geometry/parallel_jobs.h"
#include "engine/loaders/build_3ds.h"
#include "engine/loaders/container_model.h"
#include "engine/loaders/loaded_geometry.h"
#include "engine/loaders/object_container.h"
#include "engine/loaders/raw_body_model.h"
#include "engine/loaders/sp3d_reader.h"
#include "engine/resources/material.h"
#include "engine/resources/texture.h"
#include "engine/zv_api.h"
#include "platform/base/text_encoding.h"

namespace {

constexpr std::uint32_t kObjectKind = 2;
// Vertices copied into the model's arrays per job, side by side.
constexpr std::size_t kVertexRun = std::size_t{1} << 18;
constexpr const char* kNotReadableFormat = "it is not a format this program reads";

// Sets the object's directory on the texture and material search paths for one load and
// clears it again on every way out.
class ObjectDirectoryScope {
  public:
    explicit ObjectDirectoryScope(std::string_view name) {
        if (!name.empty() && name.front() == '*') {
            return;
        }
        const std::size_t cut = name.find_last_of("\\/");
        std::string directory;
        if (cut != std::string_view::npos) {
            directory = std::string(name.substr(0, cut));
        } else {
            std::error_code error;
            directory = std::filesystem::current_path(error).string();
        }
        if (!directory.empty()) {
            SetTextureLoaderPath(directory.c_str());
            SetMaterialLoaderPath(directory.c_str());
        }
    }
    ~ObjectDirectoryScope() {
        SetTextureLoaderPath(nullptr);
        SetMaterialLoaderPath(nullptr);
    }
    ObjectDirectoryScope(const ObjectDirectoryScope&) = delete;
    ObjectDirectoryScope& operator=(const ObjectDirectoryScope&) = delete;
};

bool StartsWith(std::span<const std::uint8_t> bytes, const char* magic) {
    const std::size_t length = std::strlen(magic);
    return bytes.size() >= length && std::memcmp(bytes.data(), magic, length) == 0;
}

// `bytesRead` is called once the bytes are parsed: what is made of them holds its own copies.
base::HResult Build3ds(std::span<const std::uint8_t> bytes, Model_& model, std::string& reason,
                       const std::function<void()>& bytesRead) {
    LoadedGeometry geometry;
    {
        // The file's meshes are gone before the model is built from their copy: at a million
        // triangles they hold some 20 MiB.
        tds::ImportRecord record;
        if (!tds::Parse3dsData(bytes, record, &reason)) {
            return base::kFail;
        }
        bytesRead();
        const base::HResult built = tds::Build3dsGeometry(record, geometry, &reason);
        if (base::Failed(built)) {
            return built;
        }
    }
    return BuildModelFromLoadedGeometry(geometry, false, model);
}

// The side data of an object: every entry's bytes in one buffer, and where each lies in it.
struct SideData {
    std::vector<std::uint8_t> bytes;
    std::vector<BlobEntry> entries;
};

SideData LoadSideData(AllLoaders_& loaders, std::string_view name) {
    SideData out;
    LoadedDataStruct_TYP* block = nullptr;
    if (loaders.LoadFile(kObjectSideDataKind, name, &block) != kLoaderLoaded || block == nullptr) {
        return out;
    }
    if (block->data != nullptr && block->size >= sizeof(ObjectSideData)) {
        ObjectSideData side;
        std::memcpy(&side, block->data, sizeof side);
        for (std::uint32_t i = 0; side.entries != nullptr && i < side.count; ++i) {
            const TypedDataChunk& entry = side.entries[i];
            const std::uint32_t size = entry.bytes != nullptr ? entry.size : 0;
            out.entries.push_back({entry.id, static_cast<std::uint32_t>(out.bytes.size()), size});
            out.bytes.insert(out.bytes.end(), entry.bytes, entry.bytes + size);
        }
    }
    loaders.FreeLoadedData(block, nullptr);
    loaders.ReleaseLoadedData(block);
    return out;
}

// The reader that the bytes call for; kFail when none recognises them. `reason` gets the
// reader's own reason for a failure, where it gives one. A reader whose model no longer needs
// the bytes while it is built calls `bytesRead` when it is done with them.
base::HResult BuildByContent(std::span<const std::uint8_t> bytes, std::string_view name,
                             const ObjectLoadSettings& settings, AllLoaders_& loaders,
                             Model_& model, std::string& reason,
                             const std::function<void()>& bytesRead) {
    if (IsZo3dContainer(bytes)) {
        return BuildModelFromZo3d(bytes, settings.modelFlags, model, &reason);
    }
    if (IsZ3ddContainer(bytes)) {
        const SideData side = LoadSideData(loaders, name);
        const base::HResult built = BuildModelFromZ3dd(bytes, settings.modelFlags, model, &reason);
        if (base::Succeeded(built)) {
            for (const BlobEntry& entry : side.entries) {
                model.SetDataEntry(entry.id,
                                   std::span(side.bytes).subspan(entry.offset, entry.size));
            }
        }
        return built;
    }
    if (IsSp3dData(bytes)) {
        auto file = ParseSp3d(bytes, &reason);
        if (!file) {
            return base::kFail;
        }
        LoadedGeometry geometry = Sp3dGeometry(std::move(*file));
        return BuildModelFromLoadedGeometry(geometry, false, model);
    }
    if (StartsWith(bytes, "xof ")) {
        return model.BuildFromXData(bytes, &reason, settings.keepWaiting);
    }
    if (tds::Is3dsChunkData(bytes)) {
        return settings.allow3ds ? Build3ds(bytes, model, reason, bytesRead) : kObject3dsNotAllowed;
    }
    using BlobReader = std::optional<ObjectBlob> (*)(std::span<const std::uint8_t>, std::string*);
    const struct {
        bool (*recognise)(std::span<const std::uint8_t>);
        BlobReader read;
    } blobFormats[] = {
        {IsCompressedCompactData, ReadCompressedCompact},
        {IsZcoLmoData, ReadZcoLmoBlob},
        {IsRawMeshContainer, ReadRawMeshContainer},
    };
    for (const auto& format : blobFormats) {
        if (format.recognise(bytes)) {
            auto blob = format.read(bytes, &reason);
            if (!blob) {
                return base::kFail;
            }
            if (format.recognise == IsRawMeshContainer) {
                SideData side = LoadSideData(loaders, name);
                blob->entryBytes = std::move(side.bytes);
                blob->entries = std::move(side.entries);
            }
            return BuildModelFromObjectBlob(*blob, bytes, {settings.modelFlags, false}, model);
        }
    }
    reason = kNotReadableFormat;
    return base::kFail;
}

// The format's name for a reason: the readers' own reasons often name it already.
const char* FormatName(std::span<const std::uint8_t> bytes) {
    if (StartsWith(bytes, "xof ")) {
        return "X file";
    }
    if (tds::Is3dsChunkData(bytes)) {
        return "3DS file";
    }
    if (IsSp3dData(bytes)) {
        return "SP3D file";
    }
    if (IsZo3dContainer(bytes) || IsZ3ddContainer(bytes)) {
        return "object container";
    }
    return "object data";
}

std::string FailureReason(std::span<const std::uint8_t> bytes, base::HResult built,
                          const std::string& reason) {
    if (built == kObject3dsNotAllowed) {
        return "3DS files are not accepted here";
    }
    if (reason == kNotReadableFormat) {
        return reason;
    }
    const std::string format = FormatName(bytes);
    if (!reason.empty() && reason.find(format) != std::string::npos) {
        return reason;
    }
    std::string text = "the ";
    if (reason.empty()) {
        return text.append(format).append(" is damaged");
    }
    return text.append(format).append(" cannot be read: ").append(reason);
}

}  // namespace

namespace {

// Loads each entry's model with the settings; those that load join the list.
template <typename Entry>
void LoadLinkedModels(const std::vector<Entry>& entries, const ObjectLoadSettings& settings,
                      std::vector<Model_::LinkedModel>& list) {
    ObjectLoadSettings linked = settings;
    linked.reason = nullptr;  // the reason is the main file's
    for (const Entry& entry : entries) {
        Model_* loaded = nullptr;
        if (base::Succeeded(LoadObjectFile(entry.name.c_str(), linked, &loaded))) {
            list.push_back({loaded, entry.value});
        }
    }
}

void AttachLinkedModels(AllLoaders_& loaders, const std::string& name,
                        const ObjectLoadSettings& settings, Model_& model) {
    std::vector<LoaderLODStruct_TYP> levels;
    if (!settings.noLod && loaders.GetLodLevels(kObjectKind, name, levels) == 0) {
        std::stable_sort(levels.begin(), levels.end(),
                         [](const auto& a, const auto& b) { return a.value < b.value; });
        ObjectLoadSettings level = settings;
        level.noLod = true;
        level.noAlternatives = true;
        LoadLinkedModels(levels, level, model.levelsOfDetail());
    }
    std::vector<LoaderAlternativeStruct_TYP> alternatives;
    if (!settings.noAlternatives && loaders.LoadWithLoader(kObjectKind, name, alternatives) == 0) {
        ObjectLoadSettings alternative = settings;
        alternative.noLod = false;
        alternative.noAlternatives = true;
        LoadLinkedModels(alternatives, alternative, model.alternatives());
    }
}

}  // namespace

base::HResult BuildModelFromLoadedGeometry(LoadedGeometry& geometry, bool rotate, Model_& model) {
    // The embedded images become textures first; one that cannot be decoded stays missing.
    std::vector<Texture_*> textures(geometry.images.size(), nullptr);
    for (std::size_t i = 0; i < geometry.images.size(); ++i) {
        const EmbeddedImage& image = geometry.images[i];
        ZVCreateTextureFromMemory(image.bytes.data(),
                                  static_cast<std::uint32_t>(image.bytes.size()), nullptr,
                                  &textures[i], image.name.c_str());
    }
    std::vector<Material_*> materials;
    for (std::size_t i = 0; i < geometry.materials.size(); ++i) {
        const std::int32_t image =
            i < geometry.materialImages.size() ? geometry.materialImages[i] : -1;
        if (image < 0) {
            materials.push_back(new Material_(geometry.materials[i], nullptr));
            continue;
        }
        Material_* material = nullptr;
        ZVCreateMaterialFromD3D(
            &geometry.materials[i].colours,
            static_cast<std::size_t>(image) < textures.size() ? textures[image] : nullptr,
            &material);
        materials.push_back(material);
    }
    for (Texture_*& texture : textures) {
        ZVReleaseTexture(&texture);
    }
    return BuildModelWithMaterials(geometry, std::move(materials), rotate, false, model);
}

base::HResult BuildModelWithMaterials(LoadedGeometry& geometry, std::vector<Material_*> materials,
                                      bool rotate, bool animationBySourceId, Model_& model) {
    GeometryArrays arrays;
    ResizeFaultedIn(arrays.positions, geometry.vertices.size());
    RunJobsInRuns(geometry.vertices.size(), kVertexRun, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const LoadedVertex& v = geometry.vertices[i];
            arrays.positions[i] = {{v.x, v.y, v.z}, {v.u, v.v}};
        }
    });
    // Copied, so given back before the model's chunks are prepared.
    std::vector<LoadedVertex>().swap(geometry.vertices);
    arrays.indices = std::move(geometry.indices);
    for (std::size_t i = 0; i < geometry.parts.size(); ++i) {
        const LoadedPartRecord& source = geometry.parts[i];
        PartRecord part;
        part.firstFace = source.firstTriangle;
        part.faceCount = source.triangleCount;
        part.sourceId = source.partNumber;
        part.materialIndex = static_cast<std::uint32_t>(i);
        if (source.materialIndex >= 0 &&
            static_cast<std::size_t>(source.materialIndex) < materials.size() &&
            materials[source.materialIndex] != nullptr) {
            part.material = materials[source.materialIndex];
            part.material->AddRef();
        }
        arrays.parts.push_back(part);
    }
    for (Material_*& material : materials) {
        ZVReleaseMaterial(&material);
    }
    ModelBuildOptions options;
    options.rotate = rotate;
    for (const LoadedLightRecord& light : geometry.lights) {
        LightSourceInput input;
        input.colour = {light.red, light.green, light.blue};
        input.position = {light.x, light.y, light.z};
        options.lights.push_back(input);
    }
    const base::HResult built = model.BuildFromArrays(std::move(arrays), std::move(options));
    if (base::Succeeded(built) && geometry.animation != nullptr) {
        model.SetAnimation(geometry.animation, animationBySourceId);
    }
    return built;
}

base::HResult LoadObjectFile(const char* name, const ObjectLoadSettings& settings, Model_** out) {
    AllGlobals_* root = StartedRoot();
    if (root == nullptr) {
        return base::kFail;
    }
    if (out == nullptr || name == nullptr) {
        return base::kInvalidArg;
    }
    *out = nullptr;
    if (*name == '\0') {
        return base::kFail;
    }
    ObjectDirectoryScope directory(name);

    AllLoaders_& loaders = root->loaders();
    LoadedDataStruct_TYP* block = nullptr;
    LoadedPart_* made = nullptr;
    const int loaded = loaders.Load(kObjectKind, name, settings.useCache, &block, &made);
    if (loaded == kLoaderMadePart) {
        auto* model = dynamic_cast<Model_*>(made);
        if (model == nullptr) {
            LoadedPart_::Release(made);
            return base::kFail;
        }
        *out = model;
        return base::kOk;
    }
    if (loaded != kLoaderLoaded) {
        if (settings.reason != nullptr) {
            *settings.reason = "the file cannot be read";
        }
        return loaded;
    }
    // A cache hit hands back the model already made from the block, with a reference added.
    if (block->part != nullptr) {
        *out = static_cast<Model_*>(block->part);
        return base::kOk;
    }

    const std::span<const std::uint8_t> bytes(block->data, block->size);
    auto* model = new Model_(block);
    std::string reason;
    // The bytes that the engine keeps leave memory while the model is built from their copy.
    const base::HResult built = BuildByContent(bytes, name, settings, loaders, *model, reason,
                                               [&] { loaders.SetBytesAside(block); });
    if (base::Failed(built)) {
        if (settings.reason != nullptr) {
            const std::uint8_t* kept = KeptBytes(*block);
            *settings.reason =
                FailureReason({kept, kept != nullptr ? block->size : 0}, built, reason);
        }
        // The block goes with the model: nothing half-made stays cached.
        loaders.FreeLoadedData(block, nullptr);
        delete model;
        loaders.ReleaseLoadedData(block);
        return built;
    }
    RecordPartMadeFromBlock(block, model);
    // Attached only here, once per model: a cache hit hands back the model as it is.
    AttachLinkedModels(loaders, block->resolvedName, settings, *model);
    *out = model;
    return base::kOk;
}

base::HResult ZVLoadModelEx2(const char* name, std::uint8_t useCache, std::uint8_t allow3ds,
                             std::uint8_t modelFlags, Model_** model) {
    return LoadObjectFile(name, {useCache != 0, allow3ds != 0, modelFlags, false, false}, model);
}

base::HResult ZVLoadModelEx(const char* name, std::uint8_t useCache, std::uint8_t allow3ds,
                            Model_** model) {
    return ZVLoadModelEx2(name, useCache, allow3ds, 0, model);
}

base::HResult ZVLoadModel(const char* name, Model_** model) {
    return ZVLoadModelEx2(name, 1, 1, 0, model);
}

LoadedPart_* LoadModelForMaterial(const std::string& name) {
    thread_local bool loading = false;
    if (loading) {
        return nullptr;
    }
    loading = true;
    Model_* model = nullptr;
    if (base::Failed(ZVLoadModel(name.c_str(), &model))) {
        model = nullptr;
    }
    loading = false;
    return model;
}
