#include "platform/ui/window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTimerEvent>
#include <QWheelEvent>
#include <unordered_map>

#include "platform/ui/application.h"
#include "platform/ui/errors.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/input_router.h"
#include "platform/ui/window_widget.h"

namespace ui {

namespace {
// Posted by CloseLater: the window closes as its close box asks.
constexpr MessageId kCloseMessage = 0x0010;
}  // namespace

namespace {

Window* g_capture = nullptr;

std::unordered_map<const QWidget*, Window*>& Registry() {
    static std::unordered_map<const QWidget*, Window*> map;
    return map;
}

enum MouseKind { kMouseDown, kMouseUp, kMouseDouble, kMouseMove };

std::uint8_t ModifiersFromQt(Qt::KeyboardModifiers m) {
    std::uint8_t out = kNoModifier;
    if (m & Qt::ShiftModifier) {
        out |= kShiftModifier;
    }
    if (m & Qt::ControlModifier) {
        out |= kControlModifier;
    }
    if (m & Qt::AltModifier) {
        out |= kAltModifier;
    }
    return out;
}

std::uint8_t ButtonsFromQt(Qt::MouseButtons b) {
    std::uint8_t out = kNoButton;
    if (b & Qt::LeftButton) {
        out |= kLeftButton;
    }
    if (b & Qt::MiddleButton) {
        out |= kMiddleButton;
    }
    if (b & Qt::RightButton) {
        out |= kRightButton;
    }
    return out;
}

MouseEvent MouseFromQt(const QMouseEvent& e) {
    MouseEvent out;
    out.pos = FromQt(e.position().toPoint());
    out.screen = FromQt(e.globalPosition().toPoint());
    out.button = static_cast<MouseButton>(ButtonsFromQt(e.button()));
    out.buttons = ButtonsFromQt(e.buttons());
    out.modifiers = ModifiersFromQt(e.modifiers());
    return out;
}

Qt::CursorShape CursorToQt(CursorShape shape) {
    switch (shape) {
        case CursorShape::Arrow:
            return Qt::ArrowCursor;
        case CursorShape::Wait:
            return Qt::WaitCursor;
        case CursorShape::Cross:
            return Qt::CrossCursor;
        case CursorShape::IBeam:
            return Qt::IBeamCursor;
        case CursorShape::SizeAll:
            return Qt::SizeAllCursor;
        case CursorShape::SizeHorizontal:
            return Qt::SizeHorCursor;
        case CursorShape::SizeVertical:
            return Qt::SizeVerCursor;
        case CursorShape::Hand:
            return Qt::PointingHandCursor;
        case CursorShape::NoEntry:
            return Qt::ForbiddenCursor;
    }
    return Qt::ArrowCursor;
}

// Forwards an attached widget's events to its window object.
class AttachFilter : public QObject {
  public:
    AttachFilter(Window* owner, QWidget* widget) : QObject(widget), owner_(owner) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        return widget != nullptr && TranslateEvent(owner_, widget, event, true);
    }

