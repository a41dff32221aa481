#include "persistence/container_format.h"

namespace persistence {

void ContainerFileHeader::Write(base::ByteWriter& out) const {
    out.U32(kContainerMagic);
    type.Write(out);
    out.U32(creator);
    out.U32(headerSize);
}

std::optional<ContainerFileHeader> ContainerFileHeader::Read(base::ByteReader& in) {
    if (!in.CanRead(kFileHeaderSize) || in.U32() != kContainerMagic) {
        return std::nullopt;
    }
    ContainerFileHeader header;
    header.type = base::Guid::Read(in);
    header.creator = in.U32();
    header.headerSize = std::max(in.U32(), kFileHeaderSize);
    return header;
}

void ChunkDirectoryHeader::Write(base::ByteWriter& out) const {
    out.U32(headerSize);
    out.U32(entryCount);
    out.U32(entrySize);
}

std::optional<ChunkDirectoryHeader> ChunkDirectoryHeader::Read(base::ByteReader& in) {
    if (!in.CanRead(kDirectoryHeaderSize)) {
        return std::nullopt;
    }
    ChunkDirectoryHeader header;
    header.headerSize = in.U32();
    header.entryCount = in.U32();
    header.entrySize = in.U32();
    return header;
}

void ChunkDirectoryEntry::WriteChunkHeader(base::ByteWriter& out) const {
    out.U32(chunkId);
    out.U32(reserved);
    out.U32(dataSize);
    out.U32(checksum);
}

void ChunkDirectoryEntry::Write(base::ByteWriter& out) const {
    WriteChunkHeader(out);
    out.U32(offset);
}

std::optional<ChunkDirectoryEntry> ChunkDirectoryEntry::Read(base::ByteReader& in) {
    if (!in.CanRead(kDirectoryEntrySize)) {
        return std::nullopt;
    }
    ChunkDirectoryEntry entry;
    entry.chunkId = in.U32();
    entry.reserved = in.U32();
    entry.dataSize = in.U32();
    entry.checksum = in.U32();
    entry.offset = in.U32();
    return entry;
}

bool ChunkDirectoryEntry::SameChunkHeader(const ChunkDirectoryEntry& other) const {
    return chunkId == other.chunkId && reserved == other.reserved && dataSize == other.dataSize &&
           checksum == other.checksum;
}

std::uint32_t ChunkByteSum(std::span<const std::uint8_t> data, std::uint32_t sum) {
    for (const std::uint8_t byte : data) {
        sum += byte;
    }
    return sum;
}

std::uint32_t ChunkByteSum(std::span<const std::uint8_t> data) {
    return ChunkByteSum(data, 0);
}

std::optional<Block> ReadBlock(std::span<const std::uint8_t> data, std::uint32_t knownHeaderSize) {
    base::ByteReader reader(data);
    reader.U32();  // block size: the readers go by the chunk's own size
    const std::uint32_t headerSize = reader.U32();
    if (!reader.ok() || headerSize < knownHeaderSize || headerSize > data.size()) {
        return std::nullopt;
    }
    Block block{base::ByteReader(data.first(knownHeaderSize)),
                base::ByteReader(data.subspan(headerSize))};
    block.header.Skip(8);
    return block;
}

}  // namespace persistence
