// The database dialogs in real windows, driven by xdotool: the material and texture pickers
// over the Jet library, the object picker over a library with a stored model, the folder dialog's
// OK rule, and the commands of the dispatcher.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QWidget>
#include <filesystem>

#include "database/database_impl.h"
#include "database/hier_node_db.h"
#include "database/test_host.h"
#include "database/value_encoding.h"
#include "dbui/command_dispatcher.h"
#include "dbui/folder_dialogs.h"
#include "dbui/folder_pick_dialogs.h"
#include "dbui/material_open_dialog.h"
#include "dbui/object_open_dialog.h"
#include "dbui/sub_positions_dialog.h"
#include "dbui/texture_open_dialog.h"
#include "engine/zv_api.h"
#include "engine_client/viewer.h"
#include "framework/test_app.h"
#include "framework/viewer_input.h"
#include "persistence/module_handles.h"
#include "platform/base/temp_folder.h"
#include "platform/sql/database.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "platform/ui/ui_test_app.h"
#include "platform/ui/xdotool.h"
#include "resources/ids.h"

namespace dbui {
namespace {

using database::DBRef;
using database::testing::ManagerRef;
using database::testing::TestHost;
using framework::CListViewItem;
using framework::CTreeViewItem;

using ui::testing::Screenshot;
using ui::testing::Xdotool;

using framework::testing::Row;
using framework::testing::Rows;

ui::Point Centre(const ui::Window& window, const ui::Rect& r) {
    return framework::testing::ScreenCentre(window, r);
}

bool ClickAt(ui::Point p) {
    return Xdotool({"mousemove", QString::number(p.x), QString::number(p.y), "sleep", "0.1",
                    "click", "1", "sleep", "0.2"});
}

// The control of a dialog, clicked in its middle.
bool ClickItem(ui::Dialog& dialog, std::uint32_t id) {
    ui::Window* item = dialog.GetItem(id);
    return item != nullptr && ClickAt(Centre(*item, item->ClientRect()));
}

bool ClickTreeItem(framework::CZFHierarchyViewer& viewer, const std::string& text) {
    CTreeViewItem* item = framework::testing::TreeItem(viewer, text);
    return item != nullptr && ClickAt(Centre(*viewer.Tree(), viewer.Tree()->ItemRect(item)));
}

bool ClickRow(framework::CZFHierarchyViewer& viewer, const std::string& text) {
    CListViewItem* row = Row(viewer, text);
    EXPECT_NE(row, nullptr) << text;
    return row != nullptr && ClickAt(Centre(*viewer.List(), viewer.List()->ItemRect(row)));
}

bool DoubleClickRow(framework::CZFHierarchyViewer& viewer, const std::string& text) {
    CListViewItem* row = Row(viewer, text);
    EXPECT_NE(row, nullptr) << text;
    if (row == nullptr) {
        return false;
    }
    const ui::Point p = Centre(*viewer.List(), viewer.List()->ItemRect(row));
    return Xdotool({"mousemove", QString::number(p.x), QString::number(p.y), "sleep", "0.1",
                    "click", "--repeat", "2", "--delay", "80", "1", "sleep", "0.3"});
}

// Shows a dialog that a modal script was handed and lets its windows settle.
void ShowAndSettle(ui::Dialog& dialog) {
    dialog.Show();
    ui::testing::PumpUntil([] { return false; }, 400);
}

class JetDialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::testing::App();
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        const auto sample = database::testing::JetSample();
        if (sample.empty()) {
            GTEST_SKIP() << "the Jet sample library is not present beside the repository";
        }
        ASSERT_EQ(ZVStart(nullptr), base::kOk);
        started = true;
        manager->SetLanguage(0x0407);
        database::CZDBManager::DBDescription description;
        ASSERT_TRUE(manager->AddDatabaseFile(sample, 0, false, description));
        jet = DBRef<database::CZDBDatabase>::Adopt(manager->GetDatabase(7001, true));
        ASSERT_TRUE(jet);
        ASSERT_TRUE(manager->RegisterEngineLoaders(7001));
    }
    void TearDown() override {
        ui::Dialog::SetModalScript(nullptr);
        jet.reset();
        if (started) {
            EXPECT_EQ(ZVStop(), base::kOk);
        }
    }
    // Eiche's reference text, as the library formats it.
    std::string OakReference() {
        base::zoruVector<database::HierObjInfoItem> found;
        EXPECT_TRUE(jet->FindObjectsByName("Eiche", found, 7, false, nullptr));
        return found.size() == 1 ? database::FormatDBObjectReference(found[0]) : std::string();
    }

    TestHost host;
    ManagerRef manager{host};
    DBRef<database::CZDBDatabase> jet;
    bool started = false;
};

