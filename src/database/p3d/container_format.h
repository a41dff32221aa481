#pragma once
// The byte layout of an object container: a 76-byte header, checksummed blocks of typed records
// (bzip2-compressed or stored), and an end block whose 208-byte trailer starts with the SHA-512
// of everything before it. All integers are little-endian.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/base/byte_reader.h"
#include "platform/base/byte_writer.h"
#include "platform/base/guid.h"

namespace database::p3d {

constexpr std::size_t kHeaderSize = 76;
constexpr std::size_t kBlockHeaderSize = 20;
constexpr std::size_t kTrailerSize = 208;
constexpr std::size_t kRecordHeaderSize = 8;

// The signature is the MD5 digest of four zero bytes.
constexpr std::array<std::uint8_t, 16> kSignature = {
    0xf1, 0xd3, 0xff, 0x84, 0x43, 0x29, 0x77, 0x32, 0x86, 0x2d, 0xf2, 0x1d, 0xc4, 0xe5, 0x72, 0x62};
constexpr std::uint32_t kFormatVersion = 3;
constexpr std::uint32_t kHeaderKind = 1;
constexpr std::uint32_t kBlockVersion = 1;

enum class BlockKind : std::uint32_t {
    Compressed = 0x10000000,
    Stored = 0x20000000,
    End = 0x80008000,
};

// The type GUIDs of object containers saved by the document and of the viewer's scene files.
inline constexpr base::Guid kObjectContainerType = {
    0xC6471CB9, 0xDB90, 0x4B18, {0x9D, 0x29, 0xCD, 0x29, 0xFF, 0x58, 0xA4, 0x2F}};
inline constexpr base::Guid kViewerSceneType = {
    0x04E945C9, 0x2FAB, 0x4AD4, {0xBC, 0xBA, 0x5F, 0x41, 0x86, 0xB4, 0x70, 0x37}};

enum class RecordType : std::uint32_t {
    ModelOld = 1,
    MaterialSet = 2,
    Animation = 3,
    TextureOld = 4,
    ModelV2 = 5,
    Texture = 6,
    ModelData = 7,
    Model = 8,
    LightList = 9,
    LightGroups = 10,
    LightBufferOptions = 11,
    ValueList = 12,
    ObjectExtras = 13,
    ItemTable36 = 14,
    ItemTable76 = 15,
};
constexpr std::uint32_t kFirstRecordType = 1;
constexpr std::uint32_t kLastRecordType = 15;

struct Header {
    std::uint32_t timeLow = 0;
    std::uint32_t timeHigh = 0;
    base::Guid type;
    base::Guid container;
};

void WriteHeader(base::ByteWriter& out, const Header& header);

// The header when the signature, version and kind are right; the type GUID is the caller's to
// check. Nullopt for anything else, including fewer than 76 bytes.
std::optional<Header> ReadHeader(base::ByteReader& in);

struct BlockHeader {
    std::uint32_t version = kBlockVersion;
    std::uint32_t kind = 0;
    std::uint32_t dataSize = 0;
    std::uint32_t payloadSize = 0;
    std::uint32_t crc = 0;
};

void WriteBlockHeader(base::ByteWriter& out, const BlockHeader& header);
BlockHeader ReadBlockHeader(base::ByteReader& in);

// The zlib CRC-32 (starting value 0) that guards block payloads and model data entries.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

// Windows FILETIME: 100-nanosecond intervals since 1601-01-01 UTC, split in two halves.
std::uint64_t CurrentFileTime();

}  // namespace database::p3d
