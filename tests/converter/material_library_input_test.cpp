// The material library in the side panel, driven with the real mouse: what a first start lists,
// the Jet library's woods dragged onto a part of the scene, and folders and materials moved by
// dragging them inside the library, and a folder exported from its menu.

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTreeWidget>

#include "converter/application/app.h"
#include "converter/application/main_frame.h"
#include "converter/document/document.h"
#include "converter/view/view.h"
#include "database/database.h"
#include "database/test_host.h"
#include "dbui/export_run.h"
#include "dbui/folder_pick_dialogs.h"
#include "dbui/material_open_dialog.h"
#include "engine/zv_api.h"
#include "framework/drag_manager.h"
#include "framework/viewer_input.h"
#include "framework/wizard_dialog.h"
#include "matselector/main_dialog.h"
#include "matselector/material_browser.h"
#include "matselector/material_records.h"
#include "persistence/material_services.h"
#include "picture_difference.h"
#include "platform/base/format.h"
#include "platform/sql/database.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "platform/ui/ui_test_app.h"
#include "platform/ui/xdotool.h"
#include "sample_block.h"
#include "screen_grab.h"
#include "test_home.h"

namespace converter {
namespace {

using testing::Grab;

const std::filesystem::path kSample =
    std::filesystem::path(ZR_SOURCE_DIR) / "samples" / "courtyard.3ds";

using framework::CListViewItem;
using framework::CTreeViewItem;
using framework::testing::Row;
using framework::testing::TreeItem;
using hierarchy::CHierNodeBase;
using ui::testing::Xdotool;

ui::Point Centre(const ui::Window& window, const ui::Rect& r) {
    return framework::testing::ScreenCentre(window, r);
}

std::vector<std::string> RowTexts(framework::CZFHierarchyViewer& viewer) {
    return framework::testing::Rows(viewer);
}

using database::testing::JetSample;

// A click well after the last one, so that no two make a double click.
bool ClickAt(ui::Point p) {
    return Xdotool({"sleep", "0.6", "mousemove", QString::number(p.x), QString::number(p.y),
                    "sleep", "0.1", "click", "1", "sleep", "0.3"});
}

bool Drag(ui::Point from, ui::Point to) {
    return Xdotool(ui::testing::DragSteps(from, to, 16));
}

ui::Point TreePoint(framework::CZFHierarchyViewer& viewer, const std::string& text) {
    CTreeViewItem* item = TreeItem(viewer, text);
    return item != nullptr ? Centre(*viewer.Tree(), viewer.Tree()->ItemRect(item)) : ui::Point{};
}

ui::Point RowPoint(framework::CZFHierarchyViewer& viewer, const std::string& text) {
    CListViewItem* row = Row(viewer, text);
    EXPECT_NE(row, nullptr) << text;
    return row != nullptr ? Centre(*viewer.List(), viewer.List()->ItemRect(row)) : ui::Point{};
}

// The program started in a home of its own, its window placed where the tests expect it.
class LibraryWindow : public ::testing::Test {
  protected:
    void Start(bool withJet) {
        // The user speaks German, so the Jet library shows its German names.
        qputenv("LC_ALL", "de_DE.UTF-8");
        ui::testing::App();
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        if (withJet) {
            const auto extra = home.ProgramFolder("XDG_DATA_HOME") / "Databases";
            std::filesystem::create_directories(extra);
            std::filesystem::copy_file(JetSample(), extra / "library-jet.mdb");
        }
        ASSERT_TRUE(app.InitInstance({}));
        started = true;
        app.MainFrame()->Move({0, 0, 1200, 800});
        app.MainFrame()->Show();
        ui::testing::PumpUntil([] { return false; }, 600);
        viewer = app.MainFrame()->GetMaterialViewer();
        ASSERT_NE(viewer, nullptr);
        ASSERT_TRUE(viewer->IsOpen());
    }
    // The program with the Jet library and the sample scene, its side panel open; null when
    // the scene has no view.
    Ck4vConvChildView* StartWithJetScene() {
        Start(true);
        if (app.OpenDocumentFile(kSample) == nullptr) {
            return nullptr;
        }
        auto* view = dynamic_cast<Ck4vConvChildView*>(app.MainFrame()->GetActiveView());
        if (view != nullptr) {
            // A scene's view starts with the side panel closed; the panel's command opens it.
            view->Send(ui::kCommandMessage, res::cmd::ConvPanelOptions);
            ui::testing::PumpUntil([] { return false; }, 800);
        }
        return view;
    }
    void TearDown() override {
        if (started) {
            app.CloseAllDocuments();
            EXPECT_EQ(app.ExitInstance(), 0);
        }
    }

