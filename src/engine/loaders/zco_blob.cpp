#include "engine/loaders/zco_blob.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

#include "engine/loaders/compact_mesh.h"
#include "platform/base/byte_reader.h"
#include "platform/base/format.h"
#include "platform/base/inflate_limit.h"

namespace {

constexpr std::size_t kZcoHeaderSize = 256;
constexpr const char* kVersionTexts[] = {"ZCO V1.0", "ZCO V1.1", "LMO V1.0", "LMO V1.1"};
constexpr std::size_t kEntryTableOffset = 24;
constexpr std::size_t kEntrySize = 16;
constexpr std::uint32_t kExtendedTable = 0xFFFFFFFFu;
constexpr std::size_t kFlagsOffset = 92;
constexpr std::size_t kValueOffset = 108;
constexpr std::size_t kNameOffset = 121;
constexpr std::size_t kBodyFieldsOffset = 220;
constexpr std::uint32_t kSettingBits[3] = {0x8, 0x10, 0x20};

constexpr char kCompressedMagic[] = "k4v!";
constexpr std::size_t kCompressedHeaderSize = 20;
constexpr std::uint32_t kStored = 0;
constexpr std::uint32_t kZlib = 1;
constexpr std::size_t kCompactHeaderSize = 40;

template <typename T>
std::optional<T> Fail(std::string* error, const char* why) {
    if (error != nullptr) {
        *error = why;
    }
    return std::nullopt;
}

std::uint32_t DwordAt(std::span<const std::uint8_t> data, std::size_t offset) {
    std::uint32_t value = 0;
    if (offset + 4 <= data.size()) {
        std::memcpy(&value, data.data() + offset, 4);
    }
    return value;
}

// The body in the raw layout: a compact body is decoded, a raw one parsed.
bool DecodeBody(std::span<const std::uint8_t> blob, std::size_t offset, std::size_t length,
                bool withNames, ObjectBlob& out, std::string* error) {
    if (offset > blob.size() || length > blob.size() - offset) {
        if (error != nullptr) {
            *error = "the body lies outside the blob";
        }
        return false;
    }
    std::span<const std::uint8_t> body = blob.subspan(offset, length);
    if (IsCompactBody(body)) {
        auto compact = DecodeCompactBody(blob, offset, false, error);
        if (!compact) {
            return false;
        }
        out.body = std::move(compact->body);
        out.entries.insert(out.entries.end(), compact->entries.begin(), compact->entries.end());
        out.settings = compact->settings;
        if (out.name.empty()) {
            out.name = compact->name;
        }
        return true;
    }
    if (body.size() >= sizeof kBodyIdentifier &&
        std::memcmp(body.data(), kBodyIdentifier, sizeof kBodyIdentifier) == 0) {
        body = body.subspan(sizeof kBodyIdentifier);
    }
    auto raw = ParseRawBody(body, withNames, error);
    if (!raw) {
        return false;
    }
    out.body = std::move(*raw);
    return true;
}

// Inflates a zlib stream into exactly `size` bytes, or into its first `size` bytes when
// `prefixOnly` is set; empty for a damaged or short stream, and for a size that the stream
// cannot reach.
std::optional<std::vector<std::uint8_t>> Inflate(std::span<const std::uint8_t> in, std::size_t size,
                                                 bool prefixOnly) {
    if (!base::InflatedSizeIsPossible(in.size(), size)) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> out(size);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        return std::nullopt;
    }
    stream.next_in = const_cast<Bytef*>(in.data());
    stream.avail_in = static_cast<uInt>(in.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(size);
    int result = Z_OK;
    while (result == Z_OK && stream.avail_out > 0) {
        result = inflate(&stream, Z_NO_FLUSH);
    }
    const bool filled = stream.avail_out == 0;
    const bool ended = result == Z_STREAM_END;
    inflateEnd(&stream);
    if (!filled || (!prefixOnly && !ended && result != Z_OK)) {
        return std::nullopt;
    }
    return out;
}

// The payload of a compressed body (or its first `size` bytes).
std::optional<std::vector<std::uint8_t>> CompressedPayload(std::span<const std::uint8_t> data,
                                                           std::size_t size, bool prefixOnly) {
    const std::uint32_t offset = DwordAt(data, 8);
    const std::uint32_t mode = DwordAt(data, 12);
    if (offset > data.size()) {
        return std::nullopt;
    }
    const auto in = data.subspan(offset);
    if (mode == kStored) {
        if (in.size() < size) {
            return std::nullopt;
        }
        return std::vector<std::uint8_t>(in.begin(),
                                         in.begin() + static_cast<std::ptrdiff_t>(size));
    }
    if (mode == kZlib) {
        return Inflate(in, size, prefixOnly);
    }
    return std::nullopt;
}

}  // namespace

