#include "converter/application/material_save_options_dialog.h"

#include "resources/ids.h"

namespace converter {

Ck4vMatSaveOptionsDlg::Ck4vMatSaveOptionsDlg(MaterialSaveOptions& options, ui::Window* owner)
    : CZFDialogImpl(res::dlg::ConvMaterialSaveOptionsDialog, owner) {
    AddCheckBox(kIdNoSubFolder, options.noSubFolder);
    AddCheckBox(kIdAppendSourceName, options.appendSourceName);
}

Ck4vMatSaveHintDlg::Ck4vMatSaveHintDlg(MaterialSaveOptions& options, ui::Window* owner)
    : CZFDialogImpl(res::dlg::ConvMaterialSaveHintDialog, owner) {
    AddCheckBox(kIdAppendSourceName, options.appendSourceName);
}

}  // namespace converter
