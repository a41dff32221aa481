// The application started in full (offscreen): the first start makes the material database
// with id 4660 in the user's data folder, a second start keeps it, a scene opens from the
// command line with its name in the title, printing gives a page with the scene on it, and
// textures made from files take the write protection of their side files.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "converter/application/app.h"
#include "converter/application/conversion_commands.h"
#include "converter/application/main_frame.h"
#include "converter/application/texture_paths_dialog.h"
#include "converter/document/container_export.h"
#include "converter/document/document.h"
#include "converter/tools/click_tools.h"
#include "converter/view/view.h"
#include "converter/view/view_options_explorer.h"
#include "database/database.h"
#include "engine/core/engine_root.h"
#include "engine/zv_api.h"
#include "engine_client/material_preview.h"
#include "framework/app.h"
#include "framework/list_view.h"
#include "framework/main_frame.h"
#include "persistence/material_clipboard.h"
#include "persistence/material_services.h"
#include "platform/image/codec.h"
#include "platform/ui/dialog.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "platform/ui/ui_test_app.h"
#include "resources/ids.h"
#include "test_home.h"

namespace converter {
namespace {

const std::filesystem::path kSample =
    std::filesystem::path(ZR_SOURCE_DIR) / "samples" / "courtyard.3ds";

class AppInstance : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::testing::App();
        ASSERT_TRUE(home.folder.isValid());
    }
    std::filesystem::path DatabasePath() const {
        return home.ProgramFolder("XDG_DATA_HOME") / "Materials.mdb";
    }
    TestHome home;
};

// Answers a test's file prompts from a list, in turn (cancel once it is empty), and its message
// boxes with `reply`, and keeps what was asked.
struct ScriptedAnswers {
    ScriptedAnswers() {
        ui::SetFileDialogScript([this](const ui::FileDialogRequest& request) {
            prompts.push_back(request);
            auto answer = answers.empty() ? std::nullopt : answers.front();
            if (!answers.empty()) {
                answers.erase(answers.begin());
            }
            return answer;
        });
        ui::SetMessageBoxScript([this](const ui::MessageBoxRequest& request) {
            messages.push_back(request);
            return reply;
        });
    }
    ~ScriptedAnswers() { Stop(); }
    void Stop() {
        ui::SetFileDialogScript(nullptr);
        ui::SetMessageBoxScript(nullptr);
    }
    // Forgets what was asked and takes the answers for the next command.
    void Expect(std::vector<std::optional<std::filesystem::path>> given) {
        prompts.clear();
        messages.clear();
        answers = std::move(given);
    }

    std::vector<ui::FileDialogRequest> prompts;
    std::vector<std::optional<std::filesystem::path>> answers;
    std::vector<ui::MessageBoxRequest> messages;
    int reply = ui::kIdNo;
};

