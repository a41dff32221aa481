// The scene's view as the player control's partner, in the started program (offscreen): it
// takes part in frames only while it adds backdrops to them, the backdrops follow the
// brightness override, and materials dragged from another window land on the part under the
// pointer (never on a backdrop). The strength of new reflections is kept in the user's
// settings and edited in a dialog. Shadows a tool switched on stay on in a saved project, and a
// printed page shows what the screen does. A scene opened from a model file offers its
// material file.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "converter/application/app.h"
#include "converter/application/main_frame.h"
#include "converter/application/material_save_options_dialog.h"
#include "converter/document/conversion_job.h"
#include "converter/document/document.h"
#include "converter/document/image_layer.h"
#include "converter/document/layer_placement.h"
#include "converter/document/material_file.h"
#include "converter/tools/backdrop_tools.h"
#include "converter/tools/click_tools.h"
#include "converter/tools/layer_tools.h"
#include "converter/view/backdrop_dialog.h"
#include "converter/view/background_dialog.h"
#include "converter/view/layer_manager.h"
#include "converter/view/layer_props_dialog.h"
#include "converter/view/reflections_dialog.h"
#include "converter/view/selector_creator.h"
#include "converter/view/view.h"
#include "converter/view/view_options_explorer.h"
#include "dbui/material_open_dialog.h"
#include "engine/resources/background_blob.h"
#include "engine/resources/texture.h"
#include "engine/zv_api.h"
#include "framework/controls.h"
#include "framework/hierarchy_viewer.h"
#include "framework/toolbar.h"
#include "library_nodes.h"
#include "matselector/general_pages.h"
#include "matselector/main_dialog.h"
#include "matselector/material_browser.h"
#include "persistence/material_services.h"
#include "picture_difference.h"
#include "platform/image/bitmap.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/dialog.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_test_app.h"
#include "resources/ids.h"
#include "test_home.h"

namespace converter {
namespace {

const std::filesystem::path kSample =
    std::filesystem::path(ZR_SOURCE_DIR) / "samples" / "courtyard.3ds";

class ViewEvents : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::testing::App();
        ASSERT_TRUE(home.folder.isValid());
    }
    // Starts the program and opens the sample scene, with the default reflection of new
    // mirrors stored in the user's settings when one is given.
    void Start(std::optional<int> reflectionPercent = std::nullopt,
               const std::filesystem::path& scene = kSample) {
        ASSERT_TRUE(app.InitInstance({}));
        if (reflectionPercent) {
            ASSERT_TRUE(app.WriteProfileInt("Default Values", "Reflections", *reflectionPercent));
        }
        Open(scene);
    }
    void Open(const std::filesystem::path& scene) {
        ASSERT_NE(app.OpenDocumentFile(scene), nullptr);
        view = dynamic_cast<Ck4vConvChildView*>(app.MainFrame()->GetActiveView());
        ASSERT_NE(view, nullptr);
        player = view->Player();
        ASSERT_NE(player, nullptr);
    }
    // Saves the scene as a project of the name, closes it and opens the project.
    void SaveAsProjectAndReopen(const char* name) {
        const std::filesystem::path project = home.Path() / name;
        std::string error;
        ASSERT_TRUE(view->GetDocument()->OnSaveDocument(project, &error)) << error;
        app.CloseAllDocuments();
        Open(project);
    }
    void TearDown() override {
        if (view != nullptr) {
            app.CloseAllDocuments();
        }
        EXPECT_EQ(app.ExitInstance(), 0);
    }
    QImage Picture() { return player->RenderToImage(player->ViewportSize()); }
    // The part of the sample's block wears the material, and the pointer passes over it.
    PickRecord PointAtBlockDressedIn(const zoruvis::zvhMaterialWrapper& material) {
        const ui::Size size = player->ViewportSize();
        const ui::Point block{size.width / 2 - size.width / 16, size.height / 2 - size.height / 10};
        PickRecord pick = player->Pick(block);
        ZVReleaseMaterial(&pick.material);
        if (pick.valid) {
            view->ApplyMaterialToPart(pick.objectIndex, pick.part, material.Get(), false);
            view->OnHoverRecord(block, &pick, false);
        }
        return pick;
    }
    // The job's back list, with a plain 200 x 100 picture appended under each name.
    ImageLayerList& WithBackLayers(std::initializer_list<const char*> names) {
        ImageLayerList* back = nullptr;
        ImageLayerList* front = nullptr;
        view->GetDocument()->GetConversionJob()->GetResultLists(&back, &front);
        QImage picture(200, 100, QImage::Format_ARGB32);
        picture.fill(0xFF2040C0);
        for (const char* name : names) {
            back->push_back(MakeImageLayer(name, picture, player->ClientRect().GetSize()));
        }
        return *back;
    }
    Material_* PartMaterial(std::uint32_t part) {
        Material_* material = nullptr;
        Object_* object = view->GetDocument()->GetConversionJob()->GetObjectSet().At(0);
        EXPECT_EQ(ZVGetObjectPartMaterial(object, part, &material, nullptr), base::kOk);
        Material_* worn = material;
        ZVReleaseMaterial(&material);  // the object keeps it
        return worn;
    }
    // A drag message as a material view sends it to the window under the pointer.
    ui::LResult Send(ui::MessageId message, Material_* material, ui::Point point) {
        const auto packed = static_cast<std::uint32_t>(static_cast<std::uint16_t>(point.x)) |
                            static_cast<std::uint32_t>(static_cast<std::uint16_t>(point.y)) << 16;
        return ui::SendMessage(player, message, reinterpret_cast<ui::WParam>(material),
                               static_cast<ui::LParam>(packed));
    }

    TestHome home;
    CK4VConverterApp app;
    Ck4vConvChildView* view = nullptr;
    CPlayerControl* player = nullptr;
};

TEST_F(ViewEvents, BackdropsReachTheFramesAndFollowTheBrightnessOverride) {
    Start();
    EXPECT_EQ(player->RenderSink(), nullptr) << "nothing to add: the view stays out of frames";
    const QImage plain = Picture();

    CameraRecord camera = player->GetCamera();
    camera.eye = {0, -12, 3};
    camera.target = {0, 0, 1};
    camera.up = {0, 0, 1};
    player->SetCamera(camera);
    QImage tree(64, 128, QImage::Format_ARGB32);
    tree.fill(0xFF20C020);
    const std::string picture = (home.Path() / "tree.png").string();
    ASSERT_TRUE(tree.save(QString::fromStdString(picture)));
    Ck4vConvDoc* document = view->GetDocument();
    document->AddBackDrop(
        CreateBackDropAt(*document, {0, 4, 0}, camera.eye, camera.target, picture, 16.0f));
    ui::SendMessage(view, kViewRebuildScene);
    EXPECT_EQ(player->RenderSink(), view);

    const QImage shown = Picture();
    shown.save(
        (std::filesystem::temp_directory_path() / "zenor_view_backdrop.png").string().c_str());
    const int green = GreenPixels(shown);
    EXPECT_EQ(GreenPixels(plain), 0);
    ASSERT_GT(green, 100) << "the backdrop stands behind the courtyard";

    // The backdrop can be picked, beyond the document's objects, and takes no dropped material.
    ui::Point onTree{-1, -1};
    for (int y = 0; y < shown.height() && onTree.x < 0; ++y) {
        for (int x = 0; x < shown.width() && onTree.x < 0; ++x) {
            const QRgb p = shown.pixel(x, y);
            if (qGreen(p) > qRed(p) + 50 && qGreen(p) > qBlue(p) + 50) {
                onTree = {x + 2, y + 2};
            }
        }
    }
    PickRecord pick = player->Pick(onTree);
    ZVReleaseMaterial(&pick.material);
    ASSERT_TRUE(pick.valid);
    EXPECT_GE(pick.objectIndex, document->GetConversionJob()->GetObjectSet().size());
    const zoruvis::zvhMaterialWrapper red(1.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(Send(MaterialDragMessages::Get().drop, red.Get(), onTree), 0);

    // The override makes the shown objects and the backdrops see-through.
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvBrightnessOverride));
    EXPECT_LT(GreenPixels(Picture()), green / 2);
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvBrightnessOverride));
    EXPECT_EQ(GreenPixels(Picture()), green);

    document->RemoveBackDrop(0);
    ui::SendMessage(view, kViewRebuildScene);
    EXPECT_EQ(player->RenderSink(), nullptr);
}

TEST_F(ViewEvents, DraggedMaterialIsTakenOnlyOverAPart) {
    Start();
    const MaterialDragMessages& ids = MaterialDragMessages::Get();
    const ui::Size size = player->ViewportSize();
    const ui::Point block{size.width / 2 - size.width / 16, size.height / 2 - size.height / 10};
    PickRecord pick = player->Pick(block);
    ZVReleaseMaterial(&pick.material);
    ASSERT_TRUE(pick.valid);
    Material_* before = PartMaterial(pick.part);
    const zoruvis::zvhMaterialWrapper red(1.0f, 0.0f, 0.0f, 1.0f);

    EXPECT_EQ(ui::SendMessage(player, ids.targetOk, 1, 0), 1);
    EXPECT_EQ(ui::SendMessage(player, ids.targetOk, 0, 0), 0);
    struct Case {
        ui::MessageId message;
        Material_* material;
        ui::Point point;
        ui::LResult answer;
    };
    const Case refused[] = {
        {ids.drag, red.Get(), {1, 1}, 0},  // over the empty background
        {ids.drag, nullptr, block, 0},     // no material
        {ids.drop, red.Get(), {1, 1}, 0},  // dropped beside the scene
        {ids.drop, nullptr, block, 0},     // dropped without a material
        {ids.drag, red.Get(), block, 1},   // would be taken, but a drag changes nothing
    };
    for (const Case& c : refused) {
        EXPECT_EQ(Send(c.message, c.material, c.point), c.answer) << c.point.x;
        EXPECT_EQ(PartMaterial(pick.part), before);
    }
    EXPECT_EQ(Send(ids.drop, red.Get(), block), 1);
    EXPECT_EQ(PartMaterial(pick.part), red.Get());
}

// Copy and Paste Part Material work on the part the pointer was last over; paste is offered
// only while the clipboard holds a material.
TEST_F(ViewEvents, CopyAndPasteMaterialUseThePartLastPointedAt) {
    Start();
    const ui::Size size = player->ViewportSize();
    const ui::Point block{size.width / 2 - size.width / 16, size.height / 2 - size.height / 10};
    PickRecord pick = player->Pick(block);
    ZVReleaseMaterial(&pick.material);
    ASSERT_TRUE(pick.valid);
    const auto pasteEnabled = [&] {
        ui::CommandUI item(res::cmd::ConvPastePartMaterial);
        view->UpdateCommand(item);
        return item.enabled;
    };
    ui::SetClipboardText("no material");
    view->OnHoverRecord(block, &pick, false);
    EXPECT_FALSE(pasteEnabled());

    const zoruvis::zvhMaterialWrapper red(1.0f, 0.0f, 0.0f, 1.0f);
    view->ApplyMaterialToPart(pick.objectIndex, pick.part, red.Get(), false);
    view->OnHoverRecord({1, 1}, nullptr, false);  // the pointer left the part since
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvCopyPartMaterial));
    const zoruvis::zvhMaterialWrapper pasted = zoruvis::PasteMaterialFromClipboard();
    ASSERT_NE(pasted.Get(), nullptr);
    MaterialDesc desc;
    ASSERT_EQ(ZVGetMaterialDesc(pasted.Get(), &desc), base::kOk);
    EXPECT_EQ(desc.colours.diffuse, (ColourF{1, 0, 0, 1}));

    // Onto the floor, which was tiled.
    const ui::Point floor{size.width / 2, size.height * 3 / 5};
    PickRecord floorPick = player->Pick(floor);
    ZVReleaseMaterial(&floorPick.material);
    ASSERT_TRUE(floorPick.valid);
    ASSERT_NE(floorPick.part, pick.part);
    view->OnHoverRecord(floor, &floorPick, false);
    EXPECT_TRUE(pasteEnabled());
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvPastePartMaterial));
    MaterialDesc floorDesc;
    ASSERT_EQ(ZVGetMaterialDesc(PartMaterial(floorPick.part), &floorDesc), base::kOk);
    EXPECT_EQ(floorDesc.colours.diffuse, (ColourF{1, 0, 0, 1}));
}

using testing::ChildNamed;
using testing::ChildNames;

