#include "platform/ui/control_bar.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <algorithm>

#include "platform/ui/frame_window.h"
#include "platform/ui/resources.h"
#include "platform/ui/window_widget.h"
#include "resources/ids.h"

namespace ui {

namespace {

constexpr int kBorder = 2;
constexpr int kFloatBorder = 3;

bool IsDockBarId(std::uint32_t id) {
    return id >= kIdDockBarTop && id <= kIdDockBarFloat;
}

std::uint32_t AlignOfDockBar(std::uint32_t id) {
    switch (id) {
        case kIdDockBarTop:
            return kBarAlignTop;
        case kIdDockBarBottom:
            return kBarAlignBottom;
        case kIdDockBarLeft:
            return kBarAlignLeft;
        case kIdDockBarRight:
            return kBarAlignRight;
        default:
            return 0;
    }
}

// Follows the mouse while a bar is dragged: shows where it would go and puts it there on
// release. Escape or a lost button gives up.
class DockTracker : public QObject {
  public:
    static void Start(ControlBar& bar, Point press) {
        if (active_ != nullptr || bar.DockSite() == nullptr) {
            return;
        }
        active_ = new DockTracker(bar, press);
        qApp->installEventFilter(active_);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseMove: {
                const auto* me = static_cast<QMouseEvent*>(event);
                Track(FromQt(me->globalPosition().toPoint()),
                      me->modifiers() & Qt::ControlModifier);
                return true;
            }
            case QEvent::MouseButtonRelease: {
                const auto* me = static_cast<QMouseEvent*>(event);
                Track(FromQt(me->globalPosition().toPoint()),
                      me->modifiers() & Qt::ControlModifier);
                Finish(true);
                return true;
            }
            case QEvent::KeyPress:
                if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                    Finish(false);
                    return true;
                }
                return false;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                return true;
            default:
                return false;
        }
    }

  private:
    DockTracker(ControlBar& bar, Point press) : bar_(bar.Ref()), press_(press) {
        const Rect now = bar.IsFloating() ? bar.TopLevel()->WindowRect() : bar.WindowRect();
        grab_ = press - now.TopLeft();
        outline_ = new QRubberBand(QRubberBand::Rectangle);
        outline_->setWindowFlag(Qt::WindowTransparentForInput);
        if (QWidget* w = bar.widget()) {
            w->grabMouse();
        }
        Track(press, false);
    }

    ~DockTracker() override { delete outline_; }

    // The dock bar whose zone holds the point, or null to float.
    DockBar* DockTarget(ControlBar& bar, Point pt) const {
        FrameWindow* frame = bar.DockSite();
        for (std::uint32_t id :
             {kIdDockBarTop, kIdDockBarBottom, kIdDockBarLeft, kIdDockBarRight}) {
            DockBar* dock = frame->GetDockBar(id);
            if (dock == nullptr || (bar.DockStyle() & AlignOfDockBar(id)) == 0) {
                continue;
            }
            const bool horizontal = dock->IsHorizontal();
            const Size docked = bar.CalcFixedLayout(false, horizontal);
            const int thickness = horizontal ? docked.height : docked.width;
            Rect zone = dock->WindowRect();
            // An empty dock bar is a line on the frame's edge; give it the bar's thickness.
            if (horizontal) {
                const int grow = std::max(0, thickness - zone.Height()) / 2 + thickness / 2;
                zone = zone.Inflate(0, grow);
            } else {
                const int grow = std::max(0, thickness - zone.Width()) / 2 + thickness / 2;
                zone = zone.Inflate(grow, 0);
            }
            if (zone.Contains(pt)) {
                return dock;
            }
        }
        return nullptr;
    }

    void Track(Point pt, bool forceFloat) {
        ControlBar* bar = static_cast<ControlBar*>(bar_.get());
        if (bar == nullptr) {
            Finish(false);
            return;
        }
        target_ = forceFloat ? nullptr : DockTarget(*bar, pt);
        Size size;
        if (target_ != nullptr) {
            size = bar->CalcFixedLayout(false, target_->IsHorizontal());
        } else {
            size = bar->FloatingSize();
            size.width += 2 * kFloatBorder;
            size.height += 2 * kFloatBorder + QFontMetrics(qApp->font()).height() + 4;
        }
        const Point grab{std::min(grab_.x, size.width - 1), std::min(grab_.y, size.height - 1)};
        rect_ = Rect::FromSize(pt - grab, size);
        outline_->setGeometry(ToQt(rect_));
        outline_->show();
    }

