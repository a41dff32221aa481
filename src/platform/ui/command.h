#pragma once
// Commands: numeric ids that menus, accelerators and bars fire, run by the first target on the
// command's route that has a handler for them.
//
// A target keeps its handlers in a CommandMap (single ids or inclusive ranges, first registered
// wins). The route says who sees a command after the target it was sent to: a view, then its
// document and the document's template, then the child frame, the main frame and the
// application. The update pass walks the same route to let handlers enable, check, rename or
// hide each menu item and button; an item that no update handler claims is enabled exactly when
// some command handler on the route takes it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

using CommandId = std::uint32_t;

class Menu;

// What update handlers set for one item. The owner of the item (a menu, a bar) applies it.
struct CommandUI {
    // SetCheck with this value hides the item: the command is not available here.
    static constexpr int kHideCheck = 0x80000;

    explicit CommandUI(CommandId id) : id(id) {}

    void Enable(bool on = true) { enabled = on; }
    // 0 unchecked, 1 checked, 2 indeterminate, kHideCheck hidden.
    void SetCheck(int state = 1) {
        check = state;
        checkSet = true;
    }
    void SetText(std::string_view newText) { text = std::string(newText); }
    bool IsHidden() const { return check == kHideCheck; }

    CommandId id;
    bool enabled = true;
    int check = 0;
    bool checkSet = false;  // a handler called SetCheck
    std::optional<std::string> text;
    // Set for a menu item: the menu and the item's position in it, so a handler may edit it.
    Menu* menu = nullptr;
    int index = -1;
};

class CommandMap {
  public:
    void On(CommandId id, std::function<void()> handler);
    void OnRange(CommandId first, CommandId last, std::function<void(CommandId)> handler);
    void OnUpdate(CommandId id, std::function<void(CommandUI&)> handler);
    void OnUpdateRange(CommandId first, CommandId last, std::function<void(CommandUI&)> handler);

    bool HasHandler(CommandId id) const;
    // Runs the handler of the id; false when there is none.
    bool Run(CommandId id) const;
    // Runs the update handler of the item's id; false when there is none.
    bool Update(CommandUI& item) const;

  private:
    struct Entry {
        CommandId first, last;
        std::function<void(CommandId)> run;
    };
    struct UpdateEntry {
        CommandId first, last;
        std::function<void(CommandUI&)> update;
    };
    std::vector<Entry> entries_;
    std::vector<UpdateEntry> updates_;
};

class CommandTarget {
  public:
    CommandTarget() = default;
    CommandTarget(const CommandTarget&) = delete;
    CommandTarget& operator=(const CommandTarget&) = delete;
    virtual ~CommandTarget() = default;

    CommandMap& Commands() { return commands_; }
    const CommandMap& Commands() const { return commands_; }

    // Appends the targets that see a command sent here, in order. The default is this target.
    virtual void AppendRoute(std::vector<CommandTarget*>& route);
    std::vector<CommandTarget*> Route();

    // Runs the command on the first target of the route that handles it; false when none does.
    bool ExecuteCommand(CommandId id);
    bool HasCommandHandler(CommandId id);
    // The update pass for one item. Without an update handler on the route the item is enabled
    // when a command handler exists, and greyed when none does and disableIfNoHandler is set.
    void UpdateCommand(CommandUI& item, bool disableIfNoHandler = true);

  private:
    CommandMap commands_;
};

}  // namespace ui
