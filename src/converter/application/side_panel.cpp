#include "converter/application/side_panel.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

#include "platform/ui/frame_window.h"

namespace converter {

namespace {

constexpr int kPanelWidthAt96Dpi = 284;

int LogicalDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? static_cast<int>(screen->logicalDotsPerInchX()) : 96;
}

}  // namespace

CNoContainer::CNoContainer() = default;

bool CNoContainer::OnCreate() {
    return ui::ControlBar::OnCreate() &&
           bands_.Create(this, {}, ui::kStyleChild | ui::kStyleClipChildren);
}

void CNoContainer::AfterBandsChanged() {
    if (Exists()) {
        Layout(ClientRect().GetSize());
    }
}

CNoContainer::~CNoContainer() {
    Destroy();
}

bool CNoContainer::AddBandAtFront(std::uint32_t bandId, std::unique_ptr<ui::Window>&& window) {
    if (!window) {
        return false;
    }
    std::unique_ptr<ui::Window>* slot = !first_ ? &first_ : !second_ ? &second_ : nullptr;
    if (slot == nullptr) {
        return false;
    }
    (slot == &first_ ? firstBandId_ : secondBandId_) = bandId;
    if (Exists() && window->Exists()) {
        window->SetParent(this);
    }
    *slot = std::move(window);
    if (Exists()) {
        Layout(ClientRect().GetSize());
    }
    return true;
}

void CNoContainer::SetTopWindow(ui::Window* window) {
    if (window == topWindow_) {
        return;
    }
    if (topWindow_ != nullptr && topWindow_->Exists()) {
        topWindow_->Hide();
    }
    topWindow_ = window;
    if (topWindow_ != nullptr && topWindow_->Exists()) {
        topWindow_->SetParent(this);
        topWindow_->Show();
    }
    if (Exists()) {
        Layout(ClientRect().GetSize());
    }
}

ui::WindowRef CNoContainer::SetFullDialog(std::unique_ptr<ui::Window> dialog) {
    if (fullDialog_ && fullDialog_->Exists()) {
        fullDialog_->Destroy();
    }
    fullDialog_ = std::move(dialog);
    // Its width as made, before the panel stretches it: the panel is measured on this, or each
    // new dialog would widen it by the border again.
    fullDialogWidth_ = fullDialog_ && fullDialog_->Exists() ? fullDialog_->WindowRect().Width() : 0;
    const bool stackedVisible = !fullDialog_;
    for (ui::Window* w :
         {first_.get(), second_.get(), topWindow_, static_cast<ui::Window*>(&bands_)}) {
        if (w != nullptr && w->Exists()) {
            w->Show(stackedVisible);
        }
    }
    if (fullDialog_ && fullDialog_->Exists() && Exists()) {
        fullDialog_->SetParent(this);
        fullDialog_->Show();
    }
    if (Exists()) {
        Layout(ClientRect().GetSize());
    }
    if (ui::FrameWindow* frame = DockSite()) {
        frame->RecalcLayout();
    }
    return fullDialog_ ? fullDialog_->Ref() : ui::WindowRef();
}

ui::Size CNoContainer::CalcFixedLayout(bool stretch, bool horizontal) {
    int width = static_cast<int>(std::lround(LogicalDpi() * kPanelWidthAt96Dpi / 96.0));
    if (fullDialog_ && fullDialog_->Exists()) {
        width = std::max(width, fullDialogWidth_ + 3);
    } else if (topWindow_ != nullptr && topWindow_->Exists() && topWindow_->widget() != nullptr) {
        // The top window's buttons are never cut off: the panel is as wide as they need.
        width = std::max(width, topWindow_->widget()->minimumSizeHint().width());
    }
    const int height = Parent() != nullptr ? Parent()->ClientRect().Height() : 0;
    if (stretch) {
        return horizontal ? ui::Size{32767, height} : ui::Size{width, 32767};
    }
    return {width, height};
}

void CNoContainer::OnSize(ui::Size client) {
    Layout(client);
}

void CNoContainer::OnDestroy() {
    for (auto* owned : {&first_, &second_, &fullDialog_}) {
        if (*owned && (*owned)->Exists()) {
            (*owned)->Destroy();
        }
    }
}

void CNoContainer::Layout(ui::Size client) {
    if (fullDialog_ && fullDialog_->Exists()) {
        fullDialog_->Move({0, 0, client.width, client.height});
        return;
    }
    int top = 0;
    if (topWindow_ != nullptr && topWindow_->Exists()) {
        const int height = topWindow_->WindowRect().Height();
        topWindow_->Move({0, 0, client.width, height});
        top = height;
    }
    std::vector<ui::Window*> stacked;
    for (ui::Window* w : {first_.get(), second_.get()}) {
        if (w != nullptr && w->Exists()) {
            stacked.push_back(w);
        }
    }
    const bool holdsBands = bands_.Exists() && bands_.GetBandCount() > 0;
    if (bands_.Exists()) {
        bands_.Show(holdsBands);
    }
    if (holdsBands) {
        stacked.push_back(&bands_);
    }
    if (stacked.empty()) {
        return;
    }
    const int share = (client.height - top) / static_cast<int>(stacked.size());
    for (ui::Window* w : stacked) {
        w->Move({0, top, client.width, top + share});
        top += share;
    }
}

}  // namespace converter
