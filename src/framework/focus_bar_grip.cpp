#include "framework/focus_bar_grip.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>

#include "framework/app.h"
#include "framework/controls.h"
#include "framework/focus_bar.h"
#include "framework/toolbar_desc.h"
#include "platform/base/result.h"
#include "platform/ui/application.h"
#include "platform/ui/frame_window.h"

namespace framework {

namespace {

constexpr int kFallbackSize = 14;

std::vector<CZFFocusbarGrip*>& LiveGrips() {
    static std::vector<CZFFocusbarGrip*> grips;
    return grips;
}

QImage GripImage() {
    std::unique_ptr<QImage> image = ZFLoadResourceImage(CZFFocusbarGrip::kImageId);
    if (!image || image->isNull()) {
        return {};
    }
    return image->convertToFormat(QImage::Format_ARGB32);
}

ui::Size ImageSize(const QImage& image) {
    return image.isNull() ? ui::Size{kFallbackSize, kFallbackSize}
                          : ui::Size{image.width(), image.height()};
}

}  // namespace

ui::MessageId FocusBarGripRealignMessage() {
    return ui::RegisterMessage("ZF_WM_FBG_REALIGN");
}

ui::MessageId ScreenPositionChangedMessage() {
    return ui::RegisterMessage("ZF_WM_SCREENPOS_CHANGED");
}

bool HasFocusBar(std::uint32_t templateId) {
    return templateId != 0 && ZFToolBarResourceExists(templateId);
}

const std::vector<CZFFocusbarGrip*>& CZFFocusbarGrip::Grips() {
    return LiveGrips();
}

CZFFocusbarGrip::CZFFocusbarGrip(CZFDialogImpl& dialog)
    : dialog_(dialog), source_(GripImage()), shown_(source_) {
    OnMessageId(FocusBarGripRealignMessage(),
                [this](ui::WParam, ui::LParam) -> ui::LResult { return Realign(); });
    const ui::Size size = ImageSize(source_);
    if (Create(&dialog, {0, 0, size.width, size.height}, kControlId,
               ui::kStyleChild | ui::kStyleVisible)) {
        CreateExternal();
    }
    LiveGrips().push_back(this);
}

CZFFocusbarGrip::~CZFFocusbarGrip() {
    auto& grips = LiveGrips();
    grips.erase(std::remove(grips.begin(), grips.end(), this), grips.end());
    Destroy();
}

void CZFFocusbarGrip::OnDestroy() {
    external_.reset();
}

void CZFFocusbarGrip::CreateExternal() {
    if (external_) {
        return;
    }
    external_ = std::make_unique<CZFExternalFocusBarDlg>(CZFExternalFocusBarDlg::kTemplateId,
                                                         dialog_.GetTemplateId());
    if (!external_->CreateModeless(this)) {
        external_.reset();
        return;
    }
    external_->Hide();
    if (CZFFocusbar* bar = Bar()) {
        bar->SetDialog(&dialog_);
    }
    Refill();
}

CZFFocusbar* CZFFocusbarGrip::Bar() const {
    return external_ ? external_->Bar() : nullptr;
}

void CZFFocusbarGrip::Refill() {
    if (CZFFocusbar* bar = Bar()) {
        ui::Application* app = ui::Application::Current();
        bar->UpdateCmdUI(app != nullptr ? app->MainWindow() : nullptr, false);
        ++refills_;
    }
}

// ---------------------------------------------------------------------------------------------
// Notices of the dialog's controls

int CZFFocusbarGrip::ItemOf(ui::Window* control) const {
    CZFFocusbar* bar = Bar();
    return bar != nullptr && control != nullptr ? bar->FindItem(control->Id()) : -1;
}

ui::LResult CZFFocusbarGrip::OnFocusChanged(ui::Window* control, bool gained) {
    const int item = ItemOf(control);
    if (item >= 0 && Bar()->HasItemFlags(item, CZFFocusbar::kTypedIn)) {
        const std::uint32_t style = Bar()->GetButtonStyle(item) & ~ZFTBS_CHECKED;
        Bar()->SetButtonStyle(item, gained ? style | ZFTBS_CHECKED : style);
    }
    return 0;
}

ui::LResult CZFFocusbarGrip::OnCheckBoxChanged(ui::Window* control, int state) {
    const int item = ItemOf(control);
    if (item >= 0 && Bar()->HasItemFlags(item, CZFFocusbar::kChecked)) {
        std::uint32_t style = Bar()->GetButtonStyle(item) & ~(ZFTBS_CHECKED | ZFTBS_INDETERMINATE);
        style |= state == 1 ? ZFTBS_CHECKED : state == 2 ? ZFTBS_INDETERMINATE : 0;
        Bar()->SetButtonStyle(item, style);
    }
    return 0;
}

ui::LResult CZFFocusbarGrip::OnComboBoxChanged(ui::Window* control, bool changed) {
    const int item = ItemOf(control);
    auto* combo = dynamic_cast<CZFComboBox*>(control);
    if (item >= 0 && changed && combo != nullptr &&
        Bar()->HasItemFlags(item, CZFFocusbar::kTypedIn)) {
        Bar()->SetButtonText(item, combo->GetItemText(combo->GetCurSel()));
        Bar()->Invalidate();
    }
    return 0;
}

ui::LResult CZFFocusbarGrip::OnRadioChanged(ui::Window* control) {
    const int item = ItemOf(control);
    if (item >= 0) {
        Bar()->SetButtonStyle(item, Bar()->GetButtonStyle(item) | ZFTBS_CHECKED);
    }
    return 0;
}

ui::LResult CZFFocusbarGrip::OnCmdUI() {
    // Every notice restarts the wait, so a burst gives one refill.
    KillTimer(kRefillTimer);
    SetTimer(kRefillTimer, kRefillDelayMs);
    return 0;
}

void CZFFocusbarGrip::OnTimer(std::uint32_t id) {
    if (id != kRefillTimer) {
        return;
    }
    KillTimer(kRefillTimer);
    Refill();
    if (external_ && external_->Exists()) {
        external_->Invalidate();
    }
}

// ---------------------------------------------------------------------------------------------
// Opening and placing

void CZFFocusbarGrip::OnMouseUp(const ui::MouseEvent& e) {
    if (e.button == ui::kLeftButton && ClientRect().Contains(e.pos)) {
        open_ = !open_;
        Send(FocusBarGripRealignMessage());
    }
}

bool CZFFocusbarGrip::MayShow() const {
    // Scrolled out of its parent's height, the dialog's bar hides.
    const ui::Window* parent = dialog_.Parent();
    if (parent == nullptr) {
        return true;
    }
    const ui::Rect grip = WindowRect();
    const ui::Rect within = parent->WindowRect();
    return grip.top >= within.top && grip.bottom <= within.bottom;
}

ui::LResult CZFFocusbarGrip::Realign() {
    if (!external_ || !external_->Exists()) {
        return static_cast<ui::LResult>(base::kFail);
    }
    if (!Exists()) {
        return 0;
    }
    if (open_ && dialog_.IsDialogVisible() && MayShow()) {
        Refill();
        external_->ShowNoActivate();
    } else {
        external_->Hide();
    }
    const ui::Rect dialog = dialog_.WindowRect();
    CZFFocusbar* bar = Bar();
    const int barWidth = bar != nullptr ? bar->CalcFixedLayout(false, true).width : 0;
    const ui::Window* parent = dialog_.Parent();
    const ui::Rect edges = parent != nullptr ? parent->WindowRect() : WindowRect();
    const ui::Size image = ImageSize(source_);
    mirrored_ = dialog.left < barWidth;  // no room on the left
    ui::Rect outside;
    ui::Point grip;
    if (mirrored_) {
        shown_ = source_.mirrored(true, false);
        outside = {edges.right + kGap, dialog.top, edges.right + kGap + dialog.Width(),
                   dialog.bottom};
        grip = {dialog.Width() - image.width, 0};
    } else {
        shown_ = source_;
        outside = {edges.left - kGap - dialog.Width(), dialog.top, edges.left - kGap,
                   dialog.bottom};
        grip = {0, 0};
    }
    Move(ui::Rect::FromSize(grip, image));
    Invalidate();
    external_->Move(outside);
    return 0;
}

void CZFFocusbarGrip::OnPaint(QPainter& painter, const ui::Rect&) {
    if (!shown_.isNull()) {
        painter.drawImage(0, 0, shown_);
    }
}

// ---------------------------------------------------------------------------------------------
// The application's hook

bool CZFFocusBarGripsHook::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    const bool moved = type == QEvent::Move || type == QEvent::Resize;
    const bool shown = type == QEvent::Show || type == QEvent::Hide;
    if (!moved && !shown) {
        return false;
    }
    for (CZFFocusbarGrip* grip : CZFFocusbarGrip::Grips()) {
        ui::Window* dialog = &grip->Dialog();
        ui::Window* parent = dialog->Parent();
        ui::Window* grandParent = parent != nullptr ? parent->Parent() : nullptr;
        const auto is = [&](ui::Window* w) { return w != nullptr && w->widget() == watched; };
        if ((moved && (is(dialog) || is(parent) || is(grandParent))) || (shown && is(dialog))) {
            ui::PostMessage(grip->Ref(), FocusBarGripRealignMessage());
        }
    }
    return false;
}

}  // namespace framework
