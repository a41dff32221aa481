#include "dbui/plant_details_dialog.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "database/manager.h"
#include "database/test_host.h"
#include "database/value_encoding.h"
#include "dbui/command_dispatcher.h"
#include "dbui/fake_sound_sink.h"
#include "dbui/plant_care_dialog.h"
#include "dbui/plant_details_values.h"
#include "dbui/plant_fixture.h"
#include "dbui/plant_handover.h"
#include "dbui/plant_media.h"
#include "dbui/resource_image.h"
#include "framework/test_app.h"
#include "platform/base/file.h"
#include "platform/base/temp_folder.h"
#include "platform/sql/database.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "platform/ui/ui_test_app.h"
#include "resources/ids.h"

namespace dbui {
namespace {

using database::DBObjID;
using database::testing::ManagerRef;
using database::testing::TestHost;
using testing::FakeSoundOutput;
using testing::PlantLibrary;

std::string MonthName(int month) {
    std::string name;
    GetMonthName(month, name);
    return name;
}

TEST(PlantDetailsValues, HeightClassesCodesMonthsAndGrades) {
    const std::pair<double, std::uint32_t> heights[] = {
        {5, res::img::PlantHeightClass1},    {20, res::img::PlantHeightClass1},
        {20.5, res::img::PlantHeightClass2}, {100, res::img::PlantHeightClass2},
        {200, res::img::PlantHeightClass3},  {200.5, res::img::PlantHeightClass4},
    };
    for (const auto& [height, image] : heights) {
        EXPECT_EQ(HeightClassImage(height), image) << height;
    }
    EXPECT_EQ(res::img::PlantHeightClass2, 4168u);

    const struct {
        const char* text;
        std::vector<int> codes;
    } lists[] = {
        {"3, 5", {3, 5}}, {"1 7", {1, 7}}, {"5 14 15", {5, 14}}, {" 2,,4 ", {2, 4}}, {"0 3", {}},
        {"3x 4", {}},     {"", {}},
    };
    for (const auto& list : lists) {
        EXPECT_EQ(ParseCodeList(list.text, 1, kFlowerColourCount), list.codes) << list.text;
    }
    // Soil 7 has a text of its own beyond the others'.
    EXPECT_EQ(
        FormatPlantCodes("1, 7 200 2", PlantValueTable::kSoil),
        ui::LoadString(res::str::PlantSoilSandy) + ", " + ui::LoadString(res::str::PlantSoilAny));

    EXPECT_EQ(MonthRangeLabel(0, 0), ui::LoadString(res::str::PlantNoMonths));
    EXPECT_EQ(MonthRangeLabel(6, 6), MonthName(6));
    EXPECT_EQ(MonthRangeLabel(6, 8),
              MonthName(6) + ui::LoadString(res::str::PlantMonthRangeSeparator) + MonthName(8));
    EXPECT_EQ(MonthRangePercent(1, 12), (std::pair<double, double>{0, 100}));
    EXPECT_EQ(MonthRangePercent(7, 9), (std::pair<double, double>{50, 75}));
    EXPECT_EQ(MonthRangePercent(0, 0), (std::pair<double, double>{0, 0}));
    EXPECT_DOUBLE_EQ(GradedValuePercent(5, 5), 100);
    EXPECT_DOUBLE_EQ(GradedValuePercent(3, 6), 50);
}

// The plant library and its encyclopaedia, with library objects for the lavender and the daisy
// as well as the fixture's beech, and the program's database manager.
class PlantDetails : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::testing::App();
        app.SetDatabaseManager(manager.manager);
        plants = std::make_unique<PlantLibrary>(host, manager.manager);
        DBObjID root;
        ASSERT_TRUE(plants->library()->AddRoot(root, 1, "Beds", nullptr, nullptr));
        root.Kind = database::kFolderKind;
        for (const auto& [name, number] :
             {std::pair{"Lavender", testing::kPlantLavender},
              std::pair{"Daisy", testing::kPlantDaisy}, std::pair{"Tulip", testing::kPlantTulip}}) {
            DBObjID object;
            ASSERT_TRUE(plants->library()->AddObjectLinked(object, root, name, nullptr, nullptr));
            ASSERT_TRUE(plants->library()->SetEncycRef(object, number));
            references[number] = Reference(object);
        }
        references[testing::kPlantBeech] = plants->BeechReference();
    }
    void TearDown() override {
        ui::Dialog::SetModalScript(nullptr);
        ui::SetMessageBoxScript(nullptr);
        app.SetDatabaseManager(nullptr);
    }
    static std::string Reference(const DBObjID& object) {
        database::HierObjInfoItem item;
        item.DBID = object.DBID;
        item.ID = object.ID;
        return database::FormatDBObjectReference(item);
    }
    // Changes the plant file before the manager opens it.
    void Change(const std::string& statement, const std::vector<sql::Value>& args = {}) {
        std::string error;
        auto db = sql::Database::Open(plants->plantPath(), {}, &error);
        ASSERT_TRUE(db) << error;
        ASSERT_TRUE(db->Execute(statement, args)) << db->error();
    }
    // Runs command 7 for the plant; `check` sees the dialog as it is shown.
    int ShowDetails(std::uint32_t plant, const std::function<void(CPflanzenDetailsDlg&)>& check) {
        bool shown = false;
        ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
            shown = true;
            auto* details = dynamic_cast<CPflanzenDetailsDlg*>(&dialog);
            EXPECT_NE(details, nullptr);
            if (details != nullptr) {
                check(*details);
            }
            return ui::kIdCancel;
        });
        std::vector<std::string> selection{references[plant]};
        const int result =
            RunDBNodeCommand(nullptr, kCommandPlantDetails, &selection, nullptr, nullptr);
        EXPECT_TRUE(shown);
        return result;
    }
    bool Visible(CPflanzenDetailsDlg& dialog, std::uint32_t id) {
        QWidget* item = dialog.ItemWidget(id);
        return item != nullptr && !item->isHidden();
    }

    testing_support::TempFolder folder;
    framework::testing::TestApp app{folder.path()};
    TestHost host;
    ManagerRef manager{host};
    std::unique_ptr<PlantLibrary> plants;
    std::map<std::uint32_t, std::string> references;
};

