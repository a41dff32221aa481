#pragma once
// The base of the framework's dialogs.
//
// CZFDialogBase places a dialog when it appears (the placement modes below). CZFDialogImpl
// keeps the dialog's bound controls: the dialog registers them (in its constructor or in
// CreateControls) under the ids of its template's items; they take over those items the first
// time data is exchanged, in registration order, which is the order of every exchange,
// validation and profile save. Items that the template lacks are skipped.
//
// OK closes only when the dialog has an OK item and every control accepts its value (the
// first refusal stops, and that control tells the user); Cancel only when there is a Cancel
// item. Control values can be kept in the profile, section "Defaul Dlg Contents %x" (the
// template id in lower-case hex; the spelling is the one stored files have), keys "CV%x".

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "framework/controls.h"
#include "framework/dialog_background.h"
#include "framework/material_pick_button.h"
#include "platform/ui/dialog.h"

namespace framework {

class CABScopeImpl;
class CZFWinAppImpl;
class CZFFocusbarGrip;

// Lends a dialog items it does not hold itself (a host that shows the dialog's items in its own
// windows); consulted before the dialog's own items.
class CZFItemProvider {
  public:
    // Whether the dialog counts as visible.
    virtual bool IsVisible(const ui::Dialog& dialog) = 0;
    // Shows or hides the item; false when the provider leaves it to the dialog.
    virtual bool ShowItem(std::uint32_t id, bool show) = 0;
    // The provider's window for the item, or null.
    virtual ui::Window* FindItem(std::uint32_t id) = 0;

  protected:
    ~CZFItemProvider() = default;
};

class CZFDialogBase : public ui::Dialog {
  public:
    enum PlacementMode : std::int32_t {
        kPlaceAuto = 0,           // centred over the owner
        kPlaceCentred = 1,        // always centred
        kPlaceAsTemplate = 2,     // where the template puts it
        kPlaceAtCursor = 3,       // top-left corner at the mouse pointer
        kPlaceAtMainWindow = 4,   // top-left corner at the main window's
        kPlaceAtStoredPoint = 5,  // where the last dialog of this mode was closed
    };

    explicit CZFDialogBase(std::uint32_t templateId, ui::Window* owner = nullptr);

    void SetPlacementMode(std::int32_t mode) { placementMode_ = mode; }
    std::int32_t PlacementMode() const { return placementMode_; }
    // Moves the top-left corner to the global point; a top-level dialog stays inside the work
    // area of the monitor nearest to it.
    bool MoveToPosition(int x, int y, bool clamp);
    // Remembers the position for kPlaceAtStoredPoint ("dlgPosDflt": "dblClkX", "dblClkY").
    // reason: the button that closed the dialog (IDOK 1, IDCANCEL 2).
    virtual void SaveDefaultPosition(int reason);

    // --- Items, through the item provider when there is one.
    void SetItemProvider(CZFItemProvider* provider) { itemProvider_ = provider; }
    CZFItemProvider* ItemProvider() const { return itemProvider_; }
    ui::Window* GetItem(std::uint32_t id);
    void ShowItem(std::uint32_t id, bool show);
    void EnableItem(std::uint32_t id, bool enable);
    void SetItemText(std::uint32_t id, std::string_view text);
    bool IsDialogVisible() const;
    void DestroyItem(std::uint32_t id);
    // Sets the text only when it differs (case counts), and then repaints the window.
    static void SetWindowTextIfChanged(ui::Window* window, std::string_view text);

  protected:
    void PlaceWindow() override;

  private:
    CZFItemProvider* itemProvider_ = nullptr;
    std::int32_t placementMode_ = kPlaceAuto;
};

class CZFDialogImpl : public CZFDialogBase {
  public:
    enum InitialState : std::uint32_t { kDisable = 0, kHide = 1, kDelete = 2 };
    // Flag of a registered control: its value is not kept in the profile.
    static constexpr std::uint32_t kNotInProfile = 1;
    // Buttons that load and save the control values of the profile.
    static constexpr std::uint32_t kIdLoadValues = 2126;
    static constexpr std::uint32_t kIdSaveValues = 2127;
    // The help button: help on the dialog's template id.
    static constexpr std::uint32_t kIdHelp = 9;

