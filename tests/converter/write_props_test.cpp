// The write settings dialogs: their pages in order, fields enabled by their bits and options,
// values kept only on OK and after a restart, and what the settings do to a written container.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineEdit>
#include <cmath>
#include <filesystem>
#include <functional>

#include "converter/application/app.h"
#include "converter/application/main_frame.h"
#include "converter/application/material_save_options_dialog.h"
#include "converter/application/write_props_dialogs.h"
#include "converter/document/document.h"
#include "converter/view/view.h"
#include "framework/dialog_container.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_test_app.h"
#include "resources/ids.h"
#include "test_home.h"

namespace converter {
namespace {

using database::p3d::WriteParams;
using Geo = CdlgP3DParamsGEO;
using Tex = CdlgP3DParamsTEX;

const std::filesystem::path kSample =
    std::filesystem::path(ZR_SOURCE_DIR) / "samples" / "courtyard.3ds";

QAbstractButton* Button(ui::Dialog& page, std::uint32_t id) {
    return qobject_cast<QAbstractButton*>(page.ItemWidget(id));
}
QLineEdit* Edit(ui::Dialog& page, std::uint32_t id) {
    return qobject_cast<QLineEdit*>(page.ItemWidget(id));
}
bool Enabled(ui::Dialog& page, std::uint32_t id) {
    return page.ItemWidget(id) != nullptr && page.ItemWidget(id)->isEnabled();
}
void SetChecked(ui::Dialog& page, std::uint32_t id, bool on) {
    if (Button(page, id)->isChecked() != on) {
        Button(page, id)->click();
    }
}

class WriteProps : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::testing::App();
        ASSERT_TRUE(home.folder.isValid());
        app = std::make_unique<CK4VConverterApp>();
        ASSERT_TRUE(app->InitInstance({}));
    }
    void TearDown() override {
        ui::Dialog::SetModalScript({});
        if (app) {
            app->CloseAllDocuments();
            EXPECT_EQ(app->ExitInstance(), 0);
        }
    }
    void Restart() {
        EXPECT_EQ(app->ExitInstance(), 0);
        app = std::make_unique<CK4VConverterApp>();
        ASSERT_TRUE(app->InitInstance({}));
    }
    CConversionSettings& Settings() { return app->GetConversionSettings(); }
    // Runs the command with the script acting on its dialog, then presses the button.
    void RunDialog(ui::CommandId command, const std::function<void(CdlgWriteProps&)>& act,
                   std::uint32_t button = ui::kIdOk) {
        bool ran = false;
        ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
            auto* props = dynamic_cast<CdlgWriteProps*>(&dialog);
            EXPECT_NE(props, nullptr);
            if (props != nullptr) {
                act(*props);
                ran = true;
            }
            Button(dialog, button)->click();
            return static_cast<int>(ui::kIdCancel);
        });
        ASSERT_TRUE(app->MainFrame()->ExecuteCommand(command));
        ui::Dialog::SetModalScript({});
        EXPECT_TRUE(ran);
    }

    TestHome home;
    std::unique_ptr<CK4VConverterApp> app;
};

