// The dialog container's rules, without real input: layout state bytes, sharing of free
// height, captions of single bands, hidden bands, scrolling steps, band visibility by message,
// caption and tab texts of band ids, clients it does not lay out, and tab mode.

#include <gtest/gtest.h>

#include <QImage>
#include <QTabBar>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <type_traits>

#include "container_pages.h"
#include "framework/caption_button.h"
#include "persistence/resource_settings.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/tab_control.h"

namespace framework {
namespace {

using testing::ContainerFixture;
using testing::kBumpBand;
using testing::kColoursBand;
using testing::kReflectionBand;
using testing::kTextureBand;
using testing::kTransformBand;

static_assert(!std::is_copy_constructible_v<BandRecord>, "a record's owned parts have one owner");
static_assert(std::is_nothrow_move_constructible_v<BandRecord>);

std::vector<std::uint32_t> Words(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::uint32_t> words(bytes.size() / 4);
    for (std::size_t i = 0; i < words.size(); ++i) {
        words[i] = bytes[4 * i] | (bytes[4 * i + 1] << 8) | (bytes[4 * i + 2] << 16) |
                   (std::uint32_t(bytes[4 * i + 3]) << 24);
    }
    return words;
}

std::vector<std::uint8_t> Bytes(const std::vector<std::uint32_t>& words) {
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t w : words) {
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<std::uint8_t>(w >> shift));
        }
    }
    return bytes;
}

TEST(ShareFreeHeight, TheFirstBandTakesTheRemainderAndShrinkingSkipsBandsAtTheirMinimum) {
    struct Case {
        const char* what;
        std::vector<ShareableBand> bands;
        int slack;
        std::vector<int> applied;
    };
    const Case cases[] = {
        {"ten pixels more", {{50, 20}, {50, 20}, {50, 20}}, 10, {4, 3, 3}},
        {"ten pixels less", {{50, 20}, {50, 20}, {50, 20}}, -10, {-4, -3, -3}},
        {"the first would reach its minimum", {{23, 20}, {50, 20}, {50, 20}}, -10, {0, -7, -3}},
        {"the last would: its share is lost", {{50, 20}, {50, 20}, {22, 20}}, -10, {-4, -3, 0}},
        {"one band", {{50, 20}}, 7, {7}},
        {"nothing to share", {{50, 20}, {50, 20}}, 0, {0, 0}},
        {"no bands", {}, 5, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShareFreeHeight(c.bands, c.slack), c.applied) << c.what;
    }
}

TEST_F(ContainerFixture, LayoutStateIsVersionOneAndSixteenBytesABand) {
    CZFDialogContainer& c = MakeContainer();
    c.SetExclusiveExpansion(false);
    EXPECT_EQ(c.GetLayoutStateSize(), 4u);
    c.AddBand(kColoursBand, &AddPage(testing::kColoursPage));
    c.AddBand(kTextureBand, &AddPage(testing::kTexturePage), kBandVariableHeight);
    c.AddBand(kTransformBand, &AddPage(testing::kTransformPage));
    c.ExpandBandByIndex(2, false);
    ASSERT_EQ(c.GetLayoutStateSize(), 52u);

    std::vector<std::uint8_t> state(52, 0xEE);
    ASSERT_TRUE(c.SaveLayoutState(state));
    const BandRecord& texture = *c.GetBandRecord(1);
    EXPECT_EQ(Words(state), (std::vector<std::uint32_t>{1, kColoursBand, 1, 110, 110, kTextureBand,
                                                        1, std::uint32_t(texture.height), 150,
                                                        kTransformBand, 0, 130, 130}));

    std::vector<std::uint8_t> shortBuffer(51, 0xEE);
    EXPECT_FALSE(c.SaveLayoutState(shortBuffer));
    EXPECT_EQ(shortBuffer, std::vector<std::uint8_t>(51, 0xEE)) << "nothing written";

    // Another order, an unknown id, a height below the minimum and a partial last entry.
    std::vector<std::uint8_t> stored = Bytes(
        {1, kTransformBand, 1, 500, 500, 999, 1, 5, 5, kTextureBand, 0, 60, 90, kColoursBand, 0});
    stored.erase(stored.end() - 2, stored.end());
    ASSERT_TRUE(c.LoadLayoutState(stored));
    EXPECT_EQ(c.GetBandRecord(0)->id, kColoursBand) << "the order stays";
    EXPECT_TRUE(c.IsBandExpandedByIndex(0)) << "the partial entry is not read";
    EXPECT_FALSE(c.IsBandExpandedByIndex(1));
    EXPECT_EQ(c.GetBandRecord(1)->height, 150) << "clamped to the minimum";
    EXPECT_EQ(c.GetBandRecord(1)->naturalHeight, 150);
    EXPECT_TRUE(c.IsBandExpandedByIndex(2));
    EXPECT_EQ(c.GetBandRecord(2)->height, 130) << "a fixed band keeps its height";
    EXPECT_FALSE(c.GetBandRecord(1)->caption->IsExpanded());

    // Heights no band can have are brought within the largest client, and the sum holds.
    const std::uint32_t huge = 0x7FFFFFF0;
    ASSERT_TRUE(c.LoadLayoutState(Bytes({1, kTextureBand, 1, huge, huge})));
    EXPECT_EQ(c.GetBandRecord(1)->height, CZFDialogContainer::kLargestClient);
    EXPECT_EQ(c.GetBandRecord(1)->naturalHeight, CZFDialogContainer::kLargestClient);
    EXPECT_EQ(c.ContentHeight(),
              3 * c.CaptionHeight() + 110 + CZFDialogContainer::kLargestClient + 130);
    ASSERT_TRUE(c.LoadLayoutState(Bytes({1, kTextureBand, 0, 150, 150})));

    EXPECT_TRUE(c.LoadLayoutState(Bytes({1})));
    EXPECT_FALSE(c.LoadLayoutState(Bytes({2, kTextureBand, 1, 150, 150})));
    EXPECT_FALSE(c.IsBandExpandedByIndex(1)) << "version 2 changes nothing";
    EXPECT_FALSE(c.LoadLayoutState(std::vector<std::uint8_t>{1, 0, 0}));
}

