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
// slider moves it and follows it. Changes are told to the parent: "ZFCheckBoxStatusChanged"
// (control, state), "ZFRadioStatusChanged" (control, 1), "ZFEditFocusChanged" (control,
// gained), "ZFComboBoxChanged" (control, 1), "ZFWmUpdateDisplay" (control, 0) for a new colour.

#include <QColor>
#include <QImage>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

// wParam bits of "ZFWmUpdateData".
inline constexpr ui::WParam kUpdateStore = 1;
inline constexpr ui::WParam kUpdateSilent = 2;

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
    // Tells the parent window, posted so that a handler may change the dialog.
    void NotifyParent(ui::MessageId message, ui::LParam value);
    // The widget once attached, as the Qt class the control works on.
    template <typename T>
    T* As() const {
        return qobject_cast<T*>(widget());
    }
};

class CZFCheckBox : public CZFControl {
  public:
    // Inverted: checked while the variable is false.
    explicit CZFCheckBox(bool& variable, bool inverted = false);
    bool UpdateData(bool store, bool silent, CABScopeImpl* scope) override;
    std::string ValueText() const override;
    void SetValueText(const std::string& text) override;
    void OnAttached() override;

  private:
    bool& variable_;
    bool inverted_;
};

class CZFRadioBtn : public CZFControl {
  public:
    // The button is checked while the variable holds its value.
    CZFRadioBtn(int& variable, int value);
    bool UpdateData(bool store, bool silent, CABScopeImpl* scope) override;
    std::string ValueText() const override;
    void SetValueText(const std::string& text) override;
    void OnAttached() override;

  private:
    int& variable_;
    int value_;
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
    void OnAttached() override;

  protected:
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
    double Clamp(double value) const;
    Range range_;
    std::uint32_t sliderId_;
    int decimals_;
    bool movingSlider_ = false;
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

// A combo box whose entries carry a number; the variable holds the chosen entry's number
// (-1 with none chosen).
class CZFComboBox : public CZFControl {
  public:
    explicit CZFComboBox(int& variable);
    // Entries may be added before the control is attached; they go in then.
    void AddItem(const std::string& text, int data);
    int Count() const { return static_cast<int>(entries_.size()); }
    // The entry chosen (-1 for none), also before the control is attached.
    void SetCurSel(int index);
    int GetCurSel() const;
    // The entry's text; empty for an index outside the list.
    std::string GetItemText(int index) const;
    // The last entry that carries the data, -1 when none does.
    int FindItemData(int data) const;
    bool UpdateData(bool store, bool silent, CABScopeImpl* scope) override;
    std::string ValueText() const override;
    void SetValueText(const std::string& text) override;
    void OnAttached() override;

  private:
    void Fill();
    int& variable_;
    std::vector<std::pair<std::string, int>> entries_;
    int pendingSelection_ = -1;
};

// A push button that shows its colour. Clicked, a button in picker mode opens the colour dialog,
// one in palette mode the palette of custom colours (CZFCustomColorDlg).
class CZFColorPickButton : public CZFControl {
  public:
    enum class Mode { kPicker = 0, kPalette = 1 };
    explicit CZFColorPickButton(std::uint32_t& argb, bool withAlpha = false,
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
    std::uint32_t& variable_;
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
// enlarged and the proportions are kept; either can be switched off.
class CZFImageViewer : public CZFControl {
  public:
    void SetImage(const QImage& image);
    void Clear() { SetImage({}); }
    void SetEnlargeSmall(bool on);
    void SetKeepProportions(bool on);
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
};

}  // namespace framework
