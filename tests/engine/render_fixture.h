#pragma once
// A started engine with a window-sized back buffer whose presented pixels are kept, and helpers
// to render a scene and look at the result (ZR_ENGINE_DUMP_DIR names a folder for pictures).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/back_buffer.h"
#include "engine/core/device_window.h"
#include "engine/render/view.h"
#include "engine_fixture.h"
#include "picture_dump.h"

struct CaptureWindow : DeviceWindow {
    explicit CaptureWindow(int width, int height) : width(width), height(height) {}
    bool ClientRectOnScreen(gfx::Rect* rect) const override {
        *rect = {0, 0, width, height};
        return true;
    }
    void ShowPixels(const gfx::Rect& destination, const image::Bitmap& shown) override {
        pixels = shown;
        where = destination;
        ++presents;
    }
    int width, height;
    image::Bitmap pixels;
    gfx::Rect where;
    int presents = 0;
};

struct Rgb {
    int r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};
inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

inline Rgb PixelAt(const image::Bitmap& bitmap, int x, int y) {
    const image::Argb c = bitmap.at(x, y);
    return {static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF),
            static_cast<int>(c & 0xFF)};
}

class RenderTest : public EngineTest {
  protected:
    static constexpr int kWidth = 96;
    static constexpr int kHeight = 64;

    void SetUp() override {
        EngineTest::SetUp();
        std::int32_t status = 0;
        ASSERT_EQ(ZVCreateBackBuffer(&window, &backBuffer, &status), base::kOk);
        params.backBuffer = backBuffer;
    }
    void TearDown() override {
        ZVReleaseView(&view);
        ZVReleaseBackBuffer(&backBuffer);
        EngineTest::TearDown();
    }

    // A perspective view from `eye` at the origin, its window 2 x 2 * aspect in the target plane.
    void LookFrom(math::Vec3 eye, bool orthographic = false, float size = 4.0f) {
        ZVReleaseView(&view);
        const math::Vec3 target{0, 0, 0};
        const math::Vec3 up{0, 1, 0};
        ASSERT_EQ(ZVCreateView(&eye, &target, &up, orthographic ? 1 : 0, size * kWidth / kHeight,
                               size, 0.1f, 100.0f, &view),
                  base::kOk);
        params.view = view;
    }

    image::Bitmap Render(std::vector<Object_*> objects, std::vector<Light_*> lights = {}) {
        EXPECT_EQ(ZVRenderScene(&params, static_cast<std::uint32_t>(objects.size()), objects.data(),
                                static_cast<std::uint32_t>(lights.size()), lights.data()),
                  base::kOk);
        return window.pixels;
    }

    CaptureWindow window{kWidth, kHeight};
    BackBuffer_* backBuffer = nullptr;
    View_* view = nullptr;
    ZVRenderParams params;
};