  private:
    Window* owner_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// The widget

WindowWidget::WindowWidget(Window* owner, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), owner_(owner) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

WindowWidget::~WindowWidget() {
    // Qt deletes the widget (its parent went): the window object learns it is destroyed.
    if (Window* owner = owner_) {
        owner_ = nullptr;
        owner->TearDown(false);
    }
}

bool WindowWidget::event(QEvent* event) {
    if (owner_ != nullptr && TranslateEvent(owner_, this, event, false)) {
        return true;
    }
    return QWidget::event(event);
}

void WindowWidget::paintEvent(QPaintEvent* event) {
    if (owner_ == nullptr) {
        return;
    }
    QPainter painter(this);
    owner_->DispatchPaint(painter, FromQt(event->rect()));
}

bool TranslateEvent(Window* w, QWidget* widget, QEvent* event, bool attached) {
    switch (event->type()) {
        case QEvent::Resize:
            w->DeliverSize();
            return false;
        case QEvent::Move:
            w->DeliverMove();
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            const auto& me = static_cast<const QMouseEvent&>(*event);
            const MouseKind kind = event->type() == QEvent::MouseButtonPress     ? kMouseDown
                                   : event->type() == QEvent::MouseButtonRelease ? kMouseUp
                                   : event->type() == QEvent::MouseMove          ? kMouseMove
                                                                                 : kMouseDouble;
            const bool used = w->DispatchMouse(kind, MouseFromQt(me));
            return used && !attached;
        }
        case QEvent::Leave:
            Guarded("mouse leave", [&] { w->OnMouseLeave(); });
            return false;
        case QEvent::Wheel: {
            auto& we = static_cast<QWheelEvent&>(*event);
            WheelEvent base;
            base.pos = FromQt(we.position().toPoint());
            base.screen = FromQt(we.globalPosition().toPoint());
            base.buttons = ButtonsFromQt(we.buttons());
            base.modifiers = ModifiersFromQt(we.modifiers());
            if (w->DispatchWheel(we.angleDelta().y(), base)) {
                we.accept();
                return true;
            }
            return false;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto& ke = static_cast<QKeyEvent&>(*event);
            const bool down = event->type() == QEvent::KeyPress;
            if (!down && ke.isAutoRepeat()) {
                return !attached;
            }
            KeyEvent k;
            k.key = KeyFromQt(ke.key(), ke.modifiers() & Qt::KeypadModifier);
            k.repeatCount = std::max(1, ke.count());
            k.autoRepeat = ke.isAutoRepeat();
            k.modifiers = ModifiersFromQt(ke.modifiers());
            k.text = ke.text().toStdString();
            if (w->DispatchKey(k, down)) {
                ke.accept();
                return true;
            }
            return false;
        }
        case QEvent::Timer:
            if (w->timers_.empty()) {
                return false;
            }
            for (const auto& [id, qtId] : w->timers_) {
                if (qtId == static_cast<QTimerEvent*>(event)->timerId()) {
                    w->DispatchTimer(qtId);
                    return true;
                }
            }
            return false;
        case QEvent::Close:
            if (attached) {
                return false;
            }
            event->ignore();
            if (event->spontaneous()) {
                // The window system's close box: the close may destroy this widget and its
                // native window, which Qt still uses once the event returns, so it runs after.
                CloseLater(*w);
            } else {
                w->DispatchClose();
            }
            return true;
        case QEvent::Show:
        case QEvent::Hide:
            if (event->spontaneous()) {
                return false;
            }
            Guarded("show", [&] { w->OnShow(event->type() == QEvent::Show); });
            return false;
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
            Guarded("activate", [&] { w->OnActivate(event->type() == QEvent::WindowActivate); });
            return false;
        case QEvent::EnabledChange:
            Guarded("enable", [&] { w->OnEnable(widget->isEnabled()); });
            return false;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            Guarded("focus", [&] { w->OnFocus(event->type() == QEvent::FocusIn); });
            return false;
        default:
            return false;
    }
}

// ---------------------------------------------------------------------------------------------
// The window object

Window::Window() = default;

Window::~Window() {
    if (widget_ != nullptr) {
        TearDown(ownsWidget_);
    }
}

QWidget* Window::CreateWidget(QWidget* parent) {
    Qt::WindowFlags flags = parent == nullptr ? Qt::Window : Qt::Widget;
    return new WindowWidget(this, parent, flags);
}

void Window::Register(QWidget* widget, std::uint32_t id, std::string_view text) {
    InputRouter::Install();
    widget_ = widget;
    id_ = id;
    alive_ = std::make_shared<Window*>(this);
    Registry()[widget] = this;
    lastSize_ = {-1, -1};
    if (!text.empty()) {
        SetText(text);
    }
}

bool Window::Create(Window* parent, const Rect& rect, std::uint32_t id, std::uint32_t style,
                    std::string_view text) {
    if (widget_ != nullptr || (parent != nullptr && !parent->Exists())) {
        return false;
    }
    QWidget* widget = CreateWidget(parent != nullptr ? parent->widget_ : nullptr);
    if (widget == nullptr) {
        return false;
    }
    ownsWidget_ = true;
    style_ = style;
    parent_ = parent;
    if (parent != nullptr) {
        parent->children_.push_back(this);
    }
    Register(widget, id, text);
    widget->setGeometry(ToQt(rect));
    lastPos_ = RectInParent().TopLeft();
    bool created = false;
    Guarded("create", [&] { created = OnCreate(); });
    if (!created || widget_ == nullptr) {
        if (widget_ != nullptr) {
            TearDown(true);
        }
        return false;
    }
    DeliverSize();
    ApplyStyleToWidget();
    return true;
}

bool Window::Attach(QWidget* widget, std::uint32_t id, bool ownWidget) {
    if (widget_ != nullptr || widget == nullptr || Registry().count(widget) != 0) {
        return false;
    }
    ownsWidget_ = ownWidget;
    parent_ = FromWidget(widget->parentWidget());
    if (parent_ != nullptr) {
        parent_->children_.push_back(this);
    }
    style_ = (widget->isWindow() ? 0u : std::uint32_t(kStyleChild)) |
             (widget->isVisibleTo(widget->parentWidget()) ? std::uint32_t(kStyleVisible) : 0u) |
             (widget->isEnabled() ? 0u : std::uint32_t(kStyleDisabled));
    Register(widget, id, {});
    filter_ = new AttachFilter(this, widget);
    widget->installEventFilter(filter_);
    lastSize_ = FromQt(widget->size());
    lastPos_ = RectInParent().TopLeft();
    return true;
}

void Window::Destroy() {
    if (widget_ != nullptr) {
        TearDown(ownsWidget_);
    }
}

void Window::TearDown(bool deleteWidget) {
    if (destroying_ || widget_ == nullptr) {
        return;
    }
    destroying_ = true;
    Guarded("destroy", [&] { OnDestroy(); });
    // Children go first, the last created first.
    while (!children_.empty()) {
        Window* child = children_.back();
        child->TearDown(child->ownsWidget_);
        if (!children_.empty() && children_.back() == child) {
            children_.pop_back();
        }
    }
    if (g_capture == this) {
        g_capture = nullptr;
        widget_->releaseMouse();
    }
    for (const auto& [id, qtId] : timers_) {
        widget_->killTimer(qtId);
    }
    timers_.clear();
    *alive_ = nullptr;
    alive_.reset();
    Registry().erase(widget_);
    QWidget* widget = widget_;
    widget_ = nullptr;
    if (parent_ != nullptr) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        parent_ = nullptr;
    }
    if (filter_ != nullptr) {
        widget->removeEventFilter(filter_);
        delete filter_;
        filter_ = nullptr;
    }
    if (auto* own = dynamic_cast<WindowWidget*>(widget); own != nullptr && own->owner() == this) {
        own->Disown();
    }
    if (deleteWidget) {
        delete widget;
    }
    destroying_ = false;
    Guarded("post destroy", [&] { PostNcDestroy(); });
}

