#include "dbui/export_wizard.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QTreeWidget>
#include <QWidget>
#include <fstream>

#include "database/test_host.h"
#include "database/value_encoding.h"
#include "dbui/command_dispatcher.h"
#include "dbui/database_selection_dialog.h"
#include "dbui/object_keys.h"
#include "framework/test_app.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "platform/ui/ui_test_app.h"
#include "resources/ids.h"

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
constexpr std::uint32_t kTargetFolderEdit = 4025;
constexpr std::uint32_t kBrowseExistingButton = 4019;
constexpr std::uint32_t kBrowseNewButton = 4022;
constexpr std::uint32_t kChooseDatabasesButton = 4028;
constexpr std::uint32_t kCopyReferencedCheck = 4026;
constexpr std::uint32_t kKeepReferencesCheck = 4027;
constexpr std::uint32_t kDeleteAfterExportCheck = 4047;
constexpr std::uint32_t kIdSlider = 62251;
constexpr std::uint32_t kTargetRootRadio = 4021;
constexpr std::uint32_t kTypedFolderRadio = 4024;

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
    // Into an existing file, the default placement, and on to the last page.
    bool OpenOptionsPage(CExportDBDlg& wizard, const std::filesystem::path& existing) {
        if (!wizard.CreateModeless()) {
            return false;
        }
        Type(wizard, kExistingFileEdit, existing.string());
        wizard.Send(ui::kCommandMessage, CZFWizardDlg::kIdNext);
        wizard.Send(ui::kCommandMessage, CZFWizardDlg::kIdNext);
        return wizard.CurrentPage() == wizard.OptionsPage();
    }
    void Click(CZFWizardDlg& wizard, std::uint32_t id) {
        auto* button = qobject_cast<QAbstractButton*>(wizard.CurrentPage()->ItemWidget(id));
        ASSERT_NE(button, nullptr);
        button->click();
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

// The target of an earlier export is hidden from the listings, but keeps its id: the wizard
// neither proposes nor takes it.
TEST_F(ExportWizard, AnIdHeldByAHiddenDatabaseIsNeitherProposedNorTaken) {
    framework::testing::TestApp app(dbHost.folder());
    app.SetDatabaseManager(manager.manager);
    const std::string name = "Earlier";
    const auto earlier = dbHost.folder() / "earlier.mdb";
    ASSERT_TRUE(manager->CreateEmptyDatabase(earlier, 90000, &name, nullptr));
    database::CZDBManager::DBDescription description;
    ASSERT_TRUE(manager->AddDatabaseFile(earlier, 0, true, description));
    ASSERT_TRUE(manager->HideDatabase(90000));
    std::vector<std::string> messages;
    ui::SetMessageBoxScript([&](const ui::MessageBoxRequest& request) {
        messages.push_back(request.text);
        return ui::kIdOk;
    });
    CExportDBDlg wizard(source.get(), nullptr, {KeyOf(woods)}, false);
    ASSERT_TRUE(wizard.CreateModeless());
    Type(wizard, kNewFileEdit, (dbHost.folder() / "next.mdb").string());
    EXPECT_TRUE(NextEnabled(wizard));
    wizard.Send(ui::kCommandMessage, CZFWizardDlg::kIdNext);
    ASSERT_EQ(wizard.CurrentPage(), wizard.NewDatabasePage());
    EXPECT_EQ(wizard.CurrentPage()->ItemText(kDatabaseIdEdit), "90001");
    Type(wizard, kDatabaseIdEdit, "90000");
    Type(wizard, kDatabaseNameEdit, "Next");
    EXPECT_TRUE(NextEnabled(wizard));
    wizard.Send(ui::kCommandMessage, CZFWizardDlg::kIdNext);
    EXPECT_EQ(messages, std::vector<std::string>{ui::LoadString(res::str::DbExportIdInUse)});
    EXPECT_EQ(wizard.CurrentPage(), wizard.NewDatabasePage());
    app.SetDatabaseManager(nullptr);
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

// The folder edit is open only while the typed-folder placement is chosen, from the page's
// first showing on.
TEST_F(ExportWizard, TheFolderEditFollowsThePlacementRadios) {
    const auto existing = dbHost.folder() / "other.mdb";
    std::ofstream(existing) << "x";
    CExportDBDlg wizard(source.get(), nullptr, {KeyOf(woods)}, false);
    ASSERT_TRUE(wizard.CreateModeless());
    Type(wizard, kExistingFileEdit, existing.string());
    wizard.Send(ui::kCommandMessage, CZFWizardDlg::kIdNext);
    ASSERT_EQ(wizard.CurrentPage(), wizard.FolderPage());
    framework::CZFDialogImpl& page = *wizard.FolderPage();
    const auto folderEditOpen = [&] { return page.ItemWidget(kTargetFolderEdit)->isEnabled(); };
    EXPECT_FALSE(folderEditOpen()) << "mode 1 at the start";
    const auto choose = [&](std::uint32_t radio) {
        qobject_cast<QAbstractButton*>(page.ItemWidget(radio))->click();
        ui::testing::PumpUntil([] { return false; }, 20);
    };
    choose(kTypedFolderRadio);
    EXPECT_TRUE(folderEditOpen());
    EXPECT_EQ(page.ItemText(kTargetFolderEdit), "\\Woods") << "proposed from the entry";
    EXPECT_EQ(page.ItemText(kTargetPreview), "\\Woods\\Oak\r\n\\Woods\\Beech");
    choose(kTargetRootRadio);
    EXPECT_FALSE(folderEditOpen());
    EXPECT_EQ(page.ItemText(kTargetPreview), "\\Oak\r\n\\Beech");
    // Back and forth again: the page starts with the edit as the chosen radio wants it.
    wizard.Send(ui::kCommandMessage, CZFWizardDlg::kIdBack);
    wizard.Send(ui::kCommandMessage, CZFWizardDlg::kIdNext);
    ASSERT_EQ(wizard.CurrentPage(), wizard.FolderPage());
    EXPECT_FALSE(folderEditOpen());
}

TEST_F(ExportWizard, BrowsingForAFileFillsItsEditAndMovesOn) {
    const auto existing = dbHost.folder() / "other.mdb";
    std::ofstream(existing) << "x";
    std::vector<ui::FileDialogRequest> requests;
    std::filesystem::path answer = existing;
    ui::SetFileDialogScript([&](const ui::FileDialogRequest& request) {
        requests.push_back(request);
        return std::optional<std::filesystem::path>(answer);
    });
    CExportDBDlg wizard(source.get(), nullptr, {KeyOf(woods)}, false);
    ASSERT_TRUE(wizard.CreateModeless());
    Type(wizard, kNewFileEdit, (dbHost.folder() / "typed.mdb").string());
    Click(wizard, kBrowseExistingButton);
    ASSERT_EQ(wizard.CurrentPage(), wizard.FolderPage()) << "an existing file needs no new id";
    EXPECT_FALSE(wizard.Settings().createNewDatabase);
    EXPECT_EQ(wizard.Settings().targetPath, existing.string());
    wizard.Send(ui::kCommandMessage, CZFWizardDlg::kIdBack);
    ASSERT_EQ(wizard.CurrentPage(), wizard.TargetPage());
    EXPECT_EQ(wizard.CurrentPage()->ItemText(kNewFileEdit), "");
    EXPECT_EQ(wizard.CurrentPage()->ItemText(kExistingFileEdit), existing.string());
    answer = dbHost.folder() / "fresh.mdb";
    Click(wizard, kBrowseNewButton);
    ASSERT_EQ(wizard.CurrentPage(), wizard.NewDatabasePage());
    EXPECT_TRUE(wizard.Settings().createNewDatabase);
    EXPECT_EQ(wizard.Settings().targetPath, answer.string());
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].open);
    EXPECT_FALSE(requests[1].open);
    EXPECT_EQ(requests[1].defaultExtension, "mdb");
    EXPECT_TRUE(requests[1].overwritePrompt);

    // A new file over one that exists: the file prompt asked, and the page asks no more.
    int asked = 0;
    ui::SetMessageBoxScript([&](const ui::MessageBoxRequest&) {
        ++asked;
        return ui::kIdNo;
    });
    wizard.Send(ui::kCommandMessage, CZFWizardDlg::kIdBack);
    ASSERT_EQ(wizard.CurrentPage(), wizard.TargetPage());
    answer = existing;
    Click(wizard, kBrowseNewButton);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(wizard.CurrentPage(), wizard.NewDatabasePage());
    EXPECT_TRUE(wizard.Settings().replaceExistingFile);
    ui::SetFileDialogScript(nullptr);
}

