#pragma once
// The focus bar: a toolbar inside (or beside) a dialog whose buttons stand for the dialog's
// controls. A button whose command is the id of one of the dialog's edits, check boxes, radio
// buttons or combo boxes mirrors it: it is enabled while the control is, shows a check box's or
// radio button's check and a combo box's chosen text, and pressing it works the control (it
// toggles the check box, chooses the radio button, gives the edit or combo box the focus).
// Other buttons are plain toolbar buttons. The bar reads its dialog lazily, on its first update,
// press or mouse move; from press to release it leaves the pressed button as the user made it.
//
// CZFExternalFocusBarDlg is a small dialog that holds nothing but a focus bar over its whole
// client area.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "framework/dialog_impl.h"
#include "framework/toolbar.h"

namespace framework {

class CZFFocusbar : public CZFToolbar {
  public:
    // Kinds of mirrored controls; the kinds 9 (typed in) and 22 (checked) group them.
    static constexpr std::uint32_t kEdit = 1;
    static constexpr std::uint32_t kCheckBox = 2;
    static constexpr std::uint32_t kRadio = 4;
    static constexpr std::uint32_t kComboBox = 8;
    static constexpr std::uint32_t kTypedIn = kEdit | kComboBox;
    static constexpr std::uint32_t kChecked = 0x16;

    // The window whose controls the bar mirrors (not owned); by default the bar's parent.
    void SetDialog(ui::Dialog* dialog);
    ui::Dialog* Dialog() const;

    // The buttons' states: a mirrored button from its control, any other through the target;
    // then the controls' checks and texts are copied into the buttons.
    void UpdateCmdUI(ui::CommandTarget* target, bool disableIfNoHandler);
    void OnUpdateCmdUI(ui::CommandTarget& target, bool disableIfNoHandler) override;
    // Copies the checks of check boxes and radio buttons and the chosen texts of combo boxes
    // into their buttons (not while a button is pressed).
    void SyncFromDialog();
    // The kind of the button's control; 0 for none or an index outside the bar.
    std::uint32_t GetItemKind(int index);
    bool HasItemFlags(int index, std::uint32_t mask) { return (GetItemKind(index) & mask) != 0; }
    // The index of the button that mirrors the control with the id; -1 when none does.
    int FindItem(std::uint32_t controlId) const { return CommandToIndex(controlId); }
    bool IsHandCursor() const { return handCursor_; }

    void OnPressAt(std::uint8_t keyFlags, int x, int y) override;
    void OnReleaseAt(std::uint8_t keyFlags, int x, int y) override;

  protected:
    void OnMouseMove(const ui::MouseEvent& e) override;
    void OnCaptureLost(ui::Window* newOwner) override;

  private:
    struct Mirror {
        ui::WindowRef control;
        std::uint32_t kind = 0;
        bool enabled = false;
    };
    void InitialiseIfNeeded();
    void RebuildMapIfNeeded();
    std::uint32_t KindOf(ui::Window* control) const;
    const Mirror* MirrorOf(int index) const;
    void ReleaseOnControl(int index, const Mirror& mirror);
    void TellDialog();

    std::vector<Mirror> map_;
    std::size_t mapSize_ = 0;
    bool handCursor_ = false;
    bool synchronise_ = true;
    bool initialised_ = false;
    int pressedMirror_ = -1;
    std::uint32_t styleBeforePress_ = 0;
    ui::WindowRef dialog_;
};

class CZFExternalFocusBarDlg : public CZFDialogImpl {
  public:
    static constexpr std::uint32_t kTemplateId = 2216;
    // toolbarId names the bar's description; value is handed back by GetValue.
    CZFExternalFocusBarDlg(std::uint32_t templateId, std::uint32_t toolbarId,
                           const float* value = nullptr);
    ~CZFExternalFocusBarDlg() override;
    CZFFocusbar* Bar() const { return bar_.get(); }
    // The creator's value; 0 when it gave none.
    float GetValue() const { return value_ != nullptr ? *value_ : 0.0f; }

  protected:
    bool OnInitDialog() override;
    void OnSize(ui::Size client) override;
    void OnDestroy() override;

  private:
    std::unique_ptr<CZFFocusbar> bar_;
    std::uint32_t toolbarId_;
    const float* value_;
};

}  // namespace framework
