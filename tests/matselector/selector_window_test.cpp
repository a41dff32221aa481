// The material selector in a real window, driven with the real mouse and keys: a material loaded
// from the library shows on every page, a refused zero scale gives the box its kept scale back,
// and the object texture's transform page is dragged with its handles.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QWidget>
#include <filesystem>

#include "database/hier_node_db.h"
#include "dbui/db_open_dialog.h"
#include "engine/zv_api.h"
#include "framework/caption_button.h"
#include "framework/test_app.h"
#include "matselector/general_pages.h"
#include "matselector/library_fixture.h"
#include "matselector/main_dialog.h"
#include "matselector/map_pages.h"
#include "matselector/material_records.h"
#include "matselector/selector_entries.h"
#include "matselector/transform_page.h"
#include "platform/base/temp_folder.h"
#include "platform/base/text_encoding.h"
#include "platform/image/qimage_bridge.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "platform/ui/ui_test_app.h"
#include "platform/ui/xdotool.h"
#include "resources/ids.h"

namespace matselector {
namespace {

namespace fs = std::filesystem;
using ui::testing::Xdotool;

ui::Point Centre(ui::Dialog& dialog, std::uint32_t id) {
    QWidget* item = dialog.ItemWidget(id);
    const QPoint centre = item->mapToGlobal(item->rect().center());
    return {centre.x(), centre.y()};
}

QStringList Click(ui::Point p) {
    return ui::testing::MoveTo(p) + QStringList{"sleep", "0.2", "click", "1", "sleep", "0.2"};
}

// Selects all of a field's text with the mouse and keys, types the text and leaves with Tab
// (xdotool's type takes the rest of its line).
bool TypeInto(ui::Point field, const QString& text) {
    return Xdotool(Click(field) + QStringList{"key", "ctrl+a", "type", text}) &&
           Xdotool({"key", "Tab"});
}

std::string TextOf(ui::Dialog& page, std::uint32_t id) {
    auto* edit = qobject_cast<QLineEdit*>(page.ItemWidget(id));
    return edit != nullptr ? edit->text().toStdString() : std::string("(no field)");
}

// A writable library beside the selector, the program's features on.
class SelectorWindow : public testing::WritableLibrary {
  protected:
    void SetUp() override {
        ui::testing::App();
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        app_.features = {133, 273, 289, 363};
        app_.SetProfileFileName();
        testing::WritableLibrary::SetUp();
        app_.SetDatabaseManager(manager.manager);
    }
    void TearDown() override {
        app_.SetDatabaseManager(nullptr);
        testing::WritableLibrary::TearDown();
    }

    // Runs the selector in its window: the script works it, then OK.
    base::HResult Run(SelectorRequest request,
                      const std::function<void(CMatSelectorMainDlg&)>& script,
                      const std::function<void(ui::Dialog&)>& otherDialog = {}) {
        ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
            auto* selector = dynamic_cast<CMatSelectorMainDlg*>(&dialog);
            if (selector == nullptr) {
                if (otherDialog) {
                    otherDialog(dialog);
                }
                return dialog.Result() != 0 ? dialog.Result() : int{ui::kIdCancel};
            }
            selector->Show();
            const ui::Rect frame = selector->WindowRect();
            selector->Move({20, 20, 20 + frame.Width(), 1000});
            ui::testing::PumpUntil([] { return false; }, 500);
            script(*selector);
            selector->Send(ui::kCommandMessage, ui::kIdOk);
            return selector->Result() != 0 ? selector->Result() : int{ui::kIdCancel};
        });
        return ZMSShowMaterialSelector(request);
    }

    testing_support::TempFolder temp_;
    framework::testing::TestApp app_{temp_.path() / "program"};
};

MaterialDesc Textured(const std::string& texture) {
    MaterialDesc desc;
    desc.colours.diffuse = {0.5f, 0.5f, 0.5f, 1.0f};
    desc.baseTextureName = texture;
    return desc;
}