    void Finish(bool apply) {
        qApp->removeEventFilter(this);
        active_ = nullptr;
        outline_->hide();
        ControlBar* bar = static_cast<ControlBar*>(bar_.get());
        if (bar != nullptr && bar->widget() != nullptr) {
            bar->widget()->releaseMouse();
        }
        if (apply && bar != nullptr && bar->DockSite() != nullptr) {
            FrameWindow* frame = bar->DockSite();
            if (target_ != nullptr) {
                frame->DockControlBar(*bar, target_->Id(), &rect_);
            } else {
                frame->FloatControlBar(*bar, rect_.TopLeft());
            }
        }
        deleteLater();
    }

    static inline DockTracker* active_ = nullptr;
    WindowRef bar_;
    Point press_;
    Point grab_;
    Rect rect_;
    DockBar* target_ = nullptr;
    QRubberBand* outline_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------

ControlBar::ControlBar() = default;

ControlBar::~ControlBar() {
    if (frame_ != nullptr) {
        frame_->ForgetBar(*this);
    }
}

bool ControlBar::CreateBar(FrameWindow& frame, std::uint32_t windowStyle, std::uint32_t barStyle,
                           std::uint32_t id) {
    barStyle_ = barStyle;
    frame_ = &frame;
    if (!Create(&frame, {0, 0, 0, 0}, id, windowStyle | kStyleChild)) {
        frame_ = nullptr;
        return false;
    }
    // A click on a bar leaves the keys where they were; only the bar's own controls take them.
    widget()->setFocusPolicy(Qt::NoFocus);
    if (std::find(frame.bars_.begin(), frame.bars_.end(), this) == frame.bars_.end()) {
        frame.bars_.push_back(this);
    }
    return true;
}

void ControlBar::OnDestroy() {
    if (frame_ != nullptr && dockBar_ != nullptr) {
        dockBar_->Remove(*this);
        dockBar_ = nullptr;
    }
}

bool ControlBar::IsHorizontal() const {
    if (dockBar_ != nullptr && !dockBar_->IsFloatingDock()) {
        return dockBar_->IsHorizontal();
    }
    if (IsDockBarId(Id()) && Id() != kIdDockBarFloat) {
        return (AlignOfDockBar(Id()) & kBarOrientHorizontal) != 0;
    }
    return (barStyle_ & kBarOrientVertical) == 0;
}

bool ControlBar::IsFloating() const {
    return dockBar_ != nullptr && dockBar_->IsFloatingDock();
}

int ControlBar::GripperSize() const {
    // A floating bar is moved by its frame's caption; it shows no gripper.
    return (barStyle_ & kBarGripper) && !IsFloating() ? 8 : 0;
}

Rect ControlBar::ContentRect() const {
    Rect r = ClientRect();
    const int g = GripperSize();
    if (IsHorizontal()) {
        r.left += g;
    } else {
        r.top += g;
    }
    return r.Inflate(-((barStyle_ & kBarBorderAny) ? kBorder : 0),
                     -((barStyle_ & kBarBorderAny) ? kBorder : 0));
}

Size ControlBar::CalcFixedLayout(bool stretch, bool horizontal) {
    const int g = GripperSize();
    const int b = (barStyle_ & kBarBorderAny) ? 2 * kBorder : 0;
    Size s = horizontal ? Size{fixedSize_.width + g + b, fixedSize_.height + b}
                        : Size{fixedSize_.height + b, fixedSize_.width + g + b};
    if (stretch) {
        (horizontal ? s.width : s.height) = 32767;
    }
    return s;
}

Size ControlBar::CalcDynamicLayout(Size wanted) {
    floatingSize_ = {std::max(16, wanted.width), std::max(16, wanted.height)};
    return floatingSize_;
}

void ControlBar::OnPaint(QPainter& painter, const Rect&) {
    const QPalette& pal = widget()->palette();
    const Rect c = ClientRect();
    painter.fillRect(ToQt(c), pal.color(QPalette::Window));
    if ((barStyle_ & kBarBorderAny) != 0 && !IsFloating()) {
        painter.setPen(pal.color(QPalette::Midlight));
        painter.drawRect(QRectF(0.5, 0.5, c.Width() - 1, c.Height() - 1));
    }
    if (GripperSize() == 0) {
        return;
    }
    // The gripper: two rows of dots along the leading edge.
    painter.setPen(Qt::NoPen);
    painter.setBrush(pal.color(QPalette::Mid));
    for (int i = 4; i + 2 < (IsHorizontal() ? c.Height() : c.Width()) - 3; i += 4) {
        for (int j : {2, 5}) {
            const QRectF dot = IsHorizontal() ? QRectF(j, i, 1.6, 1.6) : QRectF(i, j, 1.6, 1.6);
            painter.drawEllipse(dot);
        }
    }
}

void ControlBar::OnMouseDown(const MouseEvent& e) {
    if (e.button == kLeftButton && dockStyle_ != 0 && !IsDockBarId(Id())) {
        pressed_ = true;
        pressAt_ = e.screen;
    }
}

void ControlBar::OnMouseMove(const MouseEvent& e) {
    if (!pressed_) {
        return;
    }
    if ((e.buttons & kLeftButton) == 0) {
        pressed_ = false;
    } else if (IsBeyondDragThreshold(pressAt_, e.screen)) {
        pressed_ = false;
        StartDrag(pressAt_);
    }
}

void ControlBar::OnMouseUp(const MouseEvent&) {
    pressed_ = false;
}

void ControlBar::StartDrag(Point screen) {
    if (frame_ != nullptr && dockStyle_ != 0) {
        DockTracker::Start(*this, screen);
    }
}

// ---------------------------------------------------------------------------------------------

void DockBar::Dock(ControlBar& bar, const Rect* screenRect) {
    Remove(bar);
    bar.dockBar_ = this;
    bar.SetParent(this);
    const bool horizontal = IsHorizontal();
    int row = 0;
    int offset = 0;
    int rows = 0;
    for (const Slot& s : slots_) {
        rows = std::max(rows, s.row + 1);
    }
    if (floating_ || screenRect == nullptr) {
        row = floating_ ? 0 : rows;
    } else {
        const Rect local = ScreenToClient(*screenRect);
        const int across =
            horizontal ? local.top + local.Height() / 2 : local.left + local.Width() / 2;
        offset = std::max(0, horizontal ? local.left : local.top);
        // The row under the bar's middle, or a new row before the first row below it.
        row = rows;
        int start = 0;
        for (int r = 0; r < rows; ++r) {
            int thickness = 0;
            for (const Slot& s : slots_) {
                if (s.row == r && s.bar->IsVisible()) {
                    const Size sz = s.bar->CalcFixedLayout(false, horizontal);
                    thickness = std::max(thickness, horizontal ? sz.height : sz.width);
                }
            }
            if (across < start) {
                row = r;
                for (Slot& s : slots_) {
                    s.row += s.row >= r ? 1 : 0;
                }
                break;
            }
            if (across < start + thickness) {
                row = r;
                break;
            }
            start += thickness;
        }
    }
    slots_.push_back({&bar, row, offset});
    bar.Show((bar.Style() & kStyleVisible) != 0);
}

void DockBar::Remove(ControlBar& bar) {
    const auto before = slots_.size();
    slots_.erase(
        std::remove_if(slots_.begin(), slots_.end(), [&](const Slot& s) { return s.bar == &bar; }),
        slots_.end());
    if (slots_.size() != before) {
        if (bar.dockBar_ == this) {
            bar.dockBar_ = nullptr;
        }
        Compact();
    }
}

bool DockBar::Holds(const ControlBar& bar) const {
    return std::any_of(slots_.begin(), slots_.end(), [&](const Slot& s) { return s.bar == &bar; });
}

int DockBar::VisibleBarCount() const {
    return static_cast<int>(std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) {
        return (s.bar->Style() & kStyleVisible) != 0;
    }));
}

