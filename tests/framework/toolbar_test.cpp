// Toolbars: descriptions compiled from their source form and parsed back, the manager's
// records (check groups, checksum, layouts, visibility, placements), and the toolbar's own
// behaviour (type query, auto-repeat on the program's clock, capture loss, firing, hit masks,
// drawing states, label fitting, hiding by the update pass, scrolling).

#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>
#include <filesystem>
#include <vector>

#include "framework/dialog_background.h"
#include "framework/main_frame.h"
#include "framework/status_line.h"
#include "framework/toolbar.h"
#include "framework/toolbar_desc.h"
#include "framework/toolbar_manager.h"
#include "framework/toolbar_with_target.h"
#include "platform/base/clock.h"
#include "platform/ui/menu.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/toolbar_source.h"
#include "platform/ui/ui_test_app.h"
#include "test_app.h"

namespace framework {
namespace {

std::vector<std::uint8_t> Compile(const std::string& source, std::uint32_t id) {
    std::map<std::uint32_t, std::vector<std::uint8_t>> out;
    std::string error;
    EXPECT_TRUE(ui::CompileToolbarSource(source, out, &error)) << error;
    return out[id];
}

std::uint16_t WordAt(const std::vector<std::uint8_t>& bytes, std::size_t word) {
    return static_cast<std::uint16_t>(bytes[2 * word] | (bytes[2 * word + 1] << 8));
}

void AppendWord(std::vector<std::uint8_t>& bytes, std::uint16_t w) {
    bytes.push_back(static_cast<std::uint8_t>(w & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(w >> 8));
}

CZFToolBarDesc Parse(const std::vector<std::uint8_t>& bytes) {
    CZFToolBarDesc desc;
    EXPECT_TRUE(ParseToolBarResource(bytes, desc));
    return desc;
}

const char* const kHeaderOnly = R"(
toolbar 9000
    flags 0x11
    direction 1
    text-colour 10 20 30
    checked-text-colour 40 50 60
    font 2124 500 800
    layouts 0x00050003
end
)";

TEST(ToolbarResource, AHeaderAloneIsADescriptionAndBrokenResourcesAreRefused) {
    std::vector<std::uint8_t> bytes = Compile(kHeaderOnly, 9000);
    bytes.resize(32);  // exactly the 16 header words
    const CZFToolBarDesc desc = Parse(bytes);
    EXPECT_EQ(desc.flags, 0x11u);
    EXPECT_EQ(desc.layoutMask, 0x00050003u);
    EXPECT_EQ(desc.headerValues[kHeaderDirection], 1u);
    EXPECT_EQ(desc.headerValues[kHeaderTextColour], 0xFF0A141Eu);
    EXPECT_EQ(desc.headerValues[kHeaderCheckedTextColour], 0xFF28323Cu);
    EXPECT_EQ(desc.headerValues[kHeaderFontFace], 2124u);
    EXPECT_EQ(desc.headerValues[kHeaderNormalWeight], 500u);
    EXPECT_EQ(desc.headerValues[kHeaderCheckedWeight], 800u);
    EXPECT_TRUE(desc.buttons.empty());

    CZFToolBarDesc refused;
    std::vector<std::uint8_t> shortOne(bytes.begin(), bytes.begin() + 30);
    EXPECT_FALSE(ParseToolBarResource(shortOne, refused));

    // The long header list must be version 1.
    std::vector<std::uint8_t> longForm = Compile(R"(
toolbar 9000
    grid 8
    background 5710 5711 5712 1
end
)",
                                                 9000);
    ASSERT_EQ(WordAt(longForm, 16), 0xFFFF);
    EXPECT_EQ(Parse(longForm).extendedValue, 8u);
    longForm[2 * 17] = 2;
    EXPECT_FALSE(ParseToolBarResource(longForm, refused));

    // A record type the format does not have, and a record cut off by the end.
    std::vector<std::uint8_t> unknown = Compile(kHeaderOnly, 9000);
    AppendWord(unknown, 8);
    for (int i = 0; i < 30; ++i) {
        AppendWord(unknown, 0);
    }
    EXPECT_FALSE(ParseToolBarResource(unknown, refused));
    std::vector<std::uint8_t> trailingZero = Compile(kHeaderOnly, 9000);
    AppendWord(trailingZero, 0);
    EXPECT_FALSE(ParseToolBarResource(trailingZero, refused));
}

TEST(ToolbarResource, EveryFieldOfTheSourceReachesItsDescriptionField) {
    const CZFToolBarDesc desc = Parse(Compile(R"(
toolbar 9001
    background 5710 0 0 0x4
    gradient 1 1 2 3 4 5 5 0x80112233 0x10
    image-set 3 1 2 3 4 5 6 7 8
    image-triple-set 4 11 1 2  12 3 4  13 0 0  14 0 0  15 0 0  16 0 0  17 0 0  18 5 6
    button 40 at 7 9 style checkgroup|textfar modes 6 parameter 77 bracket 5 text 1 2 20 10 hit 0 0 24 26 pressed-offset -1 2 kind 1
    button 41 at 40 0 sets 3 4 state 2 5721 3 4 state 4 5722 kind 8
    control 50 100 2 60 20 modes 3 parameter 9 value 4
    image 5727 200 1 20 20 fixed parameter 6
end
)",
                                              9001));
    ASSERT_EQ(desc.buttons.size(), 2u);
    const ToolDescButton& simple = desc.buttons[0];
    EXPECT_EQ(simple.command, 40u);
    EXPECT_EQ(simple.defaultX, 7);
    EXPECT_EQ(simple.defaultY, 9);
    EXPECT_EQ(simple.style, ZFTBS_CHECKGROUP | ZFTBS_TEXTFAR);
    EXPECT_EQ(simple.modeMask, 6u);
    EXPECT_EQ(simple.parameter, 77u);
    EXPECT_EQ(simple.bracket, 5u);
    EXPECT_EQ(simple.textRect, (ToolRect{1, 2, 21, 12}));
    EXPECT_EQ(simple.hitRect, (ToolRect{0, 0, 24, 26}));
    EXPECT_EQ(simple.pressedOffset[0], -1);
    EXPECT_EQ(simple.pressedOffset[1], 2);
    EXPECT_EQ(simple.checkKind, 1u);  // the simple record of check kind 1
    const ToolDescButton& states = desc.buttons[1];
    EXPECT_EQ(states.checkKind, 8u);
    EXPECT_EQ(states.imageSets[0], 3u);
    EXPECT_EQ(states.imageSets[1], 4u);
    EXPECT_EQ(states.states[2], (ToolStateImage{5721, 3, 4}));
    EXPECT_EQ(states.states[4], (ToolStateImage{5722, 0, 0}));
    EXPECT_EQ(states.modeMask, 0xFFFFFFFFu);

