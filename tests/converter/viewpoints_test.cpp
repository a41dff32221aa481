// The scene's named viewpoints in the started program (offscreen): the menu lists them (at most
// a hundred, so that no entry takes another command's id), a new one is named and stored, a
// name stored already asks to overwrite, a recalled one keeps its width and centre in a window
// of another shape, and one can be deleted. Also what the control offers the tools: points of
// the window in the projection's coordinates and in space, and a press it lost.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <filesystem>

#include "converter/application/app.h"
#include "converter/application/main_frame.h"
#include "converter/document/document.h"
#include "converter/tools/tool.h"
#include "converter/view/view.h"
#include "converter/view/viewpoint_dialogs.h"
#include "converter/view/viewpoints.h"
#include "engine/zv_api.h"
#include "platform/math/vector.h"
#include "platform/ui/dialog.h"
#include "platform/ui/ui_test_app.h"
#include "resources/ids.h"
#include "scene_view_fixture.h"
#include "test_home.h"

namespace converter {
namespace {

Viewpoint Named(const std::string& name, float x) {
    Viewpoint viewpoint;
    viewpoint.camera.eye = {x, -10, 2};
    viewpoint.camera.target = {0, 0, 1};
    viewpoint.camera.up = {0, 0, 1};
    const float window[4] = {-2, 2, 1.5f, -1.5f};
    std::copy(std::begin(window), std::end(window), viewpoint.camera.window);
    viewpoint.camera.nearPlane = 0.1f;
    viewpoint.camera.farPlane = 100;
    viewpoint.name = name;
    return viewpoint;
}

class Viewpoints : public SceneViewTest {
  protected:
    // The viewpoint popup of the main menu.
    ui::Menu* ViewpointPopup() {
        int pos = -1;
        return app.MainFrame()->GetMenu()->FindOwner(res::cmd::ConvNewViewpoint, &pos);
    }
    // Names the next viewpoints as the user types them; records the offered names.
    void TypeNames(std::vector<std::string> typed) {
        names = std::move(typed);
        ui::Dialog::SetModalScript([this](ui::Dialog& dialog) {
            auto* edit = qobject_cast<QLineEdit*>(dialog.ItemWidget(CNewPovDlg::kIdName));
            EXPECT_NE(edit, nullptr);
            offered.push_back(edit->text().toStdString());
            if (names.empty()) {
                return static_cast<int>(ui::kIdCancel);
            }
            edit->setText(QString::fromStdString(names.front()));
            names.erase(names.begin());
            qobject_cast<QAbstractButton*>(dialog.ItemWidget(ui::kIdOk))->click();
            return static_cast<int>(ui::kIdCancel);
        });
    }
    std::vector<std::string> names;
    std::vector<std::string> offered;
};

TEST_F(Viewpoints, TheMenuListsAtMostAHundredAboveTheNewEntry) {
    ui::Menu* popup = ViewpointPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->Find(res::cmd::ConvNewViewpoint), 0) << "no viewpoints: no separator";

    struct Case {
        std::size_t stored;
        std::size_t listed;
    };
    for (const Case c : {Case{3, 3}, Case{100, 100}, Case{101, 100}, Case{0, 0}}) {
        std::vector<Viewpoint> viewpoints;
        for (std::size_t i = 0; i < c.stored; ++i) {
            viewpoints.push_back(Named("v" + std::to_string(i), static_cast<float>(i)));
        }
        document->SetViewpoints(viewpoints);
        view->BuildViewpointMenus();
        const int newEntry = popup->Find(res::cmd::ConvNewViewpoint);
        EXPECT_EQ(newEntry, c.listed == 0 ? 0 : static_cast<int>(c.listed) + 1) << c.stored;
        for (std::size_t i = 0; i < c.listed; ++i) {
            EXPECT_EQ(popup->Item(static_cast<int>(i)).id, res::cmd::ConvViewpointFirst + i);
            EXPECT_EQ(popup->Item(static_cast<int>(i)).text, viewpoints[i].name);
        }
        EXPECT_EQ(popup->Find(res::cmd::ConvViewpointLast + 1), -1)
            << "no entry may take the id after the range";
    }
}

TEST_F(Viewpoints, ANewViewpointIsNamedStoredAndRecalledInAWiderWindow) {
    document->SetViewpoints({Named("Front", 0), Named("Side", 5), Named("Top", 9)});
    player->Move({0, 0, 300, 300});
    const CameraRecord square = player->GetCamera();
    const float width = square.window[1] - square.window[0];
    const float centre = (square.window[2] + square.window[3]) / 2;

    // An empty name is refused; the offered one is "#4".
    bool refused = false;
    ui::SetMessageBoxScript([&](const ui::MessageBoxRequest& request) {
        refused = request.helpId == res::str::ConvViewpointNameEmpty;
        return static_cast<int>(ui::kIdOk);
    });
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        auto* edit = qobject_cast<QLineEdit*>(dialog.ItemWidget(CNewPovDlg::kIdName));
        EXPECT_EQ(edit->text().toStdString(), "#4");
        // The field shows a name of some words whole.
        EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance("Garden by the pond"));
        for (const char* typed : {"   ", "Garden"}) {
            edit->setText(typed);
            qobject_cast<QAbstractButton*>(dialog.ItemWidget(ui::kIdOk))->click();
        }
        return static_cast<int>(ui::kIdCancel);
    });
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvNewViewpoint));
    EXPECT_TRUE(refused);
    ASSERT_EQ(document->GetViewpoints().size(), 4u);
    EXPECT_EQ(document->GetViewpoints()[3].name, "Garden");
    EXPECT_EQ(ViewpointPopup()->Item(3).id, res::cmd::ConvViewpointFirst + 3);

    // Recalled in a window twice as wide: the same width and centre, half the height.
    player->SetCamera(Named("elsewhere", 7).camera);
    player->Move({0, 0, 600, 300});
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvViewpointFirst + 3));
    const CameraRecord wide = player->GetCamera();
    EXPECT_EQ(wide.eye, square.eye);
    EXPECT_NEAR(wide.window[1] - wide.window[0], width, 1e-4);
    EXPECT_NEAR((wide.window[2] + wide.window[3]) / 2, centre, 1e-4);
    EXPECT_NEAR(wide.window[2] - wide.window[3], width / 2, 1e-3);

    // The project keeps it.
    const std::filesystem::path project = home.Path() / "viewpoints.rtr";
    std::string error;
    ASSERT_TRUE(document->OnSaveDocument(project, &error)) << error;
    document->SetViewpoints({});
    ASSERT_TRUE(document->OnOpenDocument(project, &error)) << error;
    ASSERT_EQ(document->GetViewpoints().size(), 4u);
    EXPECT_EQ(document->GetViewpoints()[3].name, "Garden");
}

