#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QXmlStreamReader>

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

// Every template that has an OK button marks one button as its default, so that Enter and the
// look of the dialog agree on which button it presses.
TEST(DialogTemplates, EveryDialogWithAnOkMarksOneDefaultButton) {
    const QDir folder(QString::fromStdString(std::string(ZR_SOURCE_DIR) + "/resources/templates"));
    const QStringList files = folder.entryList({QStringLiteral("*.ui")}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        QXmlStreamReader xml(&file);
        // Per push button: its id and whether it is the default one.
        bool hasOk = false;
        int defaults = 0;
        int buttonDepth = -1;  // the depth of the push button being read, -1 outside one
        int depth = 0;
        QString property;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                ++depth;
                const auto tag = xml.name();
                if (tag == QLatin1String("widget") &&
                    xml.attributes().value(QLatin1String("class")) ==
                        QLatin1String("QPushButton")) {
                    buttonDepth = depth;
                } else if (buttonDepth > 0 && depth == buttonDepth + 1 &&
                           tag == QLatin1String("property")) {
                    property = xml.attributes().value(QLatin1String("name")).toString();
                } else if (buttonDepth > 0 && depth == buttonDepth + 2) {
                    const QString value =
                        xml.readElementText(QXmlStreamReader::IncludeChildElements);
                    --depth;  // readElementText consumed the end of the value element
                    if (property == QLatin1String("id") && value == QLatin1String("1")) {
                        hasOk = true;
                    } else if (property == QLatin1String("default") &&
                               value == QLatin1String("true")) {
                        ++defaults;
                    }
                }
            } else if (xml.isEndElement()) {
                if (depth == buttonDepth) {
                    buttonDepth = -1;
                }
                --depth;
            }
        }
        ASSERT_FALSE(xml.hasError())
            << name.toStdString() << ": " << xml.errorString().toStdString();
        if (hasOk) {
            EXPECT_EQ(defaults, 1) << name.toStdString();
        }
    }
}

}  // namespace
}  // namespace ui
