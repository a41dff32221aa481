#pragma once
// The material description blob (versions 1 to 3; version 3 is written) and the material list
// blob "ZOMA", which stores each distinct material once with one shared table of names.
//
// Readers are given the blob's real length and check every length, count, offset and terminator
// against it: a truncated or inconsistent blob reads as a failure, never past its end.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/resources/material_desc.h"

inline constexpr std::uint32_t kMaterialBlobVersion = 3;
inline constexpr std::uint32_t kMaterialBlobHeaderSize = 96;
inline constexpr std::uint32_t kMaterialBlobMinimumSize = 38;  // the version-1 header
inline constexpr std::size_t kTransformRecordSize = 55;

// Flag word of the blob header.
namespace material_blob_flag {
inline constexpr std::uint32_t kKeepColour = 0x1;
inline constexpr std::uint32_t kAlphaTest = 0x2;
inline constexpr std::uint32_t kTwoSided = 0x4;
inline constexpr std::uint32_t kBumpFromBase = 0x8;
inline constexpr std::uint32_t kTemplateRules = 0x10;
inline constexpr std::uint32_t kBaseTransform = 0x20;
inline constexpr std::uint32_t kBumpTransform = 0x40;
inline constexpr std::uint32_t kReflectionTransform = 0x80;
inline constexpr std::uint32_t kAdditiveReflection = 0x100;
inline constexpr std::uint32_t kEnvironmentMode = 0x200;
inline constexpr std::uint32_t kOptionByte = 0x400;
inline constexpr std::uint32_t kDisplayName = 0x800;
inline constexpr std::uint32_t kBaseTextureName = 0x1000;
inline constexpr std::uint32_t kBumpSourceName = 0x2000;
inline constexpr std::uint32_t kReflectionMapName = 0x4000;
inline constexpr std::uint32_t kIndexedNames = 0x8000;
inline constexpr std::uint32_t kTransparent = 0x10000;
inline constexpr std::uint32_t kLayered = 0x20000;
inline constexpr std::uint32_t kLayerMultiplies = 0x40000;
inline constexpr std::uint32_t kOverlayByReflection = 0x80000;
inline constexpr std::uint32_t kModelName = 0x100000;
inline constexpr std::uint32_t kTilesFollowBaseTransform = 0x200000;
inline constexpr std::uint32_t kTileRelief = 0x400000;
inline constexpr std::uint32_t kObjectTransform = 0x800000;
}  // namespace material_blob_flag

// Inline form (names as strings), or list form when `nameIndex` is given: texture and model
// names become 16-bit indexes into the shared table, found through `nameIndex`.
using NameIndexFn = std::function<std::uint16_t(const std::string& storedName)>;
std::vector<std::uint8_t> WriteMaterialDescBlob(const MaterialDesc& desc,
                                                const NameIndexFn* nameIndex = nullptr);

// Reads one description blob of at most `blob.size()` bytes. In list form the names are looked
// up in `table` (stored bytes); without a table they stay absent. `totalSize` receives the
// blob's own size field once the header has been read, also when the rest fails.
std::optional<MaterialDesc> ReadMaterialDescBlob(std::span<const std::uint8_t> blob,
                                                 const std::vector<std::string>* table = nullptr,
                                                 std::uint32_t* totalSize = nullptr);

// The material list blob.
inline constexpr std::uint32_t kMaterialListVersion = 1;
inline constexpr std::uint32_t kMaterialListHeaderSize = 28;
inline constexpr std::uint32_t kEmptyEntry = 0xFFFFFFFF;

struct MaterialListLayout {
    std::vector<std::uint32_t> positions;  // per entry; kEmptyEntry for an empty one
    std::vector<std::string> names;        // the shared table, stored bytes
    std::vector<std::size_t> nameOffsets;  // of each name within the blob
    std::size_t descriptionsOffset = 0;    // where the M descriptions begin
    std::uint32_t descriptionCount = 0;    // M
};

// Header, positions and name table, checked against the blob's length.
std::optional<MaterialListLayout> ReadMaterialListLayout(std::span<const std::uint8_t> blob);

// A list blob from descriptions: `entries[i]` names a description of `descriptions`, or is
// kEmptyEntry. Texture and model names go into the sorted table.
std::vector<std::uint8_t> WriteMaterialListBlob(const std::vector<std::uint32_t>& entries,
                                                const std::vector<MaterialDesc>& descriptions);
