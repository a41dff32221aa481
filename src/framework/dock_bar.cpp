#include "framework/dock_bar.h"

#include <QWidget>

namespace framework {

ui::ControlBar* CZFDockBar::OnlyVisibleBar() const {
    ui::ControlBar* only = nullptr;
    for (ui::ControlBar* bar : Bars()) {
        if (bar->widget() != nullptr && bar->widget()->isVisibleTo(widget())) {
            if (only != nullptr) {
                return nullptr;
            }
            only = bar;
        }
    }
    return only;
}

ui::Size CZFDockBar::CalcFixedLayout(bool stretch, bool horizontal) {
    const int count = VisibleBarCount();
    ui::ControlBar* only = count == 1 ? OnlyVisibleBar() : nullptr;
    if (only != nullptr && dockedCount_ == 0) {
        only->MoveTo({0, 0});
    }
    dockedCount_ = count;
    if (only != nullptr) {
        return only->CalcFixedLayout(stretch, horizontal);
    }
    return ui::DockBar::CalcFixedLayout(stretch, horizontal);
}

void CZFDockBar::OnSize(ui::Size client) {
    if (ui::ControlBar* only = dockedCount_ == 1 ? OnlyVisibleBar() : nullptr) {
        only->Resize(client);
        return;
    }
    ui::DockBar::OnSize(client);
}

}  // namespace framework
