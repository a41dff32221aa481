#pragma once
// The look of the user interface (sizes, colours, fonts) kept in string resources of the
// language resources, parsed into values.
//
// Numbers are read as the C library's strtol reads them in base 10: leading blanks and a sign
// are accepted, and a number stops at the first other character. A missing or empty string
// counts as a failure.

#include <QFont>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "persistence/shared_values.h"
#include "persistence/style_records.h"

namespace persistence {

// Where string resources come from: the program's resources, unless another lookup is
// installed (an empty one restores the program's).
using StringResourceSource = std::function<std::optional<std::string>(std::uint32_t id)>;
void SetStringResourceSource(StringResourceSource source);

// The string, or an empty text when there is none.
std::string LoadResString(std::uint32_t id);
// The part after the first line break (the tip of a command prompt), else the whole text.
std::string LoadResStringTip(std::uint32_t id);
// The second newline-separated line of a text, else its first line.
std::string GetSecondLine(std::string_view text);

struct IntPair {
    std::int32_t a = 0;
    std::int32_t b = 0;
};

// Two integers separated by exactly one character of any kind ("12,400", "12x400"); nullopt
// unless both are non-zero. `partial`, when given, receives a as soon as it is non-zero.
std::optional<IntPair> ParseIntPair(std::string_view text, std::int32_t* partial = nullptr);
// "red;green;blue" with nothing after the third number: the colour 0x00BBGGRR from the low byte
// of each number.
std::optional<std::uint32_t> ParseColorRef(std::string_view text);

constexpr std::uint32_t ColorRefToOpaqueArgb(std::uint32_t colorRef) {
    return 0xFF000000u | (colorRef & 0xFFu) << 16 | (colorRef & 0xFF00u) | (colorRef >> 16 & 0xFFu);
}

std::optional<IntPair> LoadIntPairFromResource(std::uint32_t id);
IntPair GetSizeFromResourceOr(std::uint32_t id, IntPair fallback);
std::optional<std::uint32_t> LoadColorRefFromResource(std::uint32_t id);
// Opaque ARGB.
std::optional<std::uint32_t> LoadColorFromResource(std::uint32_t id);
std::uint32_t GetColorFromResourceOr(std::uint32_t id, std::uint32_t fallbackArgb);

// A font from a face-name string and a size string "points,weight", for a screen of `dpi`
// pixels per inch: height -points x dpi / 72 (rounded), antialiased, TrueType only.
std::optional<LogFont> LogFontFromResource(std::uint32_t faceId, std::uint32_t sizeId, int dpi);
// The same for the primary screen, as a font to draw with.
std::optional<QFont> CreateFontFromResource(std::uint32_t faceId, std::uint32_t sizeId);

// A logical font as a font to draw with: its face, pixel height, weight and styles.
QFont ToQFont(const LogFont& font);

// The dialog font: the system's general font with height -11, normal weight and the face of
// string 2124 when that is not empty. Computed once.
const LogFont& GetDefaultDialogFont();

}  // namespace persistence
