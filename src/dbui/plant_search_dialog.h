#pragma once
// The search of the plant encyclopaedia: a name, size ranges, frost hardiness, yes/no
// properties, months and coded properties are turned into a condition on "Tabelle1"
// (plant_query.h); the plants it finds are listed with their Latin and German names and
// families, those with an object in the library marked in the first column. From the list the
// user opens a plant's details, changes its picture or sound (when the encyclopaedia may be
// written), or takes it: the taken plant is handed to the caller's list in the form of
// plant_handover.h, and the dialog closes.
//
// The encyclopaedia is the one given; else the one the given library names (opened by the
// dialog, which then owns it); else, with neither, the first encyclopaedia of the open
// libraries, with the cache of all of them as the library. Without one the dialog ends at once
// with Cancel, as it does when it should list plants by their pictures and the encyclopaedia
// has no pictures.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "database/database.h"
#include "dbui/plant_query.h"
#include "framework/dialog_impl.h"

class QComboBox;
class QPoint;
class QTreeWidget;

namespace sql {
class Database;
}

namespace dbui {

inline constexpr std::uint32_t kTemplatePlantSearch = 4102;

enum PlantSearchControl : std::uint32_t {
    kIdPlantGermanName = 4194,
    kIdPlantLatinName = 4196,
    kIdPlantHeightFrom = 4229,
    kIdPlantHeightTo = 4232,
    kIdPlantDiameterFrom = 4230,
    kIdPlantDiameterTo = 4231,
    kIdPlantFrostHardy = 4210,
    kIdPlantFrostNotHardy = 4211,
    kIdPlantFrostPartly = 4388,
    // Yes/no pairs: the yes box has the even id, its no box the next one.
    kIdPlantCutFlowerYes = 4212,
    kIdPlantPoisonousYes = 4214,
    kIdPlantFragrantYes = 4216,
    kIdPlantEasyCareYes = 4218,
    kIdPlantFloweringFrom = 4201,
    kIdPlantFloweringTo = 4203,
    kIdPlantSowingFrom = 4204,
    kIdPlantSowingTo = 4205,
    kIdPlantHarvestFrom = 4206,
    kIdPlantHarvestTo = 4207,
    kIdPlantFlowerColour = 4221,
    kIdPlantGroup = 4222,
    kIdPlantLifeForm = 4223,
    kIdPlantSoil = 4224,
    kIdPlantLight = 4225,
    kIdPlantWater = 4226,
    kIdPlantNutrients = 4227,
    kIdPlantClimateZone = 4228,
    kIdPlantResults = 4220,
    kIdPlantDetails = 4198,
    kIdPlantTake = 4158,
    kIdPlantReset = 4208,
    kIdPlantSearch = 4209,
};

// The commands of a listed plant's context menu.
enum PlantRowCommand : std::uint32_t {
    kPlantRowDetails = 4390,
    kPlantRowImportPicture = 4391,
    kPlantRowUsePictureOfOther = 4392,
    kPlantRowLendPicture = 4393,
    kPlantRowRemoveSound = 4394,
    kPlantRowImportSound = 4395,
};

// The columns of the result list.
enum PlantResultColumn : int {
    kPlantColumnObject,
    kPlantColumnLatinName,
    kPlantColumnGermanName,
    kPlantColumnLatinFamily,
    kPlantColumnGermanFamily,
    kPlantResultColumnCount
};

class CPflanzenDBDlg final : public framework::CZFDialogImpl {
  public:
    // `taken` receives a taken plant (null: nothing is handed over); an empty `takeCaption`
    // hides the take button. `titleId` names the window's title (0: the template's).
    // `pictureFilter` is a PlantPictureFilter.
    CPflanzenDBDlg(ui::Window* parent, database::CZDBDatabase* database,
                   std::vector<std::string>* taken, std::string takeCaption, sql::Database* plants,
                   std::uint32_t titleId, std::uint32_t pictureFilter);
    ~CPflanzenDBDlg() override;

    // The condition of the controls; nothing, after telling the user, when a size is not a
    // number.
    std::optional<PlantCondition> BuildPlantQuery();
    // Lists the plants of the condition, replacing what was listed; no plant empties the list.
    void RunPlantSearch(const PlantCondition& condition);
    // Search, reset, take and a context menu command, as their buttons and entries do.
    void Search();
    void Reset();
    void Take();
    // The details of the marked plant, from which it can be taken as well.
    void ShowDetails();
    void RunRowCommand(std::uint32_t command);
    // The commands of the marked plant's context menu, in order.
    std::vector<std::uint32_t> RowCommands();

    // The list as shown.
    int RowCount() const;
    std::string RowText(int row, int column) const;
    bool RowHasObject(int row) const;
    int MarkedRow() const;
    void MarkRow(int row);
    std::uint32_t RowNumber(int row) const;

    sql::Database* plants() const { return plants_; }
    std::uint32_t pictureFilter() const { return pictureFilter_; }
    // The folder of the library whose encyclopaedia the dialog opened; empty otherwise.
    const std::string& databasePath() const { return databasePath_; }

    // Whether the encyclopaedia has the table and it can be read, empty or not.
    bool HasPlantTable(const char* table) const;

  protected:
    bool OnInitDialog() override;
    bool OnCommand(ui::CommandId id) override;
    void OnControlChanged(std::uint32_t id) override;
    void OnDestroy() override;

  private:
    struct Row {
        database::DBEncyID record;  // the plant's object; {0, 0} without one
        std::uint32_t number = 0;   // NR
        std::array<std::string, kPlantResultColumnCount> texts;
    };

    bool FindEncyclopaedia();
    void FillCombos();
    void FillNameCombo(std::uint32_t id, const char* column);
    void SetUpResultList();
    void ConnectList();
    void ConnectNameCombos();
    void OnNameTyped(std::uint32_t id);
    void OnNameChosen(std::uint32_t id, int index);
    void MarkObjects();
    void SortRows(int column);
    void ShowRows();
    void OnRowChanged();
    void OnContextMenu(const QPoint& click);
    PlantCriteria ReadCriteria() const;
    QComboBox* Combo(std::uint32_t id) const;
    QTreeWidget* List() const;

    database::DBRef<database::CZDBDatabase> database_;
    sql::Database* plants_;
    std::unique_ptr<sql::Database> ownedPlants_;
    std::vector<std::string>* taken_;
    std::string takeCaption_;
    std::string databasePath_;
    std::uint32_t titleId_;
    std::uint32_t pictureFilter_;
    std::vector<Row> rows_;
    bool syncingNames_ = false;
};

}  // namespace dbui