TEST_F(WriteProps, EachCommandShowsItsOwnPageFirstAndKeepsItsValuesOnlyOnOk) {
    struct Case {
        ui::CommandId command;
        ConversionKind kind;
        std::uint32_t ownTemplate;  // 0: no page of its own
        const char* title;
    };
    const Case cases[] = {
        {res::cmd::ConvWriteProps, ConversionKind::Default, 0, "Write Properties"},
        {res::cmd::ConvWritePropsSingleObject, ConversionKind::SingleObject,
         res::dlg::ConvSingleObjectPage, "Single Object Conversion"},
        {res::cmd::ConvWritePropsDirectory, ConversionKind::Directory, res::dlg::ConvDirectoryPage,
         "Folder Conversion"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const WriteParams before = Settings().GetParams(c.kind);
        const auto edit = [&](CdlgWriteProps& dialog) {
            EXPECT_EQ(dialog.Text(), c.title);
            framework::CZFDialogContainer& pages = dialog.Container();
            std::vector<std::uint32_t> templates;
            for (int i = 0; i < pages.GetBandCount(); ++i) {
                auto* page = dynamic_cast<framework::CZFDialogImpl*>(pages.GetBandDialogByIndex(i));
                templates.push_back(page != nullptr ? page->GetTemplateId() : 0);
            }
            std::vector<std::uint32_t> expected = {res::dlg::ConvGeometryPage,
                                                   res::dlg::ConvTexturePage};
            if (c.ownTemplate != 0) {
                expected.insert(expected.begin(), c.ownTemplate);
            }
            EXPECT_EQ(templates, expected);

            Geo& geometry = dialog.GeometryPage();
            SetChecked(geometry, Geo::kIdPositionBitsOn, true);
            Edit(geometry, Geo::kIdPositionBits)->setText("7");
            SetChecked(geometry, Geo::kIdCreaseOn, true);
            Button(geometry, Geo::kIdCreaseByAngle)->click();
            Edit(geometry, Geo::kIdCreaseAngle)->setText("45");
            SetChecked(dialog.TexturePage(), Tex::kIdQualityOn, true);
            Edit(dialog.TexturePage(), Tex::kIdQuality)->setText("20");
            Button(dialog.TexturePage(), Tex::kIdHideFolders)->click();
            if (auto* single = dynamic_cast<CdlgWritePropsSingleObject*>(&dialog)) {
                SetChecked(single->OptionsPage(), CdlgConvSingleObjectOptions::kIdOpenPlayer, true);
            }
            if (auto* directory = dynamic_cast<CdlgWritePropsDirectory*>(&dialog)) {
                SetChecked(directory->OptionsPage(), CdlgConvDirectoryOptions::kIdOverwriteExisting,
                           true);
                SetChecked(directory->OptionsPage(),
                           CdlgConvDirectoryOptions::kIdRecurseSubdirectories, false);
            }
        };
        RunDialog(c.command, edit, ui::kIdCancel);
        EXPECT_EQ(Settings().GetParams(c.kind).positionBits, before.positionBits);
        EXPECT_EQ(Settings().GetParams(c.kind).valid, before.valid);
        if (c.kind == ConversionKind::SingleObject) {
            EXPECT_FALSE(Settings().GetOpenPlayerFlag());
        }

        RunDialog(c.command, edit);
        const WriteParams& after = Settings().GetParams(c.kind);
        EXPECT_EQ(after.positionBits, 7u);
        EXPECT_EQ(after.creaseAngleOn, 1u);
        EXPECT_NEAR(after.creaseAngle, 45 * M_PI / 180, 1e-5);
        EXPECT_NEAR(after.textureQuality, 0.2f, 1e-6);
        EXPECT_EQ(after.textureHiding, database::p3d::TextureHiding::Folders);
        EXPECT_EQ(after.valid & 0x91u, 0x91u);
        EXPECT_EQ(after.EffectiveCreaseAngle(), after.creaseAngle) << "the writer uses the angle";
    }
    EXPECT_TRUE(Settings().GetOpenPlayerFlag());
    EXPECT_TRUE(Settings().GetDirectoryFlags().overwriteExisting);
    EXPECT_FALSE(Settings().GetDirectoryFlags().recurseSubdirectories);
    EXPECT_EQ(Settings().GetParams(ConversionKind::Default).positionBits, 7u);

    Restart();
    for (ConversionKind kind :
         {ConversionKind::Default, ConversionKind::SingleObject, ConversionKind::Directory}) {
        EXPECT_EQ(Settings().GetParams(kind).positionBits, 7u);
        EXPECT_NEAR(Settings().GetParams(kind).textureQuality, 0.2f, 1e-6);
    }
    EXPECT_TRUE(Settings().GetOpenPlayerFlag()) << "the switches come back too";
    EXPECT_TRUE(Settings().GetDirectoryFlags().overwriteExisting);
    EXPECT_FALSE(Settings().GetDirectoryFlags().recurseSubdirectories);
}

TEST_F(WriteProps, FieldsFollowTheirBitsAndTheOptionsThatUseThem) {
    RunDialog(res::cmd::ConvWriteProps, [](CdlgWriteProps& dialog) {
        Geo& page = dialog.GeometryPage();
        // A cleared bit disables its field and keeps the value.
        SetChecked(page, Geo::kIdPositionBitsOn, true);
        Edit(page, Geo::kIdPositionBits)->setText("9");
        EXPECT_TRUE(Enabled(page, Geo::kIdPositionBits));
        SetChecked(page, Geo::kIdPositionBitsOn, false);
        EXPECT_FALSE(Enabled(page, Geo::kIdPositionBits));
        EXPECT_EQ(Edit(page, Geo::kIdPositionBits)->text(), "9");

        // The crease angle only with the option that uses it, and only while its bit is set.
        SetChecked(page, Geo::kIdCreaseOn, true);
        struct Option {
            std::uint32_t radio;
            bool angleEnabled;
        };
        for (Option o : {Option{Geo::kIdCreaseByAngle, true},
                         {Geo::kIdCreaseRoundAll, false},
                         {Geo::kIdCreaseKeepAll, false},
                         {Geo::kIdCreaseByAngle, true}}) {
            Button(page, o.radio)->click();
            EXPECT_EQ(Enabled(page, Geo::kIdCreaseAngle), o.angleEnabled) << o.radio;
            EXPECT_EQ(Enabled(page, Geo::kIdCreaseAngleSlider), o.angleEnabled) << o.radio;
        }
        SetChecked(page, Geo::kIdCreaseOn, false);
        EXPECT_FALSE(Enabled(page, Geo::kIdCreaseByAngle));
        EXPECT_FALSE(Enabled(page, Geo::kIdCreaseAngle));
        SetChecked(page, Geo::kIdCreaseOn, true);
        EXPECT_TRUE(Enabled(page, Geo::kIdCreaseAngle));
        Edit(page, Geo::kIdCreaseAngle)->setText("150");

        // The size threshold only while small files are not forced.
        SetChecked(page, Geo::kIdSizeThresholdOn, true);
        Button(page, Geo::kIdFavorSmallSize)->click();
        EXPECT_FALSE(Enabled(page, Geo::kIdSizeThreshold));
        Button(page, Geo::kIdFavorThreshold)->click();
        EXPECT_TRUE(Enabled(page, Geo::kIdSizeThreshold));
        Edit(page, Geo::kIdSizeThreshold)->setText("250");

        // Bits and quality keep to their limits.
        Edit(dialog.TexturePage(), Tex::kIdQuality)->setText("0");
    });
    const WriteParams& params = Settings().GetParams(ConversionKind::Default);
    EXPECT_EQ(params.valid & 0x1u, 0u);
    EXPECT_EQ(params.positionBits, 9u) << "kept while its bit is clear";
    EXPECT_NEAR(params.creaseAngle, 120 * M_PI / 180, 1e-5) << "at most 120 degrees";
    EXPECT_FLOAT_EQ(params.geometrySizeThreshold, 100.0f);
    EXPECT_FALSE(params.favorSmallSize);
    EXPECT_FLOAT_EQ(params.textureQuality, 0.0001f);
}

TEST_F(WriteProps, TheDialogGrowsToItsPagesAndItsButtonsStayInSight) {
    WriteParams params;
    CdlgWriteProps dialog(params, nullptr);
    ASSERT_TRUE(dialog.CreateModeless());
    dialog.Show(true);
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
    }
    const ui::Rect pages = dialog.Container().RectInParent();
    EXPECT_GE(pages.Height(), dialog.GeometryPage().RectInParent().Height())
        << "room for the first page";
    for (std::uint32_t id : {ui::kIdOk, ui::kIdCancel}) {
        QWidget* button = dialog.ItemWidget(id);
        ASSERT_NE(button, nullptr);
        EXPECT_GE(button->mapTo(dialog.widget(), QPoint(0, 0)).y(), pages.bottom);
        // Moved below the template's own size, the button must still be painted.
        EXPECT_TRUE(button->parentWidget()->rect().contains(button->geometry())) << id;
    }
}

