#pragma once
// The base of the material selector's pages: a framework dialog over the selector's edit state.
// A control that the user changed makes the page store its controls, apply its own rules and
// have the dialog update the bands and the preview.

#include <cstdint>

#include "framework/dialog_impl.h"
#include "matselector/edit_state.h"

namespace matselector {

class CZMPage : public framework::CZFDialogImpl {
  public:
    CZMPage(MatSelectorEditState& state, std::uint32_t templateId);

    // Shows the edit state and the description in the controls.
    void LoadControls() { ExchangeControlData(false, true); }
    // Puts the controls' values into the edit state and the description.
    void StoreControls() { ExchangeControlData(true, true); }

  protected:
    // The page's rules after a change by the control with the id (0 when unknown). The default
    // stores the controls and updates the dialog.
    virtual void OnPageChanged(std::uint32_t senderId);
    // The bands and the preview follow the change.
    void UpdateSelector();
    MatSelectorEditState& State() const { return state_; }
    MaterialDesc& Desc() const { return *state_.desc; }

    void OnControlChanged(std::uint32_t id) override;
    void OnUpdateDisplay(ui::WParam sender, ui::LParam value) override;
    bool OnCommand(ui::CommandId id) override;

  private:
    MatSelectorEditState& state_;
};

}  // namespace matselector
