// Every command of the main window and the scene's view: each has a handler, and a menu entry
// or a tool bar button unless it is reached only from somewhere else; those whose state shows
// have an update. The commands that need no dialog run once and do what they say. The main
// window's material commands make new library materials.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "converter/application/app.h"
#include "converter/application/main_frame.h"
#include "converter/document/document.h"
#include "converter/document/material_file.h"
#include "converter/view/view.h"
#include "dbui/folder_pick_dialogs.h"
#include "dbui/material_open_dialog.h"
#include "engine/zv_api.h"
#include "library_nodes.h"
#include "matselector/general_pages.h"
#include "matselector/main_dialog.h"
#include "matselector/material_records.h"
#include "matselector/material_save.h"
#include "persistence/material_clipboard.h"
#include "persistence/material_services.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/control_by_id.h"
#include "platform/ui/dialog.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "platform/ui/ui_test_app.h"
#include "resources/ids.h"
#include "test_home.h"

namespace converter {
namespace {

using hierarchy::CHierNodeBase;

using testing::ChildNamed;
using testing::ChildNames;

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

class CommandTable : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::testing::App();
        ASSERT_TRUE(home.folder.isValid());
        model = home.CopySampleScene();
        ui::SetMessageBoxScript([this](const ui::MessageBoxRequest& request) {
            messages.push_back(request.helpId);
            // Offers are declined: the material file at opening, a first backdrop in the
            // backdrop panel. Every other question is answered Yes.
            const bool offer = request.helpId == res::str::ConvAskMaterialFile ||
                               request.helpId == res::str::ConvBackDropAskFirst;
            return static_cast<int>(offer ? ui::kIdNo : ui::kIdYes);
        });
        ASSERT_TRUE(app.InitInstance({}));
        started = true;
        frame = app.MainFrame();
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override {
        ui::Dialog::SetModalScript({});
        ui::SetFileDialogScript({});
        if (started) {
            app.CloseAllDocuments();
            EXPECT_EQ(app.ExitInstance(), 0);
        }
    }
    void OpenScene() {
        ASSERT_NE(app.OpenDocumentFile(model), nullptr);
        view = dynamic_cast<Ck4vConvChildView*>(frame->GetActiveView());
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->Player(), nullptr);
    }
    CHierNodeBase* LibraryRoot() { return app.GetMaterialHierarchy()->GetRoot(); }
    ui::CommandUI Update(ui::CommandTarget& target, ui::CommandId id) {
        ui::CommandUI item(id);
        target.UpdateCommand(item);
        return item;
    }

    TestHome home;
    CK4VConverterApp app;
    bool started = false;
    std::filesystem::path model;
    std::vector<std::uint32_t> messages;
    Ck4vConvMainFrame* frame = nullptr;
    Ck4vConvChildView* view = nullptr;
};

// Answers the dialogs of a material command: the selector takes the edit as it stands (or is
// cancelled; a material without a name is named), the picker takes the library's material of
// the name, the save dialog the library's root under the proposed name.
struct MaterialDialogs {
    bool acceptSelector = true;
    std::string pickName;
    std::string typedName;              // typed into the selector's name field when not empty
    std::vector<std::string> proposed;  // the names the save dialogs proposed
    int selectorRuns = 0;

    int operator()(ui::Dialog& dialog) {
        if (dynamic_cast<matselector::CMatSelectorMainDlg*>(&dialog) != nullptr) {
            ++selectorRuns;
            if (!acceptSelector) {
                return int{ui::kIdCancel};
            }
            // A material without a name is given one: the selector asks for it.
            auto* field = ui::testing::ControlById<QLineEdit>(*dialog.widget(),
                                                              matselector::CZMGeneral::kIdName);
            if (field != nullptr && !typedName.empty()) {
                field->setText(QString::fromStdString(typedName));
                Q_EMIT field->textEdited(field->text());
            }
            dialog.Send(ui::kCommandMessage, ui::kIdOk);
            return dialog.Result() != 0 ? dialog.Result() : int{ui::kIdCancel};
        }
        auto& library = dynamic_cast<dbui::CZFGenericDBOpenDlg&>(dialog);
        CHierNodeBase* root = library.GetHierarchy()->GetRoot();
        if (dynamic_cast<dbui::CZFMaterialDBOpenDlg*>(&dialog) != nullptr) {
            CHierNodeBase* chosen = ChildNamed(root, pickName);
            EXPECT_NE(chosen, nullptr) << pickName;
            library.OnListNodeSelected(chosen);
        } else if (auto* save = dynamic_cast<dbui::CGenericSaveDBDlg*>(&dialog)) {
            proposed.push_back(save->EnteredName());
            library.SelectNode(root);
        }
        dialog.Send(ui::kCommandMessage, ui::kIdOk);
        return dialog.Result() != 0 ? dialog.Result() : int{ui::kIdCancel};
    }
};

