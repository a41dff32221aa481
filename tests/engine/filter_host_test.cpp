#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/resources/filter_host.h"
#include "engine/zv_api.h"

namespace {

struct Progress {
    std::vector<float> seen;
    bool stopAfterFirst = false;
};
Progress* g_progress = nullptr;

bool RecordProgress(float value, std::uint32_t cookie) {
    EXPECT_EQ(cookie, 77u);
    g_progress->seen.push_back(value);
    return !(g_progress->stopAfterFirst && g_progress->seen.size() > 1);
}

TEST(FilterHost, ATiledPluginThatInvertsPlaneZeroChangesOnlyThatByte) {
    PSFilter_* filter = nullptr;
    char* category = nullptr;
    char* name = nullptr;
    std::int32_t status = 99;
    ASSERT_EQ(ZVLoadImageFilter(ZR_TEST_FILTER, &category, &name, &filter, &status), base::kOk);
    EXPECT_EQ(status, 0);
    EXPECT_STREQ(category, "Test");
    EXPECT_STREQ(name, "Invert red");
    ZVFreeImageFilterNames(&category, &name);
    EXPECT_EQ(category, nullptr);

    // 40 x 24 pixels in rows padded to 44 pixels: tiles of 16 cross the edges.
    const std::uint32_t width = 40, height = 24, rowBytes = 44 * 4;
    std::vector<std::uint8_t> image(height * rowBytes);
    for (std::size_t i = 0; i < image.size(); ++i) {
        image[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    Progress progress;
    g_progress = &progress;
    std::uint8_t* result = nullptr;
    std::int32_t pluginResult = -5;
    ASSERT_EQ(ZVApplyImageFilter(filter, 0, RecordProgress, 77, image.data(), width, height,
                                 rowBytes, &result, &pluginResult),
              base::kOk);
    EXPECT_EQ(pluginResult, 0);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < rowBytes; ++x) {
            const std::size_t i = y * rowBytes + x;
            const bool red = x < width * 4 && x % 4 == 2;
            ASSERT_EQ(result[i], red ? 255 - image[i] : image[i]) << x << ", " << y;
        }
    }
    // Each of the 3 x 2 tiles reports its progress and then asks whether to stop.
    EXPECT_EQ(progress.seen.size(), 12u);
    EXPECT_FLOAT_EQ(progress.seen.back(), 5.0f / 6.0f);
    ZVFreeArray(&result);

    // A stop asked for by the progress callback ends the run with the plug-in's error.
    progress = {};
    progress.stopAfterFirst = true;
    EXPECT_EQ(ZVApplyImageFilter(filter, 1, RecordProgress, 77, image.data(), width, height,
                                 rowBytes, &result, &pluginResult),
              base::kFail);
    EXPECT_EQ(pluginResult, -128);
    ZVFreeArray(&result);

    EXPECT_EQ(ZVApplyImageFilter(filter, 0, nullptr, 0, image.data(), 0, height, rowBytes, &result,
                                 nullptr),
              base::kInvalidArg);
    ZVReleaseImageFilter(&filter);
    EXPECT_EQ(filter, nullptr);
    g_progress = nullptr;
}

TEST(FilterHost, LibrariesWithoutAUsableFilterAreRefused) {
    PSFilter_* filter = nullptr;
    std::int32_t status = 0;
    EXPECT_EQ(ZVLoadImageFilter("/nonexistent/filter.so", nullptr, nullptr, &filter, &status),
              base::kFail);
    EXPECT_GT(status, 0);
    // The C library is a shared object with no property list.
    EXPECT_EQ(ZVLoadImageFilter("libc.so.6", nullptr, nullptr, &filter, &status), base::kFail);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(filter, nullptr);
    EXPECT_EQ(ZVLoadImageFilter(nullptr, nullptr, nullptr, &filter, &status), base::kInvalidArg);
}

TEST(FilterHost, PropertyListsAreCheckedAgainstTheirLength) {
    const std::uint8_t minimal[] = {
        0,   0,   0,   0,   0,    0,    1,    0,    0,   0,       // word, version 0, one property
        'T', 'E', 'S', 'T', 0x38, 0x36, 0x78, 0x77,               // vendor, key "wx86"
        0,   0,   0,   0,   3,    0,    0,    0,    'F', 'n', 0,  // id, length 3, "Fn"
    };
    // Without category and name the list is not usable; any truncation is refused too.
    EXPECT_FALSE(ParsePipl(minimal));
    for (std::size_t length = 0; length < sizeof minimal; ++length) {
        EXPECT_FALSE(ParsePipl({minimal, length})) << length;
    }
    std::uint8_t lying[sizeof minimal];
    std::memcpy(lying, minimal, sizeof minimal);
    lying[22] = 0xFF;  // a property length past the end
    EXPECT_FALSE(ParsePipl(lying));
}

}  // namespace
