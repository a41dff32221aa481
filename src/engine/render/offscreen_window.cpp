#include "engine/render/offscreen_window.h"

#include "engine/zv_api.h"

CZVBackBWnd::~CZVBackBWnd() {
    if (backBuffer_ != nullptr) {
        ZVReleaseBackBuffer(&backBuffer_);
    }
}

BackBuffer_* CZVBackBWnd::BackBuffer() {
    if (backBuffer_ == nullptr) {
        std::int32_t status = 0;
        ZVCreateBackBuffer(this, &backBuffer_, &status);
    }
    return backBuffer_;
}

bool CZVBackBWnd::ClientRectOnScreen(gfx::Rect* rect) const {
    *rect = {0, 0, static_cast<std::int32_t>(width_), static_cast<std::int32_t>(height_)};
    return true;
}