    ASSERT_EQ(desc.controls.size(), 1u);
    EXPECT_EQ(desc.controls[0].id, 50u);
    EXPECT_EQ(desc.controls[0].rect, (ToolRect{100, 2, 160, 22}));
    EXPECT_EQ(desc.controls[0].modeMask, 3u);
    EXPECT_EQ(desc.controls[0].parameter, 9u);
    EXPECT_EQ(desc.controls[0].value, 4u);
    ASSERT_EQ(desc.imageItems.size(), 1u);
    EXPECT_TRUE(desc.imageItems[0].keepsPlace);
    EXPECT_EQ(desc.imageItems[0].parameter, 6u);

    ASSERT_EQ(desc.headerEntries.size(), 1u);
    EXPECT_EQ(desc.headerEntries[0].tileImage, 5710u);
    EXPECT_EQ(desc.headerEntries[0].modeMask, 4u);
    ASSERT_EQ(desc.imageSets.size(), 1u);
    EXPECT_EQ(desc.imageSets[0].images[7], 8u);
    ASSERT_EQ(desc.tripleSets.size(), 1u);
    EXPECT_EQ(desc.tripleSets[0].images[7], (ToolStateImage{18, 5, 6}));

    // Colour 1 is system colour 5, the window's (flag bit 0), colour 2 an explicit ARGB value.
    ASSERT_EQ(desc.colours.size(), 1u);
    const ToolDescColourEntry& gradient = desc.colours[0];
    EXPECT_EQ(gradient.direction, 1u);
    EXPECT_EQ(gradient.margins, (std::array<std::int32_t, 4>{2, 3, 4, 5}));
    const QColor window = QApplication::palette().color(QPalette::Active, QPalette::Base);
    EXPECT_EQ(gradient.colour1, window.rgba() | 0xFF000000u);
    EXPECT_EQ(gradient.colour2, 0x80112233u);
    EXPECT_EQ(gradient.modeMask, 0x10u);
}

TEST(ToolbarResource, SourceErrorsNameTheirLine) {
    std::map<std::uint32_t, std::vector<std::uint8_t>> out;
    std::string error;
    EXPECT_FALSE(ui::CompileToolbarSource("toolbar 1\n  button 5 at 0\nend\n", out, &error));
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    EXPECT_FALSE(ui::CompileToolbarSource("toolbar 1\n  flags 1\n", out, &error));
    EXPECT_NE(error.find("no 'end'"), std::string::npos) << error;
    EXPECT_FALSE(
        ui::CompileToolbarSource("toolbar 1\n button 5 at 0 0 style round\nend\n", out, &error));
    EXPECT_NE(error.find("round"), std::string::npos) << error;
}

// ---------------------------------------------------------------------------------------------

const char* const kGroupBar = R"(
toolbar 9002
    layouts 1
    button 10 at 0 0 style checkgroup|groupstart state 4 100
    button 11 at 30 0 style checkgroup state 4 101
    button 12 at 60 0 style checkgroup|groupstart state 4 102
    button 13 at 90 0 style checkgroup state 4 103
    control 20 130 2 50 20
end
)";

TEST(ToolbarManager, GroupsAreNumberedFromTheLastButtonAndTheChecksumIsFixed) {
    CZFToolBarManager manager;
    ASSERT_TRUE(manager.AddToolBar(9002, Parse(Compile(kGroupBar, 9002))));
    const ToolbarRecord* record = manager.Record(9002);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->buttons.size(), 4u);
    const std::pair<std::uint32_t, std::uint32_t> expected[] = {{13, 0}, {12, 1}, {11, 1}, {10, 2}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(record->buttons[i].desc.command, expected[i].first);
        EXPECT_EQ(record->buttons[i].checkGroup, expected[i].second);
    }
    EXPECT_EQ(manager.GetCommandGroup(11), 1u);
    // crc32 over the counts, 49 words per button, 6 per control.
    EXPECT_EQ(manager.Checksum(9002), 0x486FC5B7u);
}

class ManagedBar : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::testing::App();
        ASSERT_TRUE(parent.Create(nullptr, {0, 0, 600, 100}, 0, ui::kStyleVisible));
        ASSERT_TRUE(manager.AddToolBar(9002, Parse(Compile(kGroupBar, 9002))));
        ASSERT_TRUE(bar.CreateEx(parent, 0, ui::kStyleChild | ui::kStyleVisible, {}, 9002));
        bar.Move({0, 0, 600, 40});
        ASSERT_TRUE(manager.RegisterToolBar(bar, 9002, 7, 8, 0));
        manager.ApplyConfiguration();
    }
    ui::Window parent;
    CZFToolBarManager manager;
    CZFToolbar bar;
};

TEST_F(ManagedBar, RegistrationKeepsOneRecordAndNeedsADescription) {
    ASSERT_TRUE(manager.RegisterToolBar(bar, 9002, 1, 2, 0));
    EXPECT_EQ(manager.GetToolBarCount(), 1u);
    std::uint32_t id = 0, a = 0, b = 0;
    ASSERT_TRUE(manager.GetToolBarInfo(0, id, a, b));
    EXPECT_EQ(std::make_tuple(id, a, b), std::make_tuple(9002u, 1u, 2u));
    EXPECT_EQ(bar.Text(), "Not found (ID=9002)");

    CZFToolbar other;
    ASSERT_TRUE(other.CreateEx(parent, 0, ui::kStyleChild, {}, 9003));
    EXPECT_FALSE(manager.RegisterToolBar(other, 9003, 0, 0, 0));
    EXPECT_FALSE(manager.IsToolBarAvailable(9003));
    EXPECT_EQ(manager.GetToolBarCount(), 1u);
}

TEST_F(ManagedBar, LayoutsAndSelectorMasksDecideVisibility) {
    EXPECT_TRUE(bar.IsVisible());
    manager.SetActiveLayout(2);  // the bar shows in layout 1 only
    EXPECT_FALSE(bar.IsVisible());
    manager.SetActiveLayout(1);
    EXPECT_TRUE(bar.IsVisible());

    EXPECT_TRUE(manager.IsBarVisible(kSelectorBarId));
    manager.SetBarVisible(kSelectorBarId, false);  // takes the active layout's bit away
    EXPECT_FALSE(manager.IsBarVisible(kSelectorBarId));
    manager.SetActiveLayout(4);
    EXPECT_TRUE(manager.IsBarVisible(kSelectorBarId));
}

TEST_F(ManagedBar, ARemovedControlWaitsOnTheHolderBarAtItsDefaultPlace) {
    ToolRect rect;
    CZFToolbar* holder = nullptr;
    ASSERT_TRUE(manager.GetControlPlacement(20, rect, holder));
    EXPECT_EQ(holder, &bar);
    ui::Window control;
    ASSERT_TRUE(control.Create(&bar, {130, 2, 180, 22}, 20));
    manager.RemoveItem(9002, 0, kItemControl, &control);
    ASSERT_TRUE(manager.GetControlPlacement(20, rect, holder));
    EXPECT_EQ(holder, &manager.HolderBar());
    EXPECT_EQ(rect, (ToolRect{130, 2, 180, 22}));
    EXPECT_TRUE(control.Exists());
    EXPECT_EQ(control.Parent(), &manager.HolderBar());
    EXPECT_FALSE(control.IsVisible());
    EXPECT_FALSE(manager.GetControlPlacement(21, rect, holder));
}

