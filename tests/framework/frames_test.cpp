#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <set>

#include "framework/child_frame.h"
#include "framework/dock_bar.h"
#include "framework/main_frame.h"
#include "framework/test_app.h"
#include "framework/toolbar_manager.h"
#include "platform/ui/menu.h"
#include "platform/ui/screen.h"
#include "resources/ids.h"

namespace framework {
namespace {

namespace fs = std::filesystem;

// A view that keeps its layout cookie: given by the frame's message, or at construction.
class CookieView : public ui::View {
  public:
    CookieView() {
        OnMessageId(GetLayoutCookieMessage(), [this](ui::WParam, ui::LParam l) -> ui::LResult {
            *reinterpret_cast<std::uint32_t*>(l) = cookie;
            return 0;
        });
        OnMessageId(SetLayoutCookieMessage(), [this](ui::WParam w, ui::LParam) -> ui::LResult {
            cookie = static_cast<std::uint32_t>(w);
            ++cookieMessages;
            return 0;
        });
    }
    std::uint32_t cookie = 0;
    int cookieMessages = 0;

    static QColor ColourOf(std::uint32_t cookie) {
        return QColor::fromHsv(int(cookie * 47 % 360), 160, 220);
    }

  protected:
    void OnPaint(QPainter& painter, const ui::Rect&) override {
        const ui::Rect r = ClientRect();
        painter.fillRect(0, 0, r.Width(), r.Height(), ColourOf(cookie));
        painter.drawText(8, 20, QString::number(cookie));
    }
};

class FrameFixture : public ::testing::Test {
  protected:
    static constexpr std::uint32_t kTemplateId = 7000;
    static constexpr std::uint32_t kFrameStringId = 7001;

    void SetUp() override {
        ui::testing::App();
        testing::WritePack(packRoot_, "7001 = House\\n3D object\n");
        ASSERT_TRUE(ui::Resources::Get().AddPack(packRoot_.string()));
        auto docTemplate = std::make_unique<CZFMultiDocTemplate>(
            kTemplateId,
            ui::DocTemplateClasses{[] { return std::make_unique<ui::Document>(); },
                                   [] { return std::make_unique<CZFChildFrame>(); },
                                   [] { return std::make_unique<CookieView>(); }},
            kFrameStringId);
        template_ = docTemplate.get();
        app_.AddDocTemplate(std::move(docTemplate));
        ASSERT_TRUE(main_.CreateFrame({0, 0, 900, 700}, "Main"));
        app_.SetMainWindow(&main_);
        document_ = template_->OpenDocumentFile({});
        ASSERT_NE(document_, nullptr);
        frame_ = dynamic_cast<CZFChildFrame*>(main_.ActiveChild());
        ASSERT_NE(frame_, nullptr);
    }
    void TearDown() override {
        main_.Destroy();
        ui::Resources::Get().RemovePack(packRoot_.string());
    }

    std::set<ui::View*> Views() const {
        return {document_->Views().begin(), document_->Views().end()};
    }
    std::uint32_t CookieOf(ui::Window* w) const {
        auto* view = dynamic_cast<CookieView*>(w);
        return view != nullptr ? view->cookie : 0xFFFFFFFF;
    }

