#pragma once
// CExListView: a list of items shown as thumbnails (or as plain rows), sorted, with one or
// several rows selected, labels edited in place (F2 or the rename command), context menus and
// drags. A drag of the selected rows drops on a folder row of the same list, on a folder of a
// tree view of the program, or through the drag manager on any other window of the program,
// where the item pressed talks to the target.

#include <memory>
#include <vector>

#include "framework/drag_manager.h"
#include "framework/view_items.h"
#include "platform/ui/window.h"

class QListWidgetItem;

namespace framework {

// The edge of a list thumbnail: 64 pixels, 96 with `large`.
ui::Size GetListIconSize(bool large);

class CExListView : public ui::Window {
  public:
    CExListView();
    ~CExListView() override;

    // An option shared by every list view of the process: on at the start, switched off by a
    // program's main frame when it makes its docked panes.
    static bool GetSharedListOption();
    static void SetSharedListOption(bool on);

    // Settings, kept when the window is made later.
    void SetMultiSelect(bool several);
    void SetThumbnails(bool thumbnails, bool large = false);
    void SetSorted(bool sorted);
    bool IsSorted() const { return sorted_; }

    // Rows. Adding sorts the item in when the list is sorted.
    CListViewItem* AddItem(std::unique_ptr<CListViewItem> item);
    // The item's row goes; the item itself is freed once the current event has been handled,
    // so that an item may remove itself from a command of its own.
    bool RemoveItem(CListViewItem* item);
    void Clear();
    int Count() const;
    CListViewItem* Item(int row) const;
    int IndexOf(const CListViewItem* item) const;
    CListViewItem* FindItemOfNode(const hierarchy::CHierNodeBase* node) const;
    // The item under a client point, or null.
    CListViewItem* ItemAt(ui::Point client) const;
    // The client rectangle of an item's row; empty for an item not shown.
    ui::Rect ItemRect(const CListViewItem* item) const;
    // Texts and picture shown again from the item.
    void RefreshItem(CListViewItem* item);
    void Sort();

    // The selected items in row order.
    std::vector<CListViewItem*> SelectedItems() const;
    // Runs the command on the chosen rows, else on the background item: a per-item command on
    // every chosen row, any other on the first. True when an item handled it.
    bool ExecuteOnChosen(ui::CommandId id);
    void Select(CListViewItem* item, bool keepOthers = false);
    // Starts editing the item's label; false when the item may not be renamed.
    bool EditLabel(CListViewItem* item);

    // The item that stands for the list's background (the shown folder): its menu is shown
    // where no row is, and its commands run from there.
    void SetBackgroundItem(std::unique_ptr<CListViewItem> item);
    CListViewItem* BackgroundItem() const { return background_.get(); }

    // The drag manager of drags to other windows; the application's when none is set.
    void SetDragManager(CZFDragManager* manager) { dragManager_ = manager; }
    bool IsDragging() const { return dragging_; }

    // Order of two items: folders first, then by text ignoring case.
    virtual int CompareItems(CListViewItem& a, CListViewItem& b);

    // Drag steps, also called by the widget's mouse handling.
    void BeginDrag(CListViewItem* pressed);
    void DragMove(ui::Point screen);
    void EndDrag(ui::Point screen, bool drop);

  protected:
    QWidget* CreateWidget(QWidget* parent) override;
    bool OnCreate() override;
    void OnDestroy() override;

    // Whether the row may take the dragged items: a folder that is not one of them.
    virtual bool CanDropOnRow(CListViewItem& row, const std::vector<CListViewItem*>& dragged);
    // Moves the nodes of the dragged items, in order, into the row's node.
    virtual bool DropOnRow(CListViewItem& row, const std::vector<CListViewItem*>& dragged);
    // Dropped on another window of the program: a tree view's folder takes the nodes, any
    // other window goes through the drag manager. True when the drop was taken.
    virtual bool DropOnWindow(ui::Window& window, ui::Point screen,
                              const std::vector<CListViewItem*>& dragged);
    // Whether the drop would be taken there; sets the cursor's kind.
    virtual bool HitTestDrop(ui::Window& window, ui::Point screen,
                             const std::vector<CListViewItem*>& dragged);

  private:
    class Widget;
    friend class Widget;

    QListWidgetItem* RowOf(const CListViewItem* item) const;
    void ShowRow(QListWidgetItem* row);
    void ApplySettings();
    void Commit(CListViewItem* item, const std::string& text);
    void ShowContextMenuAt(ui::Point client);
    void SetHotRow(CListViewItem* item);
    CZFDragManager& DragManager();
    void FreeRemovedLater();

    Widget* list_ = nullptr;
    bool multiSelect_ = false;
    bool thumbnails_ = true;
    bool large_ = false;
    bool sorted_ = true;
    std::unique_ptr<CListViewItem> background_;
    std::vector<std::unique_ptr<CListViewItem>> removed_;
    CZFDragManager* dragManager_ = nullptr;
    CZFDragManager ownDragManager_;
    std::unique_ptr<CItemDragClient> dragClient_;
    std::vector<CListViewItem*> dragged_;
    bool dragging_ = false;
    CListViewItem* hotRow_ = nullptr;
    ui::WindowRef highlightedTree_;
};

}  // namespace framework
