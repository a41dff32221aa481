#pragma once
// Controls bound to a variable: stock Qt widgets of a dialog template, taken over by a window
// object that keeps the variable and answers the value protocol.
//
//   "ZFWmUpdateData"  wParam bit 0 set: store the control's value into the variable (validate);
//                     clear: show the variable. Bit 1 set: silent, no message on a bad value.
//                     lParam: the expression evaluator (a CABScopeImpl*) or 0. A zero reply
//                     refuses the value; the variable then keeps its old value.
//   "ZFWmSaveOrLoad"  wParam 1: write the value text into the std::string lParam points to;
//                     0: take the value from that text. The text never passes the locale.
//
// Numeric edits read expressions ("2*PI", "SQRT(2)/2") through the evaluator; a value outside
// the range is brought to the nearest bound. Angle edits show degrees and store radians; unit
// edits show a length in their unit and store it in the base unit. An edit connected to a
// slider moves it and follows it; a slider moved by the user is reported to the dialog as a
// change of its edit. Loading a value (and any value put in from code) blocks the widget's
// signals, so no change handler hears of it. Storing leaves a variable alone while its control
// shows what loading showed: an untouched value keeps its exact bits. Changes are told to the
// parent: "ZFCheckBoxStatusChanged"
// (control, state), "ZFRadioStatusChanged" (control, 1), "ZFEditFocusChanged" (control,
// gained), "ZFComboBoxChanged" (control, 1), "ZFComboBoxFocusChanged" (control, gained),
// "ZFWmUpdateDisplay" (control, 0) for a new colour; each notice is followed by "ZFCmdUI"
// (control, 0).

#include <QColor>
#include <QImage>
#include <QSignalBlocker>
#include <QString>
#include <QTimer>
#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/types.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"

class QAbstractSlider;

namespace framework {

class CABScopeImpl;

ui::MessageId UpdateDataMessage();
ui::MessageId SaveOrLoadMessage();
ui::MessageId WasSubclassedMessage();
ui::MessageId UpdateDisplayMessage();
ui::MessageId CheckBoxStatusChangedMessage();
ui::MessageId RadioStatusChangedMessage();
ui::MessageId EditFocusChangedMessage();
ui::MessageId ComboBoxChangedMessage();
ui::MessageId ComboBoxFocusChangedMessage();
// Posted after every change notice, with the control as wParam.
ui::MessageId CmdUIMessage();

// wParam bits of "ZFWmUpdateData".
inline constexpr ui::WParam kUpdateStore = 1;
inline constexpr ui::WParam kUpdateSilent = 2;

// A bound integer variable of any width: 8, 16, 32 or 64 bits, signed or not.
class IntegerRef {
  public:
    template <std::integral T>
    requires(!std::same_as<T, bool>)
        IntegerRef(T& variable)  // implicit: it stands for the reference
        : address_(&variable), read_(&Read<T>), write_(&Write<T>) {}
    std::int64_t Get() const { return read_(address_); }
    void Set(std::int64_t value) const { write_(address_, value); }

  private:
    template <typename T>
    static std::int64_t Read(const void* address) {
        return static_cast<std::int64_t>(*static_cast<const T*>(address));
    }
    template <typename T>
    static void Write(void* address, std::int64_t value) {
        *static_cast<T*>(address) = static_cast<T>(value);
    }
    void* address_;
    std::int64_t (*read_)(const void*);
    void (*write_)(void*, std::int64_t);
};

class CZFControl : public ui::Window {
  public:
    CZFControl();

    // Moves the value between the variable and the widget; false refuses a stored value.
    virtual bool UpdateData(bool store, bool silent, CABScopeImpl* scope) = 0;
    virtual std::string ValueText() const = 0;
    virtual void SetValueText(const std::string& text) = 0;
    // Called once the widget of the template is taken over.
    virtual void OnAttached() {}

