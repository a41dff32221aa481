#pragma once
// The stored forms of the 2D style records and their id maps (chunks 2 to 9).
//
// Texts inside records are stored as string ids, and records that contain other records store
// those as 16-bit ids of the other maps; so a hatch enters its line into the line map when it
// is written, and the line map must be loaded before the hatch map.

#include <array>
#include <cstdint>

#include "persistence/id_map.h"
#include "persistence/style_records.h"

namespace persistence {

// 104 bytes: a packed word (flags 1 to 3 in bits 0 to 2, a dash line type in bits 8 to 11,
// start cap in 12 to 19, end cap in 20 to 27, join in 28 and 29, alignment in 30), colour,
// width, the pattern block, the full line type and the parameters-set word.
struct zopLineST {
    static constexpr std::uint32_t kSize = 104;
    static constexpr ShorterRecords kShorter = ShorterRecords::Padded;
    static std::array<std::uint8_t, kSize> DefaultStored();
    static void Write(IzoSaver& saver, const zopLine& line, base::ByteWriter& out);
    static zopLine Read(IzoLoader& loader, base::ByteReader& in);
};

// 56 bytes: the first twelve words of the fill (version byte and zeroed padding first), the
// name's string id, then flags C, A and B and a zero byte.
struct zopFillST {
    static constexpr std::uint32_t kSize = 56;
    static constexpr ShorterRecords kShorter = ShorterRecords::Padded;
    static std::array<std::uint8_t, kSize> DefaultStored();
    static void Write(IzoSaver& saver, const zopFill& fill, base::ByteWriter& out);
    static zopFill Read(IzoLoader& loader, base::ByteReader& in);
};

// 132 bytes: the entries' enabled bits and the flag, the entries' values, the line's id,
// the value, and the pattern block in the layout of a stored line.
struct zopHatchST {
    static constexpr std::uint32_t kSize = 132;
    static constexpr ShorterRecords kShorter = ShorterRecords::Padded;
    static std::array<std::uint8_t, kSize> DefaultStored();
    static void Write(IzoSaver& saver, const zopHatch& hatch, base::ByteWriter& out);
    static zopHatch Read(IzoLoader& loader, base::ByteReader& in);
};

// 6 bytes: the ids of the line, the fill and the hatch.
struct zopLineNFillST {
    static constexpr std::uint32_t kSize = 6;
    static constexpr ShorterRecords kShorter = ShorterRecords::Skipped;
    static void Write(IzoSaver& saver, const zopLineNFill& record, base::ByteWriter& out);
    static zopLineNFill Read(IzoLoader& loader, base::ByteReader& in);
};

// 4 bytes: the id of the line-and-fill record, flag 2 of its line, a zero byte.
struct zopPolyST {
    static constexpr std::uint32_t kSize = 4;
    static constexpr ShorterRecords kShorter = ShorterRecords::Skipped;
    static void Write(IzoSaver& saver, const zopPoly& poly, base::ByteWriter& out);
    static zopPoly Read(IzoLoader& loader, base::ByteReader& in);
};

// 20 bytes, the fields at 0, 4, 8, 12 and 16 with zeroed padding.
struct zopSnapST {
    static constexpr std::uint32_t kSize = 20;
    static constexpr ShorterRecords kShorter = ShorterRecords::Skipped;
    static void Write(IzoSaver& saver, const zopSnap& snap, base::ByteWriter& out);
    static zopSnap Read(IzoLoader& loader, base::ByteReader& in);
};

// 28 bytes: style bits (bold, italic, underline, strike-out, flags D, E and I), the face
// name's string id, values F and G, the two scales and value H. Only the weight class (700 or
// 400) survives of the weight.
struct zopFontST {
    static constexpr std::uint32_t kSize = 28;
    static constexpr ShorterRecords kShorter = ShorterRecords::Skipped;
    static void Write(IzoSaver& saver, const zopFont& font, base::ByteWriter& out);
    static zopFont Read(IzoLoader& loader, base::ByteReader& in);
};

// 48 bytes: bytes a and b, the string ids of texts 1 to 6, bytes c and f, the inverse of byte
// d, byte e, the amount as text ("%f" in the C locale; 0 as the empty text), texts 7 and 8.
struct zopPartListST {
    static constexpr std::uint32_t kSize = 48;
    static constexpr ShorterRecords kShorter = ShorterRecords::Padded;
    static std::array<std::uint8_t, kSize> DefaultStored() { return {}; }
    static void Write(IzoSaver& saver, const zopPartList& partList, base::ByteWriter& out);
    static zopPartList Read(IzoLoader& loader, base::ByteReader& in);
};

using CzopLineID = CObjToID<zopLine, zopLineST>;
using CzopFillID = CObjToID<zopFill, zopFillST>;
using CzopHatchID = CObjToID<zopHatch, zopHatchST>;
using CzopLineNFillID = CObjToID<zopLineNFill, zopLineNFillST>;
using CzopPolyID = CObjToID<zopPoly, zopPolyST>;
using CzopSnapID = CObjToID<zopSnap, zopSnapST>;
using CzopFontID = CObjToID<zopFont, zopFontST>;
using CzopPartListID = CObjToID<zopPartList, zopPartListST>;

// The style maps of one saver or loader.
struct StyleIdMaps {
    CzopSnapID snaps;
    CzopPartListID partLists;
    CzopLineID lines;
    CzopFillID fills;
    CzopHatchID hatches;
    CzopFontID fonts;
    CzopLineNFillID lineNFills;
    CzopPolyID polys;
};

// The amount of a part list as it is stored, and back; both ignore the user's locale.
std::string FormatPartListAmount(double amount);
double ParsePartListAmount(std::string_view text);

}  // namespace persistence
