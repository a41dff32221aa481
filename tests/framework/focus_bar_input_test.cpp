// The focus bar in real windows under the X server, driven by xdotool: the grip opens the
// external bar beside the dialog's parent (mirrored when the parent is near the left screen
// edge) and follows the parent when it moves; the bar's buttons work the dialog's check box and
// radio buttons; a press pauses the bar's copying of the dialog's states until its release; a burst
// of "ZFCmdUI" notices refills the bar once.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QWidget>
#include <cstdio>
#include <filesystem>

#include "framework/focus_bar.h"
#include "framework/focus_bar_grip.h"
#include "framework/test_app.h"
#include "platform/ui/resources.h"
#include "platform/ui/ui_test_app.h"
#include "platform/ui/xdotool.h"

namespace framework {
namespace {

namespace fs = std::filesystem;
using ui::testing::Xdotool;

constexpr std::uint32_t kTemplate = 9400;
constexpr std::uint32_t kCheck = 9401, kFirstRadio = 9402, kSecondRadio = 9403, kEdit = 9404;
constexpr std::uint32_t kPlain = 9406;

void WriteFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::FILE* f = std::fopen(file.c_str(), "w");
    std::fputs(text.c_str(), f);
    std::fclose(f);
}

std::string Widget(const char* cls, std::uint32_t id, int y, const char* text) {
    return std::string("  <widget class=\"") + cls + "\" name=\"w" + std::to_string(id) +
           "\">\n   <property name=\"geometry\"><rect><x>20</x><y>" + std::to_string(y) +
           "</y><width>120</width><height>22</height></rect></property>\n"
           "   <property name=\"text\"><string>" +
           text + "</string></property>\n   <property name=\"id\" stdset=\"0\"><number>" +
           std::to_string(id) + "</number></property>\n  </widget>\n";
}

// A dialog template with a check box, two radio buttons and an edit, and its focus bar.
void WritePack(const fs::path& pack) {
    WriteFile(pack / "templates" / "9400_mirrored.ui",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ui version=\"4.0\">\n"
              " <class>Mirrored</class>\n <widget class=\"QDialog\" name=\"Mirrored\">\n"
              "  <property name=\"geometry\"><rect><x>0</x><y>0</y><width>180</width>"
              "<height>150</height></rect></property>\n" +
                  Widget("QCheckBox", kCheck, 20, "Shadows") +
                  Widget("QRadioButton", kFirstRadio, 50, "Near") +
                  Widget("QRadioButton", kSecondRadio, 80, "Far") +
                  Widget("QLineEdit", kEdit, 110, "") + " </widget>\n</ui>\n");
    std::string bar = "toolbar 9400\n    layouts 0xFFFFFFFF\n";
    int y = 0;
    for (std::uint32_t id : {kCheck, kFirstRadio, kSecondRadio, kEdit, kPlain}) {
        bar += "    button " + std::to_string(id) + " at 0 " + std::to_string(y) +
               " hit 0 0 24 24 state 4 5721 state 0 5722\n";
        y += 30;
    }
    WriteFile(pack / "toolbars" / "9400_mirrored.txt", bar + "end\n");
}

class MirroredDialog final : public CZFDialogImpl {
  public:
    MirroredDialog() : CZFDialogImpl(kTemplate) {}
    int updates = 0;
    bool shadows = false;
    int distance = 0;
    std::string name;

