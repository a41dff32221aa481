#include <gtest/gtest.h>

#include "engine/core/back_buffer.h"
#include "engine/core/device_window.h"
#include "engine/zv_api.h"

namespace {

struct Window : DeviceWindow {
    explicit Window(gfx::Rect rect, bool readable = true) : rect(rect), readable(readable) {}
    bool ClientRectOnScreen(gfx::Rect* out) const override {
        *out = rect;
        return readable;
    }
    void ShowPixels(const gfx::Rect&, const image::Bitmap&) override {}
    gfx::Rect rect;
    bool readable;
};

// Two monitors of 1920 x 1200 side by side, one adapter on the first, full-screen devices too.
std::shared_ptr<gfx::Driver> TwoMonitors() {
    std::string error;
    std::shared_ptr<gfx::Driver> driver = gfx::Driver::Open(&error);
    if (driver != nullptr) {
        gfx::AdapterInfo adapter = driver->RealAdapter();
        adapter.mode.width = 1920;
        adapter.mode.height = 1200;
        adapter.monitor = 1;
        driver->SetAdapters({adapter});
        driver->SetMonitors({{{0, 0, 1920, 1200}, 1}, {{1920, 0, 3840, 1200}, 2}});
    }
    return driver;
}

class BackBuffers : public ::testing::Test {
  protected:
    void SetUp() override {
        SetDriverFactoryForTests(TwoMonitors);
        StartParams params;
        params.fullScreenDevicesToo = 1;
        ASSERT_EQ(ZVStart(&params), base::kOk);
        SetDriverFactoryForTests(nullptr);
    }
    void TearDown() override { EXPECT_EQ(ZVStop(), base::kOk); }
};

TEST_F(BackBuffers, AWideWindowIsTiledByTheMainDeviceAndClippedToTheMonitors) {
    const Window window({0, 0, 3000, 1200});
    BackBuffer_* backBuffer = nullptr;
    std::int32_t status = 99;
    ASSERT_EQ(ZVCreateBackBuffer(&window, &backBuffer, &status), base::kOk);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(backBuffer->parts.size(), 2u);
    Device_* main = CurrentRoot()->devices().mainDevice();
    const BackBufferPart_& first = *backBuffer->parts[0];
    const BackBufferPart_& second = *backBuffer->parts[1];
    EXPECT_EQ(first.device, main);
    EXPECT_EQ(second.device, main);
    EXPECT_EQ(first.originX, 0);
    EXPECT_EQ(second.originX, 1920);
    EXPECT_EQ(second.tile, (gfx::Rect{0, 0, 1080, 1200}));
    EXPECT_EQ(second.screen, (gfx::Rect{1920, 0, 3000, 1200}));
    EXPECT_EQ(second.source, (gfx::Rect{0, 0, 1080, 1200}));
    EXPECT_EQ(second.viewport.width, 1080u);
    std::uint32_t width = 0, height = 0;
    EXPECT_EQ(ZVGetBackBufferSize(backBuffer, &width, &height), base::kOk);
    EXPECT_EQ(width, 3000u);

    // Below the monitors the window is not drawn at all.
    backBuffer->covered = {100, 1300, 500, 1600};
    backBuffer->UpdateRegions();
    EXPECT_TRUE(backBuffer->parts.empty());
    // Partly below them: only the part on a monitor; tiles start at the region's corner.
    backBuffer->covered = {100, 1000, 500, 1600};
    backBuffer->UpdateRegions();
    ASSERT_EQ(backBuffer->parts.size(), 1u);
    EXPECT_EQ(backBuffer->parts[0]->tile, (gfx::Rect{0, 0, 400, 200}));
    EXPECT_EQ(backBuffer->parts[0]->screen, (gfx::Rect{100, 1000, 500, 1200}));
    EXPECT_EQ(backBuffer->parts[0]->client, (gfx::Rect{100, 1000, 500, 1200}));
    EXPECT_EQ(ZVReleaseBackBuffer(&backBuffer), base::kOk);
    EXPECT_EQ(backBuffer, nullptr);
}

TEST_F(BackBuffers, MonitorBoundBackBuffersUseTheirFullScreenDevice) {
    const Window window({0, 0, 10, 10});
    BackBuffer_* backBuffer = nullptr;
    ASSERT_EQ(ZVCreateBackBufferOnAdapter(&window, 1, &backBuffer, nullptr), base::kOk);
    ASSERT_EQ(backBuffer->parts.size(), 1u);
    EXPECT_FALSE(backBuffer->parts[0]->device->presentParameters.windowed);
    ZVReleaseBackBuffer(&backBuffer);
    // No full-screen device on the second monitor: tiled with the main device instead.
    ASSERT_EQ(ZVCreateBackBufferOnAdapter(&window, 2, &backBuffer, nullptr), base::kOk);
    ASSERT_EQ(backBuffer->parts.size(), 1u);
    EXPECT_EQ(backBuffer->parts[0]->device, CurrentRoot()->devices().mainDevice());
    EXPECT_EQ(backBuffer->parts[0]->originX, 1920);
    ZVReleaseBackBuffer(&backBuffer);
}

TEST_F(BackBuffers, CreationFailuresGiveTheirStatusAndNoHandle) {
    BackBuffer_* backBuffer = nullptr;
    std::int32_t status = 0;
    const Window unreadable({0, 0, 10, 10}, false);
    EXPECT_EQ(ZVCreateBackBuffer(&unreadable, &backBuffer, &status), base::kFail);
    EXPECT_EQ(status, kBackBufferNoClientRect);
    EXPECT_EQ(backBuffer, nullptr);
    EXPECT_EQ(ZVCreateBackBufferOnAdapter(&unreadable, 7, &backBuffer, &status), base::kFail);
    EXPECT_EQ(status, kBackBufferUnknownMonitor);
    EXPECT_EQ(ZVCreateBackBuffer(&unreadable, nullptr, &status), base::kInvalidArg);
    EXPECT_EQ(ZVReleaseBackBuffer(nullptr), base::kInvalidArg);
}

}  // namespace
