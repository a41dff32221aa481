// Toolbars of the main frame under the X server with the real mouse: a bar floated by a drag
// comes back at its place on the next run; a saved bar configuration with a floating bar, a
// hidden bar and a renamed menu entry comes back whole when it is loaded and after a restart;
// a wrapping bar taller than its room scrolls with its scroll bar.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "framework/main_frame.h"
#include "framework/test_app.h"
#include "framework/toolbar.h"
#include "framework/toolbar_manager.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/resources.h"
#include "platform/ui/toolbar_source.h"
#include "platform/ui/ui_test_app.h"
#include "platform/ui/xdotool.h"

namespace framework {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kBarId = 9501;
constexpr std::uint32_t kSecondBarId = 9504;
constexpr std::uint32_t kMenuId = 7000;
constexpr std::uint32_t kCmdSaveBars = 2368, kCmdLoadBars = 2369;

// A frame with one bar that docks on every side and has a gripper.
// A second bar and a menu the manager keeps.
class BarFrame final : public CZFMainFrame {
  public:
    CZFToolbar bar;
    CZFToolbar second;
    std::shared_ptr<ui::Menu> menu;

  protected:
    bool CreateMainToolBars() override {
        EnableDefaultDocking();
        return CreateToolBar(bar, kBarId, 0, 0, ui::kBarAlignAny, ui::kBarGripper) &&
               CreateToolBar(second, kSecondBarId, 0, 0, ui::kBarAlignAny, ui::kBarGripper);
    }
    // The program's first display mode shows the bars.
    void OnFrameCreated() override {
        ZFGetToolBarManager().SetActiveLayout(1);
        auto file = std::make_shared<ui::Menu>();
        file->Append(ui::MenuItem::Command(100, "Open"));
        menu = std::make_shared<ui::Menu>();
        menu->Append(ui::MenuItem::Popup("File", file));
        RegisterFrameMenu(kMenuId, menu);
    }
};

struct UserRenames final : CZFMenuRenameSource {
    std::vector<MenuRenameEntry> Renames() const override { return entries; }
    std::vector<MenuRenameEntry> entries;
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
        f = std::fopen((pack / "toolbars" / "9504_more.txt").c_str(), "w");
        std::fputs(
            "toolbar 9504\n    layouts 0xFFFFFFFF\n"
            "    button 9505 at 0 0 hit 0 0 24 24 state 4 5721\nend\n",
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

TEST_F(FloatedBar, ALoadedConfigurationBringsBackItsBarsAndMenusAndSurvivesARestart) {
    const fs::path chosen = temp.path() / "arrangement.tbc";
    ui::SetFileDialogScript(
        [&](const ui::FileDialogRequest&) { return std::optional<fs::path>(chosen); });
    CZFToolBarManager& manager = ZFGetToolBarManager();
    auto rename = [&](BarFrame& frame, const std::string& text) {
        UserRenames renames;
        renames.entries = {{text, frame.menu->SubMenu(0)->Item(0).data, false}};
        ASSERT_TRUE(manager.TakeMenuTree(0, nullptr, renames));
    };
    std::unique_ptr<BarFrame> first = Run();
    ASSERT_FALSE(first->bar.IsFloating());
    // The first bar floats by a drag, the second is hidden and File > Open renamed.
    const ui::Rect docked = first->bar.WindowRect();
    ASSERT_TRUE(ui::testing::Xdotool(ui::testing::DragSteps(
        {docked.left + 4, docked.top + docked.Height() / 2}, first->WindowRect().Centre())));
    ASSERT_TRUE(ui::testing::PumpUntil([&] { return first->bar.IsFloating(); }));
    ui::testing::PumpUntil([] { return false; }, 300);
    const ui::Rect floated = FloatingFrameOf(first->bar);
    first->ToggleControlBar(kSecondBarId);
    rename(*first, "Open Scene");
    first->Send(ui::kCommandMessage, kCmdSaveBars);
    ASSERT_TRUE(fs::exists(chosen));

    // All undone, then the saved configuration loaded.
    first->DockControlBar(first->bar, ui::kIdDockBarTop);
    first->ToggleControlBar(kSecondBarId);
    rename(*first, "Open");
    ui::testing::PumpUntil([] { return false; }, 200);
    ASSERT_FALSE(first->bar.IsFloating());
    ASSERT_TRUE(first->second.IsVisible());
    first->Send(ui::kCommandMessage, kCmdLoadBars);
    ui::testing::PumpUntil([] { return false; }, 300);
    ui::testing::Screenshot("zenor_loaded_bar_configuration.png");
    EXPECT_TRUE(first->bar.IsFloating());
    EXPECT_EQ(FloatingFrameOf(first->bar).TopLeft(), floated.TopLeft());
    EXPECT_FALSE(first->second.IsVisible());
    EXPECT_EQ(first->menu->SubMenu(0)->Item(0).text, "Open Scene");
    End(std::move(first));
    ui::SetFileDialogScript({});

    // The next run starts as the loaded configuration left it.
    std::unique_ptr<BarFrame> second = Run();
    EXPECT_TRUE(second->bar.IsFloating());
    EXPECT_FALSE(second->second.IsVisible());
    EXPECT_EQ(second->menu->SubMenu(0)->Item(0).text, "Open Scene");
    ui::testing::Screenshot("zenor_loaded_bar_configuration_restart.png");
    End(std::move(second));
}

TEST_F(FloatedBar, AWrappingBarTallerThanItsRoomScrollsWithItsScrollBar) {
    ui::Window host;
    ASSERT_TRUE(host.Create(nullptr, {200, 200, 360, 260}, 0, ui::kStyleVisible, "Wrapping"));
    CZFToolbar bar;
    ASSERT_TRUE(bar.CreateEx(host, kToolbarWrapable, ui::kStyleChild | ui::kStyleVisible, {}, 1));
    bar.Move({0, 0, 130, 30});
    std::string source = "toolbar 9510\n    flags 0x1\n    direction 2\n";
    for (int i = 0; i < 12; ++i) {
        source += "    button " + std::to_string(9511 + i) + " at " + std::to_string(30 * i) +
                  " 0 hit 0 0 24 24 state 4 " + std::to_string(5721 + i % 2) + "\n";
    }
    std::map<std::uint32_t, std::vector<std::uint8_t>> compiled;
    ASSERT_TRUE(ui::CompileToolbarSource(source + "end\n", compiled, nullptr));
    CZFToolBarDesc desc;
    ASSERT_TRUE(ParseToolBarResource(compiled[9510], desc));
    bar.ApplyDescription(9510, desc);
    ui::testing::PumpUntil([&] { return bar.IsVisible(); });
    ui::testing::PumpUntil([] { return false; }, 300);
    ASSERT_TRUE(bar.HasVerticalScrollBar());
    const ui::Rect content = bar.ClientRect();
    const ToolRect lastButton = bar.GetButtonRect(bar.ButtonCount() - 1);
    ui::testing::Screenshot("zenor_wrapping_bar_top.png");
    // Clicks on the scroll bar's lower arrow bring the last row into view.
    const ui::Point arrow = bar.ClientToScreen(ui::Point{content.right - 4, content.bottom - 4});
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(
            ui::testing::Xdotool(ui::testing::MoveTo(arrow) +
                                 QStringList{"sleep", "0.1", "click", "1", "sleep", "0.2"}));
    }
    ui::testing::PumpUntil([&] { return bar.VerticalScrollOffset() > 0; });
    ui::testing::Screenshot("zenor_wrapping_bar_scrolled.png");
    EXPECT_GT(bar.VerticalScrollOffset(), 0);
    ToolRect last;
    ASSERT_TRUE(bar.GetItemRect(bar.ButtonCount() - 1, kItemButton, last));
    EXPECT_LE(last.bottom - bar.VerticalScrollOffset(), content.Height());
    (void)lastButton;
    // The last button, now in view, is the one under the mouse there.
    EXPECT_EQ(bar.ButtonAtPress(last.left + 4, last.top - bar.VerticalScrollOffset() + 4),
              bar.ButtonCount() - 1);
}

}  // namespace
}  // namespace framework
