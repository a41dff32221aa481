#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/resources/background_blob.h"
#include "engine/resources/texture.h"
#include "engine_fixture.h"
#include "platform/base/byte_writer.h"

namespace {

TEST(BackgroundBlob, DefaultSettingsWriteTheBareHeader) {
    BackgroundSettings settings;
    const auto blob = WriteBackgroundBlob(settings, nullptr);
    ASSERT_EQ(blob.size(), 172u);
    EXPECT_EQ(std::memcmp(blob.data(), "ZVBG", 4), 0);
    EXPECT_EQ(blob[4], 172);
    std::uint32_t kind = 0;
    std::memcpy(&kind, blob.data() + 8, 4);
    EXPECT_EQ(kind, 1u);
    float red = 0;
    std::memcpy(&red, blob.data() + 12, 4);
    EXPECT_FLOAT_EQ(red, 26.0f / 255);
    float angle = 0;
    std::memcpy(&angle, blob.data() + 88, 4);
    EXPECT_FLOAT_EQ(angle, 1.0471976f);
    EXPECT_EQ(blob[96], 1);   // option 1
    EXPECT_EQ(blob[115], 0);  // no main image name
    float valueE = 0;
    std::memcpy(&valueE, blob.data() + 102, 4);
    EXPECT_FLOAT_EQ(valueE, 1.0f);
}

// A header of `headerSize` bytes built by hand, then the names.
std::vector<std::uint8_t> HandMade(std::uint32_t headerSize, std::uint32_t images,
                                   const std::vector<std::string>& names, bool mainName) {
    base::ByteWriter w;
    w.Bytes("ZVBG", 4);
    w.U32(headerSize);
    w.U32(3);  // kind
    for (int i = 0; i < 16; ++i) {
        w.F32(0.5f);
    }
    w.U32(images);
    w.F32(1.5f);  // value A
    w.Zeros(12);
    w.U8(0);  // option 1
    w.U8(1);  // option 2
    w.Zeros(16);
    w.U8(1);  // option 3
    w.U8(mainName ? 1 : 0);
    w.U32(7);  // word H
    w.Zeros(headerSize > 120 ? headerSize - 120 : 0);
    std::vector<std::uint8_t> bytes = w.Take();
    bytes.resize(headerSize);
    for (const std::string& name : names) {
        bytes.insert(bytes.end(), name.begin(), name.end());
        bytes.push_back(0);
    }
    return bytes;
}

TEST_F(EngineTest, ImageNamesAreReadBackAndMissingOnesStayEmpty) {
    Texture_* first = nullptr;
    Texture_* third = nullptr;
    ZVCreateTextureFromLoaderData(0xFF, &first, "FIRST.PNG");
    ZVCreateTextureFromLoaderData(0xFF00, &third, "THIRD.PNG");
    BackgroundSettings settings;
    settings.images = {first, nullptr, third};
    std::uint8_t* blob = nullptr;
    std::uint32_t size = 0;
    ASSERT_EQ(ZVBackgroundSettingsToBlob(&settings, &blob, &size, nullptr), base::kOk);
    ASSERT_EQ(size, 172u + 10 + 1 + 10);
    EXPECT_STREQ(reinterpret_cast<const char*>(blob + 172), "FIRST.PNG");
    EXPECT_EQ(blob[182], 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(blob + 183), "THIRD.PNG");

    BackgroundSettings read;
    std::uint32_t consumed = 0;
    ASSERT_TRUE(ZVLoadBackgroundBlob(blob, size, &read, &consumed));
    EXPECT_EQ(consumed, size);
    ASSERT_EQ(read.images.size(), 3u);
    EXPECT_EQ(read.images[0], first);  // the same texture, shared by name
    EXPECT_EQ(read.images[1], nullptr);
    EXPECT_EQ(read.images[2], third);
    ReleaseBackgroundTextures(read);

    // Cut anywhere, the blob is refused with default settings.
    for (std::uint32_t length = 0; length < size; ++length) {
        auto cut = std::make_unique<std::uint8_t[]>(length + 1);
        std::memcpy(cut.get(), blob, length);
        EXPECT_FALSE(ZVLoadBackgroundBlob(cut.get(), length, &read, nullptr)) << length;
        EXPECT_TRUE(read.images.empty());
        EXPECT_EQ(read.kind, 1u);
    }
    ZVFreeString(reinterpret_cast<char**>(&blob));
    ZVReleaseTexture(&first);
    ZVReleaseTexture(&third);
}

// Picture names are stored in Windows-1252 where it holds them and as UTF-8 elsewhere, so two
// Cyrillic names of one length stay two pictures.
TEST_F(EngineTest, PictureNamesOutsideWindows1252KeepTheirOwnTextures) {
    struct Case {
        const char* name;    // as the program holds it, UTF-8
        const char* stored;  // the bytes in the blob
    };
    const Case cases[] = {
        {"GR\xC3\xBCN.PNG", "GR\xFCN.PNG"},
        {"\xD0\xA4\xD0\x9E\xD0\x9D.PNG", "\xD0\xA4\xD0\x9E\xD0\x9D.PNG"},
        {"\xD0\xA4\xD0\x9E\xD0\xA2.PNG", "\xD0\xA4\xD0\x9E\xD0\xA2.PNG"},
    };
    BackgroundSettings settings;
    std::uint32_t colour = 0xFF;
    for (const Case& c : cases) {
        Texture_* texture = nullptr;
        ZVCreateTextureFromLoaderData(colour <<= 4, &texture, c.name);
        settings.images.push_back(texture);
    }
    std::uint8_t* blob = nullptr;
    std::uint32_t size = 0;
    ASSERT_EQ(ZVBackgroundSettingsToBlob(&settings, &blob, &size, nullptr), base::kOk);
    std::uint32_t position = 172;
    for (const Case& c : cases) {
        ASSERT_LT(position, size);
        EXPECT_STREQ(reinterpret_cast<const char*>(blob + position), c.stored);
        position += static_cast<std::uint32_t>(std::strlen(c.stored)) + 1;
    }
    BackgroundSettings read;
    ASSERT_TRUE(ZVLoadBackgroundBlob(blob, size, &read, nullptr));
    ASSERT_EQ(read.images.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(read.images[i], settings.images[i]) << cases[i].name;
    }
    ReleaseBackgroundTextures(read);
    ZVFreeString(reinterpret_cast<char**>(&blob));
    ReleaseBackgroundTextures(settings);
}

TEST_F(EngineTest, AnOlderShorterHeaderKeepsTheLaterFieldsAtTheirDefaults) {
    const auto blob = HandMade(120, 1, {""}, false);
    BackgroundSettings read;
    std::uint32_t consumed = 0;
    ASSERT_TRUE(ZVLoadBackgroundBlob(blob.data(), static_cast<std::uint32_t>(blob.size()), &read,
                                     &consumed));
    EXPECT_EQ(consumed, 121u);
    EXPECT_EQ(read.kind, 3u);
    EXPECT_FLOAT_EQ(read.heightFactor, 1.5f);
    EXPECT_EQ(read.fieldOfViewFit, 1);
    EXPECT_EQ(read.stretched, 0);  // beyond the short header
    EXPECT_EQ(read.wordH, 0u);
    ASSERT_EQ(read.images.size(), 1u);
    EXPECT_EQ(read.images[0], nullptr);

    // A count that the bytes cannot hold is refused before anything is made.
    const auto lying = HandMade(172, 0x7FFFFFFF, {"A"}, false);
    EXPECT_FALSE(ZVLoadBackgroundBlob(lying.data(), static_cast<std::uint32_t>(lying.size()), &read,
                                      nullptr));
    const auto full = HandMade(172, 0, {}, false);
    ASSERT_TRUE(ZVLoadBackgroundBlob(full.data(), 172, &read, nullptr));
    EXPECT_EQ(read.stretched, 1);
    EXPECT_EQ(read.wordH, 7u);
}

TEST(BackgroundSettings, ValuesAndRecordsFillTheBlock) {
    float a = 2, b = 1, c = 0;
    EXPECT_FLOAT_EQ(ComputeSettingsValue(&a, &b, &c), 2.0f);
    EXPECT_FLOAT_EQ(a, 1.0f);
    EXPECT_FLOAT_EQ(b, 0.5f);
    a = b = c = 0.5f;
    EXPECT_FLOAT_EQ(ComputeSettingsValue(&a, &b, &c), 1.0f);
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_FLOAT_EQ(ComputeSettingsValue(nullptr, &b, &c), 0.0f);

    std::vector<std::uint8_t> record(96, 0);
    BackgroundSettings settings;
    EXPECT_EQ(ZVFillSettingsBlock(record.data(), 95, &settings), base::kFail);
    const std::uint32_t kind = 4;
    std::memcpy(record.data(), &kind, 4);
    const float colour[] = {2.0f, 1.0f, 0.0f};
    std::memcpy(record.data() + 4, colour, sizeof colour);
    ASSERT_EQ(ZVFillSettingsBlock(record.data(), 96, &settings), base::kOk);
    EXPECT_EQ(settings.kind, 1004u);
    EXPECT_EQ(settings.stretched, 1);
    EXPECT_EQ(settings.colour1, (ColourF{1.0f, 0.5f, 0.0f, 1.0f}));
}

}  // namespace
