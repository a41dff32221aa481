#include <gtest/gtest.h>

#include <QColorDialog>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QToolButton>
#include <cmath>
#include <numbers>

#include "framework/custom_colour_dialog.h"
#include "framework/dialog_impl.h"
#include "framework/progress_dialog.h"
#include "framework/test_app.h"
#include "platform/ui/message_box.h"

namespace framework {
namespace {

namespace fs = std::filesystem;

const std::string kPack = std::string(ZR_SOURCE_DIR) + "/tests/framework/data/pack";

enum : std::uint32_t {
    kValuesTemplate = 0x3E8,
    kColumnsTemplate = 1002,
    kWidth = 1001,
    kHeight,
    kDepth,
    kShadows,
    kDraft,
    kFine,
    kMaterial,
    kAngle,
    kAngleSlider,
    kColour,
    kDistance,
    kMissing = 1099,
};

class ValuesDialog : public CZFDialogImpl {
  public:
    explicit ValuesDialog(CZFColorPickButton::Mode colourMode = CZFColorPickButton::Mode::kPicker)
        : CZFDialogImpl(kValuesTemplate) {
        AddFloatEdit(kWidth, width, 2, {0.0, 100.0});
        AddFloatEdit(kHeight, height, 2, {0.0, 100.0});
        AddFloatEdit(kDepth, depth, 2);
        AddCheckBox(kShadows, shadows);
        AddRadioButton(kDraft, quality, 0);
        AddRadioButton(kFine, quality, 1);
        CZFComboBox* combo = AddComboBox(kMaterial, material);
        combo->AddItem("Wood", 7);
        combo->AddItem("Stone", 29);
        AddAngleEdit(kAngle, angle, kAngleSlider);
        colourButton = AddColorPickButton(kColour, colour, false, colourMode);
        AddLongEdit(kDistance, distance, {}, 0);
        // The template has no such item: the control is passed over.
        AddLongEdit(kMissing, missing);
    }
    float width = 2, height = 3, depth = 4;
    bool shadows = true;
    int quality = 1;
    int material = 29;
    float angle = static_cast<float>(std::numbers::pi / 2);
    std::uint32_t colour = 0xFF336699;
    std::int32_t distance = 12;
    std::int32_t missing = 5;
    int displayUpdates = 0;
    CZFColorPickButton* colourButton = nullptr;

    void OnUpdateDisplay(ui::WParam, ui::LParam) override { ++displayUpdates; }
};

class DialogFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::testing::App();
        ASSERT_TRUE(ui::Resources::Get().AddPack(kPack));
        ui::SetMessageBoxScript([this](const ui::MessageBoxRequest& request) {
            messages_.push_back(request.text);
            return ui::kIdOk;
        });
    }
    void TearDown() override {
        ui::SetMessageBoxScript({});
        ui::Resources::Get().RemovePack(kPack);
    }
    QLineEdit* Edit(ui::Dialog& d, std::uint32_t id) {
        return qobject_cast<QLineEdit*>(d.ItemWidget(id));
    }

    testing_support::TempFolder temp_;
    testing::TestApp app_{temp_.path()};
    std::vector<std::string> messages_;
};

