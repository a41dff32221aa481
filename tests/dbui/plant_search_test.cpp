#include "dbui/plant_search_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QTreeWidget>
#include <set>
#include <variant>

#include "database/manager.h"
#include "database/test_host.h"
#include "dbui/command_dispatcher.h"
#include "dbui/plant_details_dialog.h"
#include "dbui/plant_fixture.h"
#include "dbui/plant_handover.h"
#include "dbui/plant_query.h"
#include "framework/test_app.h"
#include "platform/base/temp_folder.h"
#include "platform/sql/database.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "platform/ui/ui_test_app.h"
#include "resources/ids.h"

namespace dbui {
namespace {

using testing::kPlantBeech;
using testing::kPlantDaisy;
using testing::kPlantLavender;
using testing::kPlantTulip;
using testing::PlantLibrary;

void Click(ui::Dialog& dialog, std::uint32_t id) {
    auto* button = qobject_cast<QAbstractButton*>(dialog.ItemWidget(id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

// Bound values as text, so that lists of them compare and print.
std::vector<std::string> Describe(const std::vector<sql::Value>& values) {
    std::vector<std::string> texts;
    for (const sql::Value& value : values) {
        texts.push_back(std::visit(
            [](const auto& v) -> std::string {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::string>) {
                    return "'" + v + "'";
                } else if constexpr (std::is_same_v<T, std::int64_t> || std::is_same_v<T, double>) {
                    return std::to_string(v);
                } else {
                    return "?";
                }
            },
            value));
    }
    return texts;
}

PlantAnswerTexts Answers() {
    return {"Ja", "Nein", "Bedingt"};
}

TEST(PlantQuery, ConditionsBindEveryValueAndGroupTheFrostTerms) {
    struct Case {
        const char* what;
        PlantCriteria criteria;
        std::uint32_t pictureFilter;
        std::string tail;
        std::vector<sql::Value> args;
    };
    PlantCriteria german;
    german.germanName = "Gänse";
    german.latinName = "Bellis";  // a German name wins
    PlantCriteria frost;
    frost.latinName = "Fagus";
    frost.frost = kFrostHardy | kFrostPartlyHardy;
    PlantCriteria coded;
    coded.codes[kFlowerColour] = 5;
    coded.codes[kGroup] = 2;
    coded.codes[kLight] = 0;  // no choice adds nothing
    coded.months[kFloweringTo] = 8;
    coded.properties[kFragrant] = PlantAnswer::kNo;
    coded.sizes[kHeightTo] = " 20,5 ";
    const Case cases[] = {
        {"a German name",
         german,
         kPlantsAnyPicture,
         " FROM Tabelle1 WHERE [Art (deutsch)] LIKE ?;",
         {std::string("Gänse*")}},
        {"no criteria, only plants with a picture",
         {},
         kPlantsWithPicture,
         " FROM Tabelle1 WHERE NR IN (SELECT ID FROM Images);",
         {}},
        {"nothing at all", {}, kPlantsAnyPicture, " FROM Tabelle1;", {}},
        {"frost 1 and 4 after a name",
         frost,
         kPlantsWithoutPicture,
         " FROM Tabelle1 WHERE [Art (lateinisch)] LIKE ? AND (([Frosthärte] = ?) OR "
         "([Frosthärte] = ?)) AND NR NOT IN (SELECT ID FROM Images);",
         {std::string("Fagus*"), std::string("Ja"), std::string("Bedingt")}},
        {"sizes, answers, months and codes",
         coded,
         kPlantsWithoutAnyPicture,
         " FROM Tabelle1 WHERE [Wuchshöhe bis (in cm)] <= ? AND [Duft] = ? AND "
         "[Blütezeit bis (Monat)] <= ? AND (' ' || [Blütenfarbe] || ' ') LIKE ? AND "
         "[Gruppe] = ? AND [rep 2DBild] IS NULL AND NR NOT IN (SELECT ID FROM Images);",
         {20.5, std::string("Nein"), std::int64_t{8}, std::string("*[!0-9]5[!0-9]*"),
          std::int64_t{2}}},
    };
    for (const Case& c : cases) {
        const auto condition = BuildPlantCondition(c.criteria, Answers());
        ASSERT_TRUE(condition) << c.what;
        EXPECT_EQ(PlantSearchTail(condition->text, c.pictureFilter), c.tail) << c.what;
        EXPECT_EQ(Describe(condition->args), Describe(c.args)) << c.what;
    }
}

TEST(PlantQuery, ASizeThatIsNoNumberRefusesTheCondition) {
    for (const char* text : {"abc", "20 cm", "1e999", "--3", "2.5.1"}) {
        PlantCriteria criteria;
        criteria.sizes[kHeightFrom] = "10";
        criteria.sizes[kDiameterFrom] = text;
        PlantSize refused = kHeightFrom;
        EXPECT_FALSE(BuildPlantCondition(criteria, Answers(), &refused)) << text;
        EXPECT_EQ(refused, kDiameterFrom) << text;
    }
    EXPECT_EQ(ParsePlantSize("20.5"), 20.5);
    EXPECT_EQ(ParsePlantSize("20,5"), 20.5);
    EXPECT_EQ(ParsePlantSize(" 7 "), 7.0);
}

TEST(PlantTake, TheHandoverReadsBackAndRefusesOtherLists) {
    std::vector<std::string> list;
    AppendTakenPlant(list, {{800, 12}, 3});
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1], "3");
    const auto taken = ReadTakenPlant(list);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->object.DBID, 800u);
    EXPECT_EQ(taken->object.ID, 12u);
    EXPECT_EQ(taken->number, 3u);
    for (const std::vector<std::string>& other : {std::vector<std::string>{list[0]},
                                                  {list[0], "3x"},
                                                  {"3", list[0]},
                                                  {list[0], ""},
                                                  {list[0], "3", list[0]}}) {
        EXPECT_FALSE(ReadTakenPlant(other));
    }
}

// The dialogs over the fixture's library, with the library's manager as the application's.
class PlantSearch : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::testing::App();
        app.SetDatabaseManager(manager.manager);
    }
    void TearDown() override {
        ui::Dialog::SetModalScript(nullptr);
        ui::SetMessageBoxScript(nullptr);
        app.SetDatabaseManager(nullptr);
    }

    // Runs a dispatcher command whose search dialog `script` works; the number of dialogs
    // shown is counted.
    int RunCommand(unsigned command, std::vector<std::string>* selection,
                   const std::vector<std::string>* context,
                   const std::function<void(CPflanzenDBDlg&)>& script) {
        ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
            ++shown;
            auto* search = dynamic_cast<CPflanzenDBDlg*>(&dialog);
            EXPECT_NE(search, nullptr);
            if (search != nullptr && dialog.Result() == 0) {
                script(*search);
            }
            return ui::kIdCancel;
        });
        return RunDBNodeCommand(nullptr, command, selection, context, plants.library());
    }

    static std::set<std::uint32_t> Listed(const CPflanzenDBDlg& search) {
        std::set<std::uint32_t> numbers;
        for (int row = 0; row < search.RowCount(); ++row) {
            numbers.insert(search.RowNumber(row));
        }
        return numbers;
    }

    testing_support::TempFolder folder;
    framework::testing::TestApp app{folder.path()};
    database::testing::TestHost host;
    database::testing::ManagerRef manager{host};
    PlantLibrary plants{host, manager.manager};
    int shown = 0;
};