// Load puts the library's material on every page: the texture page names its file, the
// effects page labels its effect's parameters, the point filter hides under its opaque
// texture; Enter in the name box then keeps the loaded texture.
TEST_F(SelectorWindow, ALoadedMaterialShowsOnEveryPageAndEnterKeepsItsTexture) {
    const std::string stones = TextureFile("stones.png", 0xFF808080u);
    const std::string bricks = TextureFile("bricks.png", 0xFFA04020u);
    MaterialDesc loaded = Textured(bricks);
    loaded.alphaTest = true;
    loaded.hasBaseTransform = true;
    loaded.baseTransform.animated = true;
    loaded.baseTransform.effectIndex = 2;
    ASSERT_NE(WriteMaterialRecord({}, loaded, "Bricks", Root(),
                                  std::make_shared<const image::Bitmap>(64, 64, 0xFF808080u)),
              nullptr);

    const MaterialDesc start = Textured(stones);
    MaterialDesc* result = nullptr;
    SelectorRequest request;
    request.initial = &start;
    request.result = &result;
    std::string fileName;
    std::string displayName;
    std::string thirdLabel;
    bool pointFilterHidden = false;
    std::string acrossText;
    std::string afterEnter;
    ASSERT_EQ(Run(
                  request,
                  [&](CMatSelectorMainDlg& selector) {
                      ASSERT_TRUE(Xdotool(
                          Click(Centre(selector, CMatSelectorMainDlg::kIdLoadFromDatabase))));
                      ui::testing::PumpUntil([] { return false; }, 300);
                      auto* texture =
                          dynamic_cast<CZMMapPage*>(selector.Page(res::dlg::MatSelTexturePage));
                      ASSERT_NE(texture, nullptr);
                      selector.Container().ActivateBand(texture, true);
                      ui::testing::PumpUntil([] { return false; }, 300);
                      fileName = TextOf(*texture, CZMMapPage::kIdFileName);
                      displayName = TextOf(*texture, CZMMapPage::kIdDisplayName);
                      QWidget* filter = texture->ItemWidget(CZMMapPage::kIdPointFilter);
                      pointFilterHidden = filter != nullptr && filter->isHidden();
                      auto* across =
                          qobject_cast<QComboBox*>(texture->ItemWidget(CZMMapPage::kIdAddressU));
                      acrossText = across != nullptr ? across->currentText().toStdString() : "";
                      CZMPage* effects = selector.Page(res::dlg::MatSelEffectsPage);
                      thirdLabel = effects != nullptr ? effects->ItemText(19123) : "";
                      ui::testing::Screenshot("zenor_selector_loaded.png");
                      Xdotool(Click(Centre(*texture, CZMMapPage::kIdFileName)) +
                              QStringList{"key", "End", "key", "Return", "sleep", "0.2"});
                      afterEnter = selector.EditState().Slot(TextureSlot::kTexture).name;
                  },
                  [&](ui::Dialog& dialog) {
                      auto& picker = dynamic_cast<dbui::CZFGenericDBOpenDlg&>(dialog);
                      hierarchy::NodeList items;
                      picker.GetHierarchy()->GetRoot()->GetFilteredChildren(items);
                      ASSERT_EQ(items.size(), 1u);
                      picker.OnListNodeSelected(items.front().get());
                      dialog.Send(ui::kCommandMessage, ui::kIdOk);
                  }),
              base::kOk);
    // Stored names are kept in capitals; the file is the loaded material's.
    const auto same = [](const std::string& a, const std::string& b) {
        return base::AsciiUpper(a) == base::AsciiUpper(b);
    };
    EXPECT_PRED2(same, fileName, bricks);
    EXPECT_PRED2(same, displayName, bricks);
    EXPECT_EQ(thirdLabel, ui::LoadString(res::str::MatSelEffectWaveDirection));
    EXPECT_TRUE(pointFilterHidden) << "the loaded material's texture is opaque";
    EXPECT_EQ(acrossText, ui::LoadString(res::str::MatSelAddressWrap)) << "a stored 0 wraps";
    EXPECT_PRED2(same, afterEnter, bricks) << "Enter in the name box keeps the loaded texture";
    ASSERT_NE(result, nullptr);
    EXPECT_PRED2(same, result->baseTextureName.value_or(""), bricks);
    ZMSFreeMaterialDesc(&result);
    EXPECT_TRUE(messages.empty());
}