TEST_F(ManagedBar, CommandButtonStylesAndTheGroupRule) {
    const int a = bar.CommandToIndex(10);
    const int b = bar.CommandToIndex(11);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    manager.SetCommandButtonStyle(10, true);
    EXPECT_NE(bar.GetButtonStyle(a) & ZFTBS_CHECKED, 0u);
    // Checking another member of the group takes the check from the first.
    bar.SetButtonStyle(b, bar.GetButtonStyle(b) | ZFTBS_CHECKED);
    EXPECT_EQ(bar.GetButtonStyle(a) & kCheckedLook, 0u);
    EXPECT_NE(bar.GetButtonStyle(b) & ZFTBS_CHECKED, 0u);
    manager.SetCommandButtonStyle(11, false);
    EXPECT_EQ(bar.GetButtonStyle(b) & ZFTBS_CHECKED, 0u);
}

// The converter's own tool bar, as the program's resources describe it.
class ConverterBar : public ::testing::Test {
  protected:
    static constexpr std::uint32_t kBarId = 5705;
    static constexpr std::uint32_t kCopyMaterial = 3499;
    static constexpr std::uint32_t kPaintMaterial = 3500;
    static constexpr std::uint32_t kHideSidePanel = 1159;
    void SetUp() override {
        ui::testing::App();
        ASSERT_TRUE(parent.Create(nullptr, {0, 0, 900, 60}, 0, ui::kStyleVisible));
        ASSERT_TRUE(bar.CreateEx(parent, 0, ui::kStyleChild | ui::kStyleVisible, {}, kBarId));
        bar.Move({0, 0, 900, 40});
        ASSERT_TRUE(manager.RegisterToolBar(bar, kBarId, 0, 0, 0));
        manager.ApplyConfiguration();
        ASSERT_GE(bar.CommandToIndex(kCopyMaterial), 0);
        ASSERT_GE(bar.CommandToIndex(kHideSidePanel), 0);
    }
    // Every button's and control's rectangle, by command or id.
    std::map<std::uint32_t, ToolRect> Places() const {
        std::map<std::uint32_t, ToolRect> places;
        for (int kind : {kItemButton, kItemControl}) {
            for (int i = 0; i < bar.ItemCount(kind); ++i) {
                ToolRect r;
                if (bar.GetItemRect(i, kind, r) &&
                    (kind != kItemButton || (bar.GetButtonStyle(i) & ZFTBS_HIDDEN) == 0)) {
                    places[bar.GetItemCommand(kind, i)] = r;
                }
            }
        }
        return places;
    }
    ui::Window parent;
    CZFToolBarManager manager;
    CZFToolbar bar;
};

TEST_F(ConverterBar, ItsCheckGroupsAreTheManagersGroups) {
    for (int i = 0; i < bar.ButtonCount(); ++i) {
        for (int j = 0; j < bar.ButtonCount(); ++j) {
            const int gi = bar.GetItemGroupOffset(kItemButton, i);
            const int gj = bar.GetItemGroupOffset(kItemButton, j);
            if (gi < 0 || gj < 0) {
                continue;
            }
            const bool sameOnBar = i - gi == j - gj;
            const bool sameInManager =
                manager.GetCommandGroup(bar.GetItemCommand(kItemButton, i)) ==
                manager.GetCommandGroup(bar.GetItemCommand(kItemButton, j));
            EXPECT_EQ(sameOnBar, sameInManager)
                << bar.GetItemCommand(kItemButton, i) << " " << bar.GetItemCommand(kItemButton, j);
        }
    }
    // A side-panel button leaves the running tool checked.
    const int tool = bar.CommandToIndex(kCopyMaterial);
    const int panel = bar.CommandToIndex(kHideSidePanel);
    bar.SetButtonStyle(tool, bar.GetButtonStyle(tool) | ZFTBS_CHECKED);
    bar.SetButtonStyle(panel, bar.GetButtonStyle(panel) | ZFTBS_CHECKED);
    EXPECT_NE(bar.GetButtonStyle(tool) & ZFTBS_CHECKED, 0u);
    EXPECT_NE(bar.GetButtonStyle(panel) & ZFTBS_CHECKED, 0u);
}

TEST_F(ManagedBar, PlacementsTakeThePlacesOfTheirOwnItems) {
    // The record holds the buttons last first; the bar holds them along its strip.
    manager.SyncPlacementsFromBar(9002);
    const ToolbarRecord* record = manager.Record(9002);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->buttonPlacements.size(), 4u);
    for (const ToolPlacement& p : record->buttonPlacements) {
        const ToolRect r = bar.GetButtonRect(bar.CommandToIndex(p.itemId));
        EXPECT_EQ(std::make_pair(p.x, p.y), std::make_pair(r.left, r.top)) << p.itemId;
    }
}

TEST_F(ManagedBar, AStoredBarTakesItsDirectionFromItsItemsUnlessItKeepsIt) {
    // Items that run downwards make a top-to-bottom bar; flag 0x8 keeps the description's.
    for (const auto& [flags, expected] : {std::pair{0u, 1}, std::pair{8u, 2}}) {
        const std::string source = "toolbar 9004\n    flags " + std::to_string(flags) +
                                   "\n    direction 2\n    button 30 at 0 0 hit 0 0 20 20\n"
                                   "    button 31 at 0 30 hit 0 0 20 20\nend\n";
        CZFToolBarManager own;
        ASSERT_TRUE(own.AddToolBar(9004, Parse(Compile(source, 9004))));
        CZFToolbar column;
        ASSERT_TRUE(column.CreateEx(parent, 0, ui::kStyleChild, {}, 9004));
        ASSERT_TRUE(own.RegisterToolBar(column, 9004, 0, 0, 0));
        own.ApplyConfiguration();
        EXPECT_EQ(column.LayoutDirection(), expected) << flags;
    }
}

