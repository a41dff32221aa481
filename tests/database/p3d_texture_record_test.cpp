#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "database/p3d/texture_record.h"
#include "platform/base/byte_writer.h"
#include "platform/image/codec.h"
#include "platform/image/jpeg2000.h"

namespace database::p3d {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Noise over a gradient: hard for PNG, easy for lossy JPEG-2000.
image::Bitmap NoisyImage(int width, int height, std::uint8_t alpha = 255) {
    image::Bitmap bitmap(width, height);
    std::uint32_t state = 7;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            state = state * 1103515245u + 12345u;
            const int noise = static_cast<int>(state >> 27);
            const auto value = static_cast<std::uint8_t>((x * 3 + y * 2 + noise) & 0xFF);
            bitmap.at(x, y) =
                image::MakeArgb(x % 2 ? alpha : 255, value, static_cast<std::uint8_t>(255 - value),
                                static_cast<std::uint8_t>(y * 4));
        }
    }
    return bitmap;
}

TEST(TextureRecord, DecodesByHandAndRefusesBadNames) {
    base::ByteWriter good;
    good.U32(kTextureWriteProtected);
    good.U32(7);
    good.Bytes("a\xE9.png", 7);  // Windows-1252 e-acute, with its NUL
    good.Bytes(Bytes{0x89, 'P', 'N', 'G'});
    auto record = DecodeTextureRecord(good.bytes(), true);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->flags, kTextureWriteProtected);
    EXPECT_EQ(record->name, "a\xC3\xA9.png");
    EXPECT_EQ(Bytes(record->image.begin(), record->image.end()), (Bytes{0x89, 'P', 'N', 'G'}));

    base::ByteWriter encoded;
    EncodeTextureRecord(encoded, kTextureWriteProtected, record->name, record->image);
    EXPECT_EQ(encoded.bytes(), good.bytes());

    // A name Windows-1252 cannot hold is written as its UTF-8, so that two of one length stay
    // two textures instead of both becoming "?.png".
    for (const std::string name : {"\xD0\xB0.png", "\xD0\xB1.png"}) {
        base::ByteWriter cyrillic;
        EncodeTextureRecord(cyrillic, 0, name, Bytes{1});
        const auto back = DecodeTextureRecord(cyrillic.bytes(), true);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->name, name);
    }

    // The older layout has no flags word.
    auto old = DecodeTextureRecord(std::span(good.bytes()).subspan(4), false);
    ASSERT_TRUE(old);
    EXPECT_EQ(old->flags, 0u);
    EXPECT_EQ(old->name, record->name);

    struct Case {
        const char* what;
        std::uint32_t length;
        Bytes name;
    };
    const Case bad[] = {
        {"empty length", 0, {}},
        {"past the record", 40, {'a', 0}},
        {"no NUL", 2, {'a', 'b'}},
    };
    for (const Case& c : bad) {
        base::ByteWriter out;
        out.U32(0);
        out.U32(c.length);
        out.Bytes(c.name);
        EXPECT_FALSE(DecodeTextureRecord(out.bytes(), true)) << c.what;
    }
}

TEST(TextureRecord, ChoosesAmongPngJpeg2000AndTheSourceFile) {
    const image::Bitmap noisy = NoisyImage(64, 64);
    auto png = image::Encode(noisy, image::ImageFormat::Png);
    ASSERT_TRUE(png);

    // Lossy JPEG-2000 wins by far on a noisy picture.
    const Bytes lossy = ChooseTextureImage({&noisy}, kDefaultTextureQuality);
    EXPECT_EQ(image::SniffFormat(lossy), image::ImageFormat::Jpeg2000CodeStream);
    EXPECT_LT(lossy.size() * 1.125, png->size());

    // A side of 23 pixels never gives JPEG-2000; 24 does.
    const image::Bitmap narrow = NoisyImage(23, 500);
    EXPECT_EQ(image::SniffFormat(ChooseTextureImage({&narrow}, kDefaultTextureQuality)),
              image::ImageFormat::Png);
    const image::Bitmap justWide = NoisyImage(24, 500);
    EXPECT_EQ(image::SniffFormat(ChooseTextureImage({&justWide}, kDefaultTextureQuality)),
              image::ImageFormat::Jpeg2000CodeStream);

    // Textures of the item tables and those with transparent pixels are not stored lossy.
    TextureImageSource itemTable{&noisy};
    itemTable.itemTableTexture = true;
    EXPECT_EQ(image::SniffFormat(ChooseTextureImage(itemTable, kDefaultTextureQuality)),
              image::ImageFormat::Png);

    // Source bytes up to an eighth larger than the best re-encoding are preferred.
    Bytes source(lossy.size() * 9 / 8, 0xAB);
    EXPECT_EQ(ChooseTextureImage({&noisy, false, false, source}, kDefaultTextureQuality), source);
    source.resize(lossy.size() * 9 / 8 + 2);
    EXPECT_EQ(ChooseTextureImage({&noisy, false, false, source}, kDefaultTextureQuality), lossy);

    // Without pixels only the source bytes are left.
    const image::Bitmap none;
    EXPECT_EQ(ChooseTextureImage({&none, false, false, source}, 1.0f), source);
    EXPECT_TRUE(ChooseTextureImage({&none}, 1.0f).empty());
}

TEST(TextureRecord, TransparentPixelsSurviveLosslessJpeg2000) {
    // Smooth enough that the code stream beats PNG.
    image::Bitmap smooth(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            smooth.at(x, y) = image::MakeArgb(90, static_cast<std::uint8_t>(x * 4),
                                              static_cast<std::uint8_t>(x * 2 + y),
                                              static_cast<std::uint8_t>(y * 4));
        }
    }
    TextureImageSource source{&smooth};
    source.hasTransparentPixels = true;
    EXPECT_EQ(image::SniffFormat(ChooseTextureImage(source, kDefaultTextureQuality)),
              image::ImageFormat::Png);

    const Bytes exact = ChooseTextureImage(source, 1.0f);
    auto decoded = image::Decode(exact);
    ASSERT_TRUE(decoded);
    if (decoded->format == image::ImageFormat::Jpeg2000CodeStream) {
        auto info = image::ReadJpeg2000Info(exact);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->components, 4);
    }
    EXPECT_EQ(decoded->bitmap.pixels, smooth.pixels);
}

}  // namespace
}  // namespace database::p3d