TEST_F(JetDialogs, MaterialPickerReturnsTheChosenMaterialsReference) {
    std::vector<std::string> rows;
    bool okBeforeChoice = true;
    bool thumbnails = false;
    std::string root;
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        ShowAndSettle(dialog);
        auto& picker = static_cast<CZFMaterialDBOpenDlg&>(dialog);
        framework::CZFHierarchyViewer& viewer = *picker.Viewer();
        root = viewer.Tree()->Roots().front()->GetText();
        EXPECT_TRUE(ClickTreeItem(viewer, "Hölzer"));
        rows = Rows(viewer);
        okBeforeChoice = picker.IsOkEnabled();
        thumbnails = Row(viewer, "Eiche") != nullptr && Row(viewer, "Eiche")->GetThumbnail(64) &&
                     Row(viewer, "Rotbuche")->GetThumbnail(64);
        EXPECT_TRUE(ClickRow(viewer, "Eiche"));
        Screenshot("zenor_material_picker.png");
        EXPECT_TRUE(ClickItem(dialog, ui::kIdOk));
        return ui::kIdCancel;  // only when OK did not end it
    });
    std::string key;
    std::string name;
    EXPECT_EQ(ZFSelectMaterialFromDB(nullptr, jet.get(), key, name, false), 1);
    EXPECT_EQ(root, "Materialien");
    EXPECT_EQ(rows, (std::vector<std::string>{"Eiche", "Rotbuche"}));
    EXPECT_TRUE(thumbnails) << "both materials show their previews";
    EXPECT_FALSE(okBeforeChoice) << "OK waits for a material";
    EXPECT_EQ(key, OakReference());
    EXPECT_EQ(key.rfind("*0;7001;", 0), 0u);
    EXPECT_EQ(name, "Eiche");

    // The engine makes the material from the reference, with its texture.
    Material_* material = nullptr;
    ASSERT_EQ(ZVCreateMaterialFromFile(key.c_str(), &material), base::kOk);
    Texture_* texture = nullptr;
    ASSERT_EQ(ZVGetMaterialTexture(material, 0, &texture), base::kOk);
    ASSERT_NE(texture, nullptr);
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    ZVGetTextureSize(texture, &width, &height);
    EXPECT_EQ(width, 128u);
    ZVReleaseTexture(&texture);
    ZVReleaseMaterial(&material);

    // Opened again on that key, the picker starts with Eiche chosen in its folder.
    std::string selected;
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        auto& picker = static_cast<CZFMaterialDBOpenDlg&>(dialog);
        auto rowsNow = picker.Viewer()->List()->SelectedItems();
        selected = rowsNow.size() == 1 ? rowsNow[0]->GetText() : std::string();
        return ui::kIdCancel;
    });
    EXPECT_EQ(ZFSelectMaterialFromDB(nullptr, jet.get(), key, name, false), 0);
    EXPECT_EQ(selected, "Eiche");
}

// The folder picker shows the library's tree beside the chosen folder's list, and a click on a
// folder of the tree chooses it.
TEST_F(JetDialogs, FolderPickerShowsTheTreeBesideTheList) {
    const auto constructor =
        hierarchy::CHierNodeConstrDB::Create(jet.get(), 7, "Materialien", false, true);
    const auto library = hierarchy::CHierarchy::Create(constructor.get());
    ASSERT_TRUE(library);
    bool apart = false;
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        ShowAndSettle(dialog);
        framework::CZFHierarchyViewer& viewer =
            *static_cast<CZFHierarchyDBOpenDlg&>(dialog).Viewer();
        const ui::Rect tree = viewer.TreeFrame()->WindowRect();
        const ui::Rect list = viewer.ListFrame()->WindowRect();
        apart = tree.right <= list.left || list.right <= tree.left;
        EXPECT_TRUE(ClickTreeItem(viewer, "Hölzer"));
        EXPECT_TRUE(ClickItem(dialog, ui::kIdOk));
        return ui::kIdCancel;  // only when OK did not end it
    });
    CZFHierarchyDBOpenDlg picker(nullptr, library, 7, false, "");
    EXPECT_EQ(picker.DoModal(), ui::kIdOk);
    std::string key;
    std::string name;
    picker.GetSelection(key, name);
    EXPECT_TRUE(apart) << "the tree lies beside the list";
    EXPECT_EQ(name, "Hölzer");
}

TEST_F(JetDialogs, NoMaterialButtonAnswersTwoWithAnEmptyKey) {
    bool okShown = true;
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        ShowAndSettle(dialog);
        okShown = static_cast<CZFMaterialDBOpenDlg&>(dialog).IsOkEnabled();
        EXPECT_TRUE(ClickItem(dialog, kIdAlternative));
        return ui::kIdCancel;
    });
    std::string key = OakReference();
    std::string name = "Eiche";
    EXPECT_EQ(ZFSelectMaterialFromDB(nullptr, jet.get(), key, name, true), 2);
    EXPECT_TRUE(key.empty());
    EXPECT_FALSE(okShown);
    // Without a database there is nothing to choose: no answer, and no dialog.
    int shown = 0;
    ui::Dialog::SetModalScript([&](ui::Dialog&) { return ++shown, ui::kIdOk; });
    EXPECT_EQ(ZFSelectMaterialFromDB(nullptr, nullptr, key, name, true), 0);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(ZFSelectMaterialFromDBEx(nullptr, {}, key, name, true), 0);
}

TEST_F(JetDialogs, TexturePickerShowsTheMaterialsTextureAsAThumbnail) {
    std::vector<std::string> captions;
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        ShowAndSettle(dialog);
        auto& picker = static_cast<CZFTextureDBOpenDlg&>(dialog);
        EXPECT_TRUE(ClickTreeItem(*picker.Viewer(), "Hölzer"));
        EXPECT_TRUE(ClickRow(*picker.Viewer(), "Eiche"));
        for (std::size_t i = 0; i < picker.Thumbnails().size(); ++i) {
            captions.push_back(picker.ThumbnailCaption(static_cast<int>(i)));
        }
        Screenshot("zenor_texture_picker.png");
        EXPECT_TRUE(ClickItem(dialog, ui::kIdOk));
        return ui::kIdCancel;
    });
    std::string key;
    std::string name;
    EXPECT_TRUE(ZFSelectTextureFromDB(nullptr, jet.get(), key, name, true, nullptr));
    EXPECT_EQ(captions, std::vector<std::string>{"1. - 128x128"});
    EXPECT_EQ(name, "Eichenmaserung");
    EXPECT_EQ(key.rfind("*0;7001;", 0), 0u) << "the texture object's reference";
}

