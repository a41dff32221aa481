#pragma once
// For tests in the real window: what a window's client area shows on the screen.

#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include "platform/ui/window.h"

namespace converter::testing {

inline QImage Grab(const ui::Window& window) {
    const ui::Point origin = window.ClientToScreen(ui::Point{0, 0});
    const ui::Size size = window.ClientRect().GetSize();
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, origin.x, origin.y, size.width, size.height)
        .toImage();
}

}  // namespace converter::testing