TEST_F(Viewpoints, AStoredNameInOtherCaseAsksToOverwrite) {
    document->SetViewpoints({Named("Front", 0), Named("Ärger", 1)});
    player->SetCamera(Named("new", 3).camera);
    // No asks for another name; that one (also taken) is overwritten on Yes. Letters beyond
    // ASCII have their case too.
    TypeNames({"front", "ärger", "FRONT"});
    const auto before = document->GetViewpoints()[0].camera.eye;
    int asked = 0;
    ui::SetMessageBoxScript([&](const ui::MessageBoxRequest& request) {
        EXPECT_EQ(request.helpId, res::str::ConvViewpointOverwrite);
        return static_cast<int>(++asked < 3 ? ui::kIdNo : ui::kIdYes);
    });
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvNewViewpoint));
    EXPECT_EQ(asked, 3);
    ASSERT_EQ(document->GetViewpoints().size(), 2u);
    EXPECT_EQ(document->GetViewpoints()[0].name, "FRONT");
    EXPECT_EQ(document->GetViewpoints()[1].name, "Ärger");
    EXPECT_NE(document->GetViewpoints()[0].camera.eye, before);
}

TEST_F(Viewpoints, OneIsDeletedThroughItsDialog) {
    document->SetViewpoints({Named("Front", 0), Named("Side", 5), Named("Top", 9)});
    view->BuildViewpointMenus();
    ui::Dialog::SetModalScript([](ui::Dialog& dialog) {
        auto* list = qobject_cast<QComboBox*>(dialog.ItemWidget(CDelPovDlg::kIdViewpoints));
        EXPECT_NE(list, nullptr);
        EXPECT_EQ(list->count(), 3);
        EXPECT_EQ(list->currentIndex(), -1) << "nothing is chosen for the user";
        list->setCurrentIndex(1);
        qobject_cast<QAbstractButton*>(dialog.ItemWidget(ui::kIdOk))->click();
        return static_cast<int>(ui::kIdCancel);
    });
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvDeleteViewpoint));
    ASSERT_EQ(document->GetViewpoints().size(), 2u);
    EXPECT_EQ(document->GetViewpoints()[1].name, "Top");
    EXPECT_EQ(ViewpointPopup()->Item(1).text, "Top");
    EXPECT_EQ(ViewpointPopup()->Find(res::cmd::ConvNewViewpoint), 3);

    // OK with nothing chosen deletes nothing; the list is wide enough for its longest name.
    document->SetViewpoints({Named("Vorderseite ä", 0), Named("Side", 5)});
    bool wholeNames = false;
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        auto* list = qobject_cast<QComboBox*>(dialog.ItemWidget(CDelPovDlg::kIdViewpoints));
        const int text = list->fontMetrics().horizontalAdvance(list->itemText(0));
        wholeNames = list->width() > text + 20;
        qobject_cast<QAbstractButton*>(dialog.ItemWidget(ui::kIdOk))->click();
        return static_cast<int>(ui::kIdCancel);
    });
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvDeleteViewpoint));
    EXPECT_EQ(document->GetViewpoints().size(), 2u);
    EXPECT_TRUE(wholeNames);
}