TEST_F(ConverterBar, CopyThenPaintMaterialLeavesEveryItemWhereItWas) {
    // The bar's field and slider, and the paint button hidden until its tool runs.
    ui::Window field, slider;
    ASSERT_TRUE(field.Create(&bar, {0, 0, 60, 24}, 1193));
    ASSERT_TRUE(slider.Create(&bar, {0, 0, 110, 24}, 1194));
    bar.UpdateLayout();
    bar.ShowControl(kPaintMaterial, false);
    const auto start = Places();
    const ui::Rect fieldAt = field.RectInParent();
    // Copy Material from the menu: its tool shows both, ends, and the painting tool shows both
    // again; the update then hides the copy button while painting runs.
    bar.ShowControl(kCopyMaterial, true);
    bar.ShowControl(kPaintMaterial, true);
    bar.ShowControl(kCopyMaterial, false);
    auto painting = Places();
    ASSERT_TRUE(painting.count(kPaintMaterial));
    EXPECT_EQ(painting[kPaintMaterial], start.at(kCopyMaterial));
    painting.erase(kPaintMaterial);
    auto others = start;
    others.erase(kCopyMaterial);
    EXPECT_EQ(painting, others);
    // The tool ends: the bar is as it started.
    bar.ShowControl(kCopyMaterial, true);
    bar.ShowControl(kPaintMaterial, true);
    bar.ShowControl(kPaintMaterial, false);
    EXPECT_EQ(Places(), start);
    EXPECT_EQ(field.RectInParent(), fieldAt) << "the field's window is where it was";
}

TEST(ToolbarManager, TheProcessManagerIsAnExitCleanerOnce) {
    testing::TestApp app(std::filesystem::temp_directory_path());
    const std::size_t before = app.ExitCleanerCount();
    CZFToolBarManager& manager = ZFGetToolBarManager();
    ZFGetToolBarManager();
    EXPECT_EQ(app.ExitCleanerCount(), before + 1);
    EXPECT_TRUE(app.HasExitCleaner(&manager));
    manager.CleanUpBeforeExit();
    manager.CleanUpBeforeExit();
    EXPECT_EQ(manager.GetToolBarCount(), 0u);
    app.UnregisterExitCleaner(&manager);
}

// ---------------------------------------------------------------------------------------------

// A bar that lets the test deliver its timer.
class TestBar : public CZFToolbar {
  public:
    using CZFToolbar::OnCaptureLost;
    using CZFToolbar::OnMouseLeave;
    using CZFToolbar::OnTimer;
};

class BarInput : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::testing::App();
        ASSERT_TRUE(parent.Create(nullptr, {0, 0, 400, 100}, 0, ui::kStyleVisible));
        parent.Commands().OnRange(1, 999, [this](ui::CommandId id) {
            fired.push_back({id, base::NowMs()});
        });
        ASSERT_TRUE(bar.CreateEx(parent, 0, ui::kStyleChild | ui::kStyleVisible, {}, 1));
        bar.Move({0, 0, 400, 40});
    }
    void Load(const std::string& source) {
        CZFToolBarDesc desc = Parse(Compile(source, 9100));
        bar.ApplyDescription(9100, desc);
    }
    // A press and release at the middle of the button, in strip coordinates.
    ui::Point Middle(std::uint32_t command) const {
        const ToolRect r = bar.GetButtonRect(bar.CommandToIndex(command));
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    std::vector<std::pair<ui::CommandId, std::uint32_t>> Fired() {
        ui::DeliverPostedMessages();
        return fired;
    }
    ui::Window parent;
    TestBar bar;
    std::vector<std::pair<ui::CommandId, std::uint32_t>> fired;
};

TEST_F(BarInput, ADroppedCompositeSplitsIntoButtonsAtTheirOwnOffsets) {
    Load(R"(
toolbar 9100
    button 1 at 0 0 state 4 1
end
)");
    TestBar source;
    ASSERT_TRUE(source.CreateEx(parent, 0, ui::kStyleChild, {}, 2));
    CZFToolBarDesc desc =
        Parse(Compile("toolbar 9101\n    button 5 at 0 0 hit 0 0 20 20\nend\n", 9101));
    source.ApplyDescription(9101, desc);
    source.SetButtonSubItems(0, {{6, {}, 0, 0}, {7, {}, 24, 3}});
    ASSERT_EQ(source.GetButtonSubItemCount(kItemButton, 0), 2);
    ASSERT_TRUE(bar.DropItem(1, kItemButton, {100, 5}, source, 0, nullptr));
    ASSERT_EQ(bar.ButtonCount(), 3);
    const ToolRect first = bar.GetButtonRect(bar.CommandToIndex(6));
    const ToolRect second = bar.GetButtonRect(bar.CommandToIndex(7));
    EXPECT_EQ(std::make_pair(first.left, first.top), std::make_pair(100, 5));
    EXPECT_EQ(std::make_pair(second.left, second.top), std::make_pair(124, 8));
}

TEST_F(BarInput, ABarPaintsTheBackgroundOfWhatSitsOnIt) {
    // A red bar, and an empty bar on it.
    Load(
        "toolbar 9100\n flags 0x10\n gradient 0 0 0 0 0 0 0xFFFF0000 0xFFFF0000 0xFFFFFFFF\n"
        "end\n");
    EXPECT_EQ(bar.Send(DrawChildBackgroundMessage()), 1) << "it paints its children's";
    CZFToolbar inner;
    ASSERT_TRUE(inner.CreateEx(bar, 0, ui::kStyleChild | ui::kStyleVisible, {}, 3));
    inner.ApplyDescription(9101, Parse(Compile("toolbar 9101\n flags 0x10\nend\n", 9101)));
    inner.Move({40, 4, 100, 30});
    EXPECT_EQ(inner.RenderDrawing().pixelColor(5, 5), QColor(Qt::red));
    // Any child asks the same way.
    QImage under(10, 10, QImage::Format_ARGB32);
    under.fill(Qt::transparent);
    QPainter painter(&under);
    ui::Rect screen = inner.WindowRect();
    EXPECT_EQ(bar.Send(DrawChildBackgroundMessage(), reinterpret_cast<ui::WParam>(&painter),
                       reinterpret_cast<ui::LParam>(&screen)),
              1);
    painter.end();
    EXPECT_EQ(under.pixelColor(5, 5), QColor(Qt::red));
}