// Answers the library's dialogs: the save dialogs take the library's root, the material picker the
// saved material; the selector loads it from the library.
int AnswerLibraryDialog(ui::Dialog& dialog) {
    if (dynamic_cast<matselector::CMatSelectorMainDlg*>(&dialog) != nullptr) {
        dialog.Send(ui::kCommandMessage, matselector::CMatSelectorMainDlg::kIdLoadFromDatabase);
        dialog.Send(ui::kCommandMessage, ui::kIdOk);
        return dialog.Result() != 0 ? dialog.Result() : int{ui::kIdCancel};
    }
    auto& library = dynamic_cast<dbui::CZFGenericDBOpenDlg&>(dialog);
    const hierarchy::RefPtr<hierarchy::CHierarchy> shown = library.GetHierarchy();
    hierarchy::CHierNodeBase* root = shown->GetRoot();
    if (dynamic_cast<dbui::CZFMaterialDBOpenDlg*>(&dialog) != nullptr) {
        hierarchy::CHierNodeBase* folder = ChildNamed(root, "courtyard");
        hierarchy::CHierNodeBase* saved =
            folder != nullptr ? ChildNamed(folder, "Signal red") : nullptr;
        EXPECT_NE(saved, nullptr);
        library.OnListNodeSelected(saved);
    } else {
        library.SelectNode(root);
    }
    dialog.Send(ui::kCommandMessage, ui::kIdOk);
    return dialog.Result() != 0 ? dialog.Result() : int{ui::kIdCancel};
}

TEST_F(ViewEvents, SceneMaterialsSavedToTheLibraryComeBackOnAPartAndInTheSelector) {
    Start();
    const zoruvis::zvhMaterialWrapper red(1.0f, 0.0f, 0.0f, 1.0f);
    zoruvis::SetExtInfoString(red, "Signal red");
    const zoruvis::zvhMaterialWrapper blue(0.0f, 0.0f, 1.0f, 1.0f);
    const PickRecord pick = PointAtBlockDressedIn(red);
    ASSERT_TRUE(pick.valid);
    ui::Dialog::SetModalScript(AnswerLibraryDialog);
    app.MainFrame()->GetMaterialSaveOptions().noSubFolder = 0;  // a folder of the scene's own

    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvSaveSceneMaterials));
    hierarchy::CHierNodeBase* folder =
        ChildNamed(app.GetMaterialHierarchy()->GetRoot(), "courtyard");
    ASSERT_NE(folder, nullptr) << "the scene's materials get a folder named after it";
    ASSERT_NE(ChildNamed(folder, "Signal red"), nullptr);

    // The library list's bar saves the pointed part's material, through the main window.
    framework::CListFrameWithTBs* list = app.GetMaterialViewer()->ListFrame();
    framework::CZFToolbar* bar = list != nullptr ? list->ToolBar() : nullptr;
    ASSERT_NE(bar, nullptr);
    ASSERT_GE(bar->CommandToIndex(res::cmd::ConvSavePartMaterial), 0);
    list->Send(ui::kCommandMessage, res::cmd::ConvSavePartMaterial);
    hierarchy::CHierNodeBase* root = app.GetMaterialHierarchy()->GetRoot();
    ui::testing::PumpUntil([&] { return ChildNamed(root, "Signal red") != nullptr; });
    EXPECT_NE(ChildNamed(root, "Signal red"), nullptr);

    const auto partDiffuse = [&] {
        MaterialDesc desc;
        ZVGetMaterialDesc(PartMaterial(pick.part), &desc);
        return desc.colours.diffuse;
    };
    // The window shows the change without another reason to draw.
    const ui::Size size = player->ViewportSize();
    const ui::Point onBlock{size.width / 2 - size.width / 16, size.height / 2 - size.height / 10};
    const ui::Point block = player->ClientToScreen(onBlock);
    // Waits for the block to turn red (else blue), as long as a slow machine may take to draw,
    // and answers what it showed last.
    const auto shownAtBlock = [&](bool red) {
        QColor shown;
        ui::testing::PumpUntil([&] {
            shown = QGuiApplication::primaryScreen()
                        ->grabWindow(0, block.x, block.y, 1, 1)
                        .toImage()
                        .pixelColor(0, 0);
            return red ? shown.red() > shown.blue() : shown.blue() > shown.red();
        });
        return shown;
    };
    for (ui::CommandId command :
         {res::cmd::ConvPartMaterialFromLibrary, res::cmd::ConvEditPartMaterial}) {
        view->ApplyMaterialToPart(pick.objectIndex, pick.part, blue.Get(), false);
        ASSERT_EQ(partDiffuse(), (ColourF{0, 0, 1, 1}));
        const QColor before = shownAtBlock(false);
        ASSERT_GT(before.blue(), before.red());
        ASSERT_TRUE(view->ExecuteCommand(command));
        EXPECT_EQ(partDiffuse(), (ColourF{1, 0, 0, 1})) << "command " << command;
        const QColor after = shownAtBlock(true);
        EXPECT_GT(after.red(), after.blue()) << "command " << command;
    }
    ui::Dialog::SetModalScript(nullptr);
}

// The save options decide where a scene's materials go and what they are called; the hint's
// command always makes a folder of the scene's own, and its box sets the name option.
TEST_F(ViewEvents, SceneMaterialsAreSavedAsTheSaveOptionsSay) {
    Start();
    const zoruvis::zvhMaterialWrapper red(1.0f, 0.0f, 0.0f, 1.0f);
    zoruvis::SetExtInfoString(red, "Signal red");
    ASSERT_TRUE(PointAtBlockDressedIn(red).valid);
    MaterialSaveOptions& options = app.MainFrame()->GetMaterialSaveOptions();
    hierarchy::CHierNodeBase* root = app.GetMaterialHierarchy()->GetRoot();

    struct Case {
        ui::CommandId command;
        MaterialSaveOptions before;
        std::optional<bool> hintBox;  // the hint's box when it is confirmed; none: cancelled
        const char* folder;           // where the material lands; null: nothing is saved
        const char* name;
        MaterialSaveOptions after;
    };
    const Case cases[] = {
        {res::cmd::ConvSaveSceneMaterials, {1, 0}, {}, "", "Signal red", {1, 0}},
        {res::cmd::ConvSaveSceneMaterials, {1, 1}, {}, "", "Signal red (courtyard)", {1, 1}},
        {res::cmd::ConvSaveSceneMaterialsIntoFolder, {1, 0}, std::nullopt, nullptr, "", {1, 0}},
        {res::cmd::ConvSaveSceneMaterialsIntoFolder,
         {1, 1},
         false,
         "courtyard",
         "Signal red",
         {0, 0}},
    };
    for (const Case& c : cases) {
        options = c.before;
        const std::size_t before = root->GetChildren().size();
        bool hintShown = false;
        ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
            if (dynamic_cast<Ck4vMatSaveHintDlg*>(&dialog) == nullptr) {
                return AnswerLibraryDialog(dialog);
            }
            hintShown = true;
            auto* box = qobject_cast<QAbstractButton*>(
                dialog.ItemWidget(Ck4vMatSaveHintDlg::kIdAppendSourceName));
            EXPECT_EQ(box->isChecked(), c.before.appendSourceName != 0) << "shows the option";
            box->setChecked(c.hintBox.value_or(!box->isChecked()));
            const std::uint32_t button = c.hintBox ? ui::kIdOk : ui::kIdCancel;
            qobject_cast<QAbstractButton*>(dialog.ItemWidget(button))->click();
            return dialog.Result();
        });
        ASSERT_TRUE(view->ExecuteCommand(c.command));
        EXPECT_EQ(hintShown, c.command == res::cmd::ConvSaveSceneMaterialsIntoFolder);
        EXPECT_EQ(options.noSubFolder, c.after.noSubFolder) << c.name;
        EXPECT_EQ(options.appendSourceName, c.after.appendSourceName) << c.name;
        if (c.folder == nullptr) {
            EXPECT_EQ(root->GetChildren().size(), before) << "a cancelled hint saves nothing";
            continue;
        }
        hierarchy::CHierNodeBase* folder =
            std::string_view(c.folder).empty() ? root : ChildNamed(root, c.folder);
        ASSERT_NE(folder, nullptr) << c.folder;
        EXPECT_NE(ChildNamed(folder, c.name), nullptr) << c.folder << " / " << c.name;
    }

    // The saved material comes back through the selector's load button.
    const zoruvis::zvhMaterialWrapper blue(0.0f, 0.0f, 1.0f, 1.0f);
    const PickRecord pick = PointAtBlockDressedIn(blue);
    ui::Dialog::SetModalScript(AnswerLibraryDialog);  // takes "Signal red" of "courtyard"
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvEditPartMaterial));
    MaterialDesc desc;
    ZVGetMaterialDesc(PartMaterial(pick.part), &desc);
    EXPECT_EQ(desc.colours.diffuse, (ColourF{1, 0, 0, 1}));
    ui::Dialog::SetModalScript(nullptr);
}

// The hint with its box checked: each save makes a folder of the scene's own, whose materials
// carry the scene's name, and the option stays on for the next hint.
TEST_F(ViewEvents, TheHintsCheckedBoxSavesIntoANewFolderWithTheScenesName) {
    Start();
    const zoruvis::zvhMaterialWrapper red(1.0f, 0.0f, 0.0f, 1.0f);
    zoruvis::SetExtInfoString(red, "Signal red");
    ASSERT_TRUE(PointAtBlockDressedIn(red).valid);
    MaterialSaveOptions& options = app.MainFrame()->GetMaterialSaveOptions();
    options = {1, 0};
    hierarchy::CHierNodeBase* root = app.GetMaterialHierarchy()->GetRoot();
    std::vector<bool> boxShown;
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        if (dynamic_cast<Ck4vMatSaveHintDlg*>(&dialog) == nullptr) {
            return AnswerLibraryDialog(dialog);
        }
        auto* box = qobject_cast<QAbstractButton*>(
            dialog.ItemWidget(Ck4vMatSaveHintDlg::kIdAppendSourceName));
        boxShown.push_back(box->isChecked());
        box->setChecked(true);
        qobject_cast<QAbstractButton*>(dialog.ItemWidget(ui::kIdOk))->click();
        return dialog.Result();
    });
    for (std::size_t save = 1; save <= 2; ++save) {
        ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvSaveSceneMaterialsIntoFolder));
        EXPECT_EQ(options.noSubFolder, 0);
        EXPECT_EQ(options.appendSourceName, 1);
        const std::vector<std::string> names = ChildNames(root);
        EXPECT_EQ(static_cast<std::size_t>(std::count(names.begin(), names.end(), "courtyard")),
                  save)
            << "every save makes a folder of its own";
    }
    EXPECT_EQ(boxShown, (std::vector<bool>{false, true}));
    for (const auto& folder : root->GetChildren()) {
        const std::vector<std::string> saved = ChildNames(folder.get());
        EXPECT_NE(std::find(saved.begin(), saved.end(), "Signal red (courtyard)"), saved.end());
        for (const std::string& name : saved) {
            EXPECT_TRUE(name.ends_with(" (courtyard)")) << name;
        }
    }
    ui::Dialog::SetModalScript(nullptr);
}

// The options panel starts on the first part that wears a material and lists every part; a
// part beyond the loaded objects (a backdrop's) leaves it as it is, and a changed material
// shows when the part is shown again with force.
TEST_F(ViewEvents, TheOptionsPanelListsThePartsAndShowsOnlyLoadedOnes) {
    Start();
    Ck4vViewOptionsExpl* panel = view->OptionsExplorer();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->CurrentCode(), SubObjectCode(0, 0));
    EXPECT_TRUE(panel->CurrentMaterial().IsValid());
    EXPECT_TRUE(panel->ItemWidget(Ck4vViewOptionsExpl::kIdPickButton)->isEnabled());

    const CLoadedObjectSet& objects = view->GetDocument()->GetConversionJob()->GetObjectSet();
    int parts = 0;
    for (Object_* each : objects.Handles()) {
        Model_* model = nullptr;
        std::uint32_t count = 0;
        ASSERT_EQ(ZVGetObjectModel(each, &model), base::kOk);
        ZVGetModelPartCount(model, &count);
        ZVReleaseModel(&model);
        parts += static_cast<int>(count);
    }
    EXPECT_EQ(panel->SubObjects()->Count(), parts) << "every part is listed";

    panel->ShowPartMaterial(static_cast<std::uint32_t>(objects.size()), 0, true);
    EXPECT_EQ(panel->CurrentCode(), SubObjectCode(0, 0)) << "no such object: nothing changes";

    const zoruvis::zvhMaterialWrapper red(1.0f, 0.0f, 0.0f, 1.0f);
    ZVSetObjectPartMaterial(objects.At(0), 1, red.Get());
    panel->ShowPartMaterial(0, 1, false);
    EXPECT_EQ(panel->CurrentMaterial().Get(), red.Get());
    const zoruvis::zvhMaterialWrapper blue(0.0f, 0.0f, 1.0f, 1.0f);
    ZVSetObjectPartMaterial(objects.At(0), 1, blue.Get());
    panel->ShowPartMaterial(0, 1, false);
    EXPECT_EQ(panel->CurrentMaterial().Get(), red.Get()) << "the same part: not read again";
    panel->ShowPartMaterial(0, 1, true);
    EXPECT_EQ(panel->CurrentMaterial().Get(), blue.Get());
}