TEST_F(ContainerFixture, ThreeVariableBandsShareTenFreePixelsAsFourThreeThree) {
    CZFDialogContainer& c = MakeContainer();
    c.SetExclusiveExpansion(false);
    c.EnableLayout(false);
    for (std::uint32_t page : {testing::kBumpPage, testing::kBumpPage, testing::kBumpPage}) {
        c.AddBand(c.GetBandCount() + 1, &AddPage(page), kBandVariableHeight);
    }
    const int captions = 3 * c.CaptionHeight();
    c.Resize({320, captions + 3 * 90 + 10});
    Settle();
    host.notices.clear();
    c.EnableLayout(true);
    Settle();
    EXPECT_EQ(host.notices[LayoutEnabledMessage()], 1) << "the suspended layout ran";
    EXPECT_EQ(c.GetBandRecord(0)->height, 94);
    EXPECT_EQ(c.GetBandRecord(1)->height, 93);
    EXPECT_EQ(c.GetBandRecord(2)->height, 93);
    EXPECT_FALSE(c.IsScrollBarShown());
    // Each dialog fills its band, under its caption.
    EXPECT_EQ(pages[1]->RectInParent(),
              (ui::Rect{0, 2 * c.CaptionHeight() + 94, 320, 2 * c.CaptionHeight() + 94 + 93}));
}

TEST_F(ContainerFixture, ASingleBandIsAlwaysOpenAndAHiddenOneTakesNoRoom) {
    CZFDialogContainer& c = MakeContainer();
    c.AddBand(kColoursBand, &AddPage(testing::kColoursPage), kBandStartCollapsed);
    EXPECT_TRUE(c.IsBandExpandedByIndex(0)) << "inserted collapsed, but alone";
    EXPECT_FALSE(c.GetBandRecord(0)->caption->Toggles());
    EXPECT_TRUE(pages[0]->IsVisible());

    c.AddBand(kTextureBand, &AddPage(testing::kTexturePage), kBandStartHidden);
    const BandRecord& hidden = *c.GetBandRecord(1);
    EXPECT_TRUE(hidden.hidden);
    EXPECT_EQ(hidden.flags & kBandStartHidden, 0u) << "the flag is consumed";
    EXPECT_FALSE(pages[1]->IsVisible());
    EXPECT_FALSE(hidden.caption->IsVisible());
    EXPECT_EQ(c.GetPreferredHeight(), c.CaptionHeight() + 110);
    EXPECT_FALSE(c.GetBandRecord(0)->caption->Toggles()) << "still the only one shown";

    // Shown again, it expands; under exclusive expansion it stays closed beside an open one.
    ASSERT_TRUE(c.ExclusiveExpansion());
    ASSERT_TRUE(c.SetBandVisible(pages[1].get(), true));
    EXPECT_FALSE(c.GetBandRecord(1)->hidden);
    EXPECT_FALSE(c.IsBandExpandedByIndex(1));
    EXPECT_TRUE(c.GetBandRecord(0)->caption->Toggles());
    c.SetExclusiveExpansion(false);
    c.SetBandVisible(pages[1].get(), false);
    c.SetBandVisible(pages[1].get(), true);
    EXPECT_TRUE(c.IsBandExpandedByIndex(1));
    EXPECT_TRUE(pages[1]->IsVisible());
}

TEST_F(ContainerFixture, ClickingACaptionTogglesItsBandAndExclusiveExpansionClosesTheOthers) {
    CZFDialogContainer& c = MakeContainer();
    c.AddBand(kColoursBand, &AddPage(testing::kColoursPage));
    c.AddBand(kTextureBand, &AddPage(testing::kTexturePage));
    EXPECT_FALSE(c.IsBandExpandedByIndex(1)) << "exclusive: the second arrives closed";
    c.Send(kMsgExpandBand, 1, 1);
    EXPECT_TRUE(c.IsBandExpandedByIndex(1));
    EXPECT_FALSE(c.IsBandExpandedByIndex(0));
    EXPECT_FALSE(pages[0]->IsVisible());
    EXPECT_EQ(c.GetBandRecord(1)->caption->RectInParent().top, c.CaptionHeight())
        << "the closed band is only its caption";
    c.Send(kMsgExpandBand, 0, 1);
    EXPECT_FALSE(c.IsBandExpandedByIndex(1));
    c.Send(kMsgExpandBand, 1, 7);  // out of range: nothing
    EXPECT_EQ(c.CountShownBands(), 2);
}

