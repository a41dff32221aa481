#pragma once
// Pictures kept as test baselines under tests/data/render/: a rendered frame must match its
// baseline within a tolerance per channel, on all but a few pixels (edges may rasterise a pixel
// differently on another driver). ZR_UPDATE_BASELINES=1 writes the baselines anew instead.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/image/bitmap.h"
#include "platform/image/codec.h"

inline void ExpectMatchesBaseline(const image::Bitmap& shown, const std::string& name,
                                  int tolerance = 8, double strayShare = 0.01) {
    const std::filesystem::path path =
        std::filesystem::path(ZR_TEST_DATA_DIR) / "render" / (name + ".png");
    if (const char* update = std::getenv("ZR_UPDATE_BASELINES"); update != nullptr) {
        auto png = image::Encode(shown, image::ImageFormat::Png);
        ASSERT_TRUE(png.ok());
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(png->data()),
                   static_cast<std::streamsize>(png->size()));
        return;
    }
    auto baseline = image::DecodeFile(path);
    ASSERT_TRUE(baseline.ok()) << "no baseline " << path;
    const image::Bitmap& expected = baseline->bitmap;
    ASSERT_EQ(expected.width, shown.width) << name;
    ASSERT_EQ(expected.height, shown.height) << name;
    int stray = 0;
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            const image::Argb a = shown.at(x, y) | 0xFF000000u;
            const image::Argb b = expected.at(x, y) | 0xFF000000u;
            for (int shift : {0, 8, 16}) {
                if (std::abs(static_cast<int>((a >> shift) & 0xFF) -
                             static_cast<int>((b >> shift) & 0xFF)) > tolerance) {
                    ++stray;
                    break;
                }
            }
        }
    }
    EXPECT_LE(stray, static_cast<int>(strayShare * shown.width * shown.height))
        << name << ": " << stray << " pixels differ from the baseline";
}
