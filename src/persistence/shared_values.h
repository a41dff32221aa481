#pragma once
// Colour conversions, aspect fitting, pixel-format numbers, bounded record reads, stored-path
// edits and ";"-separated string lists, shared by the windows, writers and readers.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/byte_reader.h"

namespace persistence {

constexpr std::uint32_t MakeARGB(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return std::uint32_t{a} << 24 | std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b;
}
// A system colour 0x00BBGGRR as opaque 0xFFRRGGBB.
constexpr std::uint32_t ColorRefToARGB(std::uint32_t colorRef) {
    return 0xFF000000u | (colorRef & 0xFFu) << 16 | (colorRef & 0xFF00u) | (colorRef >> 16 & 0xFFu);
}
// A system colour 0x00BBGGRR as 0x00RRGGBB.
constexpr std::uint32_t ColorRefToRGB(std::uint32_t colorRef) {
    return ColorRefToARGB(colorRef) & 0x00FFFFFFu;
}

struct IntRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const IntRect&, const IntRect&) = default;
};

// Shrinks the rectangle to the aspect w : h, keeping its width or its height, and with `centre`
// centres what is left; false when w or h is 0.
bool FitRectToAspect(IntRect& rect, std::int32_t w, std::int32_t h, bool centre);

// The 2D painting layer's pixel-format number for a device format number (R8G8B8 to 24-bit RGB,
// X8R8G8B8 to 32-bit RGB, R5G6B5, X1R5G5B5, A1R5G5B5); 32-bit ARGB for any other.
std::uint32_t D3DFormatToPixelFormat(std::uint32_t d3dFormat);

// Reads a record stored with its own size: copies min(stored, destination) bytes and moves the
// reader past the whole stored record, so that older and newer record sizes both read. False
// when the stored size is below `minimumSize` or the record runs past the data.
bool ReadBoundedBlock(std::span<std::uint8_t> destination, base::ByteReader& reader,
                      std::uint32_t storedSize, std::uint32_t minimumSize);

// Edits of paths that may be stored names: both '\' and '/' separate, and '>' ends a search
// root. The extension is the part of the last component from its last '.'.
std::string PathWithoutExtension(std::string_view path);
// `extension` with its dot; replaces the extension or adds it.
std::string PathWithExtension(std::string_view path, std::string_view extension);
// `name` below `directory`, with the directory's separator; an absolute name stands alone.
std::string PathJoin(std::string_view directory, std::string_view name);

// The non-empty strings joined with ";".
std::string JoinStrings(const std::vector<std::string>& strings);
// Appends every non-empty part between ";" separators.
void SplitStrings(std::string_view text, std::vector<std::string>& strings);
bool AppendIfNonEmpty(std::vector<std::string>& strings, std::string_view text);
// Makes the list exactly two entries long: a shorter list is padded with empty texts, and in a
// longer one every non-empty entry from the third on is appended to the second after a ";".
void FoldToTwoEntries(std::vector<std::string>& strings);

}  // namespace persistence
