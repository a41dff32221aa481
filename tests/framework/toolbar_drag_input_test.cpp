// A toolbar of the main frame floated by a real drag under the X server: the configuration file
// written when the frame goes holds its place, and the next frame puts it back there.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "framework/main_frame.h"
#include "framework/test_app.h"
#include "framework/toolbar.h"
#include "framework/toolbar_manager.h"
#include "platform/ui/resources.h"
#include "platform/ui/ui_test_app.h"
#include "platform/ui/xdotool.h"

namespace framework {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kBarId = 9501;

// A frame with one bar that docks on every side and has a gripper.
class BarFrame final : public CZFMainFrame {
  public:
    CZFToolbar bar;

  protected:
    bool CreateMainToolBars() override {
        EnableDefaultDocking();
        return CreateToolBar(bar, kBarId, 0, 0, ui::kBarAlignAny, ui::kBarGripper);
    }
    // The program's first display mode shows the bar.
    void OnFrameCreated() override { ZFGetToolBarManager().SetActiveLayout(1); }
};

class FloatedBar : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::testing::App();
        fs::create_directories(pack / "toolbars");
        std::FILE* f = std::fopen((pack / "toolbars" / "9501_tools.txt").c_str(), "w");
        std::fputs(
            "toolbar 9501\n    layouts 0xFFFFFFFF\n"
            "    button 9502 at 0 0 hit 0 0 24 24 state 4 5721\n"
            "    button 9503 at 30 0 hit 0 0 24 24 state 4 5722\nend\n",
            f);
        std::fclose(f);
        ASSERT_TRUE(ui::Resources::Get().AddPack(pack.string()));
        app.SetProfileFileName();
    }
    void TearDown() override { ui::Resources::Get().RemovePack(pack.string()); }

    // One run of the program's frame: made, shown, its bars put where the file says.
    std::unique_ptr<BarFrame> Run() {
        auto frame = std::make_unique<BarFrame>();
        EXPECT_TRUE(frame->CreateFrame({100, 80, 740, 560}, "Bars"));
        app.SetMainWindow(frame.get());
        frame->RecalcLayout();
        frame->Show();
        ui::testing::PumpUntil([&] { return frame->IsVisible(); });
        ZFGetToolBarManager().RestoreLayout(*frame);
        ui::testing::PumpUntil([] { return false; }, 300);
        return frame;
    }
    // The end of a run: the frame writes the configuration file as it goes.
    void End(std::unique_ptr<BarFrame> frame) {
        frame->DestroyBars();
        frame->Destroy();
        app.SetMainWindow(nullptr);
    }
    static ui::Rect FloatingFrameOf(CZFToolbar& bar) {
        ui::Window* mini = bar.GetDockBar() != nullptr ? bar.GetDockBar()->Parent() : nullptr;
        return mini != nullptr ? mini->WindowRect() : ui::Rect{};
    }

    testing_support::TempFolder temp;
    testing::TestApp app{temp.path()};
    fs::path pack = temp.path() / "bar-pack";
};

TEST_F(FloatedBar, ComesBackAtItsPlaceOnTheNextRun) {
    std::unique_ptr<BarFrame> first = Run();
    ASSERT_FALSE(first->bar.IsFloating());
    const ui::Rect docked = first->bar.WindowRect();
    const ui::Point gripper{docked.left + 4, docked.top + docked.Height() / 2};
    const ui::Point drop = first->WindowRect().Centre();
    ASSERT_TRUE(ui::testing::Xdotool(ui::testing::DragSteps(gripper, drop)));
    ASSERT_TRUE(ui::testing::PumpUntil([&] { return first->bar.IsFloating(); }));
    ui::testing::PumpUntil([] { return false; }, 300);
    const ui::Rect floated = FloatingFrameOf(first->bar);
    const ui::Rect frameAt = first->WindowRect();
    ui::testing::Screenshot("zenor_floated_bar_first_run.png");
    End(std::move(first));
    const fs::path file = ZFGetToolBarManager().GetConfigFilePath();
    ASSERT_TRUE(fs::exists(file));

    std::unique_ptr<BarFrame> second = Run();
    ASSERT_EQ(second->WindowRect().TopLeft(), frameAt.TopLeft());
    EXPECT_TRUE(second->bar.IsFloating());
    const ui::Rect again = FloatingFrameOf(second->bar);
    EXPECT_EQ(again.TopLeft(), floated.TopLeft());
    EXPECT_EQ(again.GetSize(), floated.GetSize());
    ui::testing::Screenshot("zenor_floated_bar_second_run.png");
    End(std::move(second));
}

}  // namespace
}  // namespace framework