TEST_F(DialogFixture, ControlsShowTheirVariables) {
    ValuesDialog dialog;
    ASSERT_TRUE(dialog.CreateModeless());
    EXPECT_EQ(Edit(dialog, kWidth)->text(), "2");
    EXPECT_EQ(Edit(dialog, kDepth)->text(), "4");
    EXPECT_EQ(Edit(dialog, kAngle)->text(), "90\xC2\xB0");
    EXPECT_EQ(Edit(dialog, kDistance)->text(), "12");
    EXPECT_TRUE(qobject_cast<QAbstractButton*>(dialog.ItemWidget(kShadows))->isChecked());
    EXPECT_TRUE(qobject_cast<QRadioButton*>(dialog.ItemWidget(kFine))->isChecked());
    auto* combo = qobject_cast<QComboBox*>(dialog.ItemWidget(kMaterial));
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentText(), "Stone");
    // 90 degrees of the full turn either way sits at 5/8 of the slider.
    EXPECT_EQ(qobject_cast<QSlider*>(dialog.ItemWidget(kAngleSlider))->value(), 625);
    EXPECT_TRUE(dialog.ControlsSetUp());
    EXPECT_EQ(ZFGetDialogImpl(&dialog), &dialog);
    EXPECT_EQ(ZFGetDialogImpl(nullptr), nullptr);
    dialog.Send(ui::kCommandMessage, CZFDialogImpl::kIdHelp);
    ASSERT_EQ(app_.help.size(), 1u);
    EXPECT_EQ(app_.help[0].context, kValuesTemplate);

    // The look: every control inside the dialog and none over another.
    dialog.widget()->adjustSize();
    std::vector<QRect> rects;
    for (std::uint32_t id : dialog.ItemIds()) {
        QWidget* item = dialog.ItemWidget(id);
        const QRect r(item->mapTo(dialog.widget(), QPoint(0, 0)), item->size());
        EXPECT_TRUE(dialog.widget()->rect().contains(r)) << id;
        EXPECT_GE(r.height(), item->minimumSizeHint().height()) << id;
        for (const QRect& other : rects) {
            EXPECT_FALSE(r.intersects(other)) << id;
        }
        rects.push_back(r);
    }
}

TEST_F(DialogFixture, ALoudSaveStopsAtTheFirstRefusalAndASilentOneGoesOn) {
    ValuesDialog dialog;
    ASSERT_TRUE(dialog.CreateModeless());
    Edit(dialog, kWidth)->setText("2*PI");
    Edit(dialog, kHeight)->setText("tall");
    Edit(dialog, kDepth)->setText("7.5");
    EXPECT_FALSE(dialog.ExchangeControlData(true, false));
    EXPECT_NEAR(dialog.width, 2 * std::numbers::pi, 1e-5);  // an expression is a number
    EXPECT_EQ(dialog.height, 3.0f);                         // refused: kept
    EXPECT_EQ(dialog.depth, 4.0f);                          // not reached
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].find("2*PI"), std::string::npos);  // the message says what to type
    EXPECT_FALSE(dialog.ExchangeControlData(true, true));
    EXPECT_EQ(messages_.size(), 1u);  // silent
    EXPECT_EQ(dialog.depth, 7.5f);    // reached
    // OK does not close while a control refuses.
    dialog.Send(ui::kCommandMessage, ui::kIdOk);
    EXPECT_EQ(dialog.Result(), 0);
    Edit(dialog, kHeight)->setText("150");  // beyond the range: brought to its end
    dialog.Send(ui::kCommandMessage, ui::kIdOk);
    EXPECT_EQ(dialog.Result(), ui::kIdOk);
    EXPECT_EQ(dialog.height, 100.0f);
}

TEST_F(DialogFixture, ControlsTakeWhatTheUserChose) {
    ValuesDialog dialog;
    ASSERT_TRUE(dialog.CreateModeless());
    qobject_cast<QAbstractButton*>(dialog.ItemWidget(kShadows))->setChecked(false);
    qobject_cast<QRadioButton*>(dialog.ItemWidget(kDraft))->setChecked(true);
    qobject_cast<QComboBox*>(dialog.ItemWidget(kMaterial))->setCurrentIndex(0);
    Edit(dialog, kAngle)->setText("45");
    Edit(dialog, kDistance)->setText("7/2");
    ASSERT_TRUE(dialog.UpdateData(true));
    EXPECT_FALSE(dialog.shadows);
    EXPECT_EQ(dialog.quality, 0);
    EXPECT_EQ(dialog.material, 7);
    EXPECT_NEAR(dialog.angle, std::numbers::pi / 4, 1e-6);  // stored in radians
    EXPECT_EQ(dialog.distance, 4);                          // rounded
    // The slider moves the angle.
    qobject_cast<QSlider*>(dialog.ItemWidget(kAngleSlider))->setValue(1000);
    EXPECT_NEAR(dialog.angle, 2 * std::numbers::pi, 1e-6);
    EXPECT_EQ(Edit(dialog, kAngle)->text(), "360\xC2\xB0");
}

