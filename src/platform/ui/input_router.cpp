#include "platform/ui/input_router.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QStyleHints>
#include <QWidget>
#include <bitset>

#include "platform/ui/errors.h"
#include "platform/ui/window.h"

namespace ui {

namespace {

std::bitset<256>& KeyTable() {
    static std::bitset<256> keys;
    return keys;
}

PreTranslateHook& Hook() {
    static PreTranslateHook hook;
    return hook;
}

class Filter : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) {
            return false;
        }
        auto* ke = static_cast<QKeyEvent*>(event);
        const bool down = event->type() == QEvent::KeyPress;
        const Key key = KeyFromQt(ke->key(), ke->modifiers() & Qt::KeypadModifier);
        if (down || !ke->isAutoRepeat()) {
            KeyTable().set(static_cast<std::size_t>(key) & 0xFF, down);
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        Window* target = widget != nullptr ? Window::FromWidget(widget) : nullptr;
        if (target == nullptr || (!down && ke->isAutoRepeat())) {
            return false;  // the window system's window passes the same event on to a widget
        }
        // An ignored key travels up to the parent widgets as the same event: look at it once.
        // The next key may come in an event at the same address, so more than that is compared.
        const SeenKey seen{ke, ke->timestamp(), ke->key(), down, ke->isAutoRepeat()};
        if (seen == lastSeen_) {
            return false;
        }
        lastSeen_ = seen;
        KeyEvent k;
        k.key = key;
        k.repeatCount = std::max(1, ke->count());
        k.autoRepeat = ke->isAutoRepeat();
        k.text = ke->text().toStdString();
        const auto m = ke->modifiers();
        k.modifiers = ((m & Qt::ShiftModifier) ? kShiftModifier : 0) |
                      ((m & Qt::ControlModifier) ? kControlModifier : 0) |
                      ((m & Qt::AltModifier) ? kAltModifier : 0);
        bool used = false;
        Guarded("pre-translate", [&] {
            used = Hook() ? Hook()(target, k, down) : WalkPreTranslate(target, k, down);
        });
        return used;
    }

  private:
    struct SeenKey {
        const QKeyEvent* event = nullptr;
        quint64 timestamp = 0;
        int key = 0;
        bool down = false;
        bool autoRepeat = false;
        bool operator==(const SeenKey&) const = default;
    };
    SeenKey lastSeen_;
};

}  // namespace

void SetPreTranslateHook(PreTranslateHook hook) {
    Hook() = std::move(hook);
}

bool WalkPreTranslate(Window* target, const KeyEvent& e, bool down) {
    for (Window* w = target; w != nullptr; w = w->Parent()) {
        if (w->DispatchPreTranslate(e, down)) {
            return true;
        }
    }
    return false;
}

void InputRouter::Install() {
    static Filter* filter = nullptr;
    if (filter == nullptr && qApp != nullptr) {
        filter = new Filter;
        filter->setParent(qApp);
        qApp->installEventFilter(filter);
    }
}

bool IsKeyDown(Key key) {
    const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
    switch (key) {
        case Key::Shift:
        case Key::LeftShift:
        case Key::RightShift:
            return mods & Qt::ShiftModifier;
        case Key::Control:
        case Key::LeftControl:
        case Key::RightControl:
            return mods & Qt::ControlModifier;
        case Key::Alt:
            return mods & Qt::AltModifier;
        default:
            break;
    }
    switch (static_cast<int>(key)) {
        case 1:
            return QGuiApplication::mouseButtons() & Qt::LeftButton;
        case 2:
            return QGuiApplication::mouseButtons() & Qt::RightButton;
        case 4:
            return QGuiApplication::mouseButtons() & Qt::MiddleButton;
        default:
            return KeyTable().test(static_cast<std::size_t>(key) & 0xFF);
    }
}

Point CursorPos() {
    const QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}

Size DragThreshold() {
    const int d = QGuiApplication::styleHints()->startDragDistance();
    return {d, d};
}

bool IsBeyondDragThreshold(Point from, Point to) {
    const Size t = DragThreshold();
    return std::abs(to.x - from.x) > t.width || std::abs(to.y - from.y) > t.height;
}

int DoubleClickTimeMs() {
    return QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

Key KeyFromQt(int k, bool keypad) {
    if (keypad && k >= Qt::Key_0 && k <= Qt::Key_9) {
        return static_cast<Key>(int(Key::Numpad0) + (k - Qt::Key_0));
    }
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) {
        return static_cast<Key>(k);  // Qt uses the ASCII codes for these too
    }
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12) {
        return static_cast<Key>(int(Key::F1) + (k - Qt::Key_F1));
    }
    struct Pair {
        int qt;
        Key key;
    };
    static constexpr Pair kTable[] = {
        {Qt::Key_Backspace, Key::Back},    {Qt::Key_Tab, Key::Tab},
        {Qt::Key_Backtab, Key::Tab},       {Qt::Key_Return, Key::Return},
        {Qt::Key_Enter, Key::Return},      {Qt::Key_Shift, Key::Shift},
        {Qt::Key_Control, Key::Control},   {Qt::Key_Alt, Key::Alt},
        {Qt::Key_Pause, Key::Pause},       {Qt::Key_CapsLock, Key::CapsLock},
        {Qt::Key_Escape, Key::Escape},     {Qt::Key_Space, Key::Space},
        {Qt::Key_PageUp, Key::PageUp},     {Qt::Key_PageDown, Key::PageDown},
        {Qt::Key_End, Key::End},           {Qt::Key_Home, Key::Home},
        {Qt::Key_Left, Key::Left},         {Qt::Key_Up, Key::Up},
        {Qt::Key_Right, Key::Right},       {Qt::Key_Down, Key::Down},
        {Qt::Key_Insert, Key::Insert},     {Qt::Key_Delete, Key::Delete},
        {Qt::Key_Asterisk, Key::Multiply}, {Qt::Key_Plus, Key::Add},
        {Qt::Key_Minus, Key::Subtract},    {Qt::Key_Slash, Key::Divide},
        {Qt::Key_NumLock, Key::NumLock},   {Qt::Key_ScrollLock, Key::ScrollLock},
    };
    for (const Pair& p : kTable) {
        if (p.qt == k) {
            if (keypad && p.key == Key::Delete) {
                return Key::Decimal;
            }
            return p.key;
        }
    }
    return Key::None;
}

}  // namespace ui