Window* Window::FromWidget(const QWidget* w) {
    for (; w != nullptr; w = w->parentWidget()) {
        auto it = Registry().find(w);
        if (it != Registry().end()) {
            return it->second;
        }
    }
    return nullptr;
}

void Window::ModifyStyle(std::uint32_t remove, std::uint32_t add) {
    style_ = (style_ & ~remove) | add;
    ApplyStyleToWidget();
}

void Window::ApplyStyleToWidget() {
    if (widget_ == nullptr) {
        return;
    }
    widget_->setEnabled((style_ & kStyleDisabled) == 0);
    widget_->setVisible((style_ & kStyleVisible) != 0);
}

void Window::SetParent(Window* parent) {
    if (widget_ == nullptr || parent == parent_ || parent == this) {
        return;
    }
    const Rect screen = WindowRect();
    if (parent_ != nullptr) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    const bool visible = (style_ & kStyleVisible) != 0;
    if (parent != nullptr) {
        parent->children_.push_back(this);
        widget_->setParent(parent->widget_, Qt::Widget);
        widget_->setGeometry(ToQt(parent->ScreenToClient(screen)));
    } else {
        widget_->setParent(nullptr, Qt::Window);
        widget_->setGeometry(ToQt(screen));
    }
    widget_->setVisible(visible);
}