TEST_F(AppInstance, FirstStartMakesTheMaterialDatabaseAndASecondKeepsIt) {
    std::filesystem::file_time_type made;
    {
        CK4VConverterApp app;
        ASSERT_TRUE(app.InitInstance({}));
        ASSERT_TRUE(std::filesystem::exists(DatabasePath()));
        ASSERT_NE(app.GetMaterialDatabase(), nullptr);
        EXPECT_EQ(app.GetMaterialDatabase()->GetDatabaseId(), 4660u);
        EXPECT_EQ(app.GetActiveMaterialDatabase(), app.GetMaterialDatabase());
        // A texture made from a file whose side file marks it is write-protected.
        const std::filesystem::path texture = home.Path() / "marked.png";
        const auto png = image::Encode(image::Bitmap(2, 2, 0xFF336699), image::ImageFormat::Png);
        ASSERT_TRUE(png);
        QFile file(QString::fromStdString(texture.string()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(png->data()), static_cast<qint64>(png->size()));
        file.close();
        QFile side(QString::fromStdString(texture.string() + ".texdef"));
        ASSERT_TRUE(side.open(QIODevice::WriteOnly));
        side.write("[Texture]\nWriteProtected=1\n");
        side.close();
        Texture_* loaded = nullptr;
        ASSERT_EQ(ZVCreateTextureFromFile(texture.string().c_str(), nullptr, &loaded), base::kOk);
        std::uint8_t writeProtected = 0;
        ASSERT_EQ(ZVGetTextureWriteProtect(loaded, &writeProtected), base::kOk);
        EXPECT_EQ(writeProtected, 1);
        ZVReleaseTexture(&loaded);
        EXPECT_EQ(app.ExitInstance(), 0);
        made = std::filesystem::last_write_time(DatabasePath());
    }
    CK4VConverterApp again;
    ASSERT_TRUE(again.InitInstance({}));
    ASSERT_NE(again.GetMaterialDatabase(), nullptr);
    EXPECT_EQ(again.GetMaterialDatabase()->GetDatabaseId(), 4660u);
    EXPECT_EQ(again.ExitInstance(), 0);
    EXPECT_EQ(std::filesystem::last_write_time(DatabasePath()), made) << "nothing written";
}

TEST_F(AppInstance, TheFrameworkAnswersForTheProgramAndKeepsItsRecentFiles) {
    {
        CK4VConverterApp app;
        framework::CExListView::SetSharedListOption(true);
        ASSERT_TRUE(app.InitInstance({kSample.string()}));
        EXPECT_FALSE(framework::CExListView::GetSharedListOption()) << "the main frame's panes";
        EXPECT_TRUE(framework::ZFIsFeatureAvailable(34));
        EXPECT_FALSE(framework::ZFIsFeatureAvailable(35));
        EXPECT_NE(app.GetDatabaseManager(), nullptr) << "the windows find the databases";
        EXPECT_EQ(framework::ZFFindMainFrame(app.MainFrame()), app.MainFrame());
        app.CloseAllDocuments();
        EXPECT_EQ(app.ExitInstance(), 0);
    }
    // The settings live in the user's config folder, not beside the program.
    const std::filesystem::path profile =
        home.Path() / "XDG_CONFIG_HOME" / "converter_tests" / "converter_tests.ini";
    EXPECT_TRUE(std::filesystem::exists(profile));
    CK4VConverterApp again;
    ASSERT_TRUE(again.InitInstance({}));
    ASSERT_FALSE(again.RecentFiles().Files().empty());
    EXPECT_EQ(again.RecentFiles().Files().front().filename(), kSample.filename());
    EXPECT_EQ(again.ExitInstance(), 0);
}

TEST_F(AppInstance, TheAboutBoxShowsTheIconAndTheVersion) {
    CK4VConverterApp app;
    ASSERT_TRUE(app.InitInstance({}));
    std::string text;
    bool iconShown = false;
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        text = dialog.ItemText(749);
        auto* icon = qobject_cast<QLabel*>(dialog.ItemWidget(748));
        iconShown = icon != nullptr && !icon->pixmap().isNull();
        return static_cast<int>(ui::kIdOk);
    });
    EXPECT_TRUE(app.ExecuteCommand(res::cmd::AppAbout));
    ui::Dialog::SetModalScript({});
    EXPECT_NE(text.find("1.0.0.4"), std::string::npos) << text;
    EXPECT_EQ(text.find("%s"), std::string::npos) << text;
    EXPECT_TRUE(iconShown);
    EXPECT_EQ(app.ExitInstance(), 0);
}

// The conversion commands of the main frame, with the prompts answered by a script.
// The number of parts of the file's first object that show a texture.
int TexturedParts(const std::filesystem::path& file) {
    CLoadedObjectSet set;
    std::string error;
    EXPECT_TRUE(LoadObjectFile(file, set, &error)) << error;
    if (set.size() == 0) {
        return 0;
    }
    Model_* model = nullptr;
    ZVGetObjectModel(set.At(0), &model);
    std::uint32_t parts = 0;
    ZVGetModelPartCount(model, &parts);
    int textured = 0;
    for (std::uint32_t p = 0; p < parts; ++p) {
        Material_* material = nullptr;
        ZVGetObjectPartMaterial(set.At(0), p, &material, nullptr);
        Texture_* texture = nullptr;
        if (ZVGetMaterialTexture(material, 0, &texture) == base::kOk && texture != nullptr) {
            ++textured;
            ZVReleaseTexture(&texture);
        }
        ZVReleaseMaterial(&material);
    }
    ZVReleaseModel(&model);
    return textured;
}