TEST(WrappingBar, RowsTallerThanTheBarScrollWithItsScrollBar) {
    ui::testing::App();
    ui::Window parent;
    ASSERT_TRUE(parent.Create(nullptr, {0, 0, 400, 200}, 0, ui::kStyleVisible));
    CZFToolbar bar;
    ASSERT_TRUE(bar.CreateEx(parent, kToolbarWrapable, ui::kStyleChild | ui::kStyleVisible, {}, 1));
    std::string source = "toolbar 9100\n flags 0x1\n direction 2\n";
    for (int i = 0; i < 12; ++i) {
        source += " button " + std::to_string(60 + i) + " at " + std::to_string(30 * i) +
                  " 0 hit 0 0 24 24\n";
    }
    bar.Move({0, 0, 130, 30});
    bar.ApplyDescription(9100, Parse(Compile(source + "end\n", 9100)));
    ASSERT_TRUE(bar.HasVerticalScrollBar()) << "three rows in a bar one row high";
    EXPECT_EQ(bar.VerticalScrollOffset(), 0);
    // A line is a row; the bottom shows the last row; the top comes back to 0; requests it
    // does not know change nothing.
    ToolRect first, last;
    ASSERT_TRUE(bar.GetItemRect(0, kItemButton, first));
    ASSERT_TRUE(bar.GetItemRect(bar.ButtonCount() - 1, kItemButton, last));
    ASSERT_GT(last.top, first.top) << "the last button is on a lower row";
    bar.Send(ui::kScrollMessage, ui::PackScrollRequest(ui::kScrollLineDown, 0));
    const int row = bar.VerticalScrollOffset();
    EXPECT_GE(row, first.Height());
    EXPECT_EQ(bar.ButtonAtPress(first.left + 4, first.top + 4),
              bar.CommandToIndex(60 + (bar.ButtonCount() / 3)))
        << "the second row's first button is where the first row's was";
    bar.Send(ui::kScrollMessage, ui::PackScrollRequest(ui::kScrollBottom, 0));
    const int bottom = bar.VerticalScrollOffset();
    EXPECT_LE(last.bottom - bottom, 30) << "the last row is in view";
    EXPECT_GE(last.top - bottom, 0);
    bar.Send(ui::kScrollMessage, ui::PackScrollRequest(ui::kScrollEnd, 0));
    EXPECT_EQ(bar.VerticalScrollOffset(), bottom);
    bar.Send(ui::kScrollMessage, ui::PackScrollRequest(ui::kScrollTop, 0));
    EXPECT_EQ(bar.VerticalScrollOffset(), 0);
    // Tall enough, the bar loses its scroll bar and its offset.
    bar.Send(ui::kScrollMessage, ui::PackScrollRequest(ui::kScrollLineDown, 0));
    bar.Move({0, 0, 130, 200});
    EXPECT_FALSE(bar.HasVerticalScrollBar());
    EXPECT_EQ(bar.VerticalScrollOffset(), 0);
}

TEST_F(BarInput, AButtonWithItsOwnTargetRunsAndUpdatesThere) {
    Load(
        "toolbar 9100\n button 36 at 0 0 hit 0 0 24 24 state 0 5721 state 4 5721\n"
        " button 37 at 30 0 hit 0 0 24 24 state 0 5721 state 4 5721\nend\n");
    int owner = 0;
    CZFTBCmdTarget behind(&owner);
    EXPECT_EQ(behind.Owner(), &owner);
    int ran = 0;
    behind.Commands().On(36, [&ran] { ++ran; });
    bool enabled = false;
    behind.Commands().OnUpdate(36, [&enabled](ui::CommandUI& item) { item.Enable(enabled); });
    bar.SetButtonHandler(bar.CommandToIndex(36), &behind);
    bar.UpdateButtons(parent, true);
    EXPECT_NE(bar.GetButtonStyleByCommand(36) & ZFTBS_DISABLED, 0u) << "its state comes from it";
    enabled = true;
    bar.UpdateButtons(parent, true);
    for (std::uint32_t command : {36u, 37u}) {
        const ui::Point at = Middle(command);
        bar.OnPressAt(0, at.x, at.y);
        bar.OnReleaseAt(0, at.x, at.y);
    }
    EXPECT_EQ(ran, 1);
    const auto fired = Fired();
    ASSERT_EQ(fired.size(), 1u) << "only the other button reaches the window";
    EXPECT_EQ(fired[0].first, 37u);
}

TEST_F(BarInput, EveryToolbarAnswersTheTypeQuery) {
    EXPECT_EQ(bar.Send(ZF_TBM_QUERYTYPE), 42);
    EXPECT_EQ(parent.Send(ZF_TBM_QUERYTYPE), 0);
}

TEST_F(BarInput, AutoRepeatFiresOnPressThenAfter500AndEvery90Ms) {
    base::ScopedTestClock clock(0);
    Load("toolbar 9100\n button 30 at 0 0 style autorepeat hit 0 0 24 24 state 0 5721\nend\n");
    const ui::Point at = Middle(30);
    bar.OnPressAt(0, at.x, at.y);
    Fired();
    for (std::uint32_t ms : {499u, 500u, 550u, 590u, 680u}) {
        clock.Set(ms);
        bar.OnTimer(kAutoRepeatTimer);
        Fired();
    }
    bar.OnReleaseAt(0, at.x, at.y);  // an auto-repeat button does not fire on release
    const auto fired = Fired();
    ASSERT_EQ(fired.size(), 4u);
    const std::uint32_t times[] = {0, 500, 590, 680};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(fired[i].first, 30u);
        EXPECT_EQ(fired[i].second, times[i]);
    }
    EXPECT_FALSE(bar.HasTimer(kAutoRepeatTimer));
}

TEST_F(BarInput, LosingTheCaptureReleasesThePressAndStopsTheRepeat) {
    Load(R"(toolbar 9100
 button 31 at 0 0 hit 0 0 24 24 state 0 5721
 button 32 at 30 0 style autorepeat hit 0 0 24 24 state 0 5722
end
)");
    ui::Window thief;
    ASSERT_TRUE(thief.Create(nullptr, {500, 0, 510, 10}, 0, ui::kStyleVisible));
    for (std::uint32_t command : {31u, 32u}) {
        const int index = bar.CommandToIndex(command);
        const ui::Point at = Middle(command);
        bar.OnPressAt(0, at.x, at.y);
        ASSERT_EQ(bar.PressedButton(), index);
        EXPECT_NE(bar.GetButtonStyle(index) & ZFTBS_PRESSED, 0u);
        thief.SetCapture();
        EXPECT_EQ(bar.PressedButton(), -1);
        EXPECT_EQ(bar.GetButtonStyle(index) & kCheckedLook, 0u);
        EXPECT_FALSE(bar.HasTimer(kAutoRepeatTimer));
        thief.ReleaseCapture();
    }
    // Only the auto-repeat button fired, at its press.
    const auto fired = Fired();
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].first, 32u);
}

TEST_F(BarInput, AButtonWithoutANormalPictureFiresOnPressAndOnlyThen) {
    Load(
        "toolbar 9100\n button 33 at 0 0 hit 0 0 24 24 state 4 5721\n"
        " button 34 at 30 0 hit 0 0 24 24 state 0 5721 state 4 5722\nend\n");
    const ui::Point plain = Middle(33);
    bar.OnPressAt(0, plain.x, plain.y);
    EXPECT_EQ(Fired().size(), 1u);
    bar.OnReleaseAt(0, plain.x, plain.y);
    const ui::Point pictured = Middle(34);
    bar.OnPressAt(0, pictured.x, pictured.y);
    EXPECT_EQ(Fired().size(), 1u);  // fires on release
    bar.OnReleaseAt(0, pictured.x, pictured.y);
    const auto fired = Fired();
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[0].first, 33u);
    EXPECT_EQ(fired[1].first, 34u);
}

