// A small frame as a user sees it: menu, a docked bar, an MDI child with its view, the status
// bar and a dialog from a template. The picture is saved for a person to look at; the test
// checks that the scale factor reaches the pixels and that each part is where the layout says.

#include <gtest/gtest.h>

#include <QPainter>
#include <QProcess>
#include <QWindow>

#include "platform/ui/application.h"
#include "platform/ui/dialog.h"
#include "platform/ui/document.h"
#include "platform/ui/mdi.h"
#include "platform/ui/resources.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/ui_test_app.h"
#include "resources/ids.h"

namespace ui {
namespace {

const std::string kPack = std::string(ZR_SOURCE_DIR) + "/tests/platform/ui/data/pack";
const QColor kViewColour(40, 90, 160);

class SketchView : public View {
  protected:
    void OnPaint(QPainter& p, const Rect&) override {
        p.fillRect(ToQt(ClientRect()), kViewColour);
        p.setPen(Qt::white);
        p.drawText(ToQt(ClientRect()), Qt::AlignCenter, "View");
    }
};

TEST(Looks, SmallFrameAtTheCurrentScale) {
    testing::App();
    ASSERT_TRUE(Resources::Get().AddPack(kPack));
    Application app;
    MdiFrame main;
    ASSERT_TRUE(main.CreateFrame({40, 40, 680, 520}, "Zenor Test Bench", nullptr, 0));
    app.SetMainWindow(&main);
    main.SetMenu(Resources::Get().LoadMenu(12901));
    main.SetAccelerators(*Resources::Get().Accelerators(12901));
    StatusBar status;
    ASSERT_TRUE(status.CreateStatusBar(main));
    status.SetIndicators(
        {kIdSeparator, res::str::IndicatorCaps, res::str::IndicatorNum, res::str::IndicatorScroll});
    main.EnableDocking(kBarAlignAny);
    ControlBar bar;
    ASSERT_TRUE(bar.CreateBar(main, kStyleVisible, kBarAlignTop | kBarGripper | kBarBorderAny,
                              kIdFirstUserBar));
    bar.EnableDocking(kBarAlignAny);
    bar.SetFixedSize({180, 26});
    main.DockControlBar(bar, kIdDockBarTop);
    app.AddDocTemplate(std::make_unique<DocTemplate>(
        12900, DocTemplateClasses{[] { return std::make_unique<Document>(); },
                                  [] { return std::make_unique<ChildFrame>(); },
                                  [] { return std::make_unique<SketchView>(); }}));
    main.ShowPrompt(0);
    main.Show();
    ASSERT_NE(app.Templates().front()->OpenDocumentFile({}), nullptr);
    main.ActiveChild()->Maximize(false);
    main.UpdateControlBars();
    testing::PumpUntil([] { return false; }, 300);

    // A real key press runs the accelerator's command: Ctrl+N makes a second sketch.
    main.widget()->activateWindow();
    testing::PumpUntil([&] { return main.widget()->isActiveWindow(); });
    QProcess xdotool;
    xdotool.start("xdotool", {"key", "ctrl+n"});
    testing::PumpUntil([&] { return xdotool.state() == QProcess::NotRunning; }, 10000);
    EXPECT_TRUE(
        testing::PumpUntil([&] { return app.Templates().front()->Documents().size() == 2; }));
    main.ActiveChild()->Destroy();
    testing::PumpUntil([] { return false; }, 200);

    const qreal scale = main.widget()->devicePixelRatioF();
    const QImage shot = main.widget()->grab().toImage();
    EXPECT_EQ(shot.width(), qRound(640 * scale));
    const std::string name = "frame_at_" + std::to_string(qRound(scale * 100)) + ".png";
    shot.save(QString::fromStdString(name));

    // The view's colour shows in the middle of the child frame; the status bar reads "Ready".
    View* view = main.GetActiveView();
    ASSERT_NE(view, nullptr);
    const Point centre = main.ScreenToClient(view->WindowRect().Centre());
    EXPECT_EQ(shot.pixelColor(qRound((centre.x - 30) * scale), qRound(centre.y * scale)),
              kViewColour);
    EXPECT_EQ(status.PaneText(0), "Ready");
    EXPECT_EQ(status.WindowRect().bottom, main.WindowRect().bottom);
    EXPECT_EQ(bar.WindowRect().top, main.GetDockBar(kIdDockBarTop)->WindowRect().top);

    Dialog options(12910, &main);
    ASSERT_TRUE(options.CreateModeless());
    testing::PumpUntil([] { return false; }, 200);
    options.widget()->grab().toImage().save(
        QString::fromStdString("dialog_at_" + std::to_string(qRound(scale * 100)) + ".png"));
    options.Destroy();
    main.Destroy();
    Resources::Get().RemovePack(kPack);
}

}  // namespace
}  // namespace ui
