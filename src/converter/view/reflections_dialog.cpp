#include "converter/view/reflections_dialog.h"

#include "resources/ids.h"

namespace converter {

CReflectionsDlg::CReflectionsDlg(std::int32_t& percent, ui::Window* owner)
    : CZFDialogImpl(res::dlg::ConvReflectionsDialog, owner) {
    AddLongEdit(kIdStrength, percent, {0.0, 100.0});
}

}  // namespace converter