TEST_F(CommandTable, TheMainWindowsMaterialCommandsAddEditedMaterialsToTheLibrary) {
    MaterialDialogs dialogs;
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) { return dialogs(dialog); });
    const std::size_t before = ChildNames(LibraryRoot()).size();

    // A new grey material: a selector left with Cancel writes nothing and asks for no name.
    dialogs.acceptSelector = false;
    ASSERT_TRUE(frame->ExecuteCommand(res::cmd::ConvNewMaterial));
    EXPECT_EQ(dialogs.selectorRuns, 1);
    EXPECT_TRUE(dialogs.proposed.empty());
    EXPECT_EQ(ChildNames(LibraryRoot()).size(), before);
    dialogs.acceptSelector = true;
    dialogs.typedName = "Fresh grey";
    ASSERT_TRUE(frame->ExecuteCommand(res::cmd::ConvNewMaterial));
    EXPECT_EQ(dialogs.proposed, std::vector<std::string>{"Fresh grey"});
    CHierNodeBase* grey = ChildNamed(LibraryRoot(), "Fresh grey");
    ASSERT_NE(grey, nullptr);
    std::vector<std::uint8_t> blob;
    ASSERT_TRUE(grey->Impl().ReadData(blob, matselector::kMaterialChunk));
    MaterialDesc* stored = nullptr;
    ASSERT_EQ(ZVMaterialDescFromBlob(blob.data(), static_cast<std::uint32_t>(blob.size()), &stored),
              base::kOk);
    EXPECT_NEAR(stored->colours.diffuse.r, 0.66f, 0.01f);
    EXPECT_NEAR(stored->colours.diffuse.b, 0.66f, 0.01f);
    ZVFreeMaterialDesc(&stored);

    // A copy of a library material is proposed as the copy of its name, and kept beside it.
    dialogs.typedName.clear();
    const zoruvis::zvhMaterialWrapper red(0.8f, 0.1f, 0.1f, 1.0f);
    const auto tile = std::make_shared<const image::Bitmap>(64, 64, 0xFFCC2222u);
    ASSERT_NE(matselector::SaveMaterialRecord({}, red, "Red", LibraryRoot(), tile), nullptr);
    dialogs.pickName = "Red";
    ASSERT_TRUE(frame->ExecuteCommand(res::cmd::ConvCopyDatabaseMaterial));
    const std::string copyName = ui::LoadString(res::str::ConvCopyOfMaterial) + " Red";
    ASSERT_EQ(dialogs.proposed.size(), 2u);
    EXPECT_EQ(dialogs.proposed[1], copyName);
    EXPECT_EQ(dialogs.proposed[1].rfind(ui::LoadString(res::str::ConvCopyOfMaterial), 0), 0u);
    EXPECT_TRUE(Contains(ChildNames(LibraryRoot()), copyName));
    EXPECT_TRUE(Contains(ChildNames(LibraryRoot()), "Red"));

    // Paste is offered only while the clipboard holds a material, and does nothing without.
    ui::SetClipboardText("no material");
    EXPECT_FALSE(Update(*frame, res::cmd::ConvPasteMaterial).enabled);
    const int runs = dialogs.selectorRuns;
    ASSERT_TRUE(frame->ExecuteCommand(res::cmd::ConvPasteMaterial));
    EXPECT_EQ(dialogs.selectorRuns, runs);
    const zoruvis::zvhMaterialWrapper blue(0.1f, 0.1f, 0.9f, 1.0f);
    zoruvis::SetExtInfoString(blue, "Clipboard blue");
    ASSERT_TRUE(zoruvis::CopyMaterialToClipboard(blue));
    EXPECT_TRUE(Update(*frame, res::cmd::ConvPasteMaterial).enabled);
    ASSERT_TRUE(frame->ExecuteCommand(res::cmd::ConvPasteMaterial));
    EXPECT_TRUE(Contains(ChildNames(LibraryRoot()), "Clipboard blue"));
    EXPECT_EQ(ChildNames(LibraryRoot()).size(), before + 4);
}

