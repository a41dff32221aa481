#include "converter/view/viewpoint_dialogs.h"

#include "platform/ui/message_box.h"
#include "resources/ids.h"

namespace converter {

CNewPovDlg::CNewPovDlg(std::string& name, ui::Window* owner)
    : CZFDialogImpl(res::dlg::ConvNewViewpointDialog, owner), name_(name) {
    AddStringEdit(kIdName, name);
}

void CNewPovDlg::OnOK() {
    if (!UpdateData(true)) {
        return;
    }
    if (name_.find_first_not_of(" \t") == std::string::npos) {
        ui::MessageBox(this, res::str::ConvViewpointNameEmpty, ui::kMbOk | ui::kMbIconError,
                       res::str::ConvViewpointNameEmpty);
        if (QWidget* edit = ItemWidget(kIdName)) {
            edit->setFocus();
        }
        return;
    }
    CZFDialogImpl::OnOK();
}

CPovComboBox::CPovComboBox(const std::vector<Viewpoint>& viewpoints, std::int32_t& chosen)
    : CZFComboBoxTempl<std::int32_t>(chosen), viewpoints_(viewpoints) {}

void CPovComboBox::Fill(std::int32_t& chosen) {
    (void)chosen;  // -1 stays: the user chooses what goes
    for (std::size_t i = 0; i < viewpoints_.size(); ++i) {
        AddItem(viewpoints_[i].name, static_cast<std::int64_t>(i));
    }
}

CDelPovDlg::CDelPovDlg(const std::vector<Viewpoint>& viewpoints, ui::Window* owner)
    : CZFDialogImpl(res::dlg::ConvDeleteViewpointDialog, owner) {
    AddControl(std::make_unique<CPovComboBox>(viewpoints, chosen_), kIdViewpoints);
}

}  // namespace converter
