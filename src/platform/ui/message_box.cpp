#include "platform/ui/message_box.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>

#include "platform/ui/application.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"
#include "resources/ids.h"

namespace ui {

namespace {

std::function<int(const MessageBoxRequest&)>& Script() {
    static std::function<int(const MessageBoxRequest&)> script;
    return script;
}

struct ButtonRow {
    std::uint32_t set;
    std::vector<std::pair<QMessageBox::StandardButton, int>> buttons;
};

const std::vector<std::pair<QMessageBox::StandardButton, int>>& ButtonsOf(std::uint32_t set) {
    static const ButtonRow kRows[] = {
        {kMbOk, {{QMessageBox::Ok, kIdOk}}},
        {kMbOkCancel, {{QMessageBox::Ok, kIdOk}, {QMessageBox::Cancel, kIdCancel}}},
        {kMbAbortRetryIgnore,
         {{QMessageBox::Abort, kIdAbort},
          {QMessageBox::Retry, kIdRetry},
          {QMessageBox::Ignore, kIdIgnore}}},
        {kMbYesNoCancel,
         {{QMessageBox::Yes, kIdYes}, {QMessageBox::No, kIdNo}, {QMessageBox::Cancel, kIdCancel}}},
        {kMbYesNo, {{QMessageBox::Yes, kIdYes}, {QMessageBox::No, kIdNo}}},
        {kMbRetryCancel, {{QMessageBox::Retry, kIdRetry}, {QMessageBox::Cancel, kIdCancel}}},
    };
    for (const ButtonRow& row : kRows) {
        if (row.set == set) {
            return row.buttons;
        }
    }
    return kRows[0].buttons;
}

QMessageBox::Icon IconOf(std::uint32_t flags) {
    switch (flags & kMbIconMask) {
        case kMbIconError:
            return QMessageBox::Critical;
        case kMbIconQuestion:
            return QMessageBox::Question;
        case kMbIconWarning:
            return QMessageBox::Warning;
        case kMbIconInformation:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

// A button's own key (the underlined letter, typed without Alt, Ctrl or Meta) answers the box at
// once, as Enter does for the default button, rather than after the button's 100 ms press.
class ButtonKeys : public QObject {
  public:
    explicit ButtonKeys(QMessageBox& box) : box_(box) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &box_ || event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* press = static_cast<QKeyEvent*>(event);
        if (press->modifiers().testAnyFlags(Qt::AltModifier | Qt::ControlModifier |
                                            Qt::MetaModifier)) {
            return false;
        }
        const int key = press->key() & ~Qt::KeyboardModifierMask;
        if (key == 0) {
            return false;
        }
        for (QAbstractButton* button : box_.buttons()) {
            const QKeySequence shortcut = button->shortcut();
            if (!shortcut.isEmpty() && key == shortcut[0].key()) {
                button->click();
                return true;
            }
        }
        return false;
    }

  private:
    QMessageBox& box_;
};

}  // namespace

void SetMessageBoxScript(std::function<int(const MessageBoxRequest&)> script) {
    Script() = std::move(script);
}

int MessageBox(Window* owner, std::string_view text, std::uint32_t flags, std::string_view caption,
               std::uint32_t helpId) {
    MessageBoxRequest request;
    request.text = std::string(text);
    request.caption = caption.empty() ? LoadString(res::str::AppTitle) : std::string(caption);
    request.flags = flags;
    request.helpId = helpId;
    if (Script()) {
        return Script()(request);
    }
    QWidget* parent = owner != nullptr ? owner->widget() : nullptr;
    // A box asked for by a window that does not show yet stands over the program's window.
    if (parent != nullptr && !parent->window()->isVisible()) {
        Application* app = Application::Current();
        Window* main = app != nullptr ? app->MainWindow() : nullptr;
        if (main != nullptr && main->widget() != nullptr) {
            parent = main->widget();
        }
    }
    QMessageBox box(IconOf(flags), QString::fromStdString(request.caption),
                    QString::fromStdString(request.text), QMessageBox::NoButton, parent);
    // Ctrl+C copies the message, as users of message boxes expect, for a report or a search.
    QShortcut copy(QKeySequence::Copy, &box);
    QObject::connect(&copy, &QShortcut::activated, [&request] {
        QGuiApplication::clipboard()->setText(QString::fromStdString(request.text));
    });
    const auto& buttons = ButtonsOf(flags & kMbButtonMask);
    std::vector<QAbstractButton*> made;
    for (const auto& [button, id] : buttons) {
        made.push_back(box.addButton(button));
    }
    const std::size_t def = (flags & kMbDefaultButton3) ? 2 : (flags & kMbDefaultButton2) ? 1 : 0;
    if (def < made.size()) {
        box.setDefaultButton(static_cast<QPushButton*>(made[def]));
    }
    QAbstractButton* help = nullptr;
    if (flags & kMbHelp) {
        help = box.addButton(QMessageBox::Help);
    }
    ButtonKeys keys(box);
    box.installEventFilter(&keys);
    for (;;) {
        box.exec();
        QAbstractButton* clicked = box.clickedButton();
        if (clicked != nullptr && clicked == help) {
            if (Application* app = Application::Current()) {
                app->WinHelp(helpId, 1);
            }
            continue;
        }
        for (std::size_t i = 0; i < made.size(); ++i) {
            if (made[i] == clicked) {
                return buttons[i].second;
            }
        }
        // Closed without a button: Cancel where there is one, else the only answer.
        for (const auto& [button, id] : buttons) {
            if (id == kIdCancel) {
                return kIdCancel;
            }
        }
        return buttons.size() == 1 ? buttons[0].second : kIdCancel;
    }
}

int MessageBox(Window* owner, std::uint32_t stringId, std::uint32_t flags, std::uint32_t helpId) {
    return MessageBox(owner, LoadString(stringId), flags, {}, helpId);
}

}  // namespace ui