TEST_F(AppInstance, ATexturePathAddedInItsDialogFindsTexturesAndIsKept) {
    // The model in one folder, its pictures only in another.
    const std::filesystem::path models = home.Path() / "models";
    const std::filesystem::path pictures = home.Path() / "pictures";
    std::filesystem::create_directories(models);
    std::filesystem::create_directories(pictures);
    std::filesystem::copy_file(kSample, models / "courtyard.3ds");
    for (const char* name : {"TILES.PNG", "BRICKS.PNG"}) {
        std::filesystem::copy_file(kSample.parent_path() / name, pictures / name);
    }
    ui::SetFileDialogScript([&](const ui::FileDialogRequest&) { return pictures; });
    const auto clickInDialog = [](std::vector<std::uint32_t> buttons) {
        ui::Dialog::SetModalScript([buttons](ui::Dialog& dialog) {
            for (std::uint32_t id : buttons) {
                qobject_cast<QAbstractButton*>(dialog.ItemWidget(id))->click();
            }
            return static_cast<int>(ui::kIdCancel);
        });
    };
    {
        CK4VConverterApp app;
        ASSERT_TRUE(app.InitInstance({}));
        const std::vector<std::string> before = app.GetConversionSettings().GetTexturePaths();
        EXPECT_EQ(TexturedParts(models / "courtyard.3ds"), 0);

        // Cancel keeps the list, even after a folder was added in the dialog.
        clickInDialog({CdlgTexturePaths::kIdAdd, ui::kIdCancel});
        ASSERT_TRUE(app.MainFrame()->ExecuteCommand(res::cmd::ConvTexturePaths));
        EXPECT_EQ(app.GetConversionSettings().GetTexturePaths(), before);

        // The same folder twice is listed once.
        clickInDialog({CdlgTexturePaths::kIdAdd, CdlgTexturePaths::kIdAdd, ui::kIdOk});
        ASSERT_TRUE(app.MainFrame()->ExecuteCommand(res::cmd::ConvTexturePaths));
        std::vector<std::string> expected = before;
        expected.push_back(pictures.string());
        EXPECT_EQ(app.GetConversionSettings().GetTexturePaths(), expected);
        EXPECT_EQ(TexturedParts(models / "courtyard.3ds"), 2) << "found in the added folder";
        EXPECT_EQ(app.ExitInstance(), 0);
    }
    {
        CK4VConverterApp again;
        ASSERT_TRUE(again.InitInstance({}));
        EXPECT_EQ(again.GetConversionSettings().GetTexturePaths().back(), pictures.string());
        EXPECT_EQ(TexturedParts(models / "courtyard.3ds"), 2) << "after a restart";

        // Removing the folder takes it out of the search again.
        ui::Dialog::SetModalScript([](ui::Dialog& dialog) {
            auto* list =
                qobject_cast<QListWidget*>(dialog.ItemWidget(CdlgTexturePaths::kIdFolders));
            list->setCurrentRow(list->count() - 1);
            qobject_cast<QAbstractButton*>(dialog.ItemWidget(CdlgTexturePaths::kIdRemove))->click();
            qobject_cast<QAbstractButton*>(dialog.ItemWidget(ui::kIdOk))->click();
            return static_cast<int>(ui::kIdCancel);
        });
        ASSERT_TRUE(again.MainFrame()->ExecuteCommand(res::cmd::ConvTexturePaths));
        EXPECT_EQ(TexturedParts(models / "courtyard.3ds"), 0);
        EXPECT_EQ(again.ExitInstance(), 0);
    }
    ui::Dialog::SetModalScript({});
    ui::SetFileDialogScript({});
}

TEST_F(AppInstance, ConversionCommandsAskWhatTheyShouldAndReportTheOutcome) {
    const std::filesystem::path folder = home.Path() / "in";
    const std::filesystem::path other = home.Path() / "out";
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(other);
    for (const char* name : {"courtyard.3ds", "TILES.PNG", "BRICKS.PNG"}) {
        std::filesystem::copy_file(kSample.parent_path() / name, folder / name);
    }
    std::ofstream(folder / "broken.3ds", std::ios::binary) << "MM\x08\0\0\0not a scene";

    CK4VConverterApp app;
    ASSERT_TRUE(app.InitInstance({}));
    Ck4vConvMainFrame* frame = app.MainFrame();
    ScriptedAnswers script;
    const auto& prompts = script.prompts;
    const auto& messages = script.messages;
    const auto run = [&](ui::CommandId command,
                         std::vector<std::optional<std::filesystem::path>> given) {
        script.Expect(std::move(given));
        EXPECT_TRUE(frame->ExecuteCommand(command)) << command;
    };

    // Beside the source: no target prompt, the container takes the source's name.
    run(res::cmd::ConvConvertObjectBeside, {folder / "courtyard.3ds"});
    EXPECT_EQ(prompts.size(), 1u);
    ASSERT_TRUE(std::filesystem::exists(folder / "courtyard.e3d"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].flags & ui::kMbIconInformation, 0u);
    EXPECT_NE(messages[0].text.find("courtyard.e3d"), std::string::npos) << messages[0].text;
    // Again: it asks before replacing the container, and No leaves it alone.
    const auto written = std::filesystem::last_write_time(folder / "courtyard.e3d");
    run(res::cmd::ConvConvertObjectBeside, {folder / "courtyard.3ds"});
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].flags & ui::kMbYesNo, 0u);
    EXPECT_EQ(std::filesystem::last_write_time(folder / "courtyard.e3d"), written);

    // Elsewhere: the save prompt offers the source's name with the container's extension.
    run(res::cmd::ConvConvertObject, {folder / "courtyard.3ds", other / "chosen.e3d"});
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_FALSE(prompts[1].open);
    EXPECT_EQ(prompts[1].initialPath.filename(), "courtyard.e3d");
    EXPECT_TRUE(std::filesystem::exists(other / "chosen.e3d"));
    // A source that cannot be read fails with an error that names it, and writes nothing.
    run(res::cmd::ConvConvertObject, {folder / "broken.3ds", other / "broken.e3d"});
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].flags & ui::kMbIconError, 0u);
    EXPECT_NE(messages[0].text.find("broken.3ds"), std::string::npos) << messages[0].text;
    EXPECT_FALSE(std::filesystem::exists(other / "broken.e3d"));
    // A cancelled prompt ends the command silently.
    run(res::cmd::ConvConvertObject, {folder / "courtyard.3ds", std::nullopt});
    EXPECT_TRUE(messages.empty());

    // A folder in place asks for one folder only; the report names the file that failed.
    std::filesystem::remove(folder / "courtyard.e3d");
    run(res::cmd::ConvConvertFolderInPlace, {folder});
    EXPECT_EQ(prompts.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(folder / "courtyard.e3d"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].text.find("broken.3ds"), std::string::npos) << messages[0].text;
    // Into another folder: a second prompt, and the containers land there.
    std::filesystem::remove(other / "courtyard.e3d");
    run(res::cmd::ConvConvertFolder, {folder, other});
    EXPECT_EQ(prompts.size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(other / "courtyard.e3d"));

    script.Stop();
    EXPECT_EQ(app.ExitInstance(), 0);
}