    TestHome home;
    CK4VConverterApp app;
    bool started = false;
    matselector::Ck4vMatHierarchyViewer* viewer = nullptr;
};

TEST_F(LibraryWindow, AFirstStartListsTheMaterialsOfTheUsersLibrary) {
    Start(false);
    CHierNodeBase* root = viewer->Hierarchy().GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Impl().GetDatabase(), app.GetMaterialDatabase());
    ASSERT_EQ(viewer->ShownFolder(), root);
    EXPECT_TRUE(RowTexts(*viewer).empty());

    // A material stored in the library shows in the panel at once.
    const zoruvis::zvhMaterialWrapper red(0.8f, 0.1f, 0.1f, 1.0f);
    const auto tile = std::make_shared<const image::Bitmap>(64, 64, 0xFFCC2222u);
    ASSERT_NE(matselector::SaveMaterialRecord({}, red, "Red", root, tile), nullptr);
    ui::testing::PumpUntil([] { return false; }, 300);
    EXPECT_EQ(RowTexts(*viewer), (std::vector<std::string>{"Red"}));

    // A texture file of a saved material goes into the library, and the record names it there.
    const auto texture = home.Path() / "stone.png";
    ASSERT_TRUE(QImage(16, 16, QImage::Format_RGB32).save(QString::fromStdString(texture)));
    MaterialDesc desc;
    desc.colours.diffuse = {1, 1, 1, 1};
    desc.baseTextureName = texture.string();
    CHierNodeBase* stone = matselector::SaveMaterialRecord(
        app.MaterialRecords(), zoruvis::zvhMaterialWrapper(desc), "Stone", root, tile);
    ASSERT_NE(stone, nullptr);
    std::vector<std::uint8_t> blob;
    ASSERT_TRUE(stone->Impl().ReadData(blob, matselector::kMaterialChunk));
    MaterialDesc* stored = nullptr;
    ASSERT_EQ(ZVMaterialDescFromBlob(blob.data(), static_cast<std::uint32_t>(blob.size()), &stored),
              base::kOk);
    EXPECT_EQ(stored->baseTextureName.value_or("").rfind("*0;", 0), 0u)
        << stored->baseTextureName.value_or("");
    ZVFreeMaterialDesc(&stored);
    ui::testing::Screenshot("zenor_library_first_start.png");
}

TEST_F(LibraryWindow, WoodsOfTheJetLibraryAreDraggedOntoAPartOfTheScene) {
    if (JetSample().empty()) {
        GTEST_SKIP() << "the Jet sample library is not present beside the repository";
    }
    auto* view = StartWithJetScene();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(app.MainFrame()->SidePanel().IsVisible());

    ASSERT_TRUE(ClickAt(TreePoint(*viewer, "Hölzer")));
    ASSERT_TRUE(ui::testing::PumpUntil([&] { return Row(*viewer, "Eiche") != nullptr; }));
    EXPECT_EQ(RowTexts(*viewer), (std::vector<std::string>{"Eiche", "Rotbuche"}));
    EXPECT_TRUE(Row(*viewer, "Eiche")->GetThumbnail(64));
    EXPECT_TRUE(Row(*viewer, "Rotbuche")->GetThumbnail(64));

    CPlayerControl* player = view->Player();
    const testing::SampleBlock sampleBlock(*player);
    const ui::Point block = sampleBlock.point;
    ASSERT_TRUE(sampleBlock.found);
    Object_* object = view->GetDocument()->GetConversionJob()->GetObjectSet().At(0);
    const auto partMaterial = [&] {
        return zoruvis::zvhMaterialWrapper(sampleBlock.WornBy(object));
    };
    const QImage before = Grab(*player);

    ASSERT_TRUE(Drag(RowPoint(*viewer, "Eiche"), player->ClientToScreen(block)));
    ui::testing::PumpUntil([] { return false; }, 800);
    EXPECT_EQ(zoruvis::GetExtInfoStringValue(partMaterial()), "Eiche");
    const QImage after = Grab(*player);
    EXPECT_GT(DifferingShare(before, after, 30), 0.01) << "the part shows the wood";
    ui::testing::Screenshot("zenor_library_oak_on_scene.png");
}

// The folder's own menu in the real window exports it, through the wizard, into a new library.
TEST_F(LibraryWindow, TheWoodsOfTheJetLibraryAreExportedFromTheirMenu) {
    if (JetSample().empty()) {
        GTEST_SKIP() << "the Jet sample library is not present beside the repository";
    }
    ASSERT_NE(StartWithJetScene(), nullptr);
    // The folder shows as a row of the folder above it.
    CTreeViewItem* woodsItem = TreeItem(*viewer, "Hölzer");
    ASSERT_NE(woodsItem, nullptr);
    CTreeViewItem* above = viewer->Tree()->Parent(woodsItem);
    ASSERT_NE(above, nullptr);
    ASSERT_TRUE(ClickAt(Centre(*viewer->Tree(), viewer->Tree()->ItemRect(above))));
    ASSERT_TRUE(ui::testing::PumpUntil([&] { return Row(*viewer, "Hölzer") != nullptr; }));

    const auto target = home.Path() / "Hoelzer.mdb";
    std::vector<ui::CommandId> offered;
    ui::SetPopupScript([&](const ui::Menu& menu) {
        for (int i = 0; i < menu.Count(); ++i) {
            offered.push_back(menu.Item(i).id);
        }
        return static_cast<ui::CommandId>(res::cmd::MatExportToDatabase);
    });
    std::string proposedId;
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        auto* wizard = dynamic_cast<framework::CZFWizardDlg*>(&dialog);
        if (wizard == nullptr) {
            return static_cast<int>(ui::kIdCancel);
        }
        const auto press = [wizard](std::uint32_t button) {
            ui::testing::PumpUntil([] { return false; }, 50);
            wizard->Send(ui::kCommandMessage, button);
        };
        wizard->CurrentPage()->SetItemText(4017, target.string());
        press(framework::CZFWizardDlg::kIdNext);
        proposedId = wizard->CurrentPage()->ItemText(4032);
        wizard->CurrentPage()->SetItemText(4034, "Hölzer");
        press(framework::CZFWizardDlg::kIdNext);
        press(framework::CZFWizardDlg::kIdNext);
        press(framework::CZFWizardDlg::kIdFinish);
        return static_cast<int>(ui::kIdCancel);
    });
    std::vector<std::string> messages;
    ui::SetMessageBoxScript([&](const ui::MessageBoxRequest& request) {
        messages.push_back(request.text);
        return static_cast<int>(ui::kIdOk);
    });
    const ui::Point woods = RowPoint(*viewer, "Hölzer");
    ASSERT_TRUE(Xdotool({"sleep", "0.6", "mousemove", QString::number(woods.x),
                         QString::number(woods.y), "sleep", "0.1", "click", "3", "sleep", "0.5"}));
    ui::testing::PumpUntil([&] { return !messages.empty(); }, 3000);
    ui::SetPopupScript(nullptr);
    ui::Dialog::SetModalScript(nullptr);
    ui::SetMessageBoxScript(nullptr);

    EXPECT_NE(std::find(offered.begin(), offered.end(), res::cmd::MatExportToDatabase),
              offered.end());
    EXPECT_EQ(proposedId, "90000");
    EXPECT_EQ(messages,
              std::vector<std::string>{base::Format(ui::LoadString(res::str::DbExportDone), 2u)});
    auto copy = database::DBRef<database::CZDBDatabase>::Adopt(
        app.GetDatabaseManager()->GetDatabase(90000, true));
    ASSERT_TRUE(copy);
    base::zoruVector<database::HierObjInfoItem> found;
    EXPECT_TRUE(copy->FindObjectsByName("Eiche", found, 7, false, nullptr));
    EXPECT_EQ(found.size(), 1u);
}

