#pragma once
// A hidden window of an exact pixel size that owns an engine back buffer, for off-screen
// renders. It needs no display: its client area is exactly the size asked for, and whatever the
// engine presents into it is kept in a picture of that size, from which the renderer copies it.

#include <cstdint>

#include "engine/core/device_window.h"
#include "engine_client/handles.h"
#include "platform/image/bitmap.h"

namespace zoruvis {

class CBackBWnd : public DeviceWindow {
  public:
    // A back buffer of width x height; it stays empty when the engine cannot make one, and
    // renders into the window then fail.
    CBackBWnd(std::int32_t width, std::int32_t height);
    ~CBackBWnd() override;
    CBackBWnd(const CBackBWnd&) = delete;
    CBackBWnd& operator=(const CBackBWnd&) = delete;

    // A new size with a new back buffer; the old one is released. The picture is cleared.
    void Resize(std::int32_t width, std::int32_t height);

    BackBuffer_* GetBackBuffer() const { return backBuffer_.Get(); }
    const zvhBackBufferWrapper& backBuffer() const { return backBuffer_; }
    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    // What the engine presented so far, transparent black elsewhere.
    const image::Bitmap& picture() const { return picture_; }
    std::uint32_t presentCount() const { return presentCount_; }

    bool ClientRectOnScreen(gfx::Rect* rect) const override;
    void ShowPixels(const gfx::Rect& destination, const image::Bitmap& pixels) override;

  private:
    zvhBackBufferWrapper backBuffer_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    image::Bitmap picture_;
    std::uint32_t presentCount_ = 0;
};

// Copies `source` into `target` with its top-left corner at (x, y), clipped to the target.
void CopyPixels(image::Bitmap& target, const image::Bitmap& source, std::int32_t x, std::int32_t y);

}  // namespace zoruvis