TEST_F(PlantSearch, AGermanNameListsAndSelectsThatPlantAndTakeHandsItOver) {
    std::vector<std::string> taken;
    EXPECT_EQ(RunCommand(kCommandPlantSearch, &taken, nullptr,
                         [&](CPflanzenDBDlg& search) {
                             // Without a context the take button shows the default caption.
                             EXPECT_EQ(search.ItemText(kIdPlantTake),
                                       ui::LoadString(res::str::PlantSearchTake));
                             search.SetItemText(kIdPlantGermanName, "gänse");
                             Click(search, kIdPlantSearch);
                             ASSERT_EQ(search.RowCount(), 1);
                             EXPECT_EQ(search.RowText(0, kPlantColumnGermanName), "Gänseblümchen");
                             EXPECT_EQ(search.RowText(0, kPlantColumnLatinName), "Bellis perennis");
                             EXPECT_EQ(search.MarkedRow(), 0);
                             EXPECT_TRUE(search.ItemWidget(kIdPlantTake)->isEnabled());
                             Click(search, kIdPlantTake);
                             EXPECT_EQ(search.Result(), ui::kIdCancel);
                         }),
              1);
    EXPECT_EQ(shown, 1);
    const auto plant = ReadTakenPlant(taken);
    ASSERT_TRUE(plant);
    EXPECT_EQ(plant->number, kPlantDaisy);
    EXPECT_EQ(plant->object.ID, 0u);  // the daisy has no object in the library
}

