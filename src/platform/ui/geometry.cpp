#include "platform/ui/geometry.h"

#include <QRect>

namespace ui {

QPoint ToQt(Point p) {
    return {p.x, p.y};
}
QSize ToQt(Size s) {
    return {s.width, s.height};
}
QRect ToQt(const Rect& r) {
    return {r.left, r.top, r.Width(), r.Height()};
}
Point FromQt(const QPoint& p) {
    return {p.x(), p.y()};
}
Size FromQt(const QSize& s) {
    return {s.width(), s.height()};
}
Rect FromQt(const QRect& r) {
    return Rect::FromSize({r.x(), r.y()}, {r.width(), r.height()});
}

}  // namespace ui