TEST_F(ContainerFixture, ScrollStepsAreACaptionAndAClientHeightAndStopAtTheEnd) {
    CZFDialogContainer& c = MakeContainer(false, 200);
    c.SetExclusiveExpansion(false);
    for (std::uint32_t page : {testing::kColoursPage, testing::kTexturePage,
                               testing::kTransformPage, testing::kBumpPage}) {
        c.AddBand(4001 + c.GetBandCount(), &AddPage(page));
    }
    const int content = 4 * c.CaptionHeight() + 110 + 150 + 130 + 90;
    ASSERT_EQ(c.ContentHeight(), content);
    ASSERT_TRUE(c.IsScrollBarShown());
    auto* bar = static_cast<ui::ScrollBar*>(c.Child(CZFDialogContainer::kScrollBarId));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_EQ(bar->RectInParent(), (ui::Rect{320 - 13, 0, 320, 200}));
    auto request = [&](ui::ScrollRequest r, int thumb = 0) {
        c.Send(ui::kScrollMessage, ui::PackScrollRequest(r, thumb),
               reinterpret_cast<ui::LParam>(bar));
        return c.ScrollPosition();
    };
    EXPECT_EQ(request(ui::kScrollLineDown), c.CaptionHeight());
    EXPECT_EQ(pages[0]->RectInParent().top, 0) << "the content moved up by one caption";
    EXPECT_EQ(request(ui::kScrollPageDown), c.CaptionHeight() + 200);
    EXPECT_EQ(request(ui::kScrollPageDown), content - 200) << "never past the end";
    EXPECT_EQ(request(ui::kScrollLineDown), content - 200);
    EXPECT_EQ(bar->GetScrollInfo().position, content - 200);
    EXPECT_EQ(request(ui::kScrollLineUp), content - 200 - c.CaptionHeight());
    EXPECT_EQ(request(ui::kScrollTop), 0);
    EXPECT_EQ(request(ui::kScrollBottom), content - 200);
    EXPECT_EQ(request(ui::kScrollThumbTrack, 33), 33);
    EXPECT_EQ(request(ui::kScrollPageUp), 0);
    // Another window's scroll bar is not ours.
    c.Send(ui::kScrollMessage, ui::PackScrollRequest(ui::kScrollLineDown, 0), 0);
    EXPECT_EQ(c.ScrollPosition(), 0);
    // The widest band, the side strip and the scroll bar make the preferred width.
    EXPECT_EQ(c.GetPreferredWidth(false), 240 + 13);
}

TEST_F(ContainerFixture, TheBandVisibleMessageHidesTheBandAndAnswersItsCaption) {
    CZFDialogContainer& c = MakeContainer();
    c.SetExclusiveExpansion(false);
    c.AddBand(kColoursBand, &AddPage(testing::kColoursPage));
    c.AddBand((7u << 16) | 1110, &AddPage(testing::kTexturePage));
    EXPECT_EQ(c.Send(SetBandVisibleMessage(), 0, reinterpret_cast<ui::LParam>(pages[1].get())),
              1110);
    EXPECT_TRUE(c.GetBandRecord(1)->hidden);
    EXPECT_FALSE(pages[1]->IsVisible());
    EXPECT_FALSE(c.IsBandOpen(pages[1].get(), true));
    EXPECT_EQ(c.Send(SetBandVisibleMessage(), 1, reinterpret_cast<ui::LParam>(pages[1].get())),
              1110);
    EXPECT_TRUE(pages[1]->IsVisible());
    EXPECT_TRUE(c.IsBandPresent(pages[1].get()));
    // What containers answer about themselves.
    EXPECT_NE(c.Send(IsDialogContainerMessage()), 0);
    EXPECT_EQ(CZFDialogContainer::FromWindow(&c), &c);
    EXPECT_EQ(CZFDialogContainer::FromWindow(&host), nullptr);
    const ui::Rect screen = c.WindowRect();
    EXPECT_EQ(c.Send(DrawChildBackgroundMessage(), 0, reinterpret_cast<ui::LParam>(&screen)), 1)
        << "a request without a painter paints nothing and is answered";
    EXPECT_FALSE(CZFDialogContainer::GetBackgroundColour(pages[0].get()))
        << "the tile is of two colours";
    EXPECT_EQ(GetDialogBandId(pages[1]->GetItem(3201)), (7u << 16) | 1110);
}