// A reopened project's scene starts with the panel's part chosen, as a freshly opened scene does:
// the part commands of the menus act on it before the pointer has crossed the view.
TEST_F(ViewEvents, AReopenedProjectStartsWithThePanelsPartChosen) {
    const auto saveEnabled = [&] {
        ui::CommandUI item(res::cmd::ConvSavePartMaterial);
        view->UpdateCommand(item);
        return item.enabled;
    };
    Start();
    EXPECT_TRUE(saveEnabled());
    SaveAsProjectAndReopen("chosen.rtr");
    ASSERT_NE(view, nullptr);
    Ck4vViewOptionsExpl* panel = view->OptionsExplorer();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->CurrentMaterial().IsValid());
    EXPECT_TRUE(saveEnabled());
}

// Pointing at another part only chooses its entry: the list keeps its rows (and so its
// selection and scroll). A material renamed elsewhere shows once the document or the scene
// says it changed, or when the panel is opened again.
TEST_F(ViewEvents, TheOptionsPanelKeepsItsListWhilePointingAndShowsRenamesElsewhere) {
    Start();
    Ck4vViewOptionsExpl* panel = view->OptionsExplorer();
    ASSERT_NE(panel, nullptr);
    auto* list = qobject_cast<QComboBox*>(panel->ItemWidget(Ck4vViewOptionsExpl::kIdSubObjects));
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->count(), 2);
    const QPersistentModelIndex kept(list->model()->index(list->count() - 1, 0));

    PickRecord pick;
    pick.valid = true;
    pick.part = 1;
    view->OnHoverRecord({}, &pick, false);
    EXPECT_EQ(panel->CurrentCode(), SubObjectCode(0, 1));
    EXPECT_EQ(list->currentIndex(), panel->SubObjects()->FindItemData(SubObjectCode(0, 1)));
    EXPECT_TRUE(kept.isValid()) << "the list was not filled anew";

    const CLoadedObjectSet& objects = view->GetDocument()->GetConversionJob()->GetObjectSet();
    const auto entryOfPart = [&] {
        return list->itemText(panel->SubObjects()->FindItemData(SubObjectCode(0, 1))).toStdString();
    };
    const std::pair<const char*, std::function<void()>> notices[] = {
        {"Renamed by the document", [&] { view->GetDocument()->UpdateAllViews(nullptr); }},
        {"Renamed by the scene", [&] { ui::SendMessage(view, kViewRebuildScene, 0, 0); }},
        {"Renamed while the panel was closed",
         [&] {
             view->Send(ui::kCommandMessage, res::cmd::ConvPanelClose);
             view->Send(ui::kCommandMessage, res::cmd::ConvPanelOptions);
         }},
    };
    for (const auto& [name, notice] : notices) {
        zoruvis::zvhMaterialWrapper worn;
        ASSERT_EQ(ZVGetObjectPartMaterial(objects.At(0), 1, worn.GetAddress(), nullptr), base::kOk);
        zoruvis::SetExtInfoString(worn, name);
        notice();
        EXPECT_TRUE(entryOfPart().ends_with(name)) << entryOfPart();
        EXPECT_EQ(list->currentIndex(), panel->SubObjects()->FindItemData(SubObjectCode(0, 1)));
    }
}

// The converter's selector: its own general page with the box for the library's pictures, and
// no object texture pages although the capability mask offers them.
TEST_F(ViewEvents, TheConvertersSelectorHasItsOwnGeneralPageAndNoObjectTexturePages) {
    Start();
    bool ownGeneral = false;
    bool boxSwitches = false;
    bool maskOffersObjectTexture = false;
    bool objectBands = true;
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        auto* selector = dynamic_cast<matselector::CMatSelectorMainDlg*>(&dialog);
        if (selector == nullptr) {
            return static_cast<int>(ui::kIdCancel);
        }
        auto* general =
            dynamic_cast<Ck4vCZMGeneral*>(selector->Page(res::dlg::ConvMaterialGeneralPage));
        ownGeneral = general != nullptr &&
                     general->ItemWidget(Ck4vCZMGeneral::kIdPreviewOnOwnModel) != nullptr;
        if (ownGeneral) {
            const bool before = selector->EditState().namePresent;
            general->CheckItem(Ck4vCZMGeneral::kIdPreviewOnOwnModel, !before);
            general->ReportControlChanged(Ck4vCZMGeneral::kIdPreviewOnOwnModel);
            boxSwitches = selector->EditState().namePresent != before;
        }
        maskOffersObjectTexture = (selector->GetPageMask() & matselector::kPageObjectTexture) != 0;
        objectBands = selector->Container().FindBandIndexById(19246u << 16 | 19246) >= 0;
        dialog.Send(ui::kCommandMessage, ui::kIdCancel);
        return static_cast<int>(ui::kIdCancel);
    });
    MaterialDesc desc;
    InitMaterialDesc(desc);
    EXPECT_EQ(EditMaterialInSelector(&desc), nullptr) << "cancelled";
    ui::Dialog::SetModalScript(nullptr);
    EXPECT_TRUE(ownGeneral);
    EXPECT_TRUE(boxSwitches);
    EXPECT_TRUE(maskOffersObjectTexture);
    EXPECT_FALSE(objectBands);
}

TEST_F(ViewEvents, TheReflectionStrengthIsStoredAndHandedToTheMirrorTool) {
    Start(40);
    EXPECT_FLOAT_EQ(view->DefaultReflection(), 0.40f);
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvToolAddReflection));
    auto* mirror = dynamic_cast<CToolAddReflection*>(view->ActiveTool());
    ASSERT_NE(mirror, nullptr);
    EXPECT_FLOAT_EQ(mirror->Strength(), 0.40f);

    struct Case {
        const char* typed;
        std::uint32_t button;
        int stored;  // the percent kept afterwards
    };
    const Case cases[] = {
        {"55", ui::kIdOk, 55},
        {"70", ui::kIdCancel, 55},  // cancelled: nothing changes
        {"140", ui::kIdOk, 100},    // beyond the range: the most
        {"0", ui::kIdOk, 0},
    };
    for (const Case& c : cases) {
        ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
            qobject_cast<QLineEdit*>(dialog.ItemWidget(CReflectionsDlg::kIdStrength))
                ->setText(c.typed);
            qobject_cast<QAbstractButton*>(dialog.ItemWidget(c.button))->click();
            return static_cast<int>(ui::kIdCancel);
        });
        ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvReflectionsOptions));
        EXPECT_EQ(app.GetProfileInt("Default Values", "Reflections", -1), c.stored) << c.typed;
        EXPECT_FLOAT_EQ(view->DefaultReflection(), c.stored / 100.0f) << c.typed;
        EXPECT_FLOAT_EQ(mirror->Strength(), c.stored / 100.0f) << c.typed;
    }
    ui::Dialog::SetModalScript({});
}

TEST_F(ViewEvents, AToolCommandEndsTheActiveToolAndAsksToSwitchReflectionsOn) {
    Start();
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvToolMaterialFromElement));
    ASSERT_NE(view->ActiveTool(), nullptr);
    player->SetReflections(false);
    int answer = ui::kIdCancel;
    ui::SetMessageBoxScript([&](const ui::MessageBoxRequest& request) {
        EXPECT_EQ(request.helpId, res::str::ConvAskReflectionsOn);
        return answer;
    });
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvToolAddReflection));
    EXPECT_EQ(view->ActiveTool(), nullptr) << "cancelled: no tool, not even the old one";
    EXPECT_FALSE(player->ReflectionsOn());
    answer = ui::kIdYes;
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvToolAddReflection));
    EXPECT_NE(dynamic_cast<CToolAddReflection*>(view->ActiveTool()), nullptr);
    EXPECT_TRUE(player->ReflectionsOn());
    ui::SetMessageBoxScript(nullptr);
}

TEST_F(ViewEvents, ShadowsSwitchedOnForTheShadowToolAreKeptInTheProject) {
    Start();
    ASSERT_FALSE(player->ShadowsOn());
    ui::SetMessageBoxScript([](const ui::MessageBoxRequest& request) {
        EXPECT_EQ(request.helpId, res::str::ConvAskShadowsOn);
        return static_cast<int>(ui::kIdYes);
    });
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvToolAddShadow));
    ui::SetMessageBoxScript(nullptr);
    ASSERT_TRUE(player->ShadowsOn());

    SaveAsProjectAndReopen("shadows.rtr");
    EXPECT_TRUE(player->ShadowsOn());
}

// The reflections switch of the Scene menu turns the mirrors off and on; a project keeps it.
TEST_F(ViewEvents, TheReflectionsSwitchIsKeptInTheProject) {
    Start();
    ASSERT_TRUE(player->ReflectionsOn());
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvSwitchReflections));
    EXPECT_FALSE(player->ReflectionsOn());

    SaveAsProjectAndReopen("no_mirrors.rtr");
    EXPECT_FALSE(player->ReflectionsOn());
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvSwitchReflections));
    EXPECT_TRUE(player->ReflectionsOn());
}

TEST_F(ViewEvents, APrintedMirrorLooksAsOnTheScreen) {
    Start();
    const ui::Size shown = player->ViewportSize();
    ASSERT_FALSE(shown.IsEmpty());
    // The floor lies in front of the block in the fitted view; a mirror leaves pixels that
    // the screen shows opaque but that a picture with their coverage would fade on paper.
    const ui::Point floorPoint{shown.width / 2, shown.height * 9 / 16};
    PickRecord floor = player->Pick(floorPoint);
    ASSERT_TRUE(floor.valid);
    ZVReleaseMaterial(&floor.material);
    CToolAddReflection mirror(player, &view->GetDocument()->GetConversionJob()->GetObjectSet(),
                              0.4f);
    ASSERT_TRUE(mirror.Execute(floorPoint, floor));

    QImage page(shown.width, shown.height, QImage::Format_RGB32);
    page.fill(Qt::white);
    ui::PrintInfo info;
    info.pageRect = ui::Rect::FromSize({0, 0}, shown);
    {
        QPainter painter(&page);
        view->OnPrint(painter, info);
    }
    const QImage screen = Picture().convertToFormat(QImage::Format_RGB32);
    EXPECT_LT(DifferingShare(page, screen, 12), 0.01);
}

TEST_F(ViewEvents, AModelFileOffersItsMaterialFileAndAProjectDoesNot) {
    const std::filesystem::path model = home.CopySampleScene();
    std::vector<std::uint32_t> asked;
    ui::SetMessageBoxScript([&](const ui::MessageBoxRequest& request) {
        asked.push_back(request.helpId);
        return static_cast<int>(ui::kIdYes);
    });
    Start(std::nullopt, model);
    EXPECT_EQ(asked, std::vector<std::uint32_t>{res::str::ConvAskMaterialFile});
    EXPECT_TRUE(std::filesystem::exists(MakeMaterialFileName(model)));

    const std::filesystem::path project = home.Path() / "courtyard.rtr";
    std::string error;
    ASSERT_TRUE(view->GetDocument()->OnSaveDocument(project, &error)) << error;
    app.CloseAllDocuments();
    asked.clear();
    Open(project);
    EXPECT_TRUE(asked.empty()) << "a project keeps its materials itself";
    ui::SetMessageBoxScript(nullptr);
}

std::int32_t CodeOfSelected(QTreeWidget* list) {
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -100 : selected.front()->data(0, Qt::UserRole).toInt();
}

