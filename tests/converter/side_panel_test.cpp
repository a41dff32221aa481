// The side panel of the main frame: two stacked windows at most, below an optional top window,
// or one full dialog that hides them.

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include "converter/application/side_panel.h"
#include "framework/caption_button.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/ui_test_app.h"
#include "resources/ids.h"

namespace converter {
namespace {

std::unique_ptr<ui::Window> Child(ui::Window& parent, int height = 40) {
    auto window = std::make_unique<ui::Window>();
    window->Create(&parent, {0, 0, 50, height});
    return window;
}

TEST(SidePanel, StacksTwoWindowsBelowTheTopAndGivesWayToAFullDialog) {
    ui::testing::App();
    ui::FrameWindow frame;
    ASSERT_TRUE(frame.CreateFrame({0, 0, 800, 600}, "frame", nullptr, 0));
    CNoContainer panel;
    ASSERT_TRUE(
        panel.CreateBar(frame, ui::kStyleChild | ui::kStyleVisible, ui::kBarAlignRight, 2090));
    panel.Resize({284, 400});

    auto first = Child(frame);
    ui::Window* firstRaw = first.get();
    ASSERT_TRUE(panel.AddBandAtFront(1, std::move(first)));
    EXPECT_EQ(firstRaw->Parent(), &panel);
    EXPECT_EQ(firstRaw->RectInParent().Height(), 400) << "alone, it fills the panel";

    auto top = Child(panel, 100);
    panel.SetTopWindow(top.get());
    auto second = Child(frame);
    ui::Window* secondRaw = second.get();
    ASSERT_TRUE(panel.AddBandAtFront(2, std::move(second)));
    EXPECT_EQ(firstRaw->RectInParent().top, 100);
    EXPECT_EQ(firstRaw->RectInParent().Height(), 150);
    EXPECT_EQ(secondRaw->RectInParent().top, 250);

    auto third = Child(frame);
    EXPECT_FALSE(panel.AddBandAtFront(3, std::move(third)));
    ASSERT_NE(third, nullptr) << "a refused window stays with its caller";
    EXPECT_EQ(third->Parent(), &frame);

    panel.SetFullDialog(Child(frame, 30));
    EXPECT_FALSE(firstRaw->widget()->isVisibleTo(panel.widget()));
    EXPECT_EQ(panel.FullDialog()->RectInParent().Height(), panel.ClientRect().Height());
    panel.SetFullDialog(nullptr);
    EXPECT_TRUE(firstRaw->widget()->isVisibleTo(panel.widget()));
    EXPECT_TRUE(secondRaw->widget()->isVisibleTo(panel.widget()));
    panel.SetTopWindow(nullptr);
    panel.Destroy();
    frame.Destroy();
}

// A window that counts how often it is deleted.
class CountedDialog : public ui::Window {
  public:
    explicit CountedDialog(int& deleted) : deleted_(deleted) {}
    ~CountedDialog() override { ++deleted_; }

  private:
    int& deleted_;
};

TEST(SidePanel, ThePanelIsTheOneOwnerOfItsToolDialogs) {
    ui::testing::App();
    ui::FrameWindow frame;
    ASSERT_TRUE(frame.CreateFrame({0, 0, 800, 600}, "frame", nullptr, 0));
    int deleted = 0;
    ui::WindowRef second;
    {
        CNoContainer panel;
        ASSERT_TRUE(
            panel.CreateBar(frame, ui::kStyleChild | ui::kStyleVisible, ui::kBarAlignRight, 2090));
        const auto make = [&] {
            auto dialog = std::make_unique<CountedDialog>(deleted);
            dialog->Create(&frame, {0, 0, 50, 30});
            return dialog;
        };
        const ui::WindowRef first = panel.SetFullDialog(make());
        ASSERT_TRUE(first);
        EXPECT_EQ(first.get(), panel.FullDialog());
        // Another dialog takes its place: the first goes, once, and its references read null.
        second = panel.SetFullDialog(make());
        EXPECT_EQ(deleted, 1);
        EXPECT_FALSE(first);
        ASSERT_TRUE(second);
        // Closing: the dialog goes, and closing again finds nothing to delete.
        EXPECT_FALSE(panel.SetFullDialog(nullptr));
        EXPECT_EQ(deleted, 2);
        EXPECT_FALSE(second);
        panel.SetFullDialog(nullptr);
        EXPECT_EQ(deleted, 2);
        // The dialog open when the panel goes goes with it.
        second = panel.SetFullDialog(make());
        panel.Destroy();
        EXPECT_FALSE(second);
    }
    EXPECT_EQ(deleted, 3);
    frame.Destroy();
}

TEST(SidePanel, IsADialogContainerWhoseBandsShowWithTheirCaptions) {
    ui::testing::App();
    ui::FrameWindow frame;
    ASSERT_TRUE(frame.CreateFrame({0, 0, 800, 600}, "frame", nullptr, 0));
    CNoContainer panel;
    ASSERT_TRUE(
        panel.CreateBar(frame, ui::kStyleChild | ui::kStyleVisible, ui::kBarAlignRight, 2090));
    panel.Resize({284, 400});
    frame.Show();
    framework::CZFDialogContainerIF& container = panel;
    auto top = Child(panel, 60);
    panel.SetTopWindow(top.get());

    // A dialog put in through the interface stands below the top window, under its caption.
    auto dialog = Child(frame, 120);
    const framework::BandId id = res::str::AppTitle;
    ASSERT_TRUE(container.AddBand(id, dialog.get()));
    EXPECT_EQ(container.GetBandCount(), 1);
    EXPECT_EQ(container.GetBandIdOfDialog(dialog.get()), id);
    framework::CZFDialogContainer& bands = panel.Bands();
    EXPECT_EQ(container.GetContainerWnd(), &bands);
    EXPECT_EQ(bands.RectInParent(), (ui::Rect{0, 60, 284, 400}));
    const framework::CZFDlgExpandButton& caption = *bands.GetBandRecord(0)->caption;
    EXPECT_TRUE(caption.IsVisible());
    EXPECT_EQ(caption.Title(), "Zenor Renderer");
    EXPECT_EQ(caption.RectInParent(), (ui::Rect{0, 0, 284, bands.CaptionHeight()}));
    EXPECT_EQ(dialog->Parent(), &bands);
    EXPECT_TRUE(dialog->IsVisible());
    EXPECT_EQ(dialog->RectInParent().top, bands.CaptionHeight());

    // Hiding the band by its id hides dialog and caption; showing it brings both back.
    ASSERT_TRUE(container.SetBandVisibleById(id, false));
    EXPECT_FALSE(dialog->IsVisible());
    EXPECT_FALSE(caption.IsVisible());
    EXPECT_FALSE(container.IsBandOpen(dialog.get(), true));
    ASSERT_TRUE(container.SetBandVisibleById(id, true));
    EXPECT_TRUE(dialog->IsVisible());
    EXPECT_TRUE(caption.IsVisible());
    EXPECT_TRUE(container.IsBandPresentById(id));

    // A full dialog hides the bands too; without bands the container takes no room.
    panel.SetFullDialog(Child(frame, 30));
    EXPECT_FALSE(bands.widget()->isVisibleTo(panel.widget()));
    panel.SetFullDialog(nullptr);
    EXPECT_TRUE(bands.widget()->isVisibleTo(panel.widget()));
    ASSERT_TRUE(container.RemoveBand(dialog.get()));
    EXPECT_FALSE(bands.widget()->isVisibleTo(panel.widget()));
    panel.SetTopWindow(nullptr);
    panel.Destroy();
    frame.Destroy();
}

}  // namespace
}  // namespace converter
