#include "engine_client/back_buffer_window.h"

#include <algorithm>

#include "platform/image/transform.h"

namespace zoruvis {

CBackBWnd::CBackBWnd(std::int32_t width, std::int32_t height) {
    Resize(width, height);
}

CBackBWnd::~CBackBWnd() {
    backBuffer_.Release();
}

void CBackBWnd::Resize(std::int32_t width, std::int32_t height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    picture_ = image::Bitmap(width_, height_);
    // The old back buffer goes first, so that both never cover the window at once.
    backBuffer_.Release();
    backBuffer_.Create(this, 0);
}

bool CBackBWnd::ClientRectOnScreen(gfx::Rect* rect) const {
    // The window is never shown: it lies at the screen's origin, where every size up to the
    // device's fits on the first monitor.
    *rect = {0, 0, width_, height_};
    return true;
}

void CBackBWnd::ShowPixels(const gfx::Rect& destination, const image::Bitmap& pixels) {
    ++presentCount_;
    if (pixels.width == destination.width() && pixels.height == destination.height()) {
        CopyPixels(picture_, pixels, destination.left, destination.top);
        return;
    }
    CopyPixels(picture_, image::Resize(pixels, destination.width(), destination.height()),
               destination.left, destination.top);
}

void CopyPixels(image::Bitmap& target, const image::Bitmap& source, std::int32_t x,
                std::int32_t y) {
    const std::int32_t left = std::max(0, -x);
    const std::int32_t right = std::min(source.width, target.width - x);
    if (right <= left) {
        return;
    }
    for (std::int32_t row = std::max(0, -y); row < source.height && row + y < target.height;
         ++row) {
        const image::Argb* from = &source.pixels[static_cast<std::size_t>(row) * source.width];
        std::copy(from + left, from + right, &target.at(x + left, y + row));
    }
}

}  // namespace zoruvis