// Mouse events on the player's window, as the user makes them.
void Mouse(CPlayerControl* player, QEvent::Type type, ui::Point at, Qt::MouseButtons held) {
    const QPointF local(at.x, at.y);
    const QPointF global = player->widget()->mapToGlobal(local);
    QMouseEvent e(type, local, global, Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(player->widget(), &e);
}

void Wheel(CPlayerControl* player, ui::Point at, int delta) {
    const QPointF local(at.x, at.y);
    QWheelEvent e(local, player->widget()->mapToGlobal(local), QPoint(), QPoint(0, delta),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(player->widget(), &e);
}

TEST_F(ViewEvents, WithoutAToolTheSelectedLayerFollowsTheMouseAndItsPinIsMarked) {
    Start();
    const ui::Size client = player->ClientRect().GetSize();
    ASSERT_GT(client.width, 200);
    ImageLayerList* back = nullptr;
    ImageLayerList* front = nullptr;
    view->GetDocument()->GetConversionJob()->GetResultLists(&back, &front);
    QImage picture(200, 100, QImage::Format_ARGB32);
    picture.fill(0xFF2040C0);
    back->push_back(MakeImageLayer("layer.png", picture, client));
    ImageLayerRecord* layer = back->back().get();
    ASSERT_NE(layer, nullptr);
    view->SetCurrentLayer(layer);
    EXPECT_EQ(view->SelectedLayer(), layer);
    EXPECT_EQ(view->CurrentLayer(), nullptr) << "not pinned: no marker";
    const CameraRecord camera = player->GetCamera();

    // A drag moves the picture, not the camera.
    const auto shownAt = [&] { return *LayerRectOnView(*layer, player->EngineView(), client); };
    const LayerPixelRect before = shownAt();
    Mouse(player, QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton);
    Mouse(player, QEvent::MouseMove, {112, 95}, Qt::LeftButton);
    Mouse(player, QEvent::MouseButtonRelease, {112, 95}, Qt::NoButton);
    const LayerPixelRect moved = shownAt();
    EXPECT_NEAR(moved.left - before.left, 12, 0.01);
    EXPECT_NEAR(moved.top - before.top, -5, 0.01);
    EXPECT_EQ(player->GetCamera().eye, camera.eye);
    // A notch of the wheel scales it by 2 % about the cursor.
    const ui::Point cursor{static_cast<int>(moved.left) + 40, static_cast<int>(moved.top) + 10};
    Wheel(player, cursor, 120);
    const LayerPixelRect zoomed = shownAt();
    EXPECT_NEAR(zoomed.right - zoomed.left, (moved.right - moved.left) * 1.02f, 0.01);
    EXPECT_NEAR(zoomed.left + (cursor.x - moved.left) * 1.02f, cursor.x, 0.01);
    EXPECT_EQ(player->GetCamera().eye, camera.eye);

    // Pinned by a click on the scene, it gets its marker in the frames, and the tool ends.
    view->StartLayerFixNeedleTool(layer);
    const ui::Point onScene{client.width / 2, client.height / 2};
    PickRecord hit = player->Pick(onScene);
    ZVReleaseMaterial(&hit.material);
    ASSERT_TRUE(hit.valid);
    Mouse(player, QEvent::MouseButtonPress, onScene, Qt::LeftButton);
    Mouse(player, QEvent::MouseButtonRelease, onScene, Qt::NoButton);
    EXPECT_EQ(layer->pinned, 1);
    EXPECT_EQ(view->ActiveTool(), nullptr);
    EXPECT_EQ(view->CurrentLayer(), layer);
    EXPECT_EQ(player->RenderSink(), view);
    std::vector<Object_*> scene;
    std::vector<Object_*> overlay;
    ASSERT_TRUE(view->CollectFrameObjects({player->EngineView(), client}, scene, overlay));
    EXPECT_EQ(scene.size(), 1u) << "the ball on the pinned point";
    view->OnFrameDone();
    // The needle's marker, a red pin, stands with its tip on the clicked spot.
    const QImage pinned = Picture();
    pinned.save(
        (std::filesystem::temp_directory_path() / "zenor_view_pinned_layer.png").string().c_str());
    const QColor pinHead = pinned.pixelColor(onScene.x, onScene.y - 16);
    EXPECT_GT(pinHead.red(), 150);
    EXPECT_LT(pinHead.green(), 100);

    // The layer goes: the view lets go of it first.
    view->ReleaseLayer(layer);
    EXPECT_EQ(view->SelectedLayer(), nullptr);
    EXPECT_EQ(view->CurrentLayer(), nullptr);
    back->pop_back();
    view->UpdateBackground();
}

TEST_F(ViewEvents, APinSetInTheSceneShowsInTheOpenLayerPanel) {
    Start();
    const ui::Size client = player->ClientRect().GetSize();
    ImageLayerList* back = &WithBackLayers({"layer.png", "other.png"});
    view->OpenToolDialog(res::cmd::ConvPanelLayers);
    auto* manager = dynamic_cast<CLayerManagerDlg*>(view->ToolDialog(res::cmd::ConvPanelLayers));
    ASSERT_NE(manager, nullptr);
    manager->SelectRow(LayerStack::BackCode(0));
    CLayerPropsDlg& props = manager->Properties();
    const auto box = [&](std::uint32_t id) {
        return qobject_cast<QAbstractButton*>(props.ItemWidget(id));
    };
    ui::SetMessageBoxScript([](const ui::MessageBoxRequest&) { return ui::kIdOk; });
    box(CLayerPropsDlg::kIdPinned)->click();
    ui::SetMessageBoxScript({});
    ASSERT_NE(dynamic_cast<CLayerFixNeedleTool*>(view->ActiveTool()), nullptr);
    EXPECT_FALSE(box(CLayerPropsDlg::kIdPinned)->isChecked()) << "not before the click";

    const ui::Point onScene{client.width / 2, client.height / 2};
    Mouse(player, QEvent::MouseButtonPress, onScene, Qt::LeftButton);
    Mouse(player, QEvent::MouseButtonRelease, onScene, Qt::NoButton);
    ASSERT_EQ((*back)[0]->pinned, 1);
    EXPECT_TRUE(box(CLayerPropsDlg::kIdPinned)->isChecked());
    EXPECT_FALSE(box(CLayerPropsDlg::kIdUnits)->isEnabled()) << "a pinned layer is in pixels";
    EXPECT_EQ(view->CurrentLayer(), (*back)[0].get());
    view->CloseToolDialogs(false);
}

TEST_F(ViewEvents, TheLayerPropertiesEditTheLayerInPlace) {
    Start();
    const ui::Size client = player->ClientRect().GetSize();
    ImageLayerList* back = nullptr;
    ImageLayerList* front = nullptr;
    view->GetDocument()->GetConversionJob()->GetResultLists(&back, &front);
    QImage picture(200, 100, QImage::Format_ARGB32);
    picture.fill(0xFF2020C0);
    back->push_back(MakeImageLayer("layer.png", picture, client));
    ImageLayerRecord* layer = back->back().get();
    ASSERT_NE(layer, nullptr);
    view->SetCurrentLayer(layer);

    CLayerPropsDlg props(view);
    ASSERT_TRUE(props.CreateModeless());
    EXPECT_FALSE(props.ItemWidget(CLayerPropsDlg::kIdX)->isEnabled()) << "no layer yet";
    props.ShowLayer(layer);
    EXPECT_TRUE(props.ItemWidget(CLayerPropsDlg::kIdX)->isEnabled());
    props.widget()->grab().save(
        (std::filesystem::temp_directory_path() / "zenor_layer_properties.png").string().c_str());
    const auto box = [&](std::uint32_t id) {
        return qobject_cast<QAbstractButton*>(props.ItemWidget(id));
    };
    const auto edit = [&](std::uint32_t id) {
        return qobject_cast<QLineEdit*>(props.ItemWidget(id));
    };
    const auto shown = [&] { return *LayerRectOnView(*layer, player->EngineView(), client); };
    const LayerGeometry first = *layer;
    const LayerPixelRect place = shown();

    // Units and anchors change the numbers, not the place; there and back, the same numbers.
    for (std::uint32_t id : {CLayerPropsDlg::kIdUnits, CLayerPropsDlg::kIdRightAnchored,
                             CLayerPropsDlg::kIdUnits, CLayerPropsDlg::kIdRightAnchored}) {
        box(id)->click();
        const LayerPixelRect now = shown();
        EXPECT_NEAR(now.left, place.left, 1e-2) << id;
        EXPECT_NEAR(now.bottom, place.bottom, 1e-2) << id;
    }
    EXPECT_EQ(layer->units, 1);
    EXPECT_NEAR(layer->left, first.left, 1e-6);
    EXPECT_NEAR(layer->right, first.right, 1e-6);
    box(CLayerPropsDlg::kIdUnits)->click();
    EXPECT_EQ(edit(CLayerPropsDlg::kIdWidth)->text().toStdString(),
              std::to_string(static_cast<int>(std::lround(place.right - place.left))))
        << "pixels are shown as pixels";
    box(CLayerPropsDlg::kIdUnits)->click();

    // A width typed with the shape kept takes the height along; from a width of 0 it cannot.
    const auto type = [&](std::uint32_t id, const char* text) {
        edit(id)->setText(text);
        Q_EMIT edit(id)->editingFinished();
        QCoreApplication::processEvents();
    };
    const float height = layer->bottom - layer->top;
    const float width = layer->right - layer->left;
    type(CLayerPropsDlg::kIdWidth, "0.4");
    EXPECT_NEAR(layer->right - layer->left, 0.4f, 1e-6);
    EXPECT_NEAR(layer->bottom - layer->top, height * 0.4f / width, 1e-5);
    type(CLayerPropsDlg::kIdWidth, "0");
    type(CLayerPropsDlg::kIdWidth, "0.5");
    EXPECT_TRUE(std::isfinite(layer->bottom));
    EXPECT_NEAR(layer->right - layer->left, 0.5f, 1e-6);

    // The picture's own size, in fractions of the view.
    props.Send(ui::kCommandMessage, CLayerPropsDlg::kIdSizeFromImage);
    EXPECT_NEAR(layer->right - layer->left, 200.0f / client.width, 1e-6);
    EXPECT_NEAR(layer->bottom - layer->top, 100.0f / client.height, 1e-6);

    // Pinning asks first; Cancel leaves the layer loose, OK lets the next click pin it.
    int answer = ui::kIdCancel;
    ui::SetMessageBoxScript([&](const ui::MessageBoxRequest&) { return answer; });
    box(CLayerPropsDlg::kIdPinned)->click();
    EXPECT_FALSE(box(CLayerPropsDlg::kIdPinned)->isChecked());
    EXPECT_EQ(view->ActiveTool(), nullptr);
    answer = ui::kIdOk;
    box(CLayerPropsDlg::kIdPinned)->click();
    EXPECT_NE(dynamic_cast<CLayerFixNeedleTool*>(view->ActiveTool()), nullptr);
    ui::SetMessageBoxScript({});
    EXPECT_EQ(layer->pinned, 0);

    props.Destroy();
    view->ReleaseLayer(layer);
    back->pop_back();
    view->UpdateBackground();
}

TEST_F(ViewEvents, TheLayerManagerListsSelectsBlinksAndMovesLayers) {
    Start();
    const ui::Size client = player->ClientRect().GetSize();
    ImageLayerList* back = nullptr;
    ImageLayerList* front = nullptr;
    view->GetDocument()->GetConversionJob()->GetResultLists(&back, &front);

    // An empty job asks for a first layer; Yes opens the image prompt.
    std::vector<std::string> asked;
    ui::SetMessageBoxScript([&](const ui::MessageBoxRequest& request) {
        asked.push_back(request.text);
        return ui::kIdYes;
    });
    QImage wide(200, 100, QImage::Format_ARGB32);
    wide.fill(0xFF20A020);
    const std::string widePath = (home.Path() / "wide.png").string();
    ASSERT_TRUE(wide.save(QString::fromStdString(widePath)));
    int prompts = 0;
    ui::SetFileDialogScript([&](const ui::FileDialogRequest&) {
        ++prompts;
        return std::optional<std::filesystem::path>(widePath);
    });
    CLayerManagerDlg manager(view, *back, *front);
    ASSERT_TRUE(manager.Create(nullptr, {0, 0, 300, 700}, 0, ui::kStylePopup | ui::kStyleVisible));
    QCoreApplication::processEvents();
    ui::DeliverPostedMessages();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(prompts, 1);
    ASSERT_EQ(back->size(), 1u);
    EXPECT_EQ(manager.Stack().Selection(), LayerStack::BackCode(0)) << "the new layer, selected";
    // Its thumbnail keeps its shape: 96 x 48 at y 24.
    QTreeWidget* list = manager.List();
    const QImage thumbnail =
        list->topLevelItem(0)->icon(0).pixmap(96, 96).toImage().convertToFormat(
            QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(thumbnail.pixel(48, 23)), 0);
    EXPECT_EQ(qAlpha(thumbnail.pixel(48, 24)), 255);
    EXPECT_EQ(qAlpha(thumbnail.pixel(48, 71)), 255);
    EXPECT_EQ(qAlpha(thumbnail.pixel(48, 72)), 0);

    // Two more: one behind, one in front; rows from the back list over the background.
    back->push_back(MakeImageLayer("C:\\pics\\second.png", wide, client));
    front->push_back(MakeImageLayer("/pics/front.png", wide, client));
    manager.SelectRow(LayerStack::kBackground);
    manager.Send(ui::kCommandMessage, CLayerManagerDlg::kCmdMoveDown);  // front to back...
    manager.Send(ui::kCommandMessage, CLayerManagerDlg::kCmdMoveUp);    // ... and back again
    const auto rows = [&] {
        std::string text;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            text += list->topLevelItem(i)->text(1).toStdString() + " ";
        }
        return text;
    };
    EXPECT_EQ(rows(), "wide.png second.png Background front.png ");
    // The background's switch cannot change.
    list->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(list->topLevelItem(2)->checkState(0), Qt::Checked);

    // Selecting a layer blinks it five times, then it shows as before.
    manager.SelectRow(LayerStack::BackCode(1));
    EXPECT_TRUE(manager.Blink().IsRunning());
    EXPECT_EQ(view->SelectedLayer(), (*back)[1].get());
    EXPECT_EQ(manager.Properties().Layer(), (*back)[1].get());
    QElapsedTimer clock;
    clock.start();
    while (manager.Blink().IsRunning() && clock.elapsed() < 3000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_GE(clock.elapsed(), 4 * LayerBlink::kIntervalMs);
    EXPECT_FALSE(manager.Blink().IsRunning());
    EXPECT_EQ((*back)[1]->visible, 1);

    // Unticked, a layer hides and the background is selected; selected, it gives that back.
    list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ((*back)[0]->visible, 0);
    EXPECT_EQ(manager.Stack().Selection(), LayerStack::kBackground);
    manager.SelectRow(LayerStack::BackCode(0));
    EXPECT_EQ(manager.Stack().Selection(), LayerStack::kBackground);
    while (manager.Blink().IsRunning() && clock.elapsed() < 6000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_EQ((*back)[0]->visible, 0);
    EXPECT_EQ(CodeOfSelected(list), LayerStack::kBackground);

    // The bar follows the selection: with the background selected nothing can be removed.
    framework::CZFToolbarWithCMDTarget& bar = manager.Bar();
    const auto disabled = [&](std::uint32_t command) {
        return (bar.GetButtonStyle(bar.CommandToIndex(command)) & framework::ZFTBS_DISABLED) != 0;
    };
    EXPECT_TRUE(disabled(CLayerManagerDlg::kCmdRemove));
    EXPECT_FALSE(disabled(CLayerManagerDlg::kCmdAdd));
    EXPECT_TRUE(disabled(CLayerManagerDlg::kCmdEditMaterial));

    // The first front layer moved up (by its button) is the last back layer, still selected;
    // removing the back layers ends on the background.
    manager.SelectRow(LayerStack::FrontCode(0));
    EXPECT_FALSE(disabled(CLayerManagerDlg::kCmdRemove));
    const framework::ToolRect up =
        bar.GetButtonRect(bar.CommandToIndex(CLayerManagerDlg::kCmdMoveUp));
    bar.OnPressAt(0, (up.left + up.right) / 2, (up.top + up.bottom) / 2);
    bar.OnReleaseAt(0, (up.left + up.right) / 2, (up.top + up.bottom) / 2);
    ui::DeliverPostedMessages();
    EXPECT_EQ(manager.Stack().Selection(), LayerStack::BackCode(2));
    EXPECT_EQ(rows(), "wide.png second.png front.png Background ");
    for (int i = 0; i < 3; ++i) {
        manager.Send(ui::kCommandMessage, CLayerManagerDlg::kCmdRemove);
    }
    EXPECT_TRUE(back->empty());
    EXPECT_EQ(manager.Stack().Selection(), LayerStack::kBackground);
    EXPECT_EQ(view->SelectedLayer(), nullptr);
    ui::SetMessageBoxScript({});
    ui::SetFileDialogScript({});
    manager.Destroy();
}

TEST_F(ViewEvents, TheLayerManagerEditsTheSelectedLayersMaterialInTheSelector) {
    Start();
    ImageLayerList* back = &WithBackLayers({"pics/green.png", "pics/other.png"});
    ImageLayerList* front = nullptr;
    view->GetDocument()->GetConversionJob()->GetResultLists(&back, &front);
    CLayerManagerDlg manager(view, *back, *front);
    ASSERT_TRUE(manager.Create(nullptr, {0, 0, 300, 700}, 0, ui::kStylePopup | ui::kStyleVisible));
    manager.SelectRow(LayerStack::BackCode(1));
    framework::CZFToolbarWithCMDTarget& bar = manager.Bar();
    EXPECT_EQ(bar.GetButtonStyle(bar.CommandToIndex(CLayerManagerDlg::kCmdEditMaterial)) &
                  framework::ZFTBS_DISABLED,
              0u);
    const auto diffuseOf = [](const ImageLayerRecord& layer) {
        MaterialDesc* desc = nullptr;
        EXPECT_EQ(ZVCreateMaterialDesc(layer.material.Get(), &desc), base::kOk);
        const ColourF diffuse = desc != nullptr ? desc->colours.diffuse : ColourF{};
        ZVFreeMaterialDesc(&desc);
        return diffuse;
    };
    const ColourF before = diffuseOf(*(*back)[0]);

    // In the selector the diffuse colour turns blue; OK gives it to the selected layer only.
    bool opened = false;
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        auto* selector = dynamic_cast<matselector::CMatSelectorMainDlg*>(&dialog);
        if (selector == nullptr) {
            return int{ui::kIdCancel};
        }
        opened = true;
        auto* colours = selector->Page(res::dlg::MatSelColoursPage);
        auto* diffuse = dynamic_cast<framework::CZFColorPickButton*>(
            colours != nullptr ? colours->GetItem(matselector::CZMColors::kIdDiffuse) : nullptr);
        if (diffuse != nullptr) {
            diffuse->PickColour(QColor(0, 0, 255));
        }
        selector->Send(ui::kCommandMessage, ui::kIdOk);
        return int{ui::kIdOk};
    });
    manager.Send(ui::kCommandMessage, CLayerManagerDlg::kCmdEditMaterial);
    ui::Dialog::SetModalScript({});
    ASSERT_TRUE(opened);
    const ColourF edited = diffuseOf(*(*back)[1]);
    EXPECT_NEAR(edited.b, 1.0f, 0.01f);
    EXPECT_NEAR(edited.r, 0.0f, 0.01f);
    EXPECT_EQ(diffuseOf(*(*back)[0]), before) << "the other layer keeps its material";
    manager.Destroy();
}

}  // namespace
}  // namespace converter