    // The evaluator of numeric edits: the given one, else the application's. Image ids of
    // the background: 0 none, 1 the default tile (or small band) image.
    CZFDialogImpl(std::uint32_t templateId, ui::Window* owner = nullptr,
                  std::shared_ptr<CABScopeImpl> dataObject = nullptr, std::uint32_t tileImageId = 0,
                  std::uint32_t bandImageId = 0, std::uint32_t smallBandImageId = 0);
    ~CZFDialogImpl() override;

    // --- Registering controls; the dialog owns them.
    template <typename Control>
    Control* AddControl(std::unique_ptr<Control> control, std::uint32_t id,
                        std::uint32_t flags = 0) {
        Control* raw = control.get();
        controls_.push_back({std::move(control), id, flags});
        return raw;
    }
    CZFCheckBox* AddCheckBox(std::uint32_t id, bool& variable, bool inverted = false);
    CZFCheckBox* AddCheckBox(std::uint32_t id, std::uint8_t& variable, bool inverted = false);
    // A check box on a byte, or on the bits of the mask in a flags word, that enables the
    // dependent items while it is checked and disables them while it is not.
    CZFCheckBox* AddCheckBoxEx(std::uint32_t id, std::uint8_t& variable,
                               std::vector<std::uint32_t> dependents, bool inverted = false);
    CZFCheckBox* AddCheckBoxEx(std::uint32_t id, std::uint32_t& flags, std::uint32_t mask,
                               std::vector<std::uint32_t> dependents = {}, bool inverted = false);
    // While the button is the chosen one, the items of `enables` are enabled and those of
    // `disables` disabled.
    CZFRadioBtn* AddRadioButton(std::uint32_t id, IntegerRef variable, std::int64_t value,
                                std::vector<std::uint32_t> enables = {},
                                std::vector<std::uint32_t> disables = {});
    CZFStringEdit* AddStringEdit(std::uint32_t id, std::string& variable, int maxLength = 0);
    CZFLongEdit* AddLongEdit(std::uint32_t id, std::int32_t& variable,
                             CZFNumberEdit::Range range = {}, std::uint32_t sliderId = 0);
    CZFFloatEdit* AddFloatEdit(std::uint32_t id, float& variable, int decimals = 3,
                               CZFNumberEdit::Range range = {}, std::uint32_t sliderId = 0);
    CZFDoubleEdit* AddDoubleEdit(std::uint32_t id, double& variable, int decimals = 3,
                                 CZFNumberEdit::Range range = {}, std::uint32_t sliderId = 0);
    CZFUFloatEdit* AddUnitFloatEdit(std::uint32_t id, float& variable, std::uint32_t unitId,
                                    CZFNumberEdit::Range range = {}, std::uint32_t sliderId = 0);
    CZFAngleEdit* AddAngleEdit(std::uint32_t id, float& radians, std::uint32_t sliderId = 0);
    CZFComboBox* AddComboBox(std::uint32_t id, int& variable);
    CZFColorPickButton* AddColorPickButton(
        std::uint32_t id, std::uint32_t& argb, bool withAlpha = false,
        CZFColorPickButton::Mode mode = CZFColorPickButton::Mode::kPicker);
    CZFColorPickButton* AddColorPickButton(
        std::uint32_t id, gfx::ColorValue& colour, bool withAlpha = false,
        CZFColorPickButton::Mode mode = CZFColorPickButton::Mode::kPicker);
    CZFImageButton* AddImageButton(std::uint32_t id,
                                   const std::uint32_t (&images)[CZFImageButton::kStateCount]);
    CZFImageViewer* AddImageViewer(std::uint32_t id);
    // The owner's word is kept in the button (SetOwnerData).
    CZFMaterialPickButton* AddMaterialPickButton(std::uint32_t id, std::uint32_t ownerData = 0);