TEST_F(JetDialogs, ObjectPickerPreviewsTheChosenNodeAndFallsBackToAFile) {
    bool previewShown = false;
    std::uint32_t objectsShown = 1;
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        ShowAndSettle(dialog);
        auto& picker = static_cast<CZFObjectDBOpenDlg&>(dialog);
        previewShown = picker.Preview() != nullptr && picker.Preview()->IsVisible() &&
                       !dialog.ItemWidget(kIdObjectPreview)->isVisible();
        EXPECT_TRUE(ClickTreeItem(*picker.Viewer(), "Hölzer"));
        // A material is no object: the preview stays empty.
        EXPECT_TRUE(ClickRow(*picker.Viewer(), "Eiche"));
        objectsShown = picker.Preview() != nullptr ? picker.Preview()->GetObjectCount() : 1;
        return ui::kIdCancel;
    });
    std::string key;
    std::string name;
    EXPECT_FALSE(ZFSelectObjectFromDB(nullptr, jet.get(), key, name, 7));
    EXPECT_TRUE(previewShown);
    EXPECT_EQ(objectsShown, 0u);

    // Without a database the dialog never shows: the file prompt answers at once.
    ui::Dialog::SetModalScript([](ui::Dialog&) { return ui::kIdCancel; });
    const std::filesystem::path file =
        std::filesystem::path(ZR_SOURCE_DIR) / "samples" / "courtyard.3ds";
    ui::SetFileDialogScript([&](const ui::FileDialogRequest&) { return std::optional(file); });
    EXPECT_TRUE(ZFSelectObjectFromDB(nullptr, nullptr, key, name, 7));
    ui::SetFileDialogScript(nullptr);
    EXPECT_EQ(key, file.string());
    EXPECT_EQ(name, "courtyard");
}

// A library of its own with one stored model: "Models" > "Yard" > "Courtyard".
class ModelLibrary : public ::testing::Test {
  protected:
    static constexpr std::uint32_t kModelRootType = 3;
    static constexpr std::uint32_t kLibraryId = 14;

    void SetUp() override {
        ui::testing::App();
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        ASSERT_EQ(ZVStart(nullptr), base::kOk);
        started = true;
        manager->SetLanguage(0x0409);
        database::testing::AddUserDatabase(host, manager.manager, "Models.mdb", kLibraryId);
        db = DBRef<database::CZDBDatabase>::Adopt(manager->GetDatabase(kLibraryId, false));
        ASSERT_TRUE(db);
        ASSERT_TRUE(manager->RegisterEngineLoaders(kLibraryId));
        database::DBObjID root, yard;
        ASSERT_TRUE(db->AddRoot(root, kModelRootType, "Models", nullptr, nullptr));
        root.Kind = database::kFolderKind;
        ASSERT_TRUE(db->AddHierNode(yard, root, "Yard", nullptr, nullptr));
        yard.Kind = database::kFolderKind;
        ASSERT_TRUE(db->AddObjectLinked(courtyard, yard, "Courtyard", nullptr, nullptr));
        Model_* model = nullptr;
        const auto file = std::filesystem::path(ZR_SOURCE_DIR) / "samples" / "courtyard.3ds";
        ASSERT_EQ(ZVLoadModel(file.c_str(), &model), base::kOk);
        std::uint8_t* blob = nullptr;
        std::uint32_t size = 0;
        ASSERT_EQ(ZVSaveModelToBlob(model, nullptr, &blob, &size), base::kOk);
        ZVReleaseModel(&model);
        const std::vector<std::uint8_t> stored(blob, blob + size);
        ZVFreeBuffer(&blob);
        ASSERT_TRUE(db->WriteChunk(courtyard, 1, stored));
    }
    void TearDown() override {
        ui::Dialog::SetModalScript(nullptr);
        db.reset();
        if (started) {
            EXPECT_EQ(ZVStop(), base::kOk);
        }
    }

    TestHost host;
    ManagerRef manager{host};
    DBRef<database::CZDBDatabase> db;
    database::DBObjID courtyard;
    bool started = false;
};

// The share of a frame's pixels that differ from its corner, the background.
double DrawnShare(const image::Bitmap& frame) {
    if (frame.width == 0 || frame.height == 0) {
        return 0;
    }
    const std::uint32_t background = frame.at(0, 0);
    std::size_t drawn = 0;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            drawn += frame.at(x, y) != background ? 1 : 0;
        }
    }
    return static_cast<double>(drawn) / (static_cast<double>(frame.width) * frame.height);
}

TEST_F(ModelLibrary, ObjectPickerShowsTheStoredModelInItsPreview) {
    std::string root;
    std::vector<std::string> rows;
    double emptyShare = 1;
    double modelShare = 0;
    std::uint32_t objects = 0;
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        ShowAndSettle(dialog);
        auto& picker = static_cast<CZFObjectDBOpenDlg&>(dialog);
        framework::CZFHierarchyViewer& viewer = *picker.Viewer();
        // The viewer's tree and list stand in the places of controls 2167 and 2170.
        EXPECT_TRUE(viewer.Tree()->widget()->isVisible() && viewer.List()->widget()->isVisible());
        EXPECT_FALSE(dialog.ItemWidget(kIdTree)->isVisible() ||
                     dialog.ItemWidget(kIdList)->isVisible());
        root = viewer.Tree()->Roots().front()->GetText();
        if (picker.Preview() == nullptr) {
            ADD_FAILURE() << "no preview";
            return ui::kIdCancel;
        }
        EXPECT_TRUE(picker.Preview()->RenderFrame());
        emptyShare = DrawnShare(picker.Preview()->LastFrame());
        EXPECT_TRUE(ClickTreeItem(viewer, "Yard"));
        rows = Rows(viewer);
        EXPECT_TRUE(ClickRow(viewer, "Courtyard"));
        ui::testing::PumpUntil([] { return false; }, 300);
        objects = picker.Preview()->GetObjectCount();
        EXPECT_TRUE(picker.Preview()->RenderFrame());
        modelShare = DrawnShare(picker.Preview()->LastFrame());
        Screenshot("zenor_object_picker.png");
        EXPECT_TRUE(ClickItem(dialog, ui::kIdOk));
        return ui::kIdCancel;
    });
    std::string key;
    std::string name;
    ASSERT_TRUE(ZFSelectObjectFromDB(nullptr, db.get(), key, name, kModelRootType));
    EXPECT_EQ(root, "Models");
    EXPECT_EQ(rows, std::vector<std::string>{"Courtyard"});
    EXPECT_EQ(objects, 1u);
    EXPECT_EQ(emptyShare, 0.0) << "nothing is drawn before a choice";
    EXPECT_GT(modelShare, 0.01) << "the courtyard is drawn in the preview";
    database::HierObjInfoItem info;
    ASSERT_TRUE(db->GetItemInfoNoPreview(courtyard, info));
    EXPECT_EQ(key, database::FormatDBObjectReference(info));
    EXPECT_EQ(name, "Courtyard");
}

