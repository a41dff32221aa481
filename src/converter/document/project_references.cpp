#include "converter/document/project_references.h"

#include <algorithm>

#include "engine/zv_api.h"
#include "platform/base/byte_reader.h"
#include "platform/base/byte_writer.h"
#include "platform/base/text_encoding.h"

namespace converter {

namespace {

// A text takes its length at the least.
constexpr std::size_t kStringHeadSize = 4;

template <typename Table, typename Value>
std::uint32_t IdOf(Table& table, const Value& value) {
    const auto found = std::find(table.begin(), table.end(), value);
    if (found != table.end()) {
        return static_cast<std::uint32_t>(found - table.begin()) + 1;
    }
    table.push_back(value);
    return static_cast<std::uint32_t>(table.size());
}

}  // namespace

std::uint32_t ProjectReferences::StringId(const std::string& text) {
    return IdOf(strings_, text);
}

std::uint32_t ProjectReferences::MaterialId(Material_* material) {
    if (material == nullptr) {
        return 0;
    }
    for (std::size_t i = 0; i < materials_.size(); ++i) {
        if (materials_[i].Get() == material) {
            return static_cast<std::uint32_t>(i) + 1;
        }
    }
    materials_.emplace_back(material);
    return static_cast<std::uint32_t>(materials_.size());
}

std::string ProjectReferences::Text(std::uint32_t stringId) {
    return stringId >= 1 && stringId <= strings_.size() ? strings_[stringId - 1] : std::string();
}

Material_* ProjectReferences::Material(std::uint32_t materialId) {
    if (materialId < 1 || materialId > materials_.size()) {
        return nullptr;
    }
    Material_* material = materials_[materialId - 1].Get();
    if (material != nullptr) {
        ZVMaterialAddRef(material);
    }
    return material;
}

std::vector<std::uint8_t> ProjectReferences::StringsChunk() const {
    base::ByteWriter out;
    out.U32(static_cast<std::uint32_t>(strings_.size()));
    for (const std::string& text : strings_) {
        const std::string stored = base::EncodeStoredText(text);
        out.U32(static_cast<std::uint32_t>(stored.size()));
        out.Bytes(stored.data(), stored.size());
    }
    return out.Take();
}

std::optional<std::vector<std::uint8_t>> ProjectReferences::MaterialsChunk() const {
    if (materials_.empty()) {
        return std::nullopt;
    }
    std::vector<Material_*> handles;
    for (const zoruvis::zvhMaterialWrapper& material : materials_) {
        handles.push_back(material.Get());
    }
    std::uint8_t* blob = nullptr;
    std::uint32_t size = 0;
    if (ZVMaterialsToBlob(handles.data(), static_cast<std::uint32_t>(handles.size()), &blob, &size,
                          nullptr) != base::kOk ||
        blob == nullptr) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> chunk(blob, blob + size);
    ZVFreeBlob(&blob);
    return chunk;
}

bool ProjectReferences::ReadStrings(std::span<const std::uint8_t> chunk) {
    strings_.clear();
    base::ByteReader in(chunk);
    const std::uint32_t count = in.U32();
    if (!in.CanRead(count, kStringHeadSize)) {
        return false;
    }
    std::vector<std::string> read;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t length = in.U32();
        const auto bytes = in.Bytes(length);
        if (!in.ok()) {
            return false;
        }
        read.push_back(base::DecodeStoredText(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    }
    strings_ = std::move(read);
    return true;
}

bool ProjectReferences::ReadMaterials(std::span<const std::uint8_t> chunk) {
    materials_.clear();
    Material_** materials = nullptr;
    std::uint32_t count = 0;
    if (ZVCreateMaterialsFromBlob(chunk.data(), static_cast<std::uint32_t>(chunk.size()),
                                  &materials, &count, nullptr) != base::kOk) {
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        materials_.emplace_back(materials[i]);
    }
    ZVReleasePartArray(reinterpret_cast<LoadedPart_***>(&materials), count);
    return true;
}

}  // namespace converter