TEST_F(ContainerFixture, BandIdsNameTheCaptionAndTheirParentsTabLabel) {
    CZFDialogContainer& c = MakeContainer();
    c.AddBand((291u << 16) | 1110, &AddPage(testing::kColoursPage));
    const CZFDlgExpandButton& caption = *c.GetBandRecord(0)->caption;
    EXPECT_EQ(caption.Title(), "Band 1110");
    EXPECT_EQ(caption.SecondText(), "Maps");
    EXPECT_EQ(caption.Id(), CZFDlgExpandButton::kControlId);
    EXPECT_EQ(c.GetBandCaptionIdByIndex(0), 1110u);
    EXPECT_EQ(CZFDialogContainer::GetBandTitleId(*c.GetBandRecord(0)), 1110u)
        << "the group is the caption's string";

    // In tab mode a band with sub-bands is labelled by their common high word, else "*".
    CZFDialogContainer tabs(true);
    ASSERT_TRUE(tabs.Create(&host, {0, 0, 320, 400}, ui::kStyleChild | ui::kStyleVisible));
    auto bump = testing::MakePage(testing::kBumpPage, tabs);
    auto reflection = testing::MakePage(testing::kReflectionPage, tabs);
    auto colours = testing::MakePage(testing::kColoursPage, tabs);
    auto extras = testing::MakePage(testing::kTransformPage, tabs);
    tabs.AddBand(kColoursBand, colours.get());
    tabs.AddBand(kBumpBand, bump.get());
    tabs.InsertSubBand(kBumpBand, kReflectionBand, reflection.get());
    auto* outer = static_cast<ui::TabControl*>(tabs.Child(100));
    ASSERT_NE(outer, nullptr);
    ASSERT_EQ(outer->ItemCount(), 2);
    EXPECT_EQ(outer->ItemText(0), "Colours");
    EXPECT_EQ(outer->ItemText(1), "Maps");
    tabs.InsertSubBand(kBumpBand, (292u << 16) | 4005, extras.get());
    outer = static_cast<ui::TabControl*>(tabs.Child(100));
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->ItemText(1), "*");
    tabs.Destroy();
}

TEST_F(ContainerFixture, AClientOfNoHeightOrOverTheLimitKeepsThePlacement) {
    CZFDialogContainer& c = MakeContainer();
    c.SetExclusiveExpansion(false);
    c.AddBand(kColoursBand, &AddPage(testing::kColoursPage));
    c.AddBand(kTextureBand, &AddPage(testing::kTexturePage), kBandVariableHeight);
    const ui::Rect before = pages[1]->RectInParent();
    const int height = c.GetBandRecord(1)->height;
    for (ui::Size size : {ui::Size{320, 0}, ui::Size{320, 40000}, ui::Size{40000, 300}}) {
        c.Resize(size);
        c.RecalcLayout();
        EXPECT_EQ(pages[1]->RectInParent(), before) << size.width << "x" << size.height;
        EXPECT_EQ(c.GetBandRecord(1)->height, height);
    }
    c.Resize({320, 350});
    EXPECT_EQ(c.GetBandRecord(1)->height, height - 50) << "laid out again: the band fills the rest";
}

TEST_F(ContainerFixture, AnEmptyContainerWantsNoHeightAndShowsNoScrollBar) {
    CZFDialogContainer& c = MakeContainer();
    Settle();
    host.notices.clear();
    c.RecalcLayout();
    c.PositionBands();
    Settle();
    EXPECT_EQ(c.GetPreferredHeight(), 0);
    EXPECT_FALSE(c.IsScrollBarShown());
    EXPECT_FALSE(c.Child(CZFDialogContainer::kScrollBarId)->IsVisible());
    EXPECT_EQ(host.notices[SizeChangedMessage()], 0);
    EXPECT_EQ(c.FirstShownBandIndex(), -1);
    EXPECT_FALSE(c.RemoveBand(&host));
}

TEST_F(ContainerFixture, RemovingABandClosesTheGapAtOnce) {
    CZFDialogContainer& c = MakeContainer();
    c.SetExclusiveExpansion(false);
    c.AddBand(kColoursBand, &AddPage(testing::kColoursPage));
    c.AddBand(kTextureBand, &AddPage(testing::kTexturePage));
    c.AddBand(kTransformBand, &AddPage(testing::kTransformPage));
    ASSERT_TRUE(c.RemoveBand(pages[1].get()));
    EXPECT_EQ(c.GetBandCount(), 2);
    EXPECT_EQ(pages[2]->RectInParent().top, 2 * c.CaptionHeight() + 110)
        << "no one answers the notice, yet the band below moved up";
    EXPECT_EQ(c.GetBandRecord(1)->caption->Index(), 1);
    EXPECT_TRUE(pages[1]->Exists()) << "the dialog stays with its owner";
}

// Takes torn-off bands as a floating frame would.
struct Keeper : CZFDialogContainerCallback {
    void OnBandTornOff(CZFDialogContainerIF&, TornOffBand band) override {
        torn.push_back(std::move(band));
    }
    std::vector<TornOffBand> torn;
};

