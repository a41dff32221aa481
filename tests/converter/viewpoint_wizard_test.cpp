// The viewpoint wizards in the started program (offscreen), driven with mouse and key events
// on the control's window: each step shows its page and its hint in the side panel, three pairs
// of clicks place the camera so that the three surface points appear at the clicked pixels,
// and the view is then named and stored as a viewpoint. Without a picture background the
// wizards explain what they need; the quick one's hint can be turned off for good.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>
#include <filesystem>
#include <optional>

#include "converter/application/app.h"
#include "converter/application/main_frame.h"
#include "converter/application/side_panel.h"
#include "converter/document/document.h"
#include "converter/tools/three_point_tool.h"
#include "converter/view/view.h"
#include "converter/view/viewpoint_dialogs.h"
#include "converter/view/viewpoint_wizard.h"
#include "engine/resources/background_blob.h"
#include "engine/zv_api.h"
#include "engine_client/handles.h"
#include "platform/image/bitmap.h"
#include "platform/math/vector.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"
#include "platform/ui/ui_test_app.h"
#include "resources/ids.h"
#include "scene_view_fixture.h"
#include "test_home.h"

namespace converter {
namespace {

// A click; the view then hears what the tool posted, unless `thenWait` is false.
void Click(CPlayerControl* player, ui::Point at, bool thenWait = true) {
    SendMouse(player, QEvent::MouseMove, at, Qt::NoButton);
    SendMouse(player, QEvent::MouseButtonPress, at, Qt::LeftButton);
    SendMouse(player, QEvent::MouseButtonRelease, at, Qt::NoButton);
    if (thenWait) {
        QCoreApplication::processEvents();
    }
}

class ViewpointWizard : public SceneViewTest {
  protected:
    void SetUp() override {
        SceneViewTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        player->Move({0, 0, 400, 300});
    }
    void GiveAPictureBackground(std::uint32_t kind = 2, std::uint8_t partOfPicture = 0) {
        BackgroundSettings background;
        background.kind = kind;
        background.cropped = partOfPicture;
        background.images.push_back(picture.Get());
        view->GetDocument()->SetBackgroundSettings(&background);
    }
    CPovWizHintDlg* Hint() {
        return dynamic_cast<CPovWizHintDlg*>(app.MainFrame()->SidePanel().FullDialog());
    }
    std::string HintTitle() {
        auto* label = qobject_cast<QLabel*>(Hint()->ItemWidget(CPovWizHintDlg::kIdTitle));
        return label != nullptr ? label->text().toStdString() : std::string();
    }

    zoruvis::zvhTextureWrapper picture{image::Bitmap(8, 8, 0xFF8090A0), nullptr};
};

TEST_F(ViewpointWizard, ThreePairsOfClicksPutTheSurfacePointsOnTheClickedPixels) {
    GiveAPictureBackground();
    std::vector<std::uint32_t> pages;
    std::string offeredName;
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        if (auto* name = qobject_cast<QLineEdit*>(dialog.ItemWidget(CNewPovDlg::kIdName))) {
            offeredName = name->text().toStdString();
            name->setText("Photo");
        } else {
            pages.push_back(dynamic_cast<framework::CZFDialogImpl&>(dialog).TemplateId());
        }
        qobject_cast<QAbstractButton*>(dialog.ItemWidget(ui::kIdOk))->click();
        return static_cast<int>(ui::kIdCancel);
    });
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvViewpointWizard));
    auto* tool = dynamic_cast<CTool3PointViewing*>(view->ActiveTool());
    ASSERT_NE(tool, nullptr);
    ASSERT_NE(Hint(), nullptr) << "the hint stands in the side panel";
    EXPECT_EQ(HintTitle(), ui::LoadString(res::str::ConvHintStartTitle));
    EXPECT_NE(Hint()->ItemWidget(CPovWizHintDlg::kIdStart), nullptr);

    // Start (Space), then pairs: a point of the scene, the pixel it is to appear at.
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QCoreApplication::sendEvent(player->widget(), &space);
    QCoreApplication::processEvents();
    EXPECT_EQ(tool->Step(), 2);
    EXPECT_EQ(player->ToolMode(), kToolModePickPoints);
    EXPECT_EQ(HintTitle(), ui::LoadString(res::str::ConvHintFirstSurfaceTitle));
    EXPECT_EQ(Hint()->ItemWidget(CPovWizHintDlg::kIdStart), nullptr) << "started";

    struct Pair {
        ui::Point surface;
        ui::Point pixel;
        std::uint32_t spotTitle;
    };
    const Pair pairs[] = {{{170, 170}, {150, 190}, res::str::ConvHintFirstSpotTitle},
                          {{240, 175}, {265, 185}, res::str::ConvHintSecondSpotTitle},
                          {{205, 130}, {210, 110}, res::str::ConvHintThirdSpotTitle}};
    std::vector<math::Vec3> chosen;
    for (const Pair& pair : pairs) {
        // The scene's point nearest the planned pixel (the camera moved since it was planned).
        std::optional<ui::Point> onScene;
        PickRecord hit;
        for (int radius = 0; radius < 150 && !onScene; radius += 5) {
            for (const ui::Point at : {ui::Point{pair.surface.x + radius, pair.surface.y},
                                       ui::Point{pair.surface.x - radius, pair.surface.y},
                                       ui::Point{pair.surface.x, pair.surface.y + radius},
                                       ui::Point{pair.surface.x, pair.surface.y - radius}}) {
                hit = player->Pick(at);
                ZVReleaseMaterial(&hit.material);
                if (hit.valid && !onScene) {
                    onScene = at;
                    chosen.push_back(hit.hitPoint);
                }
            }
        }
        ASSERT_TRUE(onScene) << pair.surface.x;
        Click(player, *onScene);
        ASSERT_EQ(view->ActiveTool(), tool);
        EXPECT_EQ(HintTitle(), ui::LoadString(pair.spotTitle));
        // The camera follows the mouse on the way to the pixel.
        SendMouse(player, QEvent::MouseMove, {pair.pixel.x - 20, pair.pixel.y}, Qt::NoButton);
        if (&pair == &pairs[1]) {
            // The marker of the chosen point, its guide line and the step's hint.
            app.MainFrame()->widget()->grab().save(QString::fromStdString(
                (std::filesystem::temp_directory_path() / "zenor_viewpoint_wizard.png").string()));
        }
        Click(player, pair.pixel, &pair != &pairs[2]);
    }
    EXPECT_EQ(view->ActiveTool(), nullptr) << "the last click ends the tool";
    // In the window as it was clicked, the points lie on their pixels, within one.
    math::Mat4 projection;
    ASSERT_EQ(ZVGetViewProjectionMatrix(player->EngineView(), &projection), base::kOk);
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        const math::Vec3 shown = math::TransformCoord(chosen[i], projection);
        const math::Vec2 pixel = player->NormalisedPoint(pairs[i].pixel);
        EXPECT_NEAR(shown.x, pixel.x, 2.0 / player->ViewportSize().width) << i;
        EXPECT_NEAR(shown.y, pixel.y, 2.0 / player->ViewportSize().height) << i;
    }
    const CameraRecord placed = player->GetCamera();
    QCoreApplication::processEvents();
    EXPECT_EQ(pages, (std::vector<std::uint32_t>{
                         res::dlg::ConvWizardPageStart, res::dlg::ConvWizardPageFirstPair,
                         res::dlg::ConvWizardPageSecondPair, res::dlg::ConvWizardPageThirdPair}));
    EXPECT_EQ(Hint(), nullptr) << "the hint goes with the tool";

    // The view is kept as a new viewpoint.
    EXPECT_EQ(offeredName, "#1");
    ASSERT_EQ(view->GetDocument()->GetViewpoints().size(), 1u);
    EXPECT_EQ(view->GetDocument()->GetViewpoints()[0].name, "Photo");
    EXPECT_EQ(view->GetDocument()->GetViewpoints()[0].camera.eye, placed.eye);
}

