#include "matselector/selector_page.h"

namespace matselector {

CZMPage::CZMPage(MatSelectorEditState& state, std::uint32_t templateId)
    : CZFDialogImpl(templateId), state_(state) {}

void CZMPage::OnPageChanged(std::uint32_t senderId) {
    (void)senderId;
    StoreControls();
    UpdateSelector();
}

void CZMPage::UpdateSelector() {
    if (state_.host != nullptr) {
        state_.host->UpdatePageAvailability(this);
        state_.host->ApplyMaterialToPreview();
    }
}

void CZMPage::OnControlChanged(std::uint32_t id) {
    // A number being typed is taken as it stands, and its text stays as typed.
    if (auto* edit = dynamic_cast<framework::CZFNumberEdit*>(GetItem(id))) {
        if (!edit->UpdateValue()) {
            return;  // not a number yet
        }
    }
    OnPageChanged(id);
}

void CZMPage::OnUpdateDisplay(ui::WParam sender, ui::LParam value) {
    (void)value;
    const auto* control = reinterpret_cast<const ui::Window*>(sender);
    OnPageChanged(control != nullptr ? control->Id() : 0);
}

// A page in a band has no OK or Cancel of its own: Enter and Escape belong to the dialog.
bool CZMPage::OnCommand(ui::CommandId id) {
    if (id == ui::kIdOk || id == ui::kIdCancel) {
        return false;
    }
    return CZFDialogImpl::OnCommand(id);
}

}  // namespace matselector
