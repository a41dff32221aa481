#include "framework/selector_bar.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QWidget>
#include <cstdlib>

#include "framework/container_bar.h"
#include "framework/multi_dialog_container.h"
#include "framework/string_parts.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/resources.h"

namespace framework {

namespace {

constexpr int kTabGap = 2;

}  // namespace

CZFDialogContainerSelectorBar::CZFDialogContainerSelectorBar(CZFMultiDlgContainer& owner)
    : owner_(owner) {}

bool CZFDialogContainerSelectorBar::Create(ui::FrameWindow& frame, std::uint32_t id,
                                           std::uint32_t style) {
    if (!CreateBar(frame, style, ui::kBarAlignTop, id)) {
        return false;
    }
    SetText("ZFSelectorBar");
    UpdateTabs();
    return true;
}

ui::Size CZFDialogContainerSelectorBar::CalcFixedLayout(bool stretch, bool horizontal) {
    (void)horizontal;
    int width = 0;
    for (const Tab& tab : tabs_) {
        width = tab.left + tab.width;
    }
    return {stretch ? 32767 : width, kTabHeight};
}

void CZFDialogContainerSelectorBar::EnableLayout(bool enable) {
    layoutSuspension_ += enable ? -1 : 1;
    if (layoutSuspension_ <= 0) {
        layoutSuspension_ = 0;
        UpdateTabs();
    }
}

void CZFDialogContainerSelectorBar::UpdateTabs() {
    if (layoutSuspension_ > 0) {
        return;
    }
    tabs_.clear();
    CZFDlgContBar* bar = owner_.ContainerBar();
    CZFDialogContainer* docked = bar != nullptr ? bar->Inner() : nullptr;
    const QFontMetrics metrics(widget() != nullptr ? widget()->font() : QFont());
    int left = kTabGap;
    for (int i = 0; docked != nullptr && i < docked->GetBandCount(); ++i) {
        const BandRecord* band = docked->GetBandRecord(i);
        if (band == nullptr || band->hidden) {
            continue;
        }
        Tab tab;
        tab.band = band->id;
        tab.text = ZFLoadStringPart(BandCaptionStringId(band->id), 1);
        tab.left = left;
        tab.width = metrics.horizontalAdvance(QString::fromStdString(tab.text)) + kTabPadding;
        left += tab.width + kTabGap;
        tabs_.push_back(std::move(tab));
    }
    Invalidate();
}

ui::Rect CZFDialogContainerSelectorBar::TabRect(int index) const {
    if (index < 0 || index >= TabCount()) {
        return {};
    }
    const Tab& tab = tabs_[static_cast<std::size_t>(index)];
    return {tab.left, 1, tab.left + tab.width, kTabHeight - 1};
}

std::string CZFDialogContainerSelectorBar::TabText(int index) const {
    return index >= 0 && index < TabCount() ? tabs_[static_cast<std::size_t>(index)].text
                                            : std::string{};
}

BandId CZFDialogContainerSelectorBar::TabBand(int index) const {
    return index >= 0 && index < TabCount() ? tabs_[static_cast<std::size_t>(index)].band : 0;
}

int CZFDialogContainerSelectorBar::CurrentTab() const {
    CZFDlgContBar* bar = owner_.ContainerBar();
    if (bar == nullptr || !bar->IsVisible()) {
        return -1;
    }
    for (int i = 0; i < TabCount(); ++i) {
        const int index = bar->Inner()->FindBandIndexById(TabBand(i));
        const BandRecord* band = bar->Inner()->GetBandRecord(index);
        if (band != nullptr && band->expanded && !band->hidden) {
            return i;
        }
    }
    return -1;
}

bool CZFDialogContainerSelectorBar::SelectTab(int index) {
    CZFDlgContBar* bar = owner_.ContainerBar();
    if (bar == nullptr || index < 0 || index >= TabCount()) {
        return false;
    }
    const bool opened = bar->ActivateBandById(TabBand(index), true);
    bar->UpdateVisibility(true);
    Invalidate();
    return opened;
}

int CZFDialogContainerSelectorBar::TabAt(ui::Point client) const {
    for (int i = 0; i < TabCount(); ++i) {
        if (TabRect(i).Contains(client)) {
            return i;
        }
    }
    return -1;
}

void CZFDialogContainerSelectorBar::OnPaint(QPainter& painter, const ui::Rect& dirty) {
    (void)dirty;
    const QPalette palette = widget()->palette();
    painter.fillRect(widget()->rect(), palette.color(QPalette::Window));
    const int current = CurrentTab();
    for (int i = 0; i < TabCount(); ++i) {
        const ui::Rect r = TabRect(i);
        const QRect area(r.left, r.top, r.Width(), r.Height());
        painter.fillRect(area, palette.color(i == current ? QPalette::Base : QPalette::Button));
        painter.setPen(palette.color(QPalette::Mid));
        painter.drawRect(area.adjusted(0, 0, -1, -1));
        painter.setPen(palette.color(QPalette::ButtonText));
        painter.drawText(area, Qt::AlignCenter, QString::fromStdString(TabText(i)));
    }
}

void CZFDialogContainerSelectorBar::OnMouseDown(const ui::MouseEvent& e) {
    const int tab = TabAt(e.pos);
    if (e.button != ui::kLeftButton || tab < 0) {
        return;
    }
    owner_.BeginTracking(TabBand(tab), e.screen);
    SetCapture();
}

void CZFDialogContainerSelectorBar::OnMouseMove(const ui::MouseEvent& e) {
    SelectorTracking* tracking = owner_.Tracking();
    if (tracking == nullptr) {
        return;
    }
    if (tracking->dragging) {
        FloatWhenOffTheBar(e);
        return;
    }
    tracking->dragging = std::abs(e.screen.x - tracking->pressAt.x) > kDragDistance ||
                         std::abs(e.screen.y - tracking->pressAt.y) > kDragDistance;
    if (tracking->dragging) {
        SetCursor(ui::CursorShape::SizeAll);
    }
}

void CZFDialogContainerSelectorBar::FloatWhenOffTheBar(const ui::MouseEvent& e) {
    SelectorTracking* tracking = owner_.Tracking();
    if (tracking == nullptr || !tracking->dragging || ClientRect().Contains(e.pos)) {
        return;
    }
    // Off the bar the band floats, and its frame goes on with the drag.
    const BandId band = tracking->band;
    owner_.EndTracking();
    ReleaseCapture();
    SetCursor(ui::CursorShape::Arrow);
    owner_.FloatDockedBand(band, e.screen);
}

void CZFDialogContainerSelectorBar::OnMouseUp(const ui::MouseEvent& e) {
    SelectorTracking* tracking = owner_.Tracking();
    if (tracking == nullptr || e.button != ui::kLeftButton) {
        return;
    }
    const SelectorTracking ended = *tracking;
    owner_.EndTracking();
    ReleaseCapture();
    SetCursor(ui::CursorShape::Arrow);
    const bool offTheBar = !ClientRect().Contains(e.pos);
    if (ended.dragging && offTheBar) {
        owner_.FloatDockedBand(ended.band, e.screen);
        return;
    }
    const int tab = TabAt(e.pos);
    if (tab >= 0 && TabBand(tab) == ended.band) {
        SelectTab(tab);
    }
}

void CZFDialogContainerSelectorBar::CancelTracking() {
    if (owner_.Tracking() == nullptr) {
        return;
    }
    owner_.EndTracking();
    if (HasCapture()) {
        ReleaseCapture();
    }
    SetCursor(ui::CursorShape::Arrow);
}

void CZFDialogContainerSelectorBar::OnCaptureLost(ui::Window* newOwner) {
    (void)newOwner;
    owner_.EndTracking();
}

bool CZFDialogContainerSelectorBar::OnKeyDown(const ui::KeyEvent& e) {
    if (e.key == ui::Key::Escape && owner_.Tracking() != nullptr) {
        CancelTracking();
        return true;
    }
    return false;
}

}  // namespace framework
