// The main frame's selector container in the test application: the docked container bar and
// the selector bar above it, layouts that show and hide bands, bands floated into frames of
// their own, the state kept in the toolbar configuration, and the caption fonts of containers.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <cmath>
#include <fstream>
#include <iterator>

#include "framework/band_record.h"
#include "framework/caption_button.h"
#include "framework/caption_fonts.h"
#include "framework/container_bar.h"
#include "framework/dialog_container_messages.h"
#include "framework/float_frame.h"
#include "framework/main_frame.h"
#include "framework/selector_bar.h"
#include "framework/toolbar_config.h"
#include "framework/toolbar_manager.h"
#include "persistence/resource_settings.h"
#include "platform/ui/screen.h"
#include "selector_frame.h"

namespace framework {
namespace {

using testing::kColoursBand;
using testing::kTextureBand;
using testing::kTransformBand;

using testing::SelectorFrame;

class Selector : public testing::SelectorFixture {
  protected:
    bool Shown(ui::Window& w) { return w.widget()->isVisibleTo(frame.widget()); }
    std::vector<std::string> TabTexts() {
        std::vector<std::string> texts;
        for (int i = 0; i < Tabs().TabCount(); ++i) {
            texts.push_back(Tabs().TabText(i));
        }
        return texts;
    }
    int Check(ui::CommandId id) {
        ui::CommandUI item(id);
        frame.Commands().Update(item);
        return item.check;
    }
};

TEST_F(Selector, TheDockedBarAndItsTabsFollowTheBands) {
    ASSERT_NE(Multi().GetWindow(), nullptr);
    EXPECT_EQ(frame.Send(GetExplorerDropInterfaceMessage()),
              reinterpret_cast<ui::LResult>(static_cast<CZFDialogContainerCallback*>(&Multi())));
    EXPECT_EQ(Multi().LayoutSetting(), 2);
    EXPECT_EQ(Multi().DisplayMode(), 0);
    frame.OnEasyModeChanged(true);
    EXPECT_EQ(Multi().DisplayMode(), 1);
    frame.SetEasyModeBars(true);
    EXPECT_EQ(Multi().DisplayMode(), 0);
    EXPECT_TRUE(Shown(Bar()));
    EXPECT_EQ(Bar().CalcFixedLayout(false, false).height, 200);
    EXPECT_GE(Bar().CalcFixedLayout(false, false).width, CZFDlgContBar::kMinimumWidth);
    EXPECT_EQ(TabTexts(), (std::vector<std::string>{"Colours", "Texture", "Transform"}));

    // A tab opens its band; the others close (exclusive expansion).
    ASSERT_TRUE(Tabs().SelectTab(1));
    EXPECT_TRUE(Bar().IsBandOpenById(kTextureBand, false));
    EXPECT_FALSE(Bar().IsBandOpenById(kColoursBand, false));
    EXPECT_EQ(Tabs().CurrentTab(), 1);

    // The last band gone, the bar hides; a band back, it shows at the container's width.
    for (auto& page : frame.pages) {
        Bar().RemoveBand(page.get());
    }
    EXPECT_FALSE(Shown(Bar()));
    Multi().UpdateContainerBar();
    EXPECT_EQ(Tabs().TabCount(), 0);
    Bar().AddBand(kColoursBand, frame.pages[0].get());
    EXPECT_TRUE(Shown(Bar()));
    EXPECT_EQ(Bar().CalcFixedLayout(false, false).width,
              std::max(CZFDlgContBar::kMinimumWidth,
                       Bar().Inner()->GetPreferredWidth(true) + CZFDlgContBar::kSizingBorder));
}

TEST_F(Selector, TheDockedContainersOperationsPassThroughAndSuspendTheTabs) {
    EXPECT_EQ(Multi().GetBandCount(), 3);
    EXPECT_EQ(Multi().GetLayoutStateSize(), Bar().GetLayoutStateSize());
    EXPECT_EQ(Multi().GetPreferredWidth(true), Bar().GetPreferredWidth(true));
    Multi().EnableLayout(false);
    Bar().RemoveBand(frame.pages[0].get());
    EXPECT_EQ(Tabs().TabCount(), 3) << "no tabs are made while the layout is suspended";
    Multi().EnableLayout(true);
    EXPECT_EQ(TabTexts(), (std::vector<std::string>{"Texture", "Transform"}));
}

TEST_F(Selector, ContextHelpOverABandsCaptionIsTheBandsHelp) {
    const CZFDlgExpandButton& caption = *Bar().Inner()->GetBandRecord(1)->caption;
    frame.ContextHelp(caption.WindowRect().Centre());
    ASSERT_EQ(app.help.size(), 1u);
    EXPECT_EQ(app.help[0].command, CZFWinAppImpl::kHelpContext);
    EXPECT_EQ(app.help[0].context, kTextureBand);
}

TEST_F(Selector, BarCommandsShowAndHideTheSelectorAndTheDockedBar) {
    struct Case {
        std::uint32_t id;
        ui::Window* bar;
    };
    for (const Case& c : {Case{kSelectorBarId, &Tabs()}, Case{kContainerBarId, &Bar()}}) {
        SCOPED_TRACE(c.id);
        ui::CommandUI item(c.id);
        frame.OnUpdateControlBarMenu(item);
        EXPECT_EQ(item.check, 1);
        frame.ToggleControlBar(c.id);
        EXPECT_FALSE(Shown(*c.bar));
        frame.OnUpdateControlBarMenu(item);
        EXPECT_EQ(item.check, 0);
        EXPECT_TRUE(item.enabled);
        frame.ShowControlBar(c.id, true);
        EXPECT_TRUE(Shown(*c.bar));
    }
}

TEST_F(Selector, EachLayoutRemembersWhichBandsItShows) {
    const ui::CommandId hideTexture = CZFMainFrame::kFirstBandStyleCommand + 1;
    EXPECT_EQ(Check(hideTexture), 1);
    frame.Commands().Run(hideTexture);
    EXPECT_EQ(Check(hideTexture), 0);
    EXPECT_FALSE(Bar().IsBandOpenById(kTextureBand, true));
    EXPECT_EQ(TabTexts(), (std::vector<std::string>{"Colours", "Transform"}));
    EXPECT_EQ(Check(CZFMainFrame::kLastBandStyleCommand), 0) << "no band of that index";

    Multi().SwitchLayout(2);
    EXPECT_EQ(Check(hideTexture), 0) << "a new layout starts as the bands stand";
    frame.Commands().Run(hideTexture);
    EXPECT_TRUE(Bar().IsBandOpenById(kTextureBand, true));
    Multi().SwitchLayout(1);
    EXPECT_FALSE(Bar().IsBandOpenById(kTextureBand, true));

    // Big-endian: version 1, 8, then per layout its mask, count and {band, shown} pairs.
    const std::vector<std::uint8_t> expected = {
        0, 0, 0, 1, 0, 0, 0, 8,                                 // header
        0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0x0F, 0xA2, 0, 0, 0, 0,   // layout 1
        0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0x0F, 0xA2, 0, 0, 0, 1};  // layout 2
    EXPECT_EQ(Multi().WriteArrangement(), expected);

    // Blocks that are not arrangements change nothing.
    const std::vector<std::uint8_t> otherVersion = {0, 0, 0, 2, 0, 0, 0, 8};
    const std::vector<std::uint8_t> otherSecond = {0, 0, 0, 1, 0, 0, 0, 9};
    const std::vector<std::uint8_t> countTooLarge = {0, 0, 0, 1, 0, 0, 0, 8, 0, 0, 0, 1,
                                                     0, 0, 0, 9, 0, 0, 0, 1, 0, 0, 0, 1};
    for (const auto& bad :
         {std::vector<std::uint8_t>{0, 0, 0, 1}, otherVersion, otherSecond, countTooLarge}) {
        EXPECT_FALSE(Multi().ReadArrangement(bad));
    }
    EXPECT_EQ(Multi().WriteArrangement(), expected);
}

TEST_F(Selector, TheStateTravelsThroughTheToolbarConfiguration) {
    Multi().ApplyBandStyleByIndex(2);
    Tabs().SelectTab(1);
    const std::vector<std::uint8_t> arrangement = Multi().WriteArrangement();
    const std::filesystem::path file = temp.path() / "bars.tbc";
    {
        CZFToolBarManager writer;
        Multi().RegisterUserChunks(writer);
        Multi().RegisterUserChunks(writer);  // once only
        ASSERT_TRUE(writer.SaveConfigFile(file));
        Multi().Destroy();  // lets go of the writer
    }
    CZFToolBarManager reader;
    ASSERT_TRUE(reader.LoadConfigFile(file));
    // The frame registers before its bands stand; what waited is applied once they do.
    SelectorFrame second;
    second.SelectorContainer().RegisterUserChunks(reader);
    ASSERT_TRUE(second.CreateFrame({20, 20, 900, 700}, "Second"));
    second.SelectorContainer().ApplyStoredChunks();
    EXPECT_EQ(second.SelectorContainer().WriteArrangement(), arrangement);
    CZFDlgContBar& bar = *second.SelectorContainer().ContainerBar();
    EXPECT_FALSE(bar.IsBandOpenById(kTransformBand, true)) << "hidden as the file says";
    EXPECT_TRUE(bar.IsBandOpenById(kTextureBand, false)) << "the band the selector showed";
    second.SelectorContainer().Destroy();
    second.Destroy();
}

TEST_F(Selector, SavingTheBarConfigurationTakesTheSelectorsStateFromTheFrame) {
    Multi().ApplyBandStyleByIndex(2);
    std::vector<std::uint8_t> state;
    ASSERT_TRUE(Multi().SaveLayout(state));
    CZFToolBarManager& manager = ZFGetToolBarManager();
    frame.usesManager = true;
    manager.SetParentWindow(&frame);
    const std::filesystem::path file = temp.path() / "bars.tbc";
    const bool saved = manager.SaveConfigFile(file);
    manager.SetParentWindow(nullptr);
    frame.usesManager = false;
    ASSERT_TRUE(saved);
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    std::vector<std::uint8_t> userBlock;
    for (const auto& [tag, block] : ParseTbc(bytes).blocks) {
        if (tag == kTbcUserBlock) {
            userBlock = block;
        }
    }
    EXPECT_EQ(userBlock, state);
}

TEST_F(Selector, ABandFloatsInAFrameThatItsCommandShowsAndHides) {
    const ui::Point at = frame.ClientToScreen(ui::Point{450, 300});
    ASSERT_TRUE(Multi().FloatDockedBand(kTextureBand, at));
    ASSERT_EQ(Multi().DialogCount(), 1);
    auto* floating = dynamic_cast<CZFDlgContFloatFrame*>(Multi().GetDialog(0));
    ASSERT_NE(floating, nullptr);
    EXPECT_EQ(floating->FindContainerOf(kTextureBand), &floating->Container());
    EXPECT_EQ(Bar().Inner()->FindBandIndexById(kTextureBand), -1);
    EXPECT_EQ(TabTexts(), (std::vector<std::string>{"Colours", "Transform"}));
    EXPECT_EQ(floating->Title(), "Texture");
    EXPECT_TRUE(floating->IsVisible());
    const ui::Rect placed = floating->WindowRect();
    EXPECT_LT(placed.left, at.x);
    EXPECT_GT(placed.right, at.x);
    EXPECT_LE(placed.top, at.y);

    const ui::CommandId toggle = CZFMainFrame::kFirstFloaterCommand;
    EXPECT_EQ(Check(toggle), 1);
    frame.Commands().Run(toggle);
    EXPECT_FALSE(floating->IsVisible());
    EXPECT_EQ(Check(toggle), 0);
    frame.Commands().Run(toggle);
    EXPECT_TRUE(floating->IsVisible());

    // The frame hides and forgets its title once its last band has gone.
    floating->Container().RemoveBand(frame.pages[1].get());
    ui::testing::PumpUntil([&] { return !floating->IsVisible(); }, 500);
    EXPECT_FALSE(floating->IsVisible());
    EXPECT_EQ(floating->Title(), "");

    // A frame asked for beyond the screen's edge stays inside its work area.
    const ui::Rect work = ui::WorkAreaNearest(at);
    CZFDlgContFloatFrame* edge = Multi().CreateFloatFrame(
        {work.right - 50, work.bottom - 20, work.right + 150, work.bottom + 80});
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->WindowRect().Intersect(work), edge->WindowRect());