TEST_F(Viewpoints, AnEmptyViewportLeavesTheStoredWindow) {
    const CameraRecord stored = Named("x", 0).camera;
    const CameraRecord fitted = FitViewpointToViewport(stored, player->EngineView(), {0, 0});
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(fitted.window[i], stored.window[i]);
    }
}

TEST_F(Viewpoints, TheMenuShowsTheActiveScenesViewpoints) {
    document->SetViewpoints({Named("First scene's", 0)});
    const std::filesystem::path copy = home.Path() / "second.3ds";
    std::filesystem::copy_file(kSampleScene, copy);
    ASSERT_NE(app.OpenDocumentFile(copy), nullptr);
    auto* second = dynamic_cast<Ck4vConvChildView*>(app.MainFrame()->GetActiveView());
    ASSERT_NE(second, view);
    second->GetDocument()->SetViewpoints({Named("Second's A", 1), Named("Second's B", 2)});
    for (Ck4vConvChildView* active : {view, second, view}) {
        app.MainFrame()->ActivateChild(*active->GetParentFrame());
        const auto& stored = active->GetDocument()->GetViewpoints();
        EXPECT_EQ(ViewpointPopup()->Item(0).text, stored[0].name);
        EXPECT_EQ(ViewpointPopup()->Find(res::cmd::ConvNewViewpoint),
                  static_cast<int>(stored.size()) + 1);
    }
}

// A click tool that counts its actions.
class CountingTool : public CToolWithClickOnLButtonUp {
  public:
    CountingTool(CPlayerControl* control, int* actions)
        : CToolWithClickOnLButtonUp(control, kToolModePickPoints, 0, 0), actions_(actions) {}
    bool Execute(ui::Point, const PickRecord&) override {
        ++*actions_;
        return true;
    }
    bool KeepsViewState() const override { return true; }

  private:
    int* actions_;
};

TEST_F(Viewpoints, TheControlGivesToolsPointsOfTheWindowAndReportsALostPress) {
    player->Move({0, 0, 400, 300});
    const ui::Point centre{200, 150};
    PickRecord hit = player->Pick(centre);
    ZVReleaseMaterial(&hit.material);
    ASSERT_TRUE(hit.valid);
    math::Mat4 projection;
    ASSERT_EQ(ZVGetViewProjectionMatrix(player->EngineView(), &projection), base::kOk);

    // Points of the window and in space land where the projection puts them, within a pixel,
    // as the surface points that the control picks there do.
    for (const ui::Point at : {ui::Point{200, 150}, ui::Point{170, 160}, ui::Point{230, 165}}) {
        const math::Vec2 normalised = player->NormalisedPoint(at);
        PickRecord there = player->Pick(at);
        ZVReleaseMaterial(&there.material);
        ASSERT_TRUE(there.valid) << at.x;
        const math::Vec3 inSpace = player->PointUnderMouse(at, hit.hitPoint, false);
        for (const math::Vec3 point : {inSpace, there.hitPoint}) {
            const math::Vec3 projected = math::TransformCoord(point, projection);
            EXPECT_NEAR(projected.x, normalised.x, 2.0 / 400) << at.x;
            EXPECT_NEAR(projected.y, normalised.y, 2.0 / 300) << at.y;
        }
        const CameraRecord camera = player->GetCamera();
        EXPECT_NEAR(math::Dot(inSpace - hit.hitPoint, camera.target - camera.eye), 0, 1e-3)
            << "on the plane through the start point that faces the camera";
    }
    EXPECT_LT(player->NormalisedPoint({0, 0}).x, -0.99f);
    EXPECT_LT(player->NormalisedPoint({0, 0}).y, -0.99f) << "y grows downwards";
    const math::Vec3 onSurface = player->PointUnderMouse(centre, {0, 0, 0}, true);
    EXPECT_NEAR(math::Length(onSurface - hit.hitPoint), 0, 1e-4);

    // A press the control loses runs no action and leaves the tool; a release runs it.
    int actions = 0;
    view->SetActiveTool(std::make_unique<CountingTool>(player, &actions));
    SendMouse(player, QEvent::MouseButtonPress, centre, Qt::LeftButton);
    view->SetCapture();  // another window takes the mouse
    view->ReleaseCapture();
    SendMouse(player, QEvent::MouseButtonRelease, centre, Qt::NoButton);
    EXPECT_EQ(actions, 0);
    ASSERT_NE(view->ActiveTool(), nullptr);
    SendMouse(player, QEvent::MouseButtonPress, centre, Qt::LeftButton);
    SendMouse(player, QEvent::MouseButtonRelease, centre, Qt::NoButton);
    EXPECT_EQ(actions, 1);
    view->EndActiveTool();
    EXPECT_EQ(player->ToolMode(), kToolModeNavigate);
}

}  // namespace
}  // namespace converter