bool IsZcoLmoData(std::span<const std::uint8_t> data) {
    if (data.size() < kZcoHeaderSize) {
        return false;
    }
    for (const char* version : kVersionTexts) {
        if (std::memcmp(data.data() + 1, version, 8) == 0) {
            return true;
        }
    }
    return false;
}

bool IsRawMeshContainer(std::span<const std::uint8_t> data) {
    return data.size() >= kRawContainerHeaderSize && DwordAt(data, 0) == kRawContainerMagic &&
           DwordAt(data, 4) == 0;
}

bool IsCompressedCompactData(std::span<const std::uint8_t> data) {
    if (data.size() < kCompressedHeaderSize || std::memcmp(data.data(), kCompressedMagic, 4) != 0 ||
        DwordAt(data, 4) != 0) {
        return false;
    }
    // Only the inner header is inflated to recognise the data.
    const auto header = CompressedPayload(data, kCompactHeaderSize, true);
    return header && std::memcmp(header->data(), "K4V1", 4) == 0 && DwordAt(*header, 8) == 1;
}

std::optional<ObjectBlob> ReadZcoLmoBlob(std::span<const std::uint8_t> data, std::string* error) {
    if (!IsZcoLmoData(data)) {
        return Fail<ObjectBlob>(error, "not a ZCO or LMO blob");
    }
    ObjectBlob out;
    // Embedded entries: the count follows the last non-zero id of the four in the header.
    std::size_t count = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        if (DwordAt(data, kEntryTableOffset + i * kEntrySize) != 0) {
            count = i + 1;
        }
    }
    if (DwordAt(data, kEntryTableOffset) == 0) {
        count = 0;
    }
    const auto readEntries = [&](std::size_t at, std::size_t entries) {
        base::ByteReader in(data);
        if (!in.Seek(at) || !in.CanRead(entries, kEntrySize)) {
            return false;
        }
        for (std::size_t i = 0; i < entries; ++i) {
            BlobEntry entry;
            entry.id = in.U32();
            entry.offset = in.U32();
            entry.size = in.U32();
            in.Skip(4);
            out.entries.push_back(entry);
        }
        return true;
    };
    if (DwordAt(data, kEntryTableOffset + 3 * kEntrySize) == kExtendedTable) {
        const std::uint32_t restOffset = DwordAt(data, 19 * 4);
        const std::uint32_t total = DwordAt(data, 20 * 4);
        const std::size_t inHeader = std::min<std::size_t>(3, total);
        if (!readEntries(kEntryTableOffset, inHeader) ||
            !readEntries(restOffset, total - inHeader)) {
            return Fail<ObjectBlob>(error, "the embedded-entry table runs past the blob");
        }
    } else {
        readEntries(kEntryTableOffset, count);
    }

    const std::uint32_t flags = DwordAt(data, kFlagsOffset);
    ObjectSettings settings;
    for (int i = 0; i < 3; ++i) {
        settings.bytes[i] = (flags & kSettingBits[i]) ? 1 : 0;
    }
    std::memcpy(&settings.value, data.data() + kValueOffset, 4);
    out.settings = settings;
    base::ByteReader name(data);
    name.Seek(kNameOffset);
    out.name = name.FixedString(kBodyFieldsOffset - kNameOffset);

    const std::uint32_t bodyOffset = DwordAt(data, kBodyFieldsOffset);
    const std::uint32_t bodyLength = DwordAt(data, kBodyFieldsOffset + 4);
    const std::uint32_t stored = DwordAt(data, kBodyFieldsOffset + 8);
    if (bodyOffset > data.size() || bodyLength > data.size() - bodyOffset) {
        return Fail<ObjectBlob>(error, "the body lies outside the blob");
    }
    std::uint32_t sum = 0;
    for (std::uint8_t byte : data.subspan(bodyOffset, bodyLength)) {
        sum += byte;
    }
    if (sum != stored && sum != stored - 1) {
        const std::string message =
            base::Format("BlobToZCORObj: Wrong checksum=%x must be %x", sum, stored);
        // The engine's trace goes to the error stream in debug builds and is silent otherwise.
#ifndef NDEBUG
        std::fprintf(stderr, "%s\n", message.c_str());
#endif
        return Fail<ObjectBlob>(error, message.c_str());
    }
    const std::optional<ObjectSettings> headerSettings = out.settings;
    if (!DecodeBody(data, bodyOffset, bodyLength, true, out, error)) {
        return std::nullopt;
    }
    out.settings = headerSettings;
    return out;
}