// In the selector on a part of the scene, Save puts the material into the folder that the side
// panel shows: it is listed there at once, and its texture file is imported into the library.
TEST_F(LibraryWindow, TheSelectorsSaveGoesIntoTheSidePanelsFolderWithItsTexture) {
    Start(false);
    ASSERT_NE(app.OpenDocumentFile(kSample), nullptr);
    auto* view = dynamic_cast<Ck4vConvChildView*>(app.MainFrame()->GetActiveView());
    ASSERT_NE(view, nullptr);
    view->Send(ui::kCommandMessage, res::cmd::ConvPanelOptions);
    ui::testing::PumpUntil([] { return false; }, 800);
    CHierNodeBase* root = viewer->Hierarchy().GetRoot();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(viewer->ShownFolder(), root);
    CPlayerControl* player = view->Player();
    const testing::SampleBlock block(*player);
    ASSERT_TRUE(block.found);
    ASSERT_TRUE(Xdotool(ui::testing::MoveTo(player->ClientToScreen(block.point))));
    ui::testing::PumpUntil([] { return false; }, 300);

    const auto clickItem = [](ui::Dialog& dialog, std::uint32_t id) {
        QWidget* item = dialog.ItemWidget(id);
        const QPoint centre = item->mapToGlobal(item->rect().center());
        return ClickAt({centre.x(), centre.y()});
    };
    bool saveDialogShown = false;
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        dialog.Show();
        ui::testing::PumpUntil([] { return false; }, 600);
        if (dynamic_cast<dbui::CGenericSaveDBDlg*>(&dialog) != nullptr) {
            saveDialogShown = true;
            // The library's top folder, then a name typed over the proposed one.
            auto* tree = qobject_cast<QTreeWidget*>(dialog.ItemWidget(2167));
            if (tree != nullptr && tree->topLevelItemCount() > 0) {
                const QRect top = tree->visualItemRect(tree->topLevelItem(0));
                const QPoint at = tree->viewport()->mapToGlobal(top.center());
                ClickAt({at.x(), at.y()});
            }
            clickItem(dialog, 2180);
            Xdotool({"key", "ctrl+a", "type", "Saved bricks"});
            clickItem(dialog, ui::kIdOk);
        } else if (dynamic_cast<matselector::CMatSelectorMainDlg*>(&dialog) != nullptr) {
            clickItem(dialog, matselector::CMatSelectorMainDlg::kIdSaveToDatabase);
            ui::testing::PumpUntil([] { return false; }, 300);
            clickItem(dialog, ui::kIdCancel);
        }
        return static_cast<int>(ui::kIdCancel);
    });
    app.MainFrame()->PostCommand(res::cmd::ConvEditPartMaterial);
    ui::testing::PumpUntil([&] { return Row(*viewer, "Saved bricks") != nullptr; }, 20000);
    ui::Dialog::SetModalScript(nullptr);
    EXPECT_TRUE(saveDialogShown);
    ASSERT_NE(Row(*viewer, "Saved bricks"), nullptr) << "the side panel lists it at once";
    ui::testing::Screenshot("zenor_selector_saved_into_panel.png");

    hierarchy::NodeList items;
    root->GetFilteredChildren(items);
    std::optional<std::string> texture;
    for (const auto& item : items) {
        std::vector<std::uint8_t> blob;
        if (item->Impl().GetDisplayText() == "Saved bricks" &&
            item->Impl().ReadData(blob, matselector::kMaterialChunk)) {
            MaterialDesc* stored = nullptr;
            if (ZVMaterialDescFromBlob(blob.data(), static_cast<std::uint32_t>(blob.size()),
                                       &stored) == base::kOk) {
                texture = stored->baseTextureName;
                ZVFreeMaterialDesc(&stored);
            }
        }
    }
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->rfind("*0;", 0), 0u) << "the texture is the library's: " << *texture;
}