TEST(FolderDialog, OkWaitsForANameAndAPicture) {
    ui::testing::App();
    testing_support::TempFolder folder;
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::darkGreen);
    const auto file = folder.path() / "bark.png";
    ASSERT_TRUE(picture.save(QString::fromStdString(file.string())));

    std::vector<bool> okStates;
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        ShowAndSettle(dialog);
        auto& props = static_cast<CDBNewFolderPropsDlg&>(dialog);
        okStates.push_back(dialog.GetItem(ui::kIdOk)->IsEnabled());  // default picture, no name
        EXPECT_TRUE(ClickItem(dialog, kIdFolderName));
        EXPECT_TRUE(Xdotool({"type", "Bark"}));
        okStates.push_back(dialog.GetItem(ui::kIdOk)->IsEnabled());
        props.ChooseImageFile((folder.path() / "missing.png").string());
        okStates.push_back(dialog.GetItem(ui::kIdOk)->IsEnabled());  // the picture is gone
        props.ChooseImageFile(file.string());
        okStates.push_back(dialog.GetItem(ui::kIdOk)->IsEnabled());
        ui::testing::PumpUntil([] { return false; }, 200);
        Screenshot("zenor_folder_dialog.png");
        EXPECT_TRUE(ClickItem(dialog, ui::kIdOk));
        return ui::kIdCancel;
    });
    std::string name = "old";
    QImage image;
    EXPECT_EQ(ZDBUIEditFolderProps(nullptr, kNewFolder, name, image), ui::kIdOk);
    EXPECT_EQ(okStates, (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(name, "Bark");
    EXPECT_EQ(image.size(), QSize(16, 16));

    // Cancelled, the dialog still hands back what it held: the name it started with and the
    // default picture of a new folder.
    ui::Dialog::SetModalScript([](ui::Dialog&) { return ui::kIdCancel; });
    EXPECT_EQ(ZDBUIEditFolderProps(nullptr, kNewFolder, name, image), ui::kIdCancel);
    EXPECT_TRUE(name.empty());
    EXPECT_FALSE(image.isNull());
    // Command 4 is no command of the dialog.
    int shown = 0;
    ui::Dialog::SetModalScript([&](ui::Dialog&) { return ++shown, ui::kIdOk; });
    EXPECT_EQ(ZDBUIEditFolderProps(nullptr, 4, name, image), 0);
    EXPECT_EQ(shown, 0);
    ui::Dialog::SetModalScript(nullptr);
}

TEST(Dispatcher, MissingDatabasesRetryAndForgottenPaths) {
    ui::testing::App();
    testing_support::TempFolder folder;
    framework::testing::TestApp app(folder.path());
    TestHost host;
    ManagerRef manager(host);
    manager->SetLanguage(0x0409);
    // A database listed in the profile, as an earlier run left it.
    const auto path = host.folder() / "Mine.mdb";
    host.profile["maxindex"] = "1";
    host.profile["path1"] = path.string();
    app.SetDatabaseManager(manager.manager);

    std::vector<std::string> listed;
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        ShowAndSettle(dialog);
        Screenshot("zenor_missing_databases.png");
        EXPECT_TRUE(ClickItem(dialog, ui::kIdRetry));
        return ui::kIdCancel;
    });
    std::vector<std::string> missing{"Pflanzen.mdb", "Texturen.mdb"};
    EXPECT_EQ(RunDBNodeCommand(nullptr, kCommandMissingDatabases, &missing, nullptr, nullptr),
              ui::kIdRetry);

    // Forgetting asks first; either answer gives 0, and only Yes forgets the path.
    std::vector<std::string> paths{path.string()};
    const auto listedPath = [&] {
        return std::any_of(host.profile.begin(), host.profile.end(),
                           [&](const auto& entry) { return entry.second == path.string(); });
    };
    ASSERT_TRUE(listedPath());
    for (const int answer : {ui::kIdNo, ui::kIdYes}) {
        int asked = 0;
        ui::SetMessageBoxScript([&](const ui::MessageBoxRequest&) { return ++asked, answer; });
        EXPECT_EQ(RunDBNodeCommand(nullptr, kCommandForgetDatabases, &paths, nullptr, nullptr), 0);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(listedPath(), answer == ui::kIdNo);
    }
    // Through the module handle the same commands answer the same, once the module gave its
    // entries; before, the handle is not available and answers 0.
    persistence::CzoruDBUIDLL handle;
    ui::SetMessageBoxScript([](const ui::MessageBoxRequest&) { return ui::kIdNo; });
    EXPECT_FALSE(handle.IsAvailable());
    EXPECT_EQ(
        handle.RunDBNodeCommand(nullptr, kCommandMissingDatabases, &missing, nullptr, nullptr), 0);
    RegisterDBUIEntries();
    EXPECT_TRUE(handle.IsAvailable());
    EXPECT_EQ(
        handle.RunDBNodeCommand(nullptr, kCommandMissingDatabases, &missing, nullptr, nullptr),
        ui::kIdRetry);
    std::string folderName;
    QImage folderImage;
    EXPECT_EQ(handle.ZDBUIEditFolderProps(nullptr, 4, folderName, folderImage), 0);
    // Commands without an action answer 0.
    for (const unsigned command : {0u, 2u, 3u, 5u, 6u, 11u, 12u, 15u}) {
        EXPECT_EQ(RunDBNodeCommand(nullptr, command, &paths, nullptr, nullptr), 0) << command;
    }
    ui::SetMessageBoxScript(nullptr);
    ui::Dialog::SetModalScript(nullptr);
    app.SetDatabaseManager(nullptr);
}

