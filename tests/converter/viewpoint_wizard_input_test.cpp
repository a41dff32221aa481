// The viewpoint wizard in the program's real window, driven with the real mouse: the hint in the
// side panel starts the tool, three pairs of clicks (a point of the scene, then the pixel it is
// to appear at) fit the camera, and the three points then lie on their pixels within one. The
// viewpoint it makes over a fitted picture survives a save and a reopen as it was shown.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

#include "converter/application/side_panel.h"
#include "converter/document/document.h"
#include "converter/tools/three_point_tool.h"
#include "converter/view/viewpoint_dialogs.h"
#include "converter/view/viewpoint_wizard.h"
#include "courtyard_on_screen.h"
#include "engine/render/background.h"
#include "engine/resources/background_blob.h"
#include "engine/zv_api.h"
#include "engine_client/handles.h"
#include "menu_clicks.h"
#include "picture_difference.h"
#include "platform/image/bitmap.h"
#include "platform/math/vector.h"
#include "platform/ui/dialog.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/xdotool.h"
#include "resources/ids.h"
#include "screen_grab.h"

namespace converter {
namespace {

using testing::Grab;

using ui::testing::MoveTo;
using ui::testing::Xdotool;

QStringList ClickSteps(ui::Point at) {
    return MoveTo(at) + QStringList{"sleep", "0.1", "click", "1"};
}

// A point of the player near `planned` that has the scene under it, searched outwards.
std::optional<ui::Point> SceneNear(CPlayerControl& player, ui::Point planned, math::Vec3* hit) {
    for (int radius = 0; radius < 200; radius += 5) {
        for (const ui::Point at :
             {ui::Point{planned.x + radius, planned.y}, ui::Point{planned.x - radius, planned.y},
              ui::Point{planned.x, planned.y + radius}, ui::Point{planned.x, planned.y - radius}}) {
            PickRecord pick = player.Pick(at);
            ZVReleaseMaterial(&pick.material);
            if (pick.valid) {
                *hit = pick.hitPoint;
                return at;
            }
        }
    }
    return std::nullopt;
}

// Where each pair of clicks goes, as shares of the player's width and height: a point of the
// scene, then the pixel it is to appear at.
struct Planned {
    double surfaceX, surfaceY, pixelX, pixelY;
};
constexpr Planned kPlanned[] = {
    {0.425, 0.567, 0.375, 0.633}, {0.6, 0.583, 0.6625, 0.617}, {0.5125, 0.433, 0.525, 0.367}};

// What a run of the wizard clicked, and how far the named camera put each point from its pixel.
struct WizardRun {
    std::vector<math::Vec3> chosen;
    // The clicked pixels from the view's centre, in view widths: where on the picture, which
    // spans the view's width, each point is to lie.
    std::vector<math::Vec2> aims;
    std::vector<double> largestMiss;  // in pixels, measured when the viewpoint is named
};

// Runs the viewpoint wizard with the real mouse: its first page, the hint's start button, three
// pairs of clicks, and the viewpoint named "Photo".
void RunWizard(testing::CourtyardOnScreen& scene, WizardRun& run) {
    CPlayerControl* player = scene.player;
    Ck4vConvChildView* view = scene.view;
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        if (auto* name = qobject_cast<QLineEdit*>(dialog.ItemWidget(CNewPovDlg::kIdName))) {
            math::Mat4 projection;
            ZVGetViewProjectionMatrix(player->EngineView(), &projection);
            const ui::Size viewport = player->ViewportSize();
            const float width = static_cast<float>(viewport.width);
            for (std::size_t i = 0; i < run.chosen.size() && i < run.aims.size(); ++i) {
                const math::Vec3 shown = math::TransformCoord(run.chosen[i], projection);
                const math::Vec2 on{shown.x / 2, shown.y * viewport.height / 2 / width};
                run.largestMiss.push_back(
                    std::max(std::fabs(on.x - run.aims[i].x), std::fabs(on.y - run.aims[i].y)) *
                    width);
            }
            name->setText("Photo");
        }
        qobject_cast<QAbstractButton*>(dialog.ItemWidget(ui::kIdOk))->click();
        return static_cast<int>(ui::kIdCancel);
    });
    view->PostCommand(res::cmd::ConvViewpointWizard);
    ui::testing::PumpUntil([&] { return view->ActiveTool() != nullptr; }, 3000);
    auto* tool = dynamic_cast<CTool3PointViewing*>(view->ActiveTool());
    ASSERT_NE(tool, nullptr);
    ui::testing::PumpUntil([] { return false; }, 500);

    // The hint's start button, clicked in the side panel.
    auto* hint = dynamic_cast<CPovWizHintDlg*>(scene.app.MainFrame()->SidePanel().FullDialog());
    ASSERT_NE(hint, nullptr);
    QWidget* start = hint->ItemWidget(CPovWizHintDlg::kIdStart);
    ASSERT_NE(start, nullptr);
    const QPoint startAt = start->mapToGlobal(start->rect().center());
    ASSERT_TRUE(Xdotool(ClickSteps({startAt.x(), startAt.y()})));
    ui::testing::PumpUntil([&] { return tool->Step() == 2; }, 2000);
    ASSERT_EQ(tool->Step(), 2);