// A folder of the user's library is exported from its menu into a new library while the disk
// fills: the second copy fails, and so does its clean-up. Exported again into that library with
// delete-after-export, the folder stays, and the message says why.
TEST_F(LibraryWindow, AFolderExportedAgainAfterAFailedCopyStaysAndSaysWhy) {
    Start(false);
    CHierNodeBase* root = viewer->Hierarchy().GetRoot();
    ASSERT_NE(root, nullptr);
    const auto tile = std::make_shared<const image::Bitmap>(64, 64, 0xFF888888u);
    CHierNodeBase* stones = root->CreateFolderChild("Stones", tile);
    ASSERT_NE(stones, nullptr);
    for (const char* name : {"Granite", "Slate"}) {
        const zoruvis::zvhMaterialWrapper grey(0.5f, 0.5f, 0.5f, 1.0f);
        ASSERT_NE(matselector::SaveMaterialRecord({}, grey, name, stones, tile), nullptr);
    }
    ui::testing::PumpUntil([&] { return Row(*viewer, "Stones") != nullptr; }, 2000);

    const auto target = home.Path() / "Stones.mdb";
    bool idLeftSelected = false;
    const auto clickItem = [](ui::Dialog& dialog, std::uint32_t id) {
        QWidget* item = dialog.ItemWidget(id);
        const QPoint centre = item->mapToGlobal(item->rect().center());
        return ClickAt({centre.x(), centre.y()});
    };
    // Page by page with the mouse and keys: the file, then on to the options.
    const auto runWizard = [&](bool existing) {
        ui::Dialog::SetModalScript([&, existing](ui::Dialog& dialog) {
            auto* wizard = dynamic_cast<framework::CZFWizardDlg*>(&dialog);
            if (wizard == nullptr) {
                return static_cast<int>(ui::kIdCancel);
            }
            dialog.Show();
            ui::testing::PumpUntil([] { return false; }, 500);
            clickItem(*wizard->CurrentPage(), existing ? 4020 : 4017);
            Xdotool({"type", QString::fromStdString(target.string())});
            clickItem(*wizard, framework::CZFWizardDlg::kIdNext);
            if (!existing) {
                clickItem(*wizard->CurrentPage(), 4034);
                Xdotool({"type", "Stones"});
                // The proposed id shows as it is, not selected, while the name is typed.
                auto* id = qobject_cast<QLineEdit*>(wizard->CurrentPage()->ItemWidget(4032));
                idLeftSelected = id == nullptr || id->hasSelectedText();
                ui::testing::Screenshot("zenor_export_new_database_page.png");
                clickItem(*wizard, framework::CZFWizardDlg::kIdNext);
            }
            clickItem(*wizard, framework::CZFWizardDlg::kIdNext);
            if (existing) {
                QWidget* box = wizard->CurrentPage()->ItemWidget(4047);
                ClickAt(ui::Point{box->mapToGlobal(QPoint(8, box->height() / 2)).x(),
                                  box->mapToGlobal(QPoint(8, box->height() / 2)).y()});
                ui::testing::Screenshot("zenor_export_delete_after_export.png");
            }
            clickItem(*wizard, framework::CZFWizardDlg::kIdFinish);
            return static_cast<int>(ui::kIdCancel);
        });
    };
    std::vector<std::string> messages;
    ui::SetMessageBoxScript([&](const ui::MessageBoxRequest& request) {
        messages.push_back(request.text);
        return static_cast<int>(ui::kIdOk);
    });
    ui::SetPopupScript(
        [](const ui::Menu&) { return static_cast<ui::CommandId>(res::cmd::MatExportToDatabase); });
    const auto exportFromMenu = [&] {
        ui::testing::PumpUntil([&] { return Row(*viewer, "Stones") != nullptr; }, 2000);
        const ui::Point row = RowPoint(*viewer, "Stones");
        ASSERT_TRUE(
            Xdotool({"sleep", "0.6", "mousemove", QString::number(row.x), QString::number(row.y),
                     "sleep", "0.1", "click", "3", "sleep", "0.5"}));
        ui::testing::PumpUntil([&] { return !messages.empty(); }, 5000);
    };

    runWizard(false);
    {
        // A full disk: after the first object's data nothing more is stored, nor taken away.
        int chunks = 0;
        bool full = false;
        sql::ScopedStatementFault fault([&](std::string_view statement) {
            if (statement.starts_with("INSERT INTO tChunks") && chunks++ == 1) {
                full = true;
            }
            return full && (statement.starts_with("INSERT") || statement.starts_with("DELETE"));
        });
        exportFromMenu();
    }
    // The failed run tells what the library refused, and no count of exported objects.
    EXPECT_EQ(std::count(messages.begin(), messages.end(),
                         base::Format(ui::LoadString(res::str::DbExportDone), 1u)),
              0);
    ui::testing::PumpUntil([] { return false; }, 500);

    messages.clear();
    runWizard(true);
    exportFromMenu();
    ui::testing::PumpUntil([&] { return messages.size() >= 2; }, 3000);
    ui::SetPopupScript(nullptr);
    ui::Dialog::SetModalScript(nullptr);
    ui::SetMessageBoxScript(nullptr);

    ASSERT_FALSE(messages.empty());
    const bool namesAnObject =
        messages.front() ==
            dbui::DeletionRefusalText(dbui::DeletionRefusal::kCopyIncomplete, "Granite") ||
        messages.front() ==
            dbui::DeletionRefusalText(dbui::DeletionRefusal::kCopyIncomplete, "Slate");
    EXPECT_TRUE(namesAnObject) << messages.front();
    EXPECT_FALSE(idLeftSelected);
    hierarchy::NodeList left;
    stones->GetFilteredChildren(left);
    EXPECT_EQ(left.size(), 2u) << "the folder stays with its materials";
    EXPECT_NE(Row(*viewer, "Stones"), nullptr);
}

