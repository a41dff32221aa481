#include "platform/image/bmp.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/base/byte_reader.h"
#include "platform/base/byte_writer.h"
#include "platform/image/colours.h"

namespace image {
namespace {

using namespace image::testing;

// A file header and a 40-byte info header, as written by hand from the format's tables.
void WriteHeaders(base::ByteWriter& out, std::uint32_t pixelOffset, int width, int height, int bits,
                  std::uint32_t compression, std::uint32_t coloursUsed = 0) {
    out.U8('B');
    out.U8('M');
    out.U32(0);  // file size: left 0 as some writers do
    out.U32(0);
    out.U32(pixelOffset);
    out.U32(40);
    out.I32(width);
    out.I32(height);
    out.U16(1);
    out.U16(static_cast<std::uint16_t>(bits));
    out.U32(compression);
    out.U32(0);
    out.U32(2835);  // 72 dots per inch
    out.U32(2835);
    out.U32(coloursUsed);
    out.U32(0);
}

void WritePaletteEntry(base::ByteWriter& out, Argb colour) {
    out.U8(BlueOf(colour));
    out.U8(GreenOf(colour));
    out.U8(RedOf(colour));
    out.U8(0);
}

Bitmap DecodeOk(const std::vector<std::uint8_t>& bytes, const DecodeOptions& options = {}) {
    Result<DecodedImage> decoded = DecodeBmp(bytes, options);
    EXPECT_TRUE(decoded) << decoded.error();
    return decoded ? decoded->bitmap : Bitmap{};
}

TEST(Bmp, Reads32BitAlphaFromAVersion4HeaderWithMasks) {
    // 2 x 2, bottom-up: the first stored row is the bottom one.
    base::ByteWriter out;
    out.U8('B');
    out.U8('M');
    out.U32(122 + 16);
    out.U32(0);
    out.U32(122);
    out.U32(108);
    out.I32(2);
    out.I32(2);
    out.U16(1);
    out.U16(32);
    out.U32(3);
    out.Zeros(20);
    out.U32(0x00FF0000);
    out.U32(0x0000FF00);
    out.U32(0x000000FF);
    out.U32(0xFF000000);
    out.Zeros(108 - 56);
    const std::uint8_t pixels[] = {
        0x00, 0x00, 0xFF, 0x80,  // bottom left: red, half transparent
        0x00, 0xFF, 0x00, 0x00,  // bottom right: green, fully transparent
        0xFF, 0x00, 0x00, 0xFF,  // top left: opaque blue
        0x10, 0x20, 0x30, 0x01,  // top right
    };
    out.Bytes(pixels, sizeof pixels);

    const Bitmap bitmap = DecodeOk(out.bytes());
    ASSERT_EQ(bitmap.width, 2);
    ASSERT_EQ(bitmap.height, 2);
    EXPECT_EQ(bitmap.at(0, 0), kBlue);
    EXPECT_EQ(bitmap.at(1, 0), MakeArgb(0x01, 0x30, 0x20, 0x10));
    EXPECT_EQ(bitmap.at(0, 1), MakeArgb(0x80, 255, 0, 0));
    EXPECT_EQ(bitmap.at(1, 1), MakeArgb(0, 0, 255, 0));
}

TEST(Bmp, Plain32BitFilesUseTheFourthByteUnlessItIsAlwaysZero) {
    for (const std::uint8_t alpha : {std::uint8_t{0}, std::uint8_t{0x40}}) {
        base::ByteWriter out;
        WriteHeaders(out, 54, 2, -1, 32, 0);
        const std::uint8_t pixels[] = {0x30, 0x20, 0x10, alpha, 0xFF, 0xFF, 0xFF, 0x00};
        out.Bytes(pixels, sizeof pixels);
        const Bitmap bitmap = DecodeOk(out.bytes());
        ASSERT_EQ(bitmap.pixels.size(), 2u);
        const std::uint8_t expected = alpha == 0 ? 255 : alpha;
        EXPECT_EQ(bitmap.at(0, 0), MakeArgb(expected, 0x10, 0x20, 0x30));
        EXPECT_EQ(AlphaOf(bitmap.at(1, 0)), alpha == 0 ? 255 : 0);
    }
}

TEST(Bmp, ReadsPaddedRowsOfEveryDepth) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases;
    {
        // 24 bits, 1 x 2 bottom-up: each 3-byte row is padded to 4.
        base::ByteWriter out;
        WriteHeaders(out, 54, 1, 2, 24, 0);
        const std::uint8_t rows[] = {0xFF, 0, 0, 0, 0, 0, 0xFF, 0};  // blue, then red
        out.Bytes(rows, sizeof rows);
        cases.push_back({"24-bit", out.Take()});
    }
    {
        // 16 bits, 5-5-5: red 0x7C00, blue 0x001F, top-down.
        base::ByteWriter out;
        WriteHeaders(out, 54, 1, -2, 16, 0);
        out.U16(0x7C00);
        out.U16(0);
        out.U16(0x001F);
        out.U16(0);
        cases.push_back({"16-bit", out.Take()});
    }
    {
        // 8 bits with a two-colour palette; rows of one index padded to 4 bytes.
        base::ByteWriter out;
        WriteHeaders(out, 54 + 8, 1, -2, 8, 0, 2);
        WritePaletteEntry(out, kRed);
        WritePaletteEntry(out, kBlue);
        const std::uint8_t rows[] = {0, 0, 0, 0, 1, 0, 0, 0};
        out.Bytes(rows, sizeof rows);
        cases.push_back({"8-bit", out.Take()});
    }
    {
        // 1 bit: the highest bit is the leftmost pixel.
        base::ByteWriter out;
        WriteHeaders(out, 54 + 8, 1, -2, 1, 0);
        WritePaletteEntry(out, kRed);
        WritePaletteEntry(out, kBlue);
        const std::uint8_t rows[] = {0x00, 0, 0, 0, 0x80, 0, 0, 0};
        out.Bytes(rows, sizeof rows);
        cases.push_back({"1-bit", out.Take()});
    }
    for (const Case& c : cases) {
        const Bitmap bitmap = DecodeOk(c.bytes);
        ASSERT_EQ(bitmap.pixels.size(), 2u) << c.what;
        EXPECT_EQ(bitmap.at(0, 0), kRed) << c.what;
        EXPECT_EQ(bitmap.at(0, 1), kBlue) << c.what;
    }
}

TEST(Bmp, KeepsThePaletteAndExpandsRunLengths) {
    // 4-bit run-length, 5 x 2 bottom-up: bottom row a run of 5 alternating 1, 2; top row
    // literal 3, 0, 3 followed by a run of 2 of index 1.
    base::ByteWriter out;
    WriteHeaders(out, 54 + 16, 5, 2, 4, 2, 4);
    for (const Argb c : {kWhite, kRed, kGreen, kBlue}) {
        WritePaletteEntry(out, c);
    }
    const std::uint8_t data[] = {
        5, 0x12, 0,    0,              // run, end of line
        0, 3,    0x30, 0x30, 2, 0x11,  // literal of 3 (2 bytes, word-aligned), run of 2
        0, 1,                          // end of image
    };
    out.Bytes(data, sizeof data);

    Result<DecodedImage> decoded = DecodeBmp(out.bytes(), {.keepPalette = true});
    ASSERT_TRUE(decoded) << decoded.error();
    ASSERT_TRUE(decoded->indexed);
    const std::vector<std::uint8_t> expected = {3, 0, 3, 1, 1, 1, 2, 1, 2, 1};
    EXPECT_EQ(decoded->indexed->indices, expected);
    EXPECT_EQ(decoded->indexed->palette, (std::vector<Argb>{kWhite, kRed, kGreen, kBlue}));
    EXPECT_EQ(decoded->bitmap.at(0, 0), kBlue);
    EXPECT_EQ(decoded->bitmap.at(1, 1), kGreen);
    EXPECT_NEAR(decoded->dpiX, 72, 0.01);
    EXPECT_FALSE(DecodeBmp(out.bytes())->indexed);
}

TEST(Bmp, WritesTheThreeLayoutsFieldByField) {
    Bitmap bitmap(3, 2);
    bitmap.at(0, 0) = MakeArgb(0x80, 1, 2, 3);
    bitmap.at(2, 1) = kBlue;

    {
        const std::vector<std::uint8_t> bytes = EncodeBmp(bitmap);
        base::ByteReader r(bytes);
        EXPECT_EQ(r.U16(), 0x4D42);
        EXPECT_EQ(r.U32(), 122u + 24);
        EXPECT_EQ(r.U32(), 0u);
        EXPECT_EQ(r.U32(), 122u);
        EXPECT_EQ(r.U32(), 108u);
        EXPECT_EQ(r.I32(), 3);
        EXPECT_EQ(r.I32(), -2);
        EXPECT_EQ(r.U16(), 1);
        EXPECT_EQ(r.U16(), 32);
        EXPECT_EQ(r.U32(), 3u);
        r.Seek(54);
        EXPECT_EQ(r.U32(), 0x00FF0000u);
        EXPECT_EQ(r.U32(), 0x0000FF00u);
        EXPECT_EQ(r.U32(), 0x000000FFu);
        EXPECT_EQ(r.U32(), 0xFF000000u);
        r.Seek(122);
        EXPECT_EQ(r.U32(), bitmap.at(0, 0));
        EXPECT_EQ(bytes.size(), 146u);
        EXPECT_EQ(DecodeOk(bytes).pixels, bitmap.pixels);
    }
    {
        const std::vector<std::uint8_t> bytes =
            EncodeBmp(bitmap, {.layout = BmpLayout::Plain32, .bottomUp = true});
        base::ByteReader r(bytes);
        r.Seek(2);
        EXPECT_EQ(r.U32(), 54u + 24);
        r.Seek(10);
        EXPECT_EQ(r.U32(), 54u);
        EXPECT_EQ(r.U32(), 40u);
        r.Seek(22);
        EXPECT_EQ(r.I32(), 2);
        r.Seek(30);
        EXPECT_EQ(r.U32(), 0u);
        EXPECT_EQ(r.U32(), 24u);
        r.Seek(54);
        EXPECT_EQ(r.U32(), 0u);  // bottom row first
        r.Seek(54 + 8);
        EXPECT_EQ(r.U32(), kBlue);
        EXPECT_EQ(DecodeOk(bytes).pixels, bitmap.pixels);
    }
    {
        const IndexedImage indexed{5, 2, {0, 1, 2, 1, 0, 2, 2, 2, 2, 2}, {kRed, kGreen, kBlue}};
        const std::vector<std::uint8_t> bytes = EncodeBmp8(indexed);
        ASSERT_EQ(bytes.size(), 1078u + 16);
        base::ByteReader r(bytes);
        r.Seek(10);
        EXPECT_EQ(r.U32(), 1078u);
        r.Seek(22);
        EXPECT_EQ(r.I32(), -2);
        EXPECT_EQ(r.U16(), 1);
        EXPECT_EQ(r.U16(), 8);
        r.Seek(54 + 4);
        EXPECT_EQ(r.U32(), 0x0000FF00u);  // green, reserved byte 0
        EXPECT_EQ(bytes[1078 + 5], 0);    // padding
        EXPECT_EQ(bytes[1078 + 8], 2);
        Result<DecodedImage> decoded = DecodeBmp(bytes, {.keepPalette = true});
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->indexed->indices, indexed.indices);
        EXPECT_EQ(decoded->bitmap.at(1, 0), kGreen);
    }
}

