// Bound controls as the tool panels use them: untouched values, quiet loading, combo boxes
// without a chosen entry, check boxes on bytes and bits, items that follow a check box or a
// radio button, typed values committed while typing, float colours.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <bit>
#include <cstring>
#include <filesystem>
#include <numbers>

#include "framework/dialog_impl.h"
#include "framework/test_app.h"
#include "platform/ui/message_box.h"

namespace framework {
namespace {

const std::string kPack = std::string(ZR_SOURCE_DIR) + "/tests/framework/data/pack";

enum : std::uint32_t {
    kPanelTemplate = 1003,
    kShare = 1101,
    kShareSlider,
    kTurn,
    kGlow,
    kGlowSize,
    kMirror,
    kSmall,
    kLarge,
    kLimit,
    kLamp,
    kColour,
    kStrength,
};

constexpr std::uint32_t kMirrorBit = 0x4;

// A panel whose change handler writes its members back into the controls, as panels do.
class LightPanel : public CZFDialogImpl {
  public:
    LightPanel() : CZFDialogImpl(kPanelTemplate) {
        AddFloatEdit(kShare, share, 2, {0.0, 1.0}, kShareSlider);
        AddAngleEdit(kTurn, turn);
        AddCheckBoxEx(kGlow, glow, {kGlowSize});
        AddFloatEdit(kGlowSize, glowSize, 1);
        AddCheckBoxEx(kMirror, flags, kMirrorBit);
        AddRadioButton(kSmall, size, 1, {kLimit});
        AddRadioButton(kLarge, size, 0, {}, {kLimit});
        AddFloatEdit(kLimit, limit, 1);
        lampCombo = AddComboBox(kLamp, lamp);
        lampCombo->AddItem("Standard light 1", -1);
        lampCombo->AddItem("Lamp 1", 0);
        AddColorPickButton(kColour, diffuse);
        AddDoubleEdit(kStrength, strength, 2);
    }

    float share = 0.515f;
    float turn = 0.1234567f;
    std::uint8_t glow = 2;
    float glowSize = 1.25f;
    std::uint32_t flags = 0x11;
    std::uint16_t size = 1;
    float limit = 3;
    int lamp = -1;
    gfx::ColorValue diffuse{0.3f, 0.6f, 0.123f, 0.999f};
    double strength = 1.0 / 3.0;

    CZFComboBox* lampCombo = nullptr;
    struct Change {
        std::uint32_t id;
        float share;
    };
    std::vector<Change> changes;

  protected:
    void OnControlChanged(std::uint32_t id) override {
        changes.push_back({id, share});
        UpdateData(true);
        UpdateData(false);  // writing the members back must not call this again
    }
};

class BoundControls : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::testing::App();
        ASSERT_TRUE(ui::Resources::Get().AddPack(kPack));
        ui::SetMessageBoxScript([](const ui::MessageBoxRequest&) { return ui::kIdOk; });
    }
    void TearDown() override {
        ui::SetMessageBoxScript({});
        ui::Resources::Get().RemovePack(kPack);
    }
    static QLineEdit* Edit(ui::Dialog& d, std::uint32_t id) {
        return qobject_cast<QLineEdit*>(d.ItemWidget(id));
    }
    static QAbstractButton* Button(ui::Dialog& d, std::uint32_t id) {
        return qobject_cast<QAbstractButton*>(d.ItemWidget(id));
    }
    // Types the text as the user would: the edit tells of an edit, not of a text set by code.
    static void Type(QLineEdit* edit, const QString& text) {
        edit->setText(text);
        Q_EMIT edit->textEdited(text);
    }

    testing_support::TempFolder temp_;
    testing::TestApp app_{temp_.path()};
};

template <typename T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