// A file named on the command line that cannot be opened is named to the user, once, and the
// start ends there.
TEST_F(AppInstance, AFileThatCannotBeOpenedAtStartIsNamed) {
    const std::filesystem::path damaged = home.Path() / "damaged.3ds";
    std::ofstream(damaged, std::ios::binary) << "MM not a scene";
    const std::filesystem::path empty = home.Path() / "empty.rtr";
    std::ofstream(empty, std::ios::binary).flush();
    const std::filesystem::path folder = home.Path() / "folder.e3d";
    std::filesystem::create_directories(folder);
    for (const std::filesystem::path& path :
         {home.Path() / "missing.3ds", damaged, empty, folder}) {
        std::vector<std::string> shown;
        ui::SetMessageBoxScript([&](const ui::MessageBoxRequest& request) {
            shown.push_back(request.text);
            return static_cast<int>(ui::kIdOk);
        });
        CK4VConverterApp app;
        EXPECT_FALSE(app.InitInstance({path.string()}));
        EXPECT_EQ(app.ExitInstance(), 0);
        ui::SetMessageBoxScript(nullptr);
        ASSERT_EQ(shown.size(), 1u) << path;
        const std::string& text = shown[0];
        const std::size_t named = text.find(path.filename().string());
        EXPECT_NE(named, std::string::npos) << text;
        EXPECT_EQ(text.find(path.filename().string(), named + 1), std::string::npos)
            << "named once: " << text;
    }
}

TEST_F(AppInstance, WithoutAGraphicsDriverTheUserIsToldWhyAndNothingStarts) {
    SetDriverFactoryForTests([]() -> std::shared_ptr<gfx::Driver> { return nullptr; });
    std::vector<std::string> shown;
    ui::SetMessageBoxScript([&](const ui::MessageBoxRequest& request) {
        shown.push_back(request.text);
        return static_cast<int>(ui::kIdOk);
    });
    {
        CK4VConverterApp app;
        EXPECT_FALSE(app.InitInstance({kSample.string()}));
        EXPECT_EQ(app.MainFrame(), nullptr);
        EXPECT_EQ(app.ExitInstance(), 0);
    }
    ui::SetMessageBoxScript(nullptr);
    SetDriverFactoryForTests(nullptr);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find(ui::LoadString(res::str::ConvEngineNoDriver)), std::string::npos)
        << shown[0];
    EXPECT_EQ(StartedRoot(), nullptr) << "both starts were undone";
}

TEST_F(AppInstance, SceneFromTheCommandLinePrintsOnAPage) {
    CK4VConverterApp app;
    ASSERT_TRUE(app.InitInstance({kSample.string()}));
    Ck4vConvMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    auto* view = dynamic_cast<Ck4vConvChildView*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_NE(frame->Text().find("courtyard.3ds"), std::string::npos) << frame->Text();
    EXPECT_TRUE(view->GetDocument()->IsDocumentModified()) << "an open scene always counts";

    const QString pdf = home.folder.path() + "/page.pdf";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    EXPECT_TRUE(view->PrintTo(printer));
    // A page with a picture on it is far larger than an empty one.
    EXPECT_GT(QFile(pdf).size(), 20000);
    app.CloseAllDocuments();
    EXPECT_EQ(app.ExitInstance(), 0);
}

TEST_F(AppInstance, FileCloseClosesTheSceneAsItsCloseBoxDoes) {
    CK4VConverterApp app;
    ASSERT_TRUE(app.InitInstance({kSample.string()}));
    ui::ChildFrame* child = app.MainFrame()->ActiveChild();
    ASSERT_NE(child, nullptr);
    EXPECT_NE(child->Text().find("courtyard.3ds"), std::string::npos) << child->Text();
    // A scene always counts as changed: closing offers to save it; No closes it unsaved.
    int asked = 0;
    ui::SetMessageBoxScript([&](const ui::MessageBoxRequest&) {
        ++asked;
        return static_cast<int>(ui::kIdNo);
    });
    EXPECT_TRUE(child->ExecuteCommand(res::cmd::FileClose));
    ui::SetMessageBoxScript(nullptr);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(app.MainFrame()->ActiveChild(), nullptr);
    EXPECT_TRUE(app.Templates().front()->Documents().empty());
    EXPECT_EQ(app.ExitInstance(), 0);
}