TEST(Bmp, RefusesMalformedHeaders) {
    const auto valid = [] {
        base::ByteWriter out;
        WriteHeaders(out, 54, 1, 1, 24, 0);
        out.U32(0);
        return out.Take();
    }();
    ASSERT_TRUE(DecodeBmp(valid));
    struct Case {
        const char* what;
        std::size_t offset;
        std::uint32_t value;
    } cases[] = {
        {"header size", 14, 41'000},
        {"zero width", 18, 0},
        {"negative width", 18, 0xFFFFFFFF},
        {"huge height", 22, 0x7FFFFFFF},
        {"most negative height", 22, 0x80000000},
        {"bit depth", 28, 7},
        {"compression", 30, 4},
        {"run-length with 24 bits", 30, 1},
        {"pixel offset past the end", 10, 1'000'000},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = valid;
        if (c.offset == 28) {
            bytes[28] = static_cast<std::uint8_t>(c.value);
        } else {
            std::memcpy(bytes.data() + c.offset, &c.value, 4);
        }
        Result<DecodedImage> decoded = DecodeBmp(bytes);
        EXPECT_FALSE(decoded) << c.what;
        EXPECT_NE(decoded.error().find("Bitmap file"), std::string::npos) << c.what;
    }
}

}  // namespace
}  // namespace image
