#include "platform/image/gif.h"

#include <gtest/gtest.h>

#include "platform/base/byte_writer.h"
#include "platform/image/colours.h"

namespace image {
namespace {

using namespace image::testing;

struct Frame {
    int left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    std::vector<std::uint8_t> lzw;  // minimum code size 2
};

// A file with a four-colour global table (red, green, blue, white) and one image.
std::vector<std::uint8_t> Gif(int screenWidth, int screenHeight, const Frame& frame,
                              int transparentIndex = -1) {
    base::ByteWriter out;
    out.Bytes("GIF89a", 6);
    out.U16(static_cast<std::uint16_t>(screenWidth));
    out.U16(static_cast<std::uint16_t>(screenHeight));
    out.U8(0x80 | 0x01);  // global table of 4 entries
    out.U16(0);
    for (const Argb c : {kRed, kGreen, kBlue, kWhite}) {
        out.U8(RedOf(c));
        out.U8(GreenOf(c));
        out.U8(BlueOf(c));
    }
    if (transparentIndex >= 0) {
        const std::uint8_t control[] = {
            0x21, 0xF9, 4, 1, 0, 0, static_cast<std::uint8_t>(transparentIndex), 0};
        out.Bytes(control, sizeof control);
    }
    out.U8(0x2C);
    out.U16(static_cast<std::uint16_t>(frame.left));
    out.U16(static_cast<std::uint16_t>(frame.top));
    out.U16(static_cast<std::uint16_t>(frame.width));
    out.U16(static_cast<std::uint16_t>(frame.height));
    out.U8(frame.interlaced ? 0x40 : 0);
    out.U8(2);
    out.U8(static_cast<std::uint8_t>(frame.lzw.size()));
    out.Bytes(frame.lzw);
    out.U8(0);
    out.U8(0x3B);
    return out.Take();
}

// Codes of 3 bits that never grow the table: a clear code before every index, then the end.
std::vector<std::uint8_t> ClearBeforeEach(const std::vector<std::uint8_t>& indices) {
    std::vector<std::uint8_t> bytes;
    std::uint32_t buffer = 0;
    int held = 0;
    auto put = [&](std::uint32_t code) {
        buffer |= code << held;
        held += 3;
        while (held >= 8) {
            bytes.push_back(static_cast<std::uint8_t>(buffer));
            buffer >>= 8;
            held -= 8;
        }
    };
    for (const std::uint8_t index : indices) {
        put(4);
        put(index);
    }
    put(5);
    if (held > 0) {
        bytes.push_back(static_cast<std::uint8_t>(buffer));
    }
    return bytes;
}

TEST(Gif, ExpandsCodesThatGrowTheTable) {
    // Seven zeros and a one: clear, 0, 6, 7 (each a code not yet in the table), then 0, 1 and
    // the end at 4 bits, because the table has reached 8 entries.
    const std::vector<std::uint8_t> bytes = Gif(8, 1, {0, 0, 8, 1, false, {0x84, 0x0F, 0x51}});
    Result<DecodedImage> decoded = DecodeGif(bytes, {.keepPalette = true});
    ASSERT_TRUE(decoded) << decoded.error();
    ASSERT_TRUE(decoded->indexed);
    EXPECT_EQ(decoded->indexed->indices, (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(decoded->bitmap.at(6, 0), kRed);
    EXPECT_EQ(decoded->bitmap.at(7, 0), kGreen);
    EXPECT_EQ(decoded->indexed->palette, (std::vector<Argb>{kRed, kGreen, kBlue, kWhite}));
}

TEST(Gif, PlacesInterlacedRowsAndTheFrameOnTheScreen) {
    // Rows stored in the order 0, 4, 2, 1, 3; each row's index is its row number mod 4.
    const Frame interlaced{0, 0, 1, 5, true, ClearBeforeEach({0, 0, 2, 1, 3})};
    Result<DecodedImage> decoded = DecodeGif(Gif(1, 5, interlaced), {.keepPalette = true});
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->indexed->indices, (std::vector<std::uint8_t>{0, 1, 2, 3, 0}));

    // A 2 x 1 frame at (1, 1) of a 4 x 3 screen; index 1 is transparent.
    const Frame small{1, 1, 2, 1, false, ClearBeforeEach({2, 1})};
    decoded = DecodeGif(Gif(4, 3, small, 1), {.keepPalette = true});
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->bitmap.width, 4);
    EXPECT_EQ(decoded->bitmap.at(1, 1), kBlue);
    EXPECT_EQ(decoded->bitmap.at(2, 1), kGreen & 0x00FFFFFF);
    EXPECT_EQ(decoded->bitmap.at(0, 0), kGreen & 0x00FFFFFF);
    EXPECT_EQ(decoded->indexed->indices[0], 1);
    EXPECT_EQ(decoded->indexed->palette[1], kGreen & 0x00FFFFFF);

    // Without a transparent index the uncovered area is cleared all the same.
    decoded = DecodeGif(Gif(4, 3, small));
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->bitmap.at(3, 2), 0u);
    EXPECT_EQ(decoded->bitmap.at(2, 1), kGreen);
}

TEST(Gif, RefusesBrokenFiles) {
    const Frame frame{0, 0, 2, 1, false, ClearBeforeEach({1, 2})};
    const std::vector<std::uint8_t> valid = Gif(2, 1, frame);
    ASSERT_TRUE(DecodeGif(valid));
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"too few pixels", Gif(2, 2, {0, 0, 2, 2, false, ClearBeforeEach({1, 2})})},
        {"a code past the table", Gif(2, 1, {0, 0, 2, 1, false, {0xCC, 0x01}})},
        {"a first code that is not an index", Gif(2, 1, {0, 0, 2, 1, false, {0x34, 0x00}})},
        {"no image", {valid.begin(), valid.begin() + 25}},
        {"cut inside the image", {valid.begin(), valid.end() - 4}},
        {"cut inside the colour table", {valid.begin(), valid.begin() + 16}},
        {"a huge frame", Gif(2, 1, {0, 0, 65535, 65535, false, ClearBeforeEach({1})})},
        {"a large frame with a few codes", Gif(4000, 4000, {0, 0, 4000, 4000, false, {0x4C}})},
    };
    std::vector<std::uint8_t> zeroSize = valid;
    zeroSize[30] = 0;  // frame width
    zeroSize[31] = 0;
    cases.push_back({"an empty frame", zeroSize});
    std::vector<std::uint8_t> badCodeSize = valid;
    badCodeSize[35] = 9;
    cases.push_back({"a code size above 8", badCodeSize});
    for (const Case& c : cases) {
        Result<DecodedImage> decoded = DecodeGif(c.bytes);
        EXPECT_FALSE(decoded) << c.what;
        EXPECT_EQ(decoded.error().rfind("GIF image: ", 0), 0u) << c.what;
    }
}

}  // namespace
}  // namespace image