TEST_F(AppInstance, ClosingTheMainWindowOffersToSaveAndKeepsItsPlace) {
    CK4VConverterApp app;
    ASSERT_TRUE(app.InitInstance({kSample.string()}));
    Ck4vConvMainFrame* frame = app.MainFrame();
    int answer = ui::kIdCancel;
    ui::SetMessageBoxScript([&](const ui::MessageBoxRequest&) { return answer; });
    // Cancel keeps everything open.
    frame->widget()->close();
    EXPECT_TRUE(frame->Exists());
    EXPECT_FALSE(app.Templates().front()->Documents().empty());
    // No closes the scene unsaved and the window, which leaves its place in the settings.
    answer = ui::kIdNo;
    frame->widget()->close();
    ui::SetMessageBoxScript(nullptr);
    EXPECT_FALSE(frame->Exists());
    EXPECT_TRUE(app.Templates().front()->Documents().empty());
    framework::WindowPlacement placement;
    EXPECT_TRUE(app.LoadWindowPlacement(placement));
    EXPECT_EQ(app.ExitInstance(), 0);
}

TEST_F(AppInstance, ToolProtocolOfTheView) {
    CK4VConverterApp app;
    ASSERT_TRUE(app.InitInstance({kSample.string()}));
    auto* view = dynamic_cast<Ck4vConvChildView*>(app.MainFrame()->GetActiveView());
    ASSERT_NE(view, nullptr);
    CPlayerControl* player = view->Player();
    ASSERT_NE(player, nullptr);
    const ui::Size size = player->ViewportSize();
    // The block stands in the middle of the fitted view.
    const ui::Point block{size.width / 2 - size.width / 16, size.height / 2 - size.height / 10};
    PickRecord pick = player->Pick(block);
    Material_* held = pick.material;
    ASSERT_TRUE(pick.valid);

    // Copy the material: one click copies it and hands over to the painting tool at once.
    ASSERT_TRUE(view->ExecuteCommand(3499));
    ASSERT_NE(dynamic_cast<CToolMaterialFromElement*>(view->ActiveTool()), nullptr);
    EXPECT_TRUE(view->OnButtonDown(block, pick));
    // Released with the cancel flag: no action, the tool stays.
    EXPECT_FALSE(view->OnButtonUp(block, pick, true));
    ASSERT_NE(dynamic_cast<CToolMaterialFromElement*>(view->ActiveTool()), nullptr);
    EXPECT_TRUE(view->OnButtonDown(block, pick));
    EXPECT_TRUE(view->OnButtonUp(block, pick, false));
    EXPECT_NE(dynamic_cast<CToolMaterialToElement*>(view->ActiveTool()), nullptr);
    EXPECT_TRUE(persistence::IsMaterialOnClipboard());
    // The painting tool stays for any number of clicks; Escape ends it.
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(view->OnButtonDown(block, pick));
        view->OnButtonUp(block, pick, false);
        EXPECT_NE(dynamic_cast<CToolMaterialToElement*>(view->ActiveTool()), nullptr);
    }
    ui::LResult result = 0;
    EXPECT_TRUE(view->OnWindowMessage(kPlayerKeyDown, static_cast<ui::WParam>(ui::Key::Escape), 0,
                                      &result));
    EXPECT_EQ(view->ActiveTool(), nullptr);
    EXPECT_FALSE(
        view->OnWindowMessage(kPlayerKeyDown, static_cast<ui::WParam>(ui::Key::Escape), 0, &result))
        << "without a tool Escape is the control's";
    // A click beside the scene with no tool is left to the control's navigation.
    EXPECT_FALSE(view->OnButtonDown({1, 1}, player->Pick({1, 1})));
    ZVReleaseMaterial(&held);
    app.CloseAllDocuments();
    EXPECT_EQ(app.ExitInstance(), 0);
}

