#include "platform/image/tga.h"

#include <gtest/gtest.h>

#include "platform/base/byte_writer.h"
#include "platform/image/colours.h"

namespace image {
namespace {

using namespace image::testing;

void WriteHeader(base::ByteWriter& out, std::uint8_t type, int width, int height, int bits,
                 std::uint8_t descriptor, std::uint16_t mapLength = 0, std::uint8_t mapBits = 0) {
    out.U8(0);
    out.U8(mapLength > 0 ? 1 : 0);
    out.U8(type);
    out.U16(0);
    out.U16(mapLength);
    out.U8(mapBits);
    out.U16(0);
    out.U16(0);
    out.U16(static_cast<std::uint16_t>(width));
    out.U16(static_cast<std::uint16_t>(height));
    out.U8(static_cast<std::uint8_t>(bits));
    out.U8(descriptor);
}

TEST(Tga, ReadsRunLengthRowsFromTheBottom) {
    // 24-bit, 3 x 2, origin bottom left: the first pixels are the bottom row.
    base::ByteWriter out;
    WriteHeader(out, 10, 3, 2, 24, 0);
    const std::uint8_t packets[] = {
        0x82, 0x00, 0x00, 0xFF,                    // run of 3 red: the bottom row
        0x01, 0xFF, 0x00, 0x00,                    // two literal pixels: blue, green
        0x00, 0xFF, 0x00, 0x80, 0x10, 0x20, 0x30,  // one more
    };
    out.Bytes(packets, sizeof packets);
    Result<DecodedImage> decoded = DecodeTga(out.bytes());
    ASSERT_TRUE(decoded) << decoded.error();
    const Bitmap& b = decoded->bitmap;
    EXPECT_EQ(b.at(0, 1), kRed);
    EXPECT_EQ(b.at(2, 1), kRed);
    EXPECT_EQ(b.at(0, 0), kBlue);
    EXPECT_EQ(b.at(1, 0), MakeArgb(255, 0, 255, 0));
    EXPECT_EQ(b.at(2, 0), MakeArgb(255, 0x30, 0x20, 0x10));

    // One byte short of the last packet.
    std::vector<std::uint8_t> truncated = out.bytes();
    truncated.pop_back();
    EXPECT_FALSE(DecodeTga(truncated));
}

TEST(Tga, KeepsTheColourMapAndReadsRightToLeft) {
    base::ByteWriter out;
    WriteHeader(out, 1, 2, 1, 8, 0x10 | 0x20, 2, 24);
    out.U8(0xFF);  // entry 0: blue
    out.U8(0);
    out.U8(0);
    out.U8(0);  // entry 1: red
    out.U8(0);
    out.U8(0xFF);
    out.U8(0);  // stored first, drawn rightmost
    out.U8(1);
    Result<DecodedImage> decoded = DecodeTga(out.bytes(), {.keepPalette = true});
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->bitmap.at(0, 0), kRed);
    EXPECT_EQ(decoded->bitmap.at(1, 0), kBlue);
    ASSERT_TRUE(decoded->indexed);
    EXPECT_EQ(decoded->indexed->indices, (std::vector<std::uint8_t>{1, 0}));
    EXPECT_EQ(decoded->indexed->palette, (std::vector<Argb>{kBlue, kRed}));
}

TEST(Tga, AlphaOf32BitPixels) {
    // Declared alpha bits, undeclared but present, and undeclared and all zero.
    const struct {
        std::uint8_t descriptor;
        std::uint8_t alpha;
        std::uint8_t expected;
    } cases[] = {{0x28, 0x40, 0x40}, {0x20, 0x40, 0x40}, {0x20, 0x00, 0xFF}, {0x28, 0x00, 0x00}};
    for (const auto& c : cases) {
        base::ByteWriter out;
        WriteHeader(out, 2, 1, 1, 32, c.descriptor);
        out.U8(1);
        out.U8(2);
        out.U8(3);
        out.U8(c.alpha);
        Result<DecodedImage> decoded = DecodeTga(out.bytes());
        ASSERT_TRUE(decoded) << decoded.error();
        EXPECT_EQ(decoded->bitmap.at(0, 0), MakeArgb(c.expected, 3, 2, 1))
            << int{c.descriptor} << " " << int{c.alpha};
    }
}

TEST(Tga, WritesTopDownWithAlphaAndRefusesImpossibleHeaders) {
    Bitmap bitmap(2, 1);
    bitmap.at(0, 0) = MakeArgb(0x7F, 1, 2, 3);
    bitmap.at(1, 0) = kBlue;
    const std::vector<std::uint8_t> bytes = EncodeTga(bitmap);
    ASSERT_EQ(bytes.size(), 18u + 8);
    EXPECT_EQ(bytes[2], 2);
    EXPECT_EQ(bytes[16], 32);
    EXPECT_EQ(bytes[17], 0x28);
    EXPECT_EQ(bytes[18], 3);  // blue, green, red, alpha
    EXPECT_EQ(bytes[21], 0x7F);
    EXPECT_TRUE(LooksLikeTga(bytes));

    struct Case {
        const char* what;
        std::size_t offset;
        std::uint8_t value;
    } cases[] = {
        {"image type", 2, 4},  {"colour map type", 1, 2},    {"depth", 16, 12},
        {"zero width", 12, 0}, {"mapped without map", 2, 1},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bad = bytes;
        bad[c.offset] = c.value;
        if (c.offset == 12) {
            bad[13] = 0;
        }
        EXPECT_FALSE(LooksLikeTga(bad)) << c.what;
        EXPECT_FALSE(DecodeTga(bad)) << c.what;
    }
}

}  // namespace
}  // namespace image