TEST_F(PlantDetails, ShowsTheHeightClassNamesAndFlowerColourSwatches) {
    EXPECT_EQ(ShowDetails(testing::kPlantDaisy,
                          [&](CPflanzenDetailsDlg& dialog) {
                              EXPECT_EQ(dialog.HeightClassImageId(), 4168u);
                              EXPECT_EQ(dialog.ItemText(4235), "Gänseblümchen");
                              EXPECT_EQ(dialog.ItemText(4236), "Bellis perennis");
                              EXPECT_EQ(dialog.ItemText(kIdDetailsHeightText), "5 to 20.5 cm");
                              EXPECT_EQ(dialog.ItemText(kCutFlowerControls.text),
                                        ui::LoadString(res::str::PlantNoCutFlower));
                              EXPECT_EQ(dialog.ItemText(kIdDetailsHardinessText),
                                        ui::LoadString(res::str::PlantNotHardy));
                          }),
              1);
    ShowDetails(testing::kPlantLavender, [&](CPflanzenDetailsDlg& dialog) {
        EXPECT_EQ(dialog.HeightClassImageId(), res::img::PlantHeightClass2);
        ASSERT_EQ(dialog.FlowerColourCodes(), (std::vector<int>{3, 5}));
        const QImage strip = ProgramImage(res::img::PlantFlowerColourStrip);
        const QImage& swatches = dialog.FlowerColourSwatches();
        const int cell = strip.width() / kFlowerColourCount;
        ASSERT_EQ(swatches.size(), QSize(2 * cell, strip.height()));
        const int middle = strip.height() / 2;
        EXPECT_EQ(swatches.pixel(cell / 2, middle), strip.pixel(2 * cell + cell / 2, middle));
        EXPECT_EQ(swatches.pixel(cell + cell / 2, middle),
                  strip.pixel(4 * cell + cell / 2, middle));
        EXPECT_NE(swatches.pixel(cell / 2, middle), swatches.pixel(cell + cell / 2, middle));
        EXPECT_TRUE(Visible(dialog, kIdDetailsFlowerColours));
        EXPECT_EQ(dialog.ItemText(kFloweringBar.label),
                  MonthName(6) + ui::LoadString(res::str::PlantMonthRangeSeparator) + MonthName(8));
        EXPECT_EQ(dialog.ItemText(kFragrantControls.text), ui::LoadString(res::str::PlantFragrant));
    });
    // The beech has its picture, its object and its properties as tabs.
    ShowDetails(testing::kPlantBeech, [&](CPflanzenDetailsDlg& dialog) {
        EXPECT_EQ(dialog.HeightClassImageId(), res::img::PlantHeightClass4);
        EXPECT_TRUE(dialog.HasPicture());
        EXPECT_EQ(dialog.Tabs(),
                  (std::vector<std::uint32_t>{res::str::PlantPictureTab, res::str::PlantObjectTab,
                                              res::str::PlantPropertiesTab}));
        EXPECT_FALSE(Visible(dialog, kIdDetailsPlaySound));
    });
}

