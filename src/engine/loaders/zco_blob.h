#pragma once
// The engine's own object blobs around a raw or compact body:
// - ZCO and LMO blobs: a header of at least 256 bytes {byte 0 not read, version text "ZCO V1.0",
//   "ZCO V1.1", "LMO V1.0" or "LMO V1.1" at byte 1, four 16-byte embedded entries {id, offset,
//   size, reserved} at 24 (a fourth id of 0xFFFFFFFF moves the entries from the fourth on to
//   the offset in dword 19, dword 20 the total count), u32 flags at 92 (bits 3-5 the surface
//   settings), f32 setting value at 108, NUL-terminated name at 121, u32 body offset, length
//   and byte-sum checksum at 220}. A sum one below the stored one is accepted as well.
// - Compressed compact bodies: {"k4v!", 0, u32 payload offset, u32 mode (0 stored, 1 zlib),
//   u32 inflated size} around a "K4V1" body.
// - Raw mesh containers: {0xA7B6C5D4, 0, u32 body length, u32 name-list length, 32 bytes} with
//   the NUL-terminated name list (ended by an empty name) at byte 48 and the body after it.
// A body may begin with a 16-byte identifier, which is skipped; "K4V1" marks a compact body,
// anything else the raw layout.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/loaders/raw_body.h"

inline constexpr std::uint32_t kRawContainerMagic = 0xA7B6C5D4u;
inline constexpr std::size_t kRawContainerHeaderSize = 48;

// Embedded entry ids with a meaning for the model builder.
inline constexpr std::uint32_t kEntryPackedAnimation = 20;
inline constexpr std::uint32_t kEntryTextureTable = 256;
inline constexpr std::uint32_t kEntrySourcePartNumbering = 0x10000;

// A decoded object blob: the body in the raw layout, where its embedded entries lie, its settings
// when it has any, and the caller's name list (raw mesh containers only).
struct ObjectBlob {
    // The bytes that `entries` count from when they are not the blob's own: a compressed body's
    // payload, or the side data that a loader hands for a raw mesh container.
    std::vector<std::uint8_t> entryBytes;
    RawBody body;
    std::vector<BlobEntry> entries;
    std::optional<ObjectSettings> settings;
    std::vector<std::string> callerNames;
    std::string name;

    // The bytes that `entries` count from, given the bytes the blob was read from.
    std::span<const std::uint8_t> Base(std::span<const std::uint8_t> source) const {
        return entryBytes.empty() ? source : std::span<const std::uint8_t>(entryBytes);
    }
};

bool IsZcoLmoData(std::span<const std::uint8_t> data);
bool IsRawMeshContainer(std::span<const std::uint8_t> data);
// "k4v!", a zero second dword, and an inner header tagged "K4V1" of version 1.
bool IsCompressedCompactData(std::span<const std::uint8_t> data);

// Each null with a reason for a blob that fails its checks (size, version, checksum, tables).
std::optional<ObjectBlob> ReadZcoLmoBlob(std::span<const std::uint8_t> data,
                                         std::string* error = nullptr);
std::optional<ObjectBlob> ReadCompressedCompact(std::span<const std::uint8_t> data,
                                                std::string* error = nullptr);
std::optional<ObjectBlob> ReadRawMeshContainer(std::span<const std::uint8_t> data,
                                               std::string* error = nullptr);

// One record of the embedded texture table (entry 256): {u16 w, i32 size} records, then the
// image data one after another. The low 15 bits of w name the name index the texture belongs to.
struct TextureTableRecord {
    std::uint32_t nameIndex = 0;
    bool solidColour = false;  // w bit 15: no data, `colour` is 0x00BBGGRR
    std::uint32_t colour = 0;
    std::int32_t sharesRecord = -1;  // a negative size: the record whose texture this one shares
    std::span<const std::uint8_t> image;
};
// Null when the records or their data run past the entry, or a record shares one not before it.
std::optional<std::vector<TextureTableRecord>> ParseTextureTable(
    std::span<const std::uint8_t> entry);