TEST_F(PlantSearch, TheDetailsOfTheMarkedPlantTakeItAsTheSearchDoes) {
    std::vector<std::string> taken;
    int details = 0;
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        if (auto* shown = dynamic_cast<CPflanzenDetailsDlg*>(&dialog)) {
            ++details;
            EXPECT_EQ(shown->ItemText(4235), "Rotbuche");
            EXPECT_TRUE(shown->ItemWidget(kIdDetailsTake)->isVisibleTo(shown->widget()));
            Click(*shown, kIdDetailsTake);
            return ui::kIdCancel;
        }
        auto& search = dynamic_cast<CPflanzenDBDlg&>(dialog);
        search.SetItemText(kIdPlantGermanName, "rotbu");
        Click(search, kIdPlantSearch);
        EXPECT_EQ(search.RowCount(), 1);
        EXPECT_TRUE(search.ItemWidget(kIdPlantDetails)->isEnabled());
        Click(search, kIdPlantDetails);
        // Taking the plant in its details closes the search as well.
        ui::DeliverPostedMessages();
        EXPECT_EQ(search.Result(), ui::kIdCancel);
        return ui::kIdOk;
    });
    EXPECT_EQ(RunDBNodeCommand(nullptr, kCommandPlantSearch, &taken, nullptr, plants.library()), 1);
    EXPECT_EQ(details, 1);
    const auto plant = ReadTakenPlant(taken);
    ASSERT_TRUE(plant);
    EXPECT_EQ(plant->number, kPlantBeech);
    EXPECT_EQ(plant->object.ID, plants.beechObject().ID);
}

TEST_F(PlantSearch, ChoosingANameFromTheListEmptiesTheOtherAndListsThatPlant) {
    std::vector<std::string> taken;
    const std::vector<std::string> context{"Use"};
    RunCommand(kCommandPlantSearch, &taken, &context, [&](CPflanzenDBDlg& search) {
        EXPECT_EQ(search.ItemText(kIdPlantTake), "Use");
        auto* german = qobject_cast<QComboBox*>(search.ItemWidget(kIdPlantGermanName));
        ASSERT_NE(german, nullptr);
        search.SetItemText(kIdPlantLatinName, "Fag");
        const int beech = german->findText("Rotbuche");
        ASSERT_GE(beech, 0);
        german->setCurrentIndex(beech);
        Q_EMIT german->activated(beech);
        EXPECT_EQ(search.ItemText(kIdPlantLatinName), "");
        ASSERT_EQ(search.RowCount(), 1);
        EXPECT_EQ(search.RowNumber(0), kPlantBeech);
        EXPECT_EQ(search.MarkedRow(), 0);
        // The beech has an object in the library: it is marked and taken with it.
        EXPECT_TRUE(search.RowHasObject(0));
        search.Take();
    });
    const auto plant = ReadTakenPlant(taken);
    ASSERT_TRUE(plant);
    EXPECT_EQ(plant->number, kPlantBeech);
    EXPECT_EQ(plant->object, plants.beechObject());
}

