#pragma once
// Menus: a tree of items that stays editable while the program runs, shown as Qt menus.
//
// A menu bar or pop-up is rebuilt from the tree each time it opens, after the update pass has
// let the command handlers enable, check, rename, hide or even remove items. Item texts use '&'
// for the mnemonic and a tab before the accelerator text ("&Open...\tCtrl+O").

#include <QImage>
#include <QKeySequence>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/command.h"
#include "platform/ui/geometry.h"

class QMenu;
class QMenuBar;

namespace ui {

class Menu;
class Window;

struct MenuItem {
    enum class Kind { Command, Separator, Popup };

    static MenuItem Command(CommandId id, std::string text);
    static MenuItem Separator();
    static MenuItem Popup(std::string text, std::shared_ptr<Menu> popup);

    Kind kind = Kind::Command;
    CommandId id = 0;
    std::string text;
    bool checked = false;
    bool disabled = false;
    bool hidden = false;
    std::shared_ptr<Menu> popup;
    // A word of the menu's owner, and a picture shown beside the text (none when null).
    std::uint32_t data = 0;
    QImage image;
};

class Menu {
  public:
    int Count() const { return static_cast<int>(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }
    // Positions out of range: Item() fails an assertion, the editing functions do nothing.
    const MenuItem& Item(int pos) const { return items_.at(static_cast<std::size_t>(pos)); }
    MenuItem& Item(int pos) { return items_.at(static_cast<std::size_t>(pos)); }
    Menu* SubMenu(int pos) const;

    void Append(MenuItem item);
    // A position past the end appends.
    void Insert(int pos, MenuItem item);
    bool Remove(int pos);
    void Clear() { items_.clear(); }

    // Position of the first item with the command in this menu, -1 when none.
    int Find(CommandId id) const;
    // The menu (this or a sub-menu, depth first) holding the command, and its position there.
    Menu* FindOwner(CommandId id, int* pos);
    std::shared_ptr<Menu> Clone() const;
    // A word of the menu's owner.
    std::uint32_t Data() const { return data_; }
    void SetData(std::uint32_t data) { data_ = data; }

  private:
    std::vector<MenuItem> items_;
    std::uint32_t data_ = 0;
};

// Runs the update pass over the menu's items through the target's route (each item sees its
// menu and position, so a handler may remove it), then applies what the handlers said.
void UpdateMenu(Menu& menu, CommandTarget& target);

// Fills a Qt menu from the tree (after the update pass, which runs again each time it opens).
// Choosing an item calls onCommand; hovering an item calls onHover (0 when none is under the
// pointer any more).
struct MenuHooks {
    CommandTarget* target = nullptr;
    std::function<void(CommandId)> onCommand;
    std::function<void(CommandId)> onHover;
};
void FillQMenu(QMenu& qmenu, std::shared_ptr<Menu> menu, const MenuHooks& hooks);
void FillQMenuBar(QMenuBar& bar, std::shared_ptr<Menu> menu, const MenuHooks& hooks);

// Shows a pop-up at a global point and waits. With returnCommand the chosen command is answered
// and not run; otherwise it is sent to the owner and also answered. 0: nothing was chosen.
CommandId TrackPopupMenu(std::shared_ptr<Menu> menu, Point screen, Window* owner,
                         bool returnCommand);

// Tests choose from pop-ups without showing them: while a script is set, TrackPopupMenu hands
// the menu (after its update pass) to it and takes its answer as the user's choice; a disabled
// or hidden item cannot be chosen, so choosing one chooses nothing.
void SetPopupScript(std::function<CommandId(const Menu&)> script);

// An accelerator: a key sequence that fires a command.
struct Accelerator {
    QKeySequence keys;
    CommandId command = 0;
};

}  // namespace ui