// A library of its own whose database defines the eight properties of the grid's columns.
class SubPositions : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::testing::App();
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        manager->SetLanguage(0x0409);
        const auto path = host.folder() / "Positions.mdb";
        const std::string title = "Positions";
        ASSERT_TRUE(manager->CreateEmptyDatabase(path, 12, &title, nullptr));
        {
            std::string error;
            auto raw = sql::Database::Open(path, {}, &error);
            ASSERT_TRUE(raw) << error;
            ASSERT_TRUE(
                raw->Execute("UPDATE tInfo SET Flags=?",
                             {std::int64_t{database::kProperties | database::kSubProperties}}));
            for (const char* table :
                 {"CREATE TABLE IF NOT EXISTS tPropDefs (PropID INTEGER, Type INTEGER, GUID "
                  "TEXT, Name INTEGER)",
                  "CREATE TABLE IF NOT EXISTS tProps (ID INTEGER, PropID INTEGER, strVal "
                  "INTEGER, dblVal DOUBLE, SubItem INTEGER)",
                  "CREATE TABLE IF NOT EXISTS tSubPropDefs (ObjID INTEGER, SubItem INTEGER, "
                  "Count INTEGER)"}) {
                ASSERT_TRUE(raw->Execute(table)) << table;
            }
            for (int column = 1; column < kSubPositionColumns; ++column) {
                const std::int64_t type = column == 3 ? database::DBProps::kNumberProperty
                                                      : database::DBProps::kTextProperty;
                ASSERT_TRUE(raw->Execute(
                    "INSERT INTO tPropDefs VALUES (?, ?, ?, 0)",
                    {std::int64_t{column}, type, SubPositionColumnGuid(column)->ToString()}));
            }
        }
        database::CZDBManager::DBDescription description;
        ASSERT_TRUE(manager->AddDatabaseFile(path, database::CZDBManager::kUserWriteDatabase, true,
                                             description));
        db = DBRef<database::CZDBDatabase>::Adopt(manager->GetDatabase(12, false));
        ASSERT_TRUE(db);
        database::DBObjID root;
        ASSERT_TRUE(db->AddRoot(root, 7, "Materials", nullptr, nullptr));
        ASSERT_TRUE(db->AddObjectLinked(object, root, "Shelf", nullptr, nullptr));
        reference = database::FormatDBObjectReference(
            database::HierObjInfoItem{object.DBID, object.ID, object.Kind});
    }
    void TearDown() override {
        ui::Dialog::SetModalScript(nullptr);
        ui::SetMessageBoxScript(nullptr);
    }
    // A click in the grid below its lines, where a new line is added.
    bool ClickBesideTheLines(ui::Dialog& dialog) {
        ui::Window* grid = dialog.GetItem(kIdSubPositionGrid);
        const ui::Rect r = grid->ClientRect();
        return ClickAt(grid->ClientToScreen(ui::Point{r.right - 40, r.bottom - 30}));
    }
    int Run() {
        std::vector<std::string> selection{reference};
        return RunDBNodeCommand(nullptr, kCommandSubPositions, &selection, nullptr, db.get());
    }

    TestHost host;
    ManagerRef manager{host};
    DBRef<database::CZDBDatabase> db;
    database::DBObjID object;
    std::string reference;
};

TEST_F(SubPositions, NewLinesTabThroughCellsAndEmptyLinesGoOnOk) {
    std::vector<int> columnsWalked;
    int rowsBeforeOk = 0;
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        ShowAndSettle(dialog);
        auto& editor = static_cast<CEditSubPositionsDlg&>(dialog);
        EXPECT_TRUE(editor.IsEditable());
        EXPECT_TRUE(ClickBesideTheLines(dialog));
        columnsWalked.push_back(editor.EditColumn());
        EXPECT_TRUE(Xdotool({"type", "A-100"}));
        for (const char* typed : {"Oak board", "12.5"}) {
            EXPECT_TRUE(Xdotool({"key", "Tab", "sleep", "0.2"}));
            EXPECT_TRUE(Xdotool({"type", typed}));
            columnsWalked.push_back(editor.EditColumn());
        }
        EXPECT_TRUE(Xdotool({"key", "Tab", "sleep", "0.2"}));
        columnsWalked.push_back(editor.EditColumn());
        EXPECT_TRUE(Xdotool({"key", "Escape"}));
        columnsWalked.push_back(editor.EditColumn());
        // Tab in the last column commits and opens nothing further.
        editor.OpenEdit(0, kSubPositionColumns - 1);
        EXPECT_TRUE(Xdotool({"type", "Shelf 2"}));
        EXPECT_TRUE(Xdotool({"key", "Tab", "sleep", "0.2"}));
        columnsWalked.push_back(editor.EditColumn());
        // A second line left empty.
        EXPECT_TRUE(ClickBesideTheLines(dialog));
        EXPECT_TRUE(Xdotool({"key", "Escape"}));
        rowsBeforeOk = editor.RowCount();
        EXPECT_EQ(editor.CellText(0, 3), "12.50");
        Screenshot("zenor_sub_positions.png");
        EXPECT_TRUE(ClickItem(dialog, ui::kIdOk));
        return ui::kIdCancel;
    });
    EXPECT_EQ(Run(), ui::kIdOk);
    EXPECT_EQ(columnsWalked, (std::vector<int>{1, 2, 3, 4, -1, -1}));
    EXPECT_EQ(rowsBeforeOk, 2);

    base::zoruVector<database::DBProps::DBSupPropHeader> headers;
    base::zoruVector<database::DBProps::DBPropertyValue> values;
    ASSERT_TRUE(db->GetSubProperties(12, object.ID, 0, headers, values));
    ASSERT_EQ(headers.size(), 1u) << "the empty line is gone";
    EXPECT_EQ(headers[0].SubItem, 1u);
    EXPECT_EQ(headers[0].Count, 1u);
    std::map<int, std::string> stored;
    for (const auto& value : values) {
        for (int column = 1; column < kSubPositionColumns; ++column) {
            if (value.PropGuid == *SubPositionColumnGuid(column)) {
                stored[column] = column == 3 ? std::to_string(value.DblVal) : value.StrVal;
            }
        }
    }
    EXPECT_EQ(stored, (std::map<int, std::string>{
                          {1, "A-100"}, {2, "Oak board"}, {3, "12.500000"}, {8, "Shelf 2"}}));

    // Reopened, the line shows again, and a new line takes the next key.
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        auto& editor = static_cast<CEditSubPositionsDlg&>(dialog);
        EXPECT_EQ(editor.RowCount(), 1);
        EXPECT_EQ(editor.CellText(0, 2), "Oak board");
        editor.AddLine();
        editor.CommitEdit();
        return ui::kIdCancel;
    });
    EXPECT_EQ(Run(), ui::kIdCancel);
}

