#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/resources/texture.h"
#include "engine/resources/texture_sources.h"
#include "engine_fixture.h"
#include "platform/base/byte_writer.h"
#include "platform/gfx/device.h"
#include "platform/image/codec.h"

namespace {

std::vector<std::uint8_t> Png(const image::Bitmap& bitmap) {
    auto encoded = image::Encode(bitmap, image::ImageFormat::Png);
    return encoded ? *encoded : std::vector<std::uint8_t>{};
}

// Level 0 of a texture as 0xAARRGGBB, for A8R8G8B8 textures.
image::Argb Texel(Texture_* texture, int x, int y) {
    image::Bitmap image;
    EXPECT_EQ(ZVGetTextureImage(texture, &image), base::kOk);
    return image.empty() ? 0 : image.at(x, y);
}

// A 2 x 2 8-bit bitmap file, bottom-up as the format stores it: its first row (the bottom one)
// is palette entry 1, the second (the top one) entry 2.
std::vector<std::uint8_t> EightBitBmp() {
    base::ByteWriter w;
    w.Bytes("BM", 2);
    w.U32(14 + 40 + 256 * 4 + 8);
    w.U32(0);
    w.U32(14 + 40 + 256 * 4);
    w.U32(40);
    w.I32(2);
    w.I32(2);
    w.U16(1);
    w.U16(8);
    w.U32(0);
    w.U32(8);
    w.U32(2835);
    w.U32(2835);
    w.U32(256);
    w.U32(0);
    for (int i = 0; i < 256; ++i) {
        w.U32(i == 1 ? 0x000000FF : i == 2 ? 0x0000FF00 : 0);  // blue, green
    }
    w.Bytes(std::vector<std::uint8_t>{1, 1, 0, 0, 2, 2, 0, 0});
    return w.Take();
}

TEST_F(EngineTest, AColourTextureIsOneOpaqueTexelSharedByName) {
    Texture_* green = nullptr;
    ASSERT_EQ(ZVCreateTextureFromLoaderData(0x0000FF00, &green, "GREEN"), base::kOk);
    EXPECT_EQ(Texel(green, 0, 0), 0xFF00FF00u);
    Texture_* again = nullptr;
    ASSERT_EQ(ZVCreateTextureFromLoaderData(0x000000FF, &again, "green"), base::kOk);
    EXPECT_EQ(again, green);
    EXPECT_EQ(green->refCount(), 2);
    ZVReleaseTexture(&again);
    ZVReleaseTexture(&green);
    EXPECT_EQ(ZVCreateTextureFromLoaderData(0, nullptr, nullptr), base::kInvalidArg);
}

TEST_F(EngineTest, OpaqueBlackIsColourKeyedAndTransparencyIgnoresTheKey) {
    image::Bitmap bitmap(2, 1);
    bitmap.at(0, 0) = 0xFF000000;  // the colour key
    bitmap.at(1, 0) = 0xFF000001;  // one bit off: keeps its alpha
    const auto png = Png(bitmap);
    Texture_* texture = nullptr;
    ASSERT_EQ(ZVCreateTextureFromMemory(png.data(), static_cast<std::uint32_t>(png.size()), nullptr,
                                        &texture, nullptr),
              base::kOk);
    std::uint32_t width = 0, height = 0;
    EXPECT_EQ(ZVGetTextureSize(texture, &width, &height), base::kOk);
    EXPECT_EQ(width, 2u);
    EXPECT_EQ(height, 1u);
    EXPECT_EQ(texture->mainTexture()->LevelCount(), 2u);  // a full chain
    EXPECT_EQ(Texel(texture, 0, 0), 0xFE000000u);
    EXPECT_EQ(Texel(texture, 1, 0), 0xFF000001u);
    std::uint8_t alpha = 1;
    EXPECT_EQ(ZVTextureHasAlpha(texture, &alpha), base::kOk);
    EXPECT_EQ(alpha, 0);
    ZVReleaseTexture(&texture);

    bitmap.at(1, 0) = 0xFD102030;  // alpha 253: really transparent
    const std::uint32_t pixels[] = {bitmap.at(0, 0), bitmap.at(1, 0)};
    ASSERT_EQ(ZVCreateTextureFromPixels(pixels, nullptr, 2, 1, nullptr, &texture, "PIXELS"),
              base::kOk);
    EXPECT_EQ(ZVTextureHasAlpha(texture, &alpha), base::kOk);
    EXPECT_EQ(alpha, 1);
    ZVReleaseTexture(&texture);

    const std::uint8_t garbage[] = {1, 2, 3, 4};
    EXPECT_EQ(ZVCreateTextureFromMemory(garbage, 4, nullptr, &texture, nullptr), base::kFail);
    EXPECT_EQ(texture, nullptr);
}

// A colour key of 0 keys nothing: a bitmap's transparent and opaque black stay as they are, and
// so do raw pixels given that key.
TEST_F(EngineTest, AColourKeyOfZeroKeysNothing) {
    image::Bitmap bitmap(2, 1);
    bitmap.at(0, 0) = 0x00000000;
    bitmap.at(1, 0) = 0xFF000000;
    Texture_* texture = nullptr;
    ASSERT_EQ(ZVCreateTextureFromBitmap(&bitmap, nullptr, &texture, nullptr), base::kOk);
    EXPECT_EQ(Texel(texture, 0, 0), 0x00000000u);
    EXPECT_EQ(Texel(texture, 1, 0), 0xFF000000u);
    ZVReleaseTexture(&texture);

    TextureLoadParams unkeyed;
    unkeyed.colourKey = 0;
    const std::uint32_t pixels[] = {bitmap.at(0, 0), bitmap.at(1, 0)};
    ASSERT_EQ(ZVCreateTextureFromPixels(pixels, nullptr, 2, 1, &unkeyed, &texture, nullptr),
              base::kOk);
    EXPECT_EQ(Texel(texture, 0, 0), 0x00000000u);
    EXPECT_EQ(Texel(texture, 1, 0), 0xFF000000u);
    ZVReleaseTexture(&texture);
}

TEST_F(EngineTest, TheAverageColourReadsTheSmallestLevel) {
    TextureLoadParams params;
    params.format = static_cast<std::uint32_t>(gfx::Format::X8R8G8B8);
    const std::uint32_t pixel = 0xFFFF0033;
    Texture_* texture = nullptr;
    ASSERT_EQ(ZVCreateTextureFromPixels(&pixel, nullptr, 1, 1, &params, &texture, nullptr),
              base::kOk);
    const ColourF average = texture->GetAverageColor();
    EXPECT_FLOAT_EQ(average.r, 1.0f);
    EXPECT_FLOAT_EQ(average.g, 0.0f);
    EXPECT_FLOAT_EQ(average.b, 0.2f);
    EXPECT_FLOAT_EQ(average.a, 0.0f);
    ZVReleaseTexture(&texture);
}

TEST_F(EngineTest, OnlyEightBitBitmapsComeOutUpsideDown) {
    const auto bmp = EightBitBmp();
    Texture_* plain = nullptr;
    Texture_* flipped = nullptr;
    const auto size = static_cast<std::uint32_t>(bmp.size());
    ASSERT_EQ(ZVCreateTextureFromMemory(bmp.data(), size, nullptr, &plain, nullptr), base::kOk);
    ASSERT_EQ(ZVCreateTextureFromImageMemory(bmp.data(), size, nullptr, &flipped, nullptr),
              base::kOk);
    EXPECT_EQ(Texel(plain, 0, 0) & 0xFFFFFF, 0x00FF00u);  // the palette applied, top row green
    EXPECT_EQ(Texel(flipped, 0, 0) & 0xFFFFFF, 0x0000FFu);
    std::uint8_t flag = 0;
    ZVGetTextureFlag(flipped, &flag);
    EXPECT_EQ(flag, 1);
    ZVReleaseTexture(&plain);
    ZVReleaseTexture(&flipped);
}

TEST_F(EngineTest, AFileIsReadOnceAndSharedByName) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("zr_tex_" + std::to_string(getpid()));
    fs::create_directories(folder);
    const auto png = Png(image::Bitmap(3, 2, 0xFF336699));
    std::ofstream(folder / "wood.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    ASSERT_EQ(ZVSetTextureDirectory(folder.string().c_str(), 0), base::kOk);

    Texture_* first = nullptr;
    ASSERT_EQ(ZVCreateTextureFromFile("WOOD.PNG", nullptr, &first), base::kOk);
    fs::remove(folder / "wood.png");  // a second read would fail now
    Texture_* second = nullptr;
    ASSERT_EQ(ZVCreateTextureFromFile("wood.png", nullptr, &second), base::kOk);
    EXPECT_EQ(second, first);
    char* name = nullptr;
    EXPECT_EQ(ZVGetPartSourceName(first, &name), base::kOk);
    EXPECT_NE(std::string(name).find(">WOOD.PNG"), std::string::npos) << name;
    ZVFreeString(&name);
    ZVReleaseTexture(&second);
    ZVReleaseTexture(&first);
    // Released, it waits in the cache: the same name still finds it without the file.
    ASSERT_EQ(ZVCreateTextureFromFile("WOOD.PNG", nullptr, &first), base::kOk);
    ZVReleaseTexture(&first);

    EXPECT_EQ(ZVCreateTextureFromFile(" ", nullptr, &first), base::kFail);
    EXPECT_EQ(ZVCreateTextureFromFile("MISSING.PNG", nullptr, &first), base::kFail);
    EXPECT_EQ(first, nullptr);
    fs::remove_all(folder);
}

TEST_F(EngineTest, TheLoadingObjectsDirectoryIsSearchedUntilItIsCleared) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("zr_beside_" + std::to_string(getpid()));
    fs::create_directories(folder / "obj");
    const auto png = Png(image::Bitmap(2, 2, 0xFF808080));
    for (const char* file : {"stone.png", "brick.png"}) {
        std::ofstream(folder / "obj" / file, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()),
                   static_cast<std::streamsize>(png.size()));
    }
    ASSERT_EQ(ZVSetTextureDirectory(folder.string().c_str(), 0), base::kOk);

    Texture_* texture = nullptr;
    EXPECT_EQ(ZVCreateTextureFromFile("MAPS\\STONE.PNG", nullptr, &texture), base::kFail);
    // Set in lower case: stored upper-cased, still found through the resolver.
    SetTextureLoaderPath((folder / "obj").string().c_str());
    EXPECT_EQ(ZVCreateTextureFromFile("MAPS\\STONE.PNG", nullptr, &texture), base::kOk);
    ZVReleaseTexture(&texture);
    SetTextureLoaderPath(nullptr);
    EXPECT_EQ(ZVCreateTextureFromFile("BRICK.PNG", nullptr, &texture), base::kFail);
    EXPECT_EQ(texture, nullptr);
    fs::remove_all(folder);
}