// A library material chosen from the Tools menu, and a material pasted, show on the part the
// pointer last stood on at once, with no move of the camera.
TEST_F(LibraryWindow, AMaterialPutOnThePointedPartShowsAtOnce) {
    Start(false);
    ASSERT_NE(app.OpenDocumentFile(kSample), nullptr);
    auto* view = dynamic_cast<Ck4vConvChildView*>(app.MainFrame()->GetActiveView());
    ASSERT_NE(view, nullptr);
    ui::testing::PumpUntil([] { return false; }, 800);
    CHierNodeBase* root = viewer->Hierarchy().GetRoot();
    const zoruvis::zvhMaterialWrapper blue(0.0f, 0.0f, 1.0f, 1.0f);
    const auto tile = std::make_shared<const image::Bitmap>(64, 64, 0xFF0000FFu);
    CHierNodeBase* saved = matselector::SaveMaterialRecord({}, blue, "Blue", root, tile);
    ASSERT_NE(saved, nullptr);

    CPlayerControl* player = view->Player();
    const testing::SampleBlock sampleBlock(*player);
    ASSERT_TRUE(sampleBlock.found);
    const ui::Point block = player->ClientToScreen(sampleBlock.point);
    ASSERT_TRUE(Xdotool(ui::testing::MoveTo(block) + ui::testing::MoveTo({block.x + 2, block.y})));
    ui::testing::PumpUntil([] { return false; }, 300);
    const QImage before = Grab(*player);

    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        auto* picker = dynamic_cast<dbui::CZFMaterialDBOpenDlg*>(&dialog);
        if (picker == nullptr) {
            return static_cast<int>(ui::kIdCancel);
        }
        picker->OnListNodeSelected(saved);
        dialog.Send(ui::kCommandMessage, ui::kIdOk);
        return dialog.Result() != 0 ? dialog.Result() : int{ui::kIdCancel};
    });
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvPartMaterialFromLibrary));
    ui::Dialog::SetModalScript(nullptr);
    // The window draws when it gets to it: a slow machine is waited for, a missed redraw is not.
    QImage blueBlock;
    ui::testing::PumpUntil([&] {
        blueBlock = Grab(*player);
        return DifferingShare(before, blueBlock, 30) > 0.01;
    });
    EXPECT_GT(DifferingShare(before, blueBlock, 30), 0.01) << "the block shows the blue";
    ui::testing::Screenshot("zenor_library_material_on_block.png");

    // The floor's tiles go on the clipboard and are pasted onto the block.
    const ui::Size size = player->ViewportSize();
    const ui::Point floor = player->ClientToScreen(ui::Point{size.width / 2, size.height * 3 / 5});
    ASSERT_TRUE(Xdotool(ui::testing::MoveTo(floor) + ui::testing::MoveTo({floor.x + 2, floor.y})));
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvCopyPartMaterial));
    ASSERT_TRUE(Xdotool(ui::testing::MoveTo(block) + ui::testing::MoveTo({block.x + 2, block.y})));
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvPastePartMaterial));
    QImage tiledBlock;
    ui::testing::PumpUntil([&] {
        tiledBlock = Grab(*player);
        return DifferingShare(blueBlock, tiledBlock, 30) > 0.01;
    });
    EXPECT_GT(DifferingShare(blueBlock, tiledBlock, 30), 0.01) << "the block shows the tiles";
}