namespace converter {
namespace {

double MeanValue(const QImage& image) {
    double sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            sum += qRed(p) + qGreen(p) + qBlue(p);
        }
    }
    return sum / (3.0 * image.width() * image.height());
}

TEST_F(ViewEvents, TheToolBarShowsTheToolsAndEditsTheBrightnessOfTheProject) {
    Start();
    Ck4vConvMainFrame* frame = app.MainFrame();
    framework::CZFToolbar& bar = frame->ToolBar();
    ASSERT_TRUE(bar.IsVisible());
    const int mirror = bar.CommandToIndex(res::cmd::ConvToolAddReflection);
    ASSERT_GE(mirror, 0);

    // A tool presses its button while it runs and releases it at its end.
    player->SetReflections(true);
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvToolAddReflection));
    frame->UpdateControlBars();
    EXPECT_NE(bar.GetButtonStyle(mirror) & framework::kCheckedLook, 0u);
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvEndTool));
    frame->UpdateControlBars();
    EXPECT_EQ(bar.GetButtonStyle(mirror) & framework::kCheckedLook, 0u);
    // The paint-material button is shown only by its tool.
    EXPECT_NE(
        bar.GetButtonStyleByCommand(res::cmd::ConvToolMaterialToElement) & framework::ZFTBS_HIDDEN,
        0u);

    // The field: 2 instead of 1 brightens the scene and moves the slider.
    CTBBrightnessEdit* edit = frame->BrightnessEdit();
    ASSERT_NE(edit, nullptr);
    auto* field = qobject_cast<QLineEdit*>(edit->widget());
    auto* slider =
        qobject_cast<QAbstractSlider*>(bar.Child(res::str::ConvBrightnessSlider)->widget());
    ASSERT_NE(field, nullptr);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(field->text().toStdString(), "1");
    const int before = slider->value();
    const double dim = MeanValue(Picture());
    field->setText("2");
    edit->UpdateValue();
    EXPECT_FLOAT_EQ(view->GetDocument()->GetBrightness(), 2.0f);
    EXPECT_GT(slider->value(), before);
    EXPECT_GT(MeanValue(Picture()), dim + 5);

    // The project keeps it, and the field shows it when the project comes back.
    const std::filesystem::path project = home.Path() / "bright.rtr";
    std::string error;
    ASSERT_TRUE(view->GetDocument()->OnSaveDocument(project, &error)) << error;
    app.CloseAllDocuments();
    Open(project);
    EXPECT_FLOAT_EQ(view->GetDocument()->GetBrightness(), 2.0f);
    EXPECT_EQ(field->text().toStdString(), "2");
}

}  // namespace
}  // namespace converter

namespace converter {
namespace {

// The side panel's commands: Layers opens the layer manager as the panel's one dialog (a
// second Layers keeps it), the plain panel closes it and Hide hides the panel; each command's
// check follows. A view that comes back to the front shows the panel as it left it.
TEST_F(ViewEvents, TheSidePanelCommandsOpenCloseAndRestoreItsToolDialogs) {
    Start();
    Ck4vConvMainFrame* frame = app.MainFrame();
    CNoContainer& panel = frame->SidePanel();
    ImageLayerList* back = nullptr;
    ImageLayerList* front = nullptr;
    view->GetDocument()->GetConversionJob()->GetResultLists(&back, &front);
    QImage wide(200, 100, QImage::Format_ARGB32);
    wide.fill(0xFF20A020);
    const ui::Size client = player->ClientRect().GetSize();
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        back->push_back(MakeImageLayer(name, wide, client));
    }
    (*back)[1]->visible = 0;
    view->UpdateBackground();
    const auto checked = [&](ui::CommandId command) {
        ui::CommandUI item(command);
        view->Commands().Update(item);
        return item.check;
    };
    EXPECT_FALSE(panel.IsVisible());
    EXPECT_EQ(checked(res::cmd::ConvPanelClose), 1);

    view->Send(ui::kCommandMessage, res::cmd::ConvPanelLayers);
    ui::DeliverPostedMessages();
    auto* manager = dynamic_cast<CLayerManagerDlg*>(view->ToolDialog(res::cmd::ConvPanelLayers));
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(panel.FullDialog(), manager);
    EXPECT_TRUE(panel.IsVisible());
    EXPECT_TRUE(manager->IsVisible());
    EXPECT_GT(manager->ClientRect().Height(), 100) << "the dialog fills the panel";
    EXPECT_EQ(view->SidePanelShown(), Ck4vConvChildView::SidePanelContent::kToolDialog);
    EXPECT_EQ(checked(res::cmd::ConvPanelLayers), 1);
    EXPECT_EQ(checked(res::cmd::ConvPanelClose), 0);
    EXPECT_EQ(checked(res::cmd::ConvPanelOptions), 0);
    view->Send(ui::kCommandMessage, res::cmd::ConvPanelLayers);
    EXPECT_EQ(view->ToolDialog(res::cmd::ConvPanelLayers), manager) << "the open one stays";

    // The selected layer's place in the control's list: the back list from its last layer.
    const auto settled = [&] {
        QElapsedTimer clock;
        clock.start();
        while (manager->Blink().IsRunning() && clock.elapsed() < 3000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return view->SelectedPlayerLayer();
    };
    manager->SelectRow(LayerStack::BackCode(0));
    EXPECT_EQ(view->SelectedLayer(), (*back)[0].get());
    EXPECT_EQ(settled(), std::optional<std::size_t>(1))
        << "the first back layer is drawn last of the back list, the hidden one not at all";
    manager->SelectRow(LayerStack::BackCode(2));
    EXPECT_EQ(settled(), std::optional<std::size_t>(0));
    EXPECT_EQ(player->Layers().size(), 2u);
    manager->SelectRow(LayerStack::kBackground);
    EXPECT_EQ(settled(), std::nullopt);

    // Hide, then the plain panel: the dialog closes with the first.
    view->Send(ui::kCommandMessage, res::cmd::ConvPanelClose);
    EXPECT_EQ(view->ToolDialog(res::cmd::ConvPanelLayers), nullptr);
    EXPECT_EQ(panel.FullDialog(), nullptr);
    EXPECT_FALSE(panel.IsVisible());
    EXPECT_EQ(view->SelectedLayer(), nullptr) << "the closed manager let go of its layer";
    view->Send(ui::kCommandMessage, res::cmd::ConvPanelOptions);
    EXPECT_TRUE(panel.IsVisible());
    EXPECT_EQ(checked(res::cmd::ConvPanelOptions), 1);
    EXPECT_EQ(checked(res::cmd::ConvPanelLayers), 0);

    // Another tool dialog in the panel (as another view's would be) gives way when this view
    // comes back with its plain panel.
    view->Send(ui::kCommandMessage, res::cmd::ConvPanelLayers);
    ASSERT_NE(view->ToolDialog(res::cmd::ConvPanelLayers), nullptr);
    view->Send(ui::kCommandMessage, res::cmd::ConvPanelClose);
    view->OnActivateView(true, view, nullptr);
    EXPECT_FALSE(panel.IsVisible()) << "the view left its panel hidden";
    view->Send(ui::kCommandMessage, res::cmd::ConvPanelOptions);
    auto foreign = std::make_unique<ui::Window>();
    ASSERT_TRUE(foreign->Create(frame, {0, 0, 10, 10}, 0, ui::kStyleChild));
    const ui::WindowRef other = panel.SetFullDialog(std::move(foreign));
    view->OnActivateView(true, view, nullptr);
    EXPECT_FALSE(other) << "the view's plain panel replaced the other dialog";
    EXPECT_TRUE(panel.IsVisible());
    back->clear();
}

}  // namespace
}  // namespace converter

