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
#include <algorithm>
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
#include "picture_difference.h"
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

    // The hint shows the step's picture and its two lines.
    void ExpectHint(std::uint32_t image, std::uint32_t title, std::uint32_t text) {
        ASSERT_NE(Hint(), nullptr) << title;
        auto* shown = qobject_cast<QLabel*>(Hint()->ItemWidget(CPovWizHintDlg::kIdPicture));
        auto* second = qobject_cast<QLabel*>(Hint()->ItemWidget(CPovWizHintDlg::kIdText));
        ASSERT_TRUE(shown != nullptr && second != nullptr) << title;
        EXPECT_EQ(HintTitle(), ui::LoadString(title));
        EXPECT_EQ(second->text().toStdString(), ui::LoadString(text));
        const QImage expected =
            QPixmap::fromImage(ui::Resources::Get().Image(image).scaled(
                                   shown->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation))
                .toImage();
        EXPECT_LT(DifferingShare(shown->pixmap().toImage(), expected, 12), 0.01)
            << "the picture of " << title;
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
    ExpectHint(res::img::WizardOverview, res::str::ConvHintStartTitle, res::str::ConvHintStartText);
    EXPECT_NE(Hint()->ItemWidget(CPovWizHintDlg::kIdStart), nullptr);

    // Start (Space), then pairs: a point of the scene, the pixel it is to appear at.
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QCoreApplication::sendEvent(player->widget(), &space);
    QCoreApplication::processEvents();
    EXPECT_EQ(tool->Step(), 2);
    EXPECT_EQ(player->ToolMode(), kToolModePickPoints);
    EXPECT_EQ(HintTitle(), ui::LoadString(res::str::ConvHintFirstSurfaceTitle));
    ExpectHint(res::img::WizardFirstPair, res::str::ConvHintFirstSurfaceTitle,
               res::str::ConvHintFirstSurfaceText);
    EXPECT_EQ(Hint()->ItemWidget(CPovWizHintDlg::kIdStart), nullptr) << "started";

    // The hints of each pair's second click and of the next pair's first.
    struct StepHint {
        std::uint32_t image;
        std::uint32_t title;
        std::uint32_t text;
    };
    struct Pair {
        ui::Point surface;
        ui::Point pixel;
        StepHint spot;
        std::optional<StepHint> next;
    };
    const Pair pairs[] = {
        {{170, 170},
         {150, 190},
         {res::img::WizardFirstPair, res::str::ConvHintFirstSpotTitle,
          res::str::ConvHintFirstSpotText},
         StepHint{res::img::WizardSecondPair, res::str::ConvHintSecondSurfaceTitle,
                  res::str::ConvHintSecondSurfaceText}},
        {{240, 175},
         {265, 185},
         {res::img::WizardSecondPair, res::str::ConvHintSecondSpotTitle,
          res::str::ConvHintSecondSpotText},
         StepHint{res::img::WizardThirdPair, res::str::ConvHintThirdSurfaceTitle,
                  res::str::ConvHintThirdSurfaceText}},
        {{205, 130},
         {210, 110},
         {res::img::WizardDone, res::str::ConvHintThirdSpotTitle, res::str::ConvHintThirdSpotText},
         std::nullopt}};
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
        EXPECT_EQ(HintTitle(), ui::LoadString(pair.spot.title));
        ExpectHint(pair.spot.image, pair.spot.title, pair.spot.text);
        // The camera follows the mouse on the way to the pixel.
        SendMouse(player, QEvent::MouseMove, {pair.pixel.x - 20, pair.pixel.y}, Qt::NoButton);
        if (&pair == &pairs[1]) {
            // The marker of the chosen point, its guide line and the step's hint.
            app.MainFrame()->widget()->grab().save(QString::fromStdString(
                (std::filesystem::temp_directory_path() / "zenor_viewpoint_wizard.png").string()));
        }
        Click(player, pair.pixel, &pair != &pairs[2]);
        if (pair.next) {
            ExpectHint(pair.next->image, pair.next->title, pair.next->text);
        }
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

// With snapping on, the marker follows the mouse to the nearest corner of the face under it
// (and goes while the mode is switched, until the mouse moves), the clicked point is that
// corner, and each chosen point is marked in the scene and its pixel by a cross.
TEST_F(ViewpointWizard, SnappedPointsAreFaceCornersAndTheChosenPointsAreMarked) {
    GiveAPictureBackground();
    app.WriteProfileInt("POV Wizard", "Dont show hint", 1);
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvSilentViewpointWizard));
    auto* tool = dynamic_cast<CTool3PointViewing*>(view->ActiveTool());
    ASSERT_NE(tool, nullptr);
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvStartPicking));
    QCoreApplication::processEvents();
    ASSERT_EQ(tool->Step(), 2);
    const RenderContext context{player->EngineView(), player->ViewportSize()};
    const auto markers = [&] {
        std::vector<Object_*> objects;
        tool->OnRender(objects, context, 0);
        const std::size_t count = objects.size();
        for (Object_* object : objects) {
            ZVReleaseObject(&object);
        }
        return count;
    };

    ui::Point onScene;
    PickRecord pick;
    for (int y = 170; y < 300 && !pick.valid; y += 10) {
        onScene = {200, y};
        pick = player->Pick(onScene);
        ZVReleaseMaterial(&pick.material);
    }
    ASSERT_TRUE(pick.valid) << "the scene lies below the window's middle";
    math::Vec3 corners[3];
    ASSERT_EQ(ZVGetObjectFace(pick.displayedObject, pick.part, pick.face, &corners[0], &corners[1],
                              &corners[2], nullptr, nullptr, nullptr, nullptr),
              base::kOk);
    const math::Vec3 nearest =
        *std::min_element(std::begin(corners), std::end(corners), [&](math::Vec3 a, math::Vec3 b) {
            return math::Length(a - pick.hitPoint) < math::Length(b - pick.hitPoint);
        });

    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvSnapToCorners));
    EXPECT_TRUE(tool->SnapsToCorners());
    SendMouse(player, QEvent::MouseMove, onScene, Qt::NoButton);
    EXPECT_EQ(markers(), 1u) << "the snap marker";
    // Off the scene there is no corner to snap to.
    const ui::Point offScene{4, 4};
    PickRecord nothing = player->Pick(offScene);
    ZVReleaseMaterial(&nothing.material);
    ASSERT_FALSE(nothing.valid);
    SendMouse(player, QEvent::MouseMove, offScene, Qt::NoButton);
    EXPECT_EQ(markers(), 0u) << "the marker went with the pointer";
    SendMouse(player, QEvent::MouseMove, onScene, Qt::NoButton);
    EXPECT_EQ(markers(), 1u);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvSnapToCorners));
    }
    EXPECT_EQ(markers(), 0u) << "gone until the mouse moves";
    SendMouse(player, QEvent::MouseMove, onScene, Qt::NoButton);
    EXPECT_EQ(markers(), 1u);
    Click(player, onScene);
    ASSERT_EQ(tool->Step(), 3);
    ASSERT_EQ(tool->SurfacePoints().size(), 1u);
    EXPECT_EQ(tool->SurfacePoints()[0], nearest);
    EXPECT_EQ(markers(), 1u) << "the chosen point's marker, no snap marker";

    // The pixel the point is to appear at is marked by a cross of the guide colour.
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvSnapToCorners));
    const ui::Point pixel{150, 120};
    Click(player, pixel);
    ASSERT_EQ(tool->Step(), 4);
    const QImage shown = player->widget()->grab().toImage();
    const auto guide = [&](int x, int y) {
        const QRgb c = shown.pixel(x, y);
        return std::abs(qRed(c) - 0x20) < 24 && std::abs(qGreen(c) - 0xE0) < 24 &&
               std::abs(qBlue(c) - 0x20) < 24;
    };
    for (const QPoint arm : {QPoint(3, 3), QPoint(-3, 3), QPoint(3, -3), QPoint(-3, -3)}) {
        EXPECT_TRUE(guide(pixel.x + arm.x(), pixel.y + arm.y())) << arm.x() << " " << arm.y();
    }
    EXPECT_FALSE(guide(pixel.x + 3, pixel.y)) << "a cross, not a blot";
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

// A wizard started while one runs keeps its hint and its faded scene when the old run's end
// is heard.
TEST_F(ViewpointWizard, ARunStartedWhileOneRunsKeepsItsHintAndFading) {
    GiveAPictureBackground();
    ui::Dialog::SetModalScript([](ui::Dialog& dialog) {
        qobject_cast<QAbstractButton*>(dialog.ItemWidget(ui::kIdOk))->click();
        return static_cast<int>(ui::kIdCancel);
    });
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvViewpointWizard));
    QCoreApplication::processEvents();
    auto* first = dynamic_cast<CTool3PointViewing*>(view->ActiveTool());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(Hint(), nullptr);
    // The first run goes a step on, so that a new run shows by its step (a new tool may take
    // the old one's address).
    const int fresh = first->Step();
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvStartPicking));
    QCoreApplication::processEvents();
    ASSERT_NE(first->Step(), fresh);
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvViewpointWizard));
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
    auto* second = dynamic_cast<CTool3PointViewing*>(view->ActiveTool());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Step(), fresh) << "a new run";
    EXPECT_NE(Hint(), nullptr) << "its hint stays in the side panel";
    EXPECT_TRUE(view->GetViewOption()) << "and the scene stays faded";
    ui::Dialog::SetModalScript({});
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