  protected:
    // While one lives, what the control puts into its widget is code's doing, not the user's:
    // the widget's signals are blocked and the dialog hears of no change.
    class Loading {
      public:
        explicit Loading(const CZFControl& control);

      private:
        QSignalBlocker blocker_;
        ui::Dialog::QuietChanges quiet_;
    };
    // Tells the parent window, posted so that a handler may change the dialog.
    void NotifyParent(ui::MessageId message, ui::LParam value);
    // The dialog whose template item the control took over; null before it is attached.
    ui::Dialog* OwningDialog() const;
    // Enables or disables other items of that dialog.
    void EnableItems(const std::vector<std::uint32_t>& ids, bool enable) const;
    // The widget once attached, as the Qt class the control works on.
    template <typename T>
    T* As() const {
        return qobject_cast<T*>(widget());
    }
};

// A check box bound to a flag. Storing changes the variable only when the box says otherwise
// than the variable does, so a byte of 2 or the other bits of a flags word stay as they were.
class CZFCheckBox : public CZFControl {
  public:
    // Inverted: checked while the variable is false.
    explicit CZFCheckBox(bool& variable, bool inverted = false);
    // A byte: set while it is not 0; a change stores 1 or 0.
    explicit CZFCheckBox(std::uint8_t& variable, bool inverted = false);
    // The bits of the mask in a flags word: set while any of them is; a change sets or clears
    // them all and leaves the other bits alone. A zero mask is never set.
    CZFCheckBox(std::uint32_t& flags, std::uint32_t mask, bool inverted = false);
    // Items of the dialog enabled while the box is checked and disabled while it is not.
    void SetDependents(std::vector<std::uint32_t> ids) { dependents_ = std::move(ids); }
    bool UpdateData(bool store, bool silent, CABScopeImpl* scope) override;
    std::string ValueText() const override;
    void SetValueText(const std::string& text) override;
    void OnAttached() override;

  private:
    bool Checked() const;
    void ApplyDependents() const;
    std::function<bool()> read_;
    std::function<void(bool)> write_;
    bool inverted_;
    std::vector<std::uint32_t> dependents_;
};

class CZFRadioBtn : public CZFControl {
  public:
    // The button is checked while the variable holds its value.
    CZFRadioBtn(IntegerRef variable, std::int64_t value);
    // Items of the dialog enabled, and items disabled, while this button is the chosen one.
    void SetDependents(std::vector<std::uint32_t> enables, std::vector<std::uint32_t> disables);
    bool UpdateData(bool store, bool silent, CABScopeImpl* scope) override;
    std::string ValueText() const override;
    void SetValueText(const std::string& text) override;
    void OnAttached() override;

  private:
    void ApplyDependents() const;
    IntegerRef variable_;
    std::int64_t value_;
    std::vector<std::uint32_t> enables_;
    std::vector<std::uint32_t> disables_;
};

class CZFStringEdit : public CZFControl {
  public:
    // maxLength 0: no limit.
    CZFStringEdit(std::string& variable, int maxLength = 0);
    bool UpdateData(bool store, bool silent, CABScopeImpl* scope) override;
    std::string ValueText() const override;
    void SetValueText(const std::string& text) override;
    void OnAttached() override;

  private:
    std::string& variable_;
    int maxLength_;
    std::optional<QString> shownText_;  // what loading showed
};

// The numeric edits share one body over a double; the variable's type is the subclass's.
class CZFNumberEdit : public CZFControl {
  public:
    struct Range {
        std::optional<double> minimum;
        std::optional<double> maximum;
    };
    CZFNumberEdit(Range range, std::uint32_t sliderId, int decimals);