namespace converter {
namespace {

int MagentaPixels(const QImage& image) {
    return PixelsWhere(
        image, [](QRgb p) { return qRed(p) > qGreen(p) + 60 && qBlue(p) > qGreen(p) + 60; });
}

// A tree on a magenta ground, the ground to be keyed out; its path.
std::string WriteKeyedTree(const TestHome& home) {
    QImage tree(64, 128, QImage::Format_ARGB32);
    tree.fill(0xFFFF00FF);
    QPainter(&tree).fillRect(16, 16, 32, 96, QColor(0x20, 0xC0, 0x20));
    const std::string path = (home.Path() / "tree.png").string();
    EXPECT_TRUE(tree.save(QString::fromStdString(path)));
    return path;
}

// The camera that looks over the courtyard at a backdrop standing behind it.
// A point of the floor right of the objects; how low the floor reaches depends on the view's
// shape, so the walk goes up from three quarters of the height to the first hit.
ui::Point PointOnTheFloor(CPlayerControl& player, PickRecord& pick) {
    const ui::Size client = player.ClientRect().GetSize();
    ui::Point onFloor{client.width * 3 / 4, client.height * 3 / 4};
    for (; onFloor.y > client.height / 2 && !pick.valid; onFloor.y -= 4) {
        pick = player.Pick(onFloor);
        ZVReleaseMaterial(&pick.material);
    }
    onFloor.y += 4;
    return onFloor;
}

CameraRecord LookAtTheGarden(CPlayerControl& player) {
    CameraRecord camera = player.GetCamera();
    camera.eye = {0, -12, 3};
    camera.target = {0, 0, 1};
    camera.up = {0, 0, 1};
    player.SetCamera(camera);
    return camera;
}

// The backdrop panel on a scene whose one backdrop, the picture, stands behind the courtyard.
CBackDropDlg* OpenPanelOnOneBackdrop(Ck4vConvChildView& view, CPlayerControl& player,
                                     const std::string& picture) {
    Ck4vConvDoc* document = view.GetDocument();
    const CameraRecord camera = LookAtTheGarden(player);
    document->AddBackDrop(
        CreateBackDropAt(*document, {0, 4, 0}, camera.eye, camera.target, picture, 16.0f));
    view.Send(ui::kCommandMessage, res::cmd::ConvPanelBackDrops);
    ui::DeliverPostedMessages();
    return dynamic_cast<CBackDropDlg*>(view.ToolDialog(res::cmd::ConvPanelBackDrops));
}

// The backdrop panel: a scene without backdrops asks for a first one; the key colour with the
// tolerance it was stored with cuts the picture's surround out; a background that is no picture
// cannot be projected; the position tool moves the backdrop to a click, facing the camera, and
// whichever way the tool ends the backdrop shows again; deleting ends the tool on it.
TEST_F(ViewEvents, TheBackdropPanelKeysProjectsMovesAndDeletesBackdrops) {
    Start();
    const CameraRecord camera = LookAtTheGarden(*player);
    const std::string picture = WriteKeyedTree(home);
    std::vector<std::uint32_t> asked;
    int answer = ui::kIdYes;
    ui::SetMessageBoxScript([&](const ui::MessageBoxRequest& request) {
        asked.push_back(request.helpId);
        return answer;
    });
    ui::SetFileDialogScript([&](const ui::FileDialogRequest&) {
        return std::optional<std::filesystem::path>(picture);
    });

    view->Send(ui::kCommandMessage, res::cmd::ConvPanelBackDrops);
    ui::DeliverPostedMessages();
    auto* panel = dynamic_cast<CBackDropDlg*>(view->ToolDialog(res::cmd::ConvPanelBackDrops));
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(asked, std::vector<std::uint32_t>{res::str::ConvBackDropAskFirst});
    Ck4vConvDoc* document = view->GetDocument();
    ASSERT_EQ(document->GetBackDropCount(), 1u);
    ASSERT_EQ(panel->SelectedIndex(), 0);
    CBackDrop* backdrop = panel->SelectedBackDrop();
    ui::SendMessage(view, kViewRebuildScene);
    const QImage standing = Picture();
    EXPECT_GT(GreenPixels(standing), 100);
    EXPECT_GT(MagentaPixels(standing), 100) << "the surround shows before it is keyed";

    // The key and its tolerance as stored reach the controls; ticking the key cuts it out.
    backdrop->Placement().keyColour = 0xFFFF00FF;
    backdrop->Placement().keyTolerance = 0x00203040;
    panel->SelectBackDrop(0);
    EXPECT_EQ(panel->ItemText(CBackDropDlg::kIdToleranceRed), "32");
    EXPECT_EQ(panel->ItemText(CBackDropDlg::kIdToleranceBlue), "64");
    const auto click = [&](std::uint32_t id) {
        auto* button = qobject_cast<QAbstractButton*>(panel->ItemWidget(id));
        ASSERT_NE(button, nullptr);
        button->click();
        ui::DeliverPostedMessages();
    };
    click(CBackDropDlg::kIdColourKey);
    EXPECT_EQ(backdrop->Placement().colourKeyOn, 1);
    const std::uint32_t tolerance = backdrop->Placement().keyTolerance;  // a packed field
    EXPECT_EQ(tolerance, 0x00203040u) << "the tolerance kept";
    const QImage keyed = Picture();
    EXPECT_EQ(MagentaPixels(keyed), 0) << "the key cuts the surround out";
    EXPECT_GT(GreenPixels(keyed), 100);

    // The plain colour background cannot be projected: message 1153, and the box unticks.
    asked.clear();
    click(CBackDropDlg::kIdProjected);
    EXPECT_EQ(asked, std::vector<std::uint32_t>{res::str::ConvBackgroundNotProjectable});
    EXPECT_EQ(backdrop->Placement().projected, 0);
    EXPECT_FALSE(
        qobject_cast<QAbstractButton*>(panel->ItemWidget(CBackDropDlg::kIdProjected))->isChecked());

    // The position tool hides the backdrop until its click, which moves it there.
    const auto startTool = [&] {
        answer = ui::kIdOk;
        click(CBackDropDlg::kIdPositionTool);
        ASSERT_NE(dynamic_cast<CBackDropPosTool*>(view->ActiveTool()), nullptr);
        EXPECT_TRUE(document->BackDropObjects().empty()) << "hidden while the tool runs";
    };
    startTool();
    // A click on no element is refused: the tool waits, and the backdrop stays hidden.
    view->OnButtonDown({1, 1}, PickRecord{});
    view->OnButtonUp({1, 1}, PickRecord{}, false);
    EXPECT_NE(dynamic_cast<CBackDropPosTool*>(view->ActiveTool()), nullptr);
    EXPECT_TRUE(document->BackDropObjects().empty());
    PickRecord pick;
    const ui::Point onFloor = PointOnTheFloor(*player, pick);
    ASSERT_TRUE(pick.valid);
    view->OnButtonDown(onFloor, pick);
    view->OnButtonUp(onFloor, pick, false);
    EXPECT_EQ(view->ActiveTool(), nullptr) << "one click, then the tool ends";
    EXPECT_EQ(document->BackDropObjects().size(), 1u);
    EXPECT_NEAR(backdrop->Placement().x, pick.hitPoint.x, 1e-4);
    EXPECT_NEAR(backdrop->Placement().y, pick.hitPoint.y, 1e-4);
    const float facing =
        std::atan2(camera.eye.y - camera.target.y, camera.eye.x - camera.target.x) + 1.5707964f;
    EXPECT_NEAR(backdrop->Placement().rotationZ, facing, 1e-4);
    EXPECT_EQ(panel->ItemText(CBackDropDlg::kIdX).substr(0, 3),
              QString::number(pick.hitPoint.x, 'f', 3).toStdString().substr(0, 3));

    // The lean's slider spans lying face up to face down, and the sheet follows it.
    auto* lean =
        qobject_cast<QAbstractSlider*>(panel->ItemWidget(CBackDropDlg::kIdRotationXSlider));
    ASSERT_NE(lean, nullptr);
    const QImage upright = Picture();
    for (auto [position, radians] :
         {std::pair{lean->maximum(), 1.5707964f}, std::pair{lean->minimum(), -1.5707964f},
          std::pair{(lean->maximum() + 1) / 2, 0.0f}}) {
        lean->setValue(position);
        ui::DeliverPostedMessages();
        EXPECT_NEAR(backdrop->Placement().rotationX, radians, 1e-3) << position;
        if (radians > 0) {
            EXPECT_GT(DifferingShare(upright, Picture(), 16), 0.001) << "the sheet leans";
        }
    }

    // A billboard turns itself: its own turn is 0; no longer one, it faces the camera again.
    click(CBackDropDlg::kIdBillboard);
    EXPECT_EQ(backdrop->Placement().billboard, 1);
    // Read by value: the placement is a packed record, so its floats may sit unaligned.
    const float billboardTurn = backdrop->Placement().rotationZ;
    EXPECT_EQ(billboardTurn, 0.0f);
    click(CBackDropDlg::kIdBillboard);
    EXPECT_NEAR(backdrop->Placement().rotationZ, facing, 1e-4);

    // Ended another way, the tool shows the backdrop again.
    startTool();
    view->EndActiveTool();
    EXPECT_EQ(document->BackDropObjects().size(), 1u);

    // Deleting while the tool moves it ends the tool first.
    startTool();
    click(CBackDropDlg::kIdDelete);
    EXPECT_EQ(view->ActiveTool(), nullptr);
    EXPECT_EQ(document->GetBackDropCount(), 0u);
    EXPECT_EQ(panel->SelectedIndex(), -1);
    view->OnButtonDown(onFloor, pick);
    view->OnButtonUp(onFloor, pick, false);
    // Without a backdrop only the list is usable; its last entry adds one.
    EXPECT_FALSE(panel->ItemWidget(CBackDropDlg::kIdX)->isEnabled());
    EXPECT_FALSE(panel->ItemWidget(CBackDropDlg::kIdDelete)->isEnabled());
    auto* list = qobject_cast<QComboBox*>(panel->ItemWidget(CBackDropDlg::kIdIndex));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->isEnabled());
    list->setCurrentIndex(list->count() - 1);
    Q_EMIT list->activated(list->count() - 1);
    ui::DeliverPostedMessages();
    EXPECT_EQ(document->GetBackDropCount(), 1u);
    EXPECT_EQ(panel->SelectedIndex(), 0);
    EXPECT_TRUE(panel->ItemWidget(CBackDropDlg::kIdDelete)->isEnabled());
    ui::SetMessageBoxScript({});
    ui::SetFileDialogScript({});
}

}  // namespace
}  // namespace converter

namespace converter {
namespace {

// The background dialog: every kind shows in its preview at once; a first picture can be
// chosen for an empty place, a cancelled prompt adds no picture to a series, and removing the
// series' last picture asks for none. Cancel keeps the document's background, OK hands the
// copy to the document and the view.
TEST_F(ViewEvents, TheBackgroundDialogPreviewsEachKindAndTakesPicturesOnlyWhenChosen) {
    Start();
    QImage orange(32, 32, QImage::Format_RGB32);
    orange.fill(qRgb(250, 130, 10));
    const std::string picture = (home.Path() / "orange.png").string();
    ASSERT_TRUE(orange.save(QString::fromStdString(picture)));
    std::optional<std::filesystem::path> chosen;
    int prompts = 0;
    ui::SetFileDialogScript([&](const ui::FileDialogRequest&) {
        ++prompts;
        return chosen;
    });
    const QImage shownBefore = Picture();
    std::function<void(CdlgBackgroundProps&)> steps;
    int button = ui::kIdCancel;
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        auto& background = dynamic_cast<CdlgBackgroundProps&>(dialog);
        steps(background);
        qobject_cast<QAbstractButton*>(dialog.ItemWidget(button))->click();
        return static_cast<int>(ui::kIdCancel);
    });
    // The kinds 0 to 5 and the places of a series stand in the lists in their order.
    const auto choose = [](CdlgBackgroundProps& dialog, std::uint32_t id, int index) {
        auto* combo = qobject_cast<QComboBox*>(dialog.ItemWidget(id));
        ASSERT_NE(combo, nullptr);
        ASSERT_LT(index, combo->count()) << "no entry " << index << " in " << id;
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
    };
    const auto preview = [](CdlgBackgroundProps& dialog) {
        return dialog.Preview()->RenderBackgroundToImage({64, 64});
    };
    const auto press = [](CdlgBackgroundProps& dialog, std::uint32_t id) {
        qobject_cast<QAbstractButton*>(dialog.ItemWidget(id))->click();
    };

