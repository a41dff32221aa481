#include "database/p3d/container_reader.h"

#include <bzlib.h>

#include <algorithm>
#include <limits>

namespace database::p3d {

std::optional<std::vector<std::uint8_t>> Bzip2Decompress(std::span<const std::uint8_t> packed,
                                                         std::uint32_t size,
                                                         const ReadProgress& progress) {
    // Streamed, so a stated size that the payload cannot back is never allocated up front.
    bz_stream stream{};
    if (BZ2_bzDecompressInit(&stream, 0, 0) != BZ_OK) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> out;
    constexpr std::size_t kChunk = 1 << 16;
    std::size_t consumed = 0;
    int result = BZ_OK;
    while (result == BZ_OK) {
        const std::size_t inputTake =
            std::min<std::size_t>(packed.size() - consumed, std::numeric_limits<int>::max());
        stream.next_in = const_cast<char*>(reinterpret_cast<const char*>(packed.data() + consumed));
        stream.avail_in = static_cast<unsigned int>(inputTake);
        // Room for one byte beyond the stated size tells a stream that inflates to more.
        const std::size_t used = out.size();
        const std::size_t room = std::min<std::size_t>(kChunk, std::size_t(size) + 1 - used);
        if (room == 0) {
            break;
        }
        out.resize(used + room);
        stream.next_out = reinterpret_cast<char*>(out.data() + used);
        stream.avail_out = static_cast<unsigned int>(room);
        result = BZ2_bzDecompress(&stream);
        out.resize(used + room - stream.avail_out);
        consumed += inputTake - stream.avail_in;
        if (result == BZ_OK && stream.avail_in == 0 && consumed == packed.size() &&
            stream.avail_out != 0) {
            // All input taken and no end of stream: the payload is cut short.
            result = BZ_UNEXPECTED_EOF;
        }
        if (result == BZ_OK && progress &&
            !progress(static_cast<float>(static_cast<double>(consumed) / packed.size()))) {
            BZ2_bzDecompressEnd(&stream);
            return std::nullopt;
        }
    }
    BZ2_bzDecompressEnd(&stream);
    if (result != BZ_STREAM_END || out.size() != size) {
        return std::nullopt;
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> Bzip2Compress(std::span<const std::uint8_t> bytes,
                                                       int blockSize100k) {
    if (bytes.size() > std::numeric_limits<unsigned int>::max() / 2) {
        return std::nullopt;
    }
    // The library's own bound for incompressible input: 1 % more plus 600 bytes.
    std::vector<std::uint8_t> out(bytes.size() + bytes.size() / 100 + 600);
    unsigned int produced = static_cast<unsigned int>(out.size());
    // The library refuses a null source, which an empty span may have.
    char none = 0;
    char* source =
        bytes.empty() ? &none : const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
    const int result =
        BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data()), &produced, source,
                                 static_cast<unsigned int>(bytes.size()), blockSize100k, 0, 0);
    if (result != BZ_OK) {
        return std::nullopt;
    }
    out.resize(produced);
    return out;
}

namespace {

bool IsAccepted(const base::Guid& type, std::span<const base::Guid> acceptedTypes) {
    return std::find(acceptedTypes.begin(), acceptedTypes.end(), type) != acceptedTypes.end();
}

void TakeRecords(std::span<const std::uint8_t> blockData, std::uint32_t block,
                 std::vector<Record>& records) {
    base::ByteReader in(blockData);
    while (in.remaining() >= kRecordHeaderSize) {
        const std::uint32_t type = in.U32();
        const std::uint32_t size = in.U32();
        auto data = in.Bytes(size);
        if (!in.ok()) {
            return;
        }
        if (type < kFirstRecordType || type > kLastRecordType) {
            continue;
        }
        records.push_back({type, {data.begin(), data.end()}, block});
    }
}

}  // namespace

std::optional<ParsedContainer> ParseContainer(std::span<const std::uint8_t> bytes,
                                              std::span<const base::Guid> acceptedTypes,
                                              const ReadProgress& progress) {
    base::ByteReader in(bytes);
    auto header = ReadHeader(in);
    if (!header || !IsAccepted(header->type, acceptedTypes)) {
        return std::nullopt;
    }
    // How far through the bytes the walk is, from where a block's payload starts.
    bool stopped = false;
    const auto reportAt = [&](std::size_t start, std::size_t length, float within) {
        if (!progress || stopped) {
            return !stopped;
        }
        const double at = static_cast<double>(start) + static_cast<double>(length) * within;
        stopped = !progress(static_cast<float>(at / static_cast<double>(bytes.size())));
        return !stopped;
    };
    ParsedContainer parsed;
    parsed.header = *header;
    parsed.unattributedBytes = static_cast<std::uint32_t>(kHeaderSize);
    while (in.remaining() >= kBlockHeaderSize) {
        const BlockHeader block = ReadBlockHeader(in);
        parsed.unattributedBytes += static_cast<std::uint32_t>(kBlockHeaderSize);
        const auto kind = static_cast<BlockKind>(block.kind);
        if (kind != BlockKind::Compressed && kind != BlockKind::Stored) {
            if (kind != BlockKind::End) {
                parsed.unattributedBytes +=
                    block.payloadSize != 0 ? block.payloadSize : block.dataSize;
            }
            break;
        }
        const std::size_t payloadStart = in.position();
        auto payload = in.Bytes(block.payloadSize);
        if (!in.ok()) {
            break;
        }
        if (!reportAt(payloadStart, 0, 0.0f)) {
            return std::nullopt;
        }
        if (Crc32(payload) != block.crc) {
            ++parsed.skippedBlocks;
            continue;
        }
        const auto index = static_cast<std::uint32_t>(parsed.blocks.size());
        parsed.blocks.push_back({block.payloadSize, block.dataSize});
        if (kind == BlockKind::Stored) {
            TakeRecords(payload, index, parsed.records);
            continue;
        }
        auto data = Bzip2Decompress(payload, block.dataSize, [&](float within) {
            return reportAt(payloadStart, payload.size(), within);
        });
        if (stopped) {
            return std::nullopt;
        }
        if (!data) {
            parsed.blocks.pop_back();
            ++parsed.skippedBlocks;
            continue;
        }
        TakeRecords(*data, index, parsed.records);
    }
    if (!reportAt(bytes.size(), 0, 0.0f)) {
        return std::nullopt;
    }
    return parsed;
}

}  // namespace database::p3d