  protected:
    void CreateControls() override {
        AddCheckBox(kCheck, shadows);
        AddRadioButton(kFirstRadio, distance, 0);
        AddRadioButton(kSecondRadio, distance, 1);
        AddStringEdit(kEdit, name);
    }
    void OnUpdateDisplay(ui::WParam, ui::LParam) override { ++updates; }
};

class FocusBar : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::testing::App();
        app.features.insert(CZFDialogImpl::kCapabilityFocusBar);
        app.InstallFocusBarGripsHook();
        WritePack(pack);
        ASSERT_TRUE(ui::Resources::Get().AddPack(pack.string()));
    }
    void TearDown() override {
        dialog.reset();
        parent.Destroy();
        ui::Resources::Get().RemovePack(pack.string());
    }
    // The dialog inside a parent window whose left edge is at x.
    void Open(int x) {
        ASSERT_TRUE(parent.Create(nullptr, {x, 200, x + 220, 400}, 0, ui::kStyleVisible));
        dialog = std::make_unique<MirroredDialog>();
        ASSERT_TRUE(dialog->CreateChild(&parent));
        ui::testing::PumpUntil([&] { return dialog->IsVisible(); });
        ui::testing::PumpUntil([] { return false; }, 300);  // mapped before the first click
        grip = dialog->FocusBarGrip();
        ASSERT_NE(grip, nullptr) << "the template has a focus bar";
        ASSERT_NE(grip->Bar(), nullptr);
    }
    QAbstractButton* Box(std::uint32_t id) const {
        return qobject_cast<QAbstractButton*>(dialog->ItemWidget(id));
    }
    ui::Point ScreenCentre(ui::Window& w, const ToolRect& r) const {
        return w.ClientToScreen(ui::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }
    ui::Point ButtonCentre(std::uint32_t command) const {
        CZFFocusbar& bar = *grip->Bar();
        return ScreenCentre(bar, bar.GetButtonRect(bar.CommandToIndex(command)));
    }
    bool ClickAt(ui::Point p) {
        return Xdotool(ui::testing::MoveTo(p) +
                       QStringList{"sleep", "0.1", "click", "1", "sleep", "0.2"});
    }
    void OpenBar() {
        const ui::Rect g = grip->ClientRect();
        ASSERT_TRUE(ClickAt(grip->ClientToScreen(g.Centre())));
        ui::testing::PumpUntil([&] { return grip->External()->IsVisible(); });
        ASSERT_TRUE(grip->IsOpen());
        ASSERT_TRUE(grip->External()->IsVisible());
    }

    testing_support::TempFolder temp;
    testing::TestApp app{temp.path()};
    fs::path pack = temp.path() / "focus-pack";
    ui::Window parent;
    std::unique_ptr<MirroredDialog> dialog;
    CZFFocusbarGrip* grip = nullptr;
};

TEST_F(FocusBar, TheGripOpensTheBarBesideTheParentAndFollowsIt) {
    Open(20);  // no room for the bar on the left
    OpenBar();
    ui::testing::Screenshot("zenor_focus_bar_left_edge.png");
    const ui::Rect edges = parent.WindowRect();
    ui::Rect outside = grip->External()->WindowRect();
    EXPECT_TRUE(grip->IsMirrored());
    EXPECT_EQ(outside.left, edges.right + CZFFocusbarGrip::kGap);
    EXPECT_EQ(outside.Height(), dialog->WindowRect().Height());
    EXPECT_EQ(grip->RectInParent().right, dialog->WindowRect().Width()) << "top-right corner";
    EXPECT_EQ(grip->RectInParent().top, 0);
    const QImage& shown = grip->ShownImage();
    ASSERT_FALSE(shown.isNull());
    const QImage source = shown.mirrored(true, false);
    EXPECT_NE(shown, source) << "the picture is not symmetric, so the mirror shows";

    // Moved away from the edge, the parent takes the bar on its left and the grip goes back.
    parent.Move({700, 200, 920, 400});
    ui::testing::PumpUntil([&] { return !grip->IsMirrored(); });
    ui::testing::PumpUntil([] { return false; }, 200);
    EXPECT_FALSE(grip->IsMirrored());
    outside = grip->External()->WindowRect();
    EXPECT_EQ(outside.right, parent.WindowRect().left - CZFFocusbarGrip::kGap);
    EXPECT_EQ(grip->RectInParent().TopLeft(), (ui::Point{0, 0}));
    ui::testing::Screenshot("zenor_focus_bar_right.png");

    // Scrolled out of its parent's height the bar hides, and scrolled back it shows again.
    const ui::Rect inParent = dialog->RectInParent();
    dialog->Move(inParent.Offset(0, 250));
    ui::testing::PumpUntil([&] { return !grip->External()->IsVisible(); });
    EXPECT_FALSE(grip->External()->IsVisible());
    dialog->Move(inParent);
    ui::testing::PumpUntil([&] { return grip->External()->IsVisible(); });
    EXPECT_TRUE(grip->External()->IsVisible());

    // A second click closes it.
    ASSERT_TRUE(ClickAt(grip->ClientToScreen(grip->ClientRect().Centre())));
    ui::testing::PumpUntil([&] { return !grip->External()->IsVisible(); });
    EXPECT_FALSE(grip->External()->IsVisible());
}

