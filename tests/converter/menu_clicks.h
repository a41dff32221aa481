#pragma once
// For tests driven with the real mouse: a command chosen from a window's menu bar by clicking
// the bar's entry and then the entry of its menu.

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include "platform/ui/ui_test_app.h"
#include "platform/ui/xdotool.h"

namespace converter::testing {

// False when the menu or its entry is missing. `entry` is the start of the entry's text, its
// ampersand included.
inline bool ChooseFromMenu(QWidget& window, const QString& title, const QString& entry) {
    const auto click = [](QPoint at) {
        return ui::testing::Xdotool(ui::testing::MoveTo({at.x(), at.y()}) +
                                    QStringList{"sleep", "0.2", "click", "1"});
    };
    auto* bar = window.findChild<QMenuBar*>();
    if (bar == nullptr) {
        return false;
    }
    for (QAction* action : bar->actions()) {
        if (action->text() != title || action->menu() == nullptr) {
            continue;
        }
        if (!click(bar->mapToGlobal(bar->actionGeometry(action).center()))) {
            return false;
        }
        QMenu* menu = action->menu();
        ui::testing::PumpUntil([&] { return menu->isVisible(); }, 2000);
        for (QAction* item : menu->actions()) {
            if (item->text().startsWith(entry)) {
                return click(menu->mapToGlobal(menu->actionGeometry(item).center()));
            }
        }
    }
    return false;
}

}  // namespace converter::testing