TEST_F(EngineTest, ABumpMapIsMadeOnceAndHoldsItsSource) {
    const std::uint32_t pixels[] = {0xFF000000, 0xFF000080, 0xFF0000FF, 0xFF000010};
    Texture_* source = nullptr;
    ASSERT_EQ(ZVCreateTextureFromPixels(pixels, nullptr, 2, 2, nullptr, &source, nullptr),
              base::kOk);
    Texture_* bump = nullptr;
    Texture_* again = nullptr;
    ASSERT_EQ(ZVCreateBumpMapTexture(source, &bump, 60), base::kOk);
    ASSERT_EQ(ZVCreateBumpMapTexture(source, &again, 60), base::kOk);
    EXPECT_EQ(again, bump);
    EXPECT_EQ(bump->refCount(), 2);
    EXPECT_EQ(source->refCount(), 2);
    gfx::LockedRect locked;
    ASSERT_EQ(bump->mainTexture()->LockRect(0, &locked, nullptr, gfx::lock::kReadOnly), base::kOk);
    // Texel (0, 0): left and right neighbours are both texel (1, 0) (blue 0x80), so du = 0;
    // above and below are both texel (0, 1) (blue 0xFF), so dv = 0.
    const auto* texel = static_cast<const std::uint8_t*>(locked.bits);
    EXPECT_EQ(texel[0], 0);
    EXPECT_EQ(texel[1], 0);
    bump->mainTexture()->UnlockRect(0);
    ZVReleaseTexture(&again);
    ZVReleaseTexture(&bump);  // the last reference: the source loses the bump map's reference
    EXPECT_EQ(source->refCount(), 1);
    EXPECT_EQ(source->bumpCompanion, nullptr);
    EXPECT_EQ(ZVCreateBumpMapTexture(source, &bump, 21), base::kInvalidArg);
    ZVReleaseTexture(&source);
}

TEST_F(EngineTest, TheLightImagesAreMadeOnceWithTheirFullLength) {
    LoadFlareTexture();
    LoadGlowTexture();
    ASSERT_EQ(root().flareImages.size(), 3u);
    ASSERT_EQ(root().glowImages.size(), 4u);
    Texture_* first = root().glowImages[0];
    LoadGlowTexture();
    EXPECT_EQ(root().glowImages[0], first);
    for (Texture_* image : root().glowImages) {
        ASSERT_NE(image, nullptr);
        // A soft spot: white, opaque in the middle, clear at the corner.
        EXPECT_GT(Texel(image, 64, 64) >> 24, 240u);
        EXPECT_EQ(Texel(image, 0, 0) >> 24, 0u);
    }
}

}  // namespace