TEST_F(DialogFixture, APickedColourTellsTheParentOrTheChosenWindow) {
    ValuesDialog dialog;
    ValuesDialog other;
    ASSERT_TRUE(dialog.CreateModeless());
    ASSERT_TRUE(other.CreateModeless());
    dialog.colourButton->PickColour(QColor(1, 2, 3));
    EXPECT_EQ(dialog.colour, 0xFF010203u);
    EXPECT_EQ(dialog.displayUpdates, 1);
    EXPECT_EQ(dialog.colourButton->ZFWndSetValueGetParent(&other), &dialog);
    dialog.colourButton->PickColour(QColor(4, 5, 6));
    EXPECT_EQ(other.displayUpdates, 1);
    EXPECT_EQ(dialog.displayUpdates, 1);
    dialog.colourButton->ZFWndSetValueGetParent(nullptr);
    dialog.colourButton->PickColour(QColor(7, 8, 9));
    EXPECT_EQ(dialog.displayUpdates, 2);
}

TEST_F(DialogFixture, ControlsAnswerWhatTheirOwnersAsk) {
    ValuesDialog dialog;
    float length = 1.5f;  // metres
    CZFUFloatEdit* unitEdit = dialog.AddUnitFloatEdit(kDistance + 100, length, 5);
    QComboBox box;  // the widgets outlive the controls that take them over
    QLineEdit line;
    CZFComboBox combo(dialog.material);
    combo.AddItem("Wood", 7);
    combo.AddItem("Oak", 7);
    combo.AddItem("Stone", 29);
    combo.SetCurSel(1);  // before a widget exists
    EXPECT_EQ(combo.GetCurSel(), 1);
    EXPECT_EQ(combo.FindItemData(7), 1);  // the last entry with the data
    EXPECT_EQ(combo.FindItemData(8), -1);
    EXPECT_EQ(combo.GetItemText(2), "Stone");
    EXPECT_EQ(combo.GetItemText(3), "");
    ASSERT_TRUE(combo.Attach(&box, 5000));
    combo.OnAttached();
    EXPECT_EQ(box.count(), 3);
    EXPECT_EQ(box.currentText(), "Oak");

    ASSERT_TRUE(dialog.CreateModeless());
    // A new range brings the value into it at once.
    auto* width = dynamic_cast<CZFFloatEdit*>(dialog.GetItem(kWidth));
    ASSERT_NE(width, nullptr);
    width->SetRange({5.0, 10.0});
    EXPECT_EQ(dialog.width, 5.0f);
    EXPECT_EQ(width->GetValue(), 5.0);
    EXPECT_EQ(Edit(dialog, kWidth)->text(), "5");
    // Another unit shows the same length.
    EXPECT_EQ(unitEdit->Exists(), false);  // no such item: nothing to show, nothing refused
    CZFUFloatEdit shown(length, 5);
    ASSERT_TRUE(shown.Attach(&line, 5001));
    shown.UpdateData(false, true, nullptr);
    EXPECT_EQ(line.text(), "1.5 m");
    shown.SetUnit(4);
    EXPECT_EQ(line.text(), "150 cm");
    line.setText("20");
    ASSERT_TRUE(shown.UpdateData(true, false, nullptr));
    EXPECT_FLOAT_EQ(length, 0.2f);

    // The template's texts are statics of the dialog; on its plain background they fill
    // themselves.
    ASSERT_FALSE(dialog.Statics().empty());
    for (const auto& label : dialog.Statics()) {
        EXPECT_TRUE(label->PlainBackground());
        EXPECT_TRUE(label->widget()->autoFillBackground());
    }
}

// A button that says when it goes.
class CountedButton : public CZFButton {
  public:
    explicit CountedButton(int& gone) : gone_(gone) {}
    ~CountedButton() override { ++gone_; }

  private:
    int& gone_;
};