// Each page names itself in the wizard's title and its header strip; on the options page the
// note on kept databases follows the two check boxes, as the choose button does.
TEST_F(ExportWizard, PagesAreNamedAndTheKeptDatabasesNoteFollowsTheChecks) {
    const auto existing = dbHost.folder() / "other.mdb";
    std::ofstream(existing) << "x";
    CExportDBDlg wizard(source.get(), nullptr, {KeyOf(woods)}, false);
    ASSERT_TRUE(wizard.CreateModeless());
    const std::string caption = ui::LoadString(res::str::DbExportTargetBand);
    ASSERT_FALSE(caption.empty());
    EXPECT_EQ(wizard.Text().rfind(caption.substr(0, caption.find('\n')), 0), 0u) << wizard.Text();
    Type(wizard, kExistingFileEdit, existing.string());
    wizard.Send(ui::kCommandMessage, CZFWizardDlg::kIdNext);
    wizard.Send(ui::kCommandMessage, CZFWizardDlg::kIdNext);
    ASSERT_EQ(wizard.CurrentPage(), wizard.OptionsPage());
    const std::string options = ui::LoadString(res::str::DbExportOptionsBand);
    EXPECT_EQ(wizard.Text().rfind(options.substr(0, options.find('\n')), 0), 0u) << wizard.Text();
    QWidget* note = wizard.CurrentPage()->ItemWidget(4029);
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isEnabled());
    Click(wizard, kKeepReferencesCheck);
    EXPECT_FALSE(note->isEnabled());
    Click(wizard, kKeepReferencesCheck);
    Click(wizard, kCopyReferencedCheck);
    EXPECT_FALSE(note->isEnabled());
}

