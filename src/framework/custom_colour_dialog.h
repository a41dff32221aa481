#pragma once
// The palette of custom colours that a colour pick button in palette mode opens. A click on a
// swatch takes its colour; "More Colours..." is a colour pick button of its own that writes to
// the same colour and tells the window that opened the palette; "From Screen" lets the user
// click anywhere on the screen and takes the colour of that pixel.
//
// While a pick from the screen runs, one window covers the whole desktop and holds the mouse.
// It draws nothing of its own: it shows the desktop as it was when the pick began, so the user
// sees no change, and the pick reads the pixel under the pointer from that same picture.

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <optional>

#include "framework/dialog_impl.h"

namespace framework {

class CZFCustomColorDlg : public CZFDialogImpl {
  public:
    static constexpr std::uint32_t kTemplateId = 61741;
    static constexpr std::uint32_t kIdPalette = 2021;
    static constexpr std::uint32_t kIdPicker = 2023;
    static constexpr std::uint32_t kIdFromScreen = 2024;
    static constexpr std::uint32_t kPickCursor = 2100;
    static constexpr int kSwatchColumns = 8;
    static constexpr int kSwatchCount = 16;

    // `argb` is the colour of the button that opens the palette; the palette writes to it.
    CZFCustomColorDlg(std::uint32_t& argb, bool withAlpha, ui::Window* owner);
    ~CZFCustomColorDlg() override;

    // Takes custom colour `index` and ends the dialog with OK.
    void ChooseSwatch(int index);
    CZFColorPickButton* Picker() const { return picker_; }

    // The pick from the screen: the cover goes up and takes the mouse; a left click (or
    // EndScreenPick with a point) takes that pixel's colour and ends the dialog with OK,
    // Escape (or EndScreenPick without one) gives up and keeps the dialog open.
    void BeginScreenPick();
    void EndScreenPick(std::optional<QPoint> global);
    bool IsPickingFromScreen() const { return cover_ != nullptr; }
    QWidget* ScreenCover() const { return cover_; }

  protected:
    bool OnInitDialog() override;
    bool OnCommand(ui::CommandId id) override;

  private:
    void TakeColour(QColor colour);

    std::uint32_t& variable_;
    bool withAlpha_;
    CZFColorPickButton* picker_ = nullptr;
    QPointer<QWidget> cover_;
};

}  // namespace framework
