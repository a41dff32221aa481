#include <algorithm>
#include <map>

#include "engine/core/engine_memory.h"
#include "engine/core/engine_root.h"
#include "engine/resources/material.h"
#include "engine/resources/material_blob.h"
#include "engine/resources/tex_effects.h"
#include "engine/resources/texture.h"
#include "engine/resources/texture_sources.h"
#include "engine/zv_api.h"
#include "platform/base/text_encoding.h"

namespace {

base::HResult CheckStarted(std::initializer_list<const void*> required) {
    if (StartedRoot() == nullptr) {
        return base::kFail;
    }
    for (const void* pointer : required) {
        if (pointer == nullptr) {
            return base::kInvalidArg;
        }
    }
    return base::kOk;
}

// A material file: a description blob, else an image used as the base texture.
base::HResult CreateMaterialFromFileEx(const char* path, Material_** out, bool isAlternative) {
    AllGlobals_* root = CurrentRoot();
    LoaderSlot& slot = root->slots[kKindMaterial];
    const std::string name(path);
    if (slot.loader != nullptr) {
        const std::size_t backslash = name.find_last_of('\\');
        if (backslash != std::string::npos) {
            slot.lastPath = base::AsciiUpper(name.substr(0, backslash));
        }
    }
    LoadedDataStruct_TYP* block = nullptr;
    const int loaded = root->loaders().LoadFile(kKindMaterial, name, &block);
    if (loaded != 0 || block == nullptr) {
        return loaded != 0 ? loaded : base::kFail;
    }
    if (block->part != nullptr) {
        *out = static_cast<Material_*>(block->part);
        return base::kOk;
    }
    const std::span<const std::uint8_t> bytes(block->data, block->data ? block->size : 0);
    Material_* material = nullptr;
    if (std::optional<MaterialDesc> desc = ReadMaterialDescBlob(bytes)) {
        material = new Material_(*desc, block);
    } else {
        Texture_* texture = nullptr;
        const base::HResult made = CreateTextureFromMemory(bytes, nullptr, &texture, path, false);
        if (made < 0) {
            root->loaders().FreeLoadedData(block, nullptr);
            root->loaders().ReleaseLoadedData(block);
            return made;
        }
        Material_::FullArguments arguments;
        arguments.baseTexture = texture;
        material = new Material_(arguments);
        ReleaseTexture(texture);
        material->set_loadedData(block);
        root->loaders().FreeLoadedData(block, material);
    }
    if (!isAlternative) {
        std::vector<LoaderAlternativeStruct_TYP> entries;
        if (root->loaders().LoadWithLoader(kKindMaterial, material->LoadedName(), entries) == 0) {
            for (const LoaderAlternativeStruct_TYP& entry : entries) {
                Material_* alternative = nullptr;
                if (CreateMaterialFromFileEx(entry.name.c_str(), &alternative, true) >= 0) {
                    material->alternatives.emplace_back(alternative, entry.value);
                }
            }
        }
    }
    *out = material;
    return base::kOk;
}

}  // namespace

// --- Descriptions -----------------------------------------------------------------------------

base::HResult ZVCreateMaterialDesc(Material_* material, MaterialDesc** desc) {
    if (material == nullptr || desc == nullptr) {
        return base::kInvalidArg;
    }
    *desc = new MaterialDesc(material->GetDesc());
    (*desc)->name = material->name;
    return base::kOk;
}

base::HResult ZVGetMaterialDesc(Material_* material, MaterialDesc* desc) {
    if (material == nullptr || desc == nullptr) {
        return base::kInvalidArg;
    }
    *desc = material->GetDesc();
    return base::kOk;
}

base::HResult ZVCopyMaterialDesc(const MaterialDesc* source, MaterialDesc* destination) {
    if (source == nullptr || destination == nullptr) {
        return base::kInvalidArg;
    }
    *destination = *source;
    return base::kOk;
}

base::HResult ZVFreeMaterialDesc(MaterialDesc** desc) {
    if (desc == nullptr) {
        return base::kInvalidArg;
    }
    delete *desc;
    *desc = nullptr;
    return base::kOk;
}

base::HResult ZVClearMaterialDesc(MaterialDesc* desc) {
    if (desc == nullptr) {
        return base::kInvalidArg;
    }
    *desc = ZeroedMaterialDesc();
    return base::kOk;
}

base::HResult ZVCompareMaterialDescs(const MaterialDesc* a, const MaterialDesc* b,
                                     std::uint8_t* equal) {
    if (equal == nullptr) {
        return base::kInvalidArg;
    }
    *equal = 0;
    if (a == nullptr || b == nullptr) {
        return base::kInvalidArg;
    }
    *equal = MaterialDescsEqual(*a, *b) ? 1 : 0;
    return base::kOk;
}