    bool UpdateData(bool store, bool silent, CABScopeImpl* scope) override;
    std::string ValueText() const override;
    void SetValueText(const std::string& text) override;
    // Shows a new value and stores it.
    void SetValue(double value);
    // The value the text reads as, brought into the range; nullopt for text that does not read.
    std::optional<double> Parse(const std::string& text, CABScopeImpl* scope) const;
    const Range& range() const { return range_; }
    // A new range; the value is brought into it and shown.
    void SetRange(Range range);
    // The value as stored.
    double GetValue() const { return Get(); }
    // Typed text is committed (UpdateValue) once the typing has paused for the delay; 0
    // commits at each key. Switched off (the default), text is taken only by a store.
    void SetUpdateDelay(int milliseconds, bool on = true);
    // Takes the typed text as the value, silently, keeping the text as typed; false when it
    // does not read as a number. Panels that follow typing add their own work.
    virtual bool UpdateValue();
    void OnAttached() override;
    // A pair of arrows inside the field's right edge (made when the field is attached, or at
    // once when it is): each click steps the shown value by one unit of its first decimal (by
    // one for whole numbers) and takes it as UpdateValue does.
    void SetSpinBuddy(bool on);
    // Steps the value as a click on an arrow does (direction +1 up, -1 down).
    void StepBy(int direction);

  protected:
    // Gaining the focus is told to the parent; losing it (or Enter) with the text's end.
    void OnFocus(bool gained) override;
    void SetDecimals(int decimals) { decimals_ = decimals; }
    virtual double Get() const = 0;
    virtual void Set(double value) = 0;
    // The shown number for a stored value, and back.
    virtual double ToShown(double stored) const { return stored; }
    virtual double FromShown(double shown) const { return shown; }
    // The unit text after the number, if any.
    virtual std::string Suffix() const { return {}; }
    std::string Display(double stored) const;

  private:
    QAbstractSlider* Slider() const;
    void MoveSlider(double stored);
    void OnSliderMoved(int position);
    void OnTextEdited();
    // Enter or the focus gone: the typed text is taken and shown as the value it makes.
    void OnEditingFinished();
    // Whether the field is being typed into and its text reads as the value held: then no
    // update rewrites it under the user's keys.
    bool KeepsTypedText() const;
    // Shows the stored value and remembers the text as untouched; a field being typed into
    // keeps its text while it reads as that value.
    void ShowValue();
    double Clamp(double value) const;
    Range range_;
    std::uint32_t sliderId_;
    int decimals_;
    bool movingSlider_ = false;
    // The text the value was last shown as; a store of that same text changes nothing.
    std::optional<std::string> shownText_;
    std::optional<int> updateDelayMs_;
    QTimer updateTimer_;
    bool spinBuddy_ = false;
    void MakeSpinBuddy();
};

class CZFLongEdit : public CZFNumberEdit {
  public:
    explicit CZFLongEdit(std::int32_t& variable, Range range = {}, std::uint32_t sliderId = 0);

  protected:
    double Get() const override { return variable_; }
    void Set(double value) override;

  private:
    std::int32_t& variable_;
};

class CZFFloatEdit : public CZFNumberEdit {
  public:
    CZFFloatEdit(float& variable, int decimals = 3, Range range = {}, std::uint32_t sliderId = 0);

  protected:
    double Get() const override { return variable_; }
    void Set(double value) override { variable_ = static_cast<float>(value); }

  private:
    float& variable_;
};

class CZFDoubleEdit : public CZFNumberEdit {
  public:
    CZFDoubleEdit(double& variable, int decimals = 3, Range range = {}, std::uint32_t sliderId = 0);

  protected:
    double Get() const override { return variable_; }
    void Set(double value) override { variable_ = value; }

  private:
    double& variable_;
};

// A length kept in the base unit and shown in the unit of the unit table.
class CZFUFloatEdit : public CZFFloatEdit {
  public:
    CZFUFloatEdit(float& variable, std::uint32_t unitId, Range range = {},
                  std::uint32_t sliderId = 0);
    // Shows the length in another unit, with so many decimals (-1: the unit's own).
    void SetUnit(std::uint32_t unitId, int decimals = -1);
    std::uint32_t Unit() const { return unitId_; }

  protected:
    double ToShown(double stored) const override;
    double FromShown(double shown) const override;
    std::string Suffix() const override;

