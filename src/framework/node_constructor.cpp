#include "framework/node_constructor.h"

#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace framework {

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
    return parent.CreateFolderChild(ui::LoadString(res::str::ListNewFolderName), nullptr);
}

void CZFNodeConstructorImpl::ReportCreateFailure(ui::Window* owner) {
    ui::MessageBox(owner, res::str::ListCreateFailed, ui::kMbOk | ui::kMbIconError,
                   res::str::ListCreateFailed);
}

}  // namespace framework
