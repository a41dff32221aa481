#pragma once
// Building a container in memory: records gather in an open block; closing the block frames it
// (bzip2-compressed, or stored when compression does not pay under a threshold); Finish adds the
// end block with the SHA-512 trailer. An empty open block gives no block, unless asked for.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "database/p3d/container_format.h"

namespace database::p3d {

class ContainerWriter {
  public:
    explicit ContainerWriter(const Header& header);

    // Appends one record (type, size, data) to the open block.
    void AddRecord(RecordType type, std::span<const std::uint8_t> data);
    // The open block's bytes, for records that are assembled in place.
    base::ByteWriter& openBlock() { return block_; }

    // Closes the open block as a compressed block (bzip2 block size 9). False when the
    // compressor fails; the open block is then dropped.
    bool CloseBlock();
    // Closes the open block with bzip2 block size 1; when input size / ratio <= compressed size
    // the block is stored instead. With `evenWhenEmpty` an empty block is written too.
    bool CloseBlockWithThreshold(float ratio, bool evenWhenEmpty = false);
    // Closes the open block as CloseBlock does, an empty one included.
    bool CloseBlockEvenWhenEmpty();

    // Closes any open block and appends the end block and trailer. The writer is spent.
    std::optional<std::vector<std::uint8_t>> Finish();

  private:
    bool Close(int blockSize100k, std::optional<float> ratio, bool evenWhenEmpty);

    base::ByteWriter out_;
    base::ByteWriter block_;
};

}  // namespace database::p3d