// A standard database beside the user's source: the defaults keep it, and unchecking it in
// the chooser turns keeping off, so that everything referenced travels.
TEST_F(ExportWizard, UncheckingEveryKeptDatabaseTurnsKeepingOff) {
    framework::testing::TestApp app(dbHost.folder());
    app.SetProfileFileName();
    app.SetDatabaseManager(manager.manager);
    manager->SetLanguage(0x0407);
    const auto standard = dbHost.folder() / "standard.mdb";
    const std::string name = "Standard";
    ASSERT_TRUE(manager->CreateEmptyDatabase(standard, 5, &name, nullptr));
    database::CZDBManager::DBDescription description;
    ASSERT_TRUE(manager->AddDatabaseFile(standard, 0, false, description));
    const auto existing = dbHost.folder() / "other.mdb";
    std::ofstream(existing) << "x";

    std::vector<std::string> rows;
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        auto* list = qobject_cast<QTreeWidget*>(dialog.ItemWidget(kIdStandardDatabaseList));
        if (list == nullptr) {
            return static_cast<int>(ui::kIdCancel);
        }
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = list->topLevelItem(i);
            rows.push_back(row->text(0).toStdString() + " " + row->text(1).toStdString() +
                           (row->checkState(0) == Qt::Checked ? " checked" : ""));
        }
        dialog.Send(ui::kCommandMessage, kIdUncheckAllDatabases);
        dialog.Send(ui::kCommandMessage, ui::kIdOk);
        return static_cast<int>(ui::kIdCancel);
    });
    CExportDBDlg wizard(source.get(), nullptr, {KeyOf(woods)}, false);
    ASSERT_TRUE(OpenOptionsPage(wizard, existing));
    EXPECT_TRUE(wizard.CurrentPage()->ItemWidget(kChooseDatabasesButton)->isEnabled());
    Click(wizard, kChooseDatabasesButton);
    EXPECT_EQ(rows, std::vector<std::string>{"5 Standard checked"})
        << "the user's own are left out";
    wizard.Send(ui::kCommandMessage, CZFWizardDlg::kIdFinish);
    EXPECT_FALSE(wizard.Settings().keepReferences);
    EXPECT_TRUE(wizard.Settings().chosenDatabases.empty());
    app.SetDatabaseManager(nullptr);
}

