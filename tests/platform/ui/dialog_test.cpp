#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>

#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"
#include "platform/ui/ui_test_app.h"

namespace ui {
namespace {

constexpr std::uint32_t kOptions = 12910;
constexpr std::uint32_t kName = 1001;
constexpr std::uint32_t kShadows = 1002;
constexpr std::uint32_t kApply = 1003;

const std::string kPack = std::string(ZR_SOURCE_DIR) + "/tests/platform/ui/data/pack";

class OptionsDialog : public Dialog {
  public:
    explicit OptionsDialog(std::uint32_t id = kOptions) : Dialog(id) {
        Commands().On(kApply, [this] { applied.push_back(ItemText(kName)); });
    }
    std::string initialName = "house";
    std::string acceptedName;
    std::vector<std::string> applied;
    std::vector<std::uint32_t> changed;

  protected:
    bool OnInitDialog() override {
        SetItemText(kName, initialName);
        return true;
    }
    void OnOK() override {
        acceptedName = ItemText(kName);
        Dialog::OnOK();
    }
    void OnControlChanged(std::uint32_t id) override { changed.push_back(id); }
};

class DialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::App();
        ASSERT_TRUE(Resources::Get().AddPack(kPack));
    }
    void TearDown() override {
        Dialog::SetModalScript({});
        Resources::Get().RemovePack(kPack);
    }
};

// A dialog with nothing to show ends while it initialises: it never shows or waits.
TEST_F(DialogTest, ModalDialogEndedWhileItInitialisesReturnsAtOnce) {
    struct EndsAtOnce : OptionsDialog {
        bool OnInitDialog() override {
            EndDialog(kIdRetry);
            return true;
        }
    } dialog;
    EXPECT_EQ(dialog.DoModal(), kIdRetry);
    EXPECT_FALSE(dialog.Exists());
}

TEST_F(DialogTest, ModalDialogRunsByScriptAndEndsThroughItsButtons) {
    OptionsDialog dialog;
    Dialog::SetModalScript([&](Dialog& d) {
        EXPECT_EQ(d.ItemText(kName), "house");
        EXPECT_EQ(d.ItemIds(), (std::vector<std::uint32_t>{kName, kShadows, kApply, 1, 2}));
        qobject_cast<QLineEdit*>(d.ItemWidget(kName))->setText("barn");
        qobject_cast<QAbstractButton*>(d.ItemWidget(kApply))->click();
        qobject_cast<QAbstractButton*>(d.ItemWidget(kShadows))->click();
        qobject_cast<QAbstractButton*>(d.ItemWidget(1))->click();  // OK
        return 0;
    });
    EXPECT_EQ(dialog.DoModal(), kIdOk);
    EXPECT_EQ(dialog.applied, (std::vector<std::string>{"barn"}));
    EXPECT_EQ(dialog.acceptedName, "barn");
    EXPECT_EQ(dialog.changed, (std::vector<std::uint32_t>{kShadows}));
    EXPECT_FALSE(dialog.Exists());

    // Escape cancels; a second run starts afresh.
    Dialog::SetModalScript([](Dialog& d) {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(d.widget(), &esc);
        return 0;
    });
    EXPECT_EQ(dialog.DoModal(), kIdCancel);
    EXPECT_EQ(dialog.acceptedName, "barn");

    OptionsDialog missing(4711);
    EXPECT_EQ(missing.DoModal(), -1);
}

TEST_F(DialogTest, ControlsPlacedByTheDialogKeepTheirPlaces) {
    struct Placed : OptionsDialog {
        bool PlacesControlsItself() const override { return true; }
    };
    Placed placed;
    OptionsDialog laidOut;
    ASSERT_TRUE(placed.CreateModeless());
    ASSERT_TRUE(laidOut.CreateModeless());
    // Both start from the layout's rectangles.
    const Rect start = placed.ItemRect(kName);
    EXPECT_FALSE(start.IsEmpty());
    EXPECT_EQ(start, laidOut.ItemRect(kName));

    placed.GetItem(kName)->Move(start.Offset(0, 40));
    const Size bigger{placed.ClientRect().Width() + 100, placed.ClientRect().Height() + 60};
    placed.Resize(bigger);
    QCoreApplication::processEvents();
    EXPECT_EQ(placed.ItemRect(kName), start.Offset(0, 40));

    laidOut.Resize(bigger);
    QCoreApplication::processEvents();
    EXPECT_NE(laidOut.ItemRect(kName).Width(), start.Width());  // the layout stretched it
}

TEST_F(DialogTest, OneClassServesAsChild) {
    Window host;
    ASSERT_TRUE(host.Create(nullptr, {0, 0, 500, 400}, 1, kStylePopup));
    OptionsDialog band;
    const Rect at{10, 20, 310, 220};
    ASSERT_TRUE(band.CreateChild(&host, &at, 77));
    EXPECT_EQ(host.Child(77), &band);
    EXPECT_EQ(band.RectInParent(), at);
    band.Send(kCommandMessage, kIdCancel);  // ends by hiding
    EXPECT_EQ(band.Result(), kIdCancel);
    EXPECT_TRUE(band.Exists());
    host.Destroy();
    EXPECT_FALSE(band.Exists());
}

}  // namespace
}  // namespace ui
