// The material selector on a part of the scene, in real windows with the real mouse and keys:
// the edit tool's click opens it with its bands, a new diffuse colour shows at once on the part
// and in the preview, Cancel gives back the picture of before, and a scale typed on the
// texture's transform page reaches the part's material on OK.

#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <numbers>

#include "converter/application/app.h"
#include "converter/application/main_frame.h"
#include "converter/document/document.h"
#include "converter/view/view.h"
#include "converter/view/view_options_explorer.h"
#include "courtyard_on_screen.h"
#include "engine/zv_api.h"
#include "engine_client/viewer.h"
#include "matselector/general_pages.h"
#include "matselector/main_dialog.h"
#include "matselector/map_pages.h"
#include "matselector/transform_page.h"
#include "persistence/material_clipboard.h"
#include "picture_difference.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/ui_test_app.h"
#include "platform/ui/xdotool.h"
#include "resources/ids.h"
#include "when_modal_opens.h"

namespace converter {
namespace {

using matselector::CMatSelectorMainDlg;
using ui::testing::Xdotool;

QStringList Click(ui::Point p) {
    return ui::testing::MoveTo(p) + QStringList{"sleep", "0.2", "click", "1"};
}

// What the screen shows in the window's client rectangle.
QImage Grab(ui::Window& window) {
    const ui::Rect client = window.ClientRect();
    const ui::Point origin = window.ClientToScreen(ui::Point{0, 0});
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, origin.x, origin.y, client.Width(), client.Height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Runs the script once the selector is the modal window, inside its own modal loop.
using WhenSelectorOpens = testing::WhenModalOpens<CMatSelectorMainDlg>;

ui::Point ItemCentre(ui::Dialog& dialog, std::uint32_t id) {
    QWidget* item = dialog.ItemWidget(id);
    const QPoint centre = item->mapToGlobal(item->rect().center());
    return {centre.x(), centre.y()};
}

// Opens the selector's colours page, the selector made tall enough to show it whole, once the
// selector has settled.
matselector::CZMPage* ShowColoursPage(CMatSelectorMainDlg& dialog) {
    ui::testing::PumpUntil([] { return false; }, 500);
    auto* colours = dialog.Page(res::dlg::MatSelColoursPage);
    dialog.Container().ActivateBand(colours, true);
    const ui::Rect frame = dialog.WindowRect();
    dialog.Move({frame.left, 20, frame.right, 1000});
    ui::testing::PumpUntil([] { return false; }, 500);
    return colours;
}

// A check box takes clicks on its box and its text only.
ui::Point CheckBoxPoint(ui::Dialog& dialog, std::uint32_t id) {
    QWidget* item = dialog.ItemWidget(id);
    const QPoint point = item->mapToGlobal(QPoint(8, item->height() / 2));
    return {point.x(), point.y()};
}

// How many pixels around the point are clearly blue (the scene's sky is a greyer blue).
int BluePixels(const QImage& picture, ui::Point around, int radius) {
    int count = 0;
    for (int y = std::max(0, around.y - radius); y < std::min(picture.height(), around.y + radius);
         ++y) {
        for (int x = std::max(0, around.x - radius);
             x < std::min(picture.width(), around.x + radius); ++x) {
            const QRgb p = picture.pixel(x, y);
            count += qBlue(p) > qRed(p) + 60 && qBlue(p) > qGreen(p) + 60 ? 1 : 0;
        }
    }
    return count;
}

TEST(MaterialSelector, EditsThePartClickedWithTheEditTool) {
    testing::CourtyardOnScreen scene;
    ASSERT_TRUE(scene.Open());
    CK4VConverterApp& app = scene.app;
    Ck4vConvChildView* view = scene.view;
    CPlayerControl* player = scene.player;

    const ui::Point block = scene.BlockPoint();
    PickRecord pick = player->Pick(block);
    ZVReleaseMaterial(&pick.material);
    ASSERT_TRUE(pick.valid);
    Object_* object = view->GetDocument()->GetConversionJob()->GetObjectSet().At(pick.objectIndex);
    const auto partMaterial = [&] {
        MaterialDesc desc;
        Material_* material = nullptr;
        EXPECT_EQ(ZVGetObjectPartMaterial(object, pick.part, &material, nullptr), base::kOk);
        ZVGetMaterialDesc(material, &desc);
        ZVReleaseMaterial(&material);
        return desc;
    };
    const QImage before = Grab(*player);

    // --- The edit tool's click opens the selector; a red diffuse colour shows at once; Cancel.
    bool opened = false;
    bool allBands = false;
    std::string missing;
    QImage during;
    int previewBlue = 0;
    WhenSelectorOpens first([&](CMatSelectorMainDlg& dialog) {
        CMatSelectorMainDlg* selector = &dialog;
        opened = true;
        ui::testing::PumpUntil([] { return false; }, 500);
        // General, colours and mirror, each map with its effects, and the template page.
        framework::CZFDialogContainer& bands = selector->Container();
        allBands = true;
        for (framework::BandId id :
             {19002u << 16 | 19002, 19005u << 16 | 19005, 19005u << 16 | 19004,
              19006u << 16 | 19006, 19006u << 16 | 19024, 19007u << 16 | 19007,
              19007u << 16 | 19022, 19008u << 16 | 19008, 19008u << 16 | 19023,
              19021u << 16 | 19021}) {
            if (bands.FindBandIndexById(id) < 0) {
                allBands = false;
                missing += std::to_string(id & 0xFFFF) + " ";
            }
        }
        auto* texture =
            dynamic_cast<matselector::CZMMapPage*>(selector->Page(res::dlg::MatSelTexturePage));
        allBands = allBands && texture != nullptr && texture->TransformPage() != nullptr;
        ui::testing::Screenshot("zenor_material_selector.png");

        // Beside the scene, so that the part shows, and whole on the screen, so that its
        // buttons can be clicked; the texture off, the colour shows.
        const ui::Rect frame = selector->WindowRect();
        const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
        const int left = std::min(870, screenWidth - frame.Width());
        selector->Move({left, 40, left + frame.Width(), 40 + frame.Height()});
        ui::testing::PumpUntil([] { return false; }, 600);
        auto* general = selector->Page(res::dlg::ConvMaterialGeneralPage);
        Xdotool(Click(CheckBoxPoint(*general, matselector::CZMGeneral::kIdTexture)));
        auto* colours = selector->Page(res::dlg::MatSelColoursPage);
        auto* diffuse = dynamic_cast<framework::CZFColorPickButton*>(
            colours->GetItem(matselector::CZMColors::kIdDiffuse));
        diffuse->PickColour(QColor(0, 0, 255));
        ui::testing::PumpUntil([] { return false; }, 800);
        during = Grab(*player);
        if (selector->Preview() != nullptr) {
            previewBlue = BluePixels(Grab(*selector->Preview()), {200, 100}, 200);
        }
        ui::testing::Screenshot("zenor_material_selector_blue.png");
        Xdotool(Click(ItemCentre(*selector, ui::kIdCancel)));
    });
    ASSERT_TRUE(Xdotool(ui::testing::MoveTo(player->ClientToScreen(block))));
    app.MainFrame()->PostCommand(res::cmd::ConvToolEditMaterial);
    ui::testing::PumpUntil([] { return false; }, 300);
    ASSERT_TRUE(Xdotool(Click(player->ClientToScreen(block))));
    ui::testing::PumpUntil([&] { return first.Ran() && !QApplication::activeModalWidget(); },
                           20000);
    ui::testing::PumpUntil([] { return false; }, 500);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(allBands) << missing;
    EXPECT_GT(BluePixels(during, block, 30), BluePixels(before, block, 30) + 500)
        << "the part turned blue at once";
    EXPECT_GT(previewBlue, 100) << "and so did the preview";
    EXPECT_LT(DifferingShare(before, Grab(*player), 30), 0.01) << "Cancel gave the part back";

    // --- A scale of 200 % typed on the texture's transform page; OK keeps it.
    float rotationAfterSmallDrag = -1;
    float rotationAfterLongDrag = -1;
    float rotationAfterReset = -1;
    Qt::CursorShape cursorOverHandle = Qt::ArrowCursor;
    WhenSelectorOpens second([&](CMatSelectorMainDlg& dialog) {
        CMatSelectorMainDlg* selector = &dialog;
        ui::testing::PumpUntil([] { return false; }, 500);
        // The part wears its texture again: its band is there.
        auto* texture =
            dynamic_cast<matselector::CZMMapPage*>(selector->Page(res::dlg::MatSelTexturePage));
        matselector::CZMTransform* transform = texture->TransformPage();
        selector->Container().ActivateBand(texture, true);
        // Tall enough for the transform page's buttons.
        const ui::Rect frame = selector->WindowRect();
        selector->Move({frame.left, 20, frame.right, 1000});
        ui::testing::PumpUntil([] { return false; }, 500);
        // A turn of the rotation handle within 10 pixels does nothing; a longer one turns the
        // texture by the drag's angle, and the reset button turns it back.
        float& rotation =
            selector->EditState().Slot(matselector::TextureSlot::kTexture).placement.rotation;
        const ui::Point handle =
            ItemCentre(*transform, matselector::CZMTransform::kIdRotationHandle);
        Xdotool(ui::testing::DragSteps(handle, {handle.x + 6, handle.y + 6}, 4));
        rotationAfterSmallDrag = rotation;
        Xdotool(ui::testing::DragSteps(handle, {handle.x, handle.y + 40}, 6));
        rotationAfterLongDrag = rotation;
        Xdotool(Click(ItemCentre(*transform, matselector::CZMTransform::kIdResetRotation)));
        ui::testing::PumpUntil([&] { return rotation == 0.0f; }, 1000);
        rotationAfterReset = rotation;
        // The cursor shows what the handle under it does.
        Xdotool(ui::testing::MoveTo({handle.x + 2, handle.y}) +
                QStringList{"sleep", "0.1", "mousemove", QString::number(handle.x),
                            QString::number(handle.y)});
        ui::testing::PumpUntil([] { return false; }, 200);
        cursorOverHandle = transform->widget()->cursor().shape();
        Xdotool(Click(ItemCentre(*transform, matselector::CZMTransform::kIdScaleX)) +
                QStringList{"key", "ctrl+a", "type", "200"});
        ui::testing::Screenshot("zenor_material_selector_scale.png");
        Xdotool(Click(ItemCentre(*selector, ui::kIdOk)));
    });
    view->EndActiveTool();
    app.MainFrame()->PostCommand(res::cmd::ConvEditPartMaterial);
    ui::testing::PumpUntil([&] { return second.Ran() && !QApplication::activeModalWidget(); },
                           20000);
    EXPECT_TRUE(second.Ran());
    EXPECT_EQ(rotationAfterSmallDrag, 0.0f);
    EXPECT_NEAR(rotationAfterLongDrag, std::numbers::pi_v<float> / 2, 0.01f) << "straight down";
    EXPECT_EQ(rotationAfterReset, 0.0f);
    EXPECT_EQ(cursorOverHandle, Qt::CrossCursor);
    EXPECT_FLOAT_EQ(partMaterial().baseTransform.matrix.m[0][0], 0.5f);
    auto* ourApp = framework::ZFGetApp();
    EXPECT_FALSE(ourApp->GetProfileString("MaterialSelector", "Data", "").empty());
    EXPECT_FALSE(ourApp->GetProfileString("MaterialSelector", "Status", "").empty());
    EXPECT_GT(ourApp->GetProfileInt("MaterialDialog", "Width", -1), 0);
    EXPECT_GT(ourApp->GetProfileInt("MaterialDialog", "Height", -1), 0);
}

// Specular ticked with a power of 40 on a part without a specular colour: reopened on the
// same part, the selector shows Specular still ticked, with its power.
TEST(MaterialSelector, SpecularTickedOnAPartStaysTickedWhenReopened) {
    testing::CourtyardOnScreen scene;
    ASSERT_TRUE(scene.Open());
    CK4VConverterApp& app = scene.app;
    CPlayerControl* player = scene.player;
    ASSERT_TRUE(Xdotool(ui::testing::MoveTo(player->ClientToScreen(scene.BlockPoint()))));
    ui::testing::PumpUntil([] { return false; }, 300);

    bool startedOff = false;
    WhenSelectorOpens tick([&](CMatSelectorMainDlg& dialog) {
        auto* colours = ShowColoursPage(dialog);
        startedOff = dialog.EditState().specularOn == 0;
        Xdotool(Click(CheckBoxPoint(*colours, matselector::CZMColors::kIdSpecularOn)));
        Xdotool(Click(ItemCentre(*colours, matselector::CZMColors::kIdPower)) +
                QStringList{"key", "ctrl+a", "type", "40"});
        Xdotool({"key", "Tab", "sleep", "0.3"});
        ui::testing::Screenshot("zenor_material_selector_specular.png");
        Xdotool(Click(ItemCentre(dialog, ui::kIdOk)));
    });
    app.MainFrame()->PostCommand(res::cmd::ConvEditPartMaterial);
    ui::testing::PumpUntil([&] { return tick.Ran() && !QApplication::activeModalWidget(); }, 20000);
    ASSERT_TRUE(tick.Ran());
    ASSERT_TRUE(startedOff) << "the sample's block has no specular colour";

    int specularOn = -1;
    float power = 0;
    WhenSelectorOpens reopened([&](CMatSelectorMainDlg& dialog) {
        ui::testing::PumpUntil([] { return false; }, 400);
        specularOn = dialog.EditState().specularOn;
        power = dialog.EditState().desc->colours.power;
        Xdotool(Click(ItemCentre(dialog, ui::kIdCancel)));
    });
    app.MainFrame()->PostCommand(res::cmd::ConvEditPartMaterial);
    ui::testing::PumpUntil([&] { return reopened.Ran() && !QApplication::activeModalWidget(); },
                           20000);
    ASSERT_TRUE(reopened.Ran());
    EXPECT_EQ(specularOn, 1);
    EXPECT_FLOAT_EQ(power, 40.0f);
}

// The opacity typed with real keys: select all, 40, Tab. The field reads "40 %", its slider
// stands at 40 % and the part is 40 % opaque once OK is pressed.
TEST(MaterialSelector, TypedOpacityShowsInItsFieldItsSliderAndThePart) {
    testing::CourtyardOnScreen scene;
    ASSERT_TRUE(scene.Open());
    CK4VConverterApp& app = scene.app;
    CPlayerControl* player = scene.player;
    const ui::Point block = scene.BlockPoint();
    ASSERT_TRUE(Xdotool(ui::testing::MoveTo(player->ClientToScreen(block))));
    ui::testing::PumpUntil([] { return false; }, 300);
    PickRecord pick = player->Pick(block);
    ZVReleaseMaterial(&pick.material);
    ASSERT_TRUE(pick.valid);

    QString shown;
    double sliderShare = -1;
    WhenSelectorOpens typed([&](CMatSelectorMainDlg& dialog) {
        auto* colours = ShowColoursPage(dialog);
        Xdotool(Click(ItemCentre(*colours, matselector::CZMColors::kIdOpacity)) +
                QStringList{"key", "ctrl+a", "type", "40"});
        Xdotool({"key", "Tab", "sleep", "0.3"});
        if (auto* field =
                qobject_cast<QLineEdit*>(colours->ItemWidget(matselector::CZMColors::kIdOpacity))) {
            shown = field->text();
        }
        if (auto* slider = qobject_cast<QAbstractSlider*>(
                colours->ItemWidget(matselector::CZMColors::kIdOpacitySlider))) {
            sliderShare = static_cast<double>(slider->value() - slider->minimum()) /
                          std::max(1, slider->maximum() - slider->minimum());
        }
        Xdotool(Click(ItemCentre(dialog, ui::kIdOk)));
    });
    app.MainFrame()->PostCommand(res::cmd::ConvEditPartMaterial);
    ui::testing::PumpUntil([&] { return typed.Ran() && !QApplication::activeModalWidget(); },
                           20000);
    ASSERT_TRUE(typed.Ran());
    EXPECT_EQ(shown, "40 %");
    EXPECT_NEAR(sliderShare, 0.4, 0.01);
    Object_* object =
        scene.view->GetDocument()->GetConversionJob()->GetObjectSet().At(pick.objectIndex);
    Material_* material = nullptr;
    ASSERT_EQ(ZVGetObjectPartMaterial(object, pick.part, &material, nullptr), base::kOk);
    MaterialDesc desc;
    ZVGetMaterialDesc(material, &desc);
    ZVReleaseMaterial(&material);
    EXPECT_NEAR(desc.colours.diffuse.a, 0.4f, 0.001f) << "the part is 40 % opaque";
}

// The side panel's options: the part the pointer passes over shows with its material, the
// panel's pick button opens the selector on it, and its copy button puts it on the clipboard.
TEST(MaterialSelector, TheSidePanelShowsThePointedPartAndEditsItsMaterial) {
    testing::CourtyardOnScreen scene;
    ASSERT_TRUE(scene.Open());
    Ck4vConvChildView* view = scene.view;
    CPlayerControl* player = scene.player;
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvPanelOptions));
    Ck4vViewOptionsExpl* panel = view->OptionsExplorer();
    ASSERT_NE(panel, nullptr);
    ui::testing::PumpUntil([&] { return panel->IsVisible(); }, 2000);
    ASSERT_TRUE(panel->IsVisible());