    testing_support::TempFolder temp_;
    fs::path packRoot_ = temp_.path() / "strings-pack";
    testing::TestApp app_{temp_.path()};
    CZFMainFrame main_;
    CZFMultiDocTemplate* template_ = nullptr;
    ui::Document* document_ = nullptr;
    CZFChildFrame* frame_ = nullptr;
};

TEST_F(FrameFixture, TwoGroupsSplitTheFrame) {
    app_.features.insert(164);  // views hear their cookies
    PaneLayout layout;
    layout.split = true;
    layout.rowsA = layout.columnsA = 1;
    layout.rowsB = layout.columnsB = 2;
    layout.cookies = {10, 11, 12, 13, 14};
    ASSERT_TRUE(frame_->ApplyLayout(layout));
    ui::DeliverPostedMessages();
    CZFSplitterWnd& outer = frame_->OuterSplitter();
    ASSERT_TRUE(outer.Exists());
    EXPECT_EQ(outer.Rows(), 1);
    EXPECT_EQ(outer.Columns(), 2);
    CZFSplitterWnd& b = frame_->GroupBSplitter();
    ASSERT_TRUE(b.Exists());
    EXPECT_EQ(outer.GetPane(0, 1), &b);
    EXPECT_EQ(b.Rows(), 2);
    EXPECT_EQ(b.Columns(), 2);
    EXPECT_FALSE(frame_->GroupASplitter().Exists());
    EXPECT_EQ(CookieOf(outer.GetPane(0, 0)), 10u);
    EXPECT_EQ(CookieOf(b.GetPane(0, 0)), 11u);
    EXPECT_EQ(CookieOf(b.GetPane(0, 1)), 12u);
    EXPECT_EQ(CookieOf(b.GetPane(1, 0)), 13u);
    EXPECT_EQ(CookieOf(b.GetPane(1, 1)), 14u);
    EXPECT_EQ(document_->Views().size(), 5u);  // the first view was destroyed: no cookie 0

    // Each pane shows its own view where the layout put it.
    const QImage picture = frame_->widget()->grab().toImage();
    const auto colourAt = [&](ui::Window* pane) {
        const ui::Point centre = frame_->ScreenToClient(pane->ClientToScreen(
            ui::Point{pane->ClientRect().Width() / 2, pane->ClientRect().Height() / 2}));
        return picture.pixel(centre.x, centre.y);
    };
    EXPECT_EQ(colourAt(outer.GetPane(0, 0)), CookieView::ColourOf(10).rgb());
    EXPECT_EQ(colourAt(b.GetPane(1, 1)), CookieView::ColourOf(14).rgb());
    EXPECT_LT(b.GetPane(1, 1)->WindowRect().left - outer.GetPane(0, 0)->WindowRect().left,
              frame_->ClientRect().Width());
}

TEST_F(FrameFixture, ReapplyingALayoutKeepsTheViews) {
    app_.features.insert(164);
    PaneLayout layout;
    layout.rowsA = 2;
    layout.columnsA = 2;
    layout.cookies = {1, 2, 3, 4};
    ASSERT_TRUE(frame_->ApplyLayout(layout));
    ui::DeliverPostedMessages();
    const std::set<ui::View*> before = Views();
    ASSERT_EQ(before.size(), 4u);
    ASSERT_TRUE(frame_->ApplyLayout(layout));
    EXPECT_EQ(Views(), before);
    for (ui::View* v : before) {
        EXPECT_EQ(dynamic_cast<CookieView*>(v)->cookieMessages, 1);  // only when made
    }
    // A smaller layout keeps the views it asks for and destroys the rest.
    PaneLayout two;
    two.cookies = {3, 1};
    ASSERT_TRUE(frame_->ApplyLayout(two));
    const std::set<ui::View*> after = Views();
    ASSERT_EQ(after.size(), 2u);
    for (ui::View* v : after) {
        EXPECT_TRUE(before.count(v) != 0);
    }
    EXPECT_EQ(frame_->OuterSplitter().Rows(), 2);  // stacked
    EXPECT_EQ(CookieOf(frame_->OuterSplitter().GetPane(0, 0)), 3u);
    ASSERT_NE(frame_->GetActiveView(), nullptr);
    EXPECT_TRUE(after.count(frame_->GetActiveView()) != 0);

    // Back to one view.
    ASSERT_TRUE(frame_->ApplyLayout(PaneLayout{}));
    EXPECT_FALSE(frame_->OuterSplitter().Exists());
    ASSERT_EQ(Views().size(), 1u);
    EXPECT_EQ(frame_->Pane(), frame_->GetActiveView());
}

TEST_F(FrameFixture, ALayoutThatCannotBeBuiltChangesNothing) {
    const std::set<ui::View*> before = Views();
    struct Case {
        std::uint32_t rowsA, columnsA, rowsB, columnsB;
        std::size_t cookies;
    };
    const Case cases[] = {
        {0, 2, 0, 0, 2}, {2, 0, 0, 0, 3}, {2, 2, 0, 0, 3},
        {1, 1, 2, 0, 5}, {1, 1, 2, 2, 4}, {0, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        PaneLayout layout;
        layout.rowsA = c.rowsA;
        layout.columnsA = c.columnsA;
        layout.rowsB = c.rowsB;
        layout.columnsB = c.columnsB;
        layout.cookies.assign(c.cookies, 7);
        EXPECT_FALSE(frame_->ApplyLayout(layout)) << c.rowsA << c.columnsA << c.rowsB << c.columnsB;
        EXPECT_EQ(Views(), before);
        EXPECT_FALSE(frame_->OuterSplitter().Exists());
    }
}

TEST_F(FrameFixture, WithoutCapability164NoViewHearsItsCookie) {
    PaneLayout layout;
    layout.cookies = {5, 6};
    ASSERT_TRUE(frame_->ApplyLayout(layout));
    ui::DeliverPostedMessages();
    for (ui::View* v : Views()) {
        EXPECT_EQ(dynamic_cast<CookieView*>(v)->cookieMessages, 0);
    }
}

TEST_F(FrameFixture, TheActiveViewCanFillTheFrame) {
    PaneLayout layout;
    layout.split = true;
    layout.cookies = {1, 2};
    ASSERT_TRUE(frame_->ApplyLayout(layout));
    ui::View* active = frame_->GetActiveView();
    ASSERT_NE(active, nullptr);
    ui::Window* pane = active->Parent();
    ASSERT_TRUE(frame_->MaximizeActiveView(true));
    EXPECT_EQ(active->Parent(), frame_);
    EXPECT_EQ(active->RectInParent(), frame_->ClientRect());
    EXPECT_FALSE(frame_->OuterSplitter().widget()->isVisibleTo(frame_->widget()));
    ASSERT_TRUE(frame_->MaximizeActiveView(false));
    EXPECT_EQ(active->Parent(), pane);
    EXPECT_TRUE(frame_->OuterSplitter().widget()->isVisibleTo(frame_->widget()));
}

TEST_F(FrameFixture, TitlesNameTheWindowAndTheKind) {
    document_->SetTitle("house");
    struct Case {
        const char* frameString;
        int number;
        const char* title;
    };
    const Case cases[] = {
        {"7001 = House\\n3D object\n", 2, "house:2 [3D object]"},
        {"7001 = House\\nObject\\n3D object\n", 0, "house [3D object]"},
        {"7001 = House\n", 0, "house"},
        {"7001 = House\n", 3, "house:3"},
    };
    for (const Case& c : cases) {
        testing::WritePack(packRoot_, c.frameString);
        ASSERT_TRUE(ui::Resources::Get().AddPack(packRoot_.string()));
        frame_->SetWindowNumber(c.number);
        frame_->OnUpdateFrameTitle();
        EXPECT_EQ(frame_->Text(), c.title);
    }
}

TEST_F(FrameFixture, TheMainWindowComesBackWhereItWasClosed) {
    app_.WriteProfileString("lastWindowPos", "Main", "0; 1; 0; 0");  // unreadable
    app_.RestoreMainWindowPlacement();
    EXPECT_TRUE(main_.widget()->isMaximized());
    app_.WriteProfileString("lastWindowPos", "Main", "0; 1; 0; 0; 0; 0; 40; 30; 640; 510");
    app_.RestoreMainWindowPlacement();
    EXPECT_FALSE(main_.widget()->isMaximized());
    EXPECT_EQ(ui::GetWindowPlacement(main_).normal, (ui::Rect{40, 30, 640, 510}));
}

TEST_F(FrameFixture, ALoneDockedBarFillsItsDockBar) {
    main_.EnableDefaultDocking();
    ui::ControlBar first;
    ASSERT_TRUE(first.CreateBar(main_, ui::kStyleChild | ui::kStyleVisible,
                                ui::kBarAlignTop | ui::kBarToolTips, 0xE820));
    first.EnableDocking(ui::kBarAlignAny);
    ASSERT_TRUE(main_.DockControlBar(first, ui::kIdDockBarTop));
    auto* dock = dynamic_cast<CZFDockBar*>(main_.GetDockBar(ui::kIdDockBarTop));
    ASSERT_NE(dock, nullptr);
    main_.RecalcLayout();
    EXPECT_EQ(dock->DockedCount(), 1);
    EXPECT_EQ(first.RectInParent().TopLeft(), (ui::Point{0, 0}));
    EXPECT_EQ(first.RectInParent().GetSize(), dock->ClientRect().GetSize());
    EXPECT_EQ(main_.GetDockBar(ui::kIdDockBarLeft) != nullptr, true);
    EXPECT_EQ(main_.GetDockBar(ui::kIdDockBarBottom), nullptr);  // not a default side
}

TEST_F(FrameFixture, OtherWindowsFindTheMainFrame) {
    EXPECT_EQ(ZFFindMainFrame(frame_->GetActiveView()), &main_);
    EXPECT_EQ(ZFFindMainFrame(nullptr), nullptr);
    EXPECT_EQ(main_.Send(SuspendGraphicsDeviceMessage()), 42);
    EXPECT_EQ(frame_->HelpId(), kFrameStringId);
}

TEST(DocTemplate, ItsMenuIsRegisteredUnderTheTemplateId) {
    ui::testing::App();
    CZFMultiDocTemplate scene(res::menu::ConvSceneMenu, {}, 0);
    scene.LoadTemplate();
    const std::shared_ptr<ui::Menu> menu = scene.SharedMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_GT(menu->Count(), 0);
    EXPECT_TRUE(ZFGetToolBarManager().FindLayout(res::menu::ConvSceneMenu, menu.get()));
    EXPECT_EQ(menu->Data(), res::menu::ConvSceneMenu);
    EXPECT_EQ(menu->Item(0).data & 0xFFFF, 1u) << "the first item has the first key";
}

}  // namespace
}  // namespace framework