    // --- What OnInitDialog does to template items. Deleted items leave no gap: the dialog
    // shrinks by the room they took at its left, top, right or bottom.
    void SetInitialControlState(std::uint32_t id, InitialState state);
    void DisableControlOnInit(std::uint32_t id) { SetInitialControlState(id, kDisable); }
    void HideControlOnInit(std::uint32_t id) { SetInitialControlState(id, kHide); }
    void DeleteControlOnInit(std::uint32_t id) { SetInitialControlState(id, kDelete); }
    void DeleteControlsOnInit(std::initializer_list<std::uint32_t> ids) {
        for (std::uint32_t id : ids) {
            DeleteControlOnInit(id);
        }
    }
    // Shrinks the dialog round its items, with the margin, when it initialises.
    void SetFitToContents(bool on, int margin = 11) {
        fitToContents_ = on;
        fitMargin_ = margin;
    }

    // --- Data exchange, in registration order. Storing loudly stops at the first refusal;
    // loading and storing silently reach every control. Answers whether all accepted.
    virtual bool ExchangeControlData(bool save, bool silent);
    // The exchange an OK button makes (loud) or initialisation makes (load).
    bool UpdateData(bool save) { return ExchangeControlData(save, false); }
    virtual bool ValidateControls();
    virtual bool SaveControlValues();
    virtual bool LoadControlValues();
    virtual std::string GetValuesSection() const;
    std::shared_ptr<CABScopeImpl> GetUpdatedDataObject() const { return dataObject_; }
    // The evaluator the controls read expressions with; null keeps the one there is.
    void SetDataObject(std::shared_ptr<CABScopeImpl> dataObject) {
        if (dataObject) {
            dataObject_ = std::move(dataObject);
        }
    }
    // The height the dialog's own controls take: the lowest visible item's bottom plus the
    // margin above the highest; the window's height when it has no items.
    virtual int GetContentHeight() const;
    bool ControlsSetUp() const { return controlsSetUp_; }
    const std::vector<std::unique_ptr<CZFStatic>>& Statics() const { return statics_; }
    // The dialog's background; children ask for the part under them.
    CZFDialogBackground& Background() const { return background_; }

    std::uint32_t GetTemplateId() const { return TemplateId(); }
    // The help topic of the dialog's Help button: its template id.
    virtual std::uint32_t HelpContextId() const { return TemplateId(); }

    // --- The big alternate version: a bigger copy of a dialog in a band, which opens in a
    // modal dialog of its own while the band is hidden, and changes the same variables.
    virtual bool HasBigAlternateVersion() const { return false; }
    bool IsBigAlternateVersion() const { return bigAlternateVersion_; }
    void SetBigAlternateVersion(bool big) { bigAlternateVersion_ = big; }
    // The copy, not yet a window; null when there is none.
    virtual std::unique_ptr<CZFDialogImpl> CreateBigAlternateVersion(bool big) {
        (void)big;
        return nullptr;
    }
    // Runs the copy modally under the band's caption; the band is hidden meanwhile and the
    // controls show the variables again afterwards.
    void SwitchToBigAlternateVersion();

    // --- As a wizard's page. The state of a wizard button while this is the current page:
    // Back, Next and the wizard's box are enabled and shown, Finish while every control takes
    // its value; false for a button the page does not know.
    virtual bool OnControlCommand(std::uint32_t id, bool* enabled, bool* shown);
    virtual void OnWizardPageEnter(bool backwards) { (void)backwards; }
    virtual void OnWizardPageLeave(bool backwards) { (void)backwards; }
    // Asks the wizard (the parent, and the parent's parent) to refresh its buttons, and with
    // updateTitle its title.
    void NotifyWizardUpdate(bool updateTitle);
    virtual bool CanFinishWizard() { return true; }
    virtual bool CanGoBack() { return true; }
    // Whether Next may leave the page: its controls validate.
    virtual bool CanClose() { return ValidateControls(); }
    // True makes Next finish the wizard.
    virtual bool IsFinalWizardPage() { return false; }

