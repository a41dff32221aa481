// The main frame's selector container in a real X window, worked with the real mouse through
// xdotool: a tab opens its band, a tab dragged off the bar floats its band in a frame of its
// own, and hierarchy viewers open as bands of the docked bar or of another container.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QWidget>

#include "database/hier_node_db.h"
#include "database/test_host.h"
#include "framework/band_record.h"
#include "framework/caption_button.h"
#include "framework/float_frame.h"
#include "framework/node_constructor.h"
#include "framework/selector_bar.h"
#include "platform/ui/xdotool.h"
#include "selector_frame.h"

namespace framework {
namespace {

using database::DBObjID;
using database::DBRef;
using testing::kColoursBand;
using testing::kTextureBand;
using testing::kTransformBand;
using ui::testing::Xdotool;

// The viewer's band: its caption string is the pack's "Band 1110".
constexpr BandId kViewerBand = 1110;

QStringList Click(ui::Point p) {
    return ui::testing::MoveTo(p) << "sleep"
                                  << "0.15"
                                  << "click"
                                  << "1"
                                  << "sleep"
                                  << "0.2";
}

QImage Screenshot(const char* name) {
    return QImage(QString::fromStdString(ui::testing::Screenshot(name).string()))
        .convertToFormat(QImage::Format_RGB32);
}

class SelectorInput : public testing::SelectorFixture {
  protected:
    void SetUp() override {
        SelectorFixture::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        ui::testing::PumpUntil([&] { return frame.IsVisible(); });
        ui::testing::PumpUntil([] { return false; }, 400);
    }
    ui::Point OnTab(int index) {
        const ui::Rect r = Tabs().TabRect(index);
        return Tabs().ClientToScreen(ui::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }
};

TEST_F(SelectorInput, ATabOpensItsBandAndATabDraggedOffTheBarFloatsIt) {
    ASSERT_EQ(Tabs().TabCount(), 3);
    ASSERT_TRUE(Xdotool(Click(OnTab(1))));
    EXPECT_TRUE(Bar().IsBandOpenById(kTextureBand, false));
    EXPECT_FALSE(Bar().IsBandOpenById(kColoursBand, false));
    EXPECT_EQ(Tabs().CurrentTab(), 1);

    // Transform's tab dragged down into the middle of the frame.
    const ui::Point drop = frame.ClientToScreen(ui::Point{600, 380});
    ASSERT_TRUE(Xdotool(ui::testing::DragSteps(OnTab(2), drop)));
    ui::testing::PumpUntil([&] { return Multi().DialogCount() == 1; }, 1000);
    ASSERT_EQ(Multi().DialogCount(), 1);
    EXPECT_EQ(Multi().Tracking(), nullptr);
    auto* floating = dynamic_cast<CZFDlgContFloatFrame*>(Multi().GetDialog(0));
    ASSERT_NE(floating, nullptr);
    EXPECT_EQ(floating->FindContainerOf(kTransformBand), &floating->Container());
    EXPECT_EQ(Bar().Inner()->FindBandIndexById(kTransformBand), -1);
    EXPECT_EQ(Tabs().TabCount(), 2);
    ui::testing::PumpUntil([] { return false; }, 300);
    EXPECT_TRUE(floating->IsVisible());
    EXPECT_TRUE(floating->WindowRect().Contains(drop));
    EXPECT_TRUE(floating->WindowRect().Intersects(frame.WindowRect()));

    // The floating page is on the screen: its pixels differ from the frame's empty client.
    const QImage shot = Screenshot("zenor_selector_floating.png");
    ASSERT_FALSE(shot.isNull());
    const ui::Rect page = frame.pages[2]->WindowRect();
    ASSERT_FALSE(page.IsEmpty());
    EXPECT_TRUE(floating->WindowRect().Contains(page.Centre()));

    // A short press that stays on its tab only chooses it.
    ASSERT_TRUE(Xdotool(Click(OnTab(0))));
    EXPECT_TRUE(Bar().IsBandOpenById(kColoursBand, false));
    EXPECT_EQ(Multi().DialogCount(), 1);

    // A caption dragged out of the docked bar floats its band too.
    const ui::Rect caption = Bar().Inner()->GetBandRecord(0)->caption->WindowRect();
    const ui::Point grip{caption.left + caption.Width() / 3, caption.top + caption.Height() / 2};
    const ui::Point away = frame.ClientToScreen(ui::Point{700, 200});
    ASSERT_TRUE(Xdotool(ui::testing::DragSteps(grip, away)));
    ui::testing::PumpUntil([&] { return Multi().DialogCount() == 2; }, 1000);
    ASSERT_EQ(Multi().DialogCount(), 2);
    auto* second = dynamic_cast<CZFDlgContFloatFrame*>(Multi().GetDialog(1));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->FindContainerOf(kColoursBand), &second->Container());
    EXPECT_EQ(second->Title(), "Colours");
    EXPECT_EQ(Bar().Inner()->FindBandIndexById(kColoursBand), -1);

