#pragma once
// A sized off-screen surface that the engine makes back buffers on when it renders for itself
// (light-buffer bakes, impostor captures, the visibility pass): its client area is exactly the
// requested size at the origin, and whatever is presented to it is dropped.

#include <cstdint>

#include "engine/core/device_window.h"

class BackBuffer_;

class CZVBackBWnd : public DeviceWindow {
  public:
    CZVBackBWnd(std::uint32_t width, std::uint32_t height) : width_(width), height_(height) {}
    ~CZVBackBWnd() override;
    CZVBackBWnd(const CZVBackBWnd&) = delete;
    CZVBackBWnd& operator=(const CZVBackBWnd&) = delete;

    // A back buffer over the whole surface, made on first use and released with the window.
    // Null when the engine cannot make one.
    BackBuffer_* BackBuffer();

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }

    bool ClientRectOnScreen(gfx::Rect* rect) const override;
    void ShowPixels(const gfx::Rect&, const image::Bitmap&) override {}

  private:
    std::uint32_t width_;
    std::uint32_t height_;
    BackBuffer_* backBuffer_ = nullptr;
};
