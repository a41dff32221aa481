#include "framework/node_constructor.h"

#include "framework/list_view.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace framework {

namespace {

// The picture of a new folder until the user gives it one: a plain tile of the list's size.
constexpr image::Argb kNewFolderTile = 0xFFE8C872;

}  // namespace

std::unique_ptr<CTreeViewItem> CZFNodeConstructorImpl::CreateTreeItem(
    hierarchy::CHierNodeBase& node, CZFHierarchyViewer& viewer) {
    return std::make_unique<CNodeTVItem>(node, viewer);
}

std::unique_ptr<CListViewItem> CZFNodeConstructorImpl::CreateListItem(
    hierarchy::CHierNodeBase& node, CZFHierarchyViewer& viewer) {
    return std::make_unique<CNodeLVItem>(node, viewer);
}

bool CZFNodeConstructorImpl::CanCreateChildren(hierarchy::CHierNodeBase& parent) {
    return parent.Impl().IsFolderNode() && parent.Impl().CanWrite();
}

hierarchy::CHierNodeBase* CZFNodeConstructorImpl::CreateChild(hierarchy::CHierNodeBase& parent,
                                                              bool folder, ui::Window*) {
    if (!folder || !CanCreateChildren(parent)) {
        return nullptr;
    }
    const ui::Size edge = GetListIconSize(false);
    const auto tile =
        std::make_shared<const image::Bitmap>(edge.width, edge.height, kNewFolderTile);
    return parent.CreateFolderChild(ui::LoadString(res::str::ListNewFolderName), tile);
}

void CZFNodeConstructorImpl::ReportCreateFailure(ui::Window* owner) {
    ui::MessageBox(owner, res::str::ListCreateFailed, ui::kMbOk | ui::kMbIconError,
                   res::str::ListCreateFailed);
}

}  // namespace framework