TEST_F(PlantDetails, PlaysTheStoredSoundsSamplesThroughTheSink) {
    FakeSoundOutput output;
    ShowDetails(testing::kPlantLavender, [&](CPflanzenDetailsDlg& dialog) {
        ASSERT_TRUE(dialog.HasDatabaseSound());
        EXPECT_TRUE(Visible(dialog, kIdDetailsPlaySound));
        dialog.Send(ui::kCommandMessage, kIdDetailsPlaySound);
        ASSERT_EQ(output.played.sounds.size(), 1u);
        EXPECT_EQ(output.played.sounds[0].samples, testing::FixtureWavSamples());
        EXPECT_EQ(output.played.sounds[0].format, (WaveFormat{1, 1, 8000, 8}));
        EXPECT_FALSE(dialog.ItemWidget(kIdDetailsPlaySound)->isEnabled());
        output.played.Finish();
        EXPECT_TRUE(dialog.ItemWidget(kIdDetailsPlaySound)->isEnabled());
    });
}

TEST_F(PlantDetails, RefusesAShortSoundBlob) {
    std::vector<std::uint8_t> blob = testing::FixtureWavBytes();
    blob.resize(30);
    Change("UPDATE Audio SET WAV = ? WHERE ID = ?", {blob, std::int64_t{testing::kPlantLavender}});
    FakeSoundOutput output;
    ShowDetails(testing::kPlantLavender, [&](CPflanzenDetailsDlg& dialog) {
        EXPECT_TRUE(dialog.HasDatabaseSound());
        EXPECT_FALSE(dialog.PlaySound());
        EXPECT_TRUE(output.played.sounds.empty());
        EXPECT_TRUE(dialog.ItemWidget(kIdDetailsPlaySound)->isEnabled());
    });
}

TEST_F(PlantDetails, EachMediaTableAnswersForItself) {
    Change("DROP TABLE Images");
    ShowDetails(testing::kPlantLavender, [&](CPflanzenDetailsDlg& dialog) {
        EXPECT_TRUE(dialog.HasDatabaseSound());
        EXPECT_TRUE(Visible(dialog, kIdDetailsPlaySound));
    });
    Change("CREATE TABLE Images (ID DOUBLE, Image BLOB)");
    Change("INSERT INTO Images (ID, Image) VALUES (?, ?)",
           {std::int64_t{testing::kPlantBeech}, testing::FixturePngBytes()});
    Change("DROP TABLE Audio");
    ShowDetails(testing::kPlantTulip, [&](CPflanzenDetailsDlg& dialog) {
        // The tulip shows the beech's picture.
        EXPECT_FALSE(dialog.HasDatabaseSound());
        EXPECT_TRUE(dialog.HasPicture());
    });
}

TEST_F(PlantDetails, SoundAndPictureFilesBesideTheLibraryStandInForTheTables) {
    // The daisy has neither a stored sound nor a stored picture; its files lie in the
    // library's folders, named by its number, the folder names in any case.
    const auto sounds = host.folder() / "sounds";
    const auto pictures = host.folder() / "PICTURES";
    std::filesystem::create_directories(sounds);
    std::filesystem::create_directories(pictures);
    const auto wav = testing::FixtureWavBytes(40);
    ASSERT_TRUE(base::WriteFileAtomically(sounds / "S0003.wav", wav));
    ASSERT_TRUE(base::WriteFileAtomically(pictures / "B0003R2.jpg", testing::FixtureJpegBytes()));
    ASSERT_TRUE(base::WriteFileAtomically(pictures / "B0004R1.jpg", testing::FixtureJpegBytes()));
    FakeSoundOutput output;
    ShowDetails(testing::kPlantDaisy, [&](CPflanzenDetailsDlg& dialog) {
        EXPECT_FALSE(dialog.HasDatabaseSound());
        EXPECT_EQ(dialog.SoundFile(), (sounds / "S0003.wav").string());
        EXPECT_TRUE(Visible(dialog, kIdDetailsPlaySound));
        EXPECT_TRUE(dialog.HasPicture());
        EXPECT_EQ(dialog.Tabs().front(), res::str::PlantPictureTab);
        EXPECT_TRUE(dialog.PlaySound());
        ASSERT_EQ(output.played.sounds.size(), 1u);
        EXPECT_EQ(output.played.sounds[0].samples, testing::FixtureWavSamples(40));
    });
    // Without files of its own number the lavender keeps its stored sound and shows no picture.
    ShowDetails(testing::kPlantLavender, [&](CPflanzenDetailsDlg& dialog) {
        EXPECT_TRUE(dialog.SoundFile().empty());
        EXPECT_FALSE(dialog.HasPicture());
        EXPECT_EQ(dialog.Tabs(), (std::vector<std::uint32_t>{res::str::PlantObjectTab,
                                                             res::str::PlantPropertiesTab}));
    });
}

