#pragma once
// The items that list and tree views show. A view owns its items; an item knows its texts, its
// picture, its commands and context menu, whether and how it is renamed, and how it talks to
// other windows when it is dragged onto them.
//
// The node items (CNodeLVItem, CNodeTVItem) stand for one node of a hierarchy; their commands
// rename, delete and make children through the node and the viewer's node constructor.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/drag_manager.h"
#include "hierarchy/hierarchy.h"
#include "platform/ui/command.h"
#include "platform/ui/geometry.h"

namespace ui {
class Menu;
class Window;
}  // namespace ui

namespace framework {

class CExListView;
class CHTreeView;
class CZFHierarchyViewer;

// Moves the nodes, in order, under the target with the hierarchy's move; stops at the first
// that is refused (null, the target itself, or the target lies below it) and answers false.
// Earlier moves stay done.
bool MoveNodesInto(const std::vector<hierarchy::CHierNodeBase*>& nodes,
                   hierarchy::CHierNodeBase* target);
// Whether the move would be taken: both given, and the target neither the node itself nor
// one of its descendants.
bool CanMoveNodeInto(const hierarchy::CHierNodeBase* node, const hierarchy::CHierNodeBase* target);

class CViewItem {
  public:
    virtual ~CViewItem() = default;

    virtual std::string GetText() = 0;
    virtual std::string GetSecondText() { return {}; }
    virtual std::string GetInfoTipText() { return {}; }
    // The node the item stands for; null for items of no hierarchy.
    virtual hierarchy::CHierNodeBase* GetNode() const { return nullptr; }
    virtual bool IsFolder() { return false; }

    // The item's own commands; true when the command was handled.
    virtual bool ExecuteCommand(ui::CommandId id) {
        (void)id;
        return false;
    }
    // Whether the command acts on each chosen item alone, so that a view with several chosen
    // runs it on every one of them: deleting, by default. Renaming, a new folder and the
    // commands that open a dialog run once.
    virtual bool IsPerItemCommand(ui::CommandId id) const;
    // Fills the item's context menu; an empty menu is not shown.
    virtual void BuildContextMenu(ui::Menu& menu) { (void)menu; }
    // Shows the context menu at a screen point; the command chosen, 0 for none.
    ui::CommandId TrackContextMenu(ui::Point screen);
    // Shows the context menu at a screen point and runs the chosen command.
    bool ShowContextMenu(ui::Window& owner, ui::Point screen);

    virtual bool CanRename() { return false; }
    // Stores the new label; false leaves the old one shown.
    virtual bool Rename(std::string_view text) {
        (void)text;
        return false;
    }
    // Double click or Enter.
    virtual void OnDefaultAction() {}

    // Dragged onto a window of the program: whether it takes the item at the client point,
    // the drag over it and the drop. Items that leave their view answer false.
    virtual bool TestDropTarget(ui::Window& target, ui::Point client) {
        (void)target;
        (void)client;
        return false;
    }
    virtual bool DragOverWindow(ui::Window& target, ui::Point client) {
        (void)target;
        (void)client;
        return false;
    }
    virtual bool DropOnWindow(ui::Window& target, ui::Point client) {
        (void)target;
        (void)client;
        return false;
    }
};

// Forwards the drag manager's questions to the item that is dragged, under the view's drag name.
class CItemDragClient final : public CDragClientInterface {
  public:
    CItemDragClient(CViewItem& item, std::string dragName)
        : item_(item), dragName_(std::move(dragName)) {}
    bool AcceptTarget(ui::Window& target, ui::Point client) override {
        return item_.TestDropTarget(target, client);
    }
    bool DragOverWindow(ui::Window& target, ui::Point client) override {
        return item_.DragOverWindow(target, client);
    }
    bool DropOnWindow(ui::Window& target, ui::Point client) override {
        return item_.DropOnWindow(target, client);
    }
    std::string GetDragName() override { return dragName_; }

  private:
    CViewItem& item_;
    std::string dragName_;
};

class CListViewItem : public CViewItem {
  public:
    // A square picture of the size for the list's thumbnails; null shows none.
    virtual hierarchy::Picture GetThumbnail(int size) {
        (void)size;
        return nullptr;
    }
    // The item became the current row of its view.
    virtual void OnSelected() {}
    // The item's row in its view; -1 while it is in none.
    int GetIndex() const;
    CExListView* View() const { return view_; }