const std::vector<ControlBar*> DockBar::Bars() const {
    std::vector<ControlBar*> out;
    for (const Slot& s : slots_) {
        out.push_back(s.bar);
    }
    return out;
}

// Rows without bars close up.
void DockBar::Compact() {
    std::vector<int> used;
    for (const Slot& s : slots_) {
        used.push_back(s.row);
    }
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    for (Slot& s : slots_) {
        s.row = static_cast<int>(std::lower_bound(used.begin(), used.end(), s.row) - used.begin());
    }
}

Size DockBar::Arrange(bool move) {
    const bool horizontal = floating_ ? true : IsHorizontal();
    int rows = 0;
    for (const Slot& s : slots_) {
        rows = std::max(rows, s.row + 1);
    }
    int across = 0;
    int longest = 0;
    for (int r = 0; r < rows; ++r) {
        std::vector<Slot*> row;
        for (Slot& s : slots_) {
            if (s.row == r && (s.bar->Style() & kStyleVisible) != 0) {
                row.push_back(&s);
            }
        }
        std::sort(row.begin(), row.end(), [](Slot* a, Slot* b) { return a->offset < b->offset; });
        int along = 0;
        int thickness = 0;
        for (Slot* s : row) {
            const Size size =
                floating_ ? s->bar->FloatingSize() : s->bar->CalcFixedLayout(false, horizontal);
            // Bars keep their place unless the one before pushes them along.
            const int at = std::max(along, s->offset);
            if (move) {
                s->bar->Move(horizontal ? Rect::FromSize({at, across}, size)
                                        : Rect::FromSize({across, at}, size));
            }
            along = at + (horizontal ? size.width : size.height);
            thickness = std::max(thickness, horizontal ? size.height : size.width);
        }
        longest = std::max(longest, along);
        across += thickness;
    }
    return horizontal ? Size{longest, across} : Size{across, longest};
}

