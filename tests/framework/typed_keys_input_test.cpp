// What a user types into framework dialogs, with real keys in a real X window: a number field
// keeps what is typed while its panel follows every key, and shows the stored value (its unit,
// its range) once it is left or Enter is pressed; the fields tell their parent of the focus
// coming and going; Escape and Enter end the dialog that owns the field, never a dialog inside
// it, and no form goes blank; the bars of a frame are brought up to date when the program falls
// idle after a click or a window opening, without a key.

#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <cmath>
#include <numbers>

#include "framework/dialog_impl.h"
#include "framework/test_app.h"
#include "platform/ui/control_bar.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/message_box.h"
#include "platform/ui/xdotool.h"

namespace framework {
namespace {

using ui::testing::PumpUntil;
using ui::testing::Xdotool;

const std::string kPack = std::string(ZR_SOURCE_DIR) + "/tests/framework/data/pack";

enum : std::uint32_t {
    kValuesTemplate = 1000,
    kWidth = 1001,
    kPanelTemplate = 1003,
    kShare = 1101,
    kShareSlider = 1102,
    kTurn = 1103,
    kGlowSize = 1105,
    kLimit = 1109,
    kStrength = 1112,
};

constexpr std::uint32_t kUnitMetre = 5;
constexpr std::uint32_t kUnitPercent = 15;
constexpr int kTypingDelayMs = 300;

// A panel in the manner of the material selector's pages and the tool panels: the share (a
// percentage with a slider) and the turn follow every key, the limit (metres) and the glow are
// taken when the field is left, the strength follows the typing after a pause. Every change
// stores the controls and shows them again, as the pages do.
class TypingPanel : public CZFDialogImpl {
  public:
    TypingPanel() : CZFDialogImpl(kPanelTemplate) {
        AddUnitFloatEdit(kShare, share, kUnitPercent, {0.0, 1.0}, kShareSlider)->SetUpdateDelay(0);
        AddAngleEdit(kTurn, turn)->SetUpdateDelay(0);
        AddUnitFloatEdit(kLimit, limit, kUnitMetre);
        AddFloatEdit(kGlowSize, glowSize, 2);
        AddDoubleEdit(kStrength, strength, 2, {0.05, 3.0})->SetUpdateDelay(kTypingDelayMs);
    }
    ~TypingPanel() override { Destroy(); }

    float share = 1.0f;
    float turn = 0.0f;
    float limit = 1.0f;
    float glowSize = 1.0f;
    double strength = 1.0;
    struct Notice {
        std::uint32_t id;
        bool gained;
        bool operator==(const Notice&) const = default;
    };
    std::vector<Notice> focusNotices;

  protected:
    void OnControlChanged(std::uint32_t id) override {
        if (auto* edit = dynamic_cast<CZFNumberEdit*>(GetItem(id)); edit && !edit->UpdateValue()) {
            return;
        }
        UpdateData(true);
        UpdateData(false);
    }
    ui::LResult OnEditFocusChanged(ui::WParam control, ui::LParam gained) override {
        focusNotices.push_back({reinterpret_cast<ui::Window*>(control)->Id(), gained != 0});
        return 0;
    }
};

class TypedKeys : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::testing::App();
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        ASSERT_TRUE(ui::Resources::Get().AddPack(kPack));
        ui::SetMessageBoxScript([](const ui::MessageBoxRequest&) { return ui::kIdOk; });
    }
    void TearDown() override {
        ui::SetMessageBoxScript({});
        ui::Resources::Get().RemovePack(kPack);
    }
    // The window takes the keyboard: without a window manager it goes where xdotool puts it.
    static void Focus(ui::Window& window) {
        ASSERT_TRUE(Xdotool({"windowfocus", "--sync", QString::number(window.widget()->winId())}));
        ASSERT_TRUE(PumpUntil([&] { return window.widget()->isActiveWindow(); }));
    }
    // Clicks into the field, selects its text and types the keys, then the closing key.
    static void TypeInto(ui::Dialog& dialog, std::uint32_t id, const QString& keys,
                         const QString& closing) {
        QWidget* field = dialog.ItemWidget(id);
        const QPoint centre = field->mapToGlobal(field->rect().center());
        ASSERT_TRUE(Xdotool(ui::testing::MoveTo({centre.x(), centre.y()}) << "click"
                                                                          << "1"
                                                                          << "key"
                                                                          << "ctrl+a"));
        // The text goes in key by key; xdotool takes all that follows "type" as text.
        ASSERT_TRUE(Xdotool({"type", "--delay", "80", keys}));
        ASSERT_TRUE(Xdotool({"key", closing}));
    }
    static QString Text(ui::Dialog& dialog, std::uint32_t id) {
        return qobject_cast<QLineEdit*>(dialog.ItemWidget(id))->text();
    }

    testing_support::TempFolder temp_;
    testing::TestApp app_{temp_.path()};
};