TEST_F(DialogFixture, PicturesAndButtonsFollowTheirOptions) {
    QLabel label;
    label.resize(100, 100);
    CZFImageViewer viewer;
    ASSERT_TRUE(viewer.Attach(&label, 5000));
    QImage picture(50, 25, QImage::Format_RGB32);
    picture.fill(Qt::red);
    viewer.SetImage(picture);
    EXPECT_EQ(label.pixmap().size(), QSize(100, 50));
    viewer.SetEnlargeSmall(false);
    EXPECT_EQ(label.pixmap().size(), QSize(50, 25));
    viewer.SetEnlargeSmall(true);
    viewer.SetKeepProportions(false);
    EXPECT_EQ(label.pixmap().size(), QSize(100, 100));
    viewer.Clear();
    EXPECT_TRUE(label.pixmap().isNull());

    QPushButton imageButton("x");
    CZFImageButton images;
    ASSERT_TRUE(images.Attach(&imageButton, 5001));
    QImage big(90, 70, QImage::Format_RGB32);
    big.fill(Qt::blue);
    images.SetImages({big, {}, {}, {}, {}});
    images.SizeToImage();
    EXPECT_GE(imageButton.width(), 90);
    EXPECT_GE(imageButton.height(), 70);
    images.SetAlternate(true);
    EXPECT_TRUE(imageButton.isChecked());

    // A button left to itself goes with its dialog, and only once.
    int gone = 0;
    {
        ValuesDialog dialog;
        ASSERT_TRUE(dialog.CreateModeless());
        auto* button = new CountedButton(gone);
        ASSERT_TRUE(button->Attach(dialog.ItemWidget(ui::kIdOk), ui::kIdOk));
        button->SetAutoDelete(true);
        dialog.Destroy();
        EXPECT_EQ(gone, 1);
    }
    EXPECT_EQ(gone, 1);
    QPushButton kept("Keep");
    {
        CountedButton owned(gone);
        ASSERT_TRUE(owned.Attach(&kept, 5003));
        owned.SetAutoDelete(true);
    }
    EXPECT_EQ(gone, 2);
}

TEST_F(DialogFixture, ThePaletteTakesASwatchAndCancellingItTellsNobody) {
    ValuesDialog dialog(CZFColorPickButton::Mode::kPalette);
    ASSERT_TRUE(dialog.CreateModeless());
    QColorDialog::setCustomColor(3, QColor(0, 0, 255));
    auto* button = qobject_cast<QPushButton*>(dialog.ItemWidget(kColour));
    bool openWhileShown = false;
    const auto run = [&](bool pickSwatch) {
        ui::Dialog::SetModalScript([&](ui::Dialog& palette) {
            openWhileShown = dialog.colourButton->GetPickerState();
            if (pickSwatch) {
                palette.widget()->findChild<QToolButton*>("swatch3")->click();
            }
            return ui::kIdCancel;
        });
        button->click();
        ui::Dialog::SetModalScript({});
    };
    run(false);
    EXPECT_TRUE(openWhileShown);
    EXPECT_EQ(dialog.colour, 0xFF336699u);
    EXPECT_EQ(dialog.displayUpdates, 0);
    run(true);
    EXPECT_FALSE(dialog.colourButton->GetPickerState());
    EXPECT_EQ(dialog.colour, 0xFF0000FFu);
    EXPECT_EQ(dialog.colourButton->Colour(), QColor(0, 0, 255));
    EXPECT_EQ(dialog.displayUpdates, 1);
}