Size DockBar::CalcFixedLayout(bool stretch, bool horizontal) {
    Size s = Arrange(false);
    if (stretch) {
        (horizontal ? s.width : s.height) = 32767;
    }
    return s;
}

void DockBar::OnSize(Size) {
    Arrange(true);
}

void DockBar::OnPaint(QPainter& painter, const Rect&) {
    painter.fillRect(ToQt(ClientRect()), widget()->palette().color(QPalette::Window));
}

// ---------------------------------------------------------------------------------------------

QWidget* MiniFrame::CreateWidget(QWidget*) {
    auto* frame = new WindowWidget(this, nullptr, Qt::Tool | Qt::FramelessWindowHint);
    frame->setFocusPolicy(Qt::NoFocus);
    return frame;
}

int MiniFrame::CaptionHeight() const {
    return QFontMetrics(widget() != nullptr ? widget()->font() : qApp->font()).height() + 4;
}

Rect MiniFrame::CloseButtonRect() const {
    const int h = CaptionHeight();
    const Rect c = ClientRect();
    return {c.right - kFloatBorder - h, kFloatBorder, c.right - kFloatBorder, kFloatBorder + h};
}

bool MiniFrame::CreateFor(FrameWindow& frame, ControlBar& bar, Point screen) {
    frame_ = &frame;
    if (!Create(nullptr, Rect::FromSize(screen, {10, 10}), 0, kStylePopup, bar.Text())) {
        return false;
    }
    if (frame.widget() != nullptr) {
        // Float above the frame, and go when it goes.
        widget()->setParent(frame.widget(), widget()->windowFlags());
        widget()->move(ToQt(screen));
    }
    dock_.frame_ = &frame;
    if (!dock_.Create(this, {0, 0, 0, 0}, kIdDockBarFloat, kStyleChild | kStyleVisible)) {
        return false;
    }
    dock_.Dock(bar, nullptr);
    Fit();
    return true;
}

void MiniFrame::Fit() {
    const Size inner = dock_.CalcFixedLayout(false, true);
    const int caption = CaptionHeight();
    const Point at = WindowRect().TopLeft();
    Move(Rect::FromSize(
        at, {inner.width + 2 * kFloatBorder, inner.height + 2 * kFloatBorder + caption}));
    if (widget() != nullptr && widget()->isWindow()) {
        widget()->move(ToQt(at));
    }
    dock_.Move(Rect::FromSize({kFloatBorder, kFloatBorder + caption}, inner));
}

void MiniFrame::OnPaint(QPainter& painter, const Rect&) {
    const QPalette& pal = widget()->palette();
    const Rect c = ClientRect();
    painter.fillRect(ToQt(c), pal.color(QPalette::Window));
    painter.setPen(pal.color(QPalette::Dark));
    painter.drawRect(QRectF(0.5, 0.5, c.Width() - 1, c.Height() - 1));
    const Rect caption{kFloatBorder, kFloatBorder, c.right - kFloatBorder,
                       kFloatBorder + CaptionHeight()};
    painter.fillRect(ToQt(caption), pal.color(QPalette::Highlight));
    painter.setPen(pal.color(QPalette::HighlightedText));
    const QRect text = ToQt(caption).adjusted(4, 0, -CaptionHeight(), 0);
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, widget()->windowTitle());
    const QImage close = Resources::Get().Image(res::img::BarClose, {14, 14});
    if (!close.isNull()) {
        const Rect b = CloseButtonRect();
        painter.fillRect(ToQt(b.Inflate(-1, -1)), pal.color(QPalette::Button));
        painter.drawImage(
            QRectF(b.left + (b.Width() - 14) / 2.0, b.top + (b.Height() - 14) / 2.0, 14, 14),
            close);
    }
}

