#pragma once
// Small pictures kept under tests/data/baselines that rendered scenes are compared with, pixel
// by pixel within a tolerance. ZR_UPDATE_BASELINES=1 writes the pictures anew instead.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/image/bitmap.h"
#include "platform/image/codec.h"

// Fails when more than `allowedMisses` pixels differ by more than `tolerance` in a channel.
inline void ExpectMatchesBaseline(const image::Bitmap& shown, const std::string& name,
                                  int tolerance = 6, int allowedMisses = 8) {
    const std::filesystem::path path =
        std::filesystem::path(ZR_TEST_DATA_DIR) / "baselines" / (name + ".png");
    if (std::getenv("ZR_UPDATE_BASELINES") != nullptr) {
        auto png = image::Encode(shown, image::ImageFormat::Png);
        ASSERT_TRUE(png.ok());
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(png->data()),
                   static_cast<std::streamsize>(png->size()));
        return;
    }
    auto baseline = image::DecodeFile(path);
    ASSERT_TRUE(baseline.ok()) << path;
    const image::Bitmap& expected = baseline->bitmap;
    ASSERT_EQ(expected.width, shown.width);
    ASSERT_EQ(expected.height, shown.height);
    int misses = 0;
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            const image::Argb a = shown.at(x, y);
            const image::Argb b = expected.at(x, y);
            const bool near = std::abs(image::RedOf(a) - image::RedOf(b)) <= tolerance &&
                              std::abs(image::GreenOf(a) - image::GreenOf(b)) <= tolerance &&
                              std::abs(image::BlueOf(a) - image::BlueOf(b)) <= tolerance;
            misses += near ? 0 : 1;
        }
    }
    EXPECT_LE(misses, allowedMisses) << name;
}
