#include "dbui/export_wizard.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <fstream>

#include "database/test_host.h"
#include "database/value_encoding.h"
#include "dbui/command_dispatcher.h"
#include "dbui/object_keys.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_test_app.h"

namespace dbui {
namespace {

using database::DBObjID;
using database::DBRef;
using database::HierObjInfoItem;
using database::kFolderKind;
using framework::CZFWizardDlg;
using testing::KeyOf;

constexpr std::uint32_t kNewFileEdit = 4017;
constexpr std::uint32_t kExistingFileEdit = 4020;
constexpr std::uint32_t kDatabaseIdEdit = 4032;
constexpr std::uint32_t kDatabaseNameEdit = 4034;
constexpr std::uint32_t kTargetPreview = 4030;

// A source library with the folder "Woods" holding "Oak" and "Beech".
class ExportWizard : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::testing::App();
        manager->SetLanguage(0x0407);
        database::testing::AddUserDatabase(dbHost, manager.manager, "source.mdb", 700);
        source = DBRef<database::CZDBDatabase>::Adopt(manager->GetDatabase(700, false));
        ASSERT_TRUE(source);
        ASSERT_TRUE(source->AddRoot(root, 7, "Materials", nullptr, nullptr));
        root.Kind = kFolderKind;
        ASSERT_TRUE(source->AddHierNode(woods, root, "Woods", nullptr, nullptr));
        woods.Kind = kFolderKind;
        for (const char* name : {"Oak", "Beech"}) {
            DBObjID object;
            ASSERT_TRUE(source->AddObjectLinked(object, woods, name, nullptr, nullptr));
        }
    }
    void TearDown() override {
        ui::SetMessageBoxScript(nullptr);
        ui::Dialog::SetModalScript(nullptr);
    }
    bool NextEnabled(CZFWizardDlg& wizard) {
        ui::testing::PumpUntil([] { return false; }, 50);
        return wizard.ItemWidget(CZFWizardDlg::kIdNext)->isEnabled();
    }
    void Type(CZFWizardDlg& wizard, std::uint32_t id, const std::string& text) {
        wizard.CurrentPage()->SetItemText(id, text);
    }

    database::testing::TestHost dbHost;
    database::testing::ManagerRef manager{dbHost};
    DBRef<database::CZDBDatabase> source;
    DBObjID root, woods;
};

TEST_F(ExportWizard, ANewFileOverAnExistingOneIsMadeOnlyWhenTheUserAgrees) {
    const auto existing = dbHost.folder() / "notes.mdb";
    std::ofstream(existing) << "notes";
    int answer = ui::kIdNo;
    int asked = 0;
    ui::SetMessageBoxScript([&](const ui::MessageBoxRequest&) {
        ++asked;
        return answer;
    });
    CExportDBDlg wizard(source.get(), nullptr, {KeyOf(woods)}, false);
    ASSERT_TRUE(wizard.CreateModeless());
    ASSERT_EQ(wizard.CurrentPage(), wizard.TargetPage());
    EXPECT_FALSE(NextEnabled(wizard)) << "nothing typed";
    Type(wizard, kExistingFileEdit, (dbHost.folder() / "missing.mdb").string());
    EXPECT_FALSE(NextEnabled(wizard)) << "an existing target that is not there";
    Type(wizard, kExistingFileEdit, "");
    Type(wizard, kNewFileEdit, existing.string());
    EXPECT_TRUE(NextEnabled(wizard));
    wizard.Send(ui::kCommandMessage, CZFWizardDlg::kIdNext);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(wizard.CurrentPage(), wizard.TargetPage()) << "the user said no";
    answer = ui::kIdYes;
    wizard.Send(ui::kCommandMessage, CZFWizardDlg::kIdNext);
    ASSERT_EQ(wizard.CurrentPage(), wizard.NewDatabasePage());
    EXPECT_EQ(wizard.CurrentPage()->ItemText(kDatabaseIdEdit), "90000");
    EXPECT_FALSE(NextEnabled(wizard)) << "no name yet";
    Type(wizard, kDatabaseNameEdit, "Hölzer-Export");
    EXPECT_TRUE(NextEnabled(wizard));
    wizard.Send(ui::kCommandMessage, CZFWizardDlg::kIdNext);
    ASSERT_EQ(wizard.CurrentPage(), wizard.FolderPage());
    EXPECT_EQ(wizard.CurrentPage()->ItemText(kTargetPreview), "\\Woods\\Oak\r\n\\Woods\\Beech");
    wizard.Send(ui::kCommandMessage, CZFWizardDlg::kIdNext);
    ASSERT_EQ(wizard.CurrentPage(), wizard.OptionsPage());
    wizard.Send(ui::kCommandMessage, CZFWizardDlg::kIdFinish);
    EXPECT_EQ(wizard.Result(), ui::kIdOk);
    const ExportSettings& settings = wizard.Settings();
    EXPECT_EQ(settings.targetPath, existing.string());
    EXPECT_TRUE(settings.createNewDatabase);
    EXPECT_TRUE(settings.replaceExistingFile);
    EXPECT_EQ(settings.newDatabaseId, 90000u);
    EXPECT_EQ(settings.newDatabaseName, "Hölzer-Export");
    EXPECT_EQ(settings.placement, ExportPlacement::kSelectedFolder);
}

TEST_F(ExportWizard, AnExistingTargetSkipsTheNewDatabasePage) {
    const auto existing = dbHost.folder() / "other.mdb";
    std::ofstream(existing) << "x";
    // One folder chosen under itself lands in the target's root.
    CExportDBDlg wizard(source.get(), nullptr, {KeyOf(woods)}, true);
    ASSERT_TRUE(wizard.CreateModeless());
    Type(wizard, kExistingFileEdit, existing.string());
    EXPECT_TRUE(NextEnabled(wizard));
    wizard.Send(ui::kCommandMessage, CZFWizardDlg::kIdNext);
    ASSERT_EQ(wizard.CurrentPage(), wizard.FolderPage());
    EXPECT_EQ(wizard.CurrentPage()->ItemText(kTargetPreview), "\\Oak\r\n\\Beech");
    // Typing a new path after choosing an existing file makes the target a new database.
    wizard.Send(ui::kCommandMessage, CZFWizardDlg::kIdBack);
    ASSERT_EQ(wizard.CurrentPage(), wizard.TargetPage());
    Type(wizard, kNewFileEdit, (dbHost.folder() / "fresh.mdb").string());
    EXPECT_TRUE(NextEnabled(wizard));
    wizard.Send(ui::kCommandMessage, CZFWizardDlg::kIdNext);
    EXPECT_EQ(wizard.CurrentPage(), wizard.NewDatabasePage());
    EXPECT_TRUE(wizard.Settings().createNewDatabase);
}

TEST_F(ExportWizard, TheExportCommandAnswersTheWizardsCancelAndRunsNothing) {
    int shown = 0;
    ui::Dialog::SetModalScript([&](ui::Dialog&) {
        ++shown;
        return ui::kIdCancel;
    });
    std::vector<std::string> selection{KeyOf(woods)};
    const std::vector<std::string> context{KeyOf(root)};
    EXPECT_EQ(RunDBNodeCommand(nullptr, kCommandExport, &selection, &context, source.get()),
              ui::kIdCancel);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(std::filesystem::exists(dbHost.folder() / "fresh.mdb"));
}

}  // namespace
}  // namespace dbui
