// The scene's side panel in the program's real window, with the real mouse and keys: its part
// buttons act on the part the panel shows, wherever the pointer has been.

#include <gtest/gtest.h>

#include <QWidget>

#include "converter/application/main_frame.h"
#include "converter/document/document.h"
#include "converter/view/view_options_explorer.h"
#include "courtyard_on_screen.h"
#include "engine/zv_api.h"
#include "framework/toolbar.h"
#include "menu_clicks.h"
#include "persistence/material_clipboard.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/xdotool.h"
#include "resources/ids.h"
#include "sample_block.h"

namespace converter {
namespace {

using ui::testing::Xdotool;

ui::Point CentreOf(QWidget& widget) {
    const QPoint centre = widget.mapToGlobal(widget.rect().center());
    return {centre.x(), centre.y()};
}

TEST(SidePanelOnScreen, ThePanelsCopyTakesThePartThePanelShows) {
    testing::CourtyardOnScreen scene;
    ASSERT_TRUE(scene.Open());
    Ck4vConvChildView* view = scene.view;
    Ck4vViewOptionsExpl* panel = view->OptionsExplorer();
    ASSERT_NE(panel, nullptr);
    // The tool bar's button shows the panel.
    framework::CZFToolbar& bar = scene.app.MainFrame()->ToolBar();
    const framework::ToolRect button =
        bar.GetButtonRect(bar.CommandToIndex(res::cmd::ConvPanelOptions));
    ASSERT_GT(button.Width(), 0);
    const ui::Point onButton = bar.ClientToScreen(
        ui::Point{(button.left + button.right) / 2, (button.top + button.bottom) / 2});
    if (!panel->IsVisible()) {
        ASSERT_TRUE(Xdotool(ui::testing::MoveTo(onButton) +
                            QStringList{"sleep", "0.2", "click", "1", "sleep", "0.3"}));
    }
    ui::testing::PumpUntil([&] { return panel->IsVisible(); }, 3000);
    ASSERT_TRUE(panel->IsVisible());
    ASSERT_TRUE(panel->CurrentMaterial().IsValid());
    const std::uint32_t shown = panel->CurrentCode();
    Material_* shownMaterial = panel->CurrentMaterial().Get();
    ui::SetClipboardText("");

    // From the tool bar straight to the panel's Copy: the pointer never crosses the view.
    QWidget* copy = panel->ItemWidget(Ck4vViewOptionsExpl::kIdCopy);
    ASSERT_NE(copy, nullptr);
    const ui::Point onCopy = CentreOf(*copy);
    ASSERT_TRUE(Xdotool(ui::testing::MoveTo(onButton) + ui::testing::MoveTo(onCopy) +
                        QStringList{"sleep", "0.2", "click", "1", "sleep", "0.2"}));
    ui::testing::PumpUntil([] { return persistence::IsMaterialOnClipboard(); }, 2000);
    ASSERT_TRUE(persistence::IsMaterialOnClipboard()) << "Copy took the panel's part";
    EXPECT_EQ(panel->CurrentCode(), shown);

    // Pasted onto the block with the menu's keys.
    const testing::SampleBlock block(*scene.player);
    ASSERT_TRUE(block.found);
    Object_* object = view->GetDocument()->GetConversionJob()->GetObjectSet().At(0);
    ASSERT_NE(SubObjectCode(0, block.part), shown) << "the block is another part";
    const ui::Point onBlock = scene.player->ClientToScreen(block.point);
    ASSERT_TRUE(
        Xdotool(ui::testing::MoveTo(onBlock) + ui::testing::MoveTo({onBlock.x + 2, onBlock.y})));
    ASSERT_TRUE(testing::ChooseFromMenu(*scene.app.MainFrame()->widget(), "&Tools",
                                        "Paste Part Materia&l"));
    ui::testing::PumpUntil([] { return false; }, 500);
    std::uint8_t same = 0;
    ASSERT_EQ(ZVCompareMaterials(block.WornBy(object), shownMaterial, &same), base::kOk);
    EXPECT_NE(same, 0) << "the block wears the panel part's material";
}

}  // namespace
}  // namespace converter