TEST_F(ViewpointWizard, WithoutAPictureBackgroundTheWizardsExplainWhatTheyNeed) {
    std::vector<std::uint32_t> told;
    ui::SetMessageBoxScript([&](const ui::MessageBoxRequest& request) {
        told.push_back(request.helpId);
        return static_cast<int>(ui::kIdOk);
    });
    for (ui::CommandId command :
         {res::cmd::ConvViewpointWizard, res::cmd::ConvSilentViewpointWizard}) {
        ASSERT_TRUE(view->ExecuteCommand(command));
        EXPECT_EQ(view->ActiveTool(), nullptr);
    }
    EXPECT_EQ(told, (std::vector<std::uint32_t>{res::str::ConvNeedsPictureBackground,
                                                res::str::ConvNeedsPictureBackground}));

    // Of the picture backgrounds, only a fitted one or a whole plain picture will do; a fitted
    // one is laid as a plain picture for the tool.
    app.WriteProfileInt("POV Wizard", "Dont show hint", 1);
    struct Case {
        std::uint32_t kind;
        std::uint8_t partOfPicture;
        bool suits;
    };
    const Case cases[] = {
        {2, 0, true}, {2, 1, false}, {1002, 1, true}, {1003, 0, false}, {1004, 0, false}};
    for (const Case& c : cases) {
        told.clear();
        GiveAPictureBackground(c.kind, c.partOfPicture);
        ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvSilentViewpointWizard));
        EXPECT_EQ(view->ActiveTool() != nullptr, c.suits) << c.kind;
        EXPECT_EQ(told.empty(), c.suits) << c.kind;
        EXPECT_EQ(view->GetDocument()->GetBackgroundSettings()->kind, c.suits ? 2u : c.kind);
        view->EndActiveTool();
        QCoreApplication::processEvents();
    }
}

TEST_F(ViewpointWizard, TheQuickWizardsHintCanBeTurnedOffAndCancellingAPageEndsTheTool) {
    GiveAPictureBackground();
    int hints = 0;
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        ++hints;
        qobject_cast<QAbstractButton*>(dialog.ItemWidget(CSilentPovWizDlg::kIdDontShow))
            ->setChecked(true);
        qobject_cast<QAbstractButton*>(dialog.ItemWidget(ui::kIdOk))->click();
        return static_cast<int>(ui::kIdCancel);
    });
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvSilentViewpointWizard));
    EXPECT_EQ(hints, 1);
    EXPECT_EQ(app.GetProfileInt("POV Wizard", "Dont show hint", 0), 1);
    view->EndActiveTool();
    QCoreApplication::processEvents();
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvSilentViewpointWizard));
    EXPECT_EQ(hints, 1) << "straight to the tool";
    auto* tool = dynamic_cast<CTool3PointViewing*>(view->ActiveTool());
    ASSERT_NE(tool, nullptr);

    // The guided wizard: cancelling the first pair's page ends the tool.
    view->EndActiveTool();
    QCoreApplication::processEvents();
    int pages = 0;
    ui::Dialog::SetModalScript([&](ui::Dialog&) {
        ++pages;
        return static_cast<int>(pages == 1 ? ui::kIdOk : ui::kIdCancel);
    });
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvViewpointWizard));
    ASSERT_NE(view->ActiveTool(), nullptr);
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvStartPicking));
    QCoreApplication::processEvents();
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(view->ActiveTool(), nullptr);
}

}  // namespace
}  // namespace converter