TEST_F(ContainerFixture, SubBandsShareAPlaceAndEveryRecordHasOneOwner) {
    CZFDialogContainer& c = MakeContainer();
    c.SetExclusiveExpansion(false);
    c.AddBand(kColoursBand, &AddPage(testing::kColoursPage));
    c.AddBand(kBumpBand, &AddPage(testing::kBumpPage));
    ASSERT_TRUE(c.InsertSubBand(kBumpBand, kReflectionBand, &AddPage(testing::kReflectionPage)));
    EXPECT_FALSE(c.InsertSubBand(12345, 1, &AddPage(testing::kTransformPage)));
    ASSERT_EQ(c.GetBandCount(), 2);
    const BandRecord& maps = *c.GetBandRecord(1);
    ASSERT_EQ(maps.subBands.size(), 2u);
    EXPECT_EQ(maps.dialog, pages[1].get()) << "the band shows its first sub-band";
    EXPECT_FALSE(pages[2]->IsVisible());
    EXPECT_EQ(maps.caption->SubBands(), (std::vector<BandId>{kBumpBand, kReflectionBand}));
    EXPECT_EQ(maps.minHeight, 100) << "the tallest sub-band's minimum";

    // Picking the second sub-band by its caption shows it in the same place.
    c.GetBandRecord(1)->caption->SelectSubBand(1);
    EXPECT_EQ(c.GetBandRecord(1)->dialog, pages[2].get());
    EXPECT_TRUE(pages[2]->IsVisible());
    EXPECT_FALSE(pages[1]->IsVisible());
    EXPECT_EQ(c.GetBandIdOfDialog(pages[2].get()), kReflectionBand);
    EXPECT_EQ(c.FindBandIndexById(kReflectionBand), 1);

    // A sub-band torn off goes to the callback with its own record; the band keeps one.
    Keeper keeper;
    c.SetCallback(&keeper);
    TearOffRequest request{500, 300, 1, 1};
    c.Send(kMsgTearOff, 0, reinterpret_cast<ui::LParam>(&request));
    ASSERT_EQ(keeper.torn.size(), 1u);
    EXPECT_EQ(keeper.torn[0].band->id, kReflectionBand);
    EXPECT_EQ(keeper.torn[0].band->dialog, pages[2].get());
    EXPECT_EQ(keeper.torn[0].pointer, (ui::Point{500, 300}));
    ASSERT_EQ(c.GetBandCount(), 2);
    EXPECT_FALSE(c.GetBandRecord(1)->HasSubBands()) << "one sub-band left: it is the band";
    EXPECT_EQ(c.GetBandRecord(1)->id, kBumpBand);
    ASSERT_NE(c.GetBandRecord(1)->caption, nullptr) << "and it keeps the caption";
    EXPECT_EQ(c.GetBandRecord(1)->caption->Title(), "Bump map");

    // The last band is kept while the parent asks for it.
    host.keepLastBand = 1;
    c.RemoveBand(pages[0].get());
    TearOffRequest last{500, 300, 0, -1};
    c.Send(kMsgTearOff, 0, reinterpret_cast<ui::LParam>(&last));
    EXPECT_EQ(c.GetBandCount(), 1);
    EXPECT_EQ(keeper.torn.size(), 1u);
    c.SetCallback(nullptr);
}

TEST_F(ContainerFixture, BandsMoveBetweenContainersWithTheirCaptionsAndDialogs) {
    CZFDialogContainer& a = MakeContainer();
    a.SetExclusiveExpansion(false);
    a.AddBand(kColoursBand, &AddPage(testing::kColoursPage));
    a.AddBand(kTextureBand, &AddPage(testing::kTexturePage));
    CZFDialogContainer b;
    ASSERT_TRUE(b.Create(&host, {0, 0, 320, 400}, ui::kStyleChild | ui::kStyleVisible));
    b.SetExclusiveExpansion(false);
    auto transform = testing::MakePage(testing::kTransformPage, b);
    b.AddBand(kTransformBand, transform.get());

    Keeper keeper;
    a.SetCallback(&keeper);
    TearOffRequest request{10, 10, 0, -1};
    a.Send(kMsgTearOff, 0, reinterpret_cast<ui::LParam>(&request));
    ASSERT_EQ(keeper.torn.size(), 1u);
    EXPECT_EQ(a.GetBandCount(), 1);

    // Dragged over the transform's caption, the join is marked there; below the bands an
    // insertion at the end.
    ui::Rect feedback = ui::Rect::FromSize(b.ClientToScreen(ui::Point{50, 5}), {1, 1});
    std::string title = "Colours";
    EXPECT_EQ(b.Send(DropMarkMessage(), reinterpret_cast<ui::WParam>(&feedback),
                     reinterpret_cast<ui::LParam>(&title)),
              kDropMarkJoin);
    EXPECT_EQ(b.GetBandRecord(0)->caption->DropMark(), "Colours");
    b.Send(DropUnmarkMessage());
    EXPECT_EQ(b.GetBandRecord(0)->caption->DropMark(), "");
    const ui::Point below = b.ClientToScreen(ui::Point{50, 380});
    feedback = ui::Rect::FromSize(below, {1, 1});
    EXPECT_EQ(b.Send(DropMarkMessage(), reinterpret_cast<ui::WParam>(&feedback),
                     reinterpret_cast<ui::LParam>(&title)),
              kDropMarkInsert);
    std::vector<BandRecord> dropped;
    dropped.push_back(std::move(*keeper.torn[0].band));
    b.DropBands(below, std::move(dropped));
    ASSERT_EQ(b.GetBandCount(), 2);
    EXPECT_EQ(b.GetBandRecord(1)->id, kColoursBand);
    EXPECT_EQ(pages[0]->Parent(), &b);
    EXPECT_EQ(b.GetBandRecord(1)->caption->Parent(), &b);
    EXPECT_EQ(b.GetBandRecord(1)->caption->Index(), 1);

    // All bands handed over and adopted by the first container.
    std::vector<BandRecord> all;
    b.TakeAllBands(all);
    EXPECT_EQ(b.GetBandCount(), 0);
    a.AdoptBands(std::move(all));
    ASSERT_EQ(a.GetBandCount(), 3);
    EXPECT_EQ(a.GetBandRecord(1)->id, kTransformBand);
    EXPECT_EQ(transform->Parent(), &a);
    EXPECT_EQ(a.GetBandRecord(2)->caption->Parent(), &a);
    a.SetCallback(nullptr);
    for (ui::Window* dialog :
         std::vector<ui::Window*>{pages[0].get(), pages[1].get(), transform.get()}) {
        a.RemoveBand(dialog);
    }
    EXPECT_EQ(a.GetBandCount(), 0);
    b.Destroy();
}

