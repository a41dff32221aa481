#pragma once
// The backdrop panel: the side panel's list of the scene's backdrops, with the selected one's
// place, size, turn, transparency and picture. Every change goes into the backdrop at once and
// the view shows it. Its buttons add a backdrop (the list's last entry), delete the selected
// one, replace its picture, edit its material and start the tool that moves it to a clicked point.

#include <cstdint>
#include <string>

#include "framework/dialog_impl.h"

namespace converter {

class CBackDrop;
class Ck4vConvChildView;
class Ck4vConvDoc;

class CBackDropDlg : public framework::CZFDialogImpl {
  public:
    enum : std::uint32_t {
        kIdIndex = 1134,
        kIdX = 787,
        kIdY = 788,
        kIdZ = 789,
        kIdWidth = 790,
        kIdHeight = 791,
        kIdKeepAspect = 792,
        kIdRotationZ = 793,
        kIdRotationY = 1195,
        kIdRotationX = 794,
        kIdRotationXSlider = 62005,
        kIdBillboard = 829,
        kIdProjected = 795,
        kIdUseImageAlpha = 798,
        kIdAlphaThreshold = 929,
        kIdColourKey = 799,
        kIdFaceViewer = 1165,
        kIdKeyColour = 800,
        kIdToleranceRed = 801,
        kIdToleranceGreen = 802,
        kIdToleranceBlue = 803,
        kIdPreview = 830,
        kIdDelete = 831,
        kIdPositionTool = 1164,
        kIdReplaceImage = 1309,
        kIdEditMaterial = 1310,
    };
    // The entry of the list that adds a backdrop.
    static constexpr int kAddEntry = -5000;

    CBackDropDlg(Ck4vConvChildView* view, Ck4vConvDoc* document);
    ~CBackDropDlg() override;

    // Selects the backdrop of the list's index (-1: none; the add entry adds one).
    void SelectBackDrop(int index);
    int SelectedIndex() const { return index_; }
    CBackDrop* SelectedBackDrop() const { return backdrop_; }
    // Asks for a picture and stands it where the middle of the view points; it is then
    // selected. Nothing is selected when the prompt is cancelled or the file is no picture.
    void AddBackDrop();
    void DeleteBackDrop();
    // After the backdrop was moved elsewhere (the position tool): the controls show it again.
    void ReloadFromBackDrop();

  protected:
    bool OnInitDialog() override;
    void OnControlChanged(std::uint32_t id) override;
    void OnUpdateDisplay(ui::WParam sender, ui::LParam value) override;

  private:
    void RegisterCommands();
    void FillIndexList();
    void EnableControls(bool enable);
    // Between the backdrop and the dialog's values (the key tolerance goes its own way).
    void LoadFromBackDrop();
    void StoreIntoBackDrop();
    void ApplyChange(std::uint32_t id);
    // The backdrop's picture keyed anew from the document's copy of it, or its file.
    void Rekey();
    // The scene object of the backdrop made anew, or only moved.
    void RebuildObject();
    void MoveObject(bool billboardChanged);
    void ShowPreview();
    // The use-transparency box is enabled only for a picture with see-through pixels.
    void EnableTransparencyBox();
    void StartPositionTool();
    void ReplaceImage();
    // The material selector on the backdrop's material; OK dresses the backdrop with the result.
    void EditMaterial();

    Ck4vConvChildView* view_;
    Ck4vConvDoc* document_;
    CBackDrop* backdrop_ = nullptr;
    int index_ = -1;
    float x_ = 0, y_ = 0, z_ = 0;
    float width_ = 1, height_ = 1;
    float rotationX_ = 0, rotationY_ = 0, rotationZ_ = 0;
    float alphaThreshold_ = 0;
    std::uint32_t keyColour_ = 0xFF000000u;
    std::int32_t toleranceRed_ = 10, toleranceGreen_ = 10, toleranceBlue_ = 10;
    std::uint8_t keepAspect_ = 1, billboard_ = 0, projected_ = 0, useImageAlpha_ = 1;
    std::uint8_t colourKey_ = 0, faceViewer_ = 1;
    framework::CZFImageViewer* preview_ = nullptr;
    class IndexList;
    IndexList* indexList_ = nullptr;
};

}  // namespace converter
