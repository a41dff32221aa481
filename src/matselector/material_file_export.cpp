#include "matselector/material_file_export.h"

#include <array>

#include "engine/zv_api.h"
#include "platform/base/byte_writer.h"
#include "platform/base/file.h"

namespace matselector {

namespace {

constexpr std::uint32_t kFileVersion = 1;
constexpr std::uint32_t kHeaderWordsSize = 28;
constexpr std::uint32_t kMaterialCount = 1;

// The slots of a description in export order, as members to read and write alike.
constexpr std::array<std::optional<std::string> MaterialDesc::*, 4> kExportSlots = {
    &MaterialDesc::baseTextureName, &MaterialDesc::reflectionMapName, &MaterialDesc::bumpSourceName,
    &MaterialDesc::modelName};

bool HasName(const std::optional<std::string>& name) {
    return name.has_value() && !name->empty();
}

}  // namespace

const base::Guid& MaterialFileTypeGuid() {
    static const base::Guid type = *base::Guid::Parse("{7B36EF45-4106-4B5E-8D54-14375213545D}");
    return type;
}

std::vector<std::string> CollectExportTextureNames(const MaterialDesc& desc) {
    std::vector<std::string> names;
    for (auto slot : kExportSlots) {
        if (HasName(desc.*slot)) {
            names.push_back(*(desc.*slot));
        }
    }
    return names;
}

MaterialDesc ReplaceExportTextureNames(const MaterialDesc& desc,
                                       const std::vector<std::string>& names) {
    MaterialDesc copy = desc;
    std::size_t next = 0;
    for (auto slot : kExportSlots) {
        if (HasName(copy.*slot) && next < names.size()) {
            copy.*slot = names[next++];
        }
    }
    return copy;
}

std::optional<std::vector<std::uint8_t>> BuildMaterialFile(const MaterialDesc& desc) {
    std::uint8_t* blob = nullptr;
    std::uint32_t size = 0;
    if (ZVMaterialDescToBlob(&desc, &blob, &size) != base::kOk || blob == nullptr) {
        return std::nullopt;
    }
    base::ByteWriter writer;
    MaterialFileTypeGuid().Write(writer);
    writer.U32(kFileVersion);
    writer.U32(kHeaderWordsSize);
    writer.U32(kMaterialCount);
    writer.U32(size);
    writer.Bytes(blob, size);
    ZVFreeBlob(&blob);
    return writer.Take();
}

bool WriteMaterialFile(const std::filesystem::path& path, const MaterialDesc& desc,
                       std::string* error) {
    const auto bytes = BuildMaterialFile(desc);
    if (!bytes) {
        if (error != nullptr) {
            *error = "the material could not be serialised";
        }
        return false;
    }
    return base::WriteFileAtomically(path, *bytes, error);
}

}  // namespace matselector
