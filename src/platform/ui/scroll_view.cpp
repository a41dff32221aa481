#include "platform/ui/scroll_view.h"

#include <QApplication>
#include <QPalette>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace ui {

namespace {

constexpr std::uint32_t kVerticalBarId = 1;
constexpr std::uint32_t kHorizontalBarId = 2;
constexpr int kWheelNotch = 120;
constexpr int kLinesPerNotch = 3;

int BarThickness() {
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

// The new position for a request: lines and pages step, the thumb goes where it was dragged.
int Requested(ScrollRequest request, int thumb, int position, int line, int page, int max) {
    switch (request) {
        case kScrollLineUp:
            return position - line;
        case kScrollLineDown:
            return position + line;
        case kScrollPageUp:
            return position - page;
        case kScrollPageDown:
            return position + page;
        case kScrollThumbPosition:
        case kScrollThumbTrack:
            return thumb;
        case kScrollTop:
            return 0;
        case kScrollBottom:
            return max;
        case kScrollEnd:
            break;
    }
    return position;
}

}  // namespace

ScrollView::ScrollView() {
    OnMessageId(kScrollMessage, [this](WParam w, LParam l) { return OnScroll(w, l); });
}

ScrollView::~ScrollView() = default;

bool ScrollView::OnCreate() {
    if (!vertical_.Create(this, {}, kVerticalBarId, kStyleChild) ||
        !horizontal_.Create(this, {}, kHorizontalBarId, kStyleChild)) {
        return false;
    }
    if (auto* bar = qobject_cast<QScrollBar*>(horizontal_.widget())) {
        bar->setOrientation(Qt::Horizontal);
    }
    UpdateBars();
    return View::OnCreate();
}

void ScrollView::OnDestroy() {
    vertical_.Destroy();
    horizontal_.Destroy();
    View::OnDestroy();
}

void ScrollView::SetScrollSizes(Size total, Size line) {
    total_ = {std::max(0, total.width), std::max(0, total.height)};
    line_ = {std::max(1, line.width), std::max(1, line.height)};
    UpdateBars();
    Invalidate();
}

Rect ScrollView::ViewRect() const {
    Rect client = ClientRect();
    if (vertical_.Exists() && vertical_.IsVisible()) {
        client.right -= BarThickness();
    }
    if (horizontal_.Exists() && horizontal_.IsVisible()) {
        client.bottom -= BarThickness();
    }
    return client;
}

Point ScrollView::MaxPosition() const {
    const Rect view = ViewRect();
    return {std::max(0, total_.width - view.Width()), std::max(0, total_.height - view.Height())};
}

void ScrollView::ScrollTo(Point position) {
    const Point max = MaxPosition();
    const Point clamped{std::clamp(position.x, 0, max.x), std::clamp(position.y, 0, max.y)};
    if (clamped.x == position_.x && clamped.y == position_.y) {
        return;
    }
    position_ = clamped;
    UpdateBars();
    Invalidate();
}

void ScrollView::UpdateBars() {
    if (!Exists() || !vertical_.Exists()) {
        return;
    }
    const Rect client = ClientRect();
    const int thickness = BarThickness();
    // A bar takes room from the other direction, so whether one is needed depends on both.
    bool needV = total_.height > client.Height();
    bool needH = total_.width > client.Width() - (needV ? thickness : 0);
    needV = total_.height > client.Height() - (needH ? thickness : 0);
    const int viewWidth = client.Width() - (needV ? thickness : 0);
    const int viewHeight = client.Height() - (needH ? thickness : 0);
    position_.x = std::clamp(position_.x, 0, std::max(0, total_.width - viewWidth));
    position_.y = std::clamp(position_.y, 0, std::max(0, total_.height - viewHeight));
    vertical_.Move({client.right - thickness, 0, client.right, viewHeight});
    horizontal_.Move({0, client.bottom - thickness, viewWidth, client.bottom});
    vertical_.SetScrollInfo({0, total_.height, std::max(1, viewHeight), position_.y});
    horizontal_.SetScrollInfo({0, total_.width, std::max(1, viewWidth), position_.x});
    vertical_.Show(needV);
    horizontal_.Show(needH);
}

void ScrollView::OnSize(Size client) {
    UpdateBars();
    View::OnSize(client);
}

LResult ScrollView::OnScroll(WParam w, LParam l) {
    const bool vertical = reinterpret_cast<ScrollBar*>(l) == &vertical_;
    const Rect view = ViewRect();
    const Point max = MaxPosition();
    const ScrollRequest request = ScrollRequestOf(w);
    Point target = position_;
    if (vertical) {
        target.y =
            Requested(request, ScrollThumbOf(w), position_.y, line_.height, view.Height(), max.y);
    } else {
        target.x =
            Requested(request, ScrollThumbOf(w), position_.x, line_.width, view.Width(), max.x);
    }
    ScrollTo(target);
    return 0;
}

bool ScrollView::OnWheel(const WheelEvent& e) {
    const int lines = e.delta * kLinesPerNotch / kWheelNotch;
    if (lines == 0 || MaxPosition().y == 0) {
        return false;
    }
    ScrollTo({position_.x, position_.y - lines * line_.height});
    return true;
}

bool ScrollView::OnKeyDown(const KeyEvent& e) {
    const Rect view = ViewRect();
    Point target = position_;
    switch (e.key) {
        case Key::Up:
            target.y -= line_.height;
            break;
        case Key::Down:
            target.y += line_.height;
            break;
        case Key::Left:
            target.x -= line_.width;
            break;
        case Key::Right:
            target.x += line_.width;
            break;
        case Key::PageUp:
            target.y -= view.Height();
            break;
        case Key::PageDown:
            target.y += view.Height();
            break;
        case Key::Home:
            target = {0, 0};
            break;
        case Key::End:
            target = MaxPosition();
            break;
        default:
            return View::OnKeyDown(e);
    }
    ScrollTo(target);
    return true;
}

void ScrollView::OnEraseBackground(QPainter& painter, const Rect& client) {
    painter.fillRect(ToQt(client), widget()->palette().color(QPalette::Base));
}

void ScrollView::OnPaint(QPainter& painter, const Rect& dirty) {
    (void)dirty;
    OnEraseBackground(painter, ClientRect());
    painter.save();
    painter.setClipRect(ToQt(ViewRect()));
    painter.translate(-position_.x, -position_.y);
    OnDraw(painter);
    painter.restore();
}

}  // namespace ui
