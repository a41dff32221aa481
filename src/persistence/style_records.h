#pragma once
// The style records of the 2D drawings: line styles, fills, hatches, their combinations,
// polygon styles, snap settings, fonts and part-list entries.
//
// They are plain values. Each has an equality test and a strict less-than that compare the
// fields in a fixed order: integers as integers, floats by exact value, texts byte by byte; the
// first difference decides. Equality treats a NaN as unequal to everything; the ordering puts
// NaNs after every number (and orders them by their bits) so that it stays a strict weak order
// that a map can key on. The id maps of a container use the ordering, so equal styles are
// stored once. What the flags and further values mean is up to the drawing code that sets them;
// the records only keep and compare them.

#include <array>
#include <compare>
#include <cstdint>
#include <string>

namespace persistence {

// Every record starts with a version byte that its constructors set to 1.
inline constexpr std::uint8_t kStyleRecordVersion = 1;

// The pattern block of a line style: what the patterned stroke renderer reads. With
// `parametersSet` 0 the block is filled from the line type's defaults before use.
struct LinePattern {
    float length = 0;
    float height = 0;
    std::uint8_t parametersSet = 0;
    std::array<std::uint32_t, 4> penColors{};  // ARGB of the extra pens 1 to 4
    std::array<float, 4> penWidths{};          // in drawing units, like the main width
    std::array<float, 6> shape{};              // p1 to p6: fractions that shape the pattern
    std::array<std::uint8_t, 4> penEnabled{};  // pen i exists only when its byte is non-zero
    std::uint8_t singlePen = 0;                // non-zero: every component uses the main pen

    friend bool operator==(const LinePattern& a, const LinePattern& b);
    friend std::weak_ordering operator<=>(const LinePattern& a, const LinePattern& b);
};

// Line types below this value are the dash styles of the same number; from it on they are the
// patterned types of the line drawer.
inline constexpr std::uint32_t kFirstPatternedLineType = 5;

// Pen caps and joins keep the numbers of the 2D painting layer's styles.
inline constexpr std::uint32_t kDefaultLineCap = 2;   // round cap
inline constexpr std::uint32_t kDefaultLineJoin = 2;  // round join

struct zopLine {
    std::uint8_t version = kStyleRecordVersion;
    std::uint32_t color = 0xFF000000;  // ARGB of the main pen
    std::uint32_t lineType = 0;        // 0 to 4 dash styles, 5 to 40 patterned types
    std::uint32_t startCap = kDefaultLineCap;
    std::uint32_t endCap = kDefaultLineCap;
    std::uint32_t lineJoin = kDefaultLineJoin;
    std::uint32_t penAlignment = 0;  // 0 centred on the line, 1 inset
    float width = 0;                 // in drawing units; 0 is a hairline
    std::uint8_t flag1 = 1;
    std::uint8_t flag2 = 0;
    std::uint8_t flag3 = 0;
    LinePattern pattern;

    zopLine() = default;
    zopLine(std::uint32_t color, std::uint32_t lineType, float width);
    // The default line with flag 1 set to `flag1`.
    explicit zopLine(std::uint8_t flag1);

    friend bool operator==(const zopLine& a, const zopLine& b);
    friend std::weak_ordering operator<=>(const zopLine& a, const zopLine& b);
};

struct zopFill {
    std::uint8_t version = kStyleRecordVersion;
    std::uint32_t kind = 0;
    std::uint32_t color = 0xFF000000;
    std::uint32_t secondValue = 0xFFFFFFFF;
    // The further eight words of the stored fill, in order (words 5 to 12 of its first 48 bytes).
    // Named by number: only a 2D drawing would give them a meaning, and none here reads them.
    std::uint32_t value5 = 0;
    float value6 = 0;
    std::uint32_t value7 = 0;
    float value8 = 0;
    float value9 = 0;
    float value10 = 1.0f;
    float value11 = 1.0f;
    std::uint32_t value12 = 1;
    std::uint8_t flagA = 1;
    std::uint8_t flagB = 0;
    std::string name;
    // Kept and compared, never stored.
    std::uint32_t extra1 = 0;
    std::uint32_t extra2 = 0;
    std::uint8_t flagC = 1;

    friend bool operator==(const zopFill& a, const zopFill& b);
    friend std::weak_ordering operator<=>(const zopFill& a, const zopFill& b);
};

// One of the four line sets of a hatch.
struct HatchEntry {
    std::uint8_t enabled = 1;
    float value = 0.005f;

    friend bool operator==(const HatchEntry& a, const HatchEntry& b);
    friend std::weak_ordering operator<=>(const HatchEntry& a, const HatchEntry& b);
};

// The pattern block of a hatch. It is stored in the layout of a stored line, so its fields are
// named after the line fields at the same places.
struct HatchPattern {
    std::uint32_t color = 0;
    float width = 0.005f;
    float length = 0.005f;
    float height = 0;
    std::uint8_t switch1 = 0;
    std::uint8_t switch2 = 1;
    std::array<std::uint32_t, 4> penColors{0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000};
    std::array<float, 4> penWidths{};
    std::array<float, 6> shape{0.5f, 0.5f, 0.5f, 0, 0, 0};
    std::array<std::uint8_t, 4> penEnabled{1, 1, 1, 1};
    std::uint32_t lineType = 0;
    std::uint32_t parametersSet = 1;

