#include "engine/loaders/object_container.h"

#include <cstring>

#include "engine/loaders/build_3ds.h"
#include "engine/loaders/import_3ds.h"
#include "engine/loaders/zco_blob.h"

namespace {

constexpr std::uint32_t kZ3ddMagic = 0x4444335Au;         // "Z3DD"
constexpr std::uint32_t kZ3ddVariantMagic = 0x4464335Au;  // "Z3dD"
constexpr std::uint32_t kZo3dMagic = 0x44334F5Au;         // "ZO3D"
constexpr std::size_t kNameListSizeWord = 12;
constexpr std::size_t kObjectSizeWord = 16;

std::uint32_t DwordAt(std::span<const std::uint8_t> data, std::size_t offset) {
    std::uint32_t value = 0;
    if (offset + 4 <= data.size()) {
        std::memcpy(&value, data.data() + offset, 4);
    }
    return value;
}

bool CarriesNoNameList(std::span<const std::uint8_t> data) {
    return IsZo3dContainer(data) ||
           (data.size() >= 4 && std::memcmp(data.data(), "xof ", 4) == 0) ||
           tds::Is3dsChunkData(data) || IsCompressedCompactData(data) || IsZcoLmoData(data);
}

// Where a container's name list lies; false when it runs past the data.
bool NameListPlace(std::span<const std::uint8_t> data, std::size_t& offset, std::size_t& size,
                   bool& rawContainer) {
    rawContainer = IsRawMeshContainer(data);
    if (rawContainer) {
        offset = kRawContainerHeaderSize;
    } else {
        offset = kContainerHeaderSize + std::size_t{DwordAt(data, kObjectSizeWord)};
    }
    size = DwordAt(data, kNameListSizeWord);
    return offset <= data.size() && size <= data.size() - offset;
}

}  // namespace

bool IsZ3ddContainer(std::span<const std::uint8_t> data) {
    const std::uint32_t magic = DwordAt(data, 0);
    return data.size() >= kContainerHeaderSize &&
           (magic == kZ3ddMagic || magic == kZ3ddVariantMagic);
}

bool IsZo3dContainer(std::span<const std::uint8_t> data) {
    return data.size() >= kContainerHeaderSize && DwordAt(data, 0) == kZo3dMagic;
}

std::size_t NameListSize(const char* list) {
    if (list == nullptr || *list == '\0') {
        return 1;
    }
    std::size_t size = 0;
    while (list[size] != '\0') {
        size += std::strlen(list + size) + 1;
    }
    return size + 1;
}

EmbeddedNameList FindEmbeddedNameList(std::span<const std::uint8_t> data) {
    EmbeddedNameList out;
    if (CarriesNoNameList(data)) {
        return out;
    }
    if (!IsRawMeshContainer(data) && !IsZ3ddContainer(data)) {
        out.kind = EmbeddedNames::kUnknown;
        return out;
    }
    std::size_t offset = 0;
    std::size_t size = 0;
    if (!NameListPlace(data, offset, size, out.rawContainer)) {
        out.kind = EmbeddedNames::kDamaged;
        return out;
    }
    if (size > 0) {
        out.kind = EmbeddedNames::kList;
        out.names.assign(data.begin() + static_cast<std::ptrdiff_t>(offset),
                         data.begin() + static_cast<std::ptrdiff_t>(offset + size));
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> ReplaceEmbeddedNameList(std::span<const std::uint8_t> data,
                                                                 const char* names) {
    if (!IsRawMeshContainer(data) && !IsZ3ddContainer(data)) {
        return std::nullopt;
    }
    std::size_t offset = 0;
    std::size_t oldSize = 0;
    bool rawContainer = false;
    if (!NameListPlace(data, offset, oldSize, rawContainer) || oldSize == 0) {
        return std::nullopt;
    }
    const std::size_t newSize = NameListSize(names);
    std::vector<std::uint8_t> out(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(offset));
    const auto size32 = static_cast<std::uint32_t>(newSize);
    std::memcpy(out.data() + kNameListSizeWord, &size32, 4);
    if (names == nullptr || *names == '\0') {
        out.push_back(0);
    } else {
        out.insert(out.end(), names, names + newSize);
    }
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(offset + oldSize), data.end());
    return out;
}