    const ui::Point block = scene.BlockPoint();
    PickRecord pick = player->Pick(block);
    ZVReleaseMaterial(&pick.material);
    ASSERT_TRUE(pick.valid);
    const std::uint32_t code = SubObjectCode(pick.objectIndex, pick.part);
    ASSERT_TRUE(Xdotool(ui::testing::MoveTo(player->ClientToScreen(block))));
    ui::testing::PumpUntil([&] { return panel->CurrentCode() == code; }, 3000);
    EXPECT_EQ(panel->CurrentCode(), code);
    ASSERT_TRUE(panel->CurrentMaterial().IsValid());
    auto* list = qobject_cast<QComboBox*>(panel->ItemWidget(Ck4vViewOptionsExpl::kIdSubObjects));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->currentText().startsWith(
        QString("Object %1, part %2").arg(pick.objectIndex + 1).arg(pick.part + 1)))
        << list->currentText().toStdString();
    EXPECT_FALSE(panel->PickButton()->PreviewImage().isNull()) << "the material is drawn";
    ui::testing::Screenshot("zenor_options_panel.png");
    // No button of the panel is cut off at the side panel's edge.
    QWidget* side = scene.app.MainFrame()->SidePanel().widget();
    const int sideRight = side->mapToGlobal(QPoint(side->width(), 0)).x();
    for (const std::uint32_t id : {Ck4vViewOptionsExpl::kIdCopy, Ck4vViewOptionsExpl::kIdPaint,
                                   std::uint32_t{564}, std::uint32_t{573}}) {
        QWidget* button = panel->ItemWidget(id);
        ASSERT_NE(button, nullptr) << id;
        EXPECT_LE(button->mapToGlobal(QPoint(button->width(), 0)).x(), sideRight) << id;
    }