TEST_F(BarInput, CheckGroupPressesKeepOrRestoreTheGroup) {
    Load(R"(toolbar 9100
 button 40 at 0 0 style checkgroup|groupstart|checked hit 0 0 24 24 state 0 5721 state 4 5722
 button 41 at 30 0 style checkgroup hit 0 0 24 24 state 0 5721 state 4 5722
end
)");
    const int first = bar.CommandToIndex(40), second = bar.CommandToIndex(41);
    // Pressing the unchecked member and releasing outside: the group is as it was.
    const ui::Point at = Middle(41);
    bar.OnPressAt(0, at.x, at.y);
    EXPECT_NE(bar.GetButtonStyle(second) & ZFTBS_CHECKED, 0u);
    EXPECT_EQ(bar.GetButtonStyle(first) & ZFTBS_CHECKED, 0u);
    bar.OnReleaseAt(0, 300, 30);
    EXPECT_NE(bar.GetButtonStyle(first) & ZFTBS_CHECKED, 0u);
    EXPECT_EQ(bar.GetButtonStyle(second) & ZFTBS_CHECKED, 0u);
    EXPECT_TRUE(Fired().empty());
    // Pressing the checked member fires it again and leaves it checked.
    const ui::Point checked = Middle(40);
    bar.OnPressAt(0, checked.x, checked.y);
    bar.OnReleaseAt(0, checked.x, checked.y);
    EXPECT_NE(bar.GetButtonStyle(first) & ZFTBS_CHECKED, 0u);
    ASSERT_EQ(Fired().size(), 1u);
    // Releasing outside the checked member leaves it checked.
    bar.OnPressAt(0, checked.x, checked.y);
    bar.OnReleaseAt(0, 300, 30);
    EXPECT_NE(bar.GetButtonStyle(first) & ZFTBS_CHECKED, 0u);
}

TEST_F(BarInput, ACancelledPressRestoresAGroupThatHadNoChoice) {
    Load(R"(toolbar 9100
 button 42 at 0 0 style checkgroup|groupstart hit 0 0 24 24 state 0 5721 state 4 5722
 button 43 at 30 0 style checkgroup hit 0 0 24 24 state 0 5721 state 4 5722
end
)");
    ui::Window thief;
    ASSERT_TRUE(thief.Create(nullptr, {500, 0, 510, 10}, 0, ui::kStyleVisible));
    for (const bool byCapture : {false, true}) {
        const int member = bar.CommandToIndex(43);
        const ui::Point at = Middle(43);
        bar.OnPressAt(0, at.x, at.y);
        EXPECT_NE(bar.GetButtonStyle(member) & ZFTBS_CHECKED, 0u);
        if (byCapture) {
            thief.SetCapture();
            thief.ReleaseCapture();
        } else {
            bar.OnReleaseAt(0, 300, 30);
        }
        EXPECT_EQ(bar.GetButtonStyle(member) & kCheckedLook, 0u) << "by capture " << byCapture;
        EXPECT_EQ(bar.GetButtonStyle(bar.CommandToIndex(42)) & kCheckedLook, 0u);
    }
    EXPECT_TRUE(Fired().empty());
}

TEST_F(BarInput, AButtonHiddenByTheUpdateStaysHiddenUntilShown) {
    Load("toolbar 9100\n button 35 at 0 0 hit 0 0 24 24 state 0 5721\nend\n");
    int check = ui::CommandUI::kHideCheck;
    parent.Commands().OnUpdate(35, [&check](ui::CommandUI& item) { item.SetCheck(check); });
    bar.UpdateButtons(parent, true);
    EXPECT_NE(bar.GetButtonStyleByCommand(35) & ZFTBS_HIDDEN, 0u);
    check = 0;
    bar.UpdateButtons(parent, true);
    EXPECT_NE(bar.GetButtonStyleByCommand(35) & ZFTBS_HIDDEN, 0u);
    EXPECT_TRUE(bar.ShowControl(35, true));
    EXPECT_EQ(bar.GetButtonStyleByCommand(35) & ZFTBS_HIDDEN, 0u);
}

TEST_F(BarInput, ANarrowBarShowsTheForwardArrowAndScrollsBy25) {
    std::string source = "toolbar 9100\n direction 2\n";
    for (int i = 0; i < 8; ++i) {
        source += " button " + std::to_string(50 + i) + " at " + std::to_string(30 * i) +
                  " 0 sets 1 0 state 0 5721 state 4 5721\n";
    }
    source += " image-set 1 5713 5712 5714 5713 5710 5712 5711 5710\n";
    source += " control 70 300 0 40 20\nend\n";
    Load(source);
    ui::Window control;
    ASSERT_TRUE(control.Create(&bar, {300, 0, 340, 20}, 70));
    bar.Move({0, 0, 120, 40});
    bar.RenderDrawing();
    const ui::Rect forward = bar.ForwardArrowRect();
    EXPECT_FALSE(forward.IsEmpty());
    EXPECT_TRUE(bar.BackArrowRect().IsEmpty());
    EXPECT_LT(bar.VisibleLength(), 120);
    EXPECT_FALSE(control.IsVisible());  // it starts beyond the visible part
    bar.OnPressAt(0, forward.left + 2, forward.top + 2);
    EXPECT_EQ(bar.ScrollOffset(), kScrollStep);
    bar.RenderDrawing();
    EXPECT_FALSE(bar.BackArrowRect().IsEmpty());
    const ui::Rect back = bar.BackArrowRect();
    bar.OnPressAt(0, back.left + 2, back.top + 2);
    EXPECT_EQ(bar.ScrollOffset(), 0);
}

// A main frame with a status line.
class StatusFrame : public CZFMainFrame {
  public:
    bool CreateStatusBar() override {
        return status.CreateStatusBar(*this) && (status.SetIndicators({ui::kIdSeparator}), true);
    }
    ui::StatusBar status;
};

TEST(StatusLine, BarsWriteItAndHoveringEndsOnTheSavedText) {
    ui::testing::App();
    StatusFrame frame;
    ASSERT_TRUE(frame.CreateFrame({0, 0, 600, 300}, "Main"));
    frame.ShowPrompt(0);
    const std::string idle = frame.status.PaneText(0);
    TestBar bar;
    ASSERT_TRUE(bar.CreateEx(frame, 0, ui::kStyleChild | ui::kStyleVisible, {}, 0xE820 + 9100));
    bar.ApplyDescription(
        9100, Parse(Compile("toolbar 9100\n button 35 at 0 0 hit 0 0 24 24\nend\n", 9100)));
    bar.SetButtonDescription(kItemButton, 35, "Paints the part\nPaint");
    const ToolRect r = bar.GetButtonRect(0);
    std::string tip;
    EXPECT_EQ(bar.OnToolHitTest({r.left + 4, r.top + 4}, &tip), 35);
    EXPECT_EQ(tip, "Paint");
    EXPECT_EQ(frame.status.PaneText(0), "Paints the part");
    bar.OnMouseLeave();
    EXPECT_EQ(frame.status.PaneText(0), idle);
    frame.SetSavedStatusText("Converting");
    ZFSetStatusText(&bar, "Elsewhere");
    EXPECT_EQ(frame.status.PaneText(0), "Elsewhere");
    bar.OnMouseLeave();
    EXPECT_EQ(frame.status.PaneText(0), "Converting");
    // A window outside any frame writes nowhere.
    ui::Window alone;
    ASSERT_TRUE(alone.Create(nullptr, {0, 0, 10, 10}, 0));
    ZFSetStatusText(&alone, "Lost");
    ZFRestoreStatusText(&alone);
    EXPECT_EQ(frame.status.PaneText(0), "Converting");
    frame.Destroy();
}