  private:
    std::uint32_t unitId_;
};

// An angle kept in radians, shown in degrees; the range is one full turn either way.
class CZFAngleEdit : public CZFFloatEdit {
  public:
    CZFAngleEdit(float& radians, std::uint32_t sliderId = 0);

  protected:
    double ToShown(double stored) const override;
    double FromShown(double shown) const override;
    std::string Suffix() const override { return "\xC2\xB0"; }
};

// A combo box whose entries carry a number; the variable holds the chosen entry's number.
// Loading chooses the last entry that carries the variable's value (none when no entry does);
// with none chosen, a store leaves the variable as it was.
class CZFComboBox : public CZFControl {
  public:
    explicit CZFComboBox(IntegerRef variable);
    // Entries may be added before the control is attached; they go in then.
    void AddItem(const std::string& text, std::int64_t data);
    // Removes every entry.
    void ResetContent();
    int Count() const { return static_cast<int>(entries_.size()); }
    // The entry chosen (-1 for none), also before the control is attached.
    void SetCurSel(int index);
    int GetCurSel() const;
    // The entry's text; empty for an index outside the list.
    std::string GetItemText(int index) const;
    // The last entry that carries the data, -1 when none does.
    int FindItemData(std::int64_t data) const;
    // The data of the entry; nullopt for an index outside the list.
    std::optional<std::int64_t> GetItemData(int index) const;
    bool UpdateData(bool store, bool silent, CABScopeImpl* scope) override;
    std::string ValueText() const override;
    void SetValueText(const std::string& text) override;
    void OnAttached() override;

  protected:
    void OnFocus(bool gained) override;
    // Whether a store with no entry chosen accepts; the variable stays as it was either way.
    virtual bool AcceptsNoSelection() const { return true; }
    IntegerRef Variable() const { return variable_; }

  private:
    void FillWidget();
    IntegerRef variable_;
    std::vector<std::pair<std::string, std::int64_t>> entries_;
    int pendingSelection_ = -1;
};

// A combo box over a list that it makes itself: Refill empties it, lets Fill add the entries
// (Fill may change the bound value, to one that the list carries, say) and chooses the entry of
// the value. With none chosen a store is valid only for an empty list.
template <std::integral Value>
class CZFComboBoxTempl : public CZFComboBox {
  public:
    explicit CZFComboBoxTempl(Value& variable) : CZFComboBox(variable), value_(variable) {}
    void Refill() {
        ResetContent();
        Fill(value_);
        UpdateData(false, true, nullptr);
    }
    void OnAttached() override {
        CZFComboBox::OnAttached();
        Refill();
    }

  protected:
    virtual void Fill(Value& value) = 0;
    bool AcceptsNoSelection() const override { return Count() == 0; }

  private:
    Value& value_;
};

// A push button that shows its colour. Clicked, a button in picker mode opens the colour dialog,
// one in palette mode the palette of custom colours (CZFCustomColorDlg).
class CZFColorPickButton : public CZFControl {
  public:
    enum class Mode { kPicker = 0, kPalette = 1 };
    explicit CZFColorPickButton(std::uint32_t& argb, bool withAlpha = false,
                                Mode mode = Mode::kPicker);
    // A colour of four floats, shown and picked as 8 bits a channel (each channel above 1
    // shows 255, at or below 0 shows 0). Only a colour picked anew is written back, so an
    // untouched colour keeps its exact floats.
    explicit CZFColorPickButton(gfx::ColorValue& colour, bool withAlpha = false,
                                Mode mode = Mode::kPicker);
    bool UpdateData(bool store, bool silent, CABScopeImpl* scope) override;
    std::string ValueText() const override;
    void SetValueText(const std::string& text) override;
    QColor Colour() const { return colour_; }
    // Takes a colour as the dialog would: shown, stored and told to the parent.
    void PickColour(QColor colour);
    void OnAttached() override;
    // Sends the notice of a picked colour to the window instead of the parent (null: the
    // parent again); answers the parent.
    ui::Window* ZFWndSetValueGetParent(ui::Window* notify);
    Mode GetMode() const { return mode_; }
    // Whether the button's colour dialog or palette is open.
    bool GetPickerState() const { return pickerOpen_; }
    // What a click does: the colour dialog or the palette, and the news of a new colour.
    void OpenPicker();