  private:
    friend class CExListView;
    CExListView* view_ = nullptr;
};

class CTreeViewItem : public CViewItem {
  public:
    // Whether the item may have children, without making them.
    virtual bool HasChildren() { return false; }
    // The children, made when the item first opens.
    virtual void CreateChildren(std::vector<std::unique_ptr<CTreeViewItem>>& out) { (void)out; }
    virtual void OnSelected() {}
    CHTreeView* View() const { return view_; }

  private:
    friend class CHTreeView;
    CHTreeView* view_ = nullptr;
};

// The commands and menu that list and tree items of a node share.
class CNodeItemCommands {
  public:
    CNodeItemCommands(hierarchy::CHierNodeBase& node, CZFHierarchyViewer& viewer);

    hierarchy::CHierNodeBase& Node() const { return *node_; }
    CZFHierarchyViewer& Viewer() const { return viewer_; }
    // Rename (when the node may be changed), delete, new folder and the constructor's new item
    // (on a folder that takes children).
    void AddCommands(ui::Menu& menu);
    // Handles rename, delete and new folder; false for other commands.
    bool Execute(ui::CommandId id, CViewItem& item);
    bool CanRename();
    bool Rename(std::string_view text);

  private:
    hierarchy::RefPtr<hierarchy::CHierNodeBase> node_;
    CZFHierarchyViewer& viewer_;
};

class CNodeLVItem : public CListViewItem {
  public:
    CNodeLVItem(hierarchy::CHierNodeBase& node, CZFHierarchyViewer& viewer);

    std::string GetText() override { return Node().Impl().GetDisplayText(); }
    std::string GetSecondText() override { return Node().Impl().GetSecondText(); }
    std::string GetInfoTipText() override;
    hierarchy::CHierNodeBase* GetNode() const override { return &Node(); }
    bool IsFolder() override { return Node().Impl().IsFolderNode(); }
    hierarchy::Picture GetThumbnail(int size) override { return Node().Impl().GetThumbnail(size); }
    bool ExecuteCommand(ui::CommandId id) override { return commands_.Execute(id, *this); }
    void BuildContextMenu(ui::Menu& menu) override;
    bool CanRename() override { return commands_.CanRename(); }
    bool Rename(std::string_view text) override { return commands_.Rename(text); }
    // A folder opens in the viewer.
    void OnDefaultAction() override;
    // The export entry of items that can be written to a file; none here.
    virtual void AddExportCommand(ui::Menu& menu) { (void)menu; }

    hierarchy::CHierNodeBase& Node() const { return commands_.Node(); }
    CZFHierarchyViewer& Viewer() const { return commands_.Viewer(); }

  private:
    CNodeItemCommands commands_;
};

class CNodeTVItem : public CTreeViewItem {
  public:
    CNodeTVItem(hierarchy::CHierNodeBase& node, CZFHierarchyViewer& viewer);

    std::string GetText() override { return Node().Impl().GetDisplayText(); }
    std::string GetSecondText() override { return Node().Impl().GetSecondText(); }
    std::string GetInfoTipText() override { return Node().Impl().GetSecondText(); }
    hierarchy::CHierNodeBase* GetNode() const override { return &Node(); }
    bool IsFolder() override { return true; }
    bool HasChildren() override { return Node().HasChildren(); }
    void CreateChildren(std::vector<std::unique_ptr<CTreeViewItem>>& out) override;
    // The viewer's list shows the node's contents.
    void OnSelected() override;
    bool ExecuteCommand(ui::CommandId id) override { return commands_.Execute(id, *this); }
    void BuildContextMenu(ui::Menu& menu) override { commands_.AddCommands(menu); }
    bool CanRename() override { return commands_.CanRename(); }
    bool Rename(std::string_view text) override { return commands_.Rename(text); }

    hierarchy::CHierNodeBase& Node() const { return commands_.Node(); }

  private:
    CNodeItemCommands commands_;
};

}  // namespace framework