// A typed zero scale is refused: the box shows the kept 100 %, and the next change of the page
// (an offset) reaches the material.
TEST_F(SelectorWindow, ARefusedZeroScaleShowsTheKeptScaleAndLaterChangesTakeEffect) {
    const MaterialDesc start = Textured(TextureFile("stones.png", 0xFF808080u));
    MaterialDesc* result = nullptr;
    SelectorRequest request;
    request.initial = &start;
    request.result = &result;
    std::string scaleText;
    ASSERT_EQ(Run(request,
                  [&](CMatSelectorMainDlg& selector) {
                      auto* texture =
                          dynamic_cast<CZMMapPage*>(selector.Page(res::dlg::MatSelTexturePage));
                      ASSERT_NE(texture, nullptr);
                      selector.Container().ActivateBand(texture, true);
                      ui::testing::PumpUntil([] { return false; }, 300);
                      CZMTransform* transform = texture->TransformPage();
                      // Proportions are kept: both scales would be zero.
                      TypeInto(Centre(*transform, CZMTransform::kIdScaleX), "0");
                      scaleText = TextOf(*transform, CZMTransform::kIdScaleX);
                      TypeInto(Centre(*transform, CZMTransform::kIdOffsetX), "0.5");
                      ui::testing::Screenshot("zenor_selector_zero_scale.png");
                  }),
              base::kOk);
    EXPECT_EQ(scaleText, "100 %");
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->hasBaseTransform);
    EXPECT_FLOAT_EQ(result->baseTransform.matrix.m[0][0], 1.0f);
    EXPECT_FLOAT_EQ(result->baseTransform.matrix.m[3][0], -0.5f) << "the offset took effect";
    ZMSFreeMaterialDesc(&result);
}

// The object texture's transform page has the three handles: dragging the offset handle
// moves the object texture, the turn handle turns it a quarter degree a pixel.
TEST_F(SelectorWindow, TheObjectTransformHandlesMoveAndTurnTheObjectTexture) {
    const std::string model = (fs::path(ZR_SOURCE_DIR) / "samples" / "courtyard.3ds").string();
    MaterialDesc start;
    start.colours.diffuse = {0.5f, 0.5f, 0.5f, 1.0f};
    start.modelName = model;
    MaterialDesc* result = nullptr;
    SelectorRequest request;
    request.initial = &start;
    request.result = &result;
    ObjectTexturePlacement afterMove;
    ObjectTexturePlacement afterTurn;
    ASSERT_EQ(Run(request,
                  [&](CMatSelectorMainDlg& selector) {
                      auto* page = dynamic_cast<CZMObjTexture*>(
                          selector.Page(res::dlg::MatSelObjectTexturePage));
                      ASSERT_NE(page, nullptr);
                      selector.Container().ActivateBand(page, true);
                      ui::testing::PumpUntil([] { return false; }, 300);
                      CZMObjTransform* transform = page->ObjectTransformPage();
                      ASSERT_NE(transform->ItemWidget(CZMTransform::kIdOffsetHandle), nullptr);
                      const ui::Point move = Centre(*transform, CZMTransform::kIdOffsetHandle);
                      Xdotool(ui::testing::DragSteps(move, {move.x + 50, move.y}, 5));
                      afterMove = selector.EditState().objectPlacement;
                      const ui::Point turn = Centre(*transform, CZMTransform::kIdRotationHandle);
                      Xdotool(ui::testing::DragSteps(turn, {turn.x, turn.y + 40}, 2));
                      afterTurn = selector.EditState().objectPlacement;
                      ui::testing::Screenshot("zenor_selector_object_handles.png");
                  }),
              base::kOk);
    EXPECT_NEAR(afterMove.offsetX, 0.5f, 0.001f);
    EXPECT_NEAR(afterTurn.secondAngle, 40 * 0.25f * 0.0174533f, 0.001f);
    EXPECT_EQ(afterTurn.firstAngle, 0.0f);
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->hasObjectTransform);
    ZMSFreeMaterialDesc(&result);
}

// The texture page hides its point filter under an opaque texture from the start; the
// effects page offers no flag that the engine's effects do not take; in layered mode the
// bump map's strength is the layer's opacity, shown in percent.
TEST_F(SelectorWindow, TheMapPagesShowTheirRulesFromTheStart) {
    MaterialDesc start = Textured(TextureFile("stones.png", 0xFF808080u));
    start.alphaTest = true;
    start.layered = true;
    start.bumpSourceName = TextureFile("relief.png", 0xFF404040u);
    start.bumpStrength = 0.5f;
    SelectorRequest request;
    request.initial = &start;
    bool pointFilterHidden = false;
    bool firstFlagEnabled = true;
    std::string strength;
    Run(request, [&](CMatSelectorMainDlg& selector) {
        CZMPage* texture = selector.Page(res::dlg::MatSelTexturePage);
        QWidget* filter = texture->ItemWidget(CZMMapPage::kIdPointFilter);
        pointFilterHidden = filter != nullptr && filter->isHidden();
        CZMPage* effects = selector.Page(res::dlg::MatSelEffectsPage);
        firstFlagEnabled = effects->ItemWidget(19113)->isEnabled();
        CZMPage* bump = selector.Page(res::dlg::MatSelBumpMapPage);
        ASSERT_NE(bump, nullptr);
        strength = TextOf(*bump, CZMBumpmap::kIdStrength);
    });
    EXPECT_TRUE(pointFilterHidden);
    EXPECT_FALSE(firstFlagEnabled);
    EXPECT_EQ(strength, "50 %");
}