    steps = [&](CdlgBackgroundProps& dialog) {
        ASSERT_NE(dialog.Preview(), nullptr);
        // Colour, sky and ground, sky box: each kind shows itself at once.
        std::vector<QImage> kinds;
        for (std::uint32_t kind : {0u, 1u, 5u}) {
            choose(dialog, CdlgBackgroundProps::kIdKind, kind);
            EXPECT_EQ(dialog.Record().kind, kind);
            kinds.push_back(preview(dialog));
        }
        EXPECT_GT(DifferingShare(kinds[0], kinds[1], 16), 0.2) << "sky and ground differ";
        // A picture kind takes a first picture for its empty place.
        choose(dialog, CdlgBackgroundProps::kIdKind, 2);
        EXPECT_TRUE(dialog.GetItem(CdlgBackgroundProps::kIdChoosePicture)->IsEnabled());
        EXPECT_FALSE(dialog.GetItem(CdlgBackgroundProps::kIdRemovePicture)->IsEnabled());
        chosen = picture;
        press(dialog, CdlgBackgroundProps::kIdChoosePicture);
        ASSERT_FALSE(dialog.Record().images.empty());
        EXPECT_NE(dialog.Record().images[0], nullptr);
        const QRgb middle = preview(dialog).pixel(32, 32);
        EXPECT_GT(qRed(middle), qBlue(middle) + 100) << "the orange picture shows";
        EXPECT_TRUE(dialog.GetItem(CdlgBackgroundProps::kIdRemovePicture)->IsEnabled());
        // A file that is no picture is refused with its reason; the place keeps its picture.
        const std::string notes = (home.Path() / "notes.png").string();
        std::ofstream(notes) << "no picture";
        std::vector<std::string> said;
        ui::SetMessageBoxScript([&](const ui::MessageBoxRequest& request) {
            said.push_back(request.text);
            return ui::kIdOk;
        });
        chosen = notes;
        press(dialog, CdlgBackgroundProps::kIdChoosePicture);
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find(notes), std::string::npos) << said[0];
        const QRgb kept = preview(dialog).pixel(32, 32);
        EXPECT_GT(qRed(kept), qBlue(kept) + 100) << "the orange picture stays";
        ui::SetMessageBoxScript({});
        // The angle a picture spans is typed in degrees and kept within 5 to 175 of them.
        auto* spanEdit =
            qobject_cast<QLineEdit*>(dialog.ItemWidget(CdlgBackgroundProps::kIdValue0));
        ASSERT_NE(spanEdit, nullptr);
        for (auto [typed, radians] : {std::pair{"90", 1.5707964f}, std::pair{"200", 3.0543263f},
                                      std::pair{"1", 0.0872665f}}) {
            spanEdit->setText(typed);
            Q_EMIT spanEdit->editingFinished();
            ui::DeliverPostedMessages();
            EXPECT_NEAR(dialog.Record().angle, radians, 1e-4) << typed;
        }
        choose(dialog, CdlgBackgroundProps::kIdKind, 3);
        const QRgb sphere = preview(dialog).pixel(32, 32);
        EXPECT_GT(qRed(sphere), qBlue(sphere) + 100) << "the sphere wears the picture";

        // Pictures around the scene: the add entry with a cancelled prompt adds nothing.
        choose(dialog, CdlgBackgroundProps::kIdKind, 4);
        ASSERT_EQ(dialog.SeriesCount(), 1);
        chosen.reset();
        prompts = 0;
        choose(dialog, CdlgBackgroundProps::kIdSlot, 1);
        EXPECT_EQ(prompts, 1);
        EXPECT_EQ(dialog.SeriesCount(), 1);
        EXPECT_EQ(dialog.Record().images.size(), 1u);
        chosen = picture;
        choose(dialog, CdlgBackgroundProps::kIdSlot, 1);
        EXPECT_EQ(dialog.SeriesCount(), 2);
        EXPECT_EQ(dialog.Record().images.size(), 2u);
        // Removing the series' pictures asks for no new one.
        prompts = 0;
        choose(dialog, CdlgBackgroundProps::kIdSlot, 0);
        press(dialog, CdlgBackgroundProps::kIdRemovePicture);
        press(dialog, CdlgBackgroundProps::kIdRemovePicture);
        EXPECT_EQ(prompts, 0);
        EXPECT_EQ(dialog.SeriesCount(), 0);
        choose(dialog, CdlgBackgroundProps::kIdKind, 2);
    };
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvBackgroundProps));
    Ck4vConvDoc* document = view->GetDocument();
    EXPECT_TRUE(document->GetBackgroundSettings() == nullptr ||
                document->GetBackgroundSettings()->kind != 2)
        << "Cancel keeps the background";
    EXPECT_LT(DifferingShare(shownBefore, Picture(), 8), 0.001);

    // OK: the picture becomes the scene's background; a picture starts without an angle.
    button = ui::kIdOk;
    steps = [&](CdlgBackgroundProps& dialog) {
        choose(dialog, CdlgBackgroundProps::kIdKind, 2);
        chosen = picture;
        press(dialog, CdlgBackgroundProps::kIdChoosePicture);
        EXPECT_EQ(dialog.Record().verticalFieldOfView, 0.0f);
        EXPECT_TRUE(
            qobject_cast<QAbstractButton*>(dialog.ItemWidget(CdlgBackgroundProps::kIdAngleOff))
                ->isChecked());
    };
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvBackgroundProps));
    ASSERT_NE(document->GetBackgroundSettings(), nullptr);
    EXPECT_EQ(document->GetBackgroundSettings()->kind, 2u);
    EXPECT_TRUE(view->IsBackgroundProjectable());
    const QImage shownAfter = Picture();
    const QRgb corner = shownAfter.pixel(4, 4);
    EXPECT_GT(qRed(corner), qBlue(corner) + 100) << "the view shows the picture behind the scene";

    // The picture background can be projected onto a backdrop, which then shows it.
    QImage sheet(64, 64, QImage::Format_RGB32);
    sheet.fill(qRgb(20, 20, 230));
    const std::string sheetPath = (home.Path() / "sheet.png").string();
    ASSERT_TRUE(sheet.save(QString::fromStdString(sheetPath)));
    chosen = sheetPath;
    std::vector<std::uint32_t> asked;
    ui::SetMessageBoxScript([&](const ui::MessageBoxRequest& request) {
        asked.push_back(request.helpId);
        return ui::kIdYes;
    });
    view->Send(ui::kCommandMessage, res::cmd::ConvPanelBackDrops);
    ui::DeliverPostedMessages();
    auto* panel = dynamic_cast<CBackDropDlg*>(view->ToolDialog(res::cmd::ConvPanelBackDrops));
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(document->GetBackDropCount(), 1u);
    const auto bluePixels = [](const QImage& image) {
        return PixelsWhere(image, [](QRgb p) { return qBlue(p) > qRed(p) + 80; });
    };
    ui::SendMessage(view, kViewRebuildScene);
    ASSERT_GT(bluePixels(Picture()), 100) << "the blue sheet stands in the scene";
    asked.clear();
    qobject_cast<QAbstractButton*>(panel->ItemWidget(CBackDropDlg::kIdProjected))->click();
    ui::DeliverPostedMessages();
    EXPECT_TRUE(asked.empty()) << "a picture background can be projected";
    EXPECT_EQ(document->GetBackDrop(0)->Placement().projected, 1);
    // Projected, the sheet takes neither a key nor its picture's shape; its height is free.
    EXPECT_EQ(document->GetBackDrop(0)->Placement().colourKeyOn, 0);
    EXPECT_EQ(document->GetBackDrop(0)->Placement().keepAspect, 0);
    EXPECT_FALSE(panel->ItemWidget(CBackDropDlg::kIdColourKey)->isEnabled());
    EXPECT_FALSE(panel->ItemWidget(CBackDropDlg::kIdKeepAspect)->isEnabled());
    EXPECT_TRUE(panel->ItemWidget(CBackDropDlg::kIdHeight)->isEnabled());
    EXPECT_EQ(bluePixels(Picture()), 0) << "the sheet shows the background now";
    ui::Dialog::SetModalScript({});
    ui::SetFileDialogScript({});
    ui::SetMessageBoxScript({});
}

}  // namespace
}  // namespace converter

namespace converter {
namespace {

// The dialog edits a copy of the background that holds its own references, the main picture's
// included: neither Cancel nor OK takes one from the pictures the document holds.
TEST_F(ViewEvents, TheBackgroundDialogsCopyHoldsItsOwnReferences) {
    Start();
    const image::Bitmap sky(8, 8, 0xFF3080F0);
    const zoruvis::zvhTextureWrapper main(sky, nullptr);
    const zoruvis::zvhTextureWrapper side(sky, nullptr);
    ASSERT_TRUE(main.IsValid() && side.IsValid());
    BackgroundSettings background;
    background.kind = 2;
    background.mainTexture = main.Get();
    background.images.push_back(side.Get());
    Ck4vConvDoc* document = view->GetDocument();
    document->SetBackgroundSettings(&background);
    view->UpdateBackground();  // the control holds the background it shows
    const std::int32_t mainHeld = main.Get()->refCount();
    const std::int32_t sideHeld = side.Get()->refCount();
    for (int button : {ui::kIdCancel, ui::kIdOk, ui::kIdCancel}) {
        ui::Dialog::SetModalScript([button](ui::Dialog& dialog) {
            qobject_cast<QAbstractButton*>(dialog.ItemWidget(button))->click();
            return button;
        });
        ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvBackgroundProps));
        EXPECT_EQ(main.Get()->refCount(), mainHeld) << button;
        EXPECT_EQ(side.Get()->refCount(), sideHeld) << button;
    }
    ui::Dialog::SetModalScript({});
}

// The background dialog's values: each slider moves with its edit, and a kind shows only the
// values (and sliders) it uses, in its units and ranges. The tiled projections through the view
// hold their angle to 5..175 degrees; the fitted one takes any angle of the turn. The picture
// prompt opens in the program's folder of background pictures, and a picture the background
// already holds is named with its path.
TEST_F(ViewEvents, TheBackgroundDialogsSlidersAndRangesFollowTheKind) {
    Start();
    QImage orange(16, 16, QImage::Format_RGB32);
    orange.fill(qRgb(250, 130, 10));
    const std::string picture = (home.Path() / "orange.png").string();
    ASSERT_TRUE(orange.save(QString::fromStdString(picture)));
    std::vector<ui::FileDialogRequest> prompts;
    ui::SetFileDialogScript([&](const ui::FileDialogRequest& request) {
        prompts.push_back(request);
        return std::optional<std::filesystem::path>(picture);
    });
    std::function<void(CdlgBackgroundProps&)> steps;
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        steps(dynamic_cast<CdlgBackgroundProps&>(dialog));
        qobject_cast<QAbstractButton*>(dialog.ItemWidget(ui::kIdOk))->click();
        return static_cast<int>(ui::kIdOk);
    });
    using Dialog = CdlgBackgroundProps;
    const auto chooseKind = [](Dialog& dialog, int index) {
        auto* combo = qobject_cast<QComboBox*>(dialog.ItemWidget(Dialog::kIdKind));
        ASSERT_LT(index, combo->count());
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
    };
    const auto slider = [](Dialog& dialog, std::uint32_t id) {
        return qobject_cast<QAbstractSlider*>(dialog.ItemWidget(id));
    };
    const auto type = [](Dialog& dialog, std::uint32_t id, const char* text) {
        auto* edit = qobject_cast<QLineEdit*>(dialog.ItemWidget(id));
        edit->setText(text);
        Q_EMIT edit->editingFinished();
        ui::DeliverPostedMessages();
    };
    const std::uint32_t sliders[] = {Dialog::kIdSlider0, Dialog::kIdSlider1, Dialog::kIdSlider2,
                                     Dialog::kIdSlider3};

    steps = [&](Dialog& dialog) {
        for (std::uint32_t id : sliders) {
            ASSERT_NE(slider(dialog, id), nullptr) << id;
        }
        // Which sliders each kind shows, by its place in the kind list.
        struct Shown {
            int kindIndex;
            std::array<bool, 4> shown;
        };
        const Shown kinds[] = {{0, {false, false, false, false}}, {1, {true, false, false, false}},
                               {3, {true, false, true, false}},   {4, {true, true, true, false}},
                               {5, {true, false, true, false}},   {8, {true, false, true, false}}};
        for (const Shown& row : kinds) {
            chooseKind(dialog, row.kindIndex);
            for (std::size_t i = 0; i < 4; ++i) {
                EXPECT_EQ(!slider(dialog, sliders[i])->isHidden(), row.shown[i])
                    << "kind " << row.kindIndex << ", slider " << sliders[i];
            }
        }

        // Sky and ground: the horizon's slider spans -0.95 .. 0.95 and follows its edit.
        chooseKind(dialog, 1);
        slider(dialog, Dialog::kIdSlider0)->setValue(slider(dialog, Dialog::kIdSlider0)->maximum());
        EXPECT_NEAR(dialog.Record().heightFactor, 0.95f, 1e-5);
        slider(dialog, Dialog::kIdSlider0)->setValue(0);
        EXPECT_NEAR(dialog.Record().heightFactor, -0.95f, 1e-5);
        type(dialog, Dialog::kIdValue0, "0");
        EXPECT_EQ(slider(dialog, Dialog::kIdSlider0)->value(),
                  (slider(dialog, Dialog::kIdSlider0)->maximum() + 1) / 2);
        // A sphere's tilt takes the full turn: the slider's middle is half of it.
        chooseKind(dialog, 3);
        auto* tilt = slider(dialog, Dialog::kIdSlider2);
        tilt->setValue(tilt->maximum() / 2);
        EXPECT_NEAR(dialog.Record().rotationAngle, 3.1415927f, 1e-2);

        // Through the view: the angle in use, typed as 200 degrees.
        qobject_cast<QAbstractButton*>(dialog.ItemWidget(Dialog::kIdAngleOff))->setChecked(false);
        struct Angle {
            int kindIndex;
            std::uint8_t tiled;
            float radians;
        };
        for (const Angle& row : {Angle{8, 0, 3.4906585f}, Angle{9, 1, 3.0543263f},
                                 Angle{10, 1, 3.0543263f}, Angle{8, 0, 3.4906585f}}) {
            chooseKind(dialog, row.kindIndex);
            EXPECT_EQ(dialog.Record().stretched, row.tiled) << row.kindIndex;
            ASSERT_FALSE(qobject_cast<QAbstractButton*>(dialog.ItemWidget(Dialog::kIdAngleOff))
                             ->isChecked());
            type(dialog, Dialog::kIdValue2, "200");
            EXPECT_NEAR(dialog.Record().verticalFieldOfView, row.radians, 1e-4) << row.kindIndex;
        }

        // A picture is asked for in the folder of background pictures.
        chooseKind(dialog, 2);
        qobject_cast<QAbstractButton*>(dialog.ItemWidget(Dialog::kIdChoosePicture))->click();
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0].initialFolder, app.GetModuleFolder() / "Backgrounds");
        EXPECT_EQ(prompts[0].defaultExtension, "pan");
        EXPECT_EQ(dialog.ItemWidget(Dialog::kIdSlotName)->property("text").toString(),
                  "orange.png");
    };
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvBackgroundProps));
    ASSERT_NE(view->GetDocument()->GetBackgroundSettings(), nullptr);
    ASSERT_EQ(view->GetDocument()->GetBackgroundSettings()->kind, 2u);

    // Opened again, the background's picture is named by its file and shown with its path.
    steps = [&](Dialog& dialog) {
        EXPECT_EQ(dialog.ItemWidget(Dialog::kIdSlotName)->property("text").toString().toStdString(),
                  "orange  (" + picture + ")");
    };
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvBackgroundProps));
    ui::Dialog::SetModalScript({});
    ui::SetFileDialogScript({});
}

}  // namespace
}  // namespace converter