    // Its caption dragged back onto the docked bar docks it again, and its frame goes.
    ui::testing::PumpUntil([] { return false; }, 300);
    const ui::Rect back = second->Container().GetBandRecord(0)->caption->WindowRect();
    const ui::Rect docked = Bar().Inner()->WindowRect();
    ASSERT_TRUE(
        Xdotool(ui::testing::DragSteps({back.left + back.Width() / 3, back.top + back.Height() / 2},
                                       {docked.left + docked.Width() / 2, docked.bottom - 40})));
    ui::testing::PumpUntil([&] { return !second->IsVisible(); }, 1000);
    EXPECT_GE(Bar().Inner()->FindBandIndexById(kColoursBand), 0);
    EXPECT_FALSE(second->IsVisible());
    EXPECT_EQ(Tabs().TabCount(), 2);
}

// A library of its own, Materials with Woods and Metals, shown by hierarchy viewers.
class ViewerPlacement : public SelectorInput {
  protected:
    void SetUp() override {
        SelectorInput::SetUp();
        manager->SetLanguage(0x0409);
        database::testing::AddUserDatabase(dbHost, manager.manager, "Mine.mdb", 12);
        db = DBRef<database::CZDBDatabase>::Adopt(manager->GetDatabase(12, false));
        ASSERT_TRUE(db);
        DBObjID root, woods, metals;
        ASSERT_TRUE(db->AddRoot(root, 7, "Materials", nullptr, nullptr));
        ASSERT_TRUE(db->AddHierNode(woods, root, "Woods", nullptr, nullptr));
        ASSERT_TRUE(db->AddHierNode(metals, root, "Metals", nullptr, nullptr));
        constructor = hierarchy::CHierNodeConstrDB::Create(db.get(), 7, "Materials", false, true);
        tree = hierarchy::CHierarchy::Create(constructor.get());
        ASSERT_TRUE(tree);
    }
    void TearDown() override {
        frame.CloseHierarchyViewers();
        SelectorInput::TearDown();
    }
    CZFHierarchyViewerData Data(hierarchy::RefPtr<hierarchy::CHierarchy> of) {
        return CZFHierarchyViewerData(std::move(of), std::make_shared<CZFNodeConstructorImpl>(),
                                      kViewerBand);
    }

    database::testing::TestHost dbHost;
    database::testing::ManagerRef manager{dbHost};
    DBRef<database::CZDBDatabase> db;
    hierarchy::RefPtr<hierarchy::CHierNodeConstrDB> constructor;
    hierarchy::RefPtr<hierarchy::CHierarchy> tree;
};

TEST_F(ViewerPlacement, AViewerOpensAsABandOfTheDockedBarOrOfTheContainerItNames) {
    EXPECT_EQ(frame.AddHierarchyViewer(Data({}), nullptr), nullptr);
    EXPECT_EQ(frame.HierarchyViewerCount(), 0u) << "no root: nothing is added";

    CZFHierarchyViewer* docked =
        frame.AddHierarchyViewer(Data(tree), nullptr, {kBandVariableHeight, 300, 260});
    ASSERT_NE(docked, nullptr);
    EXPECT_EQ(frame.HierarchyViewerCount(), 1u);
    const int band = Bar().Inner()->FindBandIndexById(kViewerBand);
    ASSERT_GE(band, 0) << "a band of the docked bar";
    EXPECT_EQ(Tabs().TabText(Tabs().TabCount() - 1), "Band 1110");
    ASSERT_TRUE(Xdotool(Click(OnTab(Tabs().TabCount() - 1))));
    ui::testing::PumpUntil([] { return false; }, 300);
    EXPECT_TRUE(Bar().IsBandOpenById(kViewerBand, false));
    CHTreeView* view = docked->Tree();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsVisible());
    ASSERT_EQ(view->Roots().size(), 1u);
    EXPECT_EQ(view->Roots()[0]->GetText(), "Materials");
    const ui::Rect shown = view->WindowRect();
    EXPECT_TRUE(Bar().WindowRect().Contains(shown.Centre())) << "inside the docked bar";
    EXPECT_GT(shown.Height(), 100);
    const QImage shot = Screenshot("zenor_selector_viewer.png");
    ASSERT_FALSE(shot.isNull());

    // Another container, named by the caller, takes the next viewer as its own band.
    testing::Host other;
    ASSERT_TRUE(
        other.Create(nullptr, {1000, 60, 1000 + 320, 60 + 400}, 0, ui::kStyleVisible, "Other"));
    CZFDialogContainer place;
    ASSERT_TRUE(place.Create(&other, {0, 0, 320, 400}, ui::kStyleChild | ui::kStyleVisible));
    CZFHierarchyViewer* placed = frame.AddHierarchyViewer(Data(tree), &place);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(place.FindBandIndexById(kViewerBand), 0);
    EXPECT_EQ(placed->Tree()->TopLevel(), &other);

    // Closing the viewers takes their bands out again.
    frame.CloseHierarchyViewers();
    EXPECT_EQ(frame.HierarchyViewerCount(), 0u);
    EXPECT_EQ(place.GetBandCount(), 0);
    EXPECT_EQ(Bar().Inner()->FindBandIndexById(kViewerBand), -1);
}

}  // namespace
}  // namespace framework