TEST_F(BoundControls, UntouchedValuesKeepTheirExactBitsThroughALoadAndAStore) {
    LightPanel panel;
    const LightPanel before;
    ASSERT_TRUE(panel.CreateModeless());
    EXPECT_EQ(Edit(panel, kShare)->text(), "0.51");  // shown rounded ...
    EXPECT_EQ(Edit(panel, kStrength)->text(), "0.33");
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(panel.UpdateData(true));
        ASSERT_TRUE(panel.UpdateData(false));
    }
    // ... but kept exact, also through a loud store, an angle and a float colour.
    EXPECT_TRUE(SameBits(panel.share, before.share));
    EXPECT_TRUE(SameBits(panel.turn, before.turn));
    EXPECT_TRUE(SameBits(panel.strength, before.strength));
    EXPECT_TRUE(SameBits(panel.diffuse, before.diffuse));
    EXPECT_EQ(panel.glow, 2) << "a byte of 2 stays 2 while its box is not touched";
    EXPECT_EQ(panel.flags, 0x11u);

    // What the user types is taken, and a value typed back to the shown text is the shown one.
    Edit(panel, kShare)->setText("0.25");
    Edit(panel, kTurn)->setText("7.07\xC2\xB0");
    ASSERT_TRUE(panel.UpdateData(true));
    EXPECT_EQ(panel.share, 0.25f);
    EXPECT_NEAR(panel.turn, 7.07 * std::numbers::pi / 180, 1e-6);
    // A value brought into its range by the store is shown as stored, and stays so.
    Edit(panel, kShare)->setText("1.7");
    ASSERT_TRUE(panel.UpdateData(true));
    EXPECT_EQ(panel.share, 1.0f);
    EXPECT_EQ(Edit(panel, kShare)->text(), "1");

    // A name longer than its edit allows is shown cut, and kept whole while it is not touched.
    QLineEdit nameBox;
    std::string name = "Oak, oiled and waxed";
    CZFStringEdit nameEdit(name, 8);
    ASSERT_TRUE(nameEdit.Attach(&nameBox, 5002));
    nameEdit.OnAttached();
    ASSERT_TRUE(nameEdit.UpdateData(false, true, nullptr));
    EXPECT_EQ(nameBox.text(), "Oak, oil");
    ASSERT_TRUE(nameEdit.UpdateData(true, true, nullptr));
    EXPECT_EQ(name, "Oak, oiled and waxed");
    nameBox.setText("Elm");
    ASSERT_TRUE(nameEdit.UpdateData(true, true, nullptr));
    EXPECT_EQ(name, "Elm");
}

TEST_F(BoundControls, LoadingFiresNoChangeHandlerAndASliderReportsItsEdit) {
    LightPanel panel;
    ASSERT_TRUE(panel.CreateModeless());
    EXPECT_TRUE(panel.changes.empty()) << "initialising is loading";

    // Values put in from code: every kind of control, the slider moved with its edit.
    panel.share = 0.75f;
    panel.glow = 0;
    panel.flags |= kMirrorBit;
    panel.size = 0;
    panel.lamp = 0;
    ASSERT_TRUE(panel.UpdateData(false));
    auto* share = dynamic_cast<CZFFloatEdit*>(panel.GetItem(kShare));
    ASSERT_NE(share, nullptr);
    share->SetValue(0.2);
    share->SetRange({0.0, 0.1});
    auto* slider = qobject_cast<QSlider*>(panel.ItemWidget(kShareSlider));
    EXPECT_EQ(slider->value(), 1000);
    EXPECT_TRUE(Button(panel, kMirror)->isChecked());
    EXPECT_TRUE(Button(panel, kLarge)->isChecked());
    EXPECT_TRUE(panel.changes.empty());

    // The user's slider: one change, told as the edit's, once the edit holds the new value.
    share->SetRange({0.0, 1.0});
    slider->setValue(500);
    ASSERT_EQ(panel.changes.size(), 1u);
    EXPECT_EQ(panel.changes[0].id, kShare);
    EXPECT_FLOAT_EQ(panel.changes[0].share, 0.5f);
    EXPECT_EQ(Edit(panel, kShare)->text(), "0.5");

    // A click is one change, and the handler's own load adds none.
    Button(panel, kGlow)->click();
    Button(panel, kSmall)->click();
    ASSERT_EQ(panel.changes.size(), 3u);
    EXPECT_EQ(panel.changes[1].id, kGlow);
    EXPECT_EQ(panel.changes[2].id, kSmall);
    EXPECT_EQ(panel.glow, 1);
    EXPECT_EQ(panel.size, 1);
}