TEST_F(PlantDetails, AnUnknownWinterHardinessIsReportedOnceAndHidden) {
    Change("UPDATE Tabelle1 SET Winterhart = ? WHERE NR = ?",
           {std::string("vielleicht"), std::int64_t{testing::kPlantDaisy}});
    std::vector<std::string> messages;
    ui::SetMessageBoxScript([&](const ui::MessageBoxRequest& request) {
        messages.push_back(request.text);
        return ui::kIdOk;
    });
    ShowDetails(testing::kPlantDaisy, [&](CPflanzenDetailsDlg& dialog) {
        EXPECT_FALSE(Visible(dialog, kIdDetailsHardinessText));
        EXPECT_FALSE(Visible(dialog, kIdDetailsHardinessImage));
    });
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("vielleicht"), std::string::npos);
}

TEST_F(PlantDetails, TakingAPlantHandsItOverInTheSearchsForm) {
    std::string folderName;
    sql::Database* encyclopaedia = manager->GetEncyclopaedia(PlantLibrary::kLibraryId, folderName);
    ASSERT_NE(encyclopaedia, nullptr);
    std::vector<std::string> results;
    CPflanzenDetailsDlg dialog(plants->library(), encyclopaedia, plants->beechObject(),
                               testing::kPlantBeech, nullptr, &results, "Take", folderName, false);
    ui::Dialog::SetModalScript([&](ui::Dialog& shown) {
        EXPECT_TRUE(shown.ItemWidget(kIdDetailsTake)->isVisibleTo(shown.widget()));
        EXPECT_EQ(shown.ItemText(kIdDetailsTake), "Take");
        shown.Send(ui::kCommandMessage, kIdDetailsTake);
        return ui::kIdOk;
    });
    EXPECT_EQ(dialog.DoModal(), ui::kIdCancel);
    const auto taken = ReadTakenPlant(results);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->number, testing::kPlantBeech);
    EXPECT_EQ(taken->object.ID, plants->beechObject().ID);
}

TEST_F(PlantDetails, DetailsNeedOneObjectOfADatabaseWithAnEncyclopaedia) {
    const auto other = database::testing::AddUserDatabase(host, manager.manager, "other.mdb", 700);
    (void)other;
    int shown = 0;
    ui::Dialog::SetModalScript([&](ui::Dialog&) { return ++shown, ui::kIdCancel; });
    std::vector<std::string> none;
    std::vector<std::string> two{references[testing::kPlantBeech],
                                 references[testing::kPlantDaisy]};
    std::vector<std::string> text{"Rotbuche"};
    std::vector<std::string> noEncyclopaedia{"*0;700;1;{00000000-0000-0000-0000-000000000000};"};
    for (auto* selection : {&none, &two, &text, &noEncyclopaedia}) {
        EXPECT_EQ(RunDBNodeCommand(nullptr, kCommandPlantDetails, selection, nullptr, nullptr),
                  kCommandRefused);
    }
    app.SetDatabaseManager(nullptr);
    std::vector<std::string> beech{references[testing::kPlantBeech]};
    EXPECT_EQ(RunDBNodeCommand(nullptr, kCommandPlantDetails, &beech, nullptr, nullptr),
              kCommandRefused);
    EXPECT_EQ(shown, 0);
}