// What the last page shows when the user finishes there is what the run gets; the kept
// databases stay unchosen until the chooser opens, so that every referenced object travels.
TEST_F(ExportWizard, FinishingOnTheOptionsPageKeepsItsChoices) {
    framework::testing::TestApp app(dbHost.folder());
    app.SetDatabaseManager(manager.manager);
    const auto existing = dbHost.folder() / "other.mdb";
    std::ofstream(existing) << "x";
    for (const bool uncheck : {false, true}) {
        SCOPED_TRACE(uncheck ? "boxes unchecked" : "as proposed");
        CExportDBDlg wizard(source.get(), nullptr, {KeyOf(woods)}, false);
        ASSERT_TRUE(OpenOptionsPage(wizard, existing));
        if (uncheck) {
            Click(wizard, kKeepReferencesCheck);
            Click(wizard, kCopyReferencedCheck);
            Click(wizard, kDeleteAfterExportCheck);
        }
        wizard.Send(ui::kCommandMessage, CZFWizardDlg::kIdFinish);
        ASSERT_EQ(wizard.Result(), ui::kIdOk);
        const ExportSettings& settings = wizard.Settings();
        EXPECT_EQ(settings.copyReferencedObjects, !uncheck);
        EXPECT_EQ(settings.keepReferences, !uncheck);
        EXPECT_EQ(settings.deleteAfterExport, uncheck);
        EXPECT_TRUE(settings.chosenDatabases.empty());
    }
    app.SetDatabaseManager(nullptr);
}

// Where the application asks for it, the new database's id also sits on a slider.
TEST_F(ExportWizard, TheIdSliderIsOfferedOnlyWhereTheApplicationAsksForIt) {
    for (const bool slider : {false, true}) {
        SCOPED_TRACE(slider ? "with the slider" : "without the slider");
        framework::testing::TestApp app(dbHost.folder());
        if (slider) {
            app.behaviours.insert(89);
        }
        CExportDBDlg wizard(source.get(), nullptr, {KeyOf(woods)}, false);
        ASSERT_TRUE(wizard.CreateModeless());
        wizard.widget()->show();
        Type(wizard, kNewFileEdit, (dbHost.folder() / "slid.mdb").string());
        EXPECT_TRUE(NextEnabled(wizard));
        wizard.Send(ui::kCommandMessage, CZFWizardDlg::kIdNext);
        ASSERT_EQ(wizard.CurrentPage(), wizard.NewDatabasePage());
        auto* bar = qobject_cast<QAbstractSlider*>(wizard.CurrentPage()->ItemWidget(kIdSlider));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->isVisible(), slider);
        if (!slider) {
            continue;
        }
        // The slider spans the user ids.
        bar->setValue(bar->maximum());
        EXPECT_EQ(wizard.CurrentPage()->ItemText(kDatabaseIdEdit), "99999");
        Type(wizard, kDatabaseNameEdit, "Slid");
        EXPECT_TRUE(NextEnabled(wizard));
        wizard.Send(ui::kCommandMessage, CZFWizardDlg::kIdNext);
        EXPECT_EQ(wizard.Settings().newDatabaseId, 99999u);
    }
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
