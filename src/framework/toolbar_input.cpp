// The toolbar's input: which button is under a point, press and release, check groups,
// auto-repeat, right clicks, docking drags, tool tips and status text, and the update pass.

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QToolTip>
#include <algorithm>

#include "framework/main_frame.h"
#include "framework/status_line.h"
#include "framework/toolbar.h"
#include "framework/toolbar_manager.h"
#include "platform/base/clock.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/resources.h"

namespace framework {

namespace {

constexpr int kScreenEdgeSlack = 4;
constexpr int kScreenEdgeShift = 3;
constexpr std::uint32_t kStrScrollArrow = 2177;
constexpr std::uint32_t kStrDropDownMarker = 2406;

bool NearScreenLeftEdge(const ui::Window& bar, ui::Point client) {
    return bar.ClientToScreen(client).x < kScreenEdgeSlack;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Hit testing

bool CZFToolbar::IsShownButton(const ToolButtonInfo& b) const {
    return Admits(b.modeMask) && (b.style & ZFTBS_HIDDEN) == 0;
}

bool CZFToolbar::HitsButton(const ToolButtonInfo& b, int sx, int sy) const {
    if (b.hitMask.empty() && b.hitRect.IsEmpty()) {
        return false;
    }
    const int x = sx - b.x, y = sy - b.y;
    if (x < 0 || y < 0 || x >= b.width || y >= b.height) {
        return false;
    }
    if (!b.hitMask.empty()) {
        return HitMaskBit(b.hitMask, b.width, x, y);
    }
    return x >= b.hitRect.left && x < b.hitRect.right && y >= b.hitRect.top && y < b.hitRect.bottom;
}

std::vector<int> CZFToolbar::UncheckedGroupOrder() const {
    std::vector<int> after, before;
    for (int start = 0; start < ButtonCount();) {
        if ((buttons_[start].style & ZFTBS_CHECKGROUP) == 0) {
            ++start;
            continue;
        }
        int end = start + 1;
        while (end < ButtonCount() && (buttons_[end].style & ZFTBS_CHECKGROUP) != 0 &&
               (buttons_[end].style & ZFTBS_GROUPSTART) == 0) {
            ++end;
        }
        int checked = -1;
        for (int i = start; i < end; ++i) {
            if ((buttons_[i].style & kCheckedLook) != 0) {
                checked = i;
            }
        }
        for (int i = checked + 1; i < end; ++i) {
            if (i >= start && (buttons_[i].style & kCheckedLook) == 0) {
                after.push_back(i);
            }
        }
        for (int i = (checked < 0 ? start : checked) - 1; i >= start; --i) {
            if ((buttons_[i].style & kCheckedLook) == 0) {
                before.push_back(i);
            }
        }
        start = end;
    }
    after.insert(after.end(), before.begin(), before.end());
    return after;
}

int CZFToolbar::HitTestScrolled(ui::Point scrolled) const {
    if (pressed_ >= 0) {
        const ui::Point s = ToStrip(scrolled);
        if (HitsButton(buttons_[pressed_], s.x, s.y)) {
            return pressed_;
        }
    }
    if ((controlStyle_ & kToolbarDropDown) != 0) {
        const ToolButtonInfo* current = Button(dropDownCurrent_);
        if (current == nullptr) {
            return -1;
        }
        return HitsButton(*current, scrolled.x + current->x, scrolled.y + current->y)
                   ? dropDownCurrent_
                   : -1;
    }
    const ui::Point s = ToStrip(scrolled);
    for (int i = ButtonCount() - 1; i >= 0; --i) {
        const ToolButtonInfo& b = buttons_[i];
        if (!IsShownButton(b)) {
            continue;
        }
        if (wraps_.empty() && (b.style & ZFTBS_TRAILING) == 0 &&
            b.x - ScrollOffset() >= visibleLength_ && direction_ == 2) {
            continue;
        }
        const bool uncheckedMember =
            (b.style & ZFTBS_CHECKGROUP) != 0 && (b.style & kCheckedLook) == 0;
        if (!uncheckedMember && HitsButton(b, s.x, s.y)) {
            return i;
        }
    }
    for (int i : UncheckedGroupOrder()) {
        if (IsShownButton(buttons_[i]) && HitsButton(buttons_[i], s.x, s.y)) {
            return i;
        }
    }
    return -1;
}

int CZFToolbar::HitTestButton(int x, int y) const {
    const int hit = HitTestScrolled({x, y});
    if (hit < 0 && Exists() && NearScreenLeftEdge(*this, {x - scrollX_, y - scrollY_})) {
        return HitTestScrolled({x + kScreenEdgeShift, y});
    }
    return hit;
}

// ---------------------------------------------------------------------------------------------
// Press and release

ui::Point CZFToolbar::ScrolledPoint(ui::Point widgetPoint) const {
    const ui::Point origin = Origin();
    return {widgetPoint.x - origin.x + scrollX_, widgetPoint.y - origin.y + scrollY_};
}

void CZFToolbar::OnMouseDown(const ui::MouseEvent& e) {
    if (focusBeforeClick_) {
        focusBeforeClick_->setFocus(Qt::OtherFocusReason);
        focusBeforeClick_.clear();
    }
    if (customising_) {
        return;
    }
    if (e.button == ui::kLeftButton) {
        const ui::Point origin = Origin();
        OnPressAt(e.modifiers, e.pos.x - origin.x, e.pos.y - origin.y);
    } else if (e.button == ui::kRightButton) {
        OnRightClick(e.pos);
    }
}

void CZFToolbar::OnMouseUp(const ui::MouseEvent& e) {
    if (customising_ || e.button != ui::kLeftButton) {
        return;
    }
    const ui::Point origin = Origin();
    OnReleaseAt(e.modifiers, e.pos.x - origin.x, e.pos.y - origin.y);
}

void CZFToolbar::OnPressAt(std::uint8_t keyFlags, int x, int y) {
    (void)keyFlags;
    const ui::Point client{x, y};
    if (backArrow_.Contains(client)) {
        Scroll(-kScrollStep);
        return;
    }
    if (forwardArrow_.Contains(client)) {
        if ((controlStyle_ & kToolbarDropDown) != 0) {
            ShowDropDownList(client);
        } else {
            Scroll(kScrollStep);
        }
        return;
    }
    const int index = HitTestButton(x + scrollX_, y + scrollY_);
    if (index < 0) {
        if (DockSite() != nullptr && DockStyle() != 0 && !IsFloating()) {
            SetCapture();
            dragFrom_ = ClientToScreen(ui::Point{x + Origin().x, y + Origin().y});
            dragPending_ = true;
        }
        return;
    }
    if ((controlStyle_ & kToolbarDropDown) != 0) {
        if (index == dropDownCurrent_) {
            ShowDropDownList(client);
        }
        return;
    }
    ToolButtonInfo& b = buttons_[index];
    if ((b.style & ZFTBS_HIDDEN) != 0 || ((b.style & ZFTBS_DISABLED) != 0 && !customising_)) {
        return;
    }
    if ((b.style & ZFTBS_CHECKGROUP) != 0) {
        pressCheckedButton_ = (b.style & ZFTBS_CHECKED) == 0;
        if (pressCheckedButton_) {
            SetButtonStyle(index, b.style | ZFTBS_CHECKED);
        }
        pressed_ = index;
    } else {
        pressed_ = index;
        pressCheckedButton_ = false;
        if ((b.style & ZFTBS_PRESSED) == 0) {
            b.style |= ZFTBS_PRESSED;
        }
        DropCachedDrawing();
    }
    SetCapture();
    const ToolButtonInfo& fired = buttons_[index];
    if ((fired.style & ZFTBS_AUTOREPEAT) != 0) {
        FireButton(index);
        repeatDueAt_ = base::NowMs() + kAutoRepeatFirstMs;
        autoRepeating_ = false;
        SetTimer(kAutoRepeatTimer, kAutoRepeatFirstMs);
    } else if (!fired.images[0]) {
        FireButton(index);
    }
}

void CZFToolbar::OnReleaseAt(std::uint8_t keyFlags, int x, int y) {
    (void)keyFlags;
    if (dragPending_) {
        dragPending_ = false;
        ReleaseCapture();
        return;
    }
    if (pressed_ < 0 || pressed_ >= ButtonCount()) {
        ReleaseCapture();
        return;
    }
    KillTimer(kAutoRepeatTimer);
    autoRepeating_ = false;
    const int index = pressed_;
    ToolButtonInfo& b = buttons_[index];
    if ((b.style & ZFTBS_CHECKGROUP) == 0) {
        b.style &= ~kCheckedLook;
    }
    const ui::Point s = ToStrip({x + scrollX_, y + scrollY_});
    ToolRect r = GetButtonRect(index);
    if ((controlStyle_ & kToolbarDropDown) != 0) {
        r = {0, 0, r.Width(), r.Height()};
    }
    if (Exists() && NearScreenLeftEdge(*this, {x, y})) {
        r.left -= kScreenEdgeShift;
    }
    const bool inside = s.x >= r.left && s.x < r.right && s.y >= r.top && s.y < r.bottom;
    if (inside) {
        if ((b.style & ZFTBS_AUTOREPEAT) == 0 && b.images[0]) {
            FireButton(index);
        }
        pressed_ = previousChecked_ = -1;
        pressCheckedButton_ = false;
    } else {
        CancelPress();
    }
    DropCachedDrawing();
    ReleaseCapture();
}

void CZFToolbar::CancelPress() {
    if (pressed_ >= 0 && pressed_ < ButtonCount()) {
        const bool hadPrevious = previousChecked_ >= 0 && previousChecked_ < ButtonCount();
        if (hadPrevious) {
            buttons_[previousChecked_].style |= ZFTBS_CHECKED;
        }
        // The group gets back the choice it had before the press, also when it had none.
        if ((hadPrevious || pressCheckedButton_) && previousChecked_ != pressed_) {
            buttons_[pressed_].style &= ~ZFTBS_CHECKED;
        }
        DropCachedDrawing();
    }
    pressed_ = previousChecked_ = -1;
    pressCheckedButton_ = false;
}

void CZFToolbar::ResetPress() {
    KillTimer(kAutoRepeatTimer);
    autoRepeating_ = false;
    dragPending_ = false;
    if (pressed_ >= 0 && pressed_ < ButtonCount() &&
        (buttons_[pressed_].style & ZFTBS_CHECKGROUP) == 0) {
        buttons_[pressed_].style &= ~ZFTBS_PRESSED;
    }
    CancelPress();
}

bool CZFToolbar::KeepsPressWhenCaptureGoesTo(const ui::Window* newOwner) const {
    for (const ui::Window* w = newOwner; w != nullptr; w = w->Parent()) {
        if (w == this) {
            return true;
        }
    }
    for (const ui::Window* w = Parent(); w != nullptr && newOwner != nullptr; w = w->Parent()) {
        if (w == newOwner) {
            return true;
        }
    }
    return false;
}

void CZFToolbar::OnCaptureLost(ui::Window* newOwner) {
    // A lost capture leaves no button drawn pressed and no repeat running.
    if (!KeepsPressWhenCaptureGoesTo(newOwner)) {
        ResetPress();
    }
}

void CZFToolbar::SetButtonStyle(int index, std::uint32_t style) {
    if (Button(index) == nullptr) {
        return;
    }
    ToolButtonInfo& b = buttons_[index];
    if (b.style == style) {
        return;
    }
    const bool checks = (b.style & ZFTBS_CHECKGROUP) != 0 && (b.style & ZFTBS_CHECKED) == 0 &&
                        (style & ZFTBS_CHECKED) != 0;
    if (checks) {
        const int previous = FindCheckedInGroup(index);
        previousChecked_ = previous;
        if (previous >= 0 && previous == pressed_) {
            pressed_ = previousChecked_ = -1;
            pressCheckedButton_ = false;
            DropCachedDrawing();
            return;
        }
        if (previous >= 0) {
            buttons_[previous].style &= ~kCheckedLook;
        }
        b.style |= ZFTBS_CHECKED;
    } else {
        b.style = style;
    }
    if ((b.style & ZFTBS_TRAILING) != 0) {
        HandleSize();
    }
    DropCachedDrawing();
}

int CZFToolbar::FindCheckedInGroup(int index) const {
    int start = index;
    for (int i = index; i >= 0; --i) {
        if ((buttons_[i].style & ZFTBS_CHECKGROUP) == 0) {
            break;
        }
        start = i;
        if (i != index && (buttons_[i].style & kCheckedLook) != 0) {
            return i;
        }
        if ((buttons_[i].style & ZFTBS_GROUPSTART) != 0) {
            break;
        }
    }
    (void)start;
    for (int i = index + 1; i < ButtonCount(); ++i) {
        const std::uint32_t s = buttons_[i].style;
        if ((s & ZFTBS_CHECKGROUP) == 0 || (s & ZFTBS_GROUPSTART) != 0) {
            break;
        }
        if ((s & kCheckedLook) != 0) {
            return i;
        }
    }
    return -1;
}

void CZFToolbar::FireButton(int index) {
    if (Button(index) == nullptr) {
        return;
    }
    const ToolButtonInfo b = buttons_[index];
    if (b.radioGroup != 0) {
        Manager().CheckGroupCommand(b.radioGroup, b.command);
    }
    // A button without a state-0 image fires on press and is sent all the same.
    InvokeButtonHandler(b);
}

void CZFToolbar::OnTimer(std::uint32_t id) {
    if (id != kAutoRepeatTimer) {
        ui::ControlBar::OnTimer(id);
        return;
    }
    if (pressed_ < 0 || pressed_ >= ButtonCount()) {
        KillTimer(kAutoRepeatTimer);
        return;
    }
    const std::uint32_t now = base::NowMs();
    const auto early = static_cast<std::int32_t>(repeatDueAt_ - now);
    if (early > 0) {
        SetTimer(kAutoRepeatTimer, early);
        return;
    }
    if (!autoRepeating_) {
        autoRepeating_ = true;
    }
    repeatDueAt_ += kAutoRepeatNextMs;
    SetTimer(kAutoRepeatTimer, kAutoRepeatNextMs);
    InvokeButtonHandler(buttons_[pressed_]);
}

void CZFToolbar::OnMouseMove(const ui::MouseEvent& e) {
    if (dragPending_ && DockSite() != nullptr) {
        if ((e.buttons & ui::kLeftButton) == 0) {
            dragPending_ = false;
            ReleaseCapture();
        } else if (ui::IsBeyondDragThreshold(dragFrom_, e.screen)) {
            dragPending_ = false;
            ReleaseCapture();
            if (ui::Window* top = TopLevel()) {
                top->BringToTop();
            }
            StartDrag(dragFrom_);
        }
        return;
    }
    std::string tip;
    const int id = OnToolHitTest(e.pos, &tip);
    if (id >= 0 && !tip.empty()) {
        QToolTip::showText(QCursor::pos(), QString::fromStdString(tip), widget());
    } else {
        QToolTip::hideText();
    }
}

void CZFToolbar::OnRightClick(ui::Point widgetPoint) {
    const ui::Point scrolled = ScrolledPoint(widgetPoint);
    const int index = HitTestButton(scrolled.x, scrolled.y);
    if (index < 0) {
        return;
    }
    const ToolButtonInfo& b = buttons_[index];
    if ((b.style & ZFTBS_HIDDEN) != 0 || b.rightClickCommand == 0) {
        return;
    }
    ui::CommandUI item(b.rightClickCommand);
    item.enabled = false;
    bool handled = Commands().Update(item);
    if (!handled) {
        ui::Application* app = ui::Application::Current();
        ui::Window* main = app != nullptr ? app->MainWindow() : nullptr;
        if (main != nullptr) {
            item.enabled = true;
            main->UpdateCommand(item, true);
        }
    }
    if (item.enabled) {
        PostCommand(b.rightClickCommand);
    }
}

// ---------------------------------------------------------------------------------------------
// Tool tips and status text

std::pair<int, std::uint32_t> CZFToolbar::ItemFromPoint(ui::Point client) const {
    const ui::Point origin = Origin();
    const ui::Point local{client.x - origin.x, client.y - origin.y};
    if (backArrow_.Contains(local) || forwardArrow_.Contains(local)) {
        return {0, 0};
    }
    const int button = HitTestButton(local.x + scrollX_, local.y + scrollY_);
    if (button >= 0) {
        return {kItemButton, buttons_[button].command};
    }
    for (int i = 0; i < ItemCount(kItemImage); ++i) {
        ToolRect r;
        GetItemRect(i, kItemImage, r);
        if (Admits(images_[i].modeMask) && local.x + scrollX_ >= r.left &&
            local.x + scrollX_ < r.right && local.y + scrollY_ >= r.top &&
            local.y + scrollY_ < r.bottom) {
            return {kItemImage, images_[i].imageId};
        }
    }
    for (int i = 0; i < ItemCount(kItemControl); ++i) {
        const ToolControlInfo& c = controls_[i];
        ui::Window* control = Child(c.id);
        if ((control == nullptr || !control->IsVisible()) && !c.snapshot) {
            continue;
        }
        ToolRect r;
        GetItemRect(i, kItemControl, r);
        if (local.x + scrollX_ >= r.left && local.x + scrollX_ < r.right &&
            local.y + scrollY_ >= r.top && local.y + scrollY_ < r.bottom) {
            return {kItemControl, c.id};
        }
    }
    return {0, 0};
}

int CZFToolbar::OnToolHitTest(ui::Point client, std::string* tip) {
    const ui::Point origin = Origin();
    const ui::Point local{client.x - origin.x, client.y - origin.y};
    if (backArrow_.Contains(local) || forwardArrow_.Contains(local)) {
        const bool dropDown = (controlStyle_ & kToolbarDropDown) != 0;
        const std::uint32_t id =
            forwardArrow_.Contains(local) && dropDown ? kStrDropDownMarker : kStrScrollArrow;
        if (tip != nullptr) {
            *tip = ui::TipText(id);
        }
        return static_cast<int>(id);
    }
    const auto [kind, id] = ItemFromPoint(client);
    if (kind == 0) {
        if (hotItem_ != 0) {
            Post(ZF_TBM_SETHOTITEM, 0);
        }
        ClearStatus();
        return -1;
    }
    const bool anyHot = std::any_of(buttons_.begin(), buttons_.end(), [](const ToolButtonInfo& b) {
        return b.images[2] || b.images[6];
    });
    if (anyHot && id != hotItem_) {
        Post(ZF_TBM_SETHOTITEM, kind == kItemButton ? id : 0);
    }
    std::string description;
    if (kind == kItemButton) {
        description = buttons_[CommandToIndex(id)].description;
    }
    if (description.empty()) {
        description = ui::LoadString(id);
    }
    const auto nl = description.find('\n');
    const std::string status = description.substr(0, nl);
    if (tip != nullptr) {
        *tip = nl == std::string::npos ? description : description.substr(nl + 1);
    }
    ShowStatus(id, status);
    return static_cast<int>(id);
}

ui::Window* CZFToolbar::StatusSite() {
    if (DockSite() != nullptr) {
        return DockSite();
    }
    return this;
}

void CZFToolbar::ShowStatus(std::uint32_t id, const std::string& status) {
    if (status.empty()) {
        ZFSetStatusMessage(StatusSite(), id);
        return;
    }
    if (Parent() != nullptr) {
        ui::SendMessage(Parent(), ZF_TBM_STATUSTEXT, 0,
                        reinterpret_cast<ui::LParam>(status.c_str()));
    }
    ZFSetStatusText(StatusSite(), status);
}

void CZFToolbar::ClearStatus() {
    if (Parent() != nullptr) {
        ui::SendMessage(Parent(), ZF_TBM_STATUSTEXT, 0, 0);
    }
    ZFRestoreStatusText(StatusSite());
}

void CZFToolbar::OnMouseLeave() {
    if (hotItem_ != 0) {
        hotItem_ = 0;
        DropCachedDrawing();
    }
    ClearStatus();
}

bool CZFToolbar::PreTranslateKey(const ui::KeyEvent& e, bool down) {
    return observer_ != nullptr && observer_->PreTranslate(e, down);
}

// ---------------------------------------------------------------------------------------------
// The update pass

void CZFToolbar::OnUpdateCmdUI(ui::CommandTarget& target, bool disableIfNoHandler) {
    if (!Exists() || !widget()->isVisible()) {
        return;
    }
    UpdateButtons(target, disableIfNoHandler);
}

void CZFToolbar::UpdateButtons(ui::CommandTarget& target, bool disableIfNoHandler) {
    for (int i = 0; i < ButtonCount(); ++i) {
        if ((buttons_[i].style & ZFTBS_HIDDEN) != 0) {
            continue;
        }
        ui::CommandUI item(buttons_[i].command);
        ui::CommandTarget* against = buttons_[i].handler != nullptr ? buttons_[i].handler : &target;
        if (!Commands().Update(item)) {
            against->UpdateCommand(item, disableIfNoHandler);
        }
        ApplyCommandUI(i, item);
    }
    // The drop-down mode's current button comes from this pass, before any painting.
    ChooseDropDownCurrent();
    NotifyObserver(target, disableIfNoHandler);
}

void CZFToolbar::ApplyCommandUI(int index, const ui::CommandUI& item) {
    std::uint32_t style = buttons_[index].style;
    const bool member = (style & ZFTBS_CHECKGROUP) != 0;
    if (item.enabled) {
        style &= ~ZFTBS_DISABLED;
    } else {
        style |= ZFTBS_DISABLED;
        if (member) {
            style &= ~ZFTBS_PRESSED;
        }
    }
    SetButtonStyle(index, style);
    if (item.text) {
        SetButtonText(index, *item.text);
    }
    if (!item.checkSet || index == pressed_) {
        return;
    }
    if (item.check == ui::CommandUI::kHideCheck) {
        ShowControl(buttons_[index].command, false);
        return;
    }
    style = buttons_[index].style;
    if (member) {
        // The pressed bit of a member comes only from the radio choice, which the update's
        // check replaces; left alone, a member the update unchecks would still look checked.
        style &= ~(kCheckedLook | ZFTBS_INDETERMINATE);
        style |= item.check == 1 ? ZFTBS_CHECKED : item.check == 2 ? ZFTBS_INDETERMINATE : 0;
        buttons_[index].style = style;
        DropCachedDrawing();
    } else {
        style &= ~kCheckedLook;
        style |= item.check != 0 ? ZFTBS_PRESSED : 0;
        SetButtonStyle(index, style);
    }
}

void CZFToolbar::NotifyObserver(ui::CommandTarget& target, bool disableIfNoHandler) {
    ui::CommandTarget* effective = &target;
    bool disable = disableIfNoHandler;
    if (observer_ != nullptr && !observer_->FilterUpdate(effective, disable)) {
        return;
    }
    // The bar's child controls are greyed as their commands are.
    for (ui::Window* child : Children()) {
        if (child == nullptr || child->Id() == 0 || effective == nullptr) {
            continue;
        }
        ui::CommandUI item(child->Id());
        if (effective->HasCommandHandler(child->Id())) {
            effective->UpdateCommand(item, disable);
            child->Enable(item.enabled);
        }
    }
}

}  // namespace framework
