#include "platform/ui/screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <limits>

#include "platform/ui/window.h"

namespace ui {

Rect WorkAreaNearest(Point p) {
    QScreen* best = nullptr;
    long long bestDistance = std::numeric_limits<long long>::max();
    for (QScreen* s : QGuiApplication::screens()) {
        const QRect g = s->geometry();
        const long long dx = p.x < g.left()    ? g.left() - p.x
                             : p.x > g.right() ? p.x - g.right()
                                               : 0;
        const long long dy = p.y < g.top()      ? g.top() - p.y
                             : p.y > g.bottom() ? p.y - g.bottom()
                                                : 0;
        if (dx * dx + dy * dy < bestDistance) {
            bestDistance = dx * dx + dy * dy;
            best = s;
        }
    }
    return best != nullptr ? FromQt(best->availableGeometry()) : Rect{};
}

Rect ClampRectToRect(Rect r, const Rect& b) {
    if (r.right > b.right) {
        r = r.Offset(b.right - r.right, 0);
    }
    if (r.left < b.left) {
        r = r.Offset(b.left - r.left, 0);
    }
    if (r.bottom > b.bottom) {
        r = r.Offset(0, b.bottom - r.bottom);
    }
    if (r.top < b.top) {
        r = r.Offset(0, b.top - r.top);
    }
    return r;
}

WindowPlacement GetWindowPlacement(const Window& window) {
    WindowPlacement p;
    QWidget* w = window.widget();
    if (w == nullptr) {
        return p;
    }
    p.state = w->isMaximized()   ? WindowPlacement::kMaximized
              : w->isMinimized() ? WindowPlacement::kMinimized
                                 : WindowPlacement::kNormal;
    const QRect normal = w->isMaximized() || w->isMinimized() ? w->normalGeometry() : w->geometry();
    p.normal = FromQt(normal.isValid() ? normal : w->geometry());
    return p;
}

void SetWindowPlacement(Window& window, const WindowPlacement& placement) {
    QWidget* w = window.widget();
    if (w == nullptr) {
        return;
    }
    const Rect area = WorkAreaNearest(placement.normal.TopLeft());
    const Rect r = area.IsEmpty() ? placement.normal : ClampRectToRect(placement.normal, area);
    w->setGeometry(ToQt(r));
    switch (placement.state) {
        case WindowPlacement::kMaximized:
            w->showMaximized();
            break;
        case WindowPlacement::kMinimized:
            w->showMinimized();
            break;
        case WindowPlacement::kNormal:
            break;
    }
}

}  // namespace ui