// A click inside the open cell edit places the cursor there: the edit stays open on its cell
// and takes what is typed next where the click put the cursor.
TEST_F(SubPositions, AClickInsideTheOpenEditKeepsThatEdit) {
    std::vector<int> editedCells;
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        ShowAndSettle(dialog);
        auto& editor = static_cast<CEditSubPositionsDlg&>(dialog);
        EXPECT_TRUE(ClickBesideTheLines(dialog));
        EXPECT_TRUE(Xdotool({"type", "A-1"}));
        auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        EXPECT_NE(line, nullptr);
        if (line != nullptr) {
            // Before the text, where the grid's own first column would lie in the edit's terms.
            const QPoint inside = line->mapToGlobal(QPoint(3, line->height() / 2));
            EXPECT_TRUE(ClickAt(ui::Point{inside.x(), inside.y()}));
        }
        editedCells = {editor.EditRow(), editor.EditColumn()};
        EXPECT_TRUE(Xdotool({"type", "0"}));
        EXPECT_TRUE(Xdotool({"key", "Return", "sleep", "0.2"}));
        editedCells.push_back(editor.EditColumn());
        EXPECT_EQ(editor.CellText(0, 1), "0A-1");
        return ui::kIdCancel;
    });
    EXPECT_EQ(Run(), ui::kIdCancel);
    EXPECT_EQ(editedCells, (std::vector<int>{0, 1, -1}));
}

// Columns whose property the library does not define are greyed and named before anything is
// typed; no edit opens there, and Tab passes over them. A library without the tables for
// sub-positions shows its lines read-only and says so.
TEST_F(SubPositions, ColumnsTheLibraryCannotStoreTakeNoInput) {
    auto* impl = dynamic_cast<database::CZDBDatabaseImpl*>(db.get());
    ASSERT_NE(impl, nullptr);
    ASSERT_TRUE(impl->Sql().Execute("DELETE FROM tPropDefs WHERE GUID=?",
                                    {SubPositionColumnGuid(3)->ToString()}));
    std::string note;
    std::vector<int> columnsWalked;
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        ShowAndSettle(dialog);
        auto& editor = static_cast<CEditSubPositionsDlg&>(dialog);
        note = dialog.ItemText(kIdSubPositionNote);
        EXPECT_FALSE(editor.IsColumnStored(3));
        EXPECT_TRUE(ClickBesideTheLines(dialog));
        EXPECT_TRUE(Xdotool({"type", "A-2"}));
        EXPECT_TRUE(Xdotool({"key", "Tab", "sleep", "0.2"}));
        columnsWalked.push_back(editor.EditColumn());
        EXPECT_TRUE(Xdotool({"type", "Pine"}));
        EXPECT_TRUE(Xdotool({"key", "Tab", "sleep", "0.2"}));
        columnsWalked.push_back(editor.EditColumn());
        EXPECT_TRUE(Xdotool({"key", "Escape"}));
        editor.OpenEdit(0, 3);
        columnsWalked.push_back(editor.EditColumn());
        Screenshot("zenor_sub_positions_undefined_column.png");
        EXPECT_TRUE(ClickItem(dialog, ui::kIdOk));
        return ui::kIdCancel;
    });
    EXPECT_EQ(Run(), ui::kIdOk);
    EXPECT_EQ(columnsWalked, (std::vector<int>{2, 4, -1}));
    EXPECT_NE(note.find(ui::LoadString(res::str::DbSubPositionPrice)), std::string::npos) << note;

    database::testing::AddUserDatabase(host, manager.manager, "Plain.mdb", 13);
    auto plain = DBRef<database::CZDBDatabase>::Adopt(manager->GetDatabase(13, false));
    ASSERT_TRUE(plain);
    database::DBObjID root, chest;
    ASSERT_TRUE(plain->AddRoot(root, 7, "Materials", nullptr, nullptr));
    ASSERT_TRUE(plain->AddObjectLinked(chest, root, "Chest", nullptr, nullptr));
    bool editable = true;
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        ShowAndSettle(dialog);
        editable = static_cast<CEditSubPositionsDlg&>(dialog).IsEditable();
        note = dialog.ItemText(kIdSubPositionNote);
        return ui::kIdCancel;
    });
    std::vector<std::string> selection{database::FormatDBObjectReference(
        database::HierObjInfoItem{chest.DBID, chest.ID, chest.Kind})};
    EXPECT_EQ(RunDBNodeCommand(nullptr, kCommandSubPositions, &selection, nullptr, plain.get()),
              ui::kIdCancel);
    EXPECT_FALSE(editable);
    EXPECT_EQ(note, ui::LoadString(res::str::DbSubPositionsNoTables));
}

TEST_F(SubPositions, WithoutADatabaseTheObjectIsFoundThroughTheCache) {
    testing_support::TempFolder folder;
    framework::testing::TestApp app(folder.path());
    app.SetDatabaseManager(manager.manager);
    bool editable = false;
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        editable = static_cast<CEditSubPositionsDlg&>(dialog).IsEditable();
        return ui::kIdCancel;
    });
    std::vector<std::string> selection{reference};
    EXPECT_EQ(RunDBNodeCommand(nullptr, kCommandSubPositions, &selection, nullptr, nullptr),
              ui::kIdCancel);
    EXPECT_TRUE(editable);
    app.SetDatabaseManager(nullptr);
}