Window* Window::Child(std::uint32_t id) const {
    for (Window* child : children_) {
        if (child->id_ == id) {
            return child;
        }
    }
    return nullptr;
}

Window* Window::TopLevel() {
    Window* w = this;
    while (w->parent_ != nullptr) {
        w = w->parent_;
    }
    return w;
}

Window* Window::ChildFromPoint(Point p, bool skipHidden, bool skipDisabled) {
    if (!ClientRect().Contains(p)) {
        return nullptr;
    }
    // The last created child is on top.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        Window* c = *it;
        if ((skipHidden && !c->IsVisible()) || (skipDisabled && !c->IsEnabled())) {
            continue;
        }
        if (c->RectInParent().Contains(p)) {
            return c;
        }
    }
    return this;
}

Rect Window::ClientRect() const {
    if (widget_ == nullptr) {
        return {};
    }
    return Rect::FromSize({0, 0}, FromQt(widget_->size()));
}

Rect Window::WindowRect() const {
    if (widget_ == nullptr) {
        return {};
    }
    return Rect::FromSize(FromQt(widget_->mapToGlobal(QPoint(0, 0))), FromQt(widget_->size()));
}

Rect Window::RectInParent() const {
    if (widget_ == nullptr) {
        return {};
    }
    return widget_->isWindow() ? WindowRect() : FromQt(widget_->geometry());
}

void Window::Move(const Rect& rect, bool repaint) {
    if (widget_ == nullptr) {
        return;
    }
    widget_->setGeometry(ToQt(rect));
    DeliverSize();
    DeliverMove();
    if (repaint) {
        widget_->update();
    }
}

void Window::MoveTo(Point topLeft) {
    Move(RectInParent().MovedTo(topLeft));
}

void Window::Resize(Size size) {
    Move(Rect::FromSize(RectInParent().TopLeft(), size));
}

Point Window::ClientToScreen(Point p) const {
    return widget_ != nullptr ? FromQt(widget_->mapToGlobal(ToQt(p))) : p;
}

Point Window::ScreenToClient(Point p) const {
    return widget_ != nullptr ? FromQt(widget_->mapFromGlobal(ToQt(p))) : p;
}

Rect Window::ClientToScreen(const Rect& r) const {
    return r.MovedTo(ClientToScreen(r.TopLeft()));
}

Rect Window::ScreenToClient(const Rect& r) const {
    return r.MovedTo(ScreenToClient(r.TopLeft()));
}

void Window::DeliverSize() {
    if (widget_ == nullptr) {
        return;
    }
    const Size size = FromQt(widget_->size());
    if (size == lastSize_) {
        return;
    }
    lastSize_ = size;
    Guarded("size", [&] { OnSize(size); });
}

void Window::DeliverMove() {
    if (widget_ == nullptr) {
        return;
    }
    const Point pos = RectInParent().TopLeft();
    if (pos == lastPos_) {
        return;
    }
    lastPos_ = pos;
    Guarded("move", [&] { OnMove(pos); });
}

void Window::Show(bool show) {
    style_ = show ? (style_ | kStyleVisible) : (style_ & ~std::uint32_t(kStyleVisible));
    if (widget_ != nullptr) {
        widget_->setVisible(show);
    }
}

void Window::ShowNoActivate() {
    if (widget_ != nullptr) {
        widget_->setAttribute(Qt::WA_ShowWithoutActivating, true);
    }
    Show(true);
}

bool Window::IsVisible() const {
    return widget_ != nullptr && widget_->isVisible();
}

void Window::Enable(bool enable) {
    style_ = enable ? (style_ & ~std::uint32_t(kStyleDisabled)) : (style_ | kStyleDisabled);
    if (widget_ != nullptr) {
        widget_->setEnabled(enable);
    }
}

bool Window::IsEnabled() const {
    return widget_ != nullptr && widget_->isEnabled();
}