TEST_F(ContainerFixture, ADetachedDialogLeavesAPlaceholderThatTakesItBack) {
    CZFDialogContainer& c = MakeContainer();
    c.SetExclusiveExpansion(false);
    c.AddBand(kColoursBand, &AddPage(testing::kColoursPage));
    c.AddBand(kTextureBand, &AddPage(testing::kTexturePage));
    ui::Window* taken = c.DetachBandDialog(kTextureBand, false);
    ASSERT_EQ(taken, pages[1].get());
    EXPECT_FALSE(pages[1]->IsVisible());
    const BandRecord& place = *c.GetBandRecord(1);
    EXPECT_NE(place.flags & kBandPlaceholder, 0u);
    EXPECT_EQ(place.dialog, nullptr);
    EXPECT_EQ(c.GetBandCount(), 2) << "the band keeps its place";
    EXPECT_EQ(c.DetachBandDialog(kTextureBand, false), nullptr) << "nothing left to take";
    // The placeholder's text is painted where the dialog was.
    const QImage picture = c.widget()->grab().toImage();
    const int top = c.GetBandRecord(1)->top;
    bool dark = false;
    for (int x = 100; x < 220 && !dark; ++x) {
        for (int y = top + 50; y < top + 100 && !dark; ++y) {
            dark = qGray(picture.pixel(x, y)) < 100;
        }
    }
    EXPECT_TRUE(dark) << "placeholder text";

    ASSERT_TRUE(c.AttachBandDialog(kTextureBand, taken, 0, 0, false));
    EXPECT_EQ(c.GetBandDialogByIndex(1), taken);
    EXPECT_EQ(taken->Parent(), &c);
    EXPECT_TRUE(taken->IsVisible());
    EXPECT_EQ(c.GetBandRecord(1)->minHeight, 150);
    EXPECT_FALSE(c.AttachBandDialog(999, taken, 0, 0, false));
    c.DetachBandDialog(kTextureBand, true);
    EXPECT_TRUE(c.GetBandRecord(1)->hidden) << "hidden with it when asked";
}

TEST_F(ContainerFixture, ExclusiveExpansionIsOnUnlessTheApplicationSaysOtherwise) {
    EXPECT_TRUE(CZFDialogContainer().ExclusiveExpansion());
    for (std::uint32_t behaviour : {61u, 117u}) {
        app.behaviours = {behaviour};
        EXPECT_FALSE(CZFDialogContainer().ExclusiveExpansion()) << behaviour;
    }
    app.behaviours.clear();
}

TEST_F(ContainerFixture, AFactoryMakesTheDialogWhenItsBandFirstShows) {
    struct PageFactory : CZFBandDialogFactory {
        explicit PageFactory(int* made) : made(made) {}
        std::unique_ptr<ui::Window> CreateBandDialog(ui::Window*,
                                                     CZFDialogContainerIF& c) override {
            ++*made;
            return testing::MakePage(testing::kTransformPage, *c.GetContainerWnd());
        }
        int* made;
    };
    int made = 0;
    CZFDialogContainer& c = MakeContainer();
    c.AddBand(kColoursBand, &AddPage(testing::kColoursPage));
    c.AddBand(std::make_unique<PageFactory>(&made), kTransformBand, nullptr, 0, 0);
    c.RecalcLayout();
    EXPECT_EQ(made, 0) << "closed: not made yet";
    EXPECT_TRUE(c.GetBandRecord(1)->caption->IsVisible()) << "but its caption shows";
    c.ExpandBandByIndex(1, true);
    EXPECT_EQ(made, 1);
    ui::Window* dialog = c.GetBandDialogByIndex(1);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsVisible());
    EXPECT_EQ(c.GetBandRecord(1)->minHeight, 130);
    c.ExpandBandByIndex(0, true);
    c.ExpandBandByIndex(1, true);
    EXPECT_EQ(made, 1) << "made once";
}

