#include "platform/base/guid.h"

#include "platform/base/byte_reader.h"
#include "platform/base/byte_writer.h"

#include <array>
#include <cstdio>
#include <random>

namespace base {
namespace {

constexpr std::size_t kTextLength = 38;  // {8-4-4-4-12}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Reads `digits` hex digits starting at `text[offset]`.
std::optional<std::uint32_t> HexField(std::string_view text, std::size_t offset, int digits) {
    std::uint32_t value = 0;
    for (int i = 0; i < digits; ++i) {
        const int digit = HexValue(text[offset + static_cast<std::size_t>(i)]);
        if (digit < 0) {
            return std::nullopt;
        }
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return value;
}

}  // namespace

bool Guid::IsNull() const {
    return *this == Guid{};
}

std::string Guid::ToString() const {
    char text[kTextLength + 1];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", data1,
                  data2, data3, data4[0], data4[1], data4[2], data4[3], data4[4], data4[5],
                  data4[6], data4[7]);
    return std::string(text, kTextLength);
}

std::optional<Guid> Guid::Parse(std::string_view text) {
    if (text.size() != kTextLength || text.front() != '{' || text.back() != '}' || text[9] != '-' ||
        text[14] != '-' || text[19] != '-' || text[24] != '-') {
        return std::nullopt;
    }
    const auto d1 = HexField(text, 1, 8);
    const auto d2 = HexField(text, 10, 4);
    const auto d3 = HexField(text, 15, 4);
    if (!d1 || !d2 || !d3) {
        return std::nullopt;
    }
    Guid guid;
    guid.data1 = *d1;
    guid.data2 = static_cast<std::uint16_t>(*d2);
    guid.data3 = static_cast<std::uint16_t>(*d3);
    // data4: two bytes before the fourth dash, six after it.
    constexpr std::array<std::size_t, 8> kByteOffsets = {20, 22, 25, 27, 29, 31, 33, 35};
    for (std::size_t i = 0; i < kByteOffsets.size(); ++i) {
        const auto byte = HexField(text, kByteOffsets[i], 2);
        if (!byte) {
            return std::nullopt;
        }
        guid.data4[i] = static_cast<std::uint8_t>(*byte);
    }
    return guid;
}

Guid Guid::Create() {
    std::random_device entropy;
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const std::uint32_t word = entropy();
        for (std::size_t k = 0; k < 4; ++k) {
            bytes[i + k] = static_cast<std::uint8_t>(word >> (8 * k));
        }
    }
    ByteReader reader(bytes);
    Guid guid = Read(reader);
    guid.data3 = static_cast<std::uint16_t>((guid.data3 & 0x0FFF) | 0x4000);
    guid.data4[0] = static_cast<std::uint8_t>((guid.data4[0] & 0x3F) | 0x80);
    return guid;
}

void Guid::Write(ByteWriter& writer) const {
    writer.U32(data1);
    writer.U16(data2);
    writer.U16(data3);
    writer.Bytes(data4, sizeof data4);
}

Guid Guid::Read(ByteReader& reader) {
    if (!reader.CanRead(16)) {
        return Guid{};
    }
    Guid guid;
    guid.data1 = reader.U32();
    guid.data2 = reader.U16();
    guid.data3 = reader.U16();
    reader.CopyTo(guid.data4, sizeof guid.data4);
    return guid;
}

}  // namespace base
