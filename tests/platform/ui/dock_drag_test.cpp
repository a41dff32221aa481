// Real mouse input under an X server: xdotool drags a bar out of its dock bar, the bar floats,
// and dragging its floating frame's caption back onto the frame's top edge docks it again.

#include <gtest/gtest.h>

#include <QPainter>
#include <QProcess>
#include <QScreen>

#include "platform/ui/frame_window.h"
#include "platform/ui/menu.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/ui_test_app.h"
#include "resources/ids.h"

namespace ui {
namespace {

// Runs xdotool with the steps and keeps the event loop going while it works.
bool Xdotool(const QStringList& steps) {
    QProcess xdotool;
    xdotool.start("xdotool", steps);
    if (!xdotool.waitForStarted(5000)) {
        return false;
    }
    testing::PumpUntil([&] { return xdotool.state() == QProcess::NotRunning; }, 20000);
    testing::PumpUntil([] { return false; }, 150);  // the last events arrive
    return xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}

// A press at from, a move in small steps to to, a release.
QStringList DragSteps(Point from, Point to) {
    QStringList s{
        "mousemove", QString::number(from.x), QString::number(from.y), "sleep", "0.1", "mousedown",
        "1"};
    constexpr int kSteps = 12;
    for (int i = 1; i <= kSteps; ++i) {
        s << "mousemove" << QString::number(from.x + (to.x - from.x) * i / kSteps)
          << QString::number(from.y + (to.y - from.y) * i / kSteps) << "sleep"
          << "0.03";
    }
    s << "sleep"
      << "0.1"
      << "mouseup"
      << "1";
    return s;
}

void Screenshot(const char* file) {
    QProcess import;
    import.start("import", {"-window", "root", file});
    import.waitForFinished(10000);
}

TEST(DockDrag, BarDragsOutFloatsAndDocksAgain) {
    testing::App();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");

    FrameWindow frame;
    ASSERT_TRUE(frame.CreateFrame({100, 80, 740, 560}, "Dock test", nullptr, 0));
    auto menu = std::make_shared<Menu>();
    auto file = std::make_shared<Menu>();
    file->Append(MenuItem::Command(res::cmd::FileOpen, "&Open...\tCtrl+O"));
    file->Append(MenuItem::Command(res::cmd::AppExit, "E&xit"));
    menu->Append(MenuItem::Popup("&File", file));
    menu->Append(MenuItem::Popup("&View", std::make_shared<Menu>()));
    frame.SetMenu(menu);
    StatusBar status;
    ASSERT_TRUE(status.CreateStatusBar(frame));
    status.SetIndicators({kIdSeparator, res::str::IndicatorCaps, res::str::IndicatorNum});
    frame.EnableDocking(kBarAlignAny);
    ControlBar bar;
    ASSERT_TRUE(bar.CreateBar(frame, kStyleVisible, kBarAlignTop | kBarGripper | kBarBorderAny,
                              kIdFirstUserBar));
    bar.SetText("Tools");
    bar.SetFixedSize({220, 26});
    bar.EnableDocking(kBarAlignAny);
    ASSERT_TRUE(frame.DockControlBar(bar, kIdDockBarTop));
    struct Pane : Window {
        void OnPaint(QPainter& p, const Rect&) override {
            p.fillRect(ToQt(ClientRect()), Qt::white);
        }
    } pane;
    ASSERT_TRUE(pane.Create(&frame, {0, 0, 10, 10}, kIdPaneFirst));
    frame.RecalcLayout();
    frame.ShowPrompt(0);
    frame.Show();
    ASSERT_TRUE(
        testing::PumpUntil([&] { return frame.widget()->isActiveWindow() || frame.IsVisible(); }));
    testing::PumpUntil([] { return false; }, 300);
    ASSERT_EQ(bar.GetDockBar(), frame.GetDockBar(kIdDockBarTop));

    // Drag by the gripper to the middle of the frame: the bar floats there.
    const Rect docked = bar.WindowRect();
    const Point grip{docked.left + 4, docked.top + docked.Height() / 2};
    const Point middle = frame.WindowRect().Centre();
    ASSERT_TRUE(Xdotool(DragSteps(grip, middle)));
    ASSERT_TRUE(testing::PumpUntil([&] { return bar.IsFloating(); }));
    Window* mini = bar.GetDockBar()->Parent();
    ASSERT_NE(mini, nullptr);
    testing::PumpUntil([&] { return mini->IsVisible(); });
    const Rect floating = mini->WindowRect();
    EXPECT_TRUE(floating.Contains(middle)) << floating.left << "," << floating.top;
    EXPECT_EQ(frame.GetDockBar(kIdDockBarTop)->VisibleBarCount(), 0);
    testing::PumpUntil([] { return false; }, 300);
    Screenshot("dock_drag_floating.png");

    // Drag the floating frame by its caption onto the frame's top edge: docked again.
    const Point caption{floating.left + 30, floating.top + 8};
    const Rect topDock = frame.GetDockBar(kIdDockBarTop)->WindowRect();
    const Point edge{topDock.left + 60, topDock.top + 4};
    ASSERT_TRUE(Xdotool(DragSteps(caption, edge)));
    ASSERT_TRUE(testing::PumpUntil([&] { return !bar.IsFloating(); }));
    EXPECT_EQ(bar.GetDockBar(), frame.GetDockBar(kIdDockBarTop));
    EXPECT_TRUE(frame.GetDockBar(kIdDockBarTop)->WindowRect().Contains(edge));
    testing::PumpUntil([] { return false; }, 300);
    Screenshot("dock_drag_docked.png");
}

}  // namespace
}  // namespace ui
