#include "framework/focus_bar.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QWidget>

#include "framework/app.h"
#include "framework/controls.h"
#include "platform/ui/application.h"
#include "platform/ui/frame_window.h"

namespace framework {

namespace {

constexpr std::uint32_t kHandCursorImage = 2340;
// Press and check bits of a button.
constexpr std::uint32_t kPressBits = ZFTBS_CHECKED | ZFTBS_PRESSED;
constexpr std::uint32_t kFocusBarId = 0xE800;

bool IsChecked(const ui::Window& control) {
    auto* button = qobject_cast<QAbstractButton*>(control.widget());
    return button != nullptr && button->isChecked();
}

// Sets the check as the program does, without a click.
void SetChecked(ui::Window& control, bool on) {
    if (auto* button = qobject_cast<QAbstractButton*>(control.widget())) {
        button->setChecked(on);
    }
}

void FocusAndSelectAll(ui::Window& control) {
    QWidget* widget = control.widget();
    if (widget == nullptr) {
        return;
    }
    // The control may sit in another window than the bar: that window takes the keys.
    widget->window()->activateWindow();
    widget->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->selectAll();
    }
}

ui::CommandTarget* MainWindowTarget() {
    ui::Application* app = ui::Application::Current();
    return app != nullptr ? app->MainWindow() : nullptr;
}

}  // namespace

void CZFFocusbar::SetDialog(ui::Dialog* dialog) {
    dialog_ = dialog != nullptr ? dialog->Ref() : ui::WindowRef();
}

ui::Dialog* CZFFocusbar::Dialog() const {
    if (auto* set = dynamic_cast<ui::Dialog*>(dialog_.get())) {
        return set;
    }
    return dynamic_cast<ui::Dialog*>(Parent());
}

void CZFFocusbar::InitialiseIfNeeded() {
    if (!initialised_) {
        if (!dialog_) {
            SetDialog(dynamic_cast<ui::Dialog*>(Parent()));
        }
        UpdateCmdUI(MainWindowTarget(), false);
    }
}

void CZFFocusbar::RebuildMapIfNeeded() {
    if (mapSize_ != static_cast<std::size_t>(ButtonCount())) {
        map_.assign(static_cast<std::size_t>(ButtonCount()), Mirror{});
        mapSize_ = map_.size();
    }
}

std::uint32_t CZFFocusbar::KindOf(ui::Window* control) const {
    if (control == nullptr) {
        return 0;
    }
    // Tested in this order: a radio button is a check box to the widget set too.
    if (dynamic_cast<CZFStringEdit*>(control) != nullptr ||
        dynamic_cast<CZFNumberEdit*>(control) != nullptr) {
        return kEdit;
    }
    if (control->Send(RadioStatusChangedMessage()) != 0) {
        return kRadio;
    }
    if (dynamic_cast<CZFCheckBox*>(control) != nullptr) {
        return kCheckBox;
    }
    if (dynamic_cast<CZFComboBox*>(control) != nullptr) {
        return kComboBox;
    }
    return 0;
}

void CZFFocusbar::OnUpdateCmdUI(ui::CommandTarget& target, bool disableIfNoHandler) {
    if (Exists() && widget()->isVisible()) {
        UpdateCmdUI(&target, disableIfNoHandler);
    }
}

void CZFFocusbar::UpdateCmdUI(ui::CommandTarget* target, bool disableIfNoHandler) {
    initialised_ = true;
    RebuildMapIfNeeded();
    if (target != nullptr) {
        CZFToolbar::UpdateButtons(*target, disableIfNoHandler);
    }
    ui::Dialog* dialog = Dialog();
    for (int i = 0; i < ButtonCount(); ++i) {
        Mirror& mirror = map_[static_cast<std::size_t>(i)];
        mirror = Mirror{};
        const std::uint32_t command = Button(i)->command;
        ui::CommandUI own(command);
        if (command == 0 || dialog == nullptr || Commands().Update(own)) {
            continue;  // the bar's own handler decided
        }
        auto* framed = dynamic_cast<CZFDialogBase*>(dialog);
        ui::Window* control =
            framed != nullptr ? framed->GetItem(command) : dialog->GetItem(command);
        const std::uint32_t kind = KindOf(control);
        if (kind == 0) {
            continue;
        }
        mirror = Mirror{control->Ref(), kind, control->IsEnabled()};
        const std::uint32_t style = GetButtonStyle(i) & ~ZFTBS_DISABLED;
        SetButtonStyle(i, mirror.enabled ? style : (style & ~ZFTBS_PRESSED) | ZFTBS_DISABLED);
    }
    SyncFromDialog();
}

