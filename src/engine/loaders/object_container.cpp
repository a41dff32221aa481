#include "engine/loaders/object_container.h"

#include <algorithm>
#include <cstring>

#include "engine/loaders/build_3ds.h"
#include "engine/loaders/import_3ds.h"
#include "engine/loaders/zco_blob.h"

namespace {

constexpr std::uint32_t kZ3ddMagic = 0x4444335Au;         // "Z3DD"
constexpr std::uint32_t kZ3ddVariantMagic = 0x4464335Au;  // "Z3dD"
constexpr std::uint32_t kZo3dMagic = 0x44334F5Au;         // "ZO3D"
constexpr std::size_t kAnimationSizeWord = 8;
constexpr std::size_t kNameListSizeWord = 12;
constexpr std::size_t kObjectSizeWord = 16;
constexpr std::size_t kMinimumAnimation = 48;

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

std::optional<ContainerBlobs> SplitZ3ddContainer(std::span<const std::uint8_t> data) {
    if (!IsZ3ddContainer(data)) {
        return std::nullopt;
    }
    const std::size_t objectSize = DwordAt(data, kObjectSizeWord);
    const std::size_t listSize = DwordAt(data, kNameListSizeWord);
    const std::size_t rest = data.size() - kContainerHeaderSize;
    if (objectSize > rest || listSize > rest - objectSize) {
        return std::nullopt;
    }
    ContainerBlobs out;
    out.object = data.subspan(kContainerHeaderSize, objectSize);
    const auto list = data.subspan(kContainerHeaderSize + objectSize, listSize);
    for (std::size_t at = 0; at < list.size();) {
        const auto end = std::find(list.begin() + static_cast<std::ptrdiff_t>(at), list.end(), 0);
        if (end == list.begin() + static_cast<std::ptrdiff_t>(at)) {
            break;
        }
        out.names.emplace_back(list.begin() + static_cast<std::ptrdiff_t>(at), end);
        at = static_cast<std::size_t>(end - list.begin()) + 1;
    }
    const auto animation = data.subspan(kContainerHeaderSize + objectSize + listSize);
    if (animation.size() >= kMinimumAnimation) {
        out.animation = animation;
    }
    return out;
}

std::optional<ContainerBlobs> SplitZo3dContainer(std::span<const std::uint8_t> data) {
    if (!IsZo3dContainer(data)) {
        return std::nullopt;
    }
    const std::size_t sizes[3] = {DwordAt(data, kAnimationSizeWord),
                                  DwordAt(data, kNameListSizeWord), DwordAt(data, kObjectSizeWord)};
    std::span<const std::uint8_t> blobs[3];
    std::size_t at = kContainerHeaderSize;
    for (int i = 0; i < 3; ++i) {
        if (sizes[i] > data.size() - at) {
            return std::nullopt;
        }
        blobs[i] = data.subspan(at, sizes[i]);
        at += sizes[i];
    }
    ContainerBlobs out;
    out.animation = blobs[0];
    out.materials = blobs[1];
    out.object = blobs[2];
    return out;
}

std::vector<std::uint8_t> WriteZ3ddContainer(std::span<const std::uint8_t> object,
                                             const char* names,
                                             std::span<const std::uint8_t> animation,
                                             bool variant) {
    const std::size_t listSize = names != nullptr ? NameListSize(names) : 0;
    std::vector<std::uint8_t> out(kContainerHeaderSize);
    const std::uint32_t header[5] = {
        variant ? kZ3ddVariantMagic : kZ3ddMagic, 1, static_cast<std::uint32_t>(animation.size()),
        static_cast<std::uint32_t>(listSize), static_cast<std::uint32_t>(object.size())};
    std::memcpy(out.data(), header, sizeof header);
    out.insert(out.end(), object.begin(), object.end());
    if (listSize == 1) {
        out.push_back(0);
    } else if (listSize > 0) {
        out.insert(out.end(), names, names + listSize);
    }
    out.insert(out.end(), animation.begin(), animation.end());
    return out;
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