TEST_F(DialogFixture, ThePaletteReadsTheScreenAndItsOwnButtonTellsTheOpener) {
    ValuesDialog dialog;
    ASSERT_TRUE(dialog.CreateModeless());
    CZFCustomColorDlg palette(dialog.colour, false, &dialog);
    ASSERT_TRUE(palette.CreateModeless(&dialog));
    // The buttons show their whole text, the colour of "More Colours..." included.
    for (std::uint32_t id : {CZFCustomColorDlg::kIdPicker, CZFCustomColorDlg::kIdFromScreen,
                             std::uint32_t{ui::kIdCancel}}) {
        EXPECT_GE(palette.ItemWidget(id)->width(), palette.ItemWidget(id)->sizeHint().width())
            << id;
    }

    // A colour from the palette's own button is news for the dialog that opened the palette.
    palette.Picker()->PickColour(QColor(0, 128, 0));
    EXPECT_EQ(dialog.colour, 0xFF008000u);
    EXPECT_EQ(dialog.displayUpdates, 1);
    EXPECT_EQ(palette.Result(), 0);

    // A red square on the screen; the pick takes the pixel under the pointer.
    QWidget square(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    square.setAutoFillBackground(true);
    QPalette colours = square.palette();
    colours.setColor(QPalette::Window, QColor(200, 10, 20));
    square.setPalette(colours);
    square.setGeometry(40, 40, 60, 60);
    square.show();
    square.raise();
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    palette.BeginScreenPick();
    ASSERT_TRUE(palette.IsPickingFromScreen());
    EXPECT_EQ(QWidget::mouseGrabber(), palette.ScreenCover());
    EXPECT_TRUE(palette.ScreenCover()->geometry().contains(QPoint(70, 70)));
    palette.EndScreenPick(std::nullopt);  // Escape: nothing taken, the palette stays
    EXPECT_FALSE(palette.IsPickingFromScreen());
    EXPECT_EQ(palette.Result(), 0);
    palette.BeginScreenPick();
    palette.EndScreenPick(QPoint(70, 70));
    EXPECT_FALSE(palette.IsPickingFromScreen());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(dialog.colour, 0xFFC80A14u);
    EXPECT_EQ(palette.Result(), ui::kIdOk);
}

TEST_F(DialogFixture, ValuesAreKeptInTheDialogsProfileSection) {
    ValuesDialog dialog;
    ASSERT_TRUE(dialog.CreateModeless());
    EXPECT_EQ(dialog.GetValuesSection(), "Defaul Dlg Contents 3e8");
    Edit(dialog, kDepth)->setText("");
    dialog.Send(ui::kCommandMessage, CZFDialogImpl::kIdSaveValues);
    const base::Profile& profile = app_.Profile();
    EXPECT_EQ(profile.GetString("Defaul Dlg Contents 3e8", "CV3e9"), "2");
    EXPECT_EQ(profile.GetString("Defaul Dlg Contents 3e8", "CV3ef"), "29");
    EXPECT_EQ(profile.GetString("Defaul Dlg Contents 3e8", "CV3ec"), "1");
    EXPECT_EQ(profile.GetString("Defaul Dlg Contents 3e8", "CV3f2"), "4281558681");
    EXPECT_FALSE(profile.GetString("Defaul Dlg Contents 3e8", "CV3ed"));  // radio not chosen

    ValuesDialog other;
    other.width = 50;
    other.material = 7;
    ASSERT_TRUE(other.CreateModeless());
    other.Send(ui::kCommandMessage, CZFDialogImpl::kIdLoadValues);
    EXPECT_EQ(other.width, 2.0f);
    EXPECT_EQ(other.material, 29);
    EXPECT_EQ(Edit(other, kWidth)->text(), "2");
    EXPECT_EQ(other.displayUpdates, 1);
    // The load and save buttons are captioned from their strings.
    EXPECT_EQ(qobject_cast<QPushButton*>(other.ItemWidget(CZFDialogImpl::kIdSaveValues))->text(),
              "Save");
}

class ColumnsDialog : public CZFDialogImpl {
  public:
    ColumnsDialog() : CZFDialogImpl(kColumnsTemplate) { AddStringEdit(2002, right); }
    std::string right = "kept";

  protected:
    bool PlacesControlsItself() const override { return true; }
};

TEST_F(DialogFixture, DeletedControlsLeaveNoGapAndCloseButtonsMustExist) {
    ColumnsDialog whole;
    ASSERT_TRUE(whole.CreateModeless());
    const int fullWidth = whole.ClientRect().Width();
    const QPoint leftAt = whole.ItemWidget(2001)->pos();

    ColumnsDialog dialog;
    dialog.DeleteControlOnInit(2001);
    ASSERT_TRUE(dialog.CreateModeless());
    const int shift = whole.ItemWidget(2002)->pos().x() - leftAt.x();
    EXPECT_GT(shift, 0);
    EXPECT_EQ(dialog.ClientRect().Width(), fullWidth - shift);
    EXPECT_EQ(dialog.ItemWidget(2002)->pos(), leftAt);
    EXPECT_EQ(Edit(dialog, 2002)->text(), "kept");

    // Neither Enter nor Escape closes a dialog without OK and Cancel.
    dialog.Send(ui::kCommandMessage, ui::kIdOk);
    dialog.Send(ui::kCommandMessage, ui::kIdCancel);
    EXPECT_EQ(dialog.Result(), 0);
    EXPECT_TRUE(dialog.IsVisible());
}

TEST_F(DialogFixture, StoredPlacementsAreSharedAndKeptOnScreen) {
    ValuesDialog first;
    first.SetPlacementMode(CZFDialogBase::kPlaceAtStoredPoint);
    ASSERT_TRUE(first.CreateModeless());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(std::abs(first.widget()->frameGeometry().center().x() - screen.center().x()),
              4);  // centred
    first.MoveToPosition(120, 80, false);
    first.Send(ui::kCommandMessage, ui::kIdCancel);
    EXPECT_EQ(app_.GetProfileInt("dlgPosDflt", "dblClkX", -1), 120);
    EXPECT_EQ(app_.GetProfileInt("dlgPosDflt", "dblClkY", -1), 80);

    ValuesDialog second;
    second.SetPlacementMode(CZFDialogBase::kPlaceAtStoredPoint);
    ASSERT_TRUE(second.CreateModeless());
    EXPECT_EQ(second.widget()->frameGeometry().topLeft(), QPoint(120, 80));

    app_.WriteProfileInt("dlgPosDflt", "dblClkX", 100000);
    ValuesDialog far;
    far.SetPlacementMode(CZFDialogBase::kPlaceAtStoredPoint);
    ASSERT_TRUE(far.CreateModeless());
    // Back on the screen, but for the frame the window system adds once it shows.
    EXPECT_NEAR(far.widget()->frameGeometry().right(), screen.right(), 8);
}

TEST_F(DialogFixture, ProgressRunsUntilCancelled) {
    CZFProgressDialog progress;
    EXPECT_EQ(CZFProgressDialog::Current(), nullptr);
    ASSERT_TRUE(progress.Start(nullptr, 0, 0, true));
    EXPECT_FALSE(progress.IsVisible());
    EXPECT_TRUE(progress.SetProgress(0.0f));
    EXPECT_FALSE(progress.IsVisible());  // nothing done yet
    CZFProgressDialog::Callback callback = progress.GetProgressCallback();
    EXPECT_EQ(callback(0.5f), 1);
    EXPECT_TRUE(progress.IsVisible());
    EXPECT_EQ(progress.Position(), 500);
    progress.SetScale(0.5f, 0.5f);
    EXPECT_TRUE(progress.SetProgress(0.5f));
    EXPECT_EQ(progress.Position(), 750);

    // Cancel only marks the dialog; every later step answers false and still moves the bar.
    qobject_cast<QPushButton*>(progress.ItemWidget(ui::kIdCancel))->click();
    EXPECT_TRUE(progress.IsVisible());
    EXPECT_FALSE(progress.SetProgress(1.0f));
    EXPECT_EQ(progress.Position(), 1000);
    EXPECT_EQ(callback(1.0f), 0);
    progress.Finish();
    EXPECT_FALSE(progress.Exists());
    EXPECT_EQ(CZFProgressDialog::Current(), nullptr);
    EXPECT_EQ(callback(0.5f), 0);
}

}  // namespace
}  // namespace framework

