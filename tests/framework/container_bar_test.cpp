// The docked container bar: it hides with its last band and comes back at the container's
// width, makes one update of notices that come in quick succession, and deletes only what it
// was handed.

#include <gtest/gtest.h>

#include "container_pages.h"
#include "framework/container_bar.h"
#include "framework/toolbar_manager.h"
#include "platform/ui/frame_window.h"

namespace framework {
namespace {

using testing::ContainerFixture;
using testing::kColoursBand;
using testing::kTextureBand;

class CountingBar : public CZFDlgContBar {
  public:
    int updates = 0;

  protected:
    void OnTimer(std::uint32_t id) override {
        updates += id == kUpdateTimer ? 1 : 0;
        CZFDlgContBar::OnTimer(id);
    }
};

// Counts its deletions.
struct Counted : ui::Window {
    explicit Counted(int* gone) : gone(gone) {}
    ~Counted() override { ++*gone; }
    int* gone;
};

class ContainerBar : public ContainerFixture {
  protected:
    void SetUp() override {
        ContainerFixture::SetUp();
        ASSERT_TRUE(frame.CreateFrame({0, 0, 900, 700}, "frame", nullptr, 0));
        frame.EnableDocking(ui::kBarAlignAny);
        ASSERT_TRUE(bar.Create(frame, 2089, ui::kBarAlignLeft, ui::kStyleChild | ui::kStyleVisible,
                               ui::kIdFirstUserBar));
        ASSERT_TRUE(frame.DockControlBar(bar, ui::kIdDockBarLeft));
        frame.Show();
        frame.RecalcLayout();
    }
    void TearDown() override {
        bar.Destroy();
        frame.Destroy();
        ContainerFixture::TearDown();
    }
    bool BarShown() { return bar.widget()->isVisibleTo(frame.widget()); }

    ui::FrameWindow frame;
    CountingBar bar;
};

TEST_F(ContainerBar, HidesWithItsLastBandAndComesBackAtTheContainersWidth) {
    CZFDialogContainerIF& c = bar;
    EXPECT_EQ(c.GetContainerWnd(), bar.Inner());
    EXPECT_EQ(bar.CalcFixedLayout(false, false), (ui::Size{0, 200})) << "no band, no width yet";
    auto colours = testing::MakePage(testing::kColoursPage, *bar.Inner());
    ASSERT_TRUE(c.AddBand(kColoursBand, colours.get()));
    EXPECT_TRUE(BarShown());
    EXPECT_EQ(bar.CalcFixedLayout(false, false),
              (ui::Size{bar.Inner()->GetPreferredWidth(true) + CZFDlgContBar::kSizingBorder, 200}));
    EXPECT_GE(bar.CalcFixedLayout(false, false).width, 240);
    EXPECT_EQ(bar.CalcFixedLayout(true, false).height, 32767);

    ASSERT_TRUE(c.RemoveBand(colours.get()));
    EXPECT_FALSE(BarShown());
    EXPECT_FALSE(c.RemoveBand(nullptr));

    // A narrow page brings it back at 30 pixels at least.
    auto narrow = std::make_unique<ui::Window>();
    narrow->Create(bar.Inner(), {0, 0, 12, 40});
    ASSERT_TRUE(c.AddBand(kTextureBand, narrow.get()));
    EXPECT_TRUE(BarShown());
    EXPECT_EQ(bar.CalcFixedLayout(false, false).width,
              std::max(CZFDlgContBar::kMinimumWidth,
                       bar.Inner()->GetPreferredWidth(true) + CZFDlgContBar::kSizingBorder));
    bar.SetCollapseWhenEmpty(true);
    c.RemoveBand(narrow.get());
    EXPECT_EQ(bar.CalcFixedLayout(false, false).width, 0);
}

TEST_F(ContainerBar, ABarTheToolBarManagerSwitchedOffNeverShows) {
    CZFToolBarManager manager;
    manager.SetBarVisible(kContainerBarId, false);
    bar.SetToolBarManagerId(kContainerBarId, &manager);
    bar.Hide();
    auto colours = testing::MakePage(testing::kColoursPage, *bar.Inner());
    ASSERT_TRUE(bar.AddBand(kColoursBand, colours.get()));
    ui::testing::PumpUntil([] { return false; }, 150);
    EXPECT_FALSE(BarShown());
    manager.SetBarVisible(kContainerBarId, true);
    bar.UpdateVisibility(false);
    EXPECT_TRUE(BarShown());
    bar.RemoveBand(colours.get());
}

TEST_F(ContainerBar, NoticesWithin75MillisecondsMakeOneUpdate) {
    auto colours = testing::MakePage(testing::kColoursPage, *bar.Inner());
    bar.AddBand(kColoursBand, colours.get());
    ui::testing::PumpUntil([] { return false; }, 200);
    bar.updates = 0;
    bar.Send(SizeChangedMessage());
    ui::testing::PumpUntil([] { return false; }, 30);
    bar.Send(LayoutEnabledMessage());
    ui::testing::PumpUntil([] { return false; }, 250);
    EXPECT_EQ(bar.updates, 1);
    bar.RemoveBand(colours.get());
}

TEST_F(ContainerBar, DeletesLaterOnlyWhatItWasHanded) {
    int gone = 0;
    auto handed = std::make_unique<Counted>(&gone);
    Counted stranger(&gone);
    bar.DeleteLater(std::move(handed));
    EXPECT_EQ(gone, 0) << "not at once";
    bar.Post(ui::kUserMessage + 150, 0, reinterpret_cast<ui::LParam>(&stranger));
    Settle();
    EXPECT_EQ(gone, 1) << "the handed object, not the one named in the message";
}

}  // namespace
}  // namespace framework