// Notes every move the library makes, in order.
class MoveLog final : public hierarchy::CHierarchyObserverInterface {
  public:
    void OnNodeAdded(CHierNodeBase*) override {}
    void OnNodeMoved(CHierNodeBase* node, CHierNodeBase*, CHierNodeBase* newParent) override {
        moves.push_back(node->Impl().GetDisplayText() + ">" + newParent->Impl().GetDisplayText());
    }
    void OnNodeRemoved(CHierNodeBase*, CHierNodeBase*) override {}
    std::vector<std::string> moves;
};

TEST_F(LibraryWindow, FoldersNeverMoveIntoTheirOwnSubFoldersAndRowsMoveInOrder) {
    Start(false);
    CHierNodeBase* root = viewer->Hierarchy().GetRoot();
    const auto tile = std::make_shared<const image::Bitmap>(64, 64, 0xFF336699u);
    CHierNodeBase* outer = root->CreateFolderChild("Outer", tile);
    ASSERT_NE(outer, nullptr);
    CHierNodeBase* inner = outer->CreateFolderChild("Inner", tile);
    ASSERT_NE(inner, nullptr);
    for (const char* name : {"Ash", "Birch", "Cedar"}) {
        const zoruvis::zvhMaterialWrapper colour(0.5f, 0.4f, 0.3f, 1.0f);
        ASSERT_NE(matselector::SaveMaterialRecord({}, colour, name, root, tile), nullptr);
    }
    viewer->Tree()->Expand(TreeItem(*viewer, "Outer"));
    ui::testing::PumpUntil([] { return false; }, 400);
    MoveLog log;
    viewer->Hierarchy().AddObserver(&log);

    // While a folder is dragged, from the tree or from the list, its own sub-folder shows as
    // refused and another folder as taking it.
    const auto cursorShown = [] {
        const QCursor* shown = QGuiApplication::overrideCursor();
        return shown != nullptr ? shown->shape() : Qt::ArrowCursor;
    };
    const ui::Point innerPoint = TreePoint(*viewer, "Inner");
    const ui::Point rootPoint = TreePoint(*viewer, root->Impl().GetDisplayText());
    viewer->Tree()->BeginDrag(TreeItem(*viewer, "Outer"));
    viewer->Tree()->DragMove(innerPoint);
    EXPECT_EQ(cursorShown(), Qt::ForbiddenCursor);
    viewer->Tree()->DragMove(rootPoint);
    EXPECT_EQ(cursorShown(), Qt::PointingHandCursor);
    viewer->Tree()->EndDrag(innerPoint, true);
    viewer->List()->BeginDrag(Row(*viewer, "Outer"));
    viewer->List()->DragMove(innerPoint);
    EXPECT_EQ(cursorShown(), Qt::ForbiddenCursor);
    viewer->List()->DragMove(rootPoint);
    EXPECT_EQ(cursorShown(), Qt::PointingHandCursor);
    viewer->List()->EndDrag(innerPoint, true);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // A folder dragged onto its own sub-folder, in the tree and from the list: refused.
    ASSERT_TRUE(Drag(TreePoint(*viewer, "Outer"), TreePoint(*viewer, "Inner")));
    // The first click after a drag chooses the folder again.
    ASSERT_TRUE(ClickAt(TreePoint(*viewer, root->Impl().GetDisplayText())));
    ASSERT_EQ(viewer->ShownFolder(), root);
    ASSERT_TRUE(Drag(RowPoint(*viewer, "Outer"), TreePoint(*viewer, "Inner")));
    EXPECT_TRUE(log.moves.empty());
    EXPECT_EQ(outer->GetParent(), root);
    EXPECT_EQ(inner->GetParent(), outer);

    // Three rows chosen with Ctrl and dropped on a folder of the tree move there in order.
    ASSERT_TRUE(ClickAt(RowPoint(*viewer, "Ash")));
    const ui::Point birch = RowPoint(*viewer, "Birch");
    const ui::Point cedar = RowPoint(*viewer, "Cedar");
    ASSERT_TRUE(
        Xdotool({"keydown", "ctrl", "mousemove", QString::number(birch.x), QString::number(birch.y),
                 "click", "1", "mousemove", QString::number(cedar.x), QString::number(cedar.y),
                 "click", "1", "keyup", "ctrl"}));
    ASSERT_EQ(viewer->List()->SelectedItems().size(), 3u);
    ASSERT_TRUE(Drag(RowPoint(*viewer, "Ash"), TreePoint(*viewer, "Inner")));
    ui::testing::PumpUntil([&] { return log.moves.size() >= 3; });
    EXPECT_EQ(log.moves, (std::vector<std::string>{"Ash>Inner", "Birch>Inner", "Cedar>Inner"}));
    EXPECT_EQ(RowTexts(*viewer), (std::vector<std::string>{"Outer"}));
    viewer->Hierarchy().RemoveObserver(&log);
    ui::testing::Screenshot("zenor_library_moves.png");
}

}  // namespace
}  // namespace converter