// The colours page: the specular check switches the power's label with the power, the
// opacity's unit stands beside it, and a new diffuse colour leaves the switched-off specular
// swatch black. The dialog's status text stays hidden while the preview draws the whole
// material.
TEST_F(SelectorWindow, TheColoursPageFollowsItsSwitchesAndTheStatusTextStaysHidden) {
    MaterialDesc start;
    start.colours.diffuse = {0.5f, 0.5f, 0.5f, 1.0f};
    start.colours.specular = {0.0f, 0.0f, 0.0f, 1.0f};
    SelectorRequest request;
    request.initial = &start;
    bool labelBefore = true;
    bool labelAfter = false;
    std::string unit;
    int swatchAlpha = -1;
    bool statusHidden = false;
    std::string generalSubtitle;
    Run(request, [&](CMatSelectorMainDlg& selector) {
        CZMPage* colours = selector.Page(res::dlg::MatSelColoursPage);
        selector.Container().ActivateBand(colours, true);
        ui::testing::PumpUntil([] { return false; }, 300);
        auto* diffuse =
            dynamic_cast<framework::CZFColorPickButton*>(colours->GetItem(CZMColors::kIdDiffuse));
        diffuse->PickColour(QColor(0, 0, 255));
        ui::testing::PumpUntil([] { return false; }, 200);
        auto* specular =
            dynamic_cast<framework::CZFColorPickButton*>(colours->GetItem(CZMColors::kIdSpecular));
        swatchAlpha = specular->Colour().alpha();
        unit = colours->ItemText(CZMColors::kIdOpacityUnit);
        labelBefore = colours->ItemWidget(CZMColors::kIdPowerLabel)->isEnabled();
        QWidget* check = colours->ItemWidget(CZMColors::kIdSpecularOn);
        const QPoint box = check->mapToGlobal(QPoint(8, check->height() / 2));
        Xdotool(Click({box.x(), box.y()}));
        labelAfter = colours->ItemWidget(CZMColors::kIdPowerLabel)->isEnabled();
        const int general = selector.Container().FindBandIndexById(19002u << 16 | 19002);
        generalSubtitle = general >= 0
                              ? selector.Container().GetBandRecord(general)->caption->SecondText()
                              : "(no band)";
        QWidget* status = selector.ItemWidget(CMatSelectorMainDlg::kIdIncompleteStatus);
        statusHidden = status != nullptr && status->isHidden();
        ui::testing::Screenshot("zenor_selector_colours.png");
    });
    EXPECT_EQ(swatchAlpha, 255) << "the switched-off specular shows black, not nothing";
    EXPECT_EQ(unit, "%");
    EXPECT_FALSE(labelBefore);
    EXPECT_TRUE(labelAfter);
    EXPECT_TRUE(statusHidden);
    EXPECT_EQ(generalSubtitle, "") << "the caption does not repeat its own name";
}

// Opened without a library, the selector works over the open ones: its save button shows. An
// application that keeps the selector to the library it is given leaves it without.
TEST_F(SelectorWindow, WithoutALibraryTheSelectorTakesTheOpenOnesUnlessTheAppForbids) {
    for (const bool forbidden : {false, true}) {
        SCOPED_TRACE(forbidden ? "forbidden" : "allowed");
        if (forbidden) {
            app_.behaviours.insert(1);
        }
        const MaterialDesc start = Textured(TextureFile("stones.png", 0xFF808080u));
        SelectorRequest request;
        request.initial = &start;
        bool withLibrary = !forbidden;
        bool saveShown = !forbidden;
        Run(request, [&](CMatSelectorMainDlg& selector) {
            withLibrary = selector.EditState().database != nullptr;
            QWidget* save = selector.ItemWidget(CMatSelectorMainDlg::kIdSaveToDatabase);
            saveShown = save != nullptr && !save->isHidden();
        });
        EXPECT_EQ(withLibrary, !forbidden);
        EXPECT_EQ(saveShown, !forbidden);
    }
}

}  // namespace
}  // namespace matselector