    // The last docked band never floats away, nor a band without a dialog yet.
    Bar().RemoveBand(frame.pages[2].get());
    EXPECT_FALSE(Multi().FloatDockedBand(kColoursBand, at));
    EXPECT_FALSE(Multi().FloatDockedBand(kTransformBand, at));
}

TEST_F(Selector, ADockedPageItsBandMadeFloatsAlive) {
    struct PageFactory : CZFBandDialogFactory {
        std::unique_ptr<ui::Window> CreateBandDialog(ui::Window*,
                                                     CZFDialogContainerIF& c) override {
            return testing::MakePage(testing::kTransformPage, *c.GetContainerWnd());
        }
    };
    ASSERT_TRUE(Bar().RemoveBand(frame.pages[2].get()));
    ASSERT_TRUE(Bar().AddBand(std::make_unique<PageFactory>(), kTransformBand, nullptr, 0, 0));
    Bar().Inner()->ExpandBandByIndex(2, true);
    ui::Window* made = Bar().Inner()->GetBandDialogByIndex(2);
    ASSERT_NE(made, nullptr);
    const QPointer<QWidget> page = made->widget();

    // Dragged off the selector, the band takes the page its factory made along.
    ASSERT_TRUE(Multi().FloatDockedBand(kTransformBand, frame.ClientToScreen(ui::Point{450, 300})));
    ASSERT_FALSE(page.isNull()) << "the page went with the docked band's record";
    auto* floating = dynamic_cast<CZFDlgContFloatFrame*>(Multi().GetDialog(0));
    ASSERT_NE(floating, nullptr);
    EXPECT_EQ(floating->Container().GetBandDialogByIndex(0), made);
    EXPECT_TRUE(floating->Container().IsBandExpandedByIndex(0));
    EXPECT_EQ(Bar().Inner()->FindBandIndexById(kTransformBand), -1);
    EXPECT_EQ(TabTexts(), (std::vector<std::string>{"Colours", "Texture"}));
}

TEST_F(Selector, AFloatingFramesStateBringsBackItsTitlePlaceAndPage) {
    EXPECT_EQ(ZFFloatFrameState{}.shownPage, 0) << "all zero until filled";
    const ui::Point at = frame.ClientToScreen(ui::Point{450, 300});
    ASSERT_TRUE(Multi().FloatDockedBand(kTextureBand, at));
    auto* floating = dynamic_cast<CZFDlgContFloatFrame*>(Multi().GetDialog(0));
    ASSERT_NE(floating, nullptr);
    ASSERT_TRUE(Bar().RemoveBand(frame.pages[2].get()));
    ASSERT_TRUE(floating->SecondContainer().AddBand(kTransformBand, frame.pages[2].get()));
    EXPECT_FALSE(floating->SelectPage(1)) << "no such page";
    floating->PlaceBelowOwner();
    ASSERT_TRUE(floating->SelectPage(0));
    const ZFFloatFrameState state = floating->SaveState();
    EXPECT_EQ(state.title, "Texture");
    EXPECT_EQ(state.rect, floating->WindowRect());
    EXPECT_EQ(state.firstBandId, kTextureBand);
    EXPECT_EQ(state.firstBandCount, 1);
    EXPECT_EQ(state.secondBandCount, 1);
    EXPECT_EQ(state.shownPage, 0);
    EXPECT_TRUE(state.visible && state.pageShown && state.enabled);

    floating->SetTitle("moved");
    floating->Move(ui::Rect::FromSize(state.rect.TopLeft() + ui::Point{40, 30}, {80, 60}));
    floating->ShowFloater(false);
    EXPECT_EQ(floating->ShownPage(), -1) << "the page below went with the frame";
    floating->RestoreState(state);
    EXPECT_EQ(floating->Title(), "Texture");
    EXPECT_EQ(floating->WindowRect(), state.rect);
    EXPECT_TRUE(floating->IsVisible());
    EXPECT_EQ(floating->ShownPage(), 0);
    EXPECT_EQ(floating->SecondFrame()->WindowRect().top,
              state.rect.bottom + 2 * CZFDlgContFloatFrmBase::kMargin);
    floating->SecondContainer().RemoveBand(frame.pages[2].get());
}

TEST_F(Selector, APageLentByAnotherWindowGoesBackWhereItCameFrom) {
    struct PageFactory : CZFBandDialogFactory {
        std::unique_ptr<ui::Window> CreateBandDialog(ui::Window*,
                                                     CZFDialogContainerIF& c) override {
            return testing::MakePage(testing::kTransformPage, *c.GetContainerWnd());
        }
    };
    CZFDialogContainer& other = MakeContainer();
    other.AddBand(kColoursBand, &AddPage(testing::kColoursPage));
    other.AddBand(std::make_unique<PageFactory>(), kTransformBand, nullptr, 0, 0);
    other.ExpandBandByIndex(1, true);
    std::vector<BandRecord> taken;
    other.TakeAllBands(taken);
    ASSERT_EQ(taken.size(), 2u);
    for (BandRecord& band : taken) {
        TornOffBand torn;
        torn.pointer = frame.ClientToScreen(ui::Point{500, 300});
        torn.formerScreenRect = {0, 0, 240, 120};
        torn.band = std::make_unique<BandRecord>(std::move(band));
        Multi().OnBandTornOff(other, std::move(torn));
    }
    EXPECT_EQ(other.FindBandIndexById(kColoursBand), 0) << "its page lives with its lender";
    ASSERT_EQ(Multi().DialogCount(), 1) << "the band that owns its page floats";
    auto* floating = dynamic_cast<CZFDlgContFloatFrame*>(Multi().GetDialog(0));
    EXPECT_EQ(floating->FindContainerOf(kTransformBand), &floating->Container());
}

TEST_F(Selector, WithoutCapability287BandsStayDocked) {
    SelectorFrame second;
    app.features.clear();
    ASSERT_TRUE(second.CreateFrame({20, 20, 900, 700}, "Second"));
    EXPECT_FALSE(second.SelectorContainer().FloatDockedBand(kTextureBand, {400, 300}));
    EXPECT_EQ(second.SelectorContainer().DialogCount(), 0);
    second.Destroy();
}

TEST_F(Selector, AHeldTabRefusesTheCloseUntilTheProgramLosesTheFocus) {
    Multi().BeginTracking(kColoursBand, {10, 10});
    frame.widget()->close();
    Settle();
    EXPECT_TRUE(frame.Exists()) << "no close while a tab is dragged";
    frame.Deactivate();
    EXPECT_EQ(Multi().Tracking(), nullptr);
}

TEST_F(Selector, ManyMovesWithin100MillisecondsRefreshTheBarsOnce) {
    ui::testing::PumpUntil([] { return false; }, 200);
    frame.refreshes = 0;
    for (int i = 0; i < 5; ++i) {
        frame.Move({10 + i, 10, 910 + i, 710});
        ui::testing::PumpUntil([] { return false; }, 10);
    }
    ui::testing::PumpUntil([] { return false; }, 300);
    EXPECT_EQ(frame.refreshes, 1);
}

TEST_F(Selector, WithoutTheSelectorNobodyTakesTornBands) {
    SelectorFrame plain;
    plain.wantSelector = false;
    ASSERT_TRUE(plain.CreateFrame({20, 20, 900, 700}, "Plain"));
    EXPECT_EQ(plain.Send(GetExplorerDropInterfaceMessage()), 0);
    EXPECT_EQ(plain.GetSelectorContainer(), nullptr);
    plain.ShowControlBar(kSelectorBarId, true);  // no bar: nothing
    plain.Destroy();
}

// The caption fonts come from the language's strings, the first set that is complete.
TEST(CaptionFonts, TheFirstCompleteSetOfStringsMakesTheFonts) {
    struct Case {
        const char* name;
        std::map<std::uint32_t, std::string> strings;
        int captionPoints, smallPoints, captionWeight;  // 0 points: the 12-pixel fallback
        ui::Point offset;
    };
    const std::vector<Case> cases = {
        {"own fonts and offset",
         {{2193, "Serif"}, {2192, "12,600"}, {2196, "Serif"}, {2195, "9,300"}, {2198, "4,2"}},
         12,
         9,
         600,
         {4, 2}},
        {"own fonts, offset kept",
         {{2193, "Serif"}, {2192, "12,600"}, {2196, "Serif"}, {2195, "9,300"}, {2198, "4"}},
         12,
         9,
         600,
         {7, 7}},
        {"no small font: it comes from 2124 and 2125",
         {{2193, "Serif"}, {2192, "12,600"}, {2124, "Sans"}, {2125, "9;3;1"}},
         12,
         8,
         600,
         {3, 1}},
        {"only 2124 and 2125", {{2124, "Sans"}, {2125, "9;3;1"}}, 9, 8, 700, {3, 1}},
        {"a negative size", {{2124, "Sans"}, {2125, "-9"}}, 9, 8, 700, {7, 7}},
        {"nothing", {}, 0, 0, 700, {7, 7}},
    };
    ui::testing::App();
    const int dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
    auto pixels = [&](int points) {
        return points == 0 ? 12 : static_cast<int>(std::lround(points * dpi / 72.0));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        persistence::SetStringResourceSource([&](std::uint32_t id) -> std::optional<std::string> {
            const auto found = c.strings.find(id);
            return found != c.strings.end() ? std::optional(found->second) : std::nullopt;
        });
        const CaptionFonts fonts = LoadCaptionFonts(dpi, {7, 7});
        EXPECT_EQ(fonts.caption.pixelSize(), pixels(c.captionPoints));
        EXPECT_EQ(fonts.small.pixelSize(), pixels(c.smallPoints));
        EXPECT_EQ(fonts.caption.weight(), c.captionWeight);
        EXPECT_EQ(fonts.textOffset, c.offset);
    }
    persistence::SetStringResourceSource({});
}

}  // namespace
}  // namespace framework