    friend bool operator==(const HatchPattern& a, const HatchPattern& b);
    friend std::weak_ordering operator<=>(const HatchPattern& a, const HatchPattern& b);
};

struct zopHatch {
    std::uint8_t version = kStyleRecordVersion;
    std::array<HatchEntry, 4> entries{};
    std::uint8_t flag = 0;
    zopLine line{0xFF000000, 0, 0};
    float value = 0;
    HatchPattern pattern;

    zopHatch() = default;
    explicit zopHatch(std::uint8_t flag) : flag(flag) {}

    friend bool operator==(const zopHatch& a, const zopHatch& b);
    friend std::weak_ordering operator<=>(const zopHatch& a, const zopHatch& b);
};

struct zopLineNFill {
    zopLine line;
    zopFill fill;
    zopHatch hatch;

    friend bool operator==(const zopLineNFill& a, const zopLineNFill& b);
    friend std::weak_ordering operator<=>(const zopLineNFill& a, const zopLineNFill& b);
};

struct zopPoly {
    zopLineNFill lineNFill;
    std::uint8_t version = kStyleRecordVersion;

    friend bool operator==(const zopPoly& a, const zopPoly& b);
    friend std::weak_ordering operator<=>(const zopPoly& a, const zopPoly& b);
};

struct zopSnap {
    std::uint8_t version = kStyleRecordVersion;
    std::array<std::uint8_t, 4> settings{1, 0xFE, 0x00, 0x01};
    std::uint32_t value = 10;
    std::array<std::uint8_t, 4> switches{1, 0, 0, 0};
    float angle = 0.7853982f;  // radians

    friend bool operator==(const zopSnap& a, const zopSnap& b);
    friend std::weak_ordering operator<=>(const zopSnap& a, const zopSnap& b);
};

inline constexpr std::size_t kFaceNameSize = 32;

// A font description in the fields of the system's logical font.
struct LogFont {
    std::int32_t height = 0;
    std::int32_t width = 0;
    std::int32_t escapement = 0;
    std::int32_t orientation = 0;
    std::int32_t weight = 0;
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    std::uint8_t strikeOut = 0;
    std::uint8_t charSet = 0;
    std::uint8_t outPrecision = 0;
    std::uint8_t clipPrecision = 0;
    std::uint8_t quality = 0;
    std::uint8_t pitchAndFamily = 0;
    // NUL-terminated; the bytes after the terminator stay zero.
    std::array<char, kFaceNameSize> faceName{};

    std::string FaceName() const;
    // Cut to at most 31 bytes, at a character boundary, so the terminator always fits.
    void SetFaceName(const std::string& name);
};

inline constexpr std::int32_t kBoldWeight = 700;
inline constexpr std::int32_t kNormalWeight = 400;

struct zopFont {
    std::uint8_t version = kStyleRecordVersion;
    LogFont logFont;
    std::uint8_t flagD = 1;
    std::uint8_t flagE = 1;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    // Values F to H by letter: only a 2D drawing would give them a meaning, and none here does.
    float valueF = 0;
    float valueG = 0;
    std::uint32_t valueH = 0;
    std::uint8_t flagI = 0;

    zopFont() = default;
    zopFont(float valueG, std::uint32_t valueH, float valueF)
        : valueF(valueF), valueG(valueG), valueH(valueH) {}

    // Fonts compare as the bytes of their in-memory layout (version, padding zeroed, logical
    // font, flags, scales, values), taken unsigned: floats compare by their bytes, not their
    // values.
    std::array<std::uint8_t, 92> ComparisonBytes() const;

    friend bool operator==(const zopFont& a, const zopFont& b);
    friend std::weak_ordering operator<=>(const zopFont& a, const zopFont& b);
};

struct zopPartList {
    std::uint8_t version = kStyleRecordVersion;
    std::uint8_t byteA = 0;
    std::uint8_t byteB = 0;
    std::uint8_t byteC = 0;
    std::uint8_t byteD = 1;
    std::array<std::string, 6> texts;  // texts 1 to 6
    std::uint8_t byteE = 0;
    double amount = 0;
    std::string text7;
    std::string text8;
    std::uint8_t byteF = 0;

    zopPartList() = default;
    zopPartList(std::uint8_t byteA, std::uint8_t byteB) : byteA(byteA), byteB(byteB) {}

    friend bool operator==(const zopPartList& a, const zopPartList& b);
    friend std::weak_ordering operator<=>(const zopPartList& a, const zopPartList& b);
};

}  // namespace persistence