TEST_F(AppInstance, LoadingAnotherObjectReplacesTheSceneAndOffersItsMaterialFile) {
    const std::filesystem::path folder = home.Path();
    home.CopySampleScene();
    std::ofstream(folder / "broken.3ds", std::ios::binary) << "MM\x08\0\0\0not a scene";
    CK4VConverterApp app;
    ASSERT_TRUE(app.InitInstance({kSample.string()}));
    auto* view = dynamic_cast<Ck4vConvChildView*>(app.MainFrame()->GetActiveView());
    ASSERT_NE(view, nullptr);
    Ck4vConvDoc* document = view->GetDocument();

    std::filesystem::path chosen = folder / "courtyard.3ds";
    ui::SetFileDialogScript([&](const ui::FileDialogRequest&) { return chosen; });
    std::vector<std::string> shown;
    ui::SetMessageBoxScript([&](const ui::MessageBoxRequest& request) {
        shown.push_back(request.text);
        return static_cast<int>(ui::kIdYes);
    });
    view->SelectPart(0, 1);  // the panel shows the old scene's block
    ASSERT_NE(view->OptionsExplorer(), nullptr);
    ASSERT_EQ(view->OptionsExplorer()->CurrentCode(), SubObjectCode(0, 1));
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvLoadAnotherObject));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], ui::LoadString(res::str::ConvAskMaterialFile));
    // The panel shows the new scene's first part, not a part of the scene that went.
    Material_* first = nullptr;
    ZVGetObjectPartMaterial(document->GetConversionJob()->GetObjectSet().At(0), 0, &first, nullptr);
    EXPECT_EQ(view->OptionsExplorer()->CurrentCode(), SubObjectCode(0, 0));
    EXPECT_EQ(view->OptionsExplorer()->CurrentMaterial().Get(), first);
    ZVReleaseMaterial(&first);
    EXPECT_TRUE(std::filesystem::exists(folder / "courtyard.zvm")) << "written beside the file";
    EXPECT_EQ(document->PathName(), chosen);
    const CLoadedObjectSet& objects = document->GetConversionJob()->GetObjectSet();
    ASSERT_EQ(view->Player()->Objects().size(), 1u);
    Object_* loaded = objects.At(0);
    EXPECT_EQ(view->Player()->Objects()[0].Get(), loaded) << "the new objects are shown";
    std::vector<zoruvis::zvhMaterialWrapper> materials;
    zoruvis::CollectPartMaterials(objects.Objects(), &materials);
    ASSERT_EQ(materials.size(), 3u);
    EXPECT_EQ(zoruvis::GetExtInfoStringValue(materials[1]), "BRICKS") << "named from its texture";

    // With Shift a material goes onto every part that wears the clicked part's material.
    ZVSetObjectPartMaterial(loaded, 2, materials[1].Get());
    Material_* green = nullptr;
    ASSERT_EQ(ZVCreateMaterial(0.1f, 0.9f, 0.2f, 1.0f, &green), base::kOk);
    view->ApplyMaterialToPart(0, 1, green, true);
    ZVReleaseMaterial(&green);
    std::vector<zoruvis::zvhMaterialWrapper> painted;
    zoruvis::CollectPartMaterials(objects.Objects(), &painted);
    std::uint8_t same = 0;
    ASSERT_EQ(ZVCompareMaterials(painted[1].Get(), painted[2].Get(), &same), base::kOk);
    EXPECT_NE(same, 0) << "block and pyramid wore the same material";
    ASSERT_EQ(ZVCompareMaterials(painted[0].Get(), painted[1].Get(), &same), base::kOk);
    EXPECT_EQ(same, 0) << "the floor keeps its tiles";
    // The engine stops with the application: the test's own references go before it.
    materials.clear();
    painted.clear();

    // A damaged file is named, and the scene stays as it was.
    chosen = folder / "broken.3ds";
    shown.clear();
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvLoadAnotherObject));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("broken.3ds"), std::string::npos) << shown[0];
    EXPECT_EQ(document->GetConversionJob()->GetObjectSet().At(0), loaded);
    EXPECT_EQ(document->PathName(), folder / "courtyard.3ds");

    // Engine objects are let go while the engine runs.
    materials.clear();
    painted.clear();
    ui::SetFileDialogScript(nullptr);
    ui::SetMessageBoxScript(
        [](const ui::MessageBoxRequest&) { return static_cast<int>(ui::kIdNo); });
    app.CloseAllDocuments();
    ui::SetMessageBoxScript(nullptr);
    EXPECT_EQ(app.ExitInstance(), 0);
}