std::optional<ObjectBlob> ReadCompressedCompact(std::span<const std::uint8_t> data,
                                                std::string* error) {
    if (!IsCompressedCompactData(data)) {
        return Fail<ObjectBlob>(error, "not a compressed compact body");
    }
    auto payload = CompressedPayload(data, DwordAt(data, 16), false);
    if (!payload) {
        return Fail<ObjectBlob>(error, "the compressed body does not inflate to its size");
    }
    ObjectBlob out;
    out.entryBytes = std::move(*payload);
    if (!DecodeBody(out.entryBytes, 0, out.entryBytes.size(), false, out, error)) {
        return std::nullopt;
    }
    return out;
}

std::optional<ObjectBlob> ReadRawMeshContainer(std::span<const std::uint8_t> data,
                                               std::string* error) {
    if (!IsRawMeshContainer(data)) {
        return Fail<ObjectBlob>(error, "not a raw mesh container");
    }
    const std::uint32_t bodyLength = DwordAt(data, 8);
    const std::uint32_t listLength = DwordAt(data, 12);
    if (listLength > data.size() - kRawContainerHeaderSize) {
        return Fail<ObjectBlob>(error, "the name list runs past the container");
    }
    ObjectBlob out;
    base::ByteReader list(data.subspan(kRawContainerHeaderSize, listLength));
    while (list.ok() && !list.AtEnd()) {
        std::string name = list.CString();
        if (!list.ok() || name.empty()) {
            break;
        }
        out.callerNames.push_back(std::move(name));
    }
    if (!DecodeBody(data, kRawContainerHeaderSize + listLength, bodyLength, false, out, error)) {
        return std::nullopt;
    }
    return out;
}

std::optional<std::vector<TextureTableRecord>> ParseTextureTable(
    std::span<const std::uint8_t> entry) {
    base::ByteReader in(entry);
    const std::uint16_t count = in.U16();
    if (!in.CanRead(count, 6)) {
        return std::nullopt;
    }
    std::vector<TextureTableRecord> records(count);
    std::vector<std::uint32_t> sizes(count, 0);
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::uint16_t w = in.U16();
        const std::uint32_t size = in.U32();
        TextureTableRecord& record = records[i];
        record.nameIndex = w & 0x7FFFu;
        if (w & 0x8000u) {
            record.solidColour = true;
            record.colour = size & 0xFFFFFFu;
        } else if (size & 0x80000000u) {
            record.sharesRecord = static_cast<std::int32_t>(size & 0x7FFFFFFFu);
            if (record.sharesRecord >= i) {
                return std::nullopt;
            }
        } else {
            sizes[i] = size;
        }
    }
    for (std::uint16_t i = 0; i < count; ++i) {
        if (sizes[i] > 0) {
            records[i].image = in.Bytes(sizes[i]);
        }
    }
    if (!in.ok()) {
        return std::nullopt;
    }
    return records;
}
