// A material dragged with the real mouse from a list of the program onto the scene's view:
// the list's drag goes through the drag manager to the view's drop messages, and the part
// under the pointer takes the material. Beside the scene the drop is refused.

#include <gtest/gtest.h>

#include "converter/application/app.h"
#include "converter/application/main_frame.h"
#include "converter/document/document.h"
#include "converter/view/view.h"
#include "courtyard_on_screen.h"
#include "engine/zv_api.h"
#include "framework/drag_manager.h"
#include "framework/list_view.h"
#include "platform/ui/ui_test_app.h"
#include "platform/ui/xdotool.h"
#include "sample_block.h"

namespace converter {
namespace {

using ui::testing::Xdotool;

QStringList Drag(ui::Point from, ui::Point to) {
    return ui::testing::DragSteps(from, to, 16);
}

ui::LParam PackedPoint(ui::Point p) {
    return static_cast<ui::LParam>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(p.x)) |
                                   static_cast<std::uint32_t>(static_cast<std::uint16_t>(p.y))
                                       << 16);
}

// A list row of one material that talks to targets by the material messages.
class MaterialRow final : public framework::CListViewItem {
  public:
    explicit MaterialRow(Material_* material) : material_(material) {}
    std::string GetText() override { return "Red"; }
    bool TestDropTarget(ui::Window& target, ui::Point client) override {
        return ui::SendMessage(&target, Ids().targetOk, 1, PackedPoint(client)) != 0;
    }
    bool DragOverWindow(ui::Window& target, ui::Point client) override {
        ++dragsAnswered;
        return ui::SendMessage(&target, Ids().drag, Handle(), PackedPoint(client)) != 0;
    }
    bool DropOnWindow(ui::Window& target, ui::Point client) override {
        dropTaken = ui::SendMessage(&target, Ids().drop, Handle(), PackedPoint(client)) != 0;
        return dropTaken;
    }
    int dragsAnswered = 0;
    bool dropTaken = false;

  private:
    static const MaterialDragMessages& Ids() { return MaterialDragMessages::Get(); }
    ui::WParam Handle() const { return reinterpret_cast<ui::WParam>(material_); }
    Material_* material_;
};

TEST(MaterialDrop, DraggedFromAListOntoAPartOfTheScene) {
    testing::CourtyardOnScreen scene;
    ASSERT_TRUE(scene.Open());
    Ck4vConvChildView* view = scene.view;
    CPlayerControl* player = scene.player;

    {
        // Released before the engine stops, with the document.
        const zoruvis::zvhMaterialWrapper red(1.0f, 0.0f, 0.0f, 1.0f);
        ui::Window listFrame;
        ASSERT_TRUE(listFrame.Create(nullptr, {940, 80, 1240, 400}, 0, ui::kStyleVisible, "List"));
        framework::CExListView list;
        ASSERT_TRUE(list.Create(&listFrame, listFrame.ClientRect()));
        auto* row =
            static_cast<MaterialRow*>(list.AddItem(std::make_unique<MaterialRow>(red.Get())));
        ui::testing::PumpUntil([] { return false; }, 500);

        const testing::SampleBlock sampleBlock(*player);
        const ui::Point block = sampleBlock.point;
        ASSERT_TRUE(sampleBlock.found);
        Object_* object = view->GetDocument()->GetConversionJob()->GetObjectSet().At(0);
        const auto partMaterial = [&] { return sampleBlock.WornBy(object); };
        Material_* before = partMaterial();
        ASSERT_NE(before, red.Get());
        const ui::Rect cell = list.ItemRect(row);
        const ui::Point from = list.ClientToScreen(
            ui::Point{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
        const ui::Point onBlock = player->ClientToScreen(block);
        ASSERT_NE(framework::WindowAtScreenPoint(onBlock), nullptr);

        // Dropped beside the scene (on the view's empty corner) nothing changes.
        ASSERT_TRUE(Xdotool(Drag(from, player->ClientToScreen(ui::Point{2, 2}))));
        EXPECT_FALSE(row->dropTaken);
        EXPECT_EQ(partMaterial(), before);

        ASSERT_TRUE(Xdotool(Drag(from, onBlock)));
        EXPECT_GT(row->dragsAnswered, 0) << "the view heard the drag";
        EXPECT_TRUE(row->dropTaken);
        EXPECT_EQ(partMaterial(), red.Get());
        EXPECT_FALSE(list.IsDragging());
        ui::testing::Screenshot("zenor_material_drop.png");
    }
}

}  // namespace
}  // namespace converter
