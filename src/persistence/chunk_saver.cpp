#include "persistence/chunk_saver.h"

#include <limits>
#include <new>

#include "persistence/storage.h"

namespace persistence {

bool CzoChunkSaver::Append(std::span<const std::uint8_t> bytes) {
    if (bytes.empty() || bytes.size() > std::numeric_limits<std::uint32_t>::max() - data_.size()) {
        return false;
    }
    try {
        data_.insert(data_.end(), bytes.begin(), bytes.end());
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

ChunkDirectoryEntry CzoChunkSaver::BuildHeader() const {
    ChunkDirectoryEntry entry;
    entry.chunkId = chunkId_;
    entry.dataSize = GetSize();
    entry.checksum = ChunkByteSum(data_);
    entry.offset = offset_;
    return entry;
}

ChunkDirectoryEntry CzoChunkSaver::BuildDirectoryEntry(std::uint32_t offset) {
    offset_ = offset;
    return BuildHeader();
}

bool CzoChunkSaver::WriteTo(IzoStorage& storage) const {
    base::ByteWriter header;
    BuildHeader().WriteChunkHeader(header);
    return storage.Write(header.bytes()) && storage.Write(data_);
}

}  // namespace persistence