void Window::SetText(std::string_view text) {
    if (widget_ == nullptr) {
        return;
    }
    const QString q = QString::fromUtf8(text.data(), qsizetype(text.size()));
    if (auto* b = qobject_cast<QAbstractButton*>(widget_)) {
        b->setText(q);
    } else if (auto* l = qobject_cast<QLabel*>(widget_)) {
        l->setText(q);
    } else if (auto* e = qobject_cast<QLineEdit*>(widget_)) {
        e->setText(q);
    } else if (auto* g = qobject_cast<QGroupBox*>(widget_)) {
        g->setTitle(q);
    } else if (auto* c = qobject_cast<QComboBox*>(widget_); c != nullptr && c->isEditable()) {
        c->setEditText(q);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(widget_)) {
        p->setPlainText(q);
    } else {
        widget_->setWindowTitle(q);
        widget_->update();
    }
}

std::string Window::Text() const {
    if (widget_ == nullptr) {
        return {};
    }
    QString q;
    if (auto* b = qobject_cast<QAbstractButton*>(widget_)) {
        q = b->text();
    } else if (auto* l = qobject_cast<QLabel*>(widget_)) {
        q = l->text();
    } else if (auto* e = qobject_cast<QLineEdit*>(widget_)) {
        q = e->text();
    } else if (auto* g = qobject_cast<QGroupBox*>(widget_)) {
        q = g->title();
    } else if (auto* c = qobject_cast<QComboBox*>(widget_)) {
        q = c->currentText();
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(widget_)) {
        q = p->toPlainText();
    } else {
        q = widget_->windowTitle();
    }
    return q.toStdString();
}

void Window::Invalidate() {
    if (widget_ != nullptr) {
        widget_->update();
    }
}

void Window::Invalidate(const Rect& client) {
    if (widget_ != nullptr) {
        widget_->update(ToQt(client));
    }
}

void Window::Update() {
    if (widget_ != nullptr) {
        widget_->repaint();
    }
}

void Window::SetFocus() {
    if (widget_ != nullptr) {
        widget_->setFocus(Qt::OtherFocusReason);
    }
}

bool Window::HasFocus() const {
    return widget_ != nullptr && widget_->hasFocus();
}

void Window::BringToTop() {
    if (widget_ != nullptr) {
        widget_->raise();
    }
}

void Window::SetCursor(CursorShape shape) {
    if (widget_ != nullptr) {
        widget_->setCursor(CursorToQt(shape));
    }
}

void Window::SetCursor(const QCursor& cursor) {
    if (widget_ != nullptr) {
        widget_->setCursor(cursor);
    }
}

void Window::DispatchPaint(QPainter& painter, const Rect& dirty) {
    Guarded("paint", [&] { OnPaint(painter, dirty); });
}

void Window::OnPaint(QPainter& painter, const Rect& dirty) {
    (void)painter;
    (void)dirty;
}

bool Window::DispatchMouse(int kind, const MouseEvent& e) {
    bool handled = true;
    Guarded("mouse", [&] {
        switch (kind) {
            case kMouseDown:
                OnMouseDown(e);
                break;
            case kMouseUp:
                OnMouseUp(e);
                break;
            case kMouseDouble:
                OnDoubleClick(e);
                break;
            default:
                OnSetCursor(e.pos);
                OnMouseMove(e);
                break;
        }
    });
    return handled;
}

bool Window::DispatchWheel(int angleDelta, const WheelEvent& base) {
    // A turn the other way starts afresh rather than paying off the part-notch first.
    if ((angleDelta < 0) != (wheelRemainder_ < 0)) {
        wheelRemainder_ = 0;
    }
    wheelRemainder_ += angleDelta;
    const int notches = wheelRemainder_ / 120;
    if (notches == 0) {
        // Part of a notch: nobody else gets it either.
        return angleDelta != 0;
    }
    wheelRemainder_ -= notches * 120;
    WheelEvent e = base;
    e.delta = notches * 120;
    bool used = false;
    Guarded("wheel", [&] { used = OnWheel(e); });
    return used;
}

bool Window::DispatchKey(const KeyEvent& e, bool down) {
    bool used = false;
    Guarded("key", [&] { used = down ? OnKeyDown(e) : OnKeyUp(e); });
    return used;
}

