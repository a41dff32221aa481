#include "database/p3d/material_sets.h"

#include <algorithm>

#include "engine/resources/material_desc.h"
#include "engine/zv_api.h"
#include "engine_client/loaded_part_names.h"
#include "platform/base/text_encoding.h"

namespace database::p3d {

namespace {

// The texture slots whose names a material blob carries, with the description field of each.
struct TextureSlot {
    std::uint32_t slot;
    std::optional<std::string> MaterialDesc::*name;
};
constexpr TextureSlot kTextureSlots[] = {
    {0, &MaterialDesc::baseTextureName},
    {3, &MaterialDesc::bumpSourceName},
    {1, &MaterialDesc::reflectionMapName},
};

std::string TextureFilePath(Texture_* texture) {
    const auto names = zoruvis::GetLoadedPartNames(texture);
    return names ? names->ResolvedOrRequested() : std::string();
}

}  // namespace

MaterialSets::~MaterialSets() {
    for (GatheredTexture& entry : textures_) {
        ZVReleaseTexture(&entry.texture);
    }
}

void MaterialSets::EnterTexture(Texture_* texture, const std::string& storedName, bool itemTable) {
    auto known = std::find_if(textures_.begin(), textures_.end(), [&](const GatheredTexture& e) {
        return base::AsciiEqualNoCase(e.storedName, storedName);
    });
    if (known != textures_.end()) {
        known->itemTableTexture = known->itemTableTexture || itemTable;
        return;
    }
    std::uint8_t writeProtected = 0;
    ZVGetTextureWriteProtect(texture, &writeProtected);
    ZVTextureAddRef(texture);
    textures_.push_back(
        {storedName, TextureFilePath(texture), texture, writeProtected != 0, itemTable});
}

std::uint32_t MaterialSets::Add(std::span<Material_* const> materials, bool itemTableTextures) {
    auto replacer = std::make_unique<MaterialNameReplacer>();
    for (Material_* material : materials) {
        if (!material) {
            continue;
        }
        MaterialDesc* desc = nullptr;
        if (ZVCreateMaterialDesc(material, &desc) != base::kOk || !desc) {
            continue;
        }
        for (const TextureSlot& slot : kTextureSlots) {
            const std::string name = (desc->*slot.name).value_or(std::string());
            const std::string stored = itemTableTextures
                                           ? hiding_.StoredName(name, TextureHiding::WholePaths)
                                           : hiding_.StoredName(name);
            if (stored != name) {
                replacer->Record(name, stored);
            }
            Texture_* texture = nullptr;
            if (!name.empty() && ZVGetMaterialTexture(material, slot.slot, &texture) == base::kOk &&
                texture) {
                EnterTexture(texture, stored, itemTableTextures);
                ZVReleaseTexture(&texture);
            }
        }
        ZVFreeMaterialDesc(&desc);
    }
    std::uint8_t* blob = nullptr;
    std::uint32_t size = 0;
    if (ZVMaterialsToBlob(materials.data(), static_cast<std::uint32_t>(materials.size()), &blob,
                          &size, replacer.get()) != base::kOk ||
        !blob) {
        return 0;
    }
    std::vector<std::uint8_t> bytes(blob, blob + size);
    ZVFreeBlob(&blob);
    lastReplacer_ = std::move(replacer);
    auto same = std::find(blobs_.begin(), blobs_.end(), bytes);
    if (same == blobs_.end()) {
        blobs_.push_back(std::move(bytes));
        same = blobs_.end() - 1;
    }
    return static_cast<std::uint32_t>(same - blobs_.begin()) + 1;
}

}  // namespace database::p3d