    const ui::Size firstSize = player->ViewportSize();
    for (const Planned& p : kPlanned) {
        const ui::Size size = player->ViewportSize();
        const ui::Point surface{static_cast<int>(p.surfaceX * size.width),
                                static_cast<int>(p.surfaceY * size.height)};
        const ui::Point pixel{static_cast<int>(p.pixelX * size.width),
                              static_cast<int>(p.pixelY * size.height)};
        math::Vec3 hit;
        const std::optional<ui::Point> onScene = SceneNear(*player, surface, &hit);
        ASSERT_TRUE(onScene) << surface.x;
        const int stepBefore = tool->Step();
        ASSERT_TRUE(Xdotool(ClickSteps(player->ClientToScreen(*onScene))));
        ASSERT_EQ(tool->Step(), stepBefore + 1) << "the surface click is taken";
        run.chosen.push_back(hit);
        const math::Vec2 spot = player->NormalisedPoint(pixel);
        run.aims.push_back({spot.x / 2, spot.y * size.height / 2 / static_cast<float>(size.width)});
        // Each step's hint takes the side panel's place without widening it.
        EXPECT_EQ(size, firstSize) << "the view keeps its size";
        // The camera follows the mouse on its way to the pixel.
        const ui::Point way = player->ClientToScreen(ui::Point{pixel.x - 20, pixel.y});
        if (&p == &kPlanned[1]) {
            ASSERT_TRUE(Xdotool(MoveTo(way) + QStringList{"sleep", "0.3"}));
            ui::testing::Screenshot("zenor_viewpoint_wizard_on_screen.png");
        }
        QStringList steps = MoveTo(way) + QStringList{"sleep", "0.1"};
        ASSERT_TRUE(Xdotool(steps + ClickSteps(player->ClientToScreen(pixel))));
    }
    ui::testing::PumpUntil([&] { return view->ActiveTool() == nullptr; }, 3000);
    EXPECT_EQ(view->ActiveTool(), nullptr) << "the last click ends the tool";
    ui::Dialog::SetModalScript(nullptr);
}

// Gives the scene a whole plain picture as its background, which the wizards fit to; the
// picture's texture, which the caller keeps until the scene goes.
zoruvis::zvhTextureWrapper LayAPictureBackground(Ck4vConvChildView& view) {
    zoruvis::zvhTextureWrapper picture{image::Bitmap(8, 8, 0xFF8090A0), nullptr};
    BackgroundSettings background;
    background.kind = 2;
    background.cropped = 0;
    background.images.push_back(picture.Get());
    view.GetDocument()->SetBackgroundSettings(&background);
    return picture;
}

TEST(ViewpointWizardOnScreen, ThreePairsOfClicksPutThePointsOnTheirPixels) {
    testing::CourtyardOnScreen scene;
    ASSERT_TRUE(scene.Open());
    Ck4vConvChildView* view = scene.view;
    // Released before the engine stops, with the document.
    const zoruvis::zvhTextureWrapper picture = LayAPictureBackground(*view);

    WizardRun run;
    RunWizard(scene, run);
    ASSERT_EQ(run.largestMiss.size(), 3u) << "the fitted view was named";
    for (std::size_t i = 0; i < run.largestMiss.size(); ++i) {
        EXPECT_LE(run.largestMiss[i], 1.0) << "point " << i;
    }
    ASSERT_EQ(view->GetDocument()->GetViewpoints().size(), 1u);
    EXPECT_EQ(view->GetDocument()->GetViewpoints()[0].name, "Photo");
}