TEST(StatusLine, APartOfAnImageIsDrawnWhereItsShiftPutsIt) {
    QImage image(10, 10, QImage::Format_ARGB32);
    for (int x = 0; x < 10; ++x) {
        for (int y = 0; y < 10; ++y) {
            image.setPixelColor(x, y, QColor(x * 20, y * 20, 0));
        }
    }
    auto draw = [&](int x, int y, int w, int h, int sx, int sy) {
        QImage canvas(20, 20, QImage::Format_ARGB32);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        ZFDrawImagePart(painter, image, x, y, w, h, sx, sy);
        painter.end();
        return canvas;
    };
    // Starting 2 pixels into the image, in a box of 6: the image's columns 2 to 7.
    QImage c = draw(1, 1, 6, 6, 2, 3);
    EXPECT_EQ(c.pixelColor(1, 1), image.pixelColor(2, 3));
    EXPECT_EQ(c.pixelColor(6, 6), image.pixelColor(7, 8));
    EXPECT_EQ(c.pixelColor(7, 1).alpha(), 0);
    // Shifted right and down by 3 inside a box of 5: two columns and rows show.
    c = draw(0, 0, 5, 5, -3, -3);
    EXPECT_EQ(c.pixelColor(2, 2).alpha(), 0);
    EXPECT_EQ(c.pixelColor(3, 3), image.pixelColor(0, 0));
    EXPECT_EQ(c.pixelColor(4, 4), image.pixelColor(1, 1));
    EXPECT_EQ(c.pixelColor(5, 5).alpha(), 0);
    // The whole image in a box of its size; and nothing when the shift leaves no pixel.
    c = draw(4, 4, 10, 10, 0, 0);
    EXPECT_EQ(c.pixelColor(13, 13), image.pixelColor(9, 9));
    c = draw(0, 0, 5, 5, -6, 0);
    EXPECT_EQ(c, draw(0, 0, 0, 0, 20, 20));
}

TEST(DockedBar, ANarrowFrameGivesItsDockedBarTheForwardArrow) {
    ui::testing::App();
    CZFMainFrame frame;
    ASSERT_TRUE(frame.CreateFrame({0, 0, 900, 400}, "Main"));
    frame.EnableDefaultDocking();
    CZFToolbar bar;
    ASSERT_TRUE(
        bar.CreateEx(frame, 0, 0x50000034 | ui::kBarGripper | ui::kBarAlignTop, {}, 0xE820 + 9100));
    std::string source = "toolbar 9100\n direction 2\n";
    for (int i = 0; i < 8; ++i) {
        source += " button " + std::to_string(50 + i) + " at " + std::to_string(30 * i) +
                  " 0 state 0 5721 state 4 5721\n";
    }
    bar.ApplyDescription(9100, Parse(Compile(source + "end\n", 9100)));
    bar.EnableDocking(ui::kBarAlignTop);
    ASSERT_TRUE(frame.DockControlBar(bar, ui::kIdDockBarTop));
    frame.RecalcLayout();
    bar.RenderDrawing();
    EXPECT_TRUE(bar.ForwardArrowRect().IsEmpty());
    frame.Resize({150, 400});
    frame.RecalcLayout();
    EXPECT_LE(bar.RectInParent().Width(), 150);
    bar.RenderDrawing();
    EXPECT_FALSE(bar.ForwardArrowRect().IsEmpty());
    frame.Destroy();
}

TEST_F(BarInput, TheDropDownListFiresTheChosenButtonEvenWithoutANormalPicture) {
    TestBar list;
    ASSERT_TRUE(
        list.CreateEx(parent, kToolbarDropDown, ui::kStyleChild | ui::kStyleVisible, {}, 2));
    list.Move({0, 0, 120, 30});
    list.ApplyDescription(9100, Parse(Compile(R"(toolbar 9100
 button 60 at 0 0 state 0 5721 state 4 5721
 button 61 at 30 0 state 4 5722
 button 62 at 60 0 state 0 5723 state 4 5723
 button 63 at 90 0 style hidden state 0 5724 state 4 5724
end
)",
                                              9100)));
    // The update pass names the current button: the one it reports checked.
    parent.Commands().OnUpdate(60, [](ui::CommandUI& item) { item.SetCheck(1); });
    parent.Commands().OnUpdate(61, [](ui::CommandUI&) {});
    parent.Commands().OnUpdate(62, [](ui::CommandUI& item) { item.Enable(false); });
    list.UpdateButtons(parent, false);
    EXPECT_EQ(list.DropDownCurrent(), list.CommandToIndex(60));
    list.RenderDrawing();
    EXPECT_FALSE(list.ForwardArrowRect().IsEmpty()) << "more than one button: the marker";

    std::vector<ui::CommandId> listed;
    ui::SetPopupScript([&listed](const ui::Menu& menu) -> ui::CommandId {
        for (int i = 0; i < menu.Count(); ++i) {
            listed.push_back(menu.Item(i).id);
        }
        return 61;
    });
    const ui::Rect marker = list.ForwardArrowRect();
    list.OnPressAt(0, marker.left + 1, marker.top + 1);
    ui::SetPopupScript(nullptr);
    // Disabled buttons are left out, hidden ones that the mode admits are listed.
    EXPECT_EQ(listed, (std::vector<ui::CommandId>{60, 61, 63}));
    EXPECT_EQ(list.DropDownCurrent(), list.CommandToIndex(61));
    const auto fired = Fired();
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].first, 61u);
}

// ---------------------------------------------------------------------------------------------