TEST_F(FocusBar, ButtonsWorkTheirControlsAndPlainButtonsStayPlain) {
    Open(700);
    OpenBar();
    CZFFocusbar& bar = *grip->Bar();
    const int plain = bar.CommandToIndex(kPlain);
    EXPECT_EQ(bar.GetItemKind(bar.CommandToIndex(kCheck)), CZFFocusbar::kCheckBox);
    EXPECT_EQ(bar.GetItemKind(bar.CommandToIndex(kFirstRadio)), CZFFocusbar::kRadio);
    EXPECT_EQ(bar.GetItemKind(bar.CommandToIndex(kEdit)), CZFFocusbar::kEdit);
    EXPECT_EQ(bar.GetItemKind(plain), 0u);

    // The radio proxy chooses its radio button.
    ASSERT_TRUE(Box(kFirstRadio)->isChecked());
    ASSERT_TRUE(ClickAt(ButtonCentre(kSecondRadio)));
    EXPECT_TRUE(Box(kSecondRadio)->isChecked());
    EXPECT_FALSE(Box(kFirstRadio)->isChecked());
    EXPECT_EQ(dialog->updates, 1);
    ASSERT_TRUE(dialog->UpdateData(true));
    EXPECT_EQ(dialog->distance, 1);
    // Choosing it again leaves it chosen.
    ASSERT_TRUE(ClickAt(ButtonCentre(kSecondRadio)));
    EXPECT_TRUE(Box(kSecondRadio)->isChecked());

    // The check box proxy toggles the box; the button's other style bits stay.
    const std::uint32_t before = bar.GetButtonStyle(bar.CommandToIndex(kCheck));
    ASSERT_TRUE(ClickAt(ButtonCentre(kCheck)));
    EXPECT_TRUE(Box(kCheck)->isChecked());
    ASSERT_TRUE(ClickAt(ButtonCentre(kCheck)));
    EXPECT_FALSE(Box(kCheck)->isChecked());
    const std::uint32_t after = bar.GetButtonStyle(bar.CommandToIndex(kCheck));
    EXPECT_EQ(after & ~(ZFTBS_CHECKED | ZFTBS_PRESSED), before & ~(ZFTBS_CHECKED | ZFTBS_PRESSED));
    ui::testing::Screenshot("zenor_focus_bar_buttons.png");

    // The plain button works as any tool bar button and leaves the dialog's controls alone.
    ASSERT_TRUE(ClickAt(ButtonCentre(kPlain)));
    EXPECT_EQ(bar.GetButtonStyle(plain) & (ZFTBS_CHECKED | ZFTBS_PRESSED), 0u);
    EXPECT_FALSE(Box(kCheck)->isChecked());
    EXPECT_TRUE(Box(kSecondRadio)->isChecked());

    // The edit's button gives the edit the focus.
    ASSERT_TRUE(ClickAt(ButtonCentre(kEdit)));
    ui::testing::PumpUntil([&] { return dialog->ItemWidget(kEdit)->hasFocus(); });
    EXPECT_TRUE(dialog->ItemWidget(kEdit)->hasFocus());

    // A change made in the dialog reaches the bar.
    Box(kCheck)->click();
    ui::testing::PumpUntil(
        [&] { return (bar.GetButtonStyle(bar.CommandToIndex(kCheck)) & ZFTBS_CHECKED) != 0; });
    EXPECT_NE(bar.GetButtonStyle(bar.CommandToIndex(kCheck)) & ZFTBS_CHECKED, 0u);
}