// A top-level window that holds a panel, as the side panel does.
class PanelHost : public ui::Window {
  public:
    PanelHost() {
        Create(nullptr, {80, 80, 480, 480}, 0, ui::kStyleVisible, "Panel host");
        panel.CreateChild(this);
    }
    ~PanelHost() override {
        panel.Destroy();
        Destroy();
    }
    TypingPanel panel;
};

TEST_F(TypedKeys, AFieldKeepsWhatIsTypedAndShowsTheStoredValueWhenLeft) {
    PanelHost host;
    TypingPanel& panel = host.panel;
    Focus(host);

    struct Case {
        std::uint32_t id;
        const char* keys;
        const char* closing;
        const char* shown;
        std::function<double(const TypingPanel&)> stored;
        double expected;
    };
    const Case cases[] = {
        {kShare, "40", "Tab", "40 %", [](const TypingPanel& p) { return p.share; }, 0.4},
        {kTurn, "90", "Tab", "90\u00B0", [](const TypingPanel& p) { return p.turn; },
         std::numbers::pi / 2},
        {kLimit, "2.5", "Tab", "2.5 m", [](const TypingPanel& p) { return p.limit; }, 2.5},
        {kGlowSize, "7", "Return", "7", [](const TypingPanel& p) { return p.glowSize; }, 7},
        // Above the range: the bound is stored, and the field says so once Enter is pressed.
        {kStrength, "9", "Return", "3", [](const TypingPanel& p) { return p.strength; }, 3},
        // The unit may be typed after the number, with or without a blank.
        {kShare, "30%", "Tab", "30 %", [](const TypingPanel& p) { return p.share; }, 0.3},
        {kLimit, "4 m", "Return", "4 m", [](const TypingPanel& p) { return p.limit; }, 4},
        {kLimit, "1.5m", "Tab", "1.5 m", [](const TypingPanel& p) { return p.limit; }, 1.5},
        {kShare, "250", "Tab", "100 %", [](const TypingPanel& p) { return p.share; }, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        TypeInto(panel, c.id, c.keys, c.closing);
        PumpUntil([] { return false; }, kTypingDelayMs + 200);
        EXPECT_EQ(Text(panel, c.id).toStdString(), c.shown);
        // The fields taken when left are stored as the dialog stores them.
        panel.UpdateData(true);
        EXPECT_NEAR(c.stored(panel), c.expected, 1e-5);
    }
    auto* slider = qobject_cast<QAbstractSlider*>(panel.ItemWidget(kShareSlider));
    EXPECT_EQ(slider->value(), slider->maximum());

    TypeInto(panel, kShare, "40", "Tab");
    EXPECT_EQ(Text(panel, kShare), "40 %");
    EXPECT_FLOAT_EQ(panel.share, 0.4f);
    EXPECT_EQ(slider->value(), slider->minimum() + (slider->maximum() - slider->minimum()) * 2 / 5);
    ui::testing::Screenshot("typed_share.png");
}

TEST_F(TypedKeys, ANumberFieldTellsItsParentOfTheFocusComingAndGoing) {
    PanelHost host;
    TypingPanel& panel = host.panel;
    Focus(host);
    TypeInto(panel, kLimit, "3", "Tab");
    PumpUntil([] { return false; }, 200);
    const auto& notices = panel.focusNotices;
    const auto at = std::find(notices.begin(), notices.end(), TypingPanel::Notice{kLimit, true});
    ASSERT_NE(at, notices.end()) << "the limit tells of the focus it gained";
    EXPECT_NE(std::find(at, notices.end(), TypingPanel::Notice{kLimit, false}), notices.end())
        << "and of the focus it lost";

    // A field passed through without a key tells of both as well.
    QWidget* glow = panel.ItemWidget(kGlowSize);
    const QPoint centre = glow->mapToGlobal(glow->rect().center());
    ASSERT_TRUE(Xdotool(ui::testing::MoveTo({centre.x(), centre.y()}) << "click"
                                                                      << "1"));
    ASSERT_TRUE(Xdotool({"key", "Tab"}));
    PumpUntil([] { return false; }, 200);
    const auto gained =
        std::find(notices.begin(), notices.end(), TypingPanel::Notice{kGlowSize, true});
    ASSERT_NE(gained, notices.end());
    EXPECT_NE(std::find(gained, notices.end(), TypingPanel::Notice{kGlowSize, false}),
              notices.end())
        << "the untouched field tells of the focus it lost";
}

// A dialog with the panel inside it, as a band or a page is held by its dialog.
class HoldingDialog : public CZFDialogImpl {
  public:
    HoldingDialog() : CZFDialogImpl(kValuesTemplate) {}
    ~HoldingDialog() override { Destroy(); }
    TypingPanel inner;

  protected:
    bool OnInitDialog() override {
        const bool focus = CZFDialogImpl::OnInitDialog();
        const ui::Rect place{10, 10, 330, 300};
        inner.CreateChild(this, &place);
        return focus;
    }
};

TEST_F(TypedKeys, EscapeAndEnterEndTheDialogThatHoldsTheFieldAndNothingGoesBlank) {
    for (const char* key : {"Escape", "Return"}) {
        SCOPED_TRACE(key);
        HoldingDialog dialog;
        ASSERT_TRUE(dialog.CreateModeless());
        Focus(dialog);
        dialog.inner.GetItem(kLimit)->SetFocus();
        PumpUntil([] { return false; }, 100);
        ASSERT_TRUE(Xdotool({"key", key}));
        PumpUntil([] { return false; }, 200);
        EXPECT_EQ(dialog.Result(), key == std::string("Escape") ? ui::kIdCancel : ui::kIdOk);
        EXPECT_FALSE(dialog.IsVisible());
        EXPECT_EQ(dialog.inner.Result(), 0) << "the panel inside never ends itself";
        EXPECT_TRUE(dialog.inner.widget()->isVisibleTo(dialog.widget()));
        for (QWidget* w : dialog.inner.widget()->findChildren<QWidget*>()) {
            EXPECT_TRUE(w->isVisibleTo(dialog.widget())) << "the panel's form stays";
        }
    }

    // A dialog whose template marks no button as the default takes Enter in a field as its OK;
    // with its OK disabled or hidden, Enter does nothing.
    struct OkState {
        bool enabled;
        bool shown;
    };
    for (const OkState state : {OkState{true, true}, OkState{false, true}, OkState{true, false}}) {
        SCOPED_TRACE(::testing::Message() << state.enabled << state.shown);
        CZFDialogImpl dialog(kValuesTemplate);
        ASSERT_TRUE(dialog.CreateModeless());
        auto* ok = qobject_cast<QPushButton*>(dialog.ItemWidget(ui::kIdOk));
        ASSERT_NE(ok, nullptr);
        ok->setDefault(false);
        ok->setEnabled(state.enabled);
        ok->setVisible(state.shown);
        Focus(dialog);
        dialog.GetItem(kWidth)->SetFocus();
        PumpUntil([] { return false; }, 100);
        ASSERT_TRUE(Xdotool({"key", "Return"}));
        PumpUntil([] { return false; }, 200);
        EXPECT_EQ(dialog.Result(), state.enabled && state.shown ? ui::kIdOk : 0);
        dialog.Destroy();
    }

    // A modal dialog ends on Escape as on Cancel; its form never hides under it.
    CZFDialogImpl modal(kValuesTemplate);
    bool formShown = false;
    QTimer::singleShot(300, [&] {
        Focus(modal);
        modal.GetItem(kWidth)->SetFocus();
        QProcess::startDetached("xdotool", {"key", "Escape"});
        // Still there after the key: what it shows is looked at, and the test ends it.
        QTimer::singleShot(600, modal.widget(), [&] {
            formShown = modal.ItemWidget(kWidth)->isVisible();
            modal.EndDialog(99);
        });
    });
    EXPECT_EQ(modal.DoModal(), ui::kIdCancel);
    EXPECT_FALSE(formShown) << "the dialog stayed after the key";
}

// A bar whose update pass is counted and that shows a state its rule reads.
class CountingBar : public ui::ControlBar {
  public:
    ~CountingBar() override { Destroy(); }
    void OnUpdateCmdUI(ui::CommandTarget&, bool) override {
        ++passes;
        shownState = state;
    }
    int passes = 0;
    int state = 0;
    int shownState = 0;
};

TEST_F(TypedKeys, TheBarsAreUpdatedOnceWhenTheProgramFallsIdleAfterAClickOrAWindowChange) {
    ui::FrameWindow frame;
    ASSERT_TRUE(frame.CreateFrame({60, 60, 560, 460}, "Update pass", nullptr, 0));
    frame.EnableDocking(ui::kBarAlignAny);
    CountingBar bar;
    ASSERT_TRUE(bar.CreateBar(frame, ui::kStyleVisible, ui::kBarAlignTop, ui::kIdFirstUserBar));
    bar.SetFixedSize({200, 24});
    frame.DockControlBar(bar, ui::kIdDockBarTop);
    frame.Show();
    Focus(frame);
    PumpUntil([] { return false; }, 300);

    // A click with the mouse, no key and no command: the bar shows the new state.
    bar.state = 1;
    const QPoint middle = frame.widget()->mapToGlobal(frame.widget()->rect().center());
    ASSERT_TRUE(Xdotool(ui::testing::MoveTo({middle.x(), middle.y()}) << "click"
                                                                      << "1"));
    EXPECT_EQ(bar.shownState, 1);

    // Windows that open update the bars as well, all of them in one pass.
    bar.state = 2;
    const int before = bar.passes;
    TypingPanel first, second, third;
    for (TypingPanel* panel : {&first, &second, &third}) {
        ASSERT_TRUE(panel->CreateModeless(&frame));
    }
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(bar.shownState, 2);
    EXPECT_EQ(bar.passes - before, 1) << "once for everything that came before the idle";
}

}  // namespace
}  // namespace framework
