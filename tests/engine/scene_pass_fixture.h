#pragma once
// The engine's main device drawing into a small window whose presented pixels are kept, for the
// tests of the passes that a frame draws around its objects.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/device_window.h"
#include "engine/resources/texture.h"
#include "engine/resources/texture_sources.h"
#include "engine_fixture.h"
#include "picture_dump.h"
#include "platform/gfx/device.h"

struct PixelWindow : DeviceWindow {
    PixelWindow(int width, int height) : width(width), height(height) {}
    bool ClientRectOnScreen(gfx::Rect* rect) const override {
        *rect = {0, 0, width, height};
        return true;
    }
    void ShowPixels(const gfx::Rect&, const image::Bitmap& shown) override { pixels = shown; }
    int width, height;
    image::Bitmap pixels;
};

inline bool NearColour(image::Argb actual, int r, int g, int b, int tolerance = 2) {
    return std::abs(image::RedOf(actual) - r) <= tolerance &&
           std::abs(image::GreenOf(actual) - g) <= tolerance &&
           std::abs(image::BlueOf(actual) - b) <= tolerance;
}

class ScenePassTest : public EngineTest {
  protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    void SetUp() override {
        EngineTest::SetUp();
        Device_* main = root().devices().mainDevice();
        ASSERT_EQ(root().devices().thread().RequestDeviceReset(main, &window), base::kOk);
        device = main->device.get();
    }

    void Begin(gfx::Color clear = 0xFF000000) {
        device->BeginScene();
        device->SetViewport({0, 0, kWidth, kHeight, 0, 1});
        device->Clear({}, gfx::clear::kTarget | gfx::clear::kDepth | gfx::clear::kStencil, clear,
                      1.0f, 0);
    }
    image::Bitmap End(const std::string& name) {
        device->EndScene();
        device->Present(nullptr, nullptr, &window);
        DumpPicture(window.pixels, name);
        return window.pixels;
    }

    // A texture of one colour (0xAARRGGBB) and a size.
    static Texture_* Solid(std::uint32_t argb, std::uint32_t width, std::uint32_t height) {
        std::vector<std::uint32_t> texels(static_cast<std::size_t>(width) * height, argb);
        Texture_* texture = nullptr;
        EXPECT_EQ(CreateTextureFromPixels(texels.data(), nullptr, width, height, nullptr, &texture,
                                          nullptr),
                  base::kOk);
        return texture;
    }

    PixelWindow window{kWidth, kHeight};
    gfx::Device* device = nullptr;
};
