#include "database/p3d/container_writer.h"

#include "database/p3d/container_reader.h"
#include "database/p3d/sha512.h"

namespace database::p3d {

ContainerWriter::ContainerWriter(const Header& header) {
    WriteHeader(out_, header);
}

void ContainerWriter::AddRecord(RecordType type, std::span<const std::uint8_t> data) {
    block_.U32(static_cast<std::uint32_t>(type));
    block_.U32(static_cast<std::uint32_t>(data.size()));
    block_.Bytes(data);
}

bool ContainerWriter::CloseBlock() {
    return Close(9, std::nullopt, false);
}

bool ContainerWriter::CloseBlockEvenWhenEmpty() {
    return Close(9, std::nullopt, true);
}

bool ContainerWriter::CloseBlockWithThreshold(float ratio, bool evenWhenEmpty) {
    return Close(1, ratio, evenWhenEmpty);
}

bool ContainerWriter::Close(int blockSize100k, std::optional<float> ratio, bool evenWhenEmpty) {
    if (block_.size() == 0 && !evenWhenEmpty) {
        return true;
    }
    const std::vector<std::uint8_t> input = block_.Take();
    auto packed = Bzip2Compress(input, blockSize100k);
    if (!packed) {
        return false;
    }
    const auto inputSize = static_cast<std::uint32_t>(input.size());
    if (ratio && static_cast<float>(inputSize) / *ratio <= static_cast<float>(packed->size())) {
        WriteBlockHeader(out_, {kBlockVersion, static_cast<std::uint32_t>(BlockKind::Stored),
                                inputSize, inputSize, Crc32(input)});
        out_.Bytes(input);
        return true;
    }
    WriteBlockHeader(out_, {kBlockVersion, static_cast<std::uint32_t>(BlockKind::Compressed),
                            inputSize, static_cast<std::uint32_t>(packed->size()), Crc32(*packed)});
    out_.Bytes(*packed);
    return true;
}

std::optional<std::vector<std::uint8_t>> ContainerWriter::Finish() {
    if (!CloseBlock()) {
        return std::nullopt;
    }
    WriteBlockHeader(out_, {kBlockVersion, static_cast<std::uint32_t>(BlockKind::End),
                            static_cast<std::uint32_t>(kTrailerSize), 0, 0});
    const Sha512::Digest digest = Sha512::Of(out_.bytes());
    out_.Bytes(digest);
    out_.Zeros(kTrailerSize - digest.size());
    return out_.Take();
}

}  // namespace database::p3d