TEST_F(PlantDetails, DetailsOpenTheEncyclopaediaTheGivenLibraryNames) {
    // The program lists the library without writing, so its manager hands out no encyclopaedia
    // for it; a caller that holds the library itself still reaches the plants.
    ManagerRef reading{host};
    reading->SetLanguage(0x0407);
    database::CZDBManager::DBDescription description;
    ASSERT_TRUE(reading->AddDatabaseFile(
        plants->libraryPath(), database::CZDBManager::kUserWriteDatabase, false, description));
    app.SetDatabaseManager(reading.manager);
    std::string folderName;
    ASSERT_EQ(reading->GetEncyclopaedia(PlantLibrary::kLibraryId, folderName), nullptr);

    int shown = 0;
    std::string shownName;
    bool picture = false;
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        ++shown;
        shownName = dialog.ItemText(4235);
        auto* details = dynamic_cast<CPflanzenDetailsDlg*>(&dialog);
        picture = details != nullptr && details->HasPicture();
        return ui::kIdCancel;
    });
    std::vector<std::string> beech{references[testing::kPlantBeech]};
    EXPECT_EQ(RunDBNodeCommand(nullptr, kCommandPlantDetails, &beech, nullptr, nullptr),
              kCommandRefused);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(RunDBNodeCommand(nullptr, kCommandPlantDetails, &beech, nullptr, plants->library()),
              1);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(shownName, "Rotbuche");
    EXPECT_TRUE(picture);

    // A library that names no encyclopaedia has nothing to show.
    database::testing::AddUserDatabase(host, manager.manager, "other.mdb", 700);
    const auto other =
        database::DBRef<database::CZDBDatabase>::Adopt(manager->GetDatabase(700, false));
    ASSERT_TRUE(other);
    EXPECT_EQ(RunDBNodeCommand(nullptr, kCommandPlantDetails, &beech, nullptr, other.get()),
              kCommandRefused);
    EXPECT_EQ(shown, 1);
}

TEST_F(PlantDetails, TheCareCalendarKeepsThePlantsOfTheFirstEncyclopaedia) {
    database::testing::AddUserDatabase(host, manager.manager, "other.mdb", 700);
    const std::string otherObject = "*0;700;1;{00000000-0000-0000-0000-000000000000};";
    std::vector<std::string> names;
    int shown = 0;
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        ++shown;
        auto* care = dynamic_cast<CPlantCareDlg*>(&dialog);
        EXPECT_NE(care, nullptr);
        names.clear();
        for (const PlantCareRecord& record : care->Records()) {
            names.push_back(record.name);
        }
        return ui::kIdOk;
    });
    std::vector<std::string> mixed{references[testing::kPlantTulip], otherObject,
                                   references[testing::kPlantLavender]};
    EXPECT_EQ(RunDBNodeCommand(nullptr, kCommandPlantCare, &mixed, nullptr, nullptr), 1);
    EXPECT_EQ(shown, 1);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Echter Lavendel", "Garten-Tulpe"}));

    // A first object without an encyclopaedia opens nothing, yet the command did its work.
    std::vector<std::string> firstWithout{otherObject, references[testing::kPlantTulip]};
    EXPECT_EQ(RunDBNodeCommand(nullptr, kCommandPlantCare, &firstWithout, nullptr, nullptr), 1);
    EXPECT_EQ(shown, 1);
    std::vector<std::string> none;
    std::vector<std::string> unparsed{references[testing::kPlantTulip], "Tulpe"};
    EXPECT_EQ(RunDBNodeCommand(nullptr, kCommandPlantCare, &none, nullptr, nullptr),
              kCommandRefused);
    EXPECT_EQ(RunDBNodeCommand(nullptr, kCommandPlantCare, &unparsed, nullptr, nullptr),
              kCommandRefused);
    EXPECT_EQ(shown, 1);
}

TEST_F(PlantDetails, TheCareCalendarReadsTheFourRangesOfEachPlant) {
    std::string folderName;
    sql::Database* encyclopaedia = manager->GetEncyclopaedia(PlantLibrary::kLibraryId, folderName);
    ASSERT_NE(encyclopaedia, nullptr);
    std::vector<PlantCareRecord> records;
    ASSERT_TRUE(LoadPlantCareRecords(*encyclopaedia, {testing::kPlantTulip, 99}, records));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, "Garten-Tulpe");
    EXPECT_EQ(records[0].ranges[kCarePlanting].from, 9);
    EXPECT_EQ(records[0].ranges[kCarePlanting].to, 11);
    EXPECT_EQ(records[0].ranges[kCareFlowering].from, 4);
    EXPECT_EQ(records[0].ranges[kCareSowing].from, 0);
    EXPECT_FALSE(LoadPlantCareRecords(*encyclopaedia, {}, records));
    EXPECT_FALSE(LoadPlantCareRecords(*encyclopaedia, {99}, records));
    EXPECT_EQ(records.size(), 1u);
}

}  // namespace
}  // namespace dbui