// Where a command is reached from.
enum class Reach { kMenuOrButton, kOnlyFromElsewhere };

// Who runs it.
enum class Handler {
    kOwn,         // the table's window
    kUpdateOnly,  // the table gives only its update
};

struct Row {
    ui::CommandId command;
    bool inView;     // in the view's table, else in the main window's
    bool hasUpdate;  // the table gives an update handler
    Reach reach = Reach::kMenuOrButton;
    const char* why = "";  // for commands reached only from elsewhere
    Handler handler = Handler::kOwn;
};

// The commands of both tables; a range stands for its first and last command.
const Row kRows[] = {
    // The main window's.
    {res::cmd::ConvWriteProps, false, false},
    {res::cmd::ConvTexturePaths, false, false},
    {res::cmd::ConvMaterialSaveOptions, false, false},
    {res::cmd::ConvWritePropsSingleObject, false, false},
    {res::cmd::ConvConvertObjectBeside, false, false},
    {res::cmd::ConvConvertObject, false, false},
    {res::cmd::ConvWritePropsDirectory, false, false},
    {res::cmd::ConvConvertFolderInPlace, false, false},
    {res::cmd::ConvConvertFolder, false, false},
    {res::cmd::ConvNewMaterial, false, false},
    {res::cmd::ConvCopyDatabaseMaterial, false, false},
    {res::cmd::ConvPasteMaterial, false, true},
    {res::cmd::ConvToggleToolBar, false, true},
    {res::cmd::ConvToolMaterialToElement, false, true, Reach::kMenuOrButton, "",
     Handler::kUpdateOnly},
    // The view's.
    {res::cmd::FileSave, true, false},
    {res::cmd::FileSaveAs, true, false},
    {res::cmd::ConvWriteProps, true, false},
    {res::cmd::ConvConvertObjectBeside, true, false},
    {res::cmd::ConvConvertObject, true, false},
    {res::cmd::ConvConvertFolderInPlace, true, false},
    {res::cmd::ConvConvertFolder, true, false},
    {res::cmd::FilePrint, true, false},
    {res::cmd::FilePrintDirect, true, false},
    {res::cmd::FilePrintPreview, true, false},
    {res::cmd::ConvLightBufferOptions, true, false},
    {res::cmd::ConvReflectionsOptions, true, false},
    {res::cmd::ConvWriteMaterialFile, true, false},
    {res::cmd::ConvEditPartMaterial, true, false},
    {res::cmd::ConvPartMaterialFromLibrary, true, false},
    {res::cmd::ConvPastePartMaterial, true, true},
    {res::cmd::ConvSaveSceneMaterialsIntoFolder, true, false},
    {res::cmd::ConvSaveSceneMaterials, true, false},
    {res::cmd::ConvSavePartMaterialToShownFolder, true, false},
    {res::cmd::ConvSavePartMaterial, true, false},
    {res::cmd::ConvCopyPartMaterial, true, false},
    {res::cmd::ConvObjectStatistics, true, false},
    {res::cmd::ConvSceneInformation, true, false},
    {res::cmd::ConvToolBackgroundBrush, true, false},
    {res::cmd::ConvToolAddReflection, true, false},
    {res::cmd::ConvToolRemoveReflection, true, false},
    {res::cmd::ConvToolAddShadow, true, false},
    {res::cmd::ConvToolRemoveShadow, true, false},
    {res::cmd::ConvToolEditMaterial, true, false},
    {res::cmd::ConvToolMaterialFromElement, true, true},
    {res::cmd::ConvToolRotateTexture, true, false},
    {res::cmd::ConvToolScaleTexture, true, false},
    {res::cmd::ConvToolMoveTexture, true, false},
    {res::cmd::ConvToolMaterialToElement, true, true},
    {res::cmd::ConvEndTool, true, false},
    {res::cmd::ConvSwitchShadows, true, true},
    {res::cmd::ConvLoadAnotherObject, true, false},
    {res::cmd::ConvImportObjectWithOption, true, false},
    {res::cmd::ConvDocumentMaterialFile, true, false, Reach::kOnlyFromElsewhere,
     "the document's side of Write the Material File: that command sends it to the view"},
    {res::cmd::ConvSceneToContainer, true, false},
    {res::cmd::ConvSceneToContainerBeside, true, false},
    {res::cmd::ConvSaveCopyAs, true, false},
    {res::cmd::ConvViewpointWizard, true, false},
    {res::cmd::ConvSilentViewpointWizard, true, false},
    {res::cmd::ConvBackgroundProps, true, false},
    {res::cmd::ConvBrightnessOverride, true, false},
    {res::cmd::ConvSwitchReflections, true, false},
    {res::cmd::ConvSnapToCorners, true, false},
    {res::cmd::ConvStartPicking, true, false},
    {res::cmd::ConvFilterApplyAgain, true, true},
    {res::cmd::ConvFilterFirst, true, true, Reach::kOnlyFromElsewhere,
     "one entry per installed filter, put into the Filters menu when a scene opens"},
    {res::cmd::ConvFilterLast, true, true, Reach::kOnlyFromElsewhere,
     "one entry per installed filter, put into the Filters menu when a scene opens"},
    {res::cmd::ConvFilterAdd, true, false},
    {res::cmd::ConvFilterDelete, true, true},
    {res::cmd::ConvSavePicture, true, false},
    {res::cmd::ConvLightGroupFirst, true, true},
    {res::cmd::ConvLightGroupSecond, true, true},
    {res::cmd::ConvLightGroupThird, true, true},
    {res::cmd::ConvNewViewpoint, true, false},
    {res::cmd::ConvDeleteViewpoint, true, true},
    {res::cmd::ConvViewpointFirst, true, false, Reach::kOnlyFromElsewhere,
     "one entry per stored viewpoint, put into the Viewpoints menu as viewpoints are made"},
    {res::cmd::ConvViewpointLast, true, false, Reach::kOnlyFromElsewhere,
     "one entry per stored viewpoint, put into the Viewpoints menu as viewpoints are made"},
    {res::cmd::ConvPanelClose, true, true},
    {res::cmd::ConvPanelOptions, true, true},
    {res::cmd::ConvPanelLights, true, true},
    {res::cmd::ConvPanelLayers, true, true},
    {res::cmd::ConvPanelBackDrops, true, true},
};

