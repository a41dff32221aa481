// The scene's commands in the program's real window, chosen from its menus with real keys and
// answered with the real mouse: loading another object with the option asks the geometry
// settings first, and their Cancel keeps the scene that was shown.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QObject>
#include <QWidget>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "converter/application/main_frame.h"
#include "converter/application/write_props_dialogs.h"
#include "converter/document/document.h"
#include "converter/tools/click_tools.h"
#include "converter/view/light_manager.h"
#include "courtyard_on_screen.h"
#include "engine/zv_api.h"
#include "framework/toolbar.h"
#include "menu_clicks.h"
#include "platform/ui/dialog.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/xdotool.h"
#include "resources/ids.h"
#include "when_modal_opens.h"

namespace converter {
namespace {

using ui::testing::Xdotool;

QStringList Click(ui::Point p) {
    return ui::testing::MoveTo(p) + QStringList{"sleep", "0.2", "click", "1"};
}

ui::Point ItemCentre(ui::Dialog& dialog, std::uint32_t id) {
    QWidget* item = dialog.ItemWidget(id);
    const QPoint centre = item->mapToGlobal(item->rect().center());
    return {centre.x(), centre.y()};
}

using testing::ChooseFromMenu;
using testing::WhenModalOpens;

TEST(SceneCommandsOnScreen, LoadingAnotherObjectWithTheOptionAsksTheGeometrySettingsFirst) {
    testing::CourtyardOnScreen scene;
    ASSERT_TRUE(scene.Open());
    Ck4vConvDoc* document = scene.view->GetDocument();
    const std::filesystem::path shownPath = document->PathName();
    const auto shownObject = [&] { return document->GetConversionJob()->GetObjectSet().At(0); };
    Object_* before = shownObject();
    const std::filesystem::path chosen = scene.home.CopySampleScene();
    ui::SetFileDialogScript([&](const ui::FileDialogRequest&) { return chosen; });
    QWidget* frame = scene.app.MainFrame()->widget();
    const auto chooseFromMenu = [&] {
        frame->activateWindow();
        ui::testing::PumpUntil([&] { return frame->isActiveWindow(); }, 2000);
        // File, then "Load Another Object with Option...".
        return Xdotool({"key", "--delay", "150", "alt+f", "h"});
    };

    // Cancel: nothing is read, and the scene stays as it was.
    WhenModalOpens<CdlgP3DParamsGEOLoad> cancel([&](CdlgP3DParamsGEOLoad& dialog) {
        ui::testing::PumpUntil([] { return false; }, 300);
        Xdotool(Click(ItemCentre(dialog, ui::kIdCancel)));
    });
    ASSERT_TRUE(chooseFromMenu());
    ui::testing::PumpUntil([&] { return cancel.Ran() && !QApplication::activeModalWidget(); },
                           10000);
    ui::testing::PumpUntil([] { return false; }, 300);
    EXPECT_TRUE(cancel.Ran()) << "the load-parameters dialog showed";
    EXPECT_EQ(shownObject(), before);
    EXPECT_EQ(document->PathName(), shownPath);
    const database::p3d::WriteParams settingsBefore = document->GetWriteSettings();

    // OK: the settings chosen are the scene's, and the new file is read.
    WhenModalOpens<CdlgP3DParamsGEOLoad> accept([&](CdlgP3DParamsGEOLoad& dialog) {
        ui::testing::PumpUntil([] { return false; }, 300);
        auto* positionBits =
            qobject_cast<QAbstractButton*>(dialog.ItemWidget(CdlgP3DParamsGEO::kIdPositionBitsOn));
        if (positionBits != nullptr && !positionBits->isChecked()) {
            const QPoint box = positionBits->mapToGlobal(QPoint(8, positionBits->height() / 2));
            Xdotool(Click({box.x(), box.y()}));
        }
        Xdotool(Click(ItemCentre(dialog, ui::kIdOk)));
    });
    ASSERT_TRUE(chooseFromMenu());
    ui::testing::PumpUntil([&] { return accept.Ran() && shownObject() != before; }, 15000);
    EXPECT_TRUE(accept.Ran());
    EXPECT_NE(shownObject(), before) << "the new file replaced the scene";
    EXPECT_EQ(document->PathName(), chosen);
    EXPECT_EQ(settingsBefore.valid & 0x1u, 0u);
    EXPECT_EQ(document->GetWriteSettings().valid & 0x1u, 0x1u) << "the ticked setting was kept";
    ui::SetFileDialogScript(nullptr);
}

TEST(SceneCommandsOnScreen, TheBrightnessControlsWorkOnlyWhileASceneIsActive) {
    testing::CourtyardOnScreen scene;
    ASSERT_TRUE(scene.Open());
    Ck4vConvMainFrame& frame = *scene.app.MainFrame();
    ASSERT_NE(frame.BrightnessEdit(), nullptr);
    QWidget* field = frame.BrightnessEdit()->widget();
    EXPECT_TRUE(field->isEnabled()) << "the scene's brightness can be typed";

    // File > Close, with the mouse, not saved: the field and its slider grey out with the scene.
    ui::SetMessageBoxScript(
        [](const ui::MessageBoxRequest&) { return static_cast<int>(ui::kIdNo); });
    ASSERT_TRUE(ChooseFromMenu(*frame.widget(), "&File", "&Close"));
    ui::testing::PumpUntil([&] { return frame.GetActiveView() == nullptr; }, 5000);
    ASSERT_EQ(frame.GetActiveView(), nullptr);
    EXPECT_FALSE(field->isEnabled());
    for (QWidget* control : frame.widget()->findChildren<QWidget*>()) {
        if (control->property("id").toUInt() == res::str::ConvBrightnessSlider) {
            EXPECT_FALSE(control->isEnabled()) << "the slider too";
        }
    }

    // A scene opened again gives them back.
    const auto sample = std::filesystem::path(ZR_SOURCE_DIR) / "samples" / "courtyard.3ds";
    ASSERT_NE(scene.app.OpenDocumentFile(sample), nullptr);
    ui::testing::PumpUntil([&] { return field->isEnabled(); }, 3000);
    EXPECT_TRUE(field->isEnabled());
}

// The brightness field with real keys and mouse: the slider's finer value survives the focus
// passing through the field, typed numbers are taken on Enter and on Tab, and text that is no
// number gives way to the brightness kept.
TEST(SceneCommandsOnScreen, TheBrightnessFieldShowsAndKeepsTheScenesBrightness) {
    testing::CourtyardOnScreen scene;
    ASSERT_TRUE(scene.Open());
    Ck4vConvMainFrame& frame = *scene.app.MainFrame();
    Ck4vConvDoc* document = scene.view->GetDocument();
    ASSERT_NE(frame.BrightnessEdit(), nullptr);
    auto* field = qobject_cast<QLineEdit*>(frame.BrightnessEdit()->widget());
    QWidget* slider = nullptr;
    for (QWidget* control : frame.widget()->findChildren<QWidget*>()) {
        if (control->property("id").toUInt() == res::str::ConvBrightnessSlider) {
            slider = control;
        }
    }
    ASSERT_NE(field, nullptr);
    ASSERT_NE(slider, nullptr);
    ASSERT_TRUE(Xdotool({"windowfocus", "--sync", QString::number(frame.widget()->winId())}));
    ui::testing::PumpUntil([&] { return frame.widget()->isActiveWindow(); }, 2000);
    const auto centreOf = [](QWidget* widget, int dx = 0) {
        const QPoint centre = widget->mapToGlobal(widget->rect().center());
        return ui::Point{centre.x() + dx, centre.y()};
    };
    const auto settle = [] { ui::testing::PumpUntil([] { return false; }, 400); };

    // A click on the slider's track, then Right: a value between the field's two decimals.
    ASSERT_TRUE(
        Xdotool(Click(centreOf(slider, slider->width() / 4)) + QStringList{"key", "Right"}));
    settle();
    const float fromSlider = document->GetBrightness();
    ASSERT_GT(std::abs(fromSlider * 100 - std::round(fromSlider * 100)), 0.05f)
        << "the slider's value needs more than the two decimals shown";
    ASSERT_TRUE(Xdotool(Click(centreOf(field))));
    ASSERT_TRUE(Xdotool(Click(centreOf(scene.player->widget()))));
    settle();
    EXPECT_FLOAT_EQ(document->GetBrightness(), fromSlider) << "passing through changes nothing";

    struct Case {
        const char* keys;
        const char* leave;
        const char* shown;
        float stored;
    };
    for (const Case& c : {Case{"1.2", "Return", "1.2", 1.2f}, Case{"0.5", "Tab", "0.5", 0.5f},
                          Case{"abc", "Return", "0.5", 0.5f}, Case{"", "Tab", "0.5", 0.5f}}) {
        SCOPED_TRACE(std::string(c.keys) + " " + c.leave);
        ASSERT_TRUE(Xdotool(Click(centreOf(field)) + QStringList{"key", "ctrl+a", "BackSpace"}));
        if (*c.keys != 0) {
            ASSERT_TRUE(Xdotool({"type", "--delay", "80", c.keys}));
        }
        ASSERT_TRUE(Xdotool({"key", c.leave}));
        settle();
        EXPECT_EQ(field->text().toStdString(), c.shown);
        EXPECT_FLOAT_EQ(document->GetBrightness(), c.stored);
    }
}

// The light manager's position in the side panel takes what is typed with real keys, with its
// unit or without, and shows it with its unit once the field is left.
TEST(SceneCommandsOnScreen, TheLightManagersPositionTakesTypedMetres) {
    testing::CourtyardOnScreen scene;
    ASSERT_TRUE(scene.Open());
    ui::SetMessageBoxScript([](const ui::MessageBoxRequest&) { return ui::kIdYes; });
    scene.view->OpenLightManager();
    CLightManagerDlg* dialog = scene.view->LightManager();
    ASSERT_NE(dialog, nullptr);
    Ck4vConversionJob* job = scene.view->GetDocument()->GetConversionJob();
    ASSERT_GT(job->GetLampCount(), 0u);
    const std::size_t lamp = static_cast<std::size_t>(dialog->Selection());
    QWidget* frame = scene.app.MainFrame()->widget();
    ASSERT_TRUE(Xdotool({"windowfocus", "--sync", QString::number(frame->winId())}));
    ui::testing::PumpUntil([&] { return frame->isActiveWindow(); }, 2000);
    const auto field = [&] {
        return qobject_cast<QLineEdit*>(dialog->ItemWidget(CLightManagerDlg::kIdX));
    };
    ASSERT_NE(field(), nullptr);
    struct Case {
        const char* keys;
        const char* shown;
        float stored;
    };
    for (const Case& c : {Case{"2.5", "2.5 m", 2.5f}, Case{"1.5m", "1.5 m", 1.5f}}) {
        SCOPED_TRACE(c.keys);
        ASSERT_TRUE(Xdotool(Click(ItemCentre(*dialog, CLightManagerDlg::kIdX)) +
                            QStringList{"key", "ctrl+a"}));
        ASSERT_TRUE(Xdotool({"type", "--delay", "80", c.keys}));
        ASSERT_TRUE(Xdotool({"key", "Tab"}));
        ui::testing::PumpUntil([] { return false; }, 400);
        EXPECT_EQ(field()->text().toStdString(), c.shown);
        zoruvis::zvhLightWrapper light;
        job->GetLamp(lamp, light.GetAddress(), nullptr);
        LightDesc desc;
        ZVGetLightDesc(light.Get(), &desc);
        EXPECT_NEAR(desc.light.position.x, c.stored, 1e-4);
    }
    ui::SetMessageBoxScript({});
}

// Every place the tool bar showed its buttons and its brightness field in: caught at each paint
// of the bar and each move of the field, so that a layout the next update undoes still counts.
class BarPlaces : public QObject {
  public:
    using Places = std::map<std::uint32_t, framework::ToolRect>;
    BarPlaces(framework::CZFToolbar& bar, QWidget& field) : bar_(bar), field_(field) {
        bar.widget()->installEventFilter(this);
        field.installEventFilter(this);
    }
    // The shown buttons by command, and the field by its id.
    Places Now() const {
        Places places;
        for (int i = 0; i < bar_.ButtonCount(); ++i) {
            if ((bar_.GetButtonStyle(i) & framework::ZFTBS_HIDDEN) == 0) {
                places[bar_.GetItemCommand(framework::kItemButton, i)] = bar_.GetButtonRect(i);
            }
        }
        const QRect f = field_.geometry();
        places[res::str::ConvBrightnessField] = {f.left(), f.top(), f.right() + 1, f.bottom() + 1};
        return places;
    }
    std::vector<Places> seen;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if ((watched == bar_.widget() && event->type() == QEvent::Paint) ||
            (watched == &field_ && event->type() == QEvent::Move)) {
            seen.push_back(Now());
        }
        return false;
    }