void CZFFocusbar::SyncFromDialog() {
    if (!synchronise_ || Dialog() == nullptr) {
        return;
    }
    for (int i = 0; i < ButtonCount() && i < static_cast<int>(map_.size()); ++i) {
        const Mirror& mirror = map_[static_cast<std::size_t>(i)];
        ui::Window* control = mirror.control.get();
        if (control == nullptr) {
            continue;
        }
        if ((mirror.kind & kChecked) != 0) {
            const std::uint32_t style = GetButtonStyle(i) & ~ZFTBS_CHECKED;
            SetButtonStyle(i, IsChecked(*control) ? style | ZFTBS_CHECKED : style);
        } else if (mirror.kind == kComboBox) {
            auto* combo = dynamic_cast<CZFComboBox*>(control);
            if (combo != nullptr && combo->GetCurSel() >= 0) {
                SetButtonText(i, combo->GetItemText(combo->GetCurSel()));
            }
        }
    }
}

std::uint32_t CZFFocusbar::GetItemKind(int index) {
    RebuildMapIfNeeded();
    const Mirror* mirror = MirrorOf(index);
    return mirror != nullptr ? mirror->kind : 0;
}

const CZFFocusbar::Mirror* CZFFocusbar::MirrorOf(int index) const {
    if (index < 0 || index >= static_cast<int>(map_.size())) {
        return nullptr;
    }
    const Mirror& mirror = map_[static_cast<std::size_t>(index)];
    return mirror.kind != 0 && mirror.control ? &mirror : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Press and release

void CZFFocusbar::OnPressAt(std::uint8_t keyFlags, int x, int y) {
    InitialiseIfNeeded();
    // From press to release the dialog's states do not overwrite the buttons, whatever is
    // pressed.
    synchronise_ = false;
    const int index = ButtonAtPress(x, y);
    const Mirror* mirror = MirrorOf(index);
    if (mirror == nullptr) {
        CZFToolbar::OnPressAt(keyFlags, x, y);  // a plain button
        return;
    }
    const std::uint32_t style = GetButtonStyle(index);
    if ((style & ZFTBS_HIDDEN) != 0 || ((style & ZFTBS_DISABLED) != 0 && !IsCustomising())) {
        return;
    }
    pressedMirror_ = index;
    styleBeforePress_ = style;
    if (mirror->kind == kCheckBox) {
        SetButtonStyle(index, style ^ ZFTBS_CHECKED);
    } else {
        // An edit, combo box or radio button: the press checks the button, and the release
        // gives the control what the button shows.
        SetButtonStyle(index, style | ZFTBS_CHECKED);
    }
    SetCapture();
}

void CZFFocusbar::OnReleaseAt(std::uint8_t keyFlags, int x, int y) {
    InitialiseIfNeeded();
    const int index = pressedMirror_;
    const Mirror* mirror = MirrorOf(index);
    if (mirror == nullptr) {
        CZFToolbar::OnReleaseAt(keyFlags, x, y);
        synchronise_ = true;
        return;
    }
    const Mirror pressed = *mirror;
    pressedMirror_ = -1;
    ReleaseOnControl(index, pressed);
    ReleaseCapture();
    synchronise_ = true;
}

void CZFFocusbar::OnCaptureLost(ui::Window* newOwner) {
    if (pressedMirror_ >= 0 && !KeepsPressWhenCaptureGoesTo(newOwner)) {
        // The press is cancelled: the control keeps its state, the button shows it again, and
        // a later release finds no press to finish.
        SetButtonStyle(pressedMirror_, styleBeforePress_);
        pressedMirror_ = -1;
        synchronise_ = true;
        SyncFromDialog();
    } else if (pressedMirror_ < 0) {
        synchronise_ = true;  // a plain press ends here, with no release to come
    }
    CZFToolbar::OnCaptureLost(newOwner);
}

void CZFFocusbar::ReleaseOnControl(int index, const Mirror& mirror) {
    ui::Window* control = mirror.control.get();
    const std::uint32_t style = GetButtonStyle(index);
    const bool checked = (style & ZFTBS_CHECKED) != 0;
    const bool checkStyle = (style & ZFTBS_CHECKGROUP) != 0;
    switch (mirror.kind) {
        case kEdit:
        case kComboBox:
            FocusAndSelectAll(*control);
            if (!checkStyle) {
                SetButtonStyle(index, style & ~ZFTBS_CHECKED);
            }
            break;
        case kCheckBox:
            if (!checked) {
                SetButtonStyle(index, style & ~kPressBits);  // the other style bits stay
            }
            SetChecked(*control, checked);
            TellDialog();
            break;
        case kRadio:
            if (!checked) {
                SetButtonStyle(index, style & ~kPressBits);
            }
            SetChecked(*control, checked);
            TellDialog();
            break;
        default:
            break;
    }
}

void CZFFocusbar::TellDialog() {
    if (ui::Dialog* dialog = Dialog()) {
        dialog->Send(UpdateDisplayMessage(), reinterpret_cast<ui::WParam>(this), 0);
    }
}

void CZFFocusbar::OnMouseMove(const ui::MouseEvent& e) {
    InitialiseIfNeeded();
    const ui::Point origin = ContentRect().TopLeft();
    const Mirror* mirror = MirrorOf(ButtonAtPress(e.pos.x - origin.x, e.pos.y - origin.y));
    const bool hand = mirror != nullptr && mirror->enabled;
    if (hand != handCursor_) {
        handCursor_ = hand;
        if (!hand) {
            widget()->unsetCursor();
        } else if (CZFWinAppImpl* app = ZFGetApp();
                   app != nullptr && app->LoadAppCursor(kHandCursorImage)) {
            widget()->setCursor(*app->LoadAppCursor(kHandCursorImage));
        } else {
            widget()->setCursor(Qt::PointingHandCursor);
        }
    }
    CZFToolbar::OnMouseMove(e);
}

// ---------------------------------------------------------------------------------------------
// The external dialog

CZFExternalFocusBarDlg::CZFExternalFocusBarDlg(std::uint32_t templateId, std::uint32_t toolbarId,
                                               const float* value)
    : CZFDialogImpl(templateId), toolbarId_(toolbarId), value_(value) {}

CZFExternalFocusBarDlg::~CZFExternalFocusBarDlg() {
    Destroy();
}

bool CZFExternalFocusBarDlg::OnInitDialog() {
    if (!CZFDialogImpl::OnInitDialog()) {
        return false;
    }
    bar_ = std::make_unique<CZFFocusbar>();
    if (!bar_->CreateEx(*this, 0, ui::kStyleChild | ui::kStyleVisible | ui::kBarAlignTop, {},
                        kFocusBarId) ||
        !bar_->LoadToolBar(toolbarId_)) {
        bar_.reset();
        return true;  // an empty window rather than none
    }
    bar_->Move(ClientRect());
    bar_->Show(true);
    return true;
}

void CZFExternalFocusBarDlg::OnSize(ui::Size client) {
    CZFDialogImpl::OnSize(client);
    if (bar_ && bar_->Exists()) {
        bar_->Move(ClientRect());
    }
}

void CZFExternalFocusBarDlg::OnDestroy() {
    if (bar_) {
        bar_->Destroy();
    }
    CZFDialogImpl::OnDestroy();
}

}  // namespace framework