TEST_F(CommandTable, EveryCommandHasAHandlerAPlaceAndItsUpdate) {
    OpenScene();
    const std::shared_ptr<ui::Menu> mainMenu =
        ui::Resources::Get().LoadMenu(res::menu::ConvMainMenu);
    const std::shared_ptr<ui::Menu> sceneMenu =
        ui::Resources::Get().LoadMenu(res::menu::ConvSceneMenu);
    ASSERT_TRUE(mainMenu && sceneMenu);
    for (const Row& row : kRows) {
        SCOPED_TRACE(::testing::Message() << "command " << row.command);
        const ui::CommandTarget& target =
            row.inView ? static_cast<ui::CommandTarget&>(*view) : *frame;
        if (row.handler == Handler::kOwn) {
            EXPECT_TRUE(target.Commands().HasHandler(row.command));
        }
        int pos = 0;
        ui::Menu& menu = row.inView ? *sceneMenu : *mainMenu;
        const bool placed = menu.FindOwner(row.command, &pos) != nullptr ||
                            frame->ToolBar().CommandToIndex(row.command) >= 0;
        if (row.reach == Reach::kMenuOrButton) {
            EXPECT_TRUE(placed);
        } else {
            EXPECT_FALSE(std::string(row.why).empty());
        }
        if (row.hasUpdate) {
            ui::CommandUI item(row.command);
            EXPECT_TRUE(target.Commands().Update(item));
        }
    }
}