base::HResult ZVMaterialDescToBlob(const MaterialDesc* desc, std::uint8_t** blob,
                                   std::uint32_t* size) {
    if (blob != nullptr) {
        *blob = nullptr;
    }
    if (size != nullptr) {
        *size = 0;
    }
    if (desc == nullptr || blob == nullptr || size == nullptr) {
        return base::kInvalidArg;
    }
    const std::vector<std::uint8_t> bytes = WriteMaterialDescBlob(*desc);
    *blob = engine_memory::DuplicateBytes(bytes.data(), bytes.size());
    if (*blob == nullptr) {
        return base::kOutOfMemory;
    }
    *size = static_cast<std::uint32_t>(bytes.size());
    return base::kOk;
}

base::HResult ZVMaterialDescFromBlob(const std::uint8_t* blob, std::uint32_t size,
                                     MaterialDesc** desc) {
    if (blob == nullptr || size == 0 || desc == nullptr) {
        return base::kInvalidArg;
    }
    *desc = nullptr;
    std::optional<MaterialDesc> read = ReadMaterialDescBlob({blob, size});
    if (!read) {
        return base::kFail;
    }
    *desc = new MaterialDesc(std::move(*read));
    return base::kOk;
}

base::HResult ZVMaterialDescFromBlobInPlace(const std::uint8_t* blob, std::uint32_t size,
                                            MaterialDesc* desc) {
    if (blob == nullptr || size == 0 || desc == nullptr) {
        return base::kInvalidArg;
    }
    std::optional<MaterialDesc> read = ReadMaterialDescBlob({blob, size});
    if (!read) {
        return base::kFail;
    }
    *desc = std::move(*read);
    return base::kOk;
}

// --- Materials --------------------------------------------------------------------------------

base::HResult ZVCreateMaterial(float r, float g, float b, float a, Material_** material) {
    if (const base::HResult checked = CheckStarted({material}); checked != base::kOk) {
        return checked;
    }
    *material = new Material_(r, g, b, a, false);
    return base::kOk;
}

base::HResult ZVCreateMaterialFromD3D(const MaterialColours* colours, Texture_* baseTexture,
                                      Material_** material) {
    if (const base::HResult checked = CheckStarted({material}); checked != base::kOk) {
        return checked;
    }
    Material_::FullArguments arguments;
    arguments.colours = colours;
    arguments.baseTexture = baseTexture;
    *material = new Material_(arguments);
    return base::kOk;
}

base::HResult ZVCreateMaterialWithTextures(const MaterialColours* colours, Texture_* texture,
                                           std::uint8_t keepColour, std::uint8_t twoSided,
                                           std::uint8_t alphaTest, std::uint8_t environment,
                                           Material_** material) {
    if (const base::HResult checked = CheckStarted({material}); checked != base::kOk) {
        return checked;
    }
    Material_::FullArguments arguments;
    arguments.colours = colours;
    (environment ? arguments.reflectionMap : arguments.baseTexture) = texture;
    arguments.keepColour = keepColour != 0;
    arguments.twoSided = twoSided != 0;
    arguments.alphaTest = alphaTest != 0;
    arguments.environmentMode = environment != 0;
    *material = new Material_(arguments);
    return base::kOk;
}

base::HResult ZVCreateMaterialFromDesc(const MaterialDesc* desc, Material_** material) {
    if (const base::HResult checked = CheckStarted({desc, material}); checked != base::kOk) {
        return checked;
    }
    *material = new Material_(*desc, nullptr);
    return base::kOk;
}

base::HResult ZVCreateMaterialFromFile(const char* path, Material_** material) {
    if (const base::HResult checked = CheckStarted({path, material}); checked != base::kOk) {
        return checked;
    }
    *material = nullptr;
    return CreateMaterialFromFileEx(path, material, false);
}

base::HResult ZVSetMaterialDesc(const MaterialDesc* desc, Material_* material) {
    if (const base::HResult checked = CheckStarted({desc, material}); checked != base::kOk) {
        return checked;
    }
    material->Reset();
    material->SetDesc(*desc);
    return base::kOk;
}

base::HResult ZVGetMaterialTexture(Material_* material, std::uint32_t slot, Texture_** texture) {
    if (const base::HResult checked = CheckStarted({material, texture}); checked != base::kOk) {
        return checked;
    }
    *texture = nullptr;
    switch (slot) {
        case kSlotBaseTexture:
            *texture = AddRefTexture(material->baseTexture);
            break;
        case kSlotReflectionMap:
            *texture = AddRefTexture(material->reflectionMap);
            break;
        case kSlotBumpMap:
            *texture = AddRefTexture(material->bumpMap);
            break;
        case kSlotBumpSource:
            *texture = AddRefTexture(material->GetBumpSource());
            break;
        default:
            break;
    }
    return base::kOk;
}

