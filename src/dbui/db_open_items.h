#pragma once
// The tree and list items of the database open dialogs, and the node constructor that makes
// them. Tree items tell the dialog of the chosen folder; list items of the chosen node, and a
// double click on an object confirms the dialog while its OK button is enabled. Renaming and
// deleting are offered only by constructors with editing switched on.

#include "framework/node_constructor.h"

namespace dbui {

class CZFGenericDBOpenDlg;

class CDBNodeTVItem final : public framework::CNodeTVItem {
  public:
    CDBNodeTVItem(hierarchy::CHierNodeBase& node, framework::CZFHierarchyViewer& viewer,
                  CZFGenericDBOpenDlg& dialog);
    void OnSelected() override;

  private:
    CZFGenericDBOpenDlg& dialog_;
};

class CZFDBNodeLVItem final : public framework::CNodeLVItem {
  public:
    CZFDBNodeLVItem(hierarchy::CHierNodeBase& node, framework::CZFHierarchyViewer& viewer,
                    CZFGenericDBOpenDlg& dialog, bool editing);
    void OnSelected() override;
    void OnDefaultAction() override;
    bool CanRename() override { return editing_ && CNodeLVItem::CanRename(); }
    void BuildContextMenu(ui::Menu& menu) override;

  private:
    CZFGenericDBOpenDlg& dialog_;
    bool editing_;
};

class CDBListNodeConstructor final : public framework::CZFNodeConstructorImpl {
  public:
    CDBListNodeConstructor(CZFGenericDBOpenDlg& dialog, bool foldersAndEditing);
    std::unique_ptr<framework::CTreeViewItem> CreateTreeItem(
        hierarchy::CHierNodeBase& node, framework::CZFHierarchyViewer& viewer) override;
    // None for a node the dialog does not list.
    std::unique_ptr<framework::CListViewItem> CreateListItem(
        hierarchy::CHierNodeBase& node, framework::CZFHierarchyViewer& viewer) override;
    bool CanCreateChildren(hierarchy::CHierNodeBase& parent) override;

  private:
    CZFGenericDBOpenDlg& dialog_;
    bool foldersAndEditing_;
};

}  // namespace dbui
