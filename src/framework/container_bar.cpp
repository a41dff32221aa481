#include "framework/container_bar.h"

#include <QPainter>
#include <QPalette>
#include <QWidget>
#include <algorithm>

#include "framework/app.h"
#include "framework/toolbar_manager.h"
#include "platform/ui/frame_window.h"

namespace framework {

namespace {
// The message by which the bar deletes what it was handed, from its own queue.
constexpr ui::MessageId kMsgDeferredDeletion = ui::kUserMessage + 150;
}  // namespace

CZFDlgContBar::CZFDlgContBar() {
    for (ui::MessageId id : {LayoutEnabledMessage(), SizeChangedMessage()}) {
        OnMessageId(id, [this](ui::WParam, ui::LParam) -> ui::LResult {
            SetTimer(kUpdateTimer, kUpdateDelayMs);
            return 0;
        });
    }
    OnMessageId(kMsgDeferredDeletion, [this](ui::WParam, ui::LParam) -> ui::LResult {
        DeliverDeferredDeletions();
        return 0;
    });
}

CZFDlgContBar::~CZFDlgContBar() {
    Destroy();
}

bool CZFDlgContBar::Create(ui::FrameWindow& frame, std::uint32_t containerId,
                           std::uint32_t barStyle, std::uint32_t containerStyle,
                           std::uint32_t barId) {
    CZFWinAppImpl* app = ZFGetApp();
    container_ =
        app != nullptr ? app->CreateDialogContainer() : std::make_unique<CZFDialogContainer>(false);
    containerId_ = containerId;
    containerStyle_ = containerStyle;
    if (!CreateBar(frame, ui::kStyleChild | ui::kStyleVisible, barStyle, barId)) {
        container_.reset();
        return false;
    }
    SetText("ZFDlgContBar");
    return true;
}

bool CZFDlgContBar::OnCreate() {
    return container_ && container_->Create(this, ContainerRect(), containerStyle_, containerId_);
}

void CZFDlgContBar::OnSize(ui::Size) {
    if (container_ && container_->Exists()) {
        container_->Move(ContainerRect());
    }
}

// ---------------------------------------------------------------------------------------------
// The sizing border

ui::Rect CZFDlgContBar::SizingBorderRect() const {
    const ui::Rect client = ClientRect();
    const int border = std::min(kSizingBorder, client.Width());
    if ((BarStyle() & ui::kBarAlignRight) != 0) {
        return {client.left, client.top, client.left + border, client.bottom};
    }
    return {client.right - border, client.top, client.right, client.bottom};
}

ui::Rect CZFDlgContBar::ContainerRect() const {
    ui::Rect rect = ClientRect();
    const ui::Rect border = SizingBorderRect();
    if (border.left == rect.left) {
        rect.left = border.right;
    } else {
        rect.right = border.left;
    }
    return rect;
}

void CZFDlgContBar::OnPaint(QPainter& painter, const ui::Rect& dirty) {
    ui::ControlBar::OnPaint(painter, dirty);
    const ui::Rect border = SizingBorderRect();
    const QPalette& palette = widget()->palette();
    painter.fillRect(border.left, border.top, border.Width(), border.Height(),
                     palette.color(QPalette::Button));
    painter.setPen(palette.color(QPalette::Mid));
    const int edge = border.left == ClientRect().left ? border.left : border.right - 1;
    painter.drawLine(edge, border.top, edge, border.bottom - 1);
}

void CZFDlgContBar::OnSetCursor(ui::Point client) {
    if (sizing_ || SizingBorderRect().Contains(client)) {
        SetCursor(ui::CursorShape::SizeHorizontal);
    }
}

void CZFDlgContBar::OnMouseDown(const ui::MouseEvent& e) {
    if (e.button != ui::kLeftButton || !SizingBorderRect().Contains(e.pos)) {
        ui::ControlBar::OnMouseDown(e);
        return;
    }
    sizing_ = true;
    sizingFromX_ = e.screen.x;
    sizingFromWidth_ = ClientRect().Width();
    SetCapture();
}

void CZFDlgContBar::OnMouseMove(const ui::MouseEvent& e) {
    if (!sizing_) {
        ui::ControlBar::OnMouseMove(e);
        return;
    }
    // A bar on the right grows to the left.
    const int moved = e.screen.x - sizingFromX_;
    const int delta = (BarStyle() & ui::kBarAlignRight) != 0 ? -moved : moved;
    const int width = std::max(kMinimumWidth, sizingFromWidth_ + delta);
    if (width == rememberedWidth_) {
        return;
    }
    // The width the user gives the bar is the one it keeps while it has bands.
    rememberedWidth_ = width;
    if (ui::FrameWindow* frame = DockSite()) {
        frame->RecalcLayout();
    }
}

void CZFDlgContBar::OnMouseUp(const ui::MouseEvent& e) {
    if (!sizing_) {
        ui::ControlBar::OnMouseUp(e);
        return;
    }
    EndSizing();
}

void CZFDlgContBar::OnCaptureLost(ui::Window*) {
    sizing_ = false;
}

void CZFDlgContBar::EndSizing() {
    sizing_ = false;
    if (HasCapture()) {
        ReleaseCapture();
    }
}

void CZFDlgContBar::OnTimer(std::uint32_t id) {
    if (id == kUpdateTimer) {
        KillTimer(kUpdateTimer);
        UpdateVisibility(false);
    }
}

void CZFDlgContBar::SetToolBarManagerId(std::uint32_t id, CZFToolBarManager* manager) {
    toolBarManagerId_ = id;
    toolBarManager_ = manager;
}

void CZFDlgContBar::UpdateVisibility(bool force) {
    if (!container_ || container_->IsLayoutSuspended()) {
        return;
    }
    if (bandsChanged_) {
        bandsChanged_();
    }
    const bool shown =
        (Style() & ui::kStyleVisible) != 0 && widget() != nullptr && !widget()->isHidden();
    ui::FrameWindow* frame = DockSite();
    auto show = [&](bool on) {
        if (frame != nullptr) {
            frame->ShowControlBar(*this, on);  // lays the frame out too
        } else {
            Show(on);
        }
    };
    if (container_->HasVisibleDialog()) {
        if (toolBarManagerId_ != 0 && toolBarManager_ != nullptr &&
            !toolBarManager_->IsBarVisible(toolBarManagerId_)) {
            return;  // the user switched the bar off
        }
        if (shown && container_->ClientRect().Height() != 0 && !force) {
            return;
        }
        if (!shown) {
            show(true);
            return;
        }
    } else if (shown) {
        show(false);
        return;
    } else if (!force) {
        return;
    }
    if (frame != nullptr) {
        frame->RecalcLayout();
    }
}

ui::Size CZFDlgContBar::CalcFixedLayout(bool stretch, bool horizontal) {
    const bool hasBands = container_ && container_->GetBandCount() > 0;
    int width = rememberedWidth_;
    const bool fromContainer = width == 0 && hasBands && !container_->IsLayoutSuspended();
    if (fromContainer) {
        width = container_->GetPreferredWidth(true) + kSizingBorder;
    }
    if (hasBands && width < kMinimumWidth) {
        width = kMinimumWidth;
        rememberedWidth_ = 0;
    } else if (fromContainer) {
        rememberedWidth_ = width;
    }
    if (collapseWhenEmpty_ && !hasBands) {
        width = 0;
    }
    if (stretch) {
        return horizontal ? ui::Size{32767, kHeight} : ui::Size{width, 32767};
    }
    return {width, kHeight};
}

// ---------------------------------------------------------------------------------------------
// The interface

void CZFDlgContBar::EnableLayout(bool enable) {
    if (container_) {
        container_->EnableLayout(enable);
    }
}

bool CZFDlgContBar::AfterInsert(bool inserted) {
    if (!inserted) {
        return false;
    }
    const bool first = container_->GetBandCount() == 1;
    if (first) {
        rememberedWidth_ = 0;
    }
    UpdateVisibility(first);
    return true;
}

bool CZFDlgContBar::AddBand(std::unique_ptr<CZFBandDialogFactory> factory, BandId id,
                            ui::Window* dialog, std::uint32_t flags, std::uint32_t group) {
    return AfterInsert(container_->AddBand(std::move(factory), id, dialog, flags, group));
}

bool CZFDlgContBar::InsertBand(std::unique_ptr<CZFBandDialogFactory> factory, int position,
                               BandId id, ui::Window* dialog, std::uint32_t flags,
                               std::uint32_t group) {
    return AfterInsert(
        container_->InsertBand(std::move(factory), position, id, dialog, flags, group));
}

bool CZFDlgContBar::RemoveBand(ui::Window* dialog) {
    if (dialog == nullptr || !container_->RemoveBand(dialog)) {
        return false;
    }
    UpdateVisibility(false);
    return true;
}

bool CZFDlgContBar::AfterActivation(bool done) {
    if (done) {
        UpdateVisibility(false);
    }
    return done;
}

bool CZFDlgContBar::ActivateBand(ui::Window* dialog, bool expand) {
    return AfterActivation(container_->ActivateBand(dialog, expand));
}

bool CZFDlgContBar::ActivateBandById(BandId id, bool expand) {
    return AfterActivation(container_->ActivateBandById(id, expand));
}

bool CZFDlgContBar::ActivateBandChecked(ui::Window* dialog) {
    return AfterActivation(container_->ActivateBandChecked(dialog));
}

bool CZFDlgContBar::ActivateBandByIdChecked(BandId id) {
    return AfterActivation(container_->ActivateBandByIdChecked(id));
}

// ---------------------------------------------------------------------------------------------
// Deferred deletion

void CZFDlgContBar::DeleteLater(std::unique_ptr<ui::Window> object) {
    if (!object) {
        return;
    }
    pendingDeletions_.push_back(std::move(object));
    Post(kMsgDeferredDeletion, 0, 0);
}

void CZFDlgContBar::DeliverDeferredDeletions() {
    // Only what the bar was handed: the message carries no pointer anyone could forge.
    std::vector<std::unique_ptr<ui::Window>> due = std::move(pendingDeletions_);
    pendingDeletions_.clear();
    due.clear();
}

}  // namespace framework
