// A dialog container in a real X window, worked with the real mouse and wheel through xdotool:
// pages in the shape of the material selector's, captions that open and close them, the
// scroll bar's arrow, trough and the wheel, an edge between two variable bands dragged with the
// sizing cursor, one background running on under the pages' controls, and tab mode with two
// groups. Enter and Escape from a page belong to the dialog, except Enter on a focused push
// button and Escape on a focused one that never takes the default.

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include <QApplication>

#include "container_pages.h"
#include "framework/caption_button.h"
#include "framework/container_bar.h"
#include "framework/container_dialog.h"
#include "framework/wizard_dialog.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/tab_control.h"

namespace framework {
namespace {

using testing::kBumpBand;
using testing::kColoursBand;
using testing::kReflectionBand;
using testing::kTextureBand;
using testing::kTransformBand;

// Runs xdotool with the steps and keeps the event loop going while it works.
bool Xdotool(const QStringList& steps) {
    QProcess xdotool;
    xdotool.start("xdotool", steps);
    if (!xdotool.waitForStarted(5000)) {
        return false;
    }
    ui::testing::PumpUntil([&] { return xdotool.state() == QProcess::NotRunning; }, 20000);
    ui::testing::PumpUntil([] { return false; }, 200);  // the last events arrive
    return xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}

QStringList At(ui::Point p) {
    return {"mousemove", QString::number(p.x), QString::number(p.y), "sleep", "0.15"};
}

bool Click(ui::Point p) {
    return Xdotool(At(p) << "click"
                         << "1");
}

// The screen as the X server shows it, saved for a look and answered.
QImage Screenshot(const char* file) {
    QProcess import;
    import.start("import", {"-window", "root", file});
    import.waitForFinished(10000);
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

class ContainerInput : public testing::ContainerFixture {
  protected:
    void SetUp() override {
        ContainerFixture::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    }
    void ShowHost() {
        host.Show();
        ui::testing::PumpUntil([&] { return host.IsVisible(); });
        ui::testing::PumpUntil([] { return false; }, 400);
    }
    // The selector's pages: colours, a texture and the maps take the height there is.
    CZFDialogContainer& MakeSelectorPages() {
        CZFDialogContainer& c = MakeContainer();
        c.SetExclusiveExpansion(false);
        c.AddBand(kColoursBand, &AddPage(testing::kColoursPage));
        c.AddBand(kTextureBand, &AddPage(testing::kTexturePage), kBandVariableHeight);
        c.AddBand(kBumpBand, &AddPage(testing::kBumpPage), kBandVariableHeight);
        c.InsertSubBand(kBumpBand, kReflectionBand, &AddPage(testing::kReflectionPage),
                        kBandVariableHeight);
        c.AddBand(kTransformBand, &AddPage(testing::kTransformPage));
        return c;
    }
    ui::Point CaptionCentre(int band) {
        const CZFDlgExpandButton& caption = *container->GetBandRecord(band)->caption;
        const ui::Rect r = caption.WindowRect();
        return {r.left + r.Width() / 3, r.top + r.Height() / 2};
    }
};

TEST_F(ContainerInput, CaptionsOpenAndCloseAndTheBarTheWheelAndTheEdgesMoveTheBands) {
    CZFDialogContainer& c = MakeSelectorPages();
    ShowHost();
    Screenshot("container_pages.png");
    ASSERT_TRUE(c.IsScrollBarShown()) << "the pages are taller than the window";

    // The colours caption closes its band; the texture's caption moves up to its place.
    ASSERT_TRUE(Click(CaptionCentre(0)));
    EXPECT_FALSE(c.IsBandExpandedByIndex(0));
    EXPECT_FALSE(pages[0]->IsVisible());
    EXPECT_EQ(c.GetBandRecord(1)->caption->RectInParent().top, c.CaptionHeight());
    Screenshot("container_colours_closed.png");
    ASSERT_TRUE(Click(CaptionCentre(0)));
    EXPECT_TRUE(c.IsBandExpandedByIndex(0));
    EXPECT_TRUE(pages[0]->IsVisible());

    // The scroll bar's lower arrow moves one caption, its trough one window, the wheel three
    // captions a notch.
    ASSERT_TRUE(c.IsScrollBarShown());
    const ui::Rect bar = c.Child(CZFDialogContainer::kScrollBarId)->WindowRect();
    ASSERT_EQ(bar.Width(), 13);
    ASSERT_TRUE(Click({bar.left + 6, bar.bottom - 5}));
    EXPECT_EQ(c.ScrollPosition(), c.CaptionHeight());
    EXPECT_EQ(pages[0]->RectInParent().top, 0);
    ASSERT_TRUE(Click({bar.left + 6, bar.bottom - 30}));
    const int end = c.ContentHeight() - c.ClientRect().Height();
    EXPECT_EQ(c.ScrollPosition(), std::min(end, c.CaptionHeight() + c.ClientRect().Height()));
    Screenshot("container_scrolled.png");
    ASSERT_TRUE(Click({bar.left + 6, bar.top + 5}));
    const int before = c.ScrollPosition();
    const ui::Point inside = c.ClientToScreen(ui::Point{150, 200});
    ASSERT_TRUE(Xdotool(At(inside) << "click"
                                   << "4"));
    EXPECT_EQ(c.ScrollPosition(), std::max(0, before - 3 * c.CaptionHeight()));
    ASSERT_TRUE(Xdotool(At(inside) << "click"
                                   << "5"));
    EXPECT_EQ(c.ScrollPosition(),
              std::min(end, std::max(0, before - 3 * c.CaptionHeight()) + 3 * c.CaptionHeight()));

    // With the transform closed in a taller window everything is in view, and the edge
    // between the texture and the maps can be dragged. Over it the cursor is the sizing one;
    // both heights follow.
    ASSERT_TRUE(Click(CaptionCentre(3)));
    host.Resize({320, 700});
    c.Resize({320, 700});
    ui::testing::PumpUntil([] { return false; }, 300);
    ASSERT_FALSE(c.IsScrollBarShown());
    const int texture = c.GetBandRecord(1)->height;
    const int maps = c.GetBandRecord(2)->height;
    const ui::Point edge =
        c.ClientToScreen(ui::Point{200, c.GetBandRecord(2)->top - c.ScrollPosition() - 1});
    ASSERT_TRUE(Xdotool(At(edge)));
    EXPECT_EQ(pages[1]->widget()->cursor().shape(), Qt::SizeVerCursor);
    QStringList drag = At(edge) << "mousedown"
                                << "1";
    for (int step = 1; step <= 6; ++step) {
        drag << "mousemove" << QString::number(edge.x) << QString::number(edge.y + 5 * step)
             << "sleep"
             << "0.05";
    }
    drag << "mouseup"
         << "1";
    ASSERT_TRUE(Xdotool(drag));
    EXPECT_EQ(c.GetBandRecord(1)->height + c.GetBandRecord(2)->height, texture + maps)
        << "the window's height is still shared by the two";
    EXPECT_GT(c.GetBandRecord(1)->height, texture);
    EXPECT_LT(c.GetBandRecord(2)->height, maps);
    Screenshot("container_edge_dragged.png");
    ASSERT_TRUE(Xdotool(At(c.ClientToScreen(ui::Point{200, 5}))));
    EXPECT_EQ(pages[1]->widget()->cursor().shape(), Qt::ArrowCursor);

    // The sub-band chooser at the caption's right end shows the reflection map in the maps'
    // place.
    ui::SetPopupScript([](const ui::Menu& menu) { return menu.Item(1).id; });
    const ui::Rect maps_caption = c.GetBandRecord(2)->caption->WindowRect();
    ASSERT_TRUE(Click({maps_caption.right - 6, maps_caption.top + maps_caption.Height() / 2}));
    ui::SetPopupScript({});
    EXPECT_EQ(c.GetBandDialogByIndex(2), pages[3].get());
    EXPECT_TRUE(pages[3]->IsVisible());
    EXPECT_FALSE(pages[2]->IsVisible());

    // One background under everything: beside a page's controls the screen shows the
    // container's tile at the container's own coordinates.
    ui::testing::PumpUntil([] { return false; }, 300);
    const QImage screen = Screenshot("container_background.png");
    const QImage tile = ui::Resources::Get().Image(3248).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(tile.isNull());
    ASSERT_FALSE(screen.isNull());
    const qreal scale = host.widget()->devicePixelRatioF();
    int compared = 0;
    for (const ui::Window* page :
         {static_cast<ui::Window*>(pages[0].get()), static_cast<ui::Window*>(pages[3].get())}) {
        // The right part of the pages holds no control.
        const ui::Rect r = page->WindowRect();
        for (int y = r.top + 4; y < r.bottom - 4; y += 7) {
            for (int x = r.right - 14; x < r.right - 2; x += 5) {
                const ui::Point local = c.ScreenToClient(ui::Point{x, y});
                const QRgb want = tile.pixel(local.x % tile.width(), local.y % tile.height());
                const QRgb got = screen.pixel(int(x * scale), int(y * scale));
                EXPECT_EQ(QColor(got).name(), QColor(want).name()) << x << "," << y;
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 20);
}

TEST_F(ContainerInput, TabModeShowsTwoGroupsAndATabClickSwitchesItsBand) {
    CZFDialogContainer& c = MakeContainer(true);
    c.AddBand(kColoursBand, &AddPage(testing::kColoursPage));
    c.AddBand(kTextureBand, &AddPage(testing::kTexturePage));
    c.AddBand(kTransformBand, &AddPage(testing::kTransformPage), kBandVariableHeight);
    c.SetBandUserValue(kTransformBand, 2);
    c.RecalcLayout();
    ShowHost();
    auto* first = static_cast<ui::TabControl*>(c.Child(100));
    auto* second = static_cast<ui::TabControl*>(c.Child(102));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(pages[0]->IsVisible());
    EXPECT_FALSE(pages[1]->IsVisible());
    EXPECT_TRUE(pages[2]->IsVisible());
    Screenshot("container_tabs.png");

    const ui::Rect tab = first->ClientToScreen(first->TabRect(1));
    ASSERT_TRUE(Click(tab.Centre()));
    ui::testing::PumpUntil([&] { return pages[1]->IsVisible(); });
    EXPECT_TRUE(pages[1]->IsVisible());
    EXPECT_FALSE(pages[0]->IsVisible());
    EXPECT_TRUE(pages[2]->IsVisible()) << "the other group keeps its page";
    first = static_cast<ui::TabControl*>(c.Child(100));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetCurSel(), 1);
    Screenshot("container_tabs_switched.png");
}

// Options of three pages, the texture's Browse button counting its presses.
class KeysDialog : public CZFContainerDlg {
  public:
    KeysDialog() : CZFContainerDlg(CTempContainerDlg::kTemplateId, nullptr) {
        texture.Commands().On(3204, [this] { ++browsed; });
    }
    ~KeysDialog() override { Destroy(); }

    testing::Page colours{testing::kColoursPage};
    testing::Page texture{testing::kTexturePage};
    testing::Page transform{testing::kTransformPage};
    int browsed = 0;

  protected:
    void AddPages() override {
        for (auto [page, id] :
             {std::pair{&colours, kColoursBand}, std::pair{&texture, kTextureBand},
              std::pair{&transform, kTransformBand}}) {
            page->CreateChild(&Container());
            AddPage(page, id);
        }
    }
};

bool Keys(const char* keys) {
    return Xdotool({"key", "--clearmodifiers", keys});
}

// Shows the dialog with its texture page open and gives it the keyboard.
void ShowOnTexturePage(KeysDialog& dialog) {
    ASSERT_TRUE(dialog.CreateModeless());
    dialog.Show();
    ASSERT_TRUE(Xdotool({"windowfocus", "--sync", QString::number(dialog.widget()->winId())}));
    ASSERT_TRUE(ui::testing::PumpUntil([&] { return dialog.widget()->isActiveWindow(); }));
    dialog.Container().ActivateBand(&dialog.texture, true);
}

TEST_F(ContainerInput, CtrlTabSwitchesPagesEnterPressesTheFocusedButtonEscapeCancels) {
    KeysDialog dialog;
    ASSERT_TRUE(dialog.CreateModeless());
    dialog.Show();
    // Without a window manager the keyboard goes where xdotool puts it.
    ASSERT_TRUE(Xdotool({"windowfocus", "--sync", QString::number(dialog.widget()->winId())}));
    ASSERT_TRUE(ui::testing::PumpUntil([&] { return dialog.widget()->isActiveWindow(); }));
    dialog.colours.GetItem(3101)->SetFocus();
    ui::testing::PumpUntil([] { return false; }, 300);
    Screenshot("container_dialog.png");

    // Ctrl+Tab opens the next page and gives it the keyboard.
    ASSERT_TRUE(Keys("ctrl+Tab"));
    EXPECT_TRUE(dialog.texture.widget()->isAncestorOf(QApplication::focusWidget()));
    EXPECT_TRUE(dialog.Container().IsBandExpandedByIndex(1));
    Screenshot("container_dialog_second_page.png");

    // Enter on a focused push button presses it and leaves the dialog open.
    dialog.texture.GetItem(3204)->SetFocus();
    ui::testing::PumpUntil([] { return false; }, 100);
    ASSERT_TRUE(Keys("Return"));
    EXPECT_EQ(dialog.browsed, 1);
    EXPECT_EQ(dialog.Result(), 0);

    // Enter in an edit is the dialog's OK.
    dialog.texture.GetItem(3201)->SetFocus();
    ui::testing::PumpUntil([] { return false; }, 100);
    ASSERT_TRUE(Keys("Return"));
    EXPECT_EQ(dialog.Result(), ui::kIdOk);
    EXPECT_EQ(dialog.browsed, 1);

    // A page's focused push button that never takes the default keeps Escape: nothing is
    // pressed and the dialog stays; from the page's edit, Escape cancels.
    KeysDialog again;
    ShowOnTexturePage(again);
    auto* browse = qobject_cast<QPushButton*>(again.texture.ItemWidget(3204));
    ASSERT_NE(browse, nullptr);
    browse->setAutoDefault(false);
    again.texture.GetItem(3204)->SetFocus();
    ui::testing::PumpUntil([] { return false; }, 100);
    ASSERT_TRUE(Keys("Escape"));
    EXPECT_EQ(again.Result(), 0);
    EXPECT_TRUE(again.IsVisible());
    EXPECT_TRUE(again.texture.widget()->isVisible()) << "the page stays, not blanked";
    EXPECT_EQ(again.browsed, 0);
    again.texture.GetItem(3201)->SetFocus();
    ui::testing::PumpUntil([] { return false; }, 100);
    ASSERT_TRUE(Keys("Escape"));
    EXPECT_EQ(again.Result(), ui::kIdCancel);
    EXPECT_EQ(again.browsed, 0);

    // A focused button of the usual kind is its page's default while it has the focus: Escape
    // still cancels the dialog, as Cancel does, and presses nothing.
    KeysDialog third;
    ShowOnTexturePage(third);
    third.texture.GetItem(3204)->SetFocus();
    ui::testing::PumpUntil([] { return false; }, 100);
    ASSERT_TRUE(Keys("Escape"));
    EXPECT_EQ(third.Result(), ui::kIdCancel);
    EXPECT_EQ(third.browsed, 0);

    // Without a default button among the dialog's own, a page's Enter stays with the page: a
    // page has no OK of its own, and the dialog stays open.
    struct NoDefaultDialog : KeysDialog {
        bool OnInitDialog() override {
            if (auto* ok = qobject_cast<QPushButton*>(ItemWidget(ui::kIdOk))) {
                ok->setDefault(false);
            }
            return KeysDialog::OnInitDialog();
        }
    } plain;
    ShowOnTexturePage(plain);
    plain.texture.GetItem(3201)->SetFocus();
    ui::testing::PumpUntil([] { return false; }, 100);
    ASSERT_TRUE(Keys("Return"));
    EXPECT_EQ(plain.Result(), 0);
    EXPECT_TRUE(plain.IsVisible());
}

// A wizard of the three pages, the middle one switched off.
class PagesWizard : public CZFWizardDlg {
  public:
    PagesWizard() : CZFWizardDlg(nullptr) {}
    ~PagesWizard() override { Destroy(); }
    bool IsPageEnabled(ui::Window* page) override { return page != &texture; }

    testing::Page colours{testing::kColoursPage};
    testing::Page texture{testing::kTexturePage};
    testing::Page transform{testing::kTransformPage};

  protected:
    void AddPages() override {
        for (auto [page, id] :
             {std::pair{&colours, kColoursBand}, std::pair{&texture, kTextureBand},
              std::pair{&transform, kTransformBand}}) {
            page->CreateChild(&Container());
            AddPage(page, id);
        }
    }
};

TEST_F(ContainerInput, TheWizardsNextAndBackButtonsPassTheDisabledPage) {
    PagesWizard wizard;
    ASSERT_TRUE(wizard.CreateModeless());
    wizard.Show();
    ui::testing::PumpUntil([] { return false; }, 400);
    Screenshot("wizard_first.png");
    // Enter in a page's field keeps the page: the wizard's default button is Next, not OK.
    ASSERT_TRUE(Xdotool({"windowfocus", "--sync", QString::number(wizard.widget()->winId())}));
    wizard.colours.GetItem(3101)->SetFocus();
    ui::testing::PumpUntil([] { return false; }, 100);
    ASSERT_TRUE(Keys("Return"));
    EXPECT_EQ(wizard.CurrentPage(), &wizard.colours);
    EXPECT_EQ(wizard.Result(), 0);
    auto press = [&](std::uint32_t id) {
        const QWidget* button = wizard.ItemWidget(id);
        const QPoint centre = button->mapToGlobal(button->rect().center());
        return Click({centre.x(), centre.y()});
    };
    ASSERT_TRUE(press(CZFWizardDlg::kIdNext));
    EXPECT_EQ(wizard.CurrentPage(), &wizard.transform);
    EXPECT_TRUE(wizard.transform.IsVisible());
    EXPECT_FALSE(wizard.colours.IsVisible());
    EXPECT_EQ(wizard.Text(), "Transform (page 2 of 2)");
    Screenshot("wizard_last.png");
    ASSERT_TRUE(press(CZFWizardDlg::kIdBack));
    EXPECT_EQ(wizard.CurrentPage(), &wizard.colours);
    ASSERT_TRUE(press(CZFWizardDlg::kIdFinish));
    EXPECT_EQ(wizard.Result(), ui::kIdOk);
}

TEST_F(ContainerInput, TheDockedBarsBorderDraggedWithTheMouseSetsTheWidthItKeeps) {
    ui::FrameWindow frame;
    ASSERT_TRUE(frame.CreateFrame({40, 40, 940, 740}, "frame", nullptr, 0));
    frame.EnableDocking(ui::kBarAlignAny);
    CZFDlgContBar bar;
    ASSERT_TRUE(bar.Create(frame, 2089, ui::kBarAlignLeft, ui::kStyleChild | ui::kStyleVisible,
                           ui::kIdFirstUserBar));
    ASSERT_TRUE(frame.DockControlBar(bar, ui::kIdDockBarLeft));
    auto colours = testing::MakePage(testing::kColoursPage, *bar.Inner());
    ASSERT_TRUE(bar.AddBand(kColoursBand, colours.get()));
    frame.Show();
    ui::testing::PumpUntil([&] { return frame.IsVisible(); });
    ui::testing::PumpUntil([] { return false; }, 400);
    const int before = bar.WindowRect().Width();
    EXPECT_EQ(before, bar.Inner()->GetPreferredWidth(true) + CZFDlgContBar::kSizingBorder);
    EXPECT_EQ(bar.Inner()->WindowRect().right + CZFDlgContBar::kSizingBorder,
              bar.WindowRect().right)
        << "the border lies beside the container";

    const ui::Rect edge = bar.WindowRect();
    const ui::Point grip{edge.right - CZFDlgContBar::kSizingBorder / 2, edge.top + 60};
    ASSERT_TRUE(Xdotool(At(grip)));
    EXPECT_EQ(bar.widget()->cursor().shape(), Qt::SizeHorCursor);
    const QStringList wider = {"mousedown",
                               "1",
                               "mousemove",
                               QString::number(grip.x + 40),
                               QString::number(grip.y),
                               "sleep",
                               "0.1",
                               "mousemove",
                               QString::number(grip.x + 80),
                               QString::number(grip.y),
                               "sleep",
                               "0.1",
                               "mouseup",
                               "1"};
    ASSERT_TRUE(Xdotool(wider));
    Screenshot("zenor_container_bar_wider.png");
    EXPECT_EQ(bar.WindowRect().Width(), before + 80);
    EXPECT_EQ(bar.Inner()->WindowRect().Width(), before + 80 - CZFDlgContBar::kSizingBorder);

    // Never narrower than the least width, and the width stays after a new layout.
    const ui::Point now{bar.WindowRect().right - CZFDlgContBar::kSizingBorder / 2, grip.y};
    ASSERT_TRUE(Xdotool(At(now) << "mousedown"
                                << "1"
                                << "mousemove" << QString::number(bar.WindowRect().left + 5)
                                << QString::number(now.y) << "sleep"
                                << "0.1"
                                << "mouseup"
                                << "1"));
    EXPECT_EQ(bar.WindowRect().Width(), CZFDlgContBar::kMinimumWidth);
    frame.RecalcLayout();
    EXPECT_EQ(bar.WindowRect().Width(), CZFDlgContBar::kMinimumWidth);
    bar.RemoveBand(colours.get());
    bar.Destroy();
    frame.Destroy();
}

}  // namespace
}  // namespace framework