  private:
    void ShowColour();
    void ReadVariable();
    void WriteVariable();
    std::uint32_t* argbVariable_ = nullptr;
    gfx::ColorValue* floatVariable_ = nullptr;
    // The colour as 0xAARRGGBB, which the palette edits in place.
    std::uint32_t argb_ = 0;
    bool withAlpha_;
    Mode mode_;
    bool pickerOpen_ = false;
    QColor colour_;
    ui::WindowRef notify_;
};

// A text or a group frame of a template. The dialog's background shows through it; in plain
// mode it fills its rectangle with the window colour itself and needs nothing of the dialog.
class CZFStatic : public CZFControl {
  public:
    void SetPlainBackground(bool plain);
    bool PlainBackground() const { return plain_; }
    bool UpdateData(bool, bool, CABScopeImpl*) override { return true; }
    std::string ValueText() const override { return {}; }
    void SetValueText(const std::string&) override {}
    void OnAttached() override { SetPlainBackground(plain_); }

  private:
    bool plain_ = false;
};

// A button of a template that its owner takes over; with auto-delete on, the object goes when
// its widget goes.
class CZFButton : public CZFControl {
  public:
    ~CZFButton() override;
    void SetAutoDelete(bool on) { autoDelete_ = on; }
    bool UpdateData(bool, bool, CABScopeImpl*) override { return true; }
    std::string ValueText() const override { return {}; }
    void SetValueText(const std::string&) override {}

  protected:
    void PostNcDestroy() override;

  private:
    bool autoDelete_ = false;
};

// A button with a picture for each state: normal, hot, pressed, disabled, checked.
class CZFImageButton : public CZFControl {
  public:
    static constexpr int kStateCount = 5;
    CZFImageButton() = default;
    // Images by resource id (0: none); the normal picture stands in for missing ones.
    void LoadImages(const std::uint32_t (&ids)[kStateCount]);
    // The same with pictures at hand.
    void SetImages(const QImage (&images)[kStateCount]);
    // Makes the button as large as its normal picture and the frame around it.
    void SizeToImage();
    // Shows the checked picture (on) or the others (off).
    void SetAlternate(bool on);
    // The picture of a state as set; null when none was.
    const QImage& StateImage(int state) const { return images_[state]; }
    bool UpdateData(bool, bool, CABScopeImpl*) override { return true; }
    std::string ValueText() const override { return {}; }
    void SetValueText(const std::string&) override {}
    void OnAttached() override { ShowImages(); }

  private:
    void ShowImages();
    QImage images_[kStateCount];
    bool alternate_ = false;
};

// A label that shows a picture scaled into its rectangle. By default small pictures are
// enlarged and the proportions are kept; either can be switched off. The third option lays
// the picture over the checker pattern, so that its transparent parts show as such.
class CZFImageViewer : public CZFControl {
  public:
    void SetImage(const QImage& image);
    void Clear() { SetImage({}); }
    void SetEnlargeSmall(bool on);
    void SetKeepProportions(bool on);
    void SetCheckerBackground(bool on);
    const QImage& Image() const { return image_; }
    bool UpdateData(bool, bool, CABScopeImpl*) override { return true; }
    std::string ValueText() const override { return {}; }
    void SetValueText(const std::string&) override {}
    void OnAttached() override { ShowImage(); }

  protected:
    void OnSize(ui::Size client) override;

  private:
    void ShowImage();
    QImage image_;
    bool enlargeSmall_ = true;
    bool keepProportions_ = true;
    bool checkerBackground_ = false;
};

}  // namespace framework
