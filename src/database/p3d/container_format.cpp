#include "database/p3d/container_format.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>

namespace database::p3d {

void WriteHeader(base::ByteWriter& out, const Header& header) {
    out.Bytes(kSignature);
    out.U32(kFormatVersion);
    out.U32(kHeaderKind);
    out.U32(header.timeLow);
    out.U32(header.timeHigh);
    out.Zeros(8);
    header.type.Write(out);
    header.container.Write(out);
    out.Zeros(4);
}

std::optional<Header> ReadHeader(base::ByteReader& in) {
    auto bytes = in.Sub(kHeaderSize);
    if (!in.ok()) {
        return std::nullopt;
    }
    auto signature = bytes.Bytes(kSignature.size());
    if (!std::equal(signature.begin(), signature.end(), kSignature.begin())) {
        return std::nullopt;
    }
    const std::uint32_t version = bytes.U32();
    const std::uint32_t kind = bytes.U32();
    if (version != kFormatVersion || kind != kHeaderKind) {
        return std::nullopt;
    }
    Header header;
    header.timeLow = bytes.U32();
    header.timeHigh = bytes.U32();
    bytes.Skip(8);
    header.type = base::Guid::Read(bytes);
    header.container = base::Guid::Read(bytes);
    return header;
}

void WriteBlockHeader(base::ByteWriter& out, const BlockHeader& header) {
    out.U32(header.version);
    out.U32(header.kind);
    out.U32(header.dataSize);
    out.U32(header.payloadSize);
    out.U32(header.crc);
}

BlockHeader ReadBlockHeader(base::ByteReader& in) {
    BlockHeader header;
    header.version = in.U32();
    header.kind = in.U32();
    header.dataSize = in.U32();
    header.payloadSize = in.U32();
    header.crc = in.U32();
    return header;
}

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes at most a uInt at a time.
    while (!bytes.empty()) {
        const std::size_t take = std::min<std::size_t>(bytes.size(), 1u << 30);
        crc = crc32(crc, bytes.data(), static_cast<uInt>(take));
        bytes = bytes.subspan(take);
    }
    return static_cast<std::uint32_t>(crc);
}

std::uint64_t CurrentFileTime() {
    constexpr std::uint64_t kSecondsFrom1601To1970 = 11644473600ull;
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const auto ticks =
        std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count() / 100;
    return static_cast<std::uint64_t>(ticks) + kSecondsFrom1601To1970 * 10000000ull;
}

}  // namespace database::p3d
