// Floating frames of the selector container in a real X window, worked with the real mouse and
// keys through xdotool: a band torn off goes on being dragged in its frame, shows over another
// container where it would go and lands there; a frame's page button takes bands as pages of
// its second container, below it, and switches between them.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>

#include "framework/band_record.h"
#include "framework/caption_button.h"
#include "framework/float_frame.h"
#include "platform/ui/menu.h"
#include "platform/ui/xdotool.h"
#include "selector_frame.h"

namespace framework {
namespace {

using testing::kColoursBand;
using testing::kTextureBand;
using testing::kTransformBand;
using ui::testing::MoveTo;
using ui::testing::Xdotool;

// A press at `from` and a move in small steps to `to`, the button still held.
QStringList PressAndMove(ui::Point from, ui::Point to, int steps = 14) {
    QStringList s = MoveTo(from) << "sleep"
                                 << "0.15"
                                 << "mousedown"
                                 << "1";
    for (int i = 1; i <= steps; ++i) {
        s << MoveTo({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps})
          << "sleep"
          << "0.04";
    }
    return s << "sleep"
             << "0.2";
}

QStringList Release() {
    return {"sleep", "0.1", "mouseup", "1", "sleep", "0.2"};
}

ui::Point Centre(const ui::Rect& r) {
    return {r.left + r.Width() / 2, r.top + r.Height() / 2};
}

// Where a caption is taken hold of: left of its middle, clear of a sub-band chooser.
ui::Point Grip(CZFDialogContainer& container, int band) {
    const ui::Rect r = container.GetBandRecord(band)->caption->WindowRect();
    return {r.left + r.Width() / 3, r.top + r.Height() / 2};
}

// The drop preview a container shows: a caption button of no band that carries the mark.
CZFDlgExpandButton* Preview(CZFDialogContainer& container) {
    for (ui::Window* child : container.Children()) {
        auto* button = dynamic_cast<CZFDlgExpandButton*>(child);
        if (button != nullptr && button->IsVisible() && !button->DropMark().empty() &&
            button->Index() == 0 && button->Title().empty()) {
            return button;
        }
    }
    return nullptr;
}

class FloatFrameInput : public testing::SelectorFixture {
  protected:
    void SetUp() override {
        SelectorFixture::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        ui::testing::PumpUntil([&] { return frame.IsVisible(); });
        ui::testing::PumpUntil([] { return false; }, 400);
    }
    void Wait(int ms = 300) {
        ui::testing::PumpUntil([] { return false; }, ms);
    }
    CZFDialogContainer& Docked() { return *Bar().Inner(); }
    CZFDlgContFloatFrame* Frame(int index) {
        return dynamic_cast<CZFDlgContFloatFrame*>(Multi().GetDialog(index));
    }
};

TEST_F(FloatFrameInput, ATornBandShowsWhereItWillGoAndLandsThereAndPagesSwitchBelowTheFrame) {
    // The docked bar shows once a tab opens a band.
    const ui::Rect tab = Tabs().TabRect(0);
    ASSERT_TRUE(Xdotool(MoveTo(Tabs().ClientToScreen(Centre(tab))) << "sleep"
                                                                   << "0.15"
                                                                   << "click"
                                                                   << "1"));
    Wait();
    ASSERT_TRUE(Bar().IsVisible());
    ASSERT_EQ(Docked().GetBandCount(), 3);

    // Transform's caption dragged off the bar floats it, and one press carries it on.
    const ui::Point away = frame.ClientToScreen(ui::Point{650, 120});
    ASSERT_TRUE(Xdotool(PressAndMove(Grip(Docked(), 2), away)));
    ASSERT_EQ(Multi().DialogCount(), 1);
    CZFDlgContFloatFrame* first = Frame(0);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsTracking()) << "the frame follows the held button";
    EXPECT_TRUE(first->WindowRect().Contains(away));
    ASSERT_TRUE(Xdotool(Release()));
    EXPECT_FALSE(first->IsTracking());
    Wait();
    ASSERT_EQ(first->Container().GetBandCount(), 1);
    EXPECT_EQ(first->Container().GetBandRecord(0)->id, kTransformBand);

