#pragma once
// The background dialog: what the scene shows behind its objects (a colour, sky and ground, a
// picture, a picture on a sphere, pictures around the scene, a sky box, pictures through the
// view), with its colours, pictures and values. It edits a copy of the document's background
// and shows the copy live in a preview of its own; the caller takes the copy on OK.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/resources/background_blob.h"
#include "engine_client/handles.h"
#include "framework/dialog_impl.h"

namespace converter {

class CPlayerControl;

// A record colour as 0xAARRGGBB and back (each byte / 255).
std::uint32_t BackgroundColourToArgb(const ColourF& colour);
ColourF ArgbToBackgroundColour(std::uint32_t argb);

class CdlgBackgroundProps : public framework::CZFDialogImpl {
  public:
    enum : std::uint32_t {
        kIdKind = 844,
        kIdSlot = 851,
        kIdSlotLabel = 852,
        kIdChoosePicture = 853,
        kIdRemovePicture = 855,
        kIdSlotName = 854,
        kIdColour1 = 858,
        kIdColour2 = 860,
        kIdColour3 = 863,
        kIdColour4 = 865,
        kIdValue0 = 871,
        kIdValue1 = 873,
        kIdValue2 = 875,
        kIdValue3 = 877,
        kIdSlider0 = 845,
        kIdSlider1 = 846,
        kIdSlider2 = 848,
        kIdSlider3 = 849,
        kIdLabel0 = 856,
        kIdLabel1 = 872,
        kIdLabel2 = 870,
        kIdLabel3 = 874,
        kIdAngleOff = 867,
        kIdPartOfPicture = 868,
        kIdRectangleInUse = 869,
        kIdPreview = 847,
    };

    // Edits a copy of the record (the default background without one).
    explicit CdlgBackgroundProps(const BackgroundSettings* record, ui::Window* owner = nullptr);
    ~CdlgBackgroundProps() override;

    // The edited copy, with one reference of each of its pictures.
    const BackgroundSettings& Record() const { return *record_; }
    // Null when no preview could be made.
    CPlayerControl* Preview() const { return preview_.get(); }
    std::int32_t SelectedSlot() const { return selectedSlot_; }
    std::int32_t SeriesCount() const { return seriesCount_; }

  protected:
    bool OnInitDialog() override;
    void OnControlChanged(std::uint32_t id) override;
    void OnUpdateDisplay(ui::WParam sender, ui::LParam value) override;
    void OnDestroy() override;

  private:
    // One picture place of the background: its file, the name shown for it (empty: the file's
    // name with its path) and its picture.
    struct Slot {
        std::string path;
        std::string shownName;
        zoruvis::zvhTextureWrapper texture;
    };
    class SlotList;

    void RegisterCommands();
    bool KindHasSlots() const;
    // The dialog's values from the record, and back.
    void LoadFromRecord();
    void StoreIntoRecord();
    // The record's pictures are the slots' (for a series, as many as it has).
    void StorePictures();
    void ApplyChange(std::uint32_t id);
    void ShowKindControls();
    void ShowSlot();
    void ChoosePicture();
    void RemovePicture();
    // Asks for a picture for the slot, in the program's folder of background pictures; false
    // when cancelled, and when the file is no readable picture (the user is told why, and the
    // slot keeps what it held).
    bool PromptForSlot(std::size_t slot);
    // A place without a picture.
    static Slot EmptySlot();
    void UpdatePreview();
    // The preview's scene: a square before the background, and a camera that looks at it.
    static void SetUpPreviewScene(CPlayerControl& preview);

    BackgroundSettings* record_ = nullptr;
    int kind_ = 0;
    std::array<std::uint32_t, 4> colours_{};
    std::array<float, 4> values_{};
    std::uint8_t angleOff_ = 1;
    float angle_ = 1.0471976f;
    std::uint8_t partOfPicture_ = 0;
    std::uint8_t rectangleInUse_ = 0;
    std::int32_t selectedSlot_ = 0;
    std::int32_t seriesCount_ = 1;
    std::vector<Slot> slots_;
    SlotList* slotList_ = nullptr;
    std::array<framework::CZFUFloatEdit*, 4> valueEdits_{};
    std::unique_ptr<CPlayerControl> preview_;
    bool changing_ = false;
};

}  // namespace converter