TEST_F(SubPositions, ReadOnlyObjectsAndRefusedWritesChangeNothing) {
    // A selection that names no single object is refused without a dialog.
    std::vector<std::string> two{reference, reference};
    EXPECT_EQ(RunDBNodeCommand(nullptr, kCommandSubPositions, &two, nullptr, db.get()),
              kCommandRefused);

    // A refused write is reported and the dialog stays open.
    int reported = 0;
    ui::SetMessageBoxScript([&](const ui::MessageBoxRequest&) { return ++reported, ui::kIdOk; });
    bool stayed = false;
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        ShowAndSettle(dialog);
        auto& editor = static_cast<CEditSubPositionsDlg&>(dialog);
        EXPECT_TRUE(ClickBesideTheLines(dialog));
        EXPECT_TRUE(Xdotool({"type", "B-7"}));
        editor.CommitEdit();
        {
            const sql::ScopedStatementFault fault([](std::string_view text) {
                return text.find("INSERT INTO tProps") != std::string_view::npos;
            });
            dialog.Send(ui::kCommandMessage, ui::kIdOk);
        }
        stayed = dialog.Result() == 0;
        return ui::kIdCancel;
    });
    EXPECT_EQ(Run(), ui::kIdCancel);
    EXPECT_EQ(reported, 1);
    EXPECT_TRUE(stayed);
    base::zoruVector<database::DBProps::DBSupPropHeader> headers;
    base::zoruVector<database::DBProps::DBPropertyValue> values;
    EXPECT_FALSE(db->GetSubProperties(12, object.ID, 0, headers, values));

    // Through a read-only handle nothing can be edited, and OK closes as Cancel does.
    auto readOnly = DBRef<database::CZDBDatabase>::Adopt(manager->GetDatabase(12, true));
    bool editable = true;
    int rows = -1;
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        ShowAndSettle(dialog);
        auto& editor = static_cast<CEditSubPositionsDlg&>(dialog);
        editable = editor.IsEditable();
        EXPECT_TRUE(ClickBesideTheLines(dialog));
        rows = editor.RowCount();
        EXPECT_TRUE(ClickItem(dialog, ui::kIdOk));
        return ui::kIdOk;
    });
    std::vector<std::string> selection{reference};
    EXPECT_EQ(RunDBNodeCommand(nullptr, kCommandSubPositions, &selection, nullptr, readOnly.get()),
              ui::kIdCancel);
    EXPECT_FALSE(editable);
    EXPECT_EQ(rows, 0);
}

// A library of its own: Materials with Woods, which holds Oak.
class WritableDialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::testing::App();
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        manager->SetLanguage(0x0409);
        database::testing::AddUserDatabase(host, manager.manager, "Mine.mdb", 12);
        db = DBRef<database::CZDBDatabase>::Adopt(manager->GetDatabase(12, false));
        ASSERT_TRUE(db);
        database::DBObjID oak;
        ASSERT_TRUE(db->AddRoot(root, 7, "Materials", nullptr, nullptr));
        ASSERT_TRUE(db->AddHierNode(woods, root, "Woods", nullptr, nullptr));
        ASSERT_TRUE(db->AddObjectLinked(oak, woods, "Oak", nullptr, nullptr));
    }
    void TearDown() override { ui::Dialog::SetModalScript(nullptr); }

    TestHost host;
    ManagerRef manager{host};
    DBRef<database::CZDBDatabase> db;
    database::DBObjID root, woods;
};

TEST_F(WritableDialogs, RenamedFolderTakesTheDialogsNameAndPicture) {
    const auto constructor = hierarchy::CHierNodeConstrDB::Create(db.get(), 7, "Materials", false);
    const auto tree = CHierarchy::Create(constructor.get());
    CHierNodeBase* folder = tree->GetRoot()->GetChildren().front().get();
    std::string shownName;
    for (const int answer : {ui::kIdCancel, ui::kIdOk}) {
        ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
            shownName = dialog.ItemText(kIdFolderName);
            dialog.SetItemText(kIdFolderName, "Pine");
            dialog.Send(ui::kCommandMessage, static_cast<ui::WParam>(answer));
            return ui::kIdCancel;
        });
        EXPECT_EQ(ZFRenameDBNode(*folder, nullptr), answer == ui::kIdOk);
        EXPECT_EQ(shownName, "Woods");
    }
    base::zoruVector<database::HierObjInfoItem> folders;
    ASSERT_TRUE(db->GetNodeChildren(root, folders, false));
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0].Name, "Pine");
    // Read again from the database, the folder has the picture the dialog showed.
    const auto again = CHierarchy::Create(
        hierarchy::CHierNodeConstrDB::Create(db.get(), 7, "Materials", false).get());
    EXPECT_TRUE(again->GetRoot()->GetChildren().front()->Impl().GetPicture());
}