    // The pick button opens the selector on that part; its edits show on it.
    bool onThePart = false;
    WhenSelectorOpens selector([&](CMatSelectorMainDlg& dialog) {
        ui::testing::PumpUntil([] { return false; }, 400);
        onThePart = dialog.EditState().desc != nullptr;
        Xdotool(Click(ItemCentre(dialog, ui::kIdCancel)));
    });
    ASSERT_TRUE(Xdotool(Click(ItemCentre(*panel, Ck4vViewOptionsExpl::kIdPickButton))));
    ui::testing::PumpUntil([&] { return selector.Ran() && !QApplication::activeModalWidget(); },
                           20000);
    EXPECT_TRUE(selector.Ran());
    EXPECT_TRUE(onThePart);

    // Choosing another part in the list makes it the part the commands act on.
    const int other = panel->SubObjects()->FindItemData(SubObjectCode(0, 0));
    if (other >= 0 && SubObjectCode(0, 0) != code) {
        list->setCurrentIndex(other);
        Q_EMIT list->activated(other);
        EXPECT_EQ(panel->CurrentCode(), SubObjectCode(0, 0));
    }

    // Copy puts the shown part's material on the clipboard.
    ui::SetClipboardText("nothing");
    ASSERT_TRUE(Xdotool(Click(ItemCentre(*panel, Ck4vViewOptionsExpl::kIdCopy))));
    EXPECT_TRUE(persistence::IsMaterialOnClipboard());

    // A double click on a part shows it in the panel and edits its material.
    WhenSelectorOpens activated([&](CMatSelectorMainDlg& dialog) {
        ui::testing::PumpUntil([] { return false; }, 300);
        Xdotool(Click(ItemCentre(dialog, ui::kIdCancel)));
    });
    ASSERT_TRUE(Xdotool(ui::testing::MoveTo(player->ClientToScreen(block)) +
                        QStringList{"sleep", "0.2", "click", "--repeat", "2", "1"}));
    ui::testing::PumpUntil([&] { return activated.Ran() && !QApplication::activeModalWidget(); },
                           20000);
    EXPECT_TRUE(activated.Ran());
    EXPECT_EQ(panel->CurrentCode(), code);
}

}  // namespace
}  // namespace converter
