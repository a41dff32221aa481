#pragma once
// The details of one plant of the plant encyclopaedia: its names, sizes with a height class
// picture, month ranges and graded needs as bars, yes/no properties as pictures, the flower
// colours as swatches, the winter hardiness, a picture, a sound, the plant's object in 3D and a
// list of further properties. A caller that hands in a list can take the plant back through
// the take button, in the form of plant_handover.h.

#include <QImage>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "database/db_records.h"
#include "dbui/plant_values.h"
#include "framework/dialog_impl.h"

namespace database {
class CZDBDatabase;
}
namespace sql {
class Database;
class Statement;
}  // namespace sql
namespace zoruvis {
class zoru3DViewerImpl;
}

namespace dbui {

class CBmpRangeDisplay;
class CZFCustomImageButton;
class CZFDimImageButton;
class CZFImageTextButton;
class SoundSink;

inline constexpr std::uint32_t kTemplatePlantDetails = 4156;
inline constexpr std::uint32_t kIdDetailsPlaySound = 4233;
inline constexpr std::uint32_t kIdDetailsTake = 4158;
inline constexpr std::uint32_t kIdDetailsPicture = 4234;
inline constexpr std::uint32_t kIdDetailsHeightClass = 4247;
inline constexpr std::uint32_t kIdDetailsHeightText = 4245;
inline constexpr std::uint32_t kIdDetailsDiameterText = 4246;
inline constexpr std::uint32_t kIdDetailsFlowerColours = 4259;
inline constexpr std::uint32_t kIdDetailsFlowerColoursLabel = 4260;
inline constexpr std::uint32_t kIdDetailsGroupImage = 4256;
inline constexpr std::uint32_t kIdDetailsGroupText = 4257;
inline constexpr std::uint32_t kIdDetailsLifeFormText = 4258;
inline constexpr std::uint32_t kIdDetailsHardinessImage = 4250;
inline constexpr std::uint32_t kIdDetailsHardinessText = 4254;
inline constexpr std::uint32_t kIdDetailsTabs = 4261;
inline constexpr std::uint32_t kIdDetailsObjectPage = 4262;
inline constexpr std::uint32_t kIdDetailsProperties = 4263;

// A month range bar and its label; a graded bar and its label.
struct PlantBarControls {
    std::uint32_t bar;
    std::uint32_t label;
};
inline constexpr PlantBarControls kFloweringBar{4193, 4239};
inline constexpr PlantBarControls kHarvestBar{4195, 4240};
inline constexpr PlantBarControls kSowingBar{4197, 4241};
inline constexpr PlantBarControls kWaterBar{4199, 4242};
inline constexpr PlantBarControls kLightBar{4200, 4243};
inline constexpr PlantBarControls kNutrientBar{4202, 4244};

// A yes/no property: its picture and its text.
struct PlantYesNoControls {
    std::uint32_t image;
    std::uint32_t text;
};
inline constexpr PlantYesNoControls kCutFlowerControls{4248, 4252};
inline constexpr PlantYesNoControls kFragrantControls{4249, 4253};
inline constexpr PlantYesNoControls kPoisonousControls{4251, 4255};

class CPflanzenDetailsDlg final : public framework::CZFDialogImpl {
  public:
    // `object` is the plant's object in the library ({0, 0} for none); `results`, when given,
    // receives a taken plant. With `closeParentOnTake` set, taking the plant also cancels the
    // parent (the search it was opened from). `databasePath` is the folder in which the
    // encyclopaedia's picture and sound folders lie.
    CPflanzenDetailsDlg(database::CZDBDatabase* database, sql::Database* plants,
                        const database::DBObjID& object, std::uint32_t number, ui::Window* parent,
                        std::vector<std::string>* results, std::string takeCaption,
                        std::string databasePath, bool closeParentOnTake);
    ~CPflanzenDetailsDlg() override;

    // What the dialog shows, for those who check it.
    std::uint32_t HeightClassImageId() const { return heightClassImage_; }
    const std::vector<int>& FlowerColourCodes() const { return flowerColours_; }
    const QImage& FlowerColourSwatches() const { return flowerSwatches_; }
    bool HasDatabaseSound() const { return soundFromDatabase_; }
    const std::string& SoundFile() const { return soundFile_; }
    bool HasPicture() const { return hasPicture_; }
    // The tabs shown, by their texts' ids.
    const std::vector<std::uint32_t>& Tabs() const { return tabs_; }
    zoruvis::zoru3DViewerImpl* Preview() const { return preview_; }

    // The play button: plays the plant's sound; false when there is none to play or it cannot
    // be played.
    bool PlaySound();
    // The tab of the text's id becomes the one shown.
    void SelectTab(std::uint32_t tabTextId);

  protected:
    void CreateControls() override;
    bool OnInitDialog() override;
    bool OnCommand(ui::CommandId id) override;
    void OnDestroy() override;

  private:
    void ShowRecord(const sql::Statement& row);
    void ShowMonthBar(const sql::Statement& row, int fromField, int toField,
                      const PlantBarControls& controls, std::uint32_t imageId);
    void ShowGradedBar(const sql::Statement& row, int field, PlantValueTable table,
                       const PlantBarControls& controls, std::uint32_t imageId);
    void ShowSizes(const sql::Statement& row);
    void ShowSizeText(std::uint32_t editId, std::uint32_t formatId, std::uint32_t factorId,
                      double lower, double upper);
    void ShowYesNo(const sql::Statement& row, int field, const PlantYesNoControls& controls,
                   std::uint32_t imageId, std::uint32_t yesTextId, std::uint32_t noTextId);
    void ShowGroupAndLifeForm(const sql::Statement& row);
    void ShowFlowerColours(const sql::Statement& row);
    void ShowWinterHardiness(const sql::Statement& row);
    void FillProperties(const sql::Statement& row);
    bool LoadPlantMedia(std::uint32_t pictureNumber);
    bool LoadMediaFrom(const std::string& root, std::uint32_t soundFolderId,
                       std::uint32_t pictureFolderId);
    void BuildTabs();
    void ShowTabPage(int index);
    void Take();
    void SoundDone();

    database::CZDBDatabase* database_;
    sql::Database* plants_;
    database::DBObjID object_;
    std::uint32_t number_;
    std::vector<std::string>* results_;
    std::string takeCaption_;
    std::string databasePath_;
    bool closeParentOnTake_;

    std::array<std::string, 4> names_;  // German, Latin, German family, Latin family
    CZFImageTextButton* picture_ = nullptr;
    CZFCustomImageButton* flowerColourButton_ = nullptr;
    framework::CZFImageButton* heightClassButton_ = nullptr;
    framework::CZFImageButton* groupButton_ = nullptr;
    framework::CZFImageButton* playButton_ = nullptr;
    std::vector<std::pair<std::uint32_t, CBmpRangeDisplay*>> bars_;
    std::vector<std::pair<std::uint32_t, CZFDimImageButton*>> yesNoImages_;

    std::uint32_t heightClassImage_ = 0;
    std::vector<int> flowerColours_;
    QImage flowerSwatches_;
    bool soundFromDatabase_ = false;
    std::string soundFile_;
    bool hasPicture_ = false;
    std::vector<std::uint32_t> tabs_;
    zoruvis::zoru3DViewerImpl* preview_ = nullptr;  // made when the object tab first shows
    std::unique_ptr<SoundSink> sound_;
};

// The folder of the plant media on a mounted disc: the first mounted CD or DVD that holds the
// picture folder. Looked for again while none was found.
std::string PlantMediaRoot();

}  // namespace dbui