TEST_F(WritableDialogs, SaveDialogTakesAFolderAndANameAndMakesNewFolders) {
    std::vector<bool> okStates;
    std::string nameAfterRow;
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        if (dialog.TemplateId() == kTemplateFolderProperties) {
            dialog.SetItemText(kIdFolderName, "Bark");
            dialog.Send(ui::kCommandMessage, ui::kIdOk);
            return ui::kIdCancel;
        }
        ShowAndSettle(dialog);
        auto& save = static_cast<CGenericSaveDBDlg&>(dialog);
        const auto ok = [&] { return dialog.GetItem(ui::kIdOk)->IsEnabled(); };
        okStates.push_back(ok());
        EXPECT_TRUE(ClickTreeItem(*save.Viewer(), "Woods"));
        EXPECT_TRUE(ClickRow(*save.Viewer(), "Oak"));
        nameAfterRow = dialog.ItemText(kIdSaveName);
        okStates.push_back(ok());
        EXPECT_TRUE(ClickItem(dialog, kIdSaveName));
        EXPECT_TRUE(Xdotool({"key", "ctrl+a", "key", "BackSpace"}));
        okStates.push_back(ok());
        EXPECT_TRUE(Xdotool({"type", "Oak 2"}));
        okStates.push_back(ok());
        EXPECT_TRUE(ClickItem(dialog, kIdSaveNewFolder));
        EXPECT_TRUE(ClickItem(dialog, ui::kIdOk));
        return ui::kIdCancel;
    });
    // The materials' tree: the save dialogs of the program's kinds of object are made over one.
    const auto constructor = hierarchy::CHierNodeConstrDB::Create(db.get(), 7, "Materials", false);
    CGenericSaveDBDlg dialog(nullptr, CHierarchy::Create(constructor.get()), {});
    ASSERT_EQ(dialog.DoModal(), ui::kIdOk);
    EXPECT_EQ(okStates, (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(nameAfterRow, "Oak");
    std::string key;
    std::string name;
    dialog.GetSelection(key, name);
    EXPECT_EQ(name, "Oak 2");
    ASSERT_NE(dialog.ChosenNode(), nullptr);
    EXPECT_EQ(dialog.ChosenNode()->Impl().GetDisplayText(), "Bark") << "the new folder is chosen";
    EXPECT_EQ(dialog.ChosenNode()->GetParent()->Impl().GetDisplayText(), "Woods");
    EXPECT_FALSE(key.empty());
    base::zoruVector<database::HierObjInfoItem> folders;
    ASSERT_TRUE(db->GetNodeChildren(woods, folders, true));
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0].Name, "Bark") << "the new folder is stored";
}

TEST_F(WritableDialogs, DoubleClickOpensAFolderAndTakesAnObject) {
    bool openAfterFolder = false;
    std::vector<std::string> rowsAfterFolder;
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        ShowAndSettle(dialog);
        framework::CZFHierarchyViewer& viewer =
            *static_cast<CZFMaterialDBOpenDlg&>(dialog).Viewer();
        EXPECT_TRUE(ClickTreeItem(viewer, "Materials"));
        EXPECT_TRUE(DoubleClickRow(viewer, "Woods"));
        ui::testing::PumpUntil([] { return false; }, 200);
        openAfterFolder = dialog.Result() == 0 && dialog.widget()->isVisible();
        rowsAfterFolder = Rows(viewer);
        EXPECT_TRUE(DoubleClickRow(viewer, "Oak"));
        ui::testing::PumpUntil([&] { return dialog.Result() != 0; }, 1000);
        return ui::kIdCancel;  // only when the double click did not end it
    });
    std::string key;
    std::string name;
    EXPECT_EQ(ZFSelectMaterialFromDB(nullptr, db.get(), key, name, false), 1);
    EXPECT_TRUE(openAfterFolder) << "a folder opens and the dialog stays";
    EXPECT_EQ(rowsAfterFolder, std::vector<std::string>{"Oak"});
    EXPECT_EQ(name, "Oak");
    EXPECT_EQ(key.rfind("*0;12;", 0), 0u);
}

// With a folder of the library chosen, the texture picker's file button prompts for a file
// without a name: the folder's key is no file.
TEST_F(WritableDialogs, TheTextureFilePromptStartsWithoutTheLibrarysKey) {
    framework::testing::TestApp app(host.folder());
    std::vector<std::string> offered;
    ui::SetFileDialogScript([&](const ui::FileDialogRequest& request) {
        offered.push_back(request.initialPath);
        return std::optional<std::filesystem::path>();
    });
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        ShowAndSettle(dialog);
        auto& picker = static_cast<CZFTextureDBOpenDlg&>(dialog);
        EXPECT_TRUE(ClickTreeItem(*picker.Viewer(), "Woods"));
        EXPECT_TRUE(ClickItem(dialog, 2152));
        return ui::kIdCancel;
    });
    std::string key;
    std::string name;
    EXPECT_FALSE(ZFSelectTextureFromDB(nullptr, db.get(), key, name, true, nullptr));
    ui::SetFileDialogScript(nullptr);
    EXPECT_EQ(offered, std::vector<std::string>{""});
}

TEST_F(WritableDialogs, StartTexturesShowAsThumbnailsCappedAtTheLimit) {
    ASSERT_EQ(ZVStart(nullptr), base::kOk);
    testing_support::TempFolder folder;
    QImage wide(300, 90, QImage::Format_ARGB32);
    wide.fill(Qt::darkRed);
    const std::string file = (folder.path() / "wide.png").string();
    ASSERT_TRUE(wide.save(QString::fromStdString(file)));
    const std::vector<std::string> names{"", file, (folder.path() / "missing.png").string()};
    std::vector<std::string> captions;
    QSize icon;
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        ShowAndSettle(dialog);
        auto& picker = static_cast<CZFTextureDBOpenDlg&>(dialog);
        for (std::size_t i = 0; i < picker.Thumbnails().size(); ++i) {
            captions.push_back(picker.ThumbnailCaption(static_cast<int>(i)));
        }
        if (auto* list = qobject_cast<QListWidget*>(dialog.ItemWidget(kIdThumbnails));
            list != nullptr && list->count() == 1) {
            const auto sizes = list->item(0)->icon().availableSizes();
            icon = sizes.isEmpty() ? QSize() : sizes.front();
        }
        Screenshot("zenor_texture_start_list.png");
        EXPECT_TRUE(ClickItem(dialog, ui::kIdOk));
        return ui::kIdCancel;
    });
    std::string key;
    std::string name;
    EXPECT_TRUE(ZFSelectTextureFromDB(nullptr, db.get(), key, name, false, &names));
    EXPECT_EQ(ZVStop(), base::kOk);
    // Only the file that loads gives a thumbnail; its caption keeps the picture's own size.
    EXPECT_EQ(captions, std::vector<std::string>{"1. - 300x90"});
    EXPECT_EQ(icon, QSize(128, 90));
    EXPECT_EQ(key, file);
    EXPECT_EQ(name, file);
}

}  // namespace
}  // namespace dbui
