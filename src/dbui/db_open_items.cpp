#include "dbui/db_open_items.h"

#include "dbui/db_open_dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace dbui {

CDBNodeTVItem::CDBNodeTVItem(hierarchy::CHierNodeBase& node, framework::CZFHierarchyViewer& viewer,
                             CZFGenericDBOpenDlg& dialog)
    : CNodeTVItem(node, viewer), dialog_(dialog) {}

void CDBNodeTVItem::OnSelected() {
    dialog_.SelectNode(&Node());
    CNodeTVItem::OnSelected();
}

CZFDBNodeLVItem::CZFDBNodeLVItem(hierarchy::CHierNodeBase& node,
                                 framework::CZFHierarchyViewer& viewer, CZFGenericDBOpenDlg& dialog,
                                 bool editing)
    : CNodeLVItem(node, viewer), dialog_(dialog), editing_(editing) {}

void CZFDBNodeLVItem::OnSelected() {
    CNodeLVItem::OnSelected();
    dialog_.OnListNodeSelected(&Node());
}

void CZFDBNodeLVItem::OnDefaultAction() {
    const bool object = Node().Impl().IsItemNode();
    CNodeLVItem::OnDefaultAction();
    if (object && dialog_.IsOkEnabled()) {
        dialog_.PostCommand(ui::kIdOk);
    }
}

void CZFDBNodeLVItem::BuildContextMenu(ui::Menu& menu) {
    if (!editing_ || !CNodeLVItem::CanRename()) {
        return;
    }
    menu.Append(
        ui::MenuItem::Command(res::cmd::ListRenameItem, ui::TipText(res::cmd::ListRenameItem)));
    menu.Append(
        ui::MenuItem::Command(res::cmd::ListDeleteItem, ui::TipText(res::cmd::ListDeleteItem)));
}

CDBListNodeConstructor::CDBListNodeConstructor(CZFGenericDBOpenDlg& dialog, bool foldersAndEditing)
    : dialog_(dialog), foldersAndEditing_(foldersAndEditing) {}

std::unique_ptr<framework::CTreeViewItem> CDBListNodeConstructor::CreateTreeItem(
    hierarchy::CHierNodeBase& node, framework::CZFHierarchyViewer& viewer) {
    return std::make_unique<CDBNodeTVItem>(node, viewer, dialog_);
}

std::unique_ptr<framework::CListViewItem> CDBListNodeConstructor::CreateListItem(
    hierarchy::CHierNodeBase& node, framework::CZFHierarchyViewer& viewer) {
    if (!dialog_.IsNodeListed(node)) {
        return nullptr;
    }
    return std::make_unique<CZFDBNodeLVItem>(node, viewer, dialog_, foldersAndEditing_);
}

bool CDBListNodeConstructor::CanCreateChildren(hierarchy::CHierNodeBase& parent) {
    return foldersAndEditing_ && CZFNodeConstructorImpl::CanCreateChildren(parent);
}

}  // namespace dbui