TEST_F(FocusBar, APressWhoseCaptureIsTakenChangesNothing) {
    Open(700);
    OpenBar();
    CZFFocusbar& bar = *grip->Bar();
    const int check = bar.CommandToIndex(kCheck);
    // The check box's button is pressed, and another window takes the mouse before release.
    ASSERT_TRUE(Xdotool(ui::testing::MoveTo(ButtonCentre(kCheck)) +
                        QStringList{"sleep", "0.1", "mousedown", "1", "sleep", "0.2"}));
    ui::testing::PumpUntil([&] { return bar.HasCapture(); });
    ASSERT_TRUE(bar.HasCapture());
    parent.SetCapture();
    ASSERT_TRUE(Xdotool({"mouseup", "1", "sleep", "0.2"}));
    parent.ReleaseCapture();
    EXPECT_FALSE(Box(kCheck)->isChecked());
    EXPECT_EQ(bar.GetButtonStyle(check) & ZFTBS_CHECKED, 0u) << "the button shows its box";
    // The next click, on the plain button, flips no check box.
    ASSERT_TRUE(ClickAt(ButtonCentre(kPlain)));
    EXPECT_FALSE(Box(kCheck)->isChecked());
    // And the bar follows the dialog again.
    Box(kCheck)->click();
    ui::testing::PumpUntil([&] { return (bar.GetButtonStyle(check) & ZFTBS_CHECKED) != 0; });
    EXPECT_NE(bar.GetButtonStyle(check) & ZFTBS_CHECKED, 0u);
}

TEST_F(FocusBar, APlainPressPausesTheMirroringUntilItsRelease) {
    Open(700);
    OpenBar();
    CZFFocusbar& bar = *grip->Bar();
    const int check = bar.CommandToIndex(kCheck);
    ASSERT_TRUE(Xdotool(ui::testing::MoveTo(ButtonCentre(kPlain)) +
                        QStringList{"sleep", "0.1", "mousedown", "1", "sleep", "0.2"}));
    // While the plain button is held, the bar's refresh does not copy the dialog's states (the
    // box is changed without a notice, so only the refresh could bring it).
    Box(kCheck)->blockSignals(true);
    Box(kCheck)->setChecked(true);
    Box(kCheck)->blockSignals(false);
    const int refills = grip->Refills();
    dialog->Send(CmdUIMessage(), 0, 0);
    ui::testing::PumpUntil([&] { return grip->Refills() > refills; });
    ASSERT_GT(grip->Refills(), refills);
    EXPECT_EQ(bar.GetButtonStyle(check) & ZFTBS_CHECKED, 0u);
    // Once it is let go, the bar follows the dialog again.
    ASSERT_TRUE(Xdotool({"mouseup", "1", "sleep", "0.1"}));
    dialog->Send(CmdUIMessage(), 0, 0);
    ui::testing::PumpUntil([&] { return (bar.GetButtonStyle(check) & ZFTBS_CHECKED) != 0; });
    EXPECT_NE(bar.GetButtonStyle(check) & ZFTBS_CHECKED, 0u);
}

TEST_F(FocusBar, ABurstOfCmdUINoticesRefillsTheBarOnce) {
    Open(700);
    ui::testing::PumpUntil([] { return false; }, 300);  // notices of the opening are done
    const int before = grip->Refills();
    for (int i = 0; i < 5; ++i) {
        dialog->Send(CmdUIMessage(), 0, 0);
    }
    EXPECT_EQ(grip->Refills(), before) << "not before the wait";
    ui::testing::PumpUntil([&] { return grip->Refills() > before; });
    ui::testing::PumpUntil([] { return false; }, 300);
    EXPECT_EQ(grip->Refills(), before + 1);
}

}  // namespace
}  // namespace framework
