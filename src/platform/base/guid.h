#pragma once
// A 128-bit identifier as stored files and the engine's API know it.
//
// In files a GUID takes 16 bytes: `data1` (32-bit), `data2` and `data3` (16-bit) little-endian,
// then the eight bytes of `data4` as they stand. As text it is braced, upper-case hex:
// "{01234567-89AB-CDEF-0123-456789ABCDEF}", where the last two groups are `data4` in order.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace base {

class ByteReader;
class ByteWriter;

struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::uint8_t data4[8] = {};

    bool IsNull() const;
    std::string ToString() const;

    // Accepts exactly the braced form, hex digits in either case; anything else is nullopt.
    static std::optional<Guid> Parse(std::string_view text);

    // A fresh random (version 4, variant 1) GUID from the system's entropy source.
    static Guid Create();

    void Write(ByteWriter& writer) const;
    // Reads 16 bytes; past the end the reader fails and the null GUID comes back.
    static Guid Read(ByteReader& reader);

    friend bool operator==(const Guid&, const Guid&) = default;
    friend auto operator<=>(const Guid&, const Guid&) = default;
};

}  // namespace base