base::HResult ZVSetMaterialTexture(Material_* material, std::uint32_t slot, Texture_* texture) {
    if (const base::HResult checked = CheckStarted({material}); checked != base::kOk) {
        return checked;
    }
    switch (slot) {
        case kSlotBaseTexture:
            material->SetBaseTexture(texture, false);
            break;
        case kSlotReflectionMap:
            material->SetReflectionMap(texture, false, false);
            break;
        case kSlotBumpMap:
            material->SetBumpMap(texture);
            break;
        case kSlotBumpSource:
            material->SetBumpSource(texture);
            break;
        default:
            break;
    }
    return base::kOk;
}

base::HResult ZVCompareMaterials(Material_* a, Material_* b, std::uint8_t* same) {
    if (const base::HResult checked = CheckStarted({same}); checked != base::kOk) {
        return checked;
    }
    *same = 0;
    if (a != nullptr && a == b) {
        *same = 1;
    } else if (a != nullptr && b != nullptr) {
        *same = a->IsSameAs(*b, false) ? 1 : 0;
    }
    return base::kOk;
}

base::HResult ZVGetMaterialFactor(Material_* material, std::uint8_t* transparent,
                                  float* transparency) {
    if (const base::HResult checked = CheckStarted({material}); checked != base::kOk) {
        return checked;
    }
    if (transparent != nullptr) {
        *transparent = (material->flags & material_flag::kTransparent) ? 1 : 0;
    }
    if (transparency != nullptr) {
        *transparency = material->transparency;
    }
    return base::kOk;
}

base::HResult ZVGetMaterialTimeBase(Material_* material, float* seconds) {
    if (const base::HResult checked = CheckStarted({material, seconds}); checked != base::kOk) {
        return checked;
    }
    *seconds = static_cast<float>(material->startTime) * 0.001f;
    return base::kOk;
}

base::HResult ZVSetMaterialTimeBase(Material_* material, float seconds) {
    if (const base::HResult checked = CheckStarted({material}); checked != base::kOk) {
        return checked;
    }
    material->startTime = static_cast<std::uint32_t>(static_cast<std::int64_t>(seconds * 1000.0f));
    return base::kOk;
}

base::HResult ZVSetMaterialDirectory(const char* directories, std::uint8_t recursive) {
    AllGlobals_* root = StartedRoot();
    if (root == nullptr) {
        return base::kFail;
    }
    if (directories == nullptr) {
        return base::kInvalidArg;
    }
    LoaderSlot& slot = root->slots[kKindMaterial];
    if (slot.loader == nullptr) {
        return base::kFail;
    }
    slot.searchPath.directories = base::AsciiUpper(directories);
    slot.searchPath.recursive = recursive != 0;
    return base::kOk;
}

base::HResult ZVGetTexEffectCount(std::uint32_t* count) {
    AllGlobals_* root = StartedRoot();
    if (root == nullptr) {
        return base::kFail;
    }
    if (count == nullptr) {
        return base::kInvalidArg;
    }
    *count = static_cast<std::uint32_t>(root->texEffects.size());
    return base::kOk;
}

base::HResult ZVGetTexEffectInfo(std::uint32_t index, std::uint32_t* count, const float** defaults,
                                 const float** minimums, const float** maximums) {
    AllGlobals_* root = StartedRoot();
    if (root == nullptr) {
        return base::kFail;
    }
    if (count != nullptr) {
        *count = 0;
    }
    for (const float** out : {defaults, minimums, maximums}) {
        if (out != nullptr) {
            *out = nullptr;
        }
    }
    if (index >= root->texEffects.size()) {
        return base::kFail;
    }
    const TexEffectParamInfo info = root->texEffects[index]->GetParamInfo();
    if (count != nullptr) {
        *count = info.count;
    }
    if (defaults != nullptr) {
        *defaults = info.defaults;
    }
    if (minimums != nullptr) {
        *minimums = info.minimums;
    }
    if (maximums != nullptr) {
        *maximums = info.maximums;
    }
    return base::kOk;
}

// --- Material lists ---------------------------------------------------------------------------

