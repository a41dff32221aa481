#include "engine/loaders/raw_body_model.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/geometry/model.h"
#include "engine/loaders/animation_packed.h"
#include "engine/loaders/object_loader.h"
#include "engine/resources/material.h"
#include "engine/zv_api.h"

namespace {

struct EmbeddedData {
    AnimationStruct_TYP* animation = nullptr;  // one reference
    bool perSourcePart = false;
    std::vector<TextureTableRecord> textureTable;
    std::vector<Model_::DataEntry> typed;

    EmbeddedData() = default;
    EmbeddedData(const EmbeddedData&) = delete;
    EmbeddedData& operator=(const EmbeddedData&) = delete;
    ~EmbeddedData() { ReleaseAnimationRef(animation); }
};

bool ReadEntries(const ObjectBlob& blob, std::span<const std::uint8_t> base, EmbeddedData& out) {
    for (const BlobEntry& entry : blob.entries) {
        const bool inside = entry.offset <= base.size() && entry.size <= base.size() - entry.offset;
        const auto bytes =
            inside ? base.subspan(entry.offset, entry.size) : std::span<const std::uint8_t>();
        switch (entry.id) {
            case kEntryPackedAnimation:
                out.perSourcePart = true;
                if (inside && out.animation == nullptr) {
                    out.animation = CreateAnimationFromPackedBlock(bytes);
                }
                continue;
            case kEntryTextureTable: {
                auto table = inside ? ParseTextureTable(bytes) : std::nullopt;
                if (!table) {
                    return false;
                }
                out.textureTable = std::move(*table);
                continue;
            }
            case kEntrySourcePartNumbering:
                out.perSourcePart = true;
                break;
            default:
                break;
        }
        if (!inside) {
            return false;
        }
        out.typed.push_back({entry.id, std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
    }
    return true;
}

// The textures of the embedded table, in record order; shared records take another reference.
std::vector<Texture_*> CreateTableTextures(const std::vector<TextureTableRecord>& table,
                                           const std::vector<std::string>& names) {
    std::vector<Texture_*> textures(table.size(), nullptr);
    for (std::size_t i = 0; i < table.size(); ++i) {
        const TextureTableRecord& record = table[i];
        if (record.solidColour) {
            continue;
        }
        if (record.sharesRecord >= 0) {
            textures[i] = textures[record.sharesRecord];
            ZVTextureAddRef(textures[i]);
            continue;
        }
        if (record.image.empty()) {
            continue;
        }
        const char* name =
            record.nameIndex < names.size() ? names[record.nameIndex].c_str() : nullptr;
        ZVCreateTextureFromImageMemory(record.image.data(),
                                       static_cast<std::uint32_t>(record.image.size()), nullptr,
                                       &textures[i], name);
    }
    return textures;
}

class MaterialMaker {
  public:
    MaterialMaker(const std::vector<std::string>& names, std::uint32_t nameCount,
                  const std::vector<TextureTableRecord>& table,
                  const std::vector<Texture_*>& tableTextures, bool preferEmbedded)
        : names_(names),
          nameCount_(nameCount),
          table_(table),
          tableTextures_(tableTextures),
          preferEmbedded_(preferEmbedded) {}

    Material_* Make(const RawMaterial& record) {
        Texture_* texture = nullptr;
        const bool usable =
            (record.flags & raw_material::kTextured) && record.textureIndex < nameCount_ &&
            record.textureIndex < names_.size() && !names_[record.textureIndex].empty();
        if (usable) {
            texture = ObtainTexture(record.textureIndex);
        }
        const float alpha = record.opacity == 0.0f ? 1.0f : record.opacity;
        MaterialColours colours;
        colours.diffuse = {record.colour[0] * record.diffuseFactor,
                           record.colour[1] * record.diffuseFactor,
                           record.colour[2] * record.diffuseFactor, alpha};
        if (!usable) {
            colours.ambient = {record.colour[0] * record.ambientFactor,
                               record.colour[1] * record.ambientFactor,
                               record.colour[2] * record.ambientFactor, 1.0f};
        } else {
            colours.ambient = {record.ambientFactor, record.ambientFactor, record.ambientFactor,
                               1.0f};
        }
        if (texture == nullptr) {
            colours.specular = {record.specular[0] * record.specularFactor,
                                record.specular[1] * record.specularFactor,
                                record.specular[2] * record.specularFactor, 1.0f};
        } else {
            colours.specular = {0, 0, 0, 1.0f};
        }
        if (record.flags & raw_material::kEmissiveIsDiffuse) {
            colours.emissive = colours.diffuse;
        }
        colours.power = record.sharpness > 1.0f ? record.sharpness * record.sharpness : 5.0f;
        const bool secondSlot = (record.flags & raw_material::kSecondSlot) != 0;
        if (secondSlot && texture != nullptr && (record.flags & raw_material::kKeepColour) == 0) {
            colours.diffuse = {1, 1, 1, alpha};
            colours.ambient = {0, 0, 0, 0};
            colours.specular = {0, 0, 0, 0};
        }
        Material_::FullArguments arguments;
        arguments.colours = &colours;
        (secondSlot ? arguments.reflectionMap : arguments.baseTexture) = texture;
        arguments.keepColour = (record.flags & raw_material::kKeepColour) != 0;
        arguments.twoSided = (record.flags & raw_material::kTwoSided) != 0;
        arguments.alphaTest = (record.flags & raw_material::kAlphaTest) != 0;
        arguments.smallTexture = true;
        arguments.environmentMode = secondSlot;
        auto* material = new Material_(arguments);
        ZVReleaseTexture(&texture);
        return material;
    }

  private:
    // One reference for the caller, or null.
    Texture_* ObtainTexture(std::uint32_t index) {
        const std::string& name = names_[index];
        Texture_* texture = nullptr;
        if (!preferEmbedded_ && tried_.count(index) == 0) {
            if (base::Succeeded(ZVCreateTextureFromFile(name.c_str(), nullptr, &texture))) {
                return texture;
            }
        }
        tried_.insert(index);
        for (std::size_t i = 0; i < table_.size(); ++i) {
            if (table_[i].nameIndex != index) {
                continue;
            }
            if (table_[i].solidColour) {
                ZVCreateTextureFromLoaderData(table_[i].colour, &texture, name.c_str());
            } else if (tableTextures_[i] != nullptr) {
                texture = tableTextures_[i];
                ZVTextureAddRef(texture);
            }
            break;
        }
        return texture;
    }

    const std::vector<std::string>& names_;
    std::uint32_t nameCount_;
    const std::vector<TextureTableRecord>& table_;
    const std::vector<Texture_*>& tableTextures_;
    bool preferEmbedded_;
    std::set<std::uint32_t> tried_;
};

}  // namespace

base::HResult BuildModelFromObjectBlob(ObjectBlob& blob, std::span<const std::uint8_t> source,
                                       const ObjectBlobBuildSettings& settings, Model_& model) {
    EmbeddedData embedded;
    if (!ReadEntries(blob, blob.Base(source), embedded)) {
        return base::kFail;
    }
    // The caller's name list, when there is one, names the textures in place of the body's.
    std::vector<std::string> names = blob.body.names;
    if (!blob.callerNames.empty()) {
        names = blob.callerNames;
        if (names.size() > blob.body.nameCount) {
            names.resize(blob.body.nameCount);
        }
    }
    const std::uint32_t nameCount = blob.body.nameCount;

    RawBuildSettings build;
    build.modelFlags = settings.modelFlags;
    build.perSourcePart = embedded.perSourcePart;
    auto built = BuildRawGeometry(std::move(blob.body), build);
    if (!built) {
        return base::kFail;
    }

    std::vector<Texture_*> tableTextures = CreateTableTextures(embedded.textureTable, names);
    MaterialMaker maker(names, nameCount, embedded.textureTable, tableTextures,
                        settings.preferEmbeddedTextures);
    std::vector<Material_*> materials(built->materials.size(), nullptr);
    for (const LoadedPartRecord& part : built->geometry.parts) {
        Material_*& material = materials[static_cast<std::size_t>(part.materialIndex)];
        if (material == nullptr) {
            material = maker.Make(built->materials[static_cast<std::size_t>(part.materialIndex)]);
        }
    }
    for (Texture_*& texture : tableTextures) {
        ZVReleaseTexture(&texture);
    }

    LoadedGeometry& geometry = built->geometry;
    geometry.animation = std::exchange(embedded.animation, nullptr);
    model.modelFlag = settings.modelFlags;
    const base::HResult result = BuildModelWithMaterials(geometry, std::move(materials), true,
                                                         embedded.perSourcePart, model);
    if (base::Failed(result)) {
        return result;
    }
    if (blob.settings) {
        model.optionBytes = blob.settings->bytes;
        model.settingFloat = blob.settings->value;
    }
    model.nameList() = blob.callerNames.empty() ? names : blob.callerNames;
    for (const Model_::DataEntry& entry : embedded.typed) {
        model.SetDataEntry(entry.type, entry.data);
    }
    return base::kOk;
}