ControlBar* MiniFrame::Bar() const {
    const auto bars = dock_.Bars();
    return bars.empty() ? nullptr : bars.front();
}

int MiniFrame::EdgesAt(Point p) const {
    const ControlBar* bar = Bar();
    if (bar == nullptr || (bar->BarStyle() & kBarSizeDynamic) == 0) {
        return 0;
    }
    const Rect c = ClientRect();
    constexpr int kGrip = kFloatBorder + 2;
    return (p.x < kGrip ? 1 : 0) | (p.y < kGrip ? 2 : 0) | (p.x >= c.right - kGrip ? 4 : 0) |
           (p.y >= c.bottom - kGrip ? 8 : 0);
}

void MiniFrame::OnSetCursor(Point p) {
    const int edges = sizingEdges_ != 0 ? sizingEdges_ : EdgesAt(p);
    const bool horizontal = (edges & 5) != 0;
    const bool vertical = (edges & 10) != 0;
    SetCursor(horizontal && vertical ? CursorShape::SizeAll
              : horizontal           ? CursorShape::SizeHorizontal
              : vertical             ? CursorShape::SizeVertical
                                     : CursorShape::Arrow);
}

void MiniFrame::OnMouseDown(const MouseEvent& e) {
    if (e.button != kLeftButton) {
        return;
    }
    if (const int edges = EdgesAt(e.pos); edges != 0) {
        sizingEdges_ = edges;
        sizingStart_ = WindowRect();
        pressAt_ = e.screen;
        SetCapture();
        return;
    }
    if (CloseButtonRect().Contains(e.pos)) {
        OnClose();
        return;
    }
    if (e.pos.y < kFloatBorder + CaptionHeight()) {
        pressed_ = true;
        pressAt_ = e.screen;
    }
}

void MiniFrame::OnMouseMove(const MouseEvent& e) {
    if (sizingEdges_ != 0 && HasCapture()) {
        // The edges being dragged follow the pointer; the bar says what size it takes.
        const Point d = e.screen - pressAt_;
        Rect r = sizingStart_;
        r.left += (sizingEdges_ & 1) ? d.x : 0;
        r.top += (sizingEdges_ & 2) ? d.y : 0;
        r.right += (sizingEdges_ & 4) ? d.x : 0;
        r.bottom += (sizingEdges_ & 8) ? d.y : 0;
        const int caption = CaptionHeight();
        const Size taken = Bar()->CalcDynamicLayout(
            {r.Width() - 2 * kFloatBorder, r.Height() - 2 * kFloatBorder - caption});
        const Size outer{taken.width + 2 * kFloatBorder, taken.height + 2 * kFloatBorder + caption};
        // The edges that do not move stay where they were.
        const int left = (sizingEdges_ & 1) ? sizingStart_.right - outer.width : r.left;
        const int top = (sizingEdges_ & 2) ? sizingStart_.bottom - outer.height : r.top;
        widget()->move(left, top);
        Fit();
        return;
    }
    if (!pressed_ || (e.buttons & kLeftButton) == 0) {
        pressed_ = false;
        return;
    }
    if (IsBeyondDragThreshold(pressAt_, e.screen)) {
        pressed_ = false;
        const auto bars = dock_.Bars();
        if (!bars.empty()) {
            bars.front()->StartDrag(pressAt_);
        }
    }
}

void MiniFrame::OnMouseUp(const MouseEvent&) {
    pressed_ = false;
    if (sizingEdges_ != 0) {
        sizingEdges_ = 0;
        ReleaseCapture();
    }
}

void MiniFrame::OnClose() {
    // Closing a floating frame hides its bar; the frame stays for when it is shown again.
    const auto bars = dock_.Bars();
    if (frame_ != nullptr && !bars.empty()) {
        frame_->ShowControlBar(*bars.front(), false);
    } else {
        Hide();
    }
}

}  // namespace ui