base::HResult ZVMaterialsToBlob(Material_* const* materials, std::uint32_t count,
                                std::uint8_t** blob, std::uint32_t* size,
                                MaterialNameMapper* mapNames) {
    if (materials == nullptr || count == 0 || blob == nullptr || size == nullptr) {
        return base::kInvalidArg;
    }
    *blob = nullptr;
    *size = 0;
    std::vector<std::uint32_t> entries;
    std::vector<MaterialDesc> descriptions;
    std::map<const Material_*, std::uint32_t> positions;
    for (std::uint32_t i = 0; i < count; ++i) {
        const Material_* material = materials[i];
        if (material == nullptr) {
            entries.push_back(kEmptyEntry);
            continue;
        }
        auto [found, added] =
            positions.emplace(material, static_cast<std::uint32_t>(descriptions.size()));
        if (added) {
            MaterialDesc desc = material->GetDesc();
            desc.name = material->name;
            if (mapNames != nullptr) {
                for (auto* name :
                     {&desc.baseTextureName, &desc.bumpSourceName, &desc.reflectionMapName}) {
                    if (*name) {
                        *name = mapNames->MapTextureName(**name);
                    }
                }
            }
            descriptions.push_back(std::move(desc));
        }
        entries.push_back(found->second);
    }
    const std::vector<std::uint8_t> bytes = WriteMaterialListBlob(entries, descriptions);
    *blob = engine_memory::DuplicateBytes(bytes.data(), bytes.size());
    if (*blob == nullptr) {
        return base::kOutOfMemory;
    }
    *size = static_cast<std::uint32_t>(bytes.size());
    return base::kOk;
}

base::HResult ZVCreateMaterialsFromBlob(const std::uint8_t* blob, std::uint32_t size,
                                        Material_*** materials, std::uint32_t* count,
                                        std::uint32_t* consumed) {
    if (blob == nullptr || materials == nullptr || count == nullptr) {
        return base::kInvalidArg;
    }
    *materials = nullptr;
    *count = 0;
    if (StartedRoot() == nullptr) {
        return base::kFail;
    }
    const std::span<const std::uint8_t> bytes(blob, size);
    const std::optional<MaterialListLayout> layout = ReadMaterialListLayout(bytes);
    if (!layout) {
        return base::kFail;
    }
    // Each description is at least a version-1 header: a count beyond the bytes is false.
    std::size_t offset = layout->descriptionsOffset;
    if (layout->descriptionCount > (size - offset) / kMaterialBlobMinimumSize + 1) {
        return base::kFail;
    }
    std::vector<Material_*> made(layout->descriptionCount, nullptr);
    for (Material_*& material : made) {
        std::uint32_t total = 0;
        std::optional<MaterialDesc> desc =
            ReadMaterialDescBlob(bytes.subspan(offset), &layout->names, &total);
        if (desc) {
            material = new Material_(*desc, nullptr);
        }
        // An unreadable description whose size fits is stepped over; any other ends the list.
        if (total < kMaterialBlobMinimumSize || total > size - offset) {
            break;
        }
        offset += total;
    }
    auto* out = engine_memory::AllocateArray<Material_*>(layout->positions.size());
    if (out == nullptr && !layout->positions.empty()) {
        for (Material_* material : made) {
            LoadedPart_::Release(material);
        }
        return base::kOutOfMemory;
    }
    for (std::size_t i = 0; i < layout->positions.size(); ++i) {
        const std::uint32_t position = layout->positions[i];
        if (position < made.size() && made[position] != nullptr) {
            made[position]->AddRef();
            out[i] = made[position];
        }
    }
    for (Material_* material : made) {
        LoadedPart_::Release(material);
    }
    *materials = out;
    *count = static_cast<std::uint32_t>(layout->positions.size());
    if (consumed != nullptr) {
        *consumed = static_cast<std::uint32_t>(offset);
    }
    return base::kOk;
}

base::HResult ZVGetMaterialsBlobTextureNames(const std::uint8_t* blob, std::uint32_t size,
                                             const char*** names, std::uint32_t* count) {
    if (blob == nullptr || names == nullptr || count == nullptr) {
        return base::kInvalidArg;
    }
    *names = nullptr;
    *count = 0;
    const std::optional<MaterialListLayout> layout = ReadMaterialListLayout({blob, size});
    if (!layout) {
        return base::kFail;
    }
    if (layout->names.empty()) {
        return base::kOk;
    }
    auto* out = engine_memory::AllocateArray<const char*>(layout->names.size());
    if (out == nullptr) {
        return base::kOutOfMemory;
    }
    for (std::size_t i = 0; i < layout->names.size(); ++i) {
        out[i] = reinterpret_cast<const char*>(blob + layout->nameOffsets[i]);
    }
    *names = out;
    *count = static_cast<std::uint32_t>(layout->names.size());
    return base::kOk;
}
