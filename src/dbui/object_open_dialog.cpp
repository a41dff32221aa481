#include "dbui/object_open_dialog.h"

#include "engine_client/viewer.h"
#include "framework/file_dialogs.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace dbui {

CZFObjectDBOpenDlg::CZFObjectDBOpenDlg(ui::Window* parent, database::CZDBDatabase* database,
                                       std::uint32_t objectKind)
    : CZFGenericDBOpenDlg(parent, database, kTemplateObjectOpen, {}), objectKind_(objectKind) {}

CZFGenericDBOpenDlg::RootFilter CZFObjectDBOpenDlg::GetRootFilter() const {
    return {objectKind_, res::str::DbObjectRootCaption, false};
}

bool CZFObjectDBOpenDlg::OnInitDialog() {
    const bool focusLeft = CZFGenericDBOpenDlg::OnInitDialog();
    if (Database() == nullptr) {
        return focusLeft;
    }
    const ui::Rect place = ItemRect(kIdObjectPreview);
    ShowItem(kIdObjectPreview, false);
    preview_ =
        zoruvis::Create3DViewer(this, place, kIdObjectPreview, ui::kStyleChild | ui::kStyleVisible);
    return focusLeft;
}

void CZFObjectDBOpenDlg::OnDestroyContents() {
    if (preview_ != nullptr) {
        preview_->Release();
        preview_ = nullptr;
    }
}

void CZFObjectDBOpenDlg::OnListNodeSelected(CHierNodeBase* node) {
    SelectNode(node);
    if (preview_ != nullptr) {
        preview_->RemoveAllObjects();
        if (!key_.empty()) {
            preview_->LoadObject(key_.c_str(), nullptr);
        }
    }
}

int CZFObjectDBOpenDlg::OnAlternative() {
    framework::CZF3DObjectFileDialog prompt(true, {}, {}, {}, Owner());
    prompt.SetTitle(Exists() ? Text() : ui::LoadString(res::str::DbObjectRootCaption));
    const int result = prompt.DoModalWithFilter(true);
    if (result == ui::kIdOk) {
        ResetSelection(false);
        key_ = prompt.GetPathName().string();
        name_ = prompt.GetPathName().stem().string();
    }
    return result;
}

bool ZFSelectObjectFromDB(ui::Window* parent, database::CZDBDatabase* database, std::string& key,
                          std::string& name, std::uint32_t objectKind) {
    const ZFDBRef source(database, true);
    CZFObjectDBOpenDlg dialog(parent, source.get(), objectKind);
    if (dialog.DoModal() != ui::kIdOk) {
        return false;
    }
    dialog.GetSelection(key, name);
    return !key.empty();
}

}  // namespace dbui