// A scene opened from a model is saved as a project, which keeps what it was dressed with; a
// copy leaves the scene under its name, and the scene's objects go into a container on demand.
TEST_F(AppInstance, AModelsSceneIsSavedAsAProjectCopiedAndConvertedOnDemand) {
    const std::filesystem::path folder = home.Path();
    home.CopySampleScene();
    const std::filesystem::path model = folder / "courtyard.3ds";
    CK4VConverterApp app;
    ASSERT_TRUE(app.InitInstance({model.string()}));
    auto* view = dynamic_cast<Ck4vConvChildView*>(app.MainFrame()->GetActiveView());
    ASSERT_NE(view, nullptr);
    Ck4vConvDoc* document = view->GetDocument();
    ScriptedAnswers script;
    script.reply = ui::kIdOk;
    const auto& prompts = script.prompts;
    const auto& messages = script.messages;
    const auto run = [&](ui::CommandId command, std::optional<std::filesystem::path> given) {
        script.Expect({given});
        EXPECT_TRUE(view->ExecuteCommand(command)) << command;
    };

    // Save offers a project under the model's name, never a container.
    run(res::cmd::FileSave, std::nullopt);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_FALSE(prompts[0].open);
    EXPECT_EQ(prompts[0].defaultExtension, "rtr");
    EXPECT_EQ(prompts[0].initialPath.filename(), "courtyard.rtr");
    EXPECT_NE(prompts[0].filter.find("*.rtr"), std::string::npos) << prompts[0].filter;
    EXPECT_EQ(prompts[0].filter.find("*.e3d"), std::string::npos) << prompts[0].filter;
    EXPECT_EQ(document->PathName(), model) << "cancelled";

    // A copy is announced first; Cancel writes nothing, OK writes the copy and keeps the name.
    script.reply = ui::kIdCancel;
    run(res::cmd::ConvSaveCopyAs, folder / "copy.rtr");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].helpId, res::str::ConvSaveCopyNote);
    EXPECT_NE(messages[0].flags & ui::kMbOkCancel, 0u);
    EXPECT_TRUE(prompts.empty());
    script.reply = ui::kIdOk;
    run(res::cmd::ConvSaveCopyAs, folder / "copy.rtr");
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].defaultExtension, "rtr");
    EXPECT_TRUE(std::filesystem::exists(folder / "copy.rtr"));
    EXPECT_EQ(document->PathName(), model);

    // Saved as a project, the scene is written there again without asking.
    run(res::cmd::FileSave, folder / "scene.rtr");
    ASSERT_EQ(prompts.size(), 1u);
    ASSERT_TRUE(std::filesystem::exists(folder / "scene.rtr"));
    EXPECT_EQ(document->PathName(), folder / "scene.rtr");
    std::filesystem::remove(folder / "scene.rtr");
    run(res::cmd::FileSave, std::nullopt);
    EXPECT_TRUE(prompts.empty());
    EXPECT_TRUE(std::filesystem::exists(folder / "scene.rtr"));

    // The scene's objects into a container: beside their source, or where the user says.
    run(res::cmd::ConvSceneToContainerBeside, std::nullopt);
    EXPECT_TRUE(prompts.empty());
    EXPECT_TRUE(std::filesystem::exists(folder / "courtyard.e3d"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].flags & ui::kMbIconInformation, 0u);
    EXPECT_NE(messages[0].text.find("courtyard.e3d"), std::string::npos) << messages[0].text;
    run(res::cmd::ConvSceneToContainer, folder / "chosen.e3d");
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].initialPath.filename(), "courtyard.e3d");
    EXPECT_TRUE(std::filesystem::exists(folder / "chosen.e3d"));
    {
        CLoadedObjectSet contained;
        std::string error;
        ASSERT_TRUE(ReadObjectContainer(folder / "chosen.e3d", contained, &error)) << error;
        EXPECT_EQ(contained.size(), 1u);
    }

    script.reply = ui::kIdNo;
    app.CloseAllDocuments();
    script.Stop();
    EXPECT_EQ(app.ExitInstance(), 0);
}

// Converts a folder with a quit already asked for, then leaves with 0 when nothing was
// written and nobody was asked or told anything.
[[noreturn]] void ConvertFolderWhileQuitting(const std::filesystem::path& home) {
    const std::filesystem::path folder = home / "in";
    std::filesystem::create_directories(folder);
    for (const char* name : {"TILES.PNG", "BRICKS.PNG"}) {
        std::filesystem::copy_file(kSample.parent_path() / name, folder / name);
    }
    for (const char* name : {"a.3ds", "b.3ds", "c.3ds"}) {
        std::filesystem::copy_file(kSample, folder / name);
    }
    CK4VConverterApp app;
    if (!app.InitInstance({})) {
        std::_Exit(2);
    }
    ui::SetFileDialogScript([&](const ui::FileDialogRequest&) {
        // The quit arrives while the progress dialog handles its first events.
        QTimer::singleShot(0, [] { ui::PostQuitMessage(0); });
        return std::optional<std::filesystem::path>(folder);
    });
    int told = 0;
    ui::SetMessageBoxScript([&](const ui::MessageBoxRequest&) {
        ++told;
        return static_cast<int>(ui::kIdOk);
    });
    app.MainFrame()->ExecuteCommand(res::cmd::ConvConvertFolderInPlace);
    int written = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        written += entry.path().extension() == ".e3d" ? 1 : 0;
    }
    std::fprintf(stderr, "written %d, told %d\n", written, told);
    std::_Exit(written == 0 && told == 0 && ui::QuitRequested() ? 0 : 1);
}

// File > Exit leaves like the close box: it asks about the scene and keeps the window's place
// for the next start. Run apart, since the quit stays requested for the rest of the process.
[[noreturn]] void ExitFromTheMenu() {
    CK4VConverterApp app;
    if (!app.InitInstance({kSample.string()})) {
        std::_Exit(2);
    }
    Ck4vConvMainFrame* frame = app.MainFrame();
    int asked = 0;
    ui::SetMessageBoxScript([&](const ui::MessageBoxRequest&) {
        ++asked;
        return static_cast<int>(ui::kIdNo);
    });
    app.ExecuteCommand(res::cmd::AppExit);
    ui::SetMessageBoxScript(nullptr);
    framework::WindowPlacement placement;
    const bool placed = app.LoadWindowPlacement(placement);
    std::fprintf(stderr, "asked %d, open %d, placed %d\n", asked, frame->Exists(), placed);
    std::_Exit(asked == 1 && !frame->Exists() && placed ? 0 : 1);
}

TEST_F(AppInstance, ExitFromTheMenuKeepsTheWindowsPlace) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ExitFromTheMenu(), ::testing::ExitedWithCode(0), "");
}

TEST_F(AppInstance, AQuitDuringAConversionStopsItWithoutAReport) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ConvertFolderWhileQuitting(home.Path()), ::testing::ExitedWithCode(0), "");
}