TEST_F(BoundControls, ACheckBoxOnABitChangesOnlyItsBitAndItemsFollowTheirSwitch) {
    LightPanel panel;
    panel.glow = 0;
    panel.size = 0;
    ASSERT_TRUE(panel.CreateModeless());
    panel.widget()->grab().save(
        (std::filesystem::temp_directory_path() / "zenor_bound_controls.png").string().c_str());
    // At load: glow off disables its size; "large" disables the limit.
    EXPECT_FALSE(panel.ItemWidget(kGlowSize)->isEnabled());
    EXPECT_FALSE(panel.ItemWidget(kLimit)->isEnabled());

    Button(panel, kGlow)->click();
    EXPECT_TRUE(panel.ItemWidget(kGlowSize)->isEnabled());
    Button(panel, kSmall)->click();
    EXPECT_TRUE(panel.ItemWidget(kLimit)->isEnabled());
    Button(panel, kLarge)->click();
    EXPECT_FALSE(panel.ItemWidget(kLimit)->isEnabled());

    Button(panel, kMirror)->click();
    ASSERT_TRUE(panel.UpdateData(true));
    EXPECT_EQ(panel.flags, 0x11u | kMirrorBit);
    EXPECT_EQ(panel.glow, 1);
    Button(panel, kMirror)->click();
    ASSERT_TRUE(panel.UpdateData(true));
    EXPECT_EQ(panel.flags, 0x11u);

    // Loading a changed variable moves the switches and their items with it.
    panel.glow = 0;
    ASSERT_TRUE(panel.UpdateData(false));
    EXPECT_FALSE(panel.ItemWidget(kGlowSize)->isEnabled());
}

// The lamp combo's pattern: a fill that lists what there is and may move the bound value.
class OnWhatCombo : public CZFComboBoxTempl<std::uint32_t> {
  public:
    using CZFComboBoxTempl::CZFComboBoxTempl;
    std::vector<std::pair<std::string, std::uint32_t>> items;

  protected:
    void Fill(std::uint32_t& value) override {
        for (const auto& [text, data] : items) {
            AddItem(text, data);
        }
        if (value == 0) {
            value = 3;  // "everything" stands for an unset choice
        }
    }
};

TEST_F(BoundControls, AComboBoxWithNoChosenEntryKeepsItsValue) {
    QComboBox box;
    int lamp = -1;  // standard light 1: a real value
    CZFComboBox combo(lamp);
    combo.AddItem("Standard light 1", -1);
    combo.AddItem("Lamp 1", 0);
    ASSERT_TRUE(combo.Attach(&box, 5000));
    combo.OnAttached();
    ASSERT_TRUE(combo.UpdateData(false, true, nullptr));
    EXPECT_EQ(box.currentIndex(), 0);
    ASSERT_TRUE(combo.UpdateData(true, true, nullptr));
    EXPECT_EQ(lamp, -1);
    lamp = 7;  // no entry carries it: nothing chosen, and a store leaves it
    combo.UpdateData(false, true, nullptr);
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_TRUE(combo.UpdateData(true, false, nullptr));
    EXPECT_EQ(lamp, 7);
    box.setCurrentIndex(1);
    ASSERT_TRUE(combo.UpdateData(true, false, nullptr));
    EXPECT_EQ(lamp, 0);

    // The filling kind: the last match wins, unsigned data pass whole, the fill may move the
    // value, and with nothing chosen only an empty list is a valid state.
    QComboBox onWhatBox;
    std::uint32_t onWhat = 0;
    OnWhatCombo onWhatCombo(onWhat);
    onWhatCombo.items = {{"Shadows", 1}, {"Mirrors", 2}, {"Both", 3}, {"All", 0xFFFFFFFFu}};
    ASSERT_TRUE(onWhatCombo.Attach(&onWhatBox, 5001));
    onWhatCombo.OnAttached();
    EXPECT_EQ(onWhat, 3u);
    EXPECT_EQ(onWhatBox.currentText(), "Both");
    onWhatBox.setCurrentIndex(3);
    ASSERT_TRUE(onWhatCombo.UpdateData(true, false, nullptr));
    EXPECT_EQ(onWhat, 0xFFFFFFFFu);
    onWhatCombo.items.push_back({"Everything", 0xFFFFFFFFu});
    onWhatCombo.Refill();
    EXPECT_EQ(onWhatBox.currentText(), "Everything");
    onWhat = 9;
    onWhatCombo.UpdateData(false, true, nullptr);
    EXPECT_FALSE(onWhatCombo.UpdateData(true, true, nullptr));
    EXPECT_EQ(onWhat, 9u);
    onWhatCombo.items.clear();
    onWhatCombo.Refill();
    EXPECT_TRUE(onWhatCombo.UpdateData(true, true, nullptr));
    EXPECT_EQ(onWhat, 9u);
}

// A field whose spin buddy steps it and tells of each step as typing does.
class SteppedEdit final : public CZFDoubleEdit {
  public:
    using CZFDoubleEdit::CZFDoubleEdit;
    bool UpdateValue() override {
        ++taken;
        return CZFDoubleEdit::UpdateValue();
    }
    int taken = 0;
};