TEST_F(PlantSearch, FrostTermsAreOneGroupAndCodesMatchAsListElements) {
    RunCommand(kCommandPlantSearch, nullptr, nullptr, [&](CPflanzenDBDlg& search) {
        // Rotbuche is hardy, the tulip partly hardy: without the group the tulip would be
        // found despite its name.
        search.SetItemText(kIdPlantGermanName, "Rot");
        search.CheckItem(kIdPlantFrostHardy, true);
        search.CheckItem(kIdPlantFrostPartly, true);
        search.Search();
        EXPECT_EQ(Listed(search), std::set<std::uint32_t>{kPlantBeech});

        search.Reset();
        search.CheckItem(kIdPlantFrostHardy, true);
        search.CheckItem(kIdPlantFrostPartly, true);
        search.Search();
        EXPECT_EQ(Listed(search),
                  (std::set<std::uint32_t>{kPlantBeech, kPlantLavender, kPlantTulip}));
        // The list is sorted by the German name.
        EXPECT_EQ(search.RowText(0, kPlantColumnGermanName), "Echter Lavendel");
        EXPECT_EQ(search.RowText(2, kPlantColumnGermanName), "Rotbuche");

        search.Reset();
        auto* colour = qobject_cast<QComboBox*>(search.ItemWidget(kIdPlantFlowerColour));
        ASSERT_NE(colour, nullptr);
        const std::pair<int, std::set<std::uint32_t>> colours[] = {
            {5, {kPlantLavender, kPlantTulip}},  // "3, 5" and "5 14 15"
            {1, {kPlantDaisy}},                  // not the 14 or 15 of the tulip
            {14, {kPlantTulip}},
            {4, {}},
        };
        for (const auto& [code, expected] : colours) {
            colour->setCurrentIndex(code);
            search.Search();
            EXPECT_EQ(Listed(search), expected) << code;
        }
    });
}

TEST_F(PlantSearch, TypedTextStaysAValueAndABadSizeIsRefused) {
    std::vector<std::string> messages;
    ui::SetMessageBoxScript([&](const ui::MessageBoxRequest& request) {
        messages.push_back(request.text);
        return ui::kIdOk;
    });
    RunCommand(kCommandPlantSearch, nullptr, nullptr, [&](CPflanzenDBDlg& search) {
        search.SetItemText(kIdPlantGermanName, "Garten");
        search.Search();
        ASSERT_EQ(Listed(search), std::set<std::uint32_t>{kPlantTulip});

        // A size that is no number keeps what is listed and says why.
        search.SetItemText(kIdPlantHeightTo, "20) OR (1=1");
        search.Search();
        EXPECT_EQ(Listed(search), std::set<std::uint32_t>{kPlantTulip});
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("20) OR (1=1"), std::string::npos);

        // A search that finds nothing empties the list; quotes in a name are only text.
        search.SetItemText(kIdPlantHeightTo, "");
        search.SetItemText(kIdPlantGermanName, "Garten");
        search.Search();
        ASSERT_EQ(search.RowCount(), 1);
        search.SetItemText(kIdPlantGermanName, "x\" OR \"\"=\"");
        search.Search();
        EXPECT_EQ(search.RowCount(), 0);
        EXPECT_FALSE(search.ItemWidget(kIdPlantTake)->isEnabled());

        // Heights are numbers: 20.5 is above 20 and not above 21.
        search.SetItemText(kIdPlantGermanName, "");
        search.SetItemText(kIdPlantHeightTo, "20");
        search.Search();
        EXPECT_EQ(search.RowCount(), 0);
        search.SetItemText(kIdPlantHeightTo, "21");
        search.Search();
        EXPECT_EQ(Listed(search), std::set<std::uint32_t>{kPlantDaisy});
    });
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(PlantSearch, YesAndNoOfAPairExcludeEachOther) {
    RunCommand(kCommandPlantSearch, nullptr, nullptr, [&](CPflanzenDBDlg& search) {
        auto click = [&](std::uint32_t id) {
            search.CheckItem(id, !search.IsItemChecked(id));
            search.ReportControlChanged(id);
        };
        click(kIdPlantFragrantYes);
        EXPECT_TRUE(search.IsItemChecked(kIdPlantFragrantYes));
        click(kIdPlantFragrantYes + 1);
        EXPECT_FALSE(search.IsItemChecked(kIdPlantFragrantYes));
        EXPECT_TRUE(search.IsItemChecked(kIdPlantFragrantYes + 1));
        search.Search();
        EXPECT_EQ(Listed(search), (std::set<std::uint32_t>{kPlantBeech, kPlantDaisy, kPlantTulip}));
        click(kIdPlantFragrantYes + 1);
        EXPECT_FALSE(search.IsItemChecked(kIdPlantFragrantYes + 1));
        click(kIdPlantFragrantYes);
        search.Search();
        EXPECT_EQ(Listed(search), std::set<std::uint32_t>{kPlantLavender});
    });
}

