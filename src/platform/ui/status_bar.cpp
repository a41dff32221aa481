#include "platform/ui/status_bar.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

#include "platform/ui/frame_window.h"
#include "platform/ui/resources.h"

namespace ui {

namespace {
constexpr int kPaneGap = 3;
constexpr int kPanePadding = 6;
}  // namespace

bool StatusBar::CreateStatusBar(FrameWindow& frame, std::uint32_t id) {
    if (!CreateBar(frame, kStyleVisible, kBarAlignBottom, id)) {
        return false;
    }
    SetIndicators({kIdSeparator});
    return true;
}

void StatusBar::SetIndicators(const std::vector<std::uint32_t>& ids) {
    panes_.clear();
    for (std::uint32_t id : ids) {
        Pane pane;
        pane.id = id;
        pane.text = id == kIdSeparator ? std::string() : LoadString(id);
        panes_.push_back(std::move(pane));
    }
    Invalidate();
}

void StatusBar::SetPaneText(int pane, std::string_view text) {
    if (pane < 0 || pane >= PaneCount()) {
        return;
    }
    auto& p = panes_[static_cast<std::size_t>(pane)];
    if (p.text != text) {
        p.text = std::string(text);
        Invalidate();
    }
}

std::string StatusBar::PaneText(int pane) const {
    return pane >= 0 && pane < PaneCount() ? panes_[static_cast<std::size_t>(pane)].text
                                           : std::string();
}

bool StatusBar::IsPaneEnabled(int pane) const {
    return pane >= 0 && pane < PaneCount() && panes_[static_cast<std::size_t>(pane)].enabled;
}

Size StatusBar::CalcFixedLayout(bool stretch, bool) {
    const QFontMetrics fm(widget() != nullptr ? widget()->font() : QFont());
    return {stretch ? 32767 : 200, fm.height() + 2 * kPaneGap + 2};
}

// Indicator panes are as wide as their text; the first pane takes what is left.
Rect StatusBar::PaneRect(int pane) const {
    if (pane < 0 || pane >= PaneCount() || widget() == nullptr) {
        return {};
    }
    const QFontMetrics fm(widget()->font());
    const Rect c = ClientRect().Inflate(-kPaneGap, -kPaneGap);
    int right = c.right;
    std::vector<Rect> rects(panes_.size());
    for (int i = PaneCount() - 1; i >= 1; --i) {
        const auto& p = panes_[static_cast<std::size_t>(i)];
        const int width = fm.horizontalAdvance(QString::fromStdString(p.text)) + 2 * kPanePadding;
        rects[static_cast<std::size_t>(i)] = {right - width, c.top, right, c.bottom};
        right -= width + kPaneGap;
    }
    rects[0] = {c.left, c.top, std::max(c.left, right), c.bottom};
    return rects[static_cast<std::size_t>(pane)];
}

void StatusBar::OnUpdateCmdUI(CommandTarget& target, bool disableIfNoHandler) {
    for (std::size_t i = 1; i < panes_.size(); ++i) {
        CommandUI ui(panes_[i].id);
        target.UpdateCommand(ui, disableIfNoHandler);
        if (ui.text) {
            SetPaneText(static_cast<int>(i), *ui.text);
        }
        if (panes_[i].enabled != ui.enabled) {
            panes_[i].enabled = ui.enabled;
            Invalidate();
        }
    }
}

void StatusBar::OnPaint(QPainter& painter, const Rect&) {
    const QPalette& pal = widget()->palette();
    painter.fillRect(ToQt(ClientRect()), pal.color(QPalette::Window));
    for (int i = 0; i < PaneCount(); ++i) {
        const Rect r = PaneRect(i);
        const auto& p = panes_[static_cast<std::size_t>(i)];
        if (i > 0) {
            painter.setPen(pal.color(QPalette::Mid));
            painter.drawRect(QRectF(r.left + 0.5, r.top + 0.5, r.Width() - 1, r.Height() - 1));
        }
        painter.setPen(
            pal.color(p.enabled ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        painter.drawText(ToQt(r).adjusted(i == 0 ? 2 : kPanePadding, 0, 0, 0),
                         Qt::AlignVCenter | Qt::AlignLeft, QString::fromStdString(p.text));
    }
}

}  // namespace ui