TEST_F(BoundControls, TheSpinBuddyStepsTheFieldWithinItsRange) {
    QLineEdit line;
    line.resize(60, 24);
    double brightness = 2.95;
    SteppedEdit edit(brightness, 2, {0.05, 3.0});
    edit.SetSpinBuddy(true);
    ASSERT_TRUE(edit.Attach(&line, 5000));
    edit.OnAttached();
    edit.UpdateData(false, true, nullptr);
    QToolButton* up = nullptr;
    QToolButton* down = nullptr;
    for (QToolButton* arrow : line.findChildren<QToolButton*>()) {
        (arrow->arrowType() == Qt::UpArrow ? up : down) = arrow;
    }
    ASSERT_NE(up, nullptr);
    ASSERT_NE(down, nullptr);
    EXPECT_GE(up->geometry().translated(up->parentWidget()->pos()).left(), 40) << "at the right";
    down->click();
    EXPECT_DOUBLE_EQ(brightness, 2.85);
    EXPECT_EQ(line.text(), "2.85");
    up->click();
    up->click();
    EXPECT_DOUBLE_EQ(brightness, 3.0) << "brought into the range";
    EXPECT_EQ(edit.taken, 3);
}

TEST_F(BoundControls, TypedValuesAreCommittedAfterTheDelay) {
    QLineEdit line;
    float brightness = 1;
    CZFFloatEdit edit(brightness, 2, {0.05, 3.0});
    ASSERT_TRUE(edit.Attach(&line, 5000));
    edit.OnAttached();
    edit.UpdateData(false, true, nullptr);
    Type(&line, "2");
    EXPECT_EQ(brightness, 1.0f) << "off by default: only a store takes the text";

    edit.SetUpdateDelay(0);
    Type(&line, "1.5");
    EXPECT_EQ(brightness, 1.5f);
    Type(&line, "1.5+");  // not a number yet: the value stays
    EXPECT_EQ(brightness, 1.5f);
    EXPECT_EQ(line.text(), "1.5+") << "the user's text stays while they type";

    edit.SetUpdateDelay(20);
    Type(&line, "2.25");
    EXPECT_EQ(brightness, 1.5f);
    QElapsedTimer clock;
    clock.start();
    while (brightness != 2.25f && clock.elapsed() < 2000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_EQ(brightness, 2.25f);
    Type(&line, "9");  // brought into the range
    edit.SetUpdateDelay(0);
    Type(&line, "9");
    EXPECT_EQ(brightness, 3.0f);
}

TEST_F(BoundControls, AFloatColourIsPickedAsBytesAndPreviewsShowTransparency) {
    QPushButton push;
    gfx::ColorValue colour{1.2f, 0.5f, 0.0f, -1.0f};
    CZFColorPickButton button(colour, true);
    ASSERT_TRUE(button.Attach(&push, 5000));
    button.OnAttached();
    EXPECT_EQ(button.Colour().rgba(), 0x00FF7F00u);
    button.PickColour(QColor(255, 51, 0, 255));
    EXPECT_EQ(colour, (gfx::ColorValue{1.0f, 0.2f, 0.0f, 1.0f}));

    // A picker without alpha answers opaque colours: the alpha it never showed stays.
    gfx::ColorValue diffuse{0.3f, 0.6f, 0.1f, 0.4f};
    std::uint32_t key = 0x00336699u;
    QPushButton diffusePush;
    QPushButton keyPush;
    CZFColorPickButton diffuseButton(diffuse);
    CZFColorPickButton keyButton(key);
    ASSERT_TRUE(diffuseButton.Attach(&diffusePush, 5002));
    ASSERT_TRUE(keyButton.Attach(&keyPush, 5003));
    diffuseButton.PickColour(QColor(255, 51, 0, 255));
    keyButton.PickColour(QColor(255, 51, 0, 255));
    EXPECT_EQ(diffuse, (gfx::ColorValue{1.0f, 0.2f, 0.0f, 0.4f}));
    EXPECT_EQ(key, 0x00FF3300u);

    QLabel label;
    label.resize(64, 64);
    CZFImageViewer viewer;
    ASSERT_TRUE(viewer.Attach(&label, 5001));
    QImage clear(64, 64, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    viewer.SetImage(clear);
    EXPECT_EQ(label.pixmap().toImage().pixel(2, 2), 0u) << "off: transparent stays transparent";
    viewer.SetCheckerBackground(true);
    const QImage shown = label.pixmap().toImage();
    EXPECT_EQ(shown.pixel(2, 2), 0xFF808080u);
    EXPECT_EQ(shown.pixel(10, 2), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace framework