    // Whether a close button stops the dialog from closing: without its item it does.
    virtual bool VetoCloseButton(std::uint32_t buttonId, ui::Window* button) {
        (void)buttonId;
        return button == nullptr;
    }
    // Sends "ZFWmSetTimeout" with the values to every registered control, in order.
    void SendToControls(ui::WParam wParam, ui::LParam lParam);
    // Tab, Enter or Escape: the focused control may take the key ("ZF_WM_NO_DIALOGSPECIALKEY",
    // reply 12 with its verdict in the flag); a modal dialog leaves it to its own handling; a
    // dialog inside another window offers it to that window ("ZF_WM_DIALOGSPECIALKEY", reply
    // 12 takes it). Answers whether the key was consumed.
    virtual bool HandleDialogSpecialKey(ui::Key key);
    // A control told the dialog that its display changed.
    virtual void OnUpdateDisplay(ui::WParam sender, ui::LParam value) {
        (void)sender;
        (void)value;
    }
    // The controls' notices (wParam: the control); each goes on to the focus-bar grip when
    // the dialog has one, and answers 0.
    virtual ui::LResult OnEditFocusChanged(ui::WParam control, ui::LParam gained);
    virtual ui::LResult OnCheckBoxStatusChanged(ui::WParam control, ui::LParam state);
    virtual ui::LResult OnComboBoxFocusChanged(ui::WParam control, ui::LParam gained);
    virtual ui::LResult OnComboBoxChanged(ui::WParam control, ui::LParam changed);
    virtual ui::LResult OnRadioStatusChanged(ui::WParam control, ui::LParam state);
    virtual ui::LResult OnCmdUI(ui::WParam control, ui::LParam unused);
    // The grip of a dialog whose template has a focus bar (capability 123); null otherwise.
    CZFFocusbarGrip* FocusBarGrip() const { return grip_.get(); }
    static constexpr std::uint32_t kCapabilityFocusBar = 123;

  protected:
    // Registers the dialog's controls; called once, before they take over their items.
    virtual void CreateControls() {}
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnPaint(QPainter& painter, const ui::Rect& dirty) override;
    void OnSize(ui::Size client) override;
    // A background continued from the parent shifts with the dialog.
    void OnMove(ui::Point topLeft) override;
    bool PreTranslateKey(const ui::KeyEvent& e, bool down) override;
    // The mouse over the dialog's own background goes to a parent container too, so that a
    // band's edge can be dragged from inside its dialog.
    void OnMouseMove(const ui::MouseEvent& e) override;
    void OnMouseDown(const ui::MouseEvent& e) override;
    void OnMouseUp(const ui::MouseEvent& e) override;
    void OnSetCursor(ui::Point client) override;

  private:
    void PassMouseToParent(ui::WParam kind, const ui::MouseEvent& e);
    struct Registered {
        std::unique_ptr<CZFControl> control;
        std::uint32_t id;
        std::uint32_t flags;
    };
    struct InitialRecord {
        std::uint32_t id;
        InitialState state;
    };
    void SetUpControls();
    void CreateFocusBarGrip();
    void ForwardNoticesToGrip();
    void SubclassStrayStatics();
    // Every registered control whose value the profile keeps, with its section and key.
    bool ForEachStoredControl(
        const std::function<void(CZFWinAppImpl&, const std::string& section, const std::string& key,
                                 CZFControl&)>& visit);
    void ApplyInitialStates();
    void FitToContents();
    ui::Rect ChildrenBounds() const;

    std::vector<InitialRecord> initialStates_;
    std::vector<Registered> controls_;
    // The template's texts and group frames that no control took over.
    std::vector<std::unique_ptr<CZFStatic>> statics_;
    std::shared_ptr<CABScopeImpl> dataObject_;
    bool controlsSetUp_ = false;
    bool bigAlternateVersion_ = false;
    bool fitToContents_ = false;
    int fitMargin_ = 11;
    mutable CZFDialogBackground background_;
    ui::Size paintedSize_{};
    std::unique_ptr<CZFFocusbarGrip> grip_;
};

ui::MessageId DialogOkToCloseMessage();
ui::MessageId IsDialogImplMessage();
ui::MessageId SetTimeoutMessage();
ui::MessageId NoDialogSpecialKeyMessage();
ui::MessageId DialogSpecialKeyMessage();
// The reply by which a control or a parent decides a special key.
inline constexpr ui::LResult kSpecialKeyDecided = 12;
// The framework dialog of a window; null for any other window.
CZFDialogImpl* ZFGetDialogImpl(ui::Window* window);

}  // namespace framework
