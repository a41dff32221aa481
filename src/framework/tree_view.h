#pragma once
// CHTreeView: a tree of items whose children are made when an item first opens, with labels
// edited in place, context menus and drags. A dragged item drops on another item of the same
// tree (its node moves there) or, through the drag manager, on another window of the program.

#include <memory>
#include <vector>

#include "framework/drag_manager.h"
#include "framework/view_items.h"
#include "platform/ui/window.h"

class QTreeWidgetItem;

namespace framework {

class CHTreeView;

// The tree view that is the window or holds it; null when none does.
CHTreeView* TreeViewOf(ui::Window* window);

class CHTreeView : public ui::Window {
  public:
    CHTreeView();
    ~CHTreeView() override;

    // One column shows the item's text; two add its second text.
    void SetColumns(int columns);
    // Switches: drops on the tree's own items, drags out onto other windows.
    void SetDragSwitches(bool dropInside, bool dragOut);

    CTreeViewItem* AddRoot(std::unique_ptr<CTreeViewItem> item);
    // A child of an item whose children were made already; null (and nothing added) for a
    // parent that has not opened yet: it makes the child itself when it opens.
    CTreeViewItem* AddChild(CTreeViewItem& parent, std::unique_ptr<CTreeViewItem> item);
    // The item and its subtree go; the items are freed once the current event was handled.
    bool RemoveItem(CTreeViewItem* item);
    void Clear();

    CTreeViewItem* Parent(const CTreeViewItem* item) const;
    std::vector<CTreeViewItem*> Children(const CTreeViewItem* item) const;
    std::vector<CTreeViewItem*> Roots() const;
    bool AreChildrenMade(const CTreeViewItem* item) const;
    // The item of the node among the items made so far, or null.
    CTreeViewItem* FindItemOfNode(const hierarchy::CHierNodeBase* node) const;
    CTreeViewItem* ItemAt(ui::Point client) const;
    ui::Rect ItemRect(const CTreeViewItem* item) const;
    void RefreshItem(CTreeViewItem* item);

    void Expand(CTreeViewItem* item, bool open = true);
    bool IsExpanded(const CTreeViewItem* item) const;
    CTreeViewItem* Selected() const;
    void Select(CTreeViewItem* item);
    bool EditLabel(CTreeViewItem* item);
    // Marks the item under a drag (null: none).
    void SetDropHighlight(CTreeViewItem* item);

    void SetDragManager(CZFDragManager* manager) { dragManager_ = manager; }
    bool IsDragging() const { return dragged_ != nullptr; }

    void BeginDrag(CTreeViewItem* pressed);
    void DragMove(ui::Point screen);
    void EndDrag(ui::Point screen, bool drop);

  protected:
    QWidget* CreateWidget(QWidget* parent) override;
    bool OnCreate() override;
    void OnDestroy() override;
    // Whether the dragged item may be dropped on the target: another item whose node is not
    // below the dragged one's.
    virtual bool CanDropInside(CTreeViewItem& target, CTreeViewItem& dragged);
    // Moves the dragged item's node into the target's; false when they are the same item or
    // the hierarchy refuses (a folder into one of its own sub-folders).
    virtual bool DropInside(CTreeViewItem& target, CTreeViewItem& dragged);

  private:
    class Widget;
    friend class Widget;

    QTreeWidgetItem* RowOf(const CTreeViewItem* item) const;
    QTreeWidgetItem* MakeRow(std::unique_ptr<CTreeViewItem> item);
    void ShowRow(QTreeWidgetItem* row);
    void MakeChildren(QTreeWidgetItem* row);
    void Commit(CTreeViewItem* item, const std::string& text);
    void ShowContextMenuAt(ui::Point client);
    void TakeItems(QTreeWidgetItem* row);
    CZFDragManager& DragManager();
    void FreeRemovedLater();

    Widget* tree_ = nullptr;
    int columns_ = 1;
    bool dropInside_ = true;
    bool dragOut_ = true;
    std::vector<std::unique_ptr<CTreeViewItem>> removed_;
    CZFDragManager* dragManager_ = nullptr;
    CZFDragManager ownDragManager_;
    std::unique_ptr<CItemDragClient> dragClient_;
    CTreeViewItem* dragged_ = nullptr;
};

}  // namespace framework
