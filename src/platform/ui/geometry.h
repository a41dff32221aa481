#pragma once
// Integer points, sizes and rectangles of the window layer, in device-independent pixels.
//
// A rectangle's right and bottom edges are exclusive: {0, 0, 10, 5} covers ten columns and five
// rows, Width() is right - left, and a rectangle whose right <= left or bottom <= top is empty.
// Empty rectangles are legal values; Intersect of disjoint rectangles gives an empty one.

#include <algorithm>
#include <compare>

class QPoint;
class QSize;
class QRect;

namespace ui {

struct Point {
    int x = 0, y = 0;

    friend constexpr Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr bool operator==(Point, Point) = default;
};

struct Size {
    int width = 0, height = 0;

    constexpr bool IsEmpty() const { return width <= 0 || height <= 0; }
    friend constexpr bool operator==(Size, Size) = default;
};

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;

    static constexpr Rect FromSize(Point origin, Size size) {
        return {origin.x, origin.y, origin.x + size.width, origin.y + size.height};
    }

    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr Size GetSize() const { return {Width(), Height()}; }
    constexpr Point TopLeft() const { return {left, top}; }
    constexpr Point BottomRight() const { return {right, bottom}; }
    constexpr Point Centre() const { return {(left + right) / 2, (top + bottom) / 2}; }
    constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
    constexpr bool Contains(Point p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    constexpr Rect Offset(int dx, int dy) const {
        return {left + dx, top + dy, right + dx, bottom + dy};
    }
    constexpr Rect Offset(Point d) const { return Offset(d.x, d.y); }
    constexpr Rect Inflate(int dx, int dy) const {
        return {left - dx, top - dy, right + dx, bottom + dy};
    }
    constexpr Rect MovedTo(Point origin) const { return FromSize(origin, GetSize()); }
    constexpr Rect Intersect(const Rect& o) const {
        Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
               std::min(bottom, o.bottom)};
        return r.IsEmpty() ? Rect{} : r;
    }
    constexpr bool Intersects(const Rect& o) const { return !Intersect(o).IsEmpty(); }
    // The smallest rectangle holding both; an empty operand does not count.
    constexpr Rect Union(const Rect& o) const {
        if (IsEmpty()) {
            return o;
        }
        if (o.IsEmpty()) {
            return *this;
        }
        return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
                std::max(bottom, o.bottom)};
    }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// Conversions to Qt's types. QRect's right() is inclusive; these take care of that.
QPoint ToQt(Point p);
QSize ToQt(Size s);
QRect ToQt(const Rect& r);
Point FromQt(const QPoint& p);
Size FromQt(const QSize& s);
Rect FromQt(const QRect& r);

}  // namespace ui
