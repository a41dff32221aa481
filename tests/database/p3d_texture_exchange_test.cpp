#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "database/p3d/texture_exchange.h"
#include "engine/engine_fixture.h"
#include "platform/base/file.h"
#include "platform/image/codec.h"
#include "platform/image/jpeg2000.h"

namespace database::p3d {
namespace {

using Bytes = std::vector<std::uint8_t>;

image::Bitmap Pattern(int width, int height, std::uint8_t alpha) {
    image::Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bitmap.at(x, y) = image::MakeArgb(x % 3 ? 255 : alpha, static_cast<std::uint8_t>(x + 1),
                                              static_cast<std::uint8_t>(y * 3),
                                              static_cast<std::uint8_t>((x ^ y) * 5));
        }
    }
    return bitmap;
}

image::Bitmap PixelsOf(Texture_* texture) {
    image::Bitmap bitmap;
    EXPECT_EQ(ZVGetTextureImage(texture, &bitmap), base::kOk);
    return bitmap;
}

class TextureExchangeTest : public EngineTest {};

TEST_F(TextureExchangeTest, EmbeddedImagesBecomeTexturesUnlessTheNameIsKnown) {
    const image::Bitmap pattern = Pattern(32, 32, 255);
    auto png = image::Encode(pattern, image::ImageFormat::Png);
    auto j2k = image::EncodeJpeg2000(pattern, image::Jpeg2000Encoding::Lossless());
    ASSERT_TRUE(png && j2k);

    for (const Bytes* embedded : {&*png, &*j2k}) {
        const std::string name =
            embedded == &*png ? "embedded_only_png.png" : "embedded_only_code_stream.j2k";
        Texture_* texture = CreateTextureFromRecord({kTextureWriteProtected, name, *embedded});
        ASSERT_NE(texture, nullptr) << name;
        EXPECT_EQ(PixelsOf(texture).pixels, pattern.pixels) << name;
        std::uint8_t writeProtected = 0;
        ZVGetTextureWriteProtect(texture, &writeProtected);
        EXPECT_EQ(writeProtected, 1) << name;
        ZVReleaseTexture(&texture);
    }

    // A file of that name on the texture search path wins over the embedded bytes.
    const auto folder = std::filesystem::path(::testing::TempDir()) / "p3d_known_by_name";
    std::filesystem::create_directories(folder);
    auto small = image::Encode(Pattern(16, 16, 255), image::ImageFormat::Png);
    ASSERT_TRUE(small && base::WriteFileAtomically(folder / "known_by_name.png", *small));
    ZVSetTextureDirectory(folder.string().c_str(), 0);
    Texture_* texture = CreateTextureFromRecord({0, "known_by_name.png", *png});
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(PixelsOf(texture).width, 16);
    ZVReleaseTexture(&texture);
    ZVSetTextureDirectory(nullptr, 0);
    std::filesystem::remove_all(folder);

    EXPECT_EQ(CreateTextureFromRecord({0, "nowhere_at_all.png", Bytes{1, 2, 3}}), nullptr);
}

TEST_F(TextureExchangeTest, RecordsCarryPixelsAndProtectionAndAskAboutOversizeTextures) {
    const image::Bitmap pattern = Pattern(40, 40, 100);  // with transparent pixels
    Texture_* texture = nullptr;
    ASSERT_EQ(ZVCreateTextureFromBitmap(&pattern, nullptr, &texture, "written.png"), base::kOk);
    ZVSetTextureWriteProtect(texture, 1);

    TextureWriteOptions options;
    auto data = TextureRecordFromEngine(texture, "{stored}\\written.png", false, options);
    ASSERT_TRUE(data);
    auto record = DecodeTextureRecord(*data, true);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->name, "{stored}\\written.png");
    EXPECT_EQ(record->flags, kTextureWriteProtected);
    auto decoded = image::Decode(record->image);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->bitmap.pixels, pattern.pixels);  // transparency kept exactly

    // Beyond the limits the caller is asked; a refusal refuses the record.
    int asked = 0;
    options.limits.maxWidth = 39;
    options.confirmOversize = [&](const std::string& name, std::uint32_t width,
                                  std::uint32_t height, std::uint32_t) {
        ++asked;
        EXPECT_EQ(name, "big.png");
        EXPECT_EQ(width, 40u);
        EXPECT_EQ(height, 40u);
        return asked == 1;
    };
    EXPECT_TRUE(TextureRecordFromEngine(texture, "big.png", false, options));
    EXPECT_FALSE(TextureRecordFromEngine(texture, "big.png", false, options));
    EXPECT_EQ(asked, 2);
    options.confirmOversize = nullptr;
    EXPECT_TRUE(TextureRecordFromEngine(texture, "big.png", false, options));
    ZVReleaseTexture(&texture);
}

}  // namespace
}  // namespace database::p3d
