#pragma once
// Checking a container and taking its records out of the blocks.
//
// The header must carry the signature, version 3, header kind 1 and one of the caller's type
// GUIDs, else nothing is read. Then blocks are read in order: a block whose payload fails its
// CRC is skipped and the blocks after it still count; a compressed block that does not inflate
// to its stated size is skipped too. The end block, or any block kind other than the two data
// kinds, ends the walk; so does the end of the data (a missing end block is no error), and a
// block whose payload runs past the end. The trailer is not verified. Inside a block, records of
// unknown type are skipped by their size, and a record that runs past its block ends that block.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "database/p3d/container_format.h"

namespace database::p3d {

// The fraction of a long read done, from 0 to 1; answering false stops the read.
using ReadProgress = std::function<bool(float fraction)>;

struct Record {
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
    std::uint32_t block = 0;  // index into the sound blocks
};

struct BlockInfo {
    std::uint32_t payloadSize = 0;
    std::uint32_t dataSize = 0;
};

struct ParsedContainer {
    Header header;
    std::vector<Record> records;    // in file order, types 1 to 15 only
    std::vector<BlockInfo> blocks;  // the blocks whose records were read
    std::uint32_t skippedBlocks = 0;
    // The header, the block headers read and a closing block of an unknown kind.
    std::uint32_t unattributedBytes = 0;
};

// The progress hears how far through the bytes the walk is; nullopt also when it answered
// false.
std::optional<ParsedContainer> ParseContainer(std::span<const std::uint8_t> bytes,
                                              std::span<const base::Guid> acceptedTypes,
                                              const ReadProgress& progress = {});

// Inflates one bzip2 stream to exactly `size` bytes; nullopt when it is damaged, shorter or
// longer, or when the progress (the fraction of the packed bytes taken) answered false.
std::optional<std::vector<std::uint8_t>> Bzip2Decompress(std::span<const std::uint8_t> packed,
                                                         std::uint32_t size,
                                                         const ReadProgress& progress = {});

// The one-call compressor at the given block size (1 to 9, in 100 kB); nullopt on failure.
std::optional<std::vector<std::uint8_t>> Bzip2Compress(std::span<const std::uint8_t> bytes,
                                                       int blockSize100k);

}  // namespace database::p3d
