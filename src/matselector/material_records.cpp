#include "matselector/material_records.h"

#include <array>

#include "engine/zv_api.h"
#include "persistence/material_services.h"

namespace matselector {

namespace {

constexpr std::array<std::optional<std::string> MaterialDesc::*, 3> kTranslatedNames = {
    &MaterialDesc::baseTextureName, &MaterialDesc::bumpSourceName,
    &MaterialDesc::reflectionMapName};

}  // namespace

MaterialDesc TranslateRecordTextures(const MaterialRecordWriter& writer, const MaterialDesc& desc) {
    MaterialDesc copy = desc;
    if (!writer.translateTexture) {
        return copy;
    }
    for (auto field : kTranslatedNames) {
        std::string replacement;
        if ((copy.*field).has_value() && writer.translateTexture(*(copy.*field), replacement)) {
            copy.*field = replacement;
        }
    }
    return copy;
}

std::vector<std::uint8_t> MaterialRecordBlob(const MaterialRecordWriter& writer,
                                             const MaterialDesc& desc) {
    const MaterialDesc stored = TranslateRecordTextures(writer, desc);
    std::uint8_t* blob = nullptr;
    std::uint32_t size = 0;
    if (ZVMaterialDescToBlob(&stored, &blob, &size) != base::kOk || blob == nullptr) {
        return {};
    }
    std::vector<std::uint8_t> bytes(blob, blob + size);
    ZVFreeBlob(&blob);
    return bytes;
}

hierarchy::CHierNodeBase* WriteMaterialRecord(const MaterialRecordWriter& writer,
                                              const MaterialDesc& desc, std::string_view name,
                                              hierarchy::CHierNodeBase* folder,
                                              const hierarchy::Picture& preview) {
    if (name.empty() || folder == nullptr || !preview) {
        return nullptr;
    }
    const std::vector<std::uint8_t> blob = MaterialRecordBlob(writer, desc);
    if (blob.empty()) {
        return nullptr;
    }
    return folder->CreateObjectChild(name, {}, preview, kMaterialRecordKind, blob);
}

hierarchy::CHierNodeBase* SaveMaterialRecord(const MaterialRecordWriter& writer,
                                             const zoruvis::zvhMaterialWrapper& material,
                                             std::string_view name,
                                             hierarchy::CHierNodeBase* folder,
                                             const hierarchy::Picture& preview) {
    const std::optional<MaterialDesc> desc = zoruvis::GetMaterialDesc(material);
    return desc ? WriteMaterialRecord(writer, *desc, name, folder, preview) : nullptr;
}

zoruvis::zvhMaterialWrapper MaterialFromText(const std::string& text) {
    Material_* made = nullptr;
    if (text.empty() || ZVCreateMaterialFromFile(text.c_str(), &made) != base::kOk) {
        return {};
    }
    zoruvis::zvhMaterialWrapper material;
    material.Attach(made, false);
    return material;
}

zoruvis::zvhMaterialWrapper MaterialFromBlob(const std::vector<std::uint8_t>& blob) {
    if (blob.empty()) {
        return {};
    }
    return zoruvis::zvhMaterialWrapper(nullptr, blob.data(),
                                       static_cast<std::uint32_t>(blob.size()));
}

std::string FileNamePart(std::string_view text) {
    const std::size_t slash = text.find_last_of("\\/");
    std::string_view name = slash == std::string_view::npos ? text : text.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && dot > 0) {
        name = name.substr(0, dot);
    }
    return std::string(name);
}

}  // namespace matselector