TEST_F(AppInstance, ASingleConversionWritesAContainerAndAsksBeforeReplacingOne) {
    const std::filesystem::path folder = home.Path();
    home.CopySampleScene();
    CK4VConverterApp app;
    ASSERT_TRUE(app.InitInstance({}));
    std::vector<ui::FileDialogRequest> asked;
    std::filesystem::path typed = folder / "named.rtr";
    ui::SetFileDialogScript([&](const ui::FileDialogRequest& request) {
        asked.push_back(request);
        return request.open ? folder / "courtyard.3ds" : typed;
    });
    int answer = ui::kIdOk;
    std::vector<std::string> shown;
    ui::SetMessageBoxScript([&](const ui::MessageBoxRequest& request) {
        shown.push_back(request.text);
        return answer;
    });
    // Asking for the name: the prompt offers containers only, and another extension typed
    // still gives a container.
    RunSingleObjectConversion(app.MainFrame(), false);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].filter, GetE3DFileFilter());
    EXPECT_EQ(asked[1].initialPath, folder / "courtyard.e3d");
    EXPECT_FALSE(std::filesystem::exists(folder / "named.rtr"));
    ASSERT_TRUE(std::filesystem::exists(folder / "named.rtr.e3d"));
    {
        CLoadedObjectSet reopened;
        std::string error;
        EXPECT_TRUE(ReadObjectContainer(folder / "named.rtr.e3d", reopened, &error)) << error;
    }

    // Beside the source: written, then replaced only when the user agrees.
    RunSingleObjectConversion(app.MainFrame(), true);
    const std::filesystem::path beside = folder / "courtyard.e3d";
    ASSERT_TRUE(std::filesystem::exists(beside));
    std::filesystem::resize_file(beside, 10);
    shown.clear();
    answer = ui::kIdNo;
    RunSingleObjectConversion(app.MainFrame(), true);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("courtyard.e3d"), std::string::npos) << shown[0];
    EXPECT_EQ(std::filesystem::file_size(beside), 10u) << "kept";
    answer = ui::kIdYes;
    RunSingleObjectConversion(app.MainFrame(), true);
    EXPECT_GT(std::filesystem::file_size(beside), 10u) << "replaced";

    ui::SetFileDialogScript(nullptr);
    ui::SetMessageBoxScript(nullptr);
    EXPECT_EQ(app.ExitInstance(), 0);
}

TEST_F(AppInstance, AHoveredPartSharingItsMaterialCanBeGivenItsOwn) {
    CK4VConverterApp app;
    ASSERT_TRUE(app.InitInstance({kSample.string()}));
    auto* view = dynamic_cast<Ck4vConvChildView*>(app.MainFrame()->GetActiveView());
    ASSERT_NE(view, nullptr);
    Object_* object = view->GetDocument()->GetConversionJob()->GetObjectSet().At(0);
    const auto partMaterial = [&](std::uint32_t part) {
        zoruvis::zvhMaterialWrapper material;
        ZVGetObjectPartMaterial(object, part, material.GetAddress(), nullptr);
        return material;
    };
    const ui::Size size = view->Player()->ViewportSize();
    const ui::Point block{size.width / 2 - size.width / 16, size.height / 2 - size.height / 10};
    PickRecord hovered = view->Player()->Pick(block);
    ASSERT_TRUE(hovered.valid);
    const std::uint32_t other = hovered.part == 2 ? 1 : 2;
    view->OnHoverRecord(block, &hovered, false);

    int menus = 0;
    ui::SetPopupScript([&](const ui::Menu&) {
        ++menus;
        return res::cmd::ConvOwnMaterial;
    });
    int answer = ui::kIdNo;
    ui::SetMessageBoxScript([&](const ui::MessageBoxRequest&) { return answer; });
    // A material of its own only: no entry, no menu.
    view->ShowContextMenu({0, 0});
    EXPECT_EQ(menus, 0);

    // Shared with another part: the entry is offered; No keeps the sharing, Yes ends it.
    ZVSetObjectPartMaterial(object, other, hovered.material);
    view->ShowContextMenu({0, 0});
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(partMaterial(hovered.part).Get(), partMaterial(other).Get());
    answer = ui::kIdYes;
    view->ShowContextMenu({0, 0});
    {
        const zoruvis::zvhMaterialWrapper own = partMaterial(hovered.part);
        EXPECT_NE(own.Get(), partMaterial(other).Get());
        std::uint8_t same = 0;
        ASSERT_EQ(ZVCompareMaterials(own.Get(), partMaterial(other).Get(), &same), base::kOk);
        EXPECT_NE(same, 0) << "a copy of the shared material";
    }

    ZVReleaseMaterial(&hovered.material);
    ui::SetPopupScript(nullptr);
    ui::SetMessageBoxScript(
        [](const ui::MessageBoxRequest&) { return static_cast<int>(ui::kIdNo); });
    app.CloseAllDocuments();
    ui::SetMessageBoxScript(nullptr);
    EXPECT_EQ(app.ExitInstance(), 0);
}

}  // namespace
}  // namespace converter
