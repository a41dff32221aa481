#pragma once
// Node constructors: what a hierarchy viewer asks to make the tree and list items of a node,
// and whether and how new children are made under a folder.

#include <memory>

#include "database/database.h"
#include "framework/view_items.h"

namespace ui {
class Menu;
class Window;
}  // namespace ui

namespace framework {

class CZFNodeConstructor {
  public:
    virtual ~CZFNodeConstructor() = default;

    // The tree item of a folder node.
    virtual std::unique_ptr<CTreeViewItem> CreateTreeItem(hierarchy::CHierNodeBase& node,
                                                          CZFHierarchyViewer& viewer) = 0;
    // The list item of a node: its twin in the list of the folder's contents.
    virtual std::unique_ptr<CListViewItem> CreateListItem(hierarchy::CHierNodeBase& node,
                                                          CZFHierarchyViewer& viewer) = 0;
    virtual bool CanCreateChildren(hierarchy::CHierNodeBase& parent) = 0;
    // A new folder or a new item under the parent; null when none was made.
    virtual hierarchy::CHierNodeBase* CreateChild(hierarchy::CHierNodeBase& parent, bool folder,
                                                  ui::Window* owner) = 0;
    // The new-item entry of a folder's context menu; none when the constructor makes no items.
    virtual void AddNewItemMenuEntry(ui::Menu& menu) { (void)menu; }
    virtual void ReportCreateFailure(ui::Window* owner) = 0;
};

// The defaults: node items, children only where the node may be written, new folders named
// by the resource text, no new items.
class CZFNodeConstructorImpl : public CZFNodeConstructor {
  public:
    std::unique_ptr<CTreeViewItem> CreateTreeItem(hierarchy::CHierNodeBase& node,
                                                  CZFHierarchyViewer& viewer) override;
    std::unique_ptr<CListViewItem> CreateListItem(hierarchy::CHierNodeBase& node,
                                                  CZFHierarchyViewer& viewer) override;
    bool CanCreateChildren(hierarchy::CHierNodeBase& parent) override;
    hierarchy::CHierNodeBase* CreateChild(hierarchy::CHierNodeBase& parent, bool folder,
                                          ui::Window* owner) override;
    void ReportCreateFailure(ui::Window* owner) override;
};

// The defaults for the nodes of one database, which the items it makes can reach.
class CZFNodeConstructorDB : public CZFNodeConstructorImpl {
  public:
    explicit CZFNodeConstructorDB(database::CZDBDatabase* database) : database_(database) {}
    database::CZDBDatabase* Database() const { return database_.get(); }

  private:
    database::DBRef<database::CZDBDatabase> database_;
};

}  // namespace framework