// The commands that need no dialog, each run once: what its row says is then so.
TEST_F(CommandTable, CommandsWithoutADialogDoWhatTheySay) {
    OpenScene();
    CPlayerControl* player = view->Player();
    const auto checked = [this](ui::CommandId id) { return Update(*view, id).check == 1; };
    const std::filesystem::path materialFile = MakeMaterialFileName(model);
    const std::filesystem::path container = std::filesystem::path(model).replace_extension(".e3d");
    bool initial = false;
    struct Run {
        ui::CommandId command;
        std::function<void()> prepare;
        std::function<bool()> done;
    };
    const auto noPreparation = [] {};
    const auto startTool = [this] {
        ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvToolMaterialFromElement));
    };
    const auto endTool = [this] { view->EndActiveTool(); };
    const auto toolRuns = [&](ui::CommandId id) {
        return [&, id] { return view->ActiveTool() != nullptr && checked(id); };
    };
    const auto panelShows = [&](ui::CommandId id) {
        return [&, id] { return view->ToolDialog(id) != nullptr && checked(id); };
    };
    // The pointer passes over the sample's block; the clipboard holds no material.
    const auto pointAtBlock = [&] {
        const ui::Size size = player->ViewportSize();
        const ui::Point block{size.width / 2 - size.width / 16, size.height / 2 - size.height / 10};
        PickRecord pick = player->Pick(block);
        ZVReleaseMaterial(&pick.material);
        ASSERT_TRUE(pick.valid);
        view->OnHoverRecord(block, &pick, false);
        ui::SetClipboardText("no material");
    };
    const Run runs[] = {
        {res::cmd::ConvBrightnessOverride, noPreparation,
         [&] { return checked(res::cmd::ConvBrightnessOverride); }},
        {res::cmd::ConvSwitchReflections, [&] { initial = player->ReflectionsOn(); },
         [&] {
             return player->ReflectionsOn() != initial &&
                    checked(res::cmd::ConvSwitchReflections) == player->ReflectionsOn();
         }},
        {res::cmd::ConvSwitchShadows, [&] { initial = player->ShadowsOn(); },
         [&] { return player->ShadowsOn() != initial; }},
        {res::cmd::ConvToolAddReflection, endTool, toolRuns(res::cmd::ConvToolAddReflection)},
        {res::cmd::ConvToolRemoveReflection, endTool, toolRuns(res::cmd::ConvToolRemoveReflection)},
        {res::cmd::ConvToolAddShadow, endTool, toolRuns(res::cmd::ConvToolAddShadow)},
        {res::cmd::ConvToolRemoveShadow, endTool, toolRuns(res::cmd::ConvToolRemoveShadow)},
        {res::cmd::ConvToolMaterialFromElement, endTool,
         [&] { return view->ActiveTool() != nullptr; }},
        {res::cmd::ConvToolEditMaterial, endTool, toolRuns(res::cmd::ConvToolEditMaterial)},
        {res::cmd::ConvToolRotateTexture, endTool, toolRuns(res::cmd::ConvToolRotateTexture)},
        {res::cmd::ConvToolScaleTexture, endTool, toolRuns(res::cmd::ConvToolScaleTexture)},
        {res::cmd::ConvToolMoveTexture, endTool, toolRuns(res::cmd::ConvToolMoveTexture)},
        {res::cmd::ConvEndTool, startTool, [&] { return view->ActiveTool() == nullptr; }},
        {res::cmd::ConvToolMaterialToElement, startTool,
         [&] { return view->ActiveTool() == nullptr; }},
        {res::cmd::ConvPanelOptions, noPreparation,
         [&] { return checked(res::cmd::ConvPanelOptions) && frame->SidePanel().IsVisible(); }},
        {res::cmd::ConvPanelClose, noPreparation,
         [&] { return checked(res::cmd::ConvPanelClose) && !frame->SidePanel().IsVisible(); }},
        {res::cmd::ConvPanelLayers, noPreparation, panelShows(res::cmd::ConvPanelLayers)},
        {res::cmd::ConvPanelLights, noPreparation, panelShows(res::cmd::ConvPanelLights)},
        {res::cmd::ConvPanelBackDrops, noPreparation, panelShows(res::cmd::ConvPanelBackDrops)},
        {res::cmd::ConvCopyPartMaterial, pointAtBlock,
         [] { return persistence::IsMaterialOnClipboard(); }},
        {res::cmd::ConvToggleToolBar, [&] { initial = frame->ToolBar().IsVisible(); },
         [&] { return frame->ToolBar().IsVisible() != initial; }},
        {res::cmd::ConvWriteMaterialFile, noPreparation,
         [&] { return std::filesystem::exists(materialFile); }},
        {res::cmd::ConvSceneToContainerBeside, noPreparation,
         [&] { return std::filesystem::exists(container); }},
    };
    // None of them asks anything in a dialog.
    ui::Dialog::SetModalScript([](ui::Dialog& dialog) {
        ADD_FAILURE() << "a dialog opened: template " << dialog.TemplateId();
        return int{ui::kIdCancel};
    });
    ui::SetFileDialogScript([](const ui::FileDialogRequest&) {
        ADD_FAILURE() << "a file dialog opened";
        return std::optional<std::filesystem::path>();
    });
    for (const Run& run : runs) {
        SCOPED_TRACE(::testing::Message() << "command " << run.command);
        run.prepare();
        ASSERT_FALSE(run.done()) << "already so before the command";
        messages.clear();
        ASSERT_TRUE(frame->ExecuteCommand(run.command));
        frame->UpdateControlBars();
        EXPECT_TRUE(run.done());
    }
}

}  // namespace
}  // namespace converter