TEST_F(PlantSearch, TheContextMenuEditsOnlyAWritableEncyclopaedia) {
    std::vector<std::vector<ui::CommandId>> menus;
    ui::SetPopupScript([&](const ui::Menu& menu) -> ui::CommandId {
        menus.emplace_back();
        for (int item = 0; item < menu.Count(); ++item) {
            menus.back().push_back(menu.Item(item).id);
        }
        return kPlantRowRemoveSound;
    });
    auto openMenuOnLavender = [&](CPflanzenDBDlg& search) {
        search.SetItemText(kIdPlantGermanName, "Echter");
        search.Search();
        ASSERT_EQ(search.RowCount(), 1);
        auto* list = qobject_cast<QTreeWidget*>(search.ItemWidget(kIdPlantResults));
        ASSERT_NE(list, nullptr);
        Q_EMIT list->customContextMenuRequested({5, 5});
    };
    // Opened from the library, the encyclopaedia may be written.
    RunCommand(kCommandPlantSearch, nullptr, nullptr, [&](CPflanzenDBDlg& search) {
        openMenuOnLavender(search);
        ASSERT_EQ(menus.size(), 1u);
        EXPECT_EQ(menus[0],
                  (std::vector<ui::CommandId>{kPlantRowDetails, kPlantRowImportPicture,
                                              kPlantRowUsePictureOfOther, kPlantRowLendPicture,
                                              kPlantRowRemoveSound, kPlantRowImportSound}));
        EXPECT_EQ(search.plants()->QueryLong("SELECT COUNT(*) FROM Audio WHERE ID=?",
                                             {std::int64_t{kPlantLavender}}),
                  0);
        // The lavender's was the only sound: an empty table still takes a new one.
        ASSERT_EQ(search.plants()->QueryLong("SELECT COUNT(*) FROM Audio"), 0);
        auto* list = qobject_cast<QTreeWidget*>(search.ItemWidget(kIdPlantResults));
        Q_EMIT list->customContextMenuRequested({5, 5});
        ASSERT_EQ(menus.size(), 2u);
        EXPECT_EQ(menus[1], menus[0]);
        // A click beside the rows opens no menu.
        Q_EMIT list->customContextMenuRequested({5, list->viewport()->height() - 2});
        EXPECT_EQ(menus.size(), 2u);
    });
    // Without a library the manager's encyclopaedia is read only: no menu.
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        openMenuOnLavender(dynamic_cast<CPflanzenDBDlg&>(dialog));
        return ui::kIdCancel;
    });
    EXPECT_EQ(RunDBNodeCommand(nullptr, kCommandPlantSearch, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(menus.size(), 2u);
    ui::SetPopupScript(nullptr);
}

TEST_F(PlantSearch, CommandNineListsOnlyPlantsWithoutAnyPicture) {
    EXPECT_EQ(RunCommand(kCommandPlantSearchWithoutPictures, nullptr, nullptr,
                         [&](CPflanzenDBDlg& search) {
                             EXPECT_EQ(search.pictureFilter(), kPlantsWithoutAnyPicture);
                             search.Search();
                             // The beech has a picture, the tulip uses the beech's, and
                             // the lavender names plant 0 as its picture.
                             EXPECT_EQ(Listed(search), std::set<std::uint32_t>{kPlantDaisy});
                         }),
              1);
    // With no picture stored at all the search stays open and lists every plant that does
    // not use another's.
    {
        std::string error;
        auto file = sql::Database::Open(plants.plantPath(), {}, &error);
        ASSERT_TRUE(file) << error;
        ASSERT_TRUE(file->Execute("DELETE FROM Images"));
    }
    shown = 0;
    bool searched = false;
    RunCommand(kCommandPlantSearchWithoutPictures, nullptr, nullptr, [&](CPflanzenDBDlg& search) {
        searched = true;
        search.Search();
        EXPECT_EQ(Listed(search), (std::set<std::uint32_t>{kPlantBeech, kPlantDaisy}));
    });
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(searched);
}

TEST_F(PlantSearch, WithoutAnEncyclopaediaTheDialogEndsAtOnce) {
    app.SetDatabaseManager(nullptr);
    ui::Dialog::SetModalScript([](ui::Dialog&) { return ui::kIdOk; });
    CPflanzenDBDlg search(nullptr, nullptr, nullptr, "", nullptr, 0, kPlantsAnyPicture);
    EXPECT_EQ(search.DoModal(), ui::kIdCancel);
}

}  // namespace
}  // namespace dbui
