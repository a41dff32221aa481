#include "framework/view_items.h"

#include "framework/hierarchy_viewer.h"
#include "framework/list_view.h"
#include "framework/tree_view.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"
#include "resources/ids.h"

namespace framework {

namespace {

// A command entry named by the short text of its resource string.
ui::MenuItem CommandEntry(ui::CommandId id) {
    return ui::MenuItem::Command(id, ui::TipText(id));
}

// Starts editing the label of a list or tree item in its view.
bool EditLabelOf(CViewItem& item) {
    if (auto* row = dynamic_cast<CListViewItem*>(&item); row != nullptr && row->View()) {
        return row->View()->EditLabel(row);
    }
    if (auto* branch = dynamic_cast<CTreeViewItem*>(&item); branch != nullptr && branch->View()) {
        return branch->View()->EditLabel(branch);
    }
    return false;
}

ui::Window* OwnerOf(CViewItem& item) {
    if (auto* row = dynamic_cast<CListViewItem*>(&item)) {
        return row->View();
    }
    if (auto* branch = dynamic_cast<CTreeViewItem*>(&item)) {
        return branch->View();
    }
    return nullptr;
}

}  // namespace

bool CanMoveNodeInto(const hierarchy::CHierNodeBase* node, const hierarchy::CHierNodeBase* target) {
    if (node == nullptr || target == nullptr) {
        return false;
    }
    for (const hierarchy::CHierNodeBase* up = target; up != nullptr; up = up->GetParent()) {
        if (up == node) {
            return false;
        }
    }
    return true;
}

bool MoveNodesInto(const std::vector<hierarchy::CHierNodeBase*>& nodes,
                   hierarchy::CHierNodeBase* target) {
    if (target == nullptr) {
        return false;
    }
    // Held, so that the observers' changes to the views cannot free a node between moves.
    std::vector<hierarchy::RefPtr<hierarchy::CHierNodeBase>> held(nodes.begin(), nodes.end());
    for (hierarchy::CHierNodeBase* node : nodes) {
        if (!CanMoveNodeInto(node, target) || !node->MoveNode(true, target)) {
            return false;
        }
    }
    return true;
}

bool CViewItem::IsPerItemCommand(ui::CommandId id) const {
    return id == res::cmd::ListDeleteItem;
}

ui::CommandId CViewItem::TrackContextMenu(ui::Point screen) {
    auto menu = std::make_shared<ui::Menu>();
    BuildContextMenu(*menu);
    if (menu->IsEmpty()) {
        return 0;
    }
    // The item built the entries that apply to it and runs them itself: the owner's command
    // route knows none of them and would grey them all.
    return ui::TrackPopupMenu(menu, screen, nullptr, true);
}

bool CViewItem::ShowContextMenu(ui::Window& /*owner*/, ui::Point screen) {
    const ui::CommandId chosen = TrackContextMenu(screen);
    return chosen != 0 && ExecuteCommand(chosen);
}

CNodeItemCommands::CNodeItemCommands(hierarchy::CHierNodeBase& node, CZFHierarchyViewer& viewer)
    : node_(&node), viewer_(viewer) {}

bool CNodeItemCommands::CanRename() {
    return node_->GetParent() && node_->Impl().CanWriteNode();
}

bool CNodeItemCommands::Rename(std::string_view text) {
    if (!CanRename() || !node_->Impl().SetName(text)) {
        return false;
    }
    viewer_.RefreshNode(node_.get());
    return true;
}

void CNodeItemCommands::AddCommands(ui::Menu& menu) {
    if (CanRename()) {
        menu.Append(CommandEntry(res::cmd::ListRenameItem));
        menu.Append(CommandEntry(res::cmd::ListDeleteItem));
    }
    if (node_->Impl().IsFolderNode() && viewer_.Constructor().CanCreateChildren(*node_)) {
        if (!menu.IsEmpty()) {
            menu.Append(ui::MenuItem::Separator());
        }
        menu.Append(CommandEntry(res::cmd::ListNewFolder));
        viewer_.Constructor().AddNewItemMenuEntry(menu);
    }
}

bool CNodeItemCommands::Execute(ui::CommandId id, CViewItem& item) {
    // The node is held here: deleting it removes the item that runs this command.
    const hierarchy::RefPtr<hierarchy::CHierNodeBase> node = node_;
    CZFHierarchyViewer& viewer = viewer_;
    ui::Window* owner = OwnerOf(item);
    switch (id) {
        case res::cmd::ListRenameItem:
            return EditLabelOf(item);
        case res::cmd::ListDeleteItem:
            if (!CanRename()) {
                return true;
            }
            if (ui::WaitCursor wait; !node->DeleteNode(true)) {
                ui::MessageBox(owner, res::str::ListDeleteFailed, ui::kMbOk | ui::kMbIconError,
                               res::str::ListDeleteFailed);
            }
            return true;
        case res::cmd::ListNewFolder:
            if (hierarchy::CHierNodeBase* made =
                    viewer.Constructor().CreateChild(*node, true, owner)) {
                viewer.SelectNode(made);
                if (CHTreeView* tree = viewer.Tree()) {
                    tree->EditLabel(tree->FindItemOfNode(made));
                }
            } else {
                viewer.Constructor().ReportCreateFailure(owner);
            }
            return true;
        default:
            return false;
    }
}

CNodeLVItem::CNodeLVItem(hierarchy::CHierNodeBase& node, CZFHierarchyViewer& viewer)
    : commands_(node, viewer) {}

std::string CNodeLVItem::GetInfoTipText() {
    const std::string second = GetSecondText();
    return second.empty() ? GetText() : GetText() + "\n" + second;
}

void CNodeLVItem::BuildContextMenu(ui::Menu& menu) {
    commands_.AddCommands(menu);
    AddExportCommand(menu);
}

void CNodeLVItem::OnDefaultAction() {
    if (IsFolder()) {
        Viewer().SelectNode(&Node());
    }
}

CNodeTVItem::CNodeTVItem(hierarchy::CHierNodeBase& node, CZFHierarchyViewer& viewer)
    : commands_(node, viewer) {}

void CNodeTVItem::CreateChildren(std::vector<std::unique_ptr<CTreeViewItem>>& out) {
    CZFHierarchyViewer& viewer = commands_.Viewer();
    for (const auto& child : Node().GetChildren()) {
        if (auto item = viewer.Constructor().CreateTreeItem(*child, viewer)) {
            out.push_back(std::move(item));
        }
    }
}

void CNodeTVItem::OnSelected() {
    commands_.Viewer().ShowFolder(&Node());
}

}  // namespace framework
