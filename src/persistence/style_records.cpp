#include "persistence/style_records.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include "persistence/exact_order.h"

namespace persistence {
namespace {

// Each record's comparison key: its fields in comparison order, floats wrapped so that the
// tuple's == is the floats' own and its <=> the exact total order.

auto Key(const LinePattern& p) {
    return std::make_tuple(Exact(p.length), Exact(p.height), p.parametersSet, p.penColors,
                           Exact(p.penWidths), Exact(p.shape), p.penEnabled, p.singlePen);
}

auto Key(const zopLine& l) {
    return std::make_tuple(l.version, l.color, l.lineType, l.startCap, l.endCap, l.lineJoin,
                           l.penAlignment, Exact(l.width), l.flag1, l.flag2, l.flag3,
                           Key(l.pattern));
}

// The fill orders by its name first, then the flags and words not stored in the fixed part,
// then the fixed part in field order; equality looks at the same fields.
auto Key(const zopFill& f) {
    return std::make_tuple(
        f.name, f.flagC, f.extra1, f.extra2, f.flagA, f.flagB, static_cast<std::int32_t>(f.kind),
        f.color, f.secondValue, static_cast<std::int32_t>(f.value5), Exact(f.value6), f.value7,
        Exact(f.value8), Exact(f.value9), Exact(f.value10), Exact(f.value11), f.value12, f.version);
}

auto Key(const HatchEntry& e) {
    return std::make_tuple(e.enabled, Exact(e.value));
}

auto Key(const HatchPattern& p) {
    return std::make_tuple(p.color, Exact(p.width), Exact(p.length), Exact(p.height), p.switch1,
                           p.switch2, p.penColors, Exact(p.penWidths), Exact(p.shape), p.penEnabled,
                           p.lineType, p.parametersSet);
}

auto Key(const zopHatch& h) {
    return std::make_tuple(h.version, Key(h.entries[0]), Key(h.entries[1]), Key(h.entries[2]),
                           Key(h.entries[3]), h.flag, Key(h.line), Exact(h.value), Key(h.pattern));
}

auto Key(const zopSnap& s) {
    return std::make_tuple(s.version, s.settings, s.value, s.switches, Exact(s.angle));
}

auto Key(const zopPartList& p) {
    return std::make_tuple(p.version, p.byteA, p.byteB, p.byteC, p.byteD, p.texts, p.byteE,
                           Exact(p.amount), p.text7, p.text8, p.byteF);
}

template <typename T>
void PutAt(std::array<std::uint8_t, 92>& bytes, std::size_t offset, T value) {
    std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

}  // namespace

bool operator==(const LinePattern& a, const LinePattern& b) {
    return Key(a) == Key(b);
}
std::weak_ordering operator<=>(const LinePattern& a, const LinePattern& b) {
    return Key(a) <=> Key(b);
}

zopLine::zopLine(std::uint32_t color, std::uint32_t lineType, float width)
    : color(color), lineType(lineType), width(width) {}

zopLine::zopLine(std::uint8_t flag1) : flag1(flag1) {}

bool operator==(const zopLine& a, const zopLine& b) {
    return Key(a) == Key(b);
}
std::weak_ordering operator<=>(const zopLine& a, const zopLine& b) {
    return Key(a) <=> Key(b);
}

bool operator==(const zopFill& a, const zopFill& b) {
    return Key(a) == Key(b);
}
std::weak_ordering operator<=>(const zopFill& a, const zopFill& b) {
    return Key(a) <=> Key(b);
}

bool operator==(const HatchEntry& a, const HatchEntry& b) {
    return Key(a) == Key(b);
}
std::weak_ordering operator<=>(const HatchEntry& a, const HatchEntry& b) {
    return Key(a) <=> Key(b);
}

bool operator==(const HatchPattern& a, const HatchPattern& b) {
    return Key(a) == Key(b);
}
std::weak_ordering operator<=>(const HatchPattern& a, const HatchPattern& b) {
    return Key(a) <=> Key(b);
}

bool operator==(const zopHatch& a, const zopHatch& b) {
    return Key(a) == Key(b);
}
std::weak_ordering operator<=>(const zopHatch& a, const zopHatch& b) {
    return Key(a) <=> Key(b);
}

bool operator==(const zopLineNFill& a, const zopLineNFill& b) {
    return a.line == b.line && a.fill == b.fill && a.hatch == b.hatch;
}
std::weak_ordering operator<=>(const zopLineNFill& a, const zopLineNFill& b) {
    if (auto c = a.line <=> b.line; c != 0) {
        return c;
    }
    if (auto c = a.fill <=> b.fill; c != 0) {
        return c;
    }
    return a.hatch <=> b.hatch;
}

bool operator==(const zopPoly& a, const zopPoly& b) {
    return a.lineNFill == b.lineNFill && a.version == b.version;
}
std::weak_ordering operator<=>(const zopPoly& a, const zopPoly& b) {
    if (auto c = a.lineNFill <=> b.lineNFill; c != 0) {
        return c;
    }
    return a.version <=> b.version;
}

bool operator==(const zopSnap& a, const zopSnap& b) {
    return Key(a) == Key(b);
}
std::weak_ordering operator<=>(const zopSnap& a, const zopSnap& b) {
    return Key(a) <=> Key(b);
}

std::string LogFont::FaceName() const {
    const auto end = std::find(faceName.begin(), faceName.end(), '\0');
    return std::string(faceName.begin(), end);
}

void LogFont::SetFaceName(const std::string& name) {
    faceName.fill('\0');
    std::size_t length = std::min(name.size(), kFaceNameSize - 1);
    // Never cut a UTF-8 sequence in two.
    if (length < name.size()) {
        while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) {
            --length;
        }
    }
    std::copy_n(name.begin(), length, faceName.begin());
}

std::array<std::uint8_t, 92> zopFont::ComparisonBytes() const {
    std::array<std::uint8_t, 92> bytes{};
    bytes[0] = version;
    PutAt(bytes, 4, logFont.height);
    PutAt(bytes, 8, logFont.width);
    PutAt(bytes, 12, logFont.escapement);
    PutAt(bytes, 16, logFont.orientation);
    PutAt(bytes, 20, logFont.weight);
    bytes[24] = logFont.italic;
    bytes[25] = logFont.underline;
    bytes[26] = logFont.strikeOut;
    bytes[27] = logFont.charSet;
    bytes[28] = logFont.outPrecision;
    bytes[29] = logFont.clipPrecision;
    bytes[30] = logFont.quality;
    bytes[31] = logFont.pitchAndFamily;
    std::memcpy(bytes.data() + 32, logFont.faceName.data(), kFaceNameSize);
    bytes[64] = flagD;
    bytes[65] = flagE;
    PutAt(bytes, 68, scaleX);
    PutAt(bytes, 72, scaleY);
    PutAt(bytes, 76, valueF);
    PutAt(bytes, 80, valueG);
    PutAt(bytes, 84, valueH);
    bytes[88] = flagI;
    return bytes;
}

bool operator==(const zopFont& a, const zopFont& b) {
    return a.ComparisonBytes() == b.ComparisonBytes();
}
std::weak_ordering operator<=>(const zopFont& a, const zopFont& b) {
    return a.ComparisonBytes() <=> b.ComparisonBytes();
}

bool operator==(const zopPartList& a, const zopPartList& b) {
    return Key(a) == Key(b);
}
std::weak_ordering operator<=>(const zopPartList& a, const zopPartList& b) {
    return Key(a) <=> Key(b);
}

}  // namespace persistence