TEST(PanelBar, CommandsAndStatesComeFromItsWindowNotThePath) {
    ui::testing::App();
    // The bar sits in a frame-like parent; its panel is another window.
    ui::Window parent;
    ui::Window panel;
    ASSERT_TRUE(parent.Create(nullptr, {0, 0, 400, 100}, 0, ui::kStyleVisible));
    ASSERT_TRUE(panel.Create(nullptr, {0, 200, 200, 300}, 0, ui::kStyleVisible));
    std::vector<std::string> fired;
    parent.Commands().OnRange(
        1, 999, [&](ui::CommandId id) { fired.push_back("parent " + std::to_string(id)); });
    panel.Commands().OnRange(
        1, 999, [&](ui::CommandId id) { fired.push_back("panel " + std::to_string(id)); });
    parent.Commands().OnUpdate(31, [](ui::CommandUI& item) { item.Enable(true); });
    panel.Commands().OnUpdate(31, [](ui::CommandUI& item) { item.Enable(false); });
    CZFToolbarWithCMDTarget bar(&panel);
    ASSERT_TRUE(bar.CreateEx(parent, 0, ui::kStyleChild | ui::kStyleVisible, {}, 1));
    bar.Move({0, 0, 400, 40});
    bar.ApplyDescription(9100, Parse(Compile(R"(toolbar 9100
 button 31 at 0 0 hit 0 0 24 24 state 0 5721
 button 32 at 30 0 hit 0 0 24 24 state 0 5722
end
)",
                                             9100)));
    const auto click = [&](std::uint32_t command) {
        const ToolRect r = bar.GetButtonRect(bar.CommandToIndex(command));
        bar.OnPressAt(0, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        bar.OnReleaseAt(0, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        ui::DeliverPostedMessages();
    };
    EXPECT_EQ(bar.GetCommandTarget(), &panel);
    click(32);
    // The frame's update pass hands the parent; the panel decides.
    bar.UpdateButtons(parent, true);
    EXPECT_NE(bar.GetButtonStyle(bar.CommandToIndex(31)) & ZFTBS_DISABLED, 0u);
    EXPECT_EQ(bar.SetCommandTarget(nullptr), nullptr);
    click(32);
    bar.UpdateButtons(parent, true);
    EXPECT_EQ(bar.GetButtonStyle(bar.CommandToIndex(31)) & ZFTBS_DISABLED, 0u);
    // A panel that has gone leaves the bar to its parent.
    bar.SetCommandTarget(&panel);
    panel.Destroy();
    click(32);
    EXPECT_EQ(fired, (std::vector<std::string>{"panel 32", "parent 32", "parent 32"}));
    bar.Destroy();
}

TEST(ToolbarDrawing, HitMaskBitsFollowTheAlpha) {
    QImage image(3, 10, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setPixel(0, 0, qRgba(0, 0, 0, 3));  // the least alpha that counts
    image.setPixel(1, 0, qRgba(0, 0, 0, 2));
    image.setPixel(2, 9, qRgba(255, 0, 0, 255));
    image.setPixel(1, 7, qRgba(9, 9, 9, 200));
    const std::vector<std::uint8_t> mask = BuildHitMask(image);
    // Eight rows a byte: bytes (y / 8) * width + x, bit y % 8.
    ASSERT_EQ(mask.size(), 6u);
    EXPECT_EQ(mask, (std::vector<std::uint8_t>{0x01, 0x80, 0x00, 0x00, 0x00, 0x02}));
    EXPECT_TRUE(HitMaskBit(mask, 3, 2, 9));
    EXPECT_FALSE(HitMaskBit(mask, 3, 1, 0));
    EXPECT_FALSE(HitMaskBit(mask, 3, 3, 0));
    EXPECT_FALSE(HitMaskBit(mask, 3, 0, 40));
}

TEST(ToolbarDrawing, StatesFallBackToPicturesTheButtonHas) {
    std::array<bool, kToolStateCount> all{};
    all.fill(true);
    std::array<bool, kToolStateCount> plain{};
    plain[0] = plain[4] = true;
    struct Row {
        bool checked, disabled, hot, pressed;
        std::uint32_t previous;
        std::array<bool, kToolStateCount> images;
        std::uint32_t state;
    };
    const Row rows[] = {
        {false, false, false, true, 6, all, 5},  // pressed after hovering
        {false, false, false, true, 4, all, 5},
        {true, false, false, true, 0, all, 1},  // pressed from the checked look
        {false, false, true, false, 4, all, 6},
        {true, false, true, false, 4, all, 2},
        {true, false, true, false, 4, plain, 0},   // no hot picture: the checked one
        {false, true, false, false, 4, plain, 4},  // no disabled picture: the normal one
        {true, true, false, false, 4, all, 3},
        {true, false, false, false, 4, all, 0},
    };
    for (const Row& r : rows) {
        ButtonStateInput in;
        in.checkedLook = r.checked;
        in.disabled = r.disabled;
        in.hot = r.hot;
        in.pressed = r.pressed;
        in.previousState = r.previous;
        in.hasImage = r.images;
        EXPECT_EQ(ChooseButtonState(in), r.state) << r.checked << r.disabled << r.hot << r.pressed;
    }
}

TEST(ToolbarDrawing, LabelFittingFindsTheLargestSizeAndAlwaysEnds) {
    using M = LabelMeasurement;
    // A label five pixels wide per pixel of height, in a box 40 high.
    auto byWidth = [](int size) { return M{M::Measured, 5 * size, size}; };
    // A face that has no sizes from 11 to 29.
    auto gap = [](int size) {
        return size > 10 && size < 30 ? M{M::NoFont} : M{M::Measured, 5 * size, size};
    };
    // The measurement breaks at 20.
    auto breaksAt20 = [](int size) {
        return size == 20 ? M{M::Failed} : M{M::Measured, 5 * size, size};
    };
    auto always = [](int) { return M{M::Measured, 0, 0}; };
    auto never = [](int) { return M{M::NoFont}; };
    struct Row {
        int boxWidth;
        std::function<M(int)> measure;
        int expected;
    };
    const Row rows[] = {
        {36, byWidth, 7},      {52, byWidth, 10}, {67, byWidth, 13},
        {151, gap, 30},  // a size without a font does not turn the search back
        {152, breaksAt20, 10}, {52, never, 10},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(FitLabelHeight(ToolRect{0, 0, r.boxWidth, 40}, r.measure), r.expected)
            << r.boxWidth;
    }
    EXPECT_GE(FitLabelHeight(ToolRect{0, 0, 52, 40}, always), 10);
}

TEST(ToolbarDrawing, APictureWithoutOverlayShrinksIntoTheWholeBackground) {
    QImage background(20, 20, QImage::Format_ARGB32);
    background.fill(Qt::transparent);
    QImage large(30, 30, QImage::Format_ARGB32);
    large.fill(Qt::red);
    QImage overlay(1, 1, QImage::Format_ARGB32);
    overlay.fill(Qt::transparent);
    const QPoint offset(4, 4);
    // Without an overlay the picture fills the background less one pixel all round.
    const QImage plain = ComposeStateImage(large, &background, nullptr, offset, {});
    EXPECT_EQ(plain.pixelColor(2, 2), QColor(Qt::red));
    EXPECT_EQ(plain.pixelColor(18, 18), QColor(Qt::red));
    EXPECT_EQ(plain.pixelColor(0, 0).alpha(), 0);
    // Under an overlay it keeps its offset on both sides.
    const QImage covered = ComposeStateImage(large, &background, &overlay, offset, {});
    EXPECT_EQ(covered.pixelColor(2, 2).alpha(), 0);
    EXPECT_EQ(covered.pixelColor(6, 6), QColor(Qt::red));
    EXPECT_EQ(covered.pixelColor(16, 16).alpha(), 0);
}

}  // namespace
}  // namespace framework