TEST_F(ContainerFixture, TabModeStacksGroupsAndTheVariableOneTakesTheRest) {
    CZFDialogContainer& c = MakeContainer(true, 300);
    c.AddBand(kColoursBand, &AddPage(testing::kBumpPage));
    c.AddBand(kTextureBand, &AddPage(testing::kColoursPage));
    c.AddBand(kTransformBand, &AddPage(testing::kTransformPage), kBandVariableHeight);
    c.SetBandUserValue(kTransformBand, 2);
    c.RecalcLayout();
    auto* first = static_cast<ui::TabControl*>(c.Child(100));
    auto* second = static_cast<ui::TabControl*>(c.Child(102));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->ItemCount(), 2);
    EXPECT_EQ(second->ItemCount(), 1);
    const int fixedHeight = first->RectInParent().Height();
    EXPECT_EQ(fixedHeight, first->AdjustRect(true, {0, 0, 240, 110}).Height())
        << "as high as its tallest band in its frame";
    EXPECT_EQ(second->RectInParent(), (ui::Rect{0, fixedHeight, 320, 300}));
    EXPECT_EQ(pages[0]->Parent(), first) << "the open band's dialog sits in its tab control";
    EXPECT_EQ(pages[0]->RectInParent(), first->DisplayRect());
    EXPECT_FALSE(pages[1]->IsVisible());
    EXPECT_EQ(c.GetBandRecord(0)->caption, nullptr) << "no captions in tab mode";

    // Clicking the second tab of the first group shows its band instead.
    first->SetCurSel(1);
    c.Send(ui::kNotifyMessage, 100, ui::kNotifyClick);
    EXPECT_TRUE(pages[1]->IsVisible());
    EXPECT_FALSE(pages[0]->IsVisible());
    EXPECT_TRUE(pages[2]->IsVisible()) << "the other group keeps its band";
}

TEST_F(ContainerFixture, ReplacingADialogItsFactoryMadeHandsOverItsPlaceBeforeItGoes) {
    struct CountedPage : testing::Page {
        explicit CountedPage(int* gone) : Page(testing::kTransformPage), gone(gone) {}
        ~CountedPage() override { ++*gone; }
        int* gone;
    };
    struct Factory : CZFBandDialogFactory {
        explicit Factory(int* gone) : gone(gone) {}
        std::unique_ptr<ui::Window> CreateBandDialog(ui::Window*,
                                                     CZFDialogContainerIF& c) override {
            auto page = std::make_unique<CountedPage>(gone);
            page->CreateChild(c.GetContainerWnd());
            return page;
        }
        int* gone;
    };
    int gone = 0;
    CZFDialogContainer& c = MakeContainer();
    c.AddBand(std::make_unique<Factory>(&gone), kTransformBand, nullptr, 0, 0);
    c.RecalcLayout();
    ui::Window* made = c.GetBandDialogByIndex(0);
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->IsVisible());
    testing::Page& other = AddPage(testing::kColoursPage);
    other.Hide();
    EXPECT_TRUE(c.ReplaceBandDialog(made, &other));
    EXPECT_EQ(gone, 1) << "what the factory made goes with the band's hold on it";
    EXPECT_EQ(c.GetBandDialogByIndex(0), &other);
    EXPECT_TRUE(other.IsVisible()) << "shown, as the old one was";
    EXPECT_EQ(other.Parent(), &c);
}

TEST_F(ContainerFixture, TabModesTabsGoWithTheLastBandWhicheverWayItLeaves) {
    CZFDialogContainer& c = MakeContainer(true, 300);
    auto fill = [&] {
        c.AddBand(kColoursBand, &AddPage(testing::kColoursPage));
        c.AddBand(kTextureBand, &AddPage(testing::kTexturePage));
        c.RecalcLayout();
        auto* tabs = static_cast<ui::TabControl*>(c.Child(100));
        EXPECT_NE(tabs, nullptr);
        EXPECT_EQ(tabs != nullptr ? tabs->ItemCount() : 0, 2);
        return tabs;
    };
    auto emptied = [&](ui::TabControl* tabs, const char* how) {
        EXPECT_EQ(tabs->ItemCount(), 0) << how;
        EXPECT_FALSE(tabs->IsVisible()) << how;
        // A click where the tab stood changes nothing.
        tabs->SetCurSel(1);
        c.Send(ui::kNotifyMessage, 100, ui::kNotifyClick);
        EXPECT_EQ(c.GetBandCount(), 0) << how;
    };
    ui::TabControl* tabs = fill();
    ASSERT_NE(tabs, nullptr);
    c.RemoveBand(pages[0].get());
    c.RemoveBand(pages[1].get());
    emptied(tabs, "removed");

    tabs = fill();
    ASSERT_NE(tabs, nullptr);
    std::vector<BandRecord> all;
    c.TakeAllBands(all);
    EXPECT_EQ(all.size(), 2u);
    emptied(tabs, "handed over");
}

TEST_F(ContainerFixture, TheTabFontTakesItsSizeAndWeightFromItsStrings) {
    testing_support::TempFolder pack;
    std::filesystem::create_directories(pack.path() / "strings");
    std::ofstream(pack.path() / "strings" / "en.txt") << "2193 = DejaVu Sans\n2192 = 10,700\n";
    ASSERT_TRUE(ui::Resources::Get().AddPack(pack.path().string()));
    CZFDialogContainer& c = MakeContainer(true, 300);
    c.AddBand(kColoursBand, &AddPage(testing::kColoursPage));
    c.RecalcLayout();
    auto* tabs = static_cast<ui::TabControl*>(c.Child(100));
    ASSERT_NE(tabs, nullptr);
    const std::optional<QFont> wanted = persistence::CreateFontFromResource(2193, 2192);
    ui::Resources::Get().RemovePack(pack.path().string());
    ASSERT_TRUE(wanted);
    QWidget* bar = tabs->widget()->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->font().weight(), QFont::Bold);
    EXPECT_EQ(bar->font().pixelSize(), wanted->pixelSize());
}