    // Colours dragged over the middle of the floating transform page: a gap opens above it with
    // the band's caption in it, and the dragged frame keeps below the mark.
    ui::Window* transform = frame.pages[2].get();
    const ui::Point over = Centre(transform->WindowRect());
    ASSERT_TRUE(Xdotool(PressAndMove(Grip(Docked(), 0), over, 18)));
    ASSERT_EQ(Multi().DialogCount(), 2);
    CZFDlgContFloatFrame* dragged = Frame(1);
    ASSERT_NE(dragged, nullptr);
    EXPECT_TRUE(dragged->IsTracking());
    CZFDialogContainer& target = first->Container();
    const int caption = target.CaptionHeight();
    EXPECT_EQ(target.GetBandRecord(0)->top, caption) << "the transform band moved down";
    CZFDlgExpandButton* preview = Preview(target);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->DropMark(), "Colours");
    EXPECT_EQ(preview->RectInParent().top, 0);
    EXPECT_GE(dragged->WindowRect().top, preview->WindowRect().bottom);
    const QImage marked = QImage(QString::fromStdString(
                                     ui::testing::Screenshot("zenor_float_drop_mark.png").string()))
                              .convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(marked.isNull());
    // The mark is on the screen: the caption bar's colour where the gap is, unlike the page.
    const ui::Rect mark = preview->WindowRect();
    EXPECT_NE(marked.pixel(mark.left + 4, mark.top + mark.Height() / 2),
              marked.pixel(mark.left + 4, mark.bottom + caption + 20));
    ASSERT_TRUE(Xdotool(Release()));
    ui::testing::PumpUntil([&] { return target.GetBandCount() == 2; }, 1000);
    ASSERT_EQ(target.GetBandCount(), 2);
    EXPECT_EQ(target.GetBandRecord(0)->id, kColoursBand) << "where the mark stood";
    EXPECT_EQ(target.GetBandRecord(1)->id, kTransformBand);
    EXPECT_EQ(Preview(target), nullptr);
    Wait();
    EXPECT_FALSE(dragged->IsVisible()) << "its band left it";
    EXPECT_EQ(frame.pages[0]->Parent(), &target);

    // Texture, the docked bar's last band, dropped on the frame's page button: the first page
    // of its second container, shown below it.
    ui::Window* pageButton = first->PageButton();
    ASSERT_NE(pageButton, nullptr);
    ASSERT_TRUE(Xdotool(PressAndMove(Grip(Docked(), 0), Centre(pageButton->WindowRect()), 18)
                        << Release()));
    Wait();
    ASSERT_EQ(first->SecondContainer().GetBandCount(), 1);
    ASSERT_NE(first->SecondFrame(), nullptr);
    EXPECT_TRUE(first->SecondFrame()->IsVisible());
    EXPECT_EQ(first->ShownPage(), 0);
    EXPECT_EQ(first->SecondFrame()->WindowRect().top,
              first->WindowRect().bottom + 2 * CZFDlgContFloatFrmBase::kMargin);
    EXPECT_EQ(first->SecondFrame()->WindowRect().left, first->WindowRect().left);

    // Transform, dragged off the frame onto its own page button, is the second page.
    ASSERT_TRUE(
        Xdotool(PressAndMove(Grip(target, 1), Centre(pageButton->WindowRect()), 18) << Release()));
    Wait();
    ASSERT_EQ(first->SecondContainer().GetBandCount(), 2);
    EXPECT_EQ(first->FindContainerOf(kTransformBand), &first->SecondContainer());
    EXPECT_EQ(first->FindContainerOf(kColoursBand), &first->Container());
    EXPECT_EQ(first->ShownPage(), 1);
    EXPECT_TRUE(transform->IsVisible());
    EXPECT_FALSE(frame.pages[1]->IsVisible());

    // The page button's list switches between the pages (the list is answered by a script,
    // as a shown pop-up would be by the user).
    struct Choice {
        int entry;
        ui::Window* visible;
        ui::Window* hidden;
    };
    for (const Choice& choice :
         {Choice{0, frame.pages[1].get(), transform}, Choice{1, transform, frame.pages[1].get()}}) {
        std::vector<std::string> listed;
        ui::SetPopupScript([&](const ui::Menu& menu) {
            for (int i = 0; i < menu.Count(); ++i) {
                listed.push_back(menu.Item(i).text);
            }
            return menu.Item(choice.entry).id;
        });
        ASSERT_TRUE(Xdotool(MoveTo(Centre(pageButton->WindowRect())) << "sleep"
                                                                     << "0.15"
                                                                     << "click"
                                                                     << "1"));
        ui::SetPopupScript({});
        Wait();
        EXPECT_EQ(listed, (std::vector<std::string>{"Texture", "Transform"}));
        EXPECT_EQ(first->ShownPage(), choice.entry);
        EXPECT_TRUE(choice.visible->IsVisible()) << choice.entry;
        EXPECT_FALSE(choice.hidden->IsVisible()) << choice.entry;
        EXPECT_TRUE(
            first->SecondFrame()->WindowRect().Contains(Centre(choice.visible->WindowRect())));
    }
    const QImage pages =
        QImage(QString::fromStdString(ui::testing::Screenshot("zenor_float_pages.png").string()));
    EXPECT_FALSE(pages.isNull());
}

}  // namespace
}  // namespace framework
