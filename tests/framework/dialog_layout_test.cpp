#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPainter>

#include "framework/dialog_background.h"
#include "framework/dialog_with_children.h"
#include "framework/test_app.h"

namespace framework {
namespace {

const std::string kPack = std::string(ZR_SOURCE_DIR) + "/tests/framework/data/pack";
constexpr std::uint32_t kColumnsTemplate = 1002;
constexpr std::uint32_t kLeft = 2001;
constexpr std::uint32_t kRight = 2002;

TEST(Anchors, EdgesFollowWhatTheyAreAnchoredTo) {
    const ui::Rect oldClient{0, 0, 200, 100};
    const ui::Rect newClient{0, 0, 300, 150};  // grown by (100, 50)
    const ui::Rect child{150, 60, 190, 90};
    using A = Anchor;
    struct Case {
        Anchors anchors;
        ui::Rect expected;
    };
    const Case cases[] = {
        {{A::kFar, A::kFar, A::kFar, A::kFar}, {250, 110, 290, 140}},          // moves
        {{A::kNear, A::kNear, A::kFar, A::kFar}, {150, 60, 290, 140}},         // stretches
        {{A::kCentre, A::kFixed, A::kCentre, A::kFixed}, {200, 60, 240, 90}},  // stays centred
        {{A::kFixed, A::kFixed, A::kFixed, A::kFixed}, child},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CZFDialogWithChildren::Reposition(child, c.anchors, oldClient, newClient),
                  c.expected);
    }
}

class Stretching : public CZFDialogWithChildren {
  public:
    Stretching() : CZFDialogWithChildren(kColumnsTemplate) {}

  protected:
    void AddChildren() override {
        AddChildById(kLeft, {Anchor::kNear, Anchor::kNear, Anchor::kFar, Anchor::kFar});
        AddChildById(kRight, {Anchor::kFar, Anchor::kNear, Anchor::kFar, Anchor::kNear});
        AddChildById(4711, {});  // no such item: passed over
    }
};

class DialogLayout : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::testing::App();
        ASSERT_TRUE(ui::Resources::Get().AddPack(kPack));
    }
    void TearDown() override { ui::Resources::Get().RemovePack(kPack); }
    testing_support::TempFolder temp_;
    testing::TestApp app_{temp_.path()};
};

TEST_F(DialogLayout, ChildrenFollowTheDialogsEdges) {
    Stretching dialog;
    ASSERT_TRUE(dialog.CreateModeless());
    QWidget* left = dialog.ItemWidget(kLeft);
    QWidget* right = dialog.ItemWidget(kRight);
    const QRect leftBefore = left->geometry();
    const QRect rightBefore = right->geometry();
    const ui::Size size = dialog.ClientRect().GetSize();
    dialog.Resize({size.width + 100, size.height + 50});
    EXPECT_EQ(left->geometry(), leftBefore.adjusted(0, 0, 100, 50));
    EXPECT_EQ(right->geometry(), rightBefore.translated(100, 0));
    // Back to the first size: everything where it started.
    dialog.Resize(size);
    EXPECT_EQ(left->geometry(), leftBefore);
    EXPECT_EQ(right->geometry(), rightBefore);
    // Nothing is cut off by the form that holds the items.
    dialog.Resize({size.width + 100, size.height + 50});
    EXPECT_TRUE(left->parentWidget()->rect().contains(right->geometry()));
}

class Painted : public CZFDialogImpl {
  public:
    explicit Painted(std::uint32_t templateId = kColumnsTemplate) : CZFDialogImpl(templateId) {}
};

QImage Solid(QSize size, QColor colour) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