TEST_F(ContainerFixture, AMarkOpensOneGapWhereverItComesFromAndTheBandLandsThere) {
    CZFDialogContainer& c = MakeContainer();
    c.SetExclusiveExpansion(false);
    c.AddBand(kColoursBand, &AddPage(testing::kColoursPage));
    c.AddBand(kTextureBand, &AddPage(testing::kTexturePage), kBandNoCaption);
    CZFDialogContainer from;
    ASSERT_TRUE(from.Create(&host, {0, 0, 320, 400}, ui::kStyleChild));
    from.SetExclusiveExpansion(false);
    auto transform = testing::MakePage(testing::kTransformPage, from);
    from.AddBand(kColoursBand + 100, &AddPage(testing::kColoursPage));
    from.AddBand(kTransformBand, transform.get());
    Keeper keeper;
    from.SetCallback(&keeper);
    TearOffRequest request{10, 10, 1, -1};
    from.Send(kMsgTearOff, 0, reinterpret_cast<ui::LParam>(&request));
    ASSERT_EQ(keeper.torn.size(), 1u);

    const int captionless = c.GetBandRecord(1)->top;
    const int caption = c.CaptionHeight();
    const ui::Point atItsTop = c.ClientToScreen(ui::Point{50, captionless + 3});
    std::string title = "Transform";
    for (int mark = 0; mark < 3; ++mark) {
        ui::Rect feedback = ui::Rect::FromSize(atItsTop, {1, 1});
        EXPECT_EQ(c.Send(DropMarkMessage(), reinterpret_cast<ui::WParam>(&feedback),
                         reinterpret_cast<ui::LParam>(&title)),
                  kDropMarkInsert);
        EXPECT_EQ(c.GetBandRecord(1)->top, captionless + caption) << "one gap, mark " << mark;
        EXPECT_EQ(pages[1]->RectInParent().top, captionless + caption) << mark;
        EXPECT_EQ(feedback, c.ClientToScreen(ui::Rect{0, captionless, 320, captionless + caption}));
    }
    // Below the bands, where the last one ends within a caption's height of the bottom, the
    // mark takes the window's last caption height and that band's dialog ends above it.
    const int end = c.ContentHeight();
    c.Resize({320, end + 6});
    ui::Rect feedback = ui::Rect::FromSize(c.ClientToScreen(ui::Point{50, end + 3}), {1, 1});
    c.Send(DropMarkMessage(), reinterpret_cast<ui::WParam>(&feedback),
           reinterpret_cast<ui::LParam>(&title));
    EXPECT_EQ(feedback, c.ClientToScreen(ui::Rect{0, end + 6 - caption, 320, end + 6}));
    EXPECT_EQ(pages[1]->RectInParent().bottom, end + 6 - caption);
    c.Send(DropUnmarkMessage());
    EXPECT_EQ(pages[1]->RectInParent().bottom, end) << "its height back";
    c.Resize({320, 400});

    feedback = ui::Rect::FromSize(atItsTop, {1, 1});
    c.Send(DropMarkMessage(), reinterpret_cast<ui::WParam>(&feedback),
           reinterpret_cast<ui::LParam>(&title));
    std::vector<BandRecord> dropped;
    dropped.push_back(std::move(*keeper.torn[0].band));
    c.DropBands(atItsTop, std::move(dropped));
    ASSERT_EQ(c.GetBandCount(), 3);
    EXPECT_EQ(c.GetBandRecord(1)->id, kTransformBand) << "before the band without a caption";
    EXPECT_EQ(c.GetBandRecord(2)->id, kTextureBand);
    c.RemoveBand(transform.get());
    from.SetCallback(nullptr);
    from.Destroy();
}

TEST_F(ContainerFixture, ASubBandTornOffLeavesItsBandAsOpenAsItWas) {
    CZFDialogContainer& c = MakeContainer();
    ASSERT_TRUE(c.ExclusiveExpansion());
    c.AddBand(kColoursBand, &AddPage(testing::kColoursPage));
    c.AddBand(kBumpBand, &AddPage(testing::kBumpPage));
    ASSERT_TRUE(c.InsertSubBand(kBumpBand, kReflectionBand, &AddPage(testing::kReflectionPage)));
    c.ExpandBandByIndex(1, true);
    ASSERT_TRUE(c.IsBandExpandedByIndex(1));
    Keeper keeper;
    c.SetCallback(&keeper);
    TearOffRequest request{500, 300, 1, 1};
    c.Send(kMsgTearOff, 0, reinterpret_cast<ui::LParam>(&request));
    ASSERT_EQ(keeper.torn.size(), 1u);
    EXPECT_TRUE(keeper.torn[0].band->expanded) << "what is torn off arrives open";
    ASSERT_FALSE(c.GetBandRecord(1)->HasSubBands());
    EXPECT_TRUE(c.IsBandExpandedByIndex(1)) << "the band left behind stays open";
    EXPECT_TRUE(pages[1]->IsVisible());
    EXPECT_TRUE(c.GetBandRecord(1)->caption->IsExpanded());
    c.SetCallback(nullptr);
}

}  // namespace
}  // namespace framework