namespace framework {
namespace {

// A window that decides special keys offered to it, and counts them.
class KeyHost : public ui::Window {
  public:
    ui::LResult answer = kSpecialKeyDecided;
    std::vector<ui::WParam> keys;

  protected:
    std::optional<ui::LResult> OnMessage(const ui::Message& message) override {
        if (message.id != DialogSpecialKeyMessage()) {
            return std::nullopt;
        }
        keys.push_back(message.wParam);
        return answer;
    }
};

// A control that counts the time-outs the dialog hands it.
class TimeoutCounter : public CZFControl {
  public:
    std::vector<std::pair<ui::WParam, ui::LParam>> received;
    bool UpdateData(bool, bool, CABScopeImpl*) override { return true; }
    std::string ValueText() const override { return {}; }
    void SetValueText(const std::string&) override {}

  protected:
    std::optional<ui::LResult> OnMessage(const ui::Message& message) override {
        if (message.id == SetTimeoutMessage()) {
            received.emplace_back(message.wParam, message.lParam);
            return 1;
        }
        return CZFControl::OnMessage(message);
    }
};

// Lends the dialog a window of its own for item 1001.
class LendingProvider : public CZFItemProvider {
  public:
    ui::Window* lent = nullptr;
    bool visible = false;
    std::vector<std::pair<std::uint32_t, bool>> shown;
    bool IsVisible(const ui::Dialog&) override { return visible; }
    bool ShowItem(std::uint32_t id, bool show) override {
        shown.emplace_back(id, show);
        return id == 1001;
    }
    ui::Window* FindItem(std::uint32_t id) override { return id == 1001 ? lent : nullptr; }
};

TEST_F(DialogFixture, SpecialKeysGoToTheEnclosingWindowOnlyForEmbeddedDialogs) {
    ValuesDialog alone;
    ASSERT_TRUE(alone.CreateModeless());
    EXPECT_FALSE(alone.HandleDialogSpecialKey(ui::Key::Return));  // its own handling follows

    KeyHost host;
    ASSERT_TRUE(host.Create(nullptr, ui::Rect::FromSize({0, 0}, {600, 500}), 0,
                            ui::kStyleVisible | ui::kStyleCaption));
    ValuesDialog embedded;
    ASSERT_TRUE(embedded.CreateChild(&host));
    EXPECT_TRUE(embedded.HandleDialogSpecialKey(ui::Key::Tab));
    host.answer = 0;
    EXPECT_FALSE(embedded.HandleDialogSpecialKey(ui::Key::Escape));
    EXPECT_EQ(host.keys, (std::vector<ui::WParam>{0x09, 0x1B}));
}

TEST_F(DialogFixture, TimeoutsReachEveryControlAndItemsComeFromTheProvider) {
    ColumnsDialog dialog;
    auto* counter = dialog.AddControl(std::make_unique<TimeoutCounter>(), 2001);
    ASSERT_TRUE(dialog.CreateModeless());
    dialog.SendToControls(5, 7);
    ASSERT_EQ(counter->received.size(), 1u);
    EXPECT_EQ(counter->received[0], std::make_pair(ui::WParam{5}, ui::LParam{7}));

    KeyHost lent;
    ASSERT_TRUE(
        lent.Create(nullptr, ui::Rect::FromSize({0, 0}, {50, 20}), 0, ui::kStyleCaption, "before"));
    LendingProvider provider;
    provider.lent = &lent;
    dialog.SetItemProvider(&provider);
    EXPECT_EQ(dialog.GetItem(1001), &lent);
    dialog.SetItemText(1001, "after");
    EXPECT_EQ(lent.Text(), "after");
    dialog.ShowItem(1001, false);  // the provider took it
    dialog.ShowItem(2002, false);
    EXPECT_FALSE(dialog.ItemWidget(2002)->isVisible());
    EXPECT_EQ(provider.shown.size(), 2u);
    EXPECT_FALSE(dialog.IsDialogVisible());  // the provider's answer
    dialog.SetItemProvider(nullptr);
    EXPECT_TRUE(dialog.IsDialogVisible());
}

}  // namespace
}  // namespace framework
