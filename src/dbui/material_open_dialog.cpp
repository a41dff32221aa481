#include "dbui/material_open_dialog.h"

#include "resources/ids.h"

namespace dbui {

namespace {

constexpr std::uint32_t kMaterialRootKind = 7;

int RunMaterialDialog(CZFMaterialDBOpenDlg& dialog, std::string& key, std::string& name) {
    if (dialog.DoModal() != ui::kIdOk) {
        return 0;
    }
    dialog.GetSelection(key, name);
    return key.empty() ? 2 : 1;
}

}  // namespace

CZFMaterialDBOpenDlg::CZFMaterialDBOpenDlg(ui::Window* parent, database::CZDBDatabase* database,
                                           bool offerNoMaterial, std::string initialSelection,
                                           bool okAfterChoice)
    : CZFGenericDBOpenDlg(parent, database, kTemplateMaterialOpen, std::move(initialSelection)),
      offerNoMaterial_(offerNoMaterial),
      okAfterChoice_(okAfterChoice) {}

CZFMaterialDBOpenDlg::CZFMaterialDBOpenDlg(ui::Window* parent, RefPtr<CHierarchy> hierarchy,
                                           bool offerNoMaterial, std::string initialSelection,
                                           bool okAfterChoice)
    : CZFGenericDBOpenDlg(parent, std::move(hierarchy), kTemplateMaterialOpen,
                          std::move(initialSelection)),
      offerNoMaterial_(offerNoMaterial),
      okAfterChoice_(okAfterChoice) {}

CZFGenericDBOpenDlg::RootFilter CZFMaterialDBOpenDlg::GetRootFilter() const {
    return {kMaterialRootKind, res::str::DbMaterialRootCaption, false};
}

bool CZFMaterialDBOpenDlg::OnInitDialog() {
    if (okAfterChoice_) {
        EnableItem(ui::kIdOk, false);
    }
    const bool focusLeft = CZFGenericDBOpenDlg::OnInitDialog();
    ShowItem(kIdList, false);
    ShowItem(kIdAlternative, offerNoMaterial_);
    if (offerNoMaterial_) {
        EnableItem(ui::kIdOk, false);
    }
    return focusLeft;
}

void CZFMaterialDBOpenDlg::OnListNodeSelected(CHierNodeBase* node) {
    EnableItem(ui::kIdOk, node != nullptr || okAfterChoice_);
    SelectNode(node);
}

int CZFMaterialDBOpenDlg::OnAlternative() {
    key_.clear();
    name_.clear();
    return ui::kIdOk;
}

int ZFSelectMaterialFromDB(ui::Window* parent, database::CZDBDatabase* database, std::string& key,
                           std::string& name, bool offerNoMaterial) {
    const ZFDBRef source(database, true);
    if (source.get() == nullptr) {
        return 0;  // nothing to choose from: no answer, rather than "no material"
    }
    CZFMaterialDBOpenDlg dialog(parent, source.get(), offerNoMaterial, key, true);
    return RunMaterialDialog(dialog, key, name);
}

int ZFSelectMaterialFromDBEx(ui::Window* parent, RefPtr<CHierarchy> hierarchy, std::string& key,
                             std::string& name, bool offerNoMaterial) {
    if (!hierarchy) {
        return 0;
    }
    CZFMaterialDBOpenDlg dialog(parent, std::move(hierarchy), offerNoMaterial, key, true);
    return RunMaterialDialog(dialog, key, name);
}

}  // namespace dbui
