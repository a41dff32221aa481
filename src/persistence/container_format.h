#pragma once
// The bytes of the chunked container: a file header that names the content's type, a directory
// of numbered chunks, then the chunks, each a 16-byte header followed by its data. Every integer
// is a little-endian 32-bit word; nothing is padded.
//
//   file header       "ZORU", type GUID (16 bytes), creator word, header size (28)
//   directory header  header size (12), entry count N, entry size (20)
//   N entries         chunk id, reserved word, data size, checksum, offset of the chunk header
//   chunks            chunk id, reserved word, data size, checksum, then the data
//
// Readers honour stored header and entry sizes larger than these, so headers may grow.

#include <cstdint>
#include <optional>
#include <span>

#include "platform/base/byte_reader.h"
#include "platform/base/byte_writer.h"
#include "platform/base/guid.h"

namespace persistence {

inline constexpr std::uint32_t kContainerMagic = 0x55524F5A;  // "ZORU"
inline constexpr std::uint32_t kFileHeaderSize = 28;
inline constexpr std::uint32_t kDirectoryHeaderSize = 12;
inline constexpr std::uint32_t kDirectoryEntrySize = 20;
inline constexpr std::uint32_t kChunkHeaderSize = 16;

// The chunk ids that the container itself uses; other ids belong to the container's users.
namespace chunk_id {
inline constexpr std::uint32_t kStringTable = 1;
inline constexpr std::uint32_t kLines = 2;
inline constexpr std::uint32_t kFills = 3;
inline constexpr std::uint32_t kHatches = 4;
inline constexpr std::uint32_t kLineNFills = 5;
inline constexpr std::uint32_t kPolygons = 6;
inline constexpr std::uint32_t kSnaps = 7;
inline constexpr std::uint32_t kPartLists = 8;
inline constexpr std::uint32_t kFonts = 9;
inline constexpr std::uint32_t kMaterials = 16;
inline constexpr std::uint32_t kTextures = 17;
inline constexpr std::uint32_t kBlobs = 19;
inline constexpr std::uint32_t kModelLoadRefsEx = 20;
inline constexpr std::uint32_t kModelLoadRefs = 21;
// Embedded files take one chunk each, numbered from here.
inline constexpr std::uint32_t kFirstEmbeddedFile = 32768;
}  // namespace chunk_id

struct ContainerFileHeader {
    base::Guid type;  // all zero when the writer names no type
    std::uint32_t creator = 0;
    std::uint32_t headerSize = kFileHeaderSize;

    void Write(base::ByteWriter& out) const;
    // Reads the 28 fixed bytes; nullopt when they are short or the magic is wrong. A stored
    // header size below 28 is taken as 28.
    static std::optional<ContainerFileHeader> Read(base::ByteReader& in);
};

struct ChunkDirectoryHeader {
    std::uint32_t headerSize = kDirectoryHeaderSize;
    std::uint32_t entryCount = 0;
    std::uint32_t entrySize = kDirectoryEntrySize;

    void Write(base::ByteWriter& out) const;
    static std::optional<ChunkDirectoryHeader> Read(base::ByteReader& in);
};

// The first four words of an entry are also the header of its chunk.
struct ChunkDirectoryEntry {
    std::uint32_t chunkId = 0;
    std::uint32_t reserved = 0;
    std::uint32_t dataSize = 0;
    std::uint32_t checksum = 0;
    std::uint32_t offset = 0;

    void WriteChunkHeader(base::ByteWriter& out) const;
    void Write(base::ByteWriter& out) const;
    static std::optional<ChunkDirectoryEntry> Read(base::ByteReader& in);
    bool SameChunkHeader(const ChunkDirectoryEntry& other) const;
};

// The sum of the bytes, each taken 0 to 255, in a 32-bit accumulator that wraps.
std::uint32_t ChunkByteSum(std::span<const std::uint8_t> data);
// Continues a sum over more bytes.
std::uint32_t ChunkByteSum(std::span<const std::uint8_t> data, std::uint32_t sum);

// A block inside a chunk, whose header starts {block size, header size, ...}. The stored header
// size must be at least `knownHeaderSize` and fit in the data. `header` reads the known part
// of the header after its first two words; `payload` is everything after the stored header.
struct Block {
    base::ByteReader header;
    base::ByteReader payload;
};
std::optional<Block> ReadBlock(std::span<const std::uint8_t> data, std::uint32_t knownHeaderSize);

}  // namespace persistence