TEST_F(DialogLayout, PlainAndTiledBackgroundsFillAtOnce) {
    Painted dialog;
    ASSERT_TRUE(dialog.CreateModeless());
    CZFDialogBackground& background = dialog.Background();
    const QColor face = dialog.widget()->palette().color(QPalette::Window);
    EXPECT_EQ(background.UniformColour(dialog), face);
    QImage into(40, 20, QImage::Format_ARGB32);
    QPainter painter(&into);
    EXPECT_TRUE(background.Draw(dialog, painter, {5, 5, 45, 25}));
    EXPECT_EQ(into.pixelColor(10, 10), face);
    EXPECT_FALSE(background.HasCache());  // one colour: nothing composed

    Painted tiled;
    tiled.Background().SetImages(Solid({8, 8}, QColor(10, 120, 30)), {}, {});
    ASSERT_TRUE(tiled.CreateModeless());
    EXPECT_EQ(tiled.Background().UniformColour(tiled), QColor(10, 120, 30));

    Painted off;
    off.Background().SetNoBackground(true);
    ASSERT_TRUE(off.CreateModeless());
    EXPECT_FALSE(off.Background().Draw(off, painter, {0, 0, 10, 10}));
}

TEST_F(DialogLayout, BandsRepeatDownTheLeftEdge) {
    Painted dialog;
    QImage band = Solid({6, 40}, Qt::red);
    for (int x = 0; x < 6; ++x) {
        band.setPixelColor(x, 0, Qt::blue);  // marks where each copy starts
    }
    dialog.Background().SetImages({}, band, {});
    ASSERT_TRUE(dialog.CreateModeless());
    dialog.Resize({120, 100});
    EXPECT_FALSE(dialog.Background().UniformColour(dialog));
    QImage into(120, 100, QImage::Format_ARGB32);
    QPainter painter(&into);
    ASSERT_TRUE(dialog.Background().Draw(dialog, painter, dialog.ClientRect()));
    for (int y : {0, 40, 80}) {
        EXPECT_EQ(into.pixelColor(2, y), QColor(Qt::blue)) << y;
        EXPECT_EQ(into.pixelColor(2, y + 1), QColor(Qt::red)) << y;
    }
    EXPECT_EQ(into.pixelColor(60, 50), dialog.widget()->palette().color(QPalette::Window));
    EXPECT_TRUE(dialog.Background().HasCache());
    // A control asks for the part under it and gets it at its own origin.
    QImage part(10, 10, QImage::Format_ARGB32);
    QPainter partPainter(&part);
    const ui::Rect screen = dialog.ClientToScreen(ui::Rect{0, 38, 10, 48});
    EXPECT_EQ(dialog.Send(DrawChildBackgroundMessage(), reinterpret_cast<ui::WParam>(&partPainter),
                          reinterpret_cast<ui::LParam>(&screen)),
              1);
    EXPECT_EQ(part.pixelColor(2, 2), QColor(Qt::blue));  // y = 40 of the dialog
}

TEST_F(DialogLayout, AStandardBandPutsItsImageInTheCorner) {
    testing_support::TempFolder pack;
    std::filesystem::create_directories(pack.path() / "images");
    ASSERT_TRUE(Solid({8, 8}, Qt::green)
                    .save(QString::fromStdString((pack.path() / "images/3249_band.png").string())));
    ASSERT_TRUE(ui::Resources::Get().AddPack(pack.path().string()));
    Painted dialog;
    dialog.Background().SetImages(Solid({4, 4}, Qt::red), {}, {});
    ASSERT_TRUE(dialog.CreateModeless());
    QImage into(20, 20, QImage::Format_ARGB32);
    QPainter painter(&into);
    const auto standard = [&](ui::WParam on) { dialog.Send(BandIsStandardMessage(), on); };

    standard(1);
    ASSERT_TRUE(dialog.Background().HasBand());
    ASSERT_TRUE(dialog.Background().Draw(dialog, painter, {0, 0, 20, 20}));
    EXPECT_EQ(into.pixelColor(2, 2), QColor(Qt::green));
    EXPECT_EQ(into.pixelColor(12, 12), QColor(Qt::red));
    standard(1);  // no change: the composed picture stays
    EXPECT_TRUE(dialog.Background().HasCache());
    standard(0);
    EXPECT_FALSE(dialog.Background().HasBand());
    EXPECT_FALSE(dialog.Background().HasCache());
    ui::Resources::Get().RemovePack(pack.path().string());
}

}  // namespace
}  // namespace framework
