#pragma once
// The properties of the layer selected in the layer list: its place on the view (position,
// size, units, anchors, keeping its shape, its picture's own size), its pin, its colour key and
// its switches. Every change goes into the layer at once and the view shows it; changing units
// or an anchor keeps the picture where it is.

#include <array>
#include <cstdint>

#include "converter/document/layer_placement.h"
#include "framework/dialog_impl.h"

namespace converter {

class Ck4vConvChildView;
struct ImageLayerRecord;

class CLayerPropsDlg : public framework::CZFDialogImpl {
  public:
    enum : std::uint32_t {
        kIdX = 1141,
        kIdY = 1142,
        kIdUnits = 1143,
        kIdWidth = 1146,
        kIdHeight = 1147,
        kIdPinned = 1149,
        kIdOption1150 = 1150,  // by number: switching it on only shows a notice
        kIdKeepSize = 1158,
        kIdKeepAspect = 1174,
        kIdBottomAnchored = 1175,
        kIdRightAnchored = 1176,
        kIdSizeFromImage = 1180,
        kIdOption1308 = 1308,  // by number: only carried in the layer's record
        kIdColourKey = 799,
        kIdKeyColour = 800,
        kIdToleranceRed = 801,
        kIdToleranceGreen = 802,
        kIdToleranceBlue = 803,
    };

    // The view shows the layers and lends its player's size; it may be null.
    explicit CLayerPropsDlg(Ck4vConvChildView* view);

    // Shows the layer's values; null disables every control.
    void ShowLayer(ImageLayerRecord* layer);
    // Shows the layer's place anew (a pinned layer laid out where the camera puts it); a field
    // the user is typing in keeps the typed text until it is left.
    void ShowPlace();
    ImageLayerRecord* Layer() const { return layer_; }

  protected:
    bool OnInitDialog() override;
    void OnControlChanged(std::uint32_t id) override;
    void OnUpdateDisplay(ui::WParam sender, ui::LParam value) override;

  private:
    ui::Size ClientSize() const;
    void EnableControls(bool enable);
    // Takes what the user changed, by the control that changed it.
    void ApplyChange(std::uint32_t id);
    void ApplyPinSwitch();
    void StoreIntoLayer();
    void MovePinnedLayer(const LayerPlacement& before);
    // The fields' place as the layer holds it now.
    void TakePlaceFromLayer();
    bool IsBeingTyped(std::uint32_t id) const;
    void ShowValues();

    Ck4vConvChildView* view_;
    ImageLayerRecord* layer_ = nullptr;
    LayerPlacement placement_;
    // The edits of x, y, width and height, in that order.
    std::array<framework::CZFFloatEdit*, 4> placeEdits_{};
    std::uint32_t keyColour_ = 0xFF008000u;
    std::array<std::int32_t, 3> tolerances_{10, 10, 10};
    std::uint8_t option1308_ = 1;  // check box 1308: stored with the layer, meaning open
    std::uint8_t pinned_ = 0;
    std::uint8_t option1150_ = 0;  // check box 1150: only shows its note, meaning open
    std::uint8_t keepSize_ = 0;
    std::uint8_t colourKeyOn_ = 0;
};

}  // namespace converter
