#include "persistence/style_maps.h"

#include <cctype>
#include <charconv>
#include <string>

#include "persistence/loader_interface.h"
#include "persistence/saver_interface.h"
#include "persistence/string_table.h"

namespace persistence {
namespace {

std::uint8_t Bit(std::uint32_t word, int bit) {
    return static_cast<std::uint8_t>((word >> bit) & 1u);
}
std::uint32_t BitIf(bool set, int bit) {
    return set ? (1u << bit) : 0u;
}

std::uint32_t TextId(IzoSaver& saver, const std::string& text) {
    return saver.GetStringID(text);
}
std::string Text(IzoLoader& loader, std::uint32_t id) {
    return std::string(loader.GetStringById(id).value_or(""));
}

template <std::size_t N>
void PutFloats(base::ByteWriter& out, const std::array<float, N>& values) {
    for (const float v : values) {
        out.F32(v);
    }
}
template <std::size_t N>
void GetFloats(base::ByteReader& in, std::array<float, N>& values) {
    for (float& v : values) {
        v = in.F32();
    }
}
void PutWords(base::ByteWriter& out, const std::array<std::uint32_t, 4>& values) {
    for (const std::uint32_t v : values) {
        out.U32(v);
    }
}
void GetWords(base::ByteReader& in, std::array<std::uint32_t, 4>& values) {
    for (std::uint32_t& v : values) {
        v = in.U32();
    }
}
// Enabled bytes are stored as 1.0 or 0.0.
void PutEnabled(base::ByteWriter& out, const std::array<std::uint8_t, 4>& enabled) {
    for (const std::uint8_t e : enabled) {
        out.F32(e != 0 ? 1.0f : 0.0f);
    }
}
void GetEnabled(base::ByteReader& in, std::array<std::uint8_t, 4>& enabled) {
    for (std::uint8_t& e : enabled) {
        e = in.F32() != 0.0f ? 1 : 0;
    }
}

template <std::size_t N, typename WriteFn>
std::array<std::uint8_t, N> StoredBytes(WriteFn write) {
    base::ByteWriter out;
    write(out);
    std::array<std::uint8_t, N> bytes{};
    std::copy_n(out.bytes().begin(), std::min(N, out.size()), bytes.begin());
    return bytes;
}

void WriteFillFixedPart(const zopFill& fill, base::ByteWriter& out) {
    out.U8(fill.version);
    out.Zeros(3);
    out.U32(fill.kind);
    out.U32(fill.color);
    out.U32(fill.secondValue);
    out.U32(fill.value5);
    out.F32(fill.value6);
    out.U32(fill.value7);
    out.F32(fill.value8);
    out.F32(fill.value9);
    out.F32(fill.value10);
    out.F32(fill.value11);
    out.U32(fill.value12);
}

void WriteHatchPattern(const HatchPattern& p, base::ByteWriter& out) {
    out.U32(0);
    out.U32(p.color);
    out.F32(p.width);
    out.F32(p.length);
    out.F32(p.height);
    out.U8(p.switch1);
    out.U8(p.switch2);
    out.Zeros(2);
    PutWords(out, p.penColors);
    PutFloats(out, p.penWidths);
    PutFloats(out, p.shape);
    PutEnabled(out, p.penEnabled);
    out.U32(p.lineType);
    out.U32(p.parametersSet);
}

HatchPattern ReadHatchPattern(base::ByteReader& in) {
    HatchPattern p;
    in.U32();
    p.color = in.U32();
    p.width = in.F32();
    p.length = in.F32();
    p.height = in.F32();
    p.switch1 = in.U8();
    p.switch2 = in.U8();
    in.Skip(2);
    GetWords(in, p.penColors);
    GetFloats(in, p.penWidths);
    GetFloats(in, p.shape);
    GetEnabled(in, p.penEnabled);
    p.lineType = in.U32();
    p.parametersSet = in.U32();
    return p;
}

void WriteHatch(const zopHatch& hatch, std::uint16_t lineId, base::ByteWriter& out) {
    std::uint32_t bits = BitIf(hatch.flag != 0, 4);
    for (int i = 0; i < 4; ++i) {
        bits |= BitIf(hatch.entries[i].enabled != 0, i);
    }
    out.U32(bits);
    for (const auto& entry : hatch.entries) {
        out.F32(entry.value);
    }
    out.U16(lineId);
    out.U16(0);
    out.F32(hatch.value);
    WriteHatchPattern(hatch.pattern, out);
}

}  // namespace

std::array<std::uint8_t, zopLineST::kSize> zopLineST::DefaultStored() {
    return {};
}

void zopLineST::Write(IzoSaver&, const zopLine& line, base::ByteWriter& out) {
    const std::uint32_t dashType = line.lineType < kFirstPatternedLineType ? line.lineType : 0;
    const std::uint32_t packed = BitIf(line.flag1 != 0, 0) | BitIf(line.flag2 != 0, 1) |
                                 BitIf(line.flag3 != 0, 2) | (dashType & 0xFu) << 8 |
                                 (line.startCap & 0xFFu) << 12 | (line.endCap & 0xFFu) << 20 |
                                 (line.lineJoin & 0x3u) << 28 | (line.penAlignment & 0x1u) << 30;
    const LinePattern& p = line.pattern;
    out.U32(packed);
    out.U32(line.color);
    out.F32(line.width);
    out.F32(p.length);
    out.F32(p.height);
    out.U32(p.singlePen != 0 ? 1 : 0);
    PutWords(out, p.penColors);
    PutFloats(out, p.penWidths);
    PutFloats(out, p.shape);
    PutEnabled(out, p.penEnabled);
    out.U32(line.lineType);
    out.U32(p.parametersSet);
}

zopLine zopLineST::Read(IzoLoader&, base::ByteReader& in) {
    zopLine line;
    const std::uint32_t packed = in.U32();
    line.flag1 = Bit(packed, 0);
    line.flag2 = Bit(packed, 1);
    line.flag3 = Bit(packed, 2);
    line.lineType = (packed >> 8) & 0xFu;
    line.startCap = (packed >> 12) & 0xFFu;
    line.endCap = (packed >> 20) & 0xFFu;
    line.lineJoin = (packed >> 28) & 0x3u;
    line.penAlignment = (packed >> 30) & 0x1u;
    line.color = in.U32();
    line.width = in.F32();
    LinePattern& p = line.pattern;
    p.length = in.F32();
    p.height = in.F32();
    p.singlePen = in.U32() != 0 ? 1 : 0;
    GetWords(in, p.penColors);
    GetFloats(in, p.penWidths);
    GetFloats(in, p.shape);
    GetEnabled(in, p.penEnabled);
    // The packed word holds only dash types; a patterned type is in the full word.
    if (const std::uint32_t fullType = in.U32(); fullType >= kFirstPatternedLineType) {
        line.lineType = fullType;
    }
    p.parametersSet = static_cast<std::uint8_t>(in.U32());
    return line;
}

std::array<std::uint8_t, zopFillST::kSize> zopFillST::DefaultStored() {
    return StoredBytes<kSize>([](base::ByteWriter& out) {
        WriteFillFixedPart(zopFill{}, out);
        out.U32(kNoStringId);
        out.U8(0);  // flag C
        out.U8(1);  // flag A
        out.U8(0);  // flag B
        out.U8(0);
    });
}

void zopFillST::Write(IzoSaver& saver, const zopFill& fill, base::ByteWriter& out) {
    WriteFillFixedPart(fill, out);
    out.U32(TextId(saver, fill.name));
    out.U8(fill.flagC);
    out.U8(fill.flagA);
    out.U8(fill.flagB);
    out.U8(0);
}

zopFill zopFillST::Read(IzoLoader& loader, base::ByteReader& in) {
    zopFill fill;
    fill.version = in.U8();
    in.Skip(3);
    fill.kind = in.U32();
    fill.color = in.U32();
    fill.secondValue = in.U32();
    fill.value5 = in.U32();
    fill.value6 = in.F32();
    fill.value7 = in.U32();
    fill.value8 = in.F32();
    fill.value9 = in.F32();
    fill.value10 = in.F32();
    fill.value11 = in.F32();
    fill.value12 = in.U32();
    fill.name = Text(loader, in.U32());
    fill.flagC = in.U8();
    fill.flagA = in.U8() != 0 ? 1 : 0;
    fill.flagB = in.U8() != 0 ? 1 : 0;
    return fill;
}

std::array<std::uint8_t, zopHatchST::kSize> zopHatchST::DefaultStored() {
    return StoredBytes<kSize>([](base::ByteWriter& out) { WriteHatch(zopHatch{}, 0, out); });
}

void zopHatchST::Write(IzoSaver& saver, const zopHatch& hatch, base::ByteWriter& out) {
    WriteHatch(hatch, saver.GetLineID(hatch.line), out);
}

zopHatch zopHatchST::Read(IzoLoader& loader, base::ByteReader& in) {
    zopHatch hatch;
    const std::uint32_t bits = in.U32();
    for (int i = 0; i < 4; ++i) {
        hatch.entries[i].enabled = Bit(bits, i);
    }
    hatch.flag = Bit(bits, 4);
    for (auto& entry : hatch.entries) {
        entry.value = in.F32();
    }
    hatch.line = loader.GetLine(in.U16());
    in.U16();
    hatch.value = in.F32();
    hatch.pattern = ReadHatchPattern(in);
    return hatch;
}

void zopLineNFillST::Write(IzoSaver& saver, const zopLineNFill& record, base::ByteWriter& out) {
    out.U16(saver.GetLineID(record.line));
    out.U16(saver.GetFillID(record.fill));
    out.U16(saver.GetHatchID(record.hatch));
}

zopLineNFill zopLineNFillST::Read(IzoLoader& loader, base::ByteReader& in) {
    zopLineNFill record;
    record.line = loader.GetLine(in.U16());
    record.fill = loader.GetFill(in.U16());
    record.hatch = loader.GetHatch(in.U16());
    return record;
}

void zopPolyST::Write(IzoSaver& saver, const zopPoly& poly, base::ByteWriter& out) {
    out.U16(saver.GetLineNFillID(poly.lineNFill));
    out.U8(poly.lineNFill.line.flag2);
    out.U8(0);
}

zopPoly zopPolyST::Read(IzoLoader& loader, base::ByteReader& in) {
    zopPoly poly;
    poly.lineNFill = loader.GetLineNFill(in.U16());
    poly.lineNFill.line.flag2 = in.U8();
    return poly;
}

void zopSnapST::Write(IzoSaver&, const zopSnap& snap, base::ByteWriter& out) {
    out.U8(snap.version);
    out.Zeros(3);
    out.Bytes(snap.settings.data(), snap.settings.size());
    out.U32(snap.value);
    out.Bytes(snap.switches.data(), snap.switches.size());
    out.F32(snap.angle);
}

zopSnap zopSnapST::Read(IzoLoader&, base::ByteReader& in) {
    zopSnap snap;
    snap.version = in.U8();
    in.Skip(3);
    in.CopyTo(snap.settings.data(), snap.settings.size());
    snap.value = in.U32();
    in.CopyTo(snap.switches.data(), snap.switches.size());
    snap.angle = in.F32();
    return snap;
}

void zopFontST::Write(IzoSaver& saver, const zopFont& font, base::ByteWriter& out) {
    const LogFont& lf = font.logFont;
    out.U32(BitIf(lf.weight >= kBoldWeight, 0) | BitIf(lf.italic != 0, 1) |
            BitIf(lf.underline != 0, 2) | BitIf(lf.strikeOut != 0, 3) | BitIf(font.flagD != 0, 4) |
            BitIf(font.flagE != 0, 5) | BitIf(font.flagI != 0, 6));
    out.U32(TextId(saver, lf.FaceName()));
    out.F32(font.valueF);
    out.F32(font.valueG);
    out.F32(font.scaleX);
    out.F32(font.scaleY);
    out.U32(font.valueH);
}

zopFont zopFontST::Read(IzoLoader& loader, base::ByteReader& in) {
    const std::uint32_t bits = in.U32();
    const std::uint32_t faceNameId = in.U32();
    const float valueF = in.F32();
    const float valueG = in.F32();
    const float scaleX = in.F32();
    const float scaleY = in.F32();
    const std::uint32_t valueH = in.U32();

    zopFont font(valueG, valueH, valueF);
    font.logFont.SetFaceName(Text(loader, faceNameId));
    font.logFont.weight = Bit(bits, 0) != 0 ? kBoldWeight : kNormalWeight;
    font.logFont.italic = Bit(bits, 1);
    font.logFont.underline = Bit(bits, 2);
    font.logFont.strikeOut = Bit(bits, 3);
    font.flagD = Bit(bits, 4);
    font.flagE = Bit(bits, 5);
    font.flagI = Bit(bits, 6);
    font.scaleX = scaleX;
    font.scaleY = scaleY;
    return font;
}

void zopPartListST::Write(IzoSaver& saver, const zopPartList& partList, base::ByteWriter& out) {
    out.U8(partList.byteA);
    out.U8(partList.byteB);
    out.Zeros(2);
    for (const auto& text : partList.texts) {
        out.U32(TextId(saver, text));
    }
    out.U8(partList.byteC);
    out.U8(partList.byteF);
    out.U8(partList.byteD == 0 ? 1 : 0);
    out.U8(0);
    out.U8(partList.byteE);
    out.Zeros(3);
    out.U32(TextId(saver, FormatPartListAmount(partList.amount)));
    out.U32(TextId(saver, partList.text7));
    out.U32(TextId(saver, partList.text8));
}

zopPartList zopPartListST::Read(IzoLoader& loader, base::ByteReader& in) {
    zopPartList partList;
    partList.byteA = in.U8();
    partList.byteB = in.U8();
    in.Skip(2);
    for (auto& text : partList.texts) {
        text = Text(loader, in.U32());
    }
    partList.byteC = in.U8();
    partList.byteF = in.U8();
    partList.byteD = in.U8() == 0 ? 1 : 0;
    in.Skip(1);
    partList.byteE = in.U8();
    in.Skip(3);
    partList.amount = ParsePartListAmount(Text(loader, in.U32()));
    partList.text7 = Text(loader, in.U32());
    partList.text8 = Text(loader, in.U32());
    return partList;
}

std::string FormatPartListAmount(double amount) {
    if (amount == 0) {
        return {};
    }
    // Six decimals, as "%f" writes them in the C locale.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, amount, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

double ParsePartListAmount(std::string_view text) {
    // Leading blanks and a sign are accepted, and parsing stops at the first other character.
    std::size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) {
        ++start;
    }
    bool negative = false;
    if (start < text.size() && (text[start] == '+' || text[start] == '-')) {
        negative = text[start] == '-';
        ++start;
    }
    if (start < text.size() && (text[start] == '+' || text[start] == '-')) {
        return 0;
    }
    double value = 0;
    const auto result = std::from_chars(text.data() + start, text.data() + text.size(), value);
    if (result.ec != std::errc{}) {
        return 0;
    }
    return negative ? -value : value;
}

}  // namespace persistence