bool Window::DispatchPreTranslate(const KeyEvent& e, bool down) {
    bool used = false;
    Guarded("pre-translate", [&] { used = PreTranslateKey(e, down); });
    return used;
}

void Window::DispatchTimer(int qtTimerId) {
    for (const auto& [id, qt] : timers_) {
        if (qt == qtTimerId) {
            const std::uint32_t ours = id;
            Guarded("timer", [&] { OnTimer(ours); });
            return;
        }
    }
}

void Window::DispatchClose() {
    Guarded("close", [&] { OnClose(); });
}

void CloseLater(Window& window) {
    PostMessage(window.Ref(), kCloseMessage);
}

// ---------------------------------------------------------------------------------------------
// Messages, timers, capture

void Window::OnMessageId(MessageId id, std::function<LResult(WParam, LParam)> handler) {
    messageHandlers_[id] = std::move(handler);
}

LResult Window::HandleMessage(const Message& m) {
    if (m.id == kCloseMessage) {
        // The main window's close box ends the program once the window has gone.
        const Application* app = Application::Current();
        const bool mainWindow = app != nullptr && static_cast<Window*>(app->MainWindow()) == this;
        const WindowRef self = Ref();
        DispatchClose();
        if (mainWindow && (self.get() == nullptr || !self.get()->Exists())) {
            PostQuitMessage(0);
        }
        return 0;
    }
    if (m.id == kCommandMessage) {
        bool handled = false;
        Guarded("command", [&] { handled = OnCommand(static_cast<CommandId>(m.wParam)); });
        return handled ? 1 : 0;
    }
    if (auto it = messageHandlers_.find(m.id); it != messageHandlers_.end()) {
        auto handler = it->second;
        LResult result = 0;
        Guarded("message handler", [&] { result = handler(m.wParam, m.lParam); });
        return result;
    }
    std::optional<LResult> result;
    Guarded("message", [&] { result = OnMessage(m); });
    return result.value_or(0);
}

LResult Window::Send(MessageId id, WParam w, LParam l) {
    if (widget_ == nullptr) {
        return 0;
    }
    return HandleMessage({id, w, l});
}

void Window::Post(MessageId id, WParam w, LParam l) {
    PostMessage(Ref(), id, w, l);
}

LResult SendMessage(Window* window, MessageId id, WParam w, LParam l) {
    return window != nullptr ? window->Send(id, w, l) : 0;
}

void Window::SetTimer(std::uint32_t id, int intervalMs) {
    if (widget_ == nullptr) {
        return;
    }
    KillTimer(id);
    const int qtId = widget_->startTimer(std::max(0, intervalMs));
    if (qtId != 0) {
        timers_[id] = qtId;
    }
}

void Window::KillTimer(std::uint32_t id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) {
        return;
    }
    if (widget_ != nullptr) {
        widget_->killTimer(it->second);
    }
    timers_.erase(it);
}

bool Window::HasTimer(std::uint32_t id) const {
    return timers_.count(id) != 0;
}

void Window::SetCapture() {
    if (widget_ == nullptr || g_capture == this) {
        return;
    }
    Window* old = g_capture;
    if (old != nullptr && old->widget_ != nullptr) {
        old->widget_->releaseMouse();
    }
    g_capture = this;
    widget_->grabMouse();
    if (old != nullptr) {
        Guarded("capture lost", [&] { old->OnCaptureLost(this); });
    }
}

void Window::ReleaseCapture() {
    if (g_capture != this) {
        return;
    }
    g_capture = nullptr;
    if (widget_ != nullptr) {
        widget_->releaseMouse();
    }
    Guarded("capture lost", [&] { OnCaptureLost(nullptr); });
}

bool Window::HasCapture() const {
    return g_capture == this;
}

Window* Window::GetCapture() {
    return g_capture;
}

WaitCursor::WaitCursor() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        shown_ = true;
    }
}

WaitCursor::~WaitCursor() {
    if (shown_) {
        QGuiApplication::restoreOverrideCursor();
    }
}

}  // namespace ui