  private:
    framework::CZFToolbar& bar_;
    QWidget& field_;
};

TEST(SceneCommandsOnScreen, CopyMaterialFromTheMenuLeavesTheToolBarAsItWas) {
    testing::CourtyardOnScreen scene;
    ASSERT_TRUE(scene.Open());
    Ck4vConvMainFrame& frame = *scene.app.MainFrame();
    framework::CZFToolbar& bar = frame.ToolBar();
    ASSERT_NE(frame.BrightnessEdit(), nullptr);
    BarPlaces places(bar, *frame.BrightnessEdit()->widget());
    const BarPlaces::Places start = places.Now();
    ASSERT_TRUE(start.count(res::cmd::ConvToolMaterialFromElement));
    ASSERT_FALSE(start.count(res::cmd::ConvToolMaterialToElement)) << "painting waits hidden";
    const int closePanel = bar.CommandToIndex(res::cmd::ConvPanelClose);
    ASSERT_NE(bar.GetButtonStyle(closePanel) & framework::ZFTBS_CHECKED, 0u);

    // Tools > Copy Material with the mouse, then a click on the brick block.
    ASSERT_TRUE(ChooseFromMenu(*frame.widget(), "&Tools", "&Copy Material"));
    ui::testing::PumpUntil([&] { return scene.view->ActiveTool() != nullptr; }, 3000);
    ASSERT_NE(dynamic_cast<CToolMaterialFromElement*>(scene.view->ActiveTool()), nullptr);
    ASSERT_TRUE(Xdotool(Click(scene.player->ClientToScreen(scene.BlockPoint()))));
    ui::testing::PumpUntil(
        [&] { return dynamic_cast<CToolMaterialToElement*>(scene.view->ActiveTool()); }, 3000);
    ASSERT_NE(dynamic_cast<CToolMaterialToElement*>(scene.view->ActiveTool()), nullptr);
    ui::testing::PumpUntil([] { return false; }, 500);
    ui::testing::Screenshot("zenor_copy_material_bar.png");

    // Whatever the bar showed on the way, every other item stayed put, and the copy and the
    // paint button took the one place between them.
    const framework::ToolRect copySlot = start.at(res::cmd::ConvToolMaterialFromElement);
    places.seen.push_back(places.Now());
    for (const BarPlaces::Places& shown : places.seen) {
        for (const auto& [id, rect] : shown) {
            const bool copyOrPaint = id == res::cmd::ConvToolMaterialFromElement ||
                                     id == res::cmd::ConvToolMaterialToElement;
            const framework::ToolRect expected = copyOrPaint ? copySlot : start.at(id);
            EXPECT_EQ(std::tie(rect.left, rect.top), std::tie(expected.left, expected.top))
                << "item " << id;
        }
    }
    const BarPlaces::Places end = places.Now();
    EXPECT_TRUE(end.count(res::cmd::ConvToolMaterialToElement)) << "painting shows";
    EXPECT_FALSE(end.count(res::cmd::ConvToolMaterialFromElement)) << "copying is done";
    EXPECT_NE(bar.GetButtonStyle(closePanel) & framework::ZFTBS_CHECKED, 0u)
        << "the side panel's hide button keeps its pressed look";
}

}  // namespace
}  // namespace converter