// The wizard's viewpoint over a picture fitted through the view is stored as the view shows it
// once the hint has gone: a save, a close and a reopen bring back that camera and that picture.
TEST(ViewpointWizardOnScreen, AViewpointFittedOverAPictureComesBackAsItWasShown) {
    testing::CourtyardOnScreen scene;
    ASSERT_TRUE(scene.Open());
    Ck4vConvChildView* view = scene.view;
    // A picture twice as wide as high, red on the left and blue on the right, so that where it
    // lies behind the scene shows.
    image::Bitmap bitmap(64, 32, 0xFF2040C0);
    for (int y = 0; y < bitmap.height; ++y) {
        for (int x = 0; x < bitmap.width / 2; ++x) {
            bitmap.at(x, y) = 0xFFC04020;
        }
    }
    const zoruvis::zvhTextureWrapper picture{bitmap, nullptr};
    BackgroundSettings background;
    background.kind = background_kind::kProjectedFit;
    background.images.push_back(picture.Get());
    view->GetDocument()->SetBackgroundSettings(&background);
    view->UpdateBackground();

    WizardRun run;
    RunWizard(scene, run);
    ASSERT_EQ(view->GetDocument()->GetViewpoints().size(), 1u);
    ui::testing::PumpUntil([] { return false; }, 800);
    const CameraRecord made = scene.player->GetCamera();
    const QImage shown = Grab(*scene.player);
    const CameraRecord stored = view->GetDocument()->GetViewpoints()[0].camera;
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(stored.window[i], made.window[i], 1e-4) << "window value " << i;
    }

    const std::filesystem::path project = scene.home.Path() / "photo.rtr";
    ui::SetFileDialogScript([&](const ui::FileDialogRequest&) { return project; });
    EXPECT_TRUE(view->ExecuteCommand(res::cmd::FileSave));
    ui::SetFileDialogScript(nullptr);
    ASSERT_TRUE(std::filesystem::exists(project));
    scene.app.CloseAllDocuments();
    ASSERT_NE(scene.app.OpenDocumentFile(project), nullptr);
    view = dynamic_cast<Ck4vConvChildView*>(scene.app.MainFrame()->GetActiveView());
    ASSERT_NE(view, nullptr);
    CPlayerControl* player = view->Player();
    ASSERT_NE(player, nullptr);
    ui::testing::PumpUntil([] { return false; }, 800);
    // Another camera first, so that the viewpoint has something to change.
    player->FitToScene();
    ASSERT_TRUE(testing::ChooseFromMenu(*scene.app.MainFrame()->widget(), "View&points", "Photo"));
    ui::testing::PumpUntil([] { return false; }, 800);

    const CameraRecord back = player->GetCamera();
    EXPECT_NEAR(math::Length(back.eye - made.eye), 0, 1e-4);
    EXPECT_NEAR(math::Length(back.target - made.target), 0, 1e-4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(back.window[i], made.window[i], 1e-4) << "window value " << i;
    }
    // Seen at an eighth of the size, so that the floor's thin joints, which a change in the last
    // digit moves by a pixel, do not count.
    const auto coarse = [](const QImage& image) {
        return image.scaled(image.size() / 8, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    const QImage reopened = Grab(*player);
    reopened.save("/tmp/zenor_viewpoint_reopened.png");
    EXPECT_LT(DifferingShare(coarse(shown), coarse(reopened), 30), 0.01)
        << "the picture comes back as shown";
}

// The snap marker shows where a click would snap: it goes when the pointer leaves the view
// straight from the scene, and comes back when the pointer returns.
TEST(ViewpointWizardOnScreen, TheSnapMarkerGoesWhenThePointerLeavesTheView) {
    testing::CourtyardOnScreen scene;
    ASSERT_TRUE(scene.Open());
    CPlayerControl* player = scene.player;
    Ck4vConvChildView* view = scene.view;
    const zoruvis::zvhTextureWrapper picture = LayAPictureBackground(*view);
    scene.app.WriteProfileInt("POV Wizard", "Dont show hint", 1);
    view->PostCommand(res::cmd::ConvSilentViewpointWizard);
    ui::testing::PumpUntil([&] { return view->ActiveTool() != nullptr; }, 3000);
    auto* tool = dynamic_cast<CTool3PointViewing*>(view->ActiveTool());
    ASSERT_NE(tool, nullptr);
    view->PostCommand(res::cmd::ConvStartPicking);
    view->PostCommand(res::cmd::ConvSnapToCorners);
    ui::testing::PumpUntil([&] { return tool->Step() == 2 && tool->SnapsToCorners(); }, 2000);
    ASSERT_TRUE(tool->SnapsToCorners());
    const auto markers = [&] {
        std::vector<Object_*> objects;
        tool->OnRender(objects, RenderContext{player->EngineView(), player->ViewportSize()}, 0);
        for (Object_* object : objects) {
            ZVReleaseObject(&object);
        }
        return objects.size();
    };

    const ui::Size size = player->ViewportSize();
    math::Vec3 hit;
    const std::optional<ui::Point> onScene =
        SceneNear(*player, ui::Point{size.width / 2, size.height / 2}, &hit);
    ASSERT_TRUE(onScene);
    const ui::Point over = player->ClientToScreen(*onScene);
    ASSERT_TRUE(Xdotool(MoveTo({over.x + 2, over.y}) + QStringList{"sleep", "0.1"} + MoveTo(over) +
                        QStringList{"sleep", "0.3"}));
    ui::testing::PumpUntil([] { return false; }, 300);
    ASSERT_EQ(markers(), 1u) << "the marker follows the pointer over the scene";
    // Straight out: the next place the pointer is seen is outside the view.
    const ui::Point outside = player->ClientToScreen(ui::Point{size.width / 2, -40});
    ASSERT_TRUE(Xdotool(MoveTo(outside) + QStringList{"sleep", "0.3"}));
    ui::testing::PumpUntil([] { return false; }, 300);
    EXPECT_EQ(markers(), 0u) << "the pointer left the view";
    ASSERT_TRUE(Xdotool(MoveTo(over) + QStringList{"sleep", "0.3"}));
    ui::testing::PumpUntil([] { return false; }, 300);
    EXPECT_EQ(markers(), 1u) << "back over the scene";
}

}  // namespace
}  // namespace converter