namespace converter {
namespace {

// What the backdrop panel changed is kept in the project, and a backdrop whose picture the
// project holds re-keys from that copy after the picture's file is gone.
TEST_F(ViewEvents, ABackdropSavedKeyedReKeysFromTheProjectsCopyOfItsPicture) {
    Start();
    const std::filesystem::path picture = WriteKeyedTree(home);
    Ck4vConvDoc* document = view->GetDocument();
    const CameraRecord camera = LookAtTheGarden(*player);
    document->AddBackDrop(
        CreateBackDropAt(*document, {0, 4, 0}, camera.eye, camera.target, picture.string(), 16.0f));
    document->GetBackDrop(0)->Placement().keyColour = 0xFFFF00FF;
    ui::SetMessageBoxScript([](const ui::MessageBoxRequest&) { return ui::kIdOk; });
    view->Send(ui::kCommandMessage, res::cmd::ConvPanelBackDrops);
    ui::DeliverPostedMessages();
    auto* panel = dynamic_cast<CBackDropDlg*>(view->ToolDialog(res::cmd::ConvPanelBackDrops));
    ASSERT_NE(panel, nullptr);
    const auto click = [&](CBackDropDlg& dialog, std::uint32_t id) {
        qobject_cast<QAbstractButton*>(dialog.ItemWidget(id))->click();
        ui::DeliverPostedMessages();
    };
    click(*panel, CBackDropDlg::kIdColourKey);
    ASSERT_EQ(MagentaPixels(Picture()), 0);
    // Moved by the panel's position tool to a point of the floor, facing the camera.
    click(*panel, CBackDropDlg::kIdPositionTool);
    PickRecord pick;
    const ui::Point onFloor = PointOnTheFloor(*player, pick);
    ASSERT_TRUE(pick.valid);
    view->OnButtonDown(onFloor, pick);
    view->OnButtonUp(onFloor, pick, false);
    const BackDropPlacement moved = document->GetBackDrop(0)->Placement();
    ASSERT_NEAR(moved.x, pick.hitPoint.x, 1e-4);
    view->StoreViewState();
    const std::filesystem::path project = home.Path() / "garden.rtr";
    std::string error;
    ASSERT_TRUE(document->OnSaveDocument(project, &error)) << error;
    app.CloseAllDocuments();
    std::filesystem::remove(picture);

    Open(project);
    document = view->GetDocument();
    ASSERT_EQ(document->GetBackDropCount(), 1u);
    EXPECT_EQ(document->GetBackDrop(0)->Placement().colourKeyOn, 1);
    // The placement record is packed: its fields are copied, never referred to.
    const auto spot = [](const BackDropPlacement& placement) {
        return std::array<float, 4>{placement.x, placement.y, placement.z, placement.rotationZ};
    };
    const std::array<float, 4> kept = spot(moved);
    const std::array<float, 4> reopened = spot(document->GetBackDrop(0)->Placement());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_NEAR(reopened[i], kept[i], 1e-4) << "x, y, z, turn: " << i;
    }
    view->Send(ui::kCommandMessage, res::cmd::ConvPanelBackDrops);
    ui::DeliverPostedMessages();
    panel = dynamic_cast<CBackDropDlg*>(view->ToolDialog(res::cmd::ConvPanelBackDrops));
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->SelectedIndex(), 0);
    EXPECT_EQ(MagentaPixels(Picture()), 0) << "reopened keyed";
    click(*panel, CBackDropDlg::kIdColourKey);
    EXPECT_EQ(document->GetBackDrop(0)->Placement().colourKeyOn, 0);
    EXPECT_TRUE(document->GetBackDrop(0)->HasImage());
    EXPECT_GT(MagentaPixels(Picture()), 100) << "unkeyed from the project's own picture";
    ui::SetMessageBoxScript({});
}

}  // namespace
}  // namespace converter

namespace converter {
namespace {

// A backdrop added where the middle of the view hits nothing stands on the line of sight in
// front of the camera, also in a scene without objects to measure the distance by.
TEST_F(ViewEvents, ABackdropAddedWhereNothingIsHitStandsInFrontOfTheCamera) {
    Start();
    view->GetDocument()->GetConversionJob()->GetObjectSet().Clear();
    view->RebuildShownObjects();
    CameraRecord camera = player->GetCamera();
    camera.eye = {0, 0, 50};
    camera.target = {0, 10, 50};
    camera.up = {0, 0, 1};
    player->SetCamera(camera);
    ASSERT_TRUE(view->AddBackDropAtViewCentre(WriteKeyedTree(home)));
    Ck4vConvDoc* document = view->GetDocument();
    ASSERT_EQ(document->GetBackDropCount(), 1u);
    const BackDropPlacement placed = document->GetBackDrop(0)->Placement();
    for (float v : {placed.x, placed.y, placed.z, placed.width}) {
        EXPECT_TRUE(std::isfinite(v));
    }
    EXPECT_NEAR(placed.x, 0.0f, 1e-4);
    EXPECT_GT(placed.y, 0.0f) << "in front of the eye";
}

// The backdrop panel's picture button puts another picture on the selected backdrop; a file
// that is no picture is refused with the reason, and the backdrop keeps the picture it has.
TEST_F(ViewEvents, TheBackdropPanelReplacesThePictureAndRefusesAnUnreadableOne) {
    Start();
    CBackDropDlg* panel = OpenPanelOnOneBackdrop(*view, *player, WriteKeyedTree(home));
    ASSERT_NE(panel, nullptr);
    CBackDrop* backdrop = panel->SelectedBackDrop();
    ASSERT_NE(backdrop, nullptr);
    QImage blue(32, 32, QImage::Format_RGB32);
    blue.fill(qRgb(20, 20, 230));
    const std::string sheet = (home.Path() / "sheet.png").string();
    ASSERT_TRUE(blue.save(QString::fromStdString(sheet)));
    const std::string notes = (home.Path() / "notes.png").string();
    std::ofstream(notes) << "no picture";
    std::string chosen = sheet;
    ui::SetFileDialogScript(
        [&](const ui::FileDialogRequest&) { return std::optional<std::filesystem::path>(chosen); });
    std::vector<std::string> said;
    ui::SetMessageBoxScript([&](const ui::MessageBoxRequest& request) {
        said.push_back(request.text);
        return ui::kIdOk;
    });
    const auto replace = [&] {
        qobject_cast<QAbstractButton*>(panel->ItemWidget(CBackDropDlg::kIdReplaceImage))->click();
        ui::DeliverPostedMessages();
    };
    const auto bluePixels = [](const QImage& image) {
        return PixelsWhere(image, [](QRgb p) { return qBlue(p) > qRed(p) + 80; });
    };

    ASSERT_FLOAT_EQ(backdrop->Placement().height, 2 * backdrop->Placement().width);
    replace();
    EXPECT_TRUE(said.empty());
    EXPECT_EQ(backdrop->GetFileName(), sheet);
    // The square picture makes the sheet square, and the panel shows its height.
    EXPECT_FLOAT_EQ(backdrop->Placement().height, backdrop->Placement().width);
    const auto heightShown = QString::fromStdString(panel->ItemText(CBackDropDlg::kIdHeight));
    EXPECT_NEAR(heightShown.split(' ')[0].toDouble(), backdrop->Placement().width, 1e-3)
        << heightShown.toStdString();
    EXPECT_GT(bluePixels(Picture()), 100) << "the scene shows the new picture";

    chosen = notes;
    replace();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find(notes), std::string::npos) << said[0];
    EXPECT_EQ(backdrop->GetFileName(), sheet);
    EXPECT_TRUE(backdrop->HasImage());
    EXPECT_GT(bluePixels(Picture()), 100) << "the picture stays";
    ui::SetFileDialogScript({});
    ui::SetMessageBoxScript({});
}

// The backdrop panel's material button runs the material selector on the backdrop's material:
// Cancel leaves the backdrop as it was, OK dresses it (and the picture) with the result.
TEST_F(ViewEvents, TheBackdropPanelEditsTheBackdropsMaterialInTheSelector) {
    Start();
    CBackDropDlg* panel = OpenPanelOnOneBackdrop(*view, *player, WriteKeyedTree(home));
    ASSERT_NE(panel, nullptr);
    Ck4vConvDoc* document = view->GetDocument();
    ASSERT_EQ(panel->SelectedIndex(), 0);
    CBackDrop* backdrop = panel->SelectedBackDrop();
    ui::SendMessage(view, kViewRebuildScene);
    const QImage before = Picture();
    ASSERT_GT(GreenPixels(before), 100);

    // Picks a red diffuse colour in the selector once it runs, then leaves by the button.
    const auto editWith = [&](std::uint32_t leaveBy) {
        bool ran = false;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* selector = dynamic_cast<matselector::CMatSelectorMainDlg*>(
                ui::Window::FromWidget(QApplication::activeModalWidget()));
            if (selector == nullptr || ran) {
                return;
            }
            ran = true;
            timer.stop();
            ui::testing::PumpUntil([] { return false; }, 300);  // the pages are laid out
            auto* colours = selector->Page(res::dlg::MatSelColoursPage);
            ASSERT_NE(colours, nullptr);
            // The picture is lit by the ambient colour: both turn red.
            auto* ambientOn = qobject_cast<QAbstractButton*>(
                colours->ItemWidget(matselector::CZMColors::kIdAmbientOn));
            if (ambientOn != nullptr && !ambientOn->isChecked()) {
                ambientOn->click();
            }
            for (std::uint32_t id :
                 {matselector::CZMColors::kIdDiffuse, matselector::CZMColors::kIdAmbient}) {
                dynamic_cast<framework::CZFColorPickButton*>(colours->GetItem(id))
                    ->PickColour(QColor(255, 0, 0));
            }
            qobject_cast<QAbstractButton*>(selector->ItemWidget(leaveBy))->click();
        });
        timer.start(50);
        auto* button =
            qobject_cast<QAbstractButton*>(panel->ItemWidget(CBackDropDlg::kIdEditMaterial));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        button->click();
        ui::DeliverPostedMessages();
        EXPECT_TRUE(ran);
    };
    const auto diffuse = [&] {
        MaterialDesc desc;
        EXPECT_EQ(ZVGetMaterialDesc(backdrop->GetMaterial().Get(), &desc), base::kOk);
        return desc.colours.diffuse;
    };

    editWith(ui::kIdCancel);
    EXPECT_FLOAT_EQ(diffuse().g, 1.0f) << "Cancel keeps the material";
    EXPECT_LT(DifferingShare(before, Picture(), 30), 0.001);

    editWith(ui::kIdOk);
    EXPECT_FLOAT_EQ(diffuse().r, 1.0f);
    EXPECT_FLOAT_EQ(diffuse().g, 0.0f) << "the backdrop wears the edited material";
    zoruvis::zvhObjectWrapper* shown = nullptr;
    document->GetBackDrop(0, &shown);
    ASSERT_NE(shown, nullptr);
    Material_* worn = nullptr;
    ASSERT_EQ(ZVGetObjectPartMaterial(shown->Get(), 0, &worn, nullptr), base::kOk);
    EXPECT_EQ(worn, backdrop->GetMaterial().Get()) << "the shown backdrop wears it";
    ZVReleaseMaterial(&worn);
    const QImage after = Picture();
    EXPECT_LT(GreenPixels(after), GreenPixels(before) / 2) << "and the picture shows it";
}

}  // namespace
}  // namespace converter
