// The toolbar collection: bars made from their descriptions once, one shown at a time, the
// default bar, and the bar that frees itself with its window; and the update of its buttons.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "framework/toolbar_collection.h"
#include "platform/ui/resources.h"
#include "platform/ui/ui_test_app.h"

namespace framework {
namespace {

// Two bar descriptions of the test's own resource pack.
class Collection : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::testing::App();
        std::filesystem::create_directories(pack / "toolbars");
        for (const std::uint32_t id : {kFirst, kSecond}) {
            const auto file = pack / "toolbars" / (std::to_string(id) + "_bar.txt");
            std::FILE* f = std::fopen(file.c_str(), "w");
            ASSERT_NE(f, nullptr);
            std::fprintf(f,
                         "toolbar %u\n    layouts 0xFFFFFFFF\n"
                         "    button %u at 0 0 hit 0 0 24 24 state 0 2200\n"
                         "    button %u at 0 30 hit 0 0 24 24 state 0 2202\nend\n",
                         id, id + 1, id + 2);
            std::fclose(f);
        }
        std::string error;
        ASSERT_TRUE(ui::Resources::Get().AddPack(pack.string(), &error)) << error;
        ASSERT_TRUE(owner.Create(nullptr, {0, 0, 300, 300}, 0, ui::kStyleVisible));
    }
    void TearDown() override {
        owner.Destroy();
        ui::Resources::Get().RemovePack(pack.string());
        std::filesystem::remove_all(pack);
    }
    static constexpr std::uint32_t kFirst = 9310, kSecond = 9320, kMissing = 9330;
    // Each test has a pack of its own: the tests run side by side.
    const std::filesystem::path pack =
        std::filesystem::temp_directory_path() /
        ("zenor_collection_" +
         std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    ui::Window owner;
    int layouts = 0;
};

TEST_F(Collection, OneBarShowsAtATimeAndTheDefaultStandsInForNone) {
    CZFToolbarCollection bars(owner, [this] { ++layouts; });
    bars.SetDefaultBar(kFirst);
    CZFToolBarEx* first = bars.GetCurrentBar();
    ASSERT_NE(first, nullptr) << "a default is shown at once while no bar is current";
    EXPECT_TRUE(first->IsVisible());
    EXPECT_EQ(first->ButtonCount(), 2);
    EXPECT_EQ(first->LayoutDirection(), 1) << "items run top to bottom";
    EXPECT_EQ(layouts, 1);

    bars.SelectBar(kSecond, 0, 0);
    CZFToolBarEx* second = bars.GetCurrentBar();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_TRUE(second->IsVisible());
    EXPECT_FALSE(first->IsVisible());
    EXPECT_EQ(bars.GetCurrentId(), kSecond);

    // The same id and variant again neither hide nor show anything.
    second->Show(false);
    const int before = layouts;
    bars.SelectBar(kSecond, 0, 0);
    EXPECT_FALSE(second->IsVisible());
    EXPECT_EQ(layouts, before);

    // Id 0 and an id without a description both fall back to the default bar.
    for (const std::uint32_t id : {0u, kMissing}) {
        bars.SelectBar(kSecond, 0, 1);
        bars.SelectBar(id, 0, 0);
        EXPECT_EQ(bars.GetCurrentBar(), first) << id;
        EXPECT_TRUE(first->IsVisible()) << id;
        EXPECT_EQ(bars.GetCurrentId(), id) << id;
    }
    EXPECT_EQ(bars.GetBar(kFirst), first) << "a bar is made once";
}

TEST_F(Collection, AnIdWithoutDescriptionIsTriedOnceAndAGoneBarIsNotTouched) {
    CZFToolbarCollection bars(owner);
    EXPECT_EQ(bars.GetBar(kMissing), nullptr);
    // A description that turns up later is not tried again.
    {
        std::FILE* f = std::fopen((pack / "toolbars" / "9330_late.txt").c_str(), "w");
        std::fputs("toolbar 9330\n    button 9331 at 0 0 hit 0 0 24 24 state 0 2200\nend\n", f);
        std::fclose(f);
        ui::Resources::Get().RemovePack(pack.string());
        ASSERT_TRUE(ui::Resources::Get().AddPack(pack.string(), nullptr));
        ASSERT_TRUE(ZFToolBarResourceExists(kMissing));
    }
    EXPECT_EQ(bars.GetBar(kMissing), nullptr);
    EXPECT_FALSE(CZFToolbarCollection::IsBarShown(nullptr));

    // A bar whose window went has freed itself; the collection does not use it again.
    CZFToolBarEx* bar = bars.GetBar(kFirst);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(CZFToolbarCollection::IsBarShown(bar));
    bar->Destroy();
    EXPECT_EQ(bars.GetBar(kFirst), nullptr);
    bars.SelectBar(kFirst, 0, 0);
    EXPECT_EQ(bars.GetCurrentBar(), nullptr);
}

TEST_F(Collection, ButtonStatesComeFromTheMainWindowOrTheStoredTarget) {
    CZFToolbarCollection bars(owner);
    CZFToolBarEx* bar = bars.GetBar(kFirst);
    ASSERT_NE(bar, nullptr);
    ui::Window panel;
    ASSERT_TRUE(panel.Create(nullptr, {0, 0, 10, 10}, 0, 0));
    panel.Commands().OnUpdate(kFirst + 1, [](ui::CommandUI& item) {
        item.Enable(false);
        item.SetCheck(1);
    });
    panel.Commands().OnUpdate(kFirst + 2, [](ui::CommandUI& item) { item.SetCheck(2); });
    bar->SetCommandTarget(&panel);
    bar->UpdateButtonsEx(owner, true);
    const std::uint32_t first = bar->GetButtonStyle(0);
    const std::uint32_t second = bar->GetButtonStyle(1);
    EXPECT_EQ(first & (ZFTBS_DISABLED | ZFTBS_CHECKED | ZFTBS_CHECKGROUP),
              ZFTBS_DISABLED | ZFTBS_CHECKED | ZFTBS_CHECKGROUP);
    EXPECT_EQ(second & (ZFTBS_DISABLED | ZFTBS_INDETERMINATE | ZFTBS_CHECKGROUP),
              ZFTBS_INDETERMINATE | ZFTBS_CHECKGROUP);
    panel.Destroy();
}

TEST(ToolCmdUI, HandlerStatesBecomeButtonStyles) {
    struct Case {
        std::uint32_t style;
        bool enabled;
        int check;  // -1: no check reported
        std::uint32_t expected;
    };
    const Case cases[] = {
        {ZFTBS_DISABLED | ZFTBS_TRAILING, true, -1, ZFTBS_TRAILING},
        {ZFTBS_PRESSED, false, -1, ZFTBS_DISABLED},
        {ZFTBS_INDETERMINATE, true, 1, ZFTBS_CHECKED | ZFTBS_CHECKGROUP},
        {ZFTBS_CHECKED, true, 2, ZFTBS_INDETERMINATE | ZFTBS_CHECKGROUP},
        {ZFTBS_CHECKED | ZFTBS_HIDDEN, true, 0, ZFTBS_HIDDEN | ZFTBS_CHECKGROUP},
    };
    for (const Case& c : cases) {
        ui::CommandUI item(1);
        item.Enable(c.enabled);
        if (c.check >= 0) {
            item.SetCheck(c.check);
        }
        EXPECT_EQ(CZPFToolCmdUI::Style(c.style, item), c.expected) << std::hex << c.style;
    }
}

}  // namespace
}  // namespace framework
