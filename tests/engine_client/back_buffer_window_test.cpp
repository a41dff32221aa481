#include <gtest/gtest.h>

#include "engine/core/back_buffer.h"
#include "engine/engine_fixture.h"
#include "engine_client/back_buffer_window.h"

namespace {

class BackBufferWindow : public EngineTest {};

TEST_F(BackBufferWindow, HasExactlyTheSizeAskedFor) {
    zoruvis::CBackBWnd window(64, 48);
    ASSERT_NE(window.GetBackBuffer(), nullptr);
    std::uint32_t width = 0, height = 0;
    ASSERT_EQ(ZVGetBackBufferSize(window.GetBackBuffer(), &width, &height), base::kOk);
    EXPECT_EQ(width, 64u);
    EXPECT_EQ(height, 48u);
    EXPECT_EQ(window.picture().width, 64);

    // Resizing makes a new back buffer and releases the old one.
    BackBuffer_* old = window.GetBackBuffer();
    ZVBackBufferAddRef(old);
    window.Resize(100, 30);
    EXPECT_NE(window.GetBackBuffer(), old);
    EXPECT_EQ(old->refCount, 1);
    ZVReleaseBackBuffer(&old);
    ASSERT_EQ(ZVGetBackBufferSize(window.GetBackBuffer(), &width, &height), base::kOk);
    EXPECT_EQ(width, 100u);
    EXPECT_EQ(height, 30u);
}

TEST_F(BackBufferWindow, PresentedPixelsLandAtTheirPlace) {
    zoruvis::CBackBWnd window(8, 4);
    window.ShowPixels({6, 2, 8, 4}, image::Bitmap(2, 2, 0xFF00FF00));
    window.ShowPixels({-1, -1, 1, 1}, image::Bitmap(2, 2, 0xFFFF0000));
    EXPECT_EQ(window.picture().at(7, 3), 0xFF00FF00u);
    EXPECT_EQ(window.picture().at(0, 0), 0xFFFF0000u);
    EXPECT_EQ(window.picture().at(1, 1), 0u);
    EXPECT_EQ(window.presentCount(), 2u);
}

}  // namespace
