#include "dbui/folder_pick_dialogs.h"

#include "dbui/db_open_items.h"
#include "dbui/folder_dialogs.h"
#include "platform/image/qimage_bridge.h"
#include "resources/ids.h"

namespace dbui {

CHierNodeBase* CreateNewFolder(CZFGenericDBOpenDlg& dialog, CHierNodeBase* chosen,
                               const std::string& proposedName, const QImage& proposedImage) {
    if (chosen == nullptr) {
        return nullptr;
    }
    CHierNodeBase* target = chosen->Impl().IsItemNode() ? chosen->GetParent() : chosen;
    if (target == nullptr) {
        return nullptr;
    }
    std::string name = proposedName;
    QImage image = proposedImage;
    if (ZDBUIEditFolderProps(&dialog, kEditFolder, name, image) != ui::kIdOk) {
        return nullptr;
    }
    const auto picture = std::make_shared<const image::Bitmap>(image::FromQImage(image));
    CHierNodeBase* made = target->CreateFolderChild(name, picture);
    if (made != nullptr && dialog.Viewer() != nullptr) {
        dialog.Viewer()->SelectNode(made);
    }
    return made;
}

bool ZFRenameDBNode(CHierNodeBase& node, ui::Window* parent) {
    std::string name = node.Impl().GetDisplayText();
    const hierarchy::Picture current = node.Impl().GetPicture();
    QImage image = current ? image::ToQImage(*current) : QImage();
    if (ZDBUIEditFolderProps(parent, kEditFolderFromOpenDialog, name, image) != ui::kIdOk) {
        return false;
    }
    const auto picture = std::make_shared<const image::Bitmap>(image::FromQImage(image));
    return node.Impl().SetName(name) && node.Impl().SetPicture(picture);
}

// --- Folder picker

CZFHierarchyDBOpenDlg::CZFHierarchyDBOpenDlg(ui::Window* parent, RefPtr<CHierarchy> hierarchy,
                                             std::uint32_t rootKind, bool offerNewFolder,
                                             std::string initialSelection)
    : CZFGenericDBOpenDlg(parent, std::move(hierarchy), kTemplateFolderPick,
                          std::move(initialSelection)),
      rootKind_(rootKind),
      offerNewFolder_(offerNewFolder) {}

void CZFHierarchyDBOpenDlg::SetNewFolderProposal(std::string name, QImage image) {
    proposedName_ = std::move(name);
    proposedImage_ = std::move(image);
}

CZFGenericDBOpenDlg::RootFilter CZFHierarchyDBOpenDlg::GetRootFilter() const {
    return {rootKind_, res::str::DbFolderRootCaption, offerNewFolder_};
}

bool CZFHierarchyDBOpenDlg::OnInitDialog() {
    const bool focusLeft = CZFGenericDBOpenDlg::OnInitDialog();
    ShowItem(kIdList, false);
    ShowItem(kIdPickNewFolder, offerNewFolder_);
    if (offerNewFolder_) {
        EnableItem(ui::kIdOk, true);
    }
    return focusLeft;
}

void CZFHierarchyDBOpenDlg::SelectNode(CHierNodeBase* node) {
    chosen_ = RefPtr<CHierNodeBase>(node);
    CZFGenericDBOpenDlg::SelectNode(node);
}

void CZFHierarchyDBOpenDlg::OnListNodeSelected(CHierNodeBase* node) {
    EnableItem(ui::kIdOk, node != nullptr);
    SelectNode(node);
}

bool CZFHierarchyDBOpenDlg::OnCommand(ui::CommandId id) {
    if (id == kIdPickNewFolder) {
        CreateNewFolder(*this, chosen_.get(), proposedName_, proposedImage_);
        return true;
    }
    return CZFGenericDBOpenDlg::OnCommand(id);
}

// --- Save dialog

CGenericSaveDBDlg::CGenericSaveDBDlg(ui::Window* parent, database::CZDBDatabase* database,
                                     std::string initialSelection)
    : CZFGenericDBOpenDlg(parent, database, kTemplateSave, std::move(initialSelection)) {}

CGenericSaveDBDlg::CGenericSaveDBDlg(ui::Window* parent, RefPtr<CHierarchy> hierarchy,
                                     std::string initialSelection)
    : CZFGenericDBOpenDlg(parent, std::move(hierarchy), kTemplateSave,
                          std::move(initialSelection)) {}

std::shared_ptr<framework::CZFNodeConstructor> CGenericSaveDBDlg::CreateNodeConstructor() {
    return std::make_shared<CDBListNodeConstructor>(*this, true);
}

bool CGenericSaveDBDlg::OnInitDialog() {
    // The lists select their first row as they fill; that row's name must not replace the one
    // the dialog proposes.
    fillingLists_ = true;
    const bool focusLeft = CZFGenericDBOpenDlg::OnInitDialog();
    fillingLists_ = false;
    if (Database() == nullptr) {
        return focusLeft;
    }
    ShowItem(kIdSaveExtra, HasExtraButton());
    SetItemText(kIdSaveName, entered_);
    UpdateOkButton();
    return focusLeft;
}

void CGenericSaveDBDlg::GetSelection(std::string& key, std::string& name,
                                     hierarchy::NodeObjectRef* record) const {
    CZFGenericDBOpenDlg::GetSelection(key, name, record);
    name = entered_;
}

void CGenericSaveDBDlg::UpdateOkButton() {
    EnableItem(ui::kIdOk, HasName());
}

void CGenericSaveDBDlg::SelectNode(CHierNodeBase* node) {
    chosen_ = RefPtr<CHierNodeBase>(node);
    CZFGenericDBOpenDlg::SelectNode(node);
}

void CGenericSaveDBDlg::OnListNodeSelected(CHierNodeBase* node) {
    SelectNode(node);
    if (node != nullptr && !fillingLists_) {
        entered_ = node->Impl().GetDisplayText();
        SetItemText(kIdSaveName, entered_);
        UpdateOkButton();
    }
}

void CGenericSaveDBDlg::OnControlChanged(std::uint32_t id) {
    if (id == kIdSaveName) {
        entered_ = ItemText(kIdSaveName);
        UpdateOkButton();
    }
    CZFGenericDBOpenDlg::OnControlChanged(id);
}

bool CGenericSaveDBDlg::OnCommand(ui::CommandId id) {
    if (id == kIdSaveNewFolder) {
        CreateNewFolder(*this, chosen_.get(), {}, {});
        return true;
    }
    if (id == kIdSaveExtra) {
        Hide();
        EndDialog(OnExtraButton());
        return true;
    }
    return CZFGenericDBOpenDlg::OnCommand(id);
}

}  // namespace dbui
