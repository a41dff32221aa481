#pragma once
// One chunk of a container being written, collected in memory.

#include <cstdint>
#include <span>
#include <vector>

#include "persistence/container_format.h"

namespace persistence {

class IzoStorage;

class CzoChunkSaver {
  public:
    explicit CzoChunkSaver(std::uint32_t chunkId) : chunkId_(chunkId) {}

    std::uint32_t chunkId() const { return chunkId_; }
    bool HasData() const { return !data_.empty(); }
    std::span<const std::uint8_t> GetData() const { return data_; }
    std::uint32_t GetSize() const { return static_cast<std::uint32_t>(data_.size()); }

    // False for no bytes, and when memory runs out or the chunk would pass 4 GiB; the chunk
    // then keeps what it had.
    bool Append(std::span<const std::uint8_t> bytes);
    bool AppendBlock(std::span<const std::uint8_t> block) { return Append(block); }

    // The chunk header: id, reserved word, size and checksum of the data.
    ChunkDirectoryEntry BuildHeader() const;
    ChunkDirectoryEntry BuildDirectoryEntry(std::uint32_t offset);
    bool WriteTo(IzoStorage& storage) const;

  private:
    std::uint32_t chunkId_;
    std::vector<std::uint8_t> data_;
    std::uint32_t offset_ = 0;
};

}  // namespace persistence
