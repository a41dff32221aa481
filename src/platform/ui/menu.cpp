#include "platform/ui/menu.h"

#include <QAction>
#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>

#include "platform/ui/window.h"

namespace ui {

MenuItem MenuItem::Command(CommandId id, std::string text) {
    MenuItem item;
    item.kind = Kind::Command;
    item.id = id;
    item.text = std::move(text);
    return item;
}

MenuItem MenuItem::Separator() {
    MenuItem item;
    item.kind = Kind::Separator;
    return item;
}

MenuItem MenuItem::Popup(std::string text, std::shared_ptr<Menu> popup) {
    MenuItem item;
    item.kind = Kind::Popup;
    item.text = std::move(text);
    item.popup = std::move(popup);
    return item;
}

Menu* Menu::SubMenu(int pos) const {
    if (pos < 0 || pos >= Count()) {
        return nullptr;
    }
    return items_[static_cast<std::size_t>(pos)].popup.get();
}

void Menu::Append(MenuItem item) {
    items_.push_back(std::move(item));
}

void Menu::Insert(int pos, MenuItem item) {
    if (pos < 0 || pos >= Count()) {
        Append(std::move(item));
        return;
    }
    items_.insert(items_.begin() + pos, std::move(item));
}

bool Menu::Remove(int pos) {
    if (pos < 0 || pos >= Count()) {
        return false;
    }
    items_.erase(items_.begin() + pos);
    return true;
}

int Menu::Find(CommandId id) const {
    for (int i = 0; i < Count(); ++i) {
        if (items_[static_cast<std::size_t>(i)].kind == MenuItem::Kind::Command &&
            items_[static_cast<std::size_t>(i)].id == id) {
            return i;
        }
    }
    return -1;
}

Menu* Menu::FindOwner(CommandId id, int* pos) {
    if (int at = Find(id); at >= 0) {
        if (pos != nullptr) {
            *pos = at;
        }
        return this;
    }
    for (MenuItem& item : items_) {
        if (item.popup) {
            if (Menu* owner = item.popup->FindOwner(id, pos)) {
                return owner;
            }
        }
    }
    return nullptr;
}

std::shared_ptr<Menu> Menu::Clone() const {
    auto copy = std::make_shared<Menu>();
    copy->data_ = data_;
    for (const MenuItem& item : items_) {
        MenuItem c = item;
        if (item.popup) {
            c.popup = item.popup->Clone();
        }
        copy->items_.push_back(std::move(c));
    }
    return copy;
}

void UpdateMenu(Menu& menu, CommandTarget& target) {
    for (int i = 0; i < menu.Count(); ++i) {
        MenuItem& item = menu.Item(i);
        if (item.kind != MenuItem::Kind::Command || item.id == 0) {
            continue;
        }
        CommandUI ui(item.id);
        ui.menu = &menu;
        ui.index = i;
        const int before = menu.Count();
        target.UpdateCommand(ui);
        if (menu.Count() < before) {
            // The handler removed its item; the next one now stands at this position.
            --i;
            continue;
        }
        MenuItem& updated = menu.Item(i);
        updated.disabled = !ui.enabled;
        updated.hidden = ui.IsHidden();
        updated.checked = ui.check == 1;
        if (ui.text) {
            updated.text = *ui.text;
        }
    }
}

namespace {

std::function<CommandId(const Menu&)>& PopupScript() {
    static std::function<CommandId(const Menu&)> script;
    return script;
}

void Populate(QMenu& qmenu, const std::shared_ptr<Menu>& menu, const MenuHooks& hooks);

void AddItems(QWidget& owner, const std::shared_ptr<Menu>& menu, const MenuHooks& hooks,
              bool isBar) {
    for (int i = 0; i < menu->Count(); ++i) {
        const MenuItem& item = menu->Item(i);
        if (item.hidden) {
            continue;
        }
        const QString text = QString::fromStdString(item.text);
        switch (item.kind) {
            case MenuItem::Kind::Separator: {
                auto* sep = new QAction(&owner);
                sep->setSeparator(true);
                owner.addAction(sep);
                break;
            }
            case MenuItem::Kind::Popup: {
                auto* sub = new QMenu(text, &owner);
                std::shared_ptr<Menu> popup = item.popup ? item.popup : std::make_shared<Menu>();
                Populate(*sub, popup, hooks);
                if (isBar) {
                    static_cast<QMenuBar&>(owner).addMenu(sub);
                } else {
                    static_cast<QMenu&>(owner).addMenu(sub);
                }
                break;
            }
            case MenuItem::Kind::Command: {
                auto* action = new QAction(text, &owner);
                if (!item.image.isNull()) {
                    action->setIcon(QIcon(QPixmap::fromImage(item.image)));
                }
                action->setEnabled(!item.disabled);
                action->setCheckable(item.checked);
                action->setChecked(item.checked);
                const CommandId id = item.id;
                QObject::connect(action, &QAction::triggered, action, [hooks, id] {
                    if (hooks.onCommand) {
                        hooks.onCommand(id);
                    }
                });
                QObject::connect(action, &QAction::hovered, action, [hooks, id] {
                    if (hooks.onHover) {
                        hooks.onHover(id);
                    }
                });
                owner.addAction(action);
                break;
            }
        }
    }
}

// The Qt menu is rebuilt from the tree every time it opens, after the update pass.
void Populate(QMenu& qmenu, const std::shared_ptr<Menu>& menu, const MenuHooks& hooks) {
    auto rebuild = [&qmenu, menu, hooks] {
        if (hooks.target != nullptr) {
            UpdateMenu(*menu, *hooks.target);
        }
        for (QAction* a : qmenu.actions()) {
            qmenu.removeAction(a);
            if (a->parent() == &qmenu) {
                a->deleteLater();
            }
        }
        for (QMenu* sub : qmenu.findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
            sub->deleteLater();
        }
        AddItems(qmenu, menu, hooks, false);
    };
    AddItems(qmenu, menu, hooks, false);
    QObject::connect(&qmenu, &QMenu::aboutToShow, &qmenu, rebuild);
    QObject::connect(&qmenu, &QMenu::aboutToHide, &qmenu, [hooks] {
        if (hooks.onHover) {
            hooks.onHover(0);
        }
    });
}

}  // namespace

void FillQMenu(QMenu& qmenu, std::shared_ptr<Menu> menu, const MenuHooks& hooks) {
    qmenu.clear();
    Populate(qmenu, menu, hooks);
}

void FillQMenuBar(QMenuBar& bar, std::shared_ptr<Menu> menu, const MenuHooks& hooks) {
    bar.clear();
    AddItems(bar, menu, hooks, true);
}

CommandId TrackPopupMenu(std::shared_ptr<Menu> menu, Point screen, Window* owner,
                         bool returnCommand) {
    if (!menu) {
        return 0;
    }
    CommandId chosen = 0;
    if (PopupScript()) {
        if (owner != nullptr) {
            UpdateMenu(*menu, *owner);
        }
        chosen = PopupScript()(*menu);
        int pos = -1;
        const Menu* holder = chosen != 0 ? menu->FindOwner(chosen, &pos) : nullptr;
        if (holder != nullptr && (holder->Item(pos).disabled || holder->Item(pos).hidden)) {
            chosen = 0;
        }
    } else {
        QMenu qmenu;
        MenuHooks hooks;
        hooks.target = owner;
        hooks.onCommand = [&chosen](CommandId id) { chosen = id; };
        FillQMenu(qmenu, menu, hooks);
        qmenu.exec(QPoint(screen.x, screen.y));
    }
    if (chosen != 0 && !returnCommand && owner != nullptr) {
        owner->Send(kCommandMessage, chosen);
    }
    return chosen;
}

void SetPopupScript(std::function<CommandId(const Menu&)> script) {
    PopupScript() = std::move(script);
}

}  // namespace ui
