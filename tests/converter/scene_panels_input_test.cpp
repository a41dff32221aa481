// The scene's side panels, tools and view in the program's real window, driven with the real
// mouse and keys: what a panel sets up it takes back, the panels follow what the view does, and
// the view keeps its camera and its scene whatever the panels and dialogs do around it.

#include <gtest/gtest.h>

#include <cmath>

#include "converter/application/side_panel.h"
#include "converter/document/document.h"
#include "converter/view/view.h"
#include "courtyard_on_screen.h"
#include "framework/toolbar.h"
#include "framework/toolbar_manager.h"
#include "platform/ui/ui_test_app.h"
#include "platform/ui/xdotool.h"
#include "resources/ids.h"

namespace converter {
namespace {

using ui::testing::MoveTo;
using ui::testing::Xdotool;

QStringList ClickSteps(ui::Point at) {
    return MoveTo(at) + QStringList{"sleep", "0.15", "click", "1", "sleep", "0.2"};
}

// The middle of the command's button on the screen, or nothing when no bar shows it.
std::optional<ui::Point> ButtonOnScreen(std::uint32_t command) {
    framework::ToolRect rect;
    framework::CZFToolbar* bar = nullptr;
    if (!framework::ZFGetToolBarManager().FindCommand(command, rect, bar) || bar == nullptr ||
        !bar->IsVisible()) {
        return std::nullopt;
    }
    return bar->ClientToScreen(
        ui::Point{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
}

bool ClickButton(std::uint32_t command) {
    const std::optional<ui::Point> at = ButtonOnScreen(command);
    EXPECT_TRUE(at) << "no button of command " << command;
    return at && Xdotool(ClickSteps(*at));
}

void ExpectSameCamera(const CameraRecord& a, const CameraRecord& b, const char* when) {
    constexpr float kClose = 1e-4f;
    EXPECT_NEAR(math::Length(a.eye - b.eye), 0, kClose) << when;
    EXPECT_NEAR(math::Length(a.target - b.target), 0, kClose) << when;
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(a.window[i], b.window[i], kClose) << when << ", window " << i;
    }
}

TEST(ScenePanelsOnScreen, ShowingAndHidingTheSidePanelKeepsTheCamera) {
    testing::CourtyardOnScreen scene;
    ASSERT_TRUE(scene.Open());
    CPlayerControl* player = scene.player;
    // The panel hidden to start with: the camera of the full-width view.
    ASSERT_TRUE(ClickButton(res::cmd::ConvPanelClose));
    ui::testing::PumpUntil([] { return false; }, 300);
    const ui::Size wide = player->ViewportSize();
    const CameraRecord before = player->GetCamera();
    ui::testing::Screenshot("zenor_panel_rounds_before.png");
    CameraRecord withPanel;
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(ClickButton(res::cmd::ConvPanelOptions));
        ui::testing::PumpUntil([] { return false; }, 300);
        ASSERT_LT(player->ViewportSize().width, wide.width) << "the panel took its place";
        if (round == 0) {
            withPanel = player->GetCamera();
        } else {
            ExpectSameCamera(player->GetCamera(), withPanel, "with the panel");
        }
        ASSERT_TRUE(ClickButton(res::cmd::ConvPanelClose));
        ui::testing::PumpUntil([] { return false; }, 300);
        ASSERT_EQ(player->ViewportSize(), wide);
        ExpectSameCamera(player->GetCamera(), before, "after the panel went");
    }
    ui::testing::Screenshot("zenor_panel_rounds_after.png");
    // What Save stores is the camera as it was.
    scene.view->StoreViewState();
    const std::optional<CameraRecord> stored = scene.view->GetDocument()->GetStoredViewState();
    ASSERT_TRUE(stored);
    ExpectSameCamera(*stored, before, "stored");
}

}  // namespace
}  // namespace converter