// A scene's own settings: the view's command edits the document's block; a crease change is
// explained, and the defaults of new scenes take the edit only when the user says so.
TEST_F(WriteProps, TheScenesCommandEditsTheDocumentsSettingsAndOffersThemAsDefaults) {
    std::vector<std::uint32_t> asked;
    bool storeDefaults = false;
    ui::SetMessageBoxScript([&](const ui::MessageBoxRequest& request) {
        asked.push_back(request.helpId);
        if (request.helpId == res::str::ConvWritePropsStoreDefaults) {
            return static_cast<int>(storeDefaults ? ui::kIdYes : ui::kIdNo);
        }
        return static_cast<int>(request.helpId == res::str::ConvAskMaterialFile ? ui::kIdNo
                                                                                : ui::kIdOk);
    });
    const std::filesystem::path model = home.CopySampleScene();
    Ck4vConvDoc* document = dynamic_cast<Ck4vConvDoc*>(app->OpenDocumentFile(model));
    ASSERT_NE(document, nullptr);
    const WriteParams defaults = Settings().GetParams(ConversionKind::Default);
    ASSERT_EQ(document->GetWriteSettings().positionBits, defaults.positionBits);

    struct Case {
        const char* what;
        std::function<void(CdlgWriteProps&)> edit;
        std::uint32_t button;
        bool storeDefaults;
        bool creaseNote;
    };
    const Case cases[] = {
        {"cancelled",
         [](CdlgWriteProps& dialog) {
             SetChecked(dialog.GeometryPage(), Geo::kIdPositionBitsOn, true);
             Edit(dialog.GeometryPage(), Geo::kIdPositionBits)->setText("5");
         },
         ui::kIdCancel, true, false},
        {"bits, kept to the scene",
         [](CdlgWriteProps& dialog) {
             SetChecked(dialog.GeometryPage(), Geo::kIdPositionBitsOn, true);
             Edit(dialog.GeometryPage(), Geo::kIdPositionBits)->setText("6");
         },
         ui::kIdOk, false, false},
        {"crease, made the default",
         [](CdlgWriteProps& dialog) {
             SetChecked(dialog.GeometryPage(), Geo::kIdCreaseOn, true);
             Button(dialog.GeometryPage(), Geo::kIdCreaseByAngle)->click();
             Edit(dialog.GeometryPage(), Geo::kIdCreaseAngle)->setText("40");
         },
         ui::kIdOk, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        asked.clear();
        storeDefaults = c.storeDefaults;
        RunDialog(res::cmd::ConvWriteProps, c.edit, c.button);
        const bool noted =
            std::count(asked.begin(), asked.end(), res::str::ConvCreaseChangesWrittenNormals) == 1;
        EXPECT_EQ(noted, c.creaseNote);
        const bool offered =
            std::count(asked.begin(), asked.end(), res::str::ConvWritePropsStoreDefaults) == 1;
        EXPECT_EQ(offered, c.button == ui::kIdOk);
    }
    const WriteParams& own = document->GetWriteSettings();
    EXPECT_EQ(own.positionBits, 6u);
    EXPECT_EQ(own.creaseAngleOn, 1u);
    EXPECT_NEAR(own.creaseAngle, 40 * M_PI / 180, 1e-5);
    const WriteParams& after = Settings().GetParams(ConversionKind::Default);
    EXPECT_EQ(after.positionBits, 6u) << "the second edit's block is made the default whole";
    EXPECT_EQ(after.creaseAngleOn, 1u);
}

// The material-save options start straight into the chosen folder without the scene's name;
// the dialog shows them and changes them only on OK.
TEST_F(WriteProps, TheMaterialSaveOptionsChangeOnlyOnOk) {
    using Dlg = Ck4vMatSaveOptionsDlg;
    MaterialSaveOptions& options = app->MainFrame()->GetMaterialSaveOptions();
    ASSERT_EQ(options.noSubFolder, 1);
    ASSERT_EQ(options.appendSourceName, 0);
    for (std::uint32_t button : {ui::kIdCancel, ui::kIdOk}) {
        bool shown = false;
        ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
            shown = dynamic_cast<Dlg*>(&dialog) != nullptr;
            EXPECT_TRUE(Button(dialog, Dlg::kIdNoSubFolder)->isChecked());
            EXPECT_FALSE(Button(dialog, Dlg::kIdAppendSourceName)->isChecked());
            SetChecked(dialog, Dlg::kIdNoSubFolder, false);
            SetChecked(dialog, Dlg::kIdAppendSourceName, true);
            Button(dialog, button)->click();
            return static_cast<int>(ui::kIdCancel);
        });
        ASSERT_TRUE(app->MainFrame()->ExecuteCommand(res::cmd::ConvMaterialSaveOptions));
        ui::Dialog::SetModalScript({});
        EXPECT_TRUE(shown);
    }
    EXPECT_EQ(options.noSubFolder, 0);
    EXPECT_EQ(options.appendSourceName, 1);
}

TEST_F(WriteProps, TheGeometryLoadSettingsRunAsADialogOfTheirOwn) {
    for (std::uint32_t button : {ui::kIdCancel, ui::kIdOk}) {
        WriteParams settings;
        ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
            EXPECT_NE(dynamic_cast<CdlgP3DParamsGEOLoad*>(&dialog), nullptr);
            SetChecked(dialog, Geo::kIdTextureBitsOn, true);
            EXPECT_TRUE(Enabled(dialog, Geo::kIdTextureBits));
            Edit(dialog, Geo::kIdTextureBits)->setText("30");
            Button(dialog, button)->click();
            return static_cast<int>(ui::kIdCancel);
        });
        EXPECT_EQ(Ck4vConvDoc::RunGeoLoadParamsDialog(settings), static_cast<int>(button));
        EXPECT_EQ(settings.textureBits, button == ui::kIdOk ? 16u : 10u) << "at most 16";
        EXPECT_EQ(settings.valid, button == ui::kIdOk ? 0x4u : 0u);
    }
}

TEST_F(WriteProps, FewerBitsAndALowerQualityWriteASmallerContainerOfTheSameScene) {
    // The scene's own settings are edited and written; the defaults of new scenes stay.
    ui::SetMessageBoxScript([](const ui::MessageBoxRequest& request) {
        EXPECT_TRUE(request.helpId == res::str::ConvAskMaterialFile ||
                    request.helpId == res::str::ConvWritePropsStoreDefaults)
            << request.text;
        return static_cast<int>(ui::kIdNo);
    });
    const WriteParams defaults = Settings().GetParams(ConversionKind::Default);
    ASSERT_NE(app->OpenDocumentFile(kSample), nullptr);
    auto* view = dynamic_cast<Ck4vConvChildView*>(app->MainFrame()->GetActiveView());
    ASSERT_NE(view, nullptr);
    const auto write = [&](const char* bits, const char* quality, const char* name) {
        RunDialog(res::cmd::ConvWriteProps, [&](CdlgWriteProps& dialog) {
            SetChecked(dialog.GeometryPage(), Geo::kIdPositionBitsOn, true);
            Edit(dialog.GeometryPage(), Geo::kIdPositionBits)->setText(bits);
            SetChecked(dialog.TexturePage(), Tex::kIdQualityOn, true);
            Edit(dialog.TexturePage(), Tex::kIdQuality)->setText(quality);
        });
        const std::filesystem::path target = home.Path() / name;
        std::string error;
        EXPECT_TRUE(view->GetDocument()->ExportContainer(target, {}, &error)) << error;
        return std::filesystem::file_size(target);
    };
    const auto fine = write("16", "50", "fine.e3d");
    const auto coarse = write("6", "50", "coarse.e3d");
    const auto blurred = write("16", "1", "blurred.e3d");
    EXPECT_LT(coarse, fine);
    EXPECT_LT(blurred, fine);
    EXPECT_EQ(Settings().GetParams(ConversionKind::Default).positionBits, defaults.positionBits);
}

}  // namespace
}  // namespace converter
