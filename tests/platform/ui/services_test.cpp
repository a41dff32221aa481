#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/ui/application.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/document.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/screen.h"
#include "platform/ui/splitter.h"
#include "platform/ui/ui_test_app.h"
#include "resources/ids.h"

namespace ui {
namespace {

TEST(Screen, ClampShiftsIntoTheBoundsWithoutResizing) {
    const Rect bounds{0, 0, 1000, 800};
    struct Case {
        Rect in, out;
    };
    const Case cases[] = {
        {{100, 100, 300, 200}, {100, 100, 300, 200}},      // inside: unchanged
        {{900, 700, 1100, 900}, {800, 600, 1000, 800}},    // over the right and bottom edges
        {{-50, -20, 150, 80}, {0, 0, 200, 100}},           // over the left and top edges
        {{-100, 0, 1200, 100}, {0, 0, 1300, 100}},         // wider: lands on the left edge
        {{5000, 5000, 5100, 5050}, {900, 750, 1000, 800}}  // far off
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClampRectToRect(c.in, bounds), c.out) << c.in.left << "," << c.in.top;
    }
}

TEST(FileFilters, PatternsIgnoreCase) {
    EXPECT_EQ(QtNameFilters("Renderer project|*.rtr||"),
              (std::vector<std::string>{"Renderer project (*.rtr)"}));
    EXPECT_EQ(QtNameFilters("Objects|*.e3d;*.x|All|*||").size(), 2u);
    struct Case {
        const char* name;
        const char* patterns;
        bool match;
    };
    const Case cases[] = {
        {"HOUSE.E3D", "*.e3d;*.x", true}, {"tree.X", "*.e3d;*.x", true},
        {"tree.xx", "*.e3d;*.x", false},  {"a.b", "*", true},
        {"notes", "*.txt", false},        {"file.tbc", "file.?bc", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchesPatterns(c.name, c.patterns), c.match) << c.name << " " << c.patterns;
    }
}

TEST(Clipboard, RegisteredFormatsCarryBytes) {
    testing::App();
    const ClipboardFormat material = RegisterClipboardFormat("Material");
    EXPECT_EQ(material, RegisterClipboardFormat("Material"));
    SetClipboardText("plain");
    EXPECT_FALSE(ClipboardHasFormat(material));
    EXPECT_FALSE(GetClipboardData(material).has_value());
    const std::vector<std::uint8_t> bytes{0, 1, 2, 255};
    SetClipboardData(material, bytes);
    EXPECT_TRUE(ClipboardHasFormat(material));
    EXPECT_EQ(GetClipboardData(material), bytes);
}

TEST(Printing, AViewPrintsEveryPageItAsksFor) {
    testing::App();
    struct PagedView : View {
        std::vector<int> pages;
        bool OnPreparePrinting(PrintInfo& info) override {
            info.maxPage = 3;
            return true;
        }
        void OnPrint(QPainter& painter, PrintInfo& info) override {
            pages.push_back(info.currentPage);
            painter.drawText(ToQt(info.pageRect), Qt::AlignCenter,
                             QString("Page %1").arg(info.currentPage));
        }
    } view;
    QTemporaryDir dir;
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("out.pdf"));
    ASSERT_TRUE(view.PrintTo(printer));
    EXPECT_EQ(view.pages, (std::vector<int>{1, 2, 3}));
    QFile pdf(dir.filePath("out.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
}

TEST(Printing, JobsStartFromTheApplicationsPrinterSetUp) {
    testing::App();
    Application app;
    // What page set-up chose: landscape paper, to a file.
    QTemporaryDir dir;
    QPrinter& printer = app.Printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("setup.pdf"));
    printer.setPageOrientation(QPageLayout::Landscape);
    struct PageView : View {
        Rect page;
        void OnPrint(QPainter& painter, PrintInfo& info) override {
            page = info.pageRect;
            painter.drawText(ToQt(info.pageRect), Qt::AlignCenter, "Landscape");
        }
    } view;
    ASSERT_TRUE(view.ExecuteCommand(res::cmd::FilePrintDirect));
    EXPECT_GT(view.page.Width(), view.page.Height());
    EXPECT_TRUE(QFile::exists(dir.filePath("setup.pdf")));
    // The set-up commands are the application's, so they are enabled wherever its route ends.
    for (CommandId id : {res::cmd::FilePageSetup, res::cmd::FilePrintSetup}) {
        EXPECT_TRUE(app.HasCommandHandler(id)) << id;
    }
}

// Message boxes are answered OK and their texts kept.
void SayInto(std::vector<std::string>& said) {
    SetMessageBoxScript([&said](const MessageBoxRequest& request) {
        said.push_back(request.text);
        return static_cast<int>(kIdOk);
    });
}

// A button's own letter answers a box as its button does, and at once: the box has closed by the
// time the key press has been handled. A letter of no button leaves the box standing.
TEST(MessageBoxKeys, AButtonsLetterAnswersAtOnce) {
    testing::App();
    struct Case {
        std::uint32_t buttons;
        Qt::Key key;
        int answer;
    };
    const Case cases[] = {
        {kMbYesNo, Qt::Key_N, kIdNo},
        {kMbYesNo, Qt::Key_Y, kIdYes},
        {kMbYesNoCancel, Qt::Key_N, kIdNo},
        {kMbYesNo, Qt::Key_X, -1},     // no button's: the box stands until it is closed
        {kMbOkCancel, Qt::Key_O, -1},  // neither OK nor Cancel has a letter of its own
    };
    for (const Case& c : cases) {
        bool closedByKey = false;
        bool asked = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            asked = true;
            QWidget* focus = box->focusWidget() != nullptr ? box->focusWidget() : box;
            QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier,
                            QKeySequence(c.key).toString().toLower());
            QApplication::sendEvent(focus, &press);
            closedByKey = !box->isVisible();
            if (!closedByKey) {
                box->done(0);
            }
        });
        const int answer = MessageBox(nullptr, "Write it?", c.buttons | kMbIconQuestion);
        ASSERT_TRUE(asked);
        EXPECT_EQ(closedByKey, c.answer != -1) << QKeySequence(c.key).toString().toStdString();
        if (c.answer != -1) {
            EXPECT_EQ(answer, c.answer) << QKeySequence(c.key).toString().toStdString();
        }
    }
}

// Without a printer a direct print says so, and one that cannot open its file says which; each
// failed job leaves the next one, to a file, working.
TEST(Printing, AJobThatCannotStartSaysWhyAndTheNextOneStillPrints) {
    testing::App();
    if (!QPrinterInfo::availablePrinters().isEmpty()) {
        GTEST_SKIP() << "this machine has a printer";
    }
    Application app;
    std::vector<std::string> said;
    SayInto(said);
    struct PageView : View {
        void OnPrint(QPainter& painter, PrintInfo& info) override {
            painter.drawText(ToQt(info.pageRect), Qt::AlignCenter, "Page");
        }
    } view;
    QTemporaryDir dir;
    const struct {
        QString file;  // empty: the printer of a fresh start
        std::string why;
    } failures[] = {{"", "no printer"}, {dir.filePath("missing/out.pdf"), "missing/out.pdf"}};
    for (const auto& failure : failures) {
        said.clear();
        if (!failure.file.isEmpty()) {
            app.Printer().setOutputFormat(QPrinter::PdfFormat);
            app.Printer().setOutputFileName(failure.file);
        }
        EXPECT_TRUE(view.ExecuteCommand(res::cmd::FilePrintDirect));
        ASSERT_EQ(said.size(), 1u) << failure.why;
        EXPECT_NE(said.front().find(failure.why), std::string::npos) << said.front();

        said.clear();
        app.Printer().setOutputFormat(QPrinter::PdfFormat);
        app.Printer().setOutputFileName(dir.filePath("next.pdf"));
        EXPECT_TRUE(view.ExecuteCommand(res::cmd::FilePrintDirect));
        EXPECT_TRUE(said.empty()) << said.front();
        QFile pdf(dir.filePath("next.pdf"));
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << "the next job wrote nothing";
        EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
        pdf.remove();
        app.Printer().setOutputFileName({});
        app.Printer().setOutputFormat(QPrinter::NativeFormat);
    }
    SetMessageBoxScript(nullptr);
}

// A preview needs neither a printer nor a file: on a fresh start without a printer it shows the
// view's page and says nothing.
TEST(Printing, APreviewShowsThePageWithoutAPrinter) {
    testing::App();
    Application app;
    std::vector<std::string> said;
    SayInto(said);
    struct PageView : View {
        int printed = 0;
        void OnPrint(QPainter& painter, PrintInfo& info) override {
            ++printed;
            painter.drawText(ToQt(info.pageRect), Qt::AlignCenter, "Page");
        }
    } view;
    int pagesShown = -1;
    QTimer::singleShot(500, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        if (auto* preview = dialog->findChild<QPrintPreviewWidget*>()) {
            pagesShown = preview->pageCount();
        }
        static_cast<QDialog*>(dialog)->reject();
    });
    EXPECT_TRUE(view.ExecuteCommand(res::cmd::FilePrintPreview));
    SetMessageBoxScript(nullptr);
    EXPECT_TRUE(said.empty()) << said.front();
    EXPECT_GT(view.printed, 0);
    EXPECT_EQ(pagesShown, 1);
}

// Print set-up only chooses: its button says OK, not Print.
TEST(Printing, PrintSetupsButtonSaysOk) {
    testing::App();
    Application app;
    QString label;
    QTimer::singleShot(300, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        if (auto* buttons = dialog->findChild<QDialogButtonBox*>()) {
            label = buttons->button(QDialogButtonBox::Ok)->text();
        }
        static_cast<QDialog*>(dialog)->reject();
    });
    EXPECT_TRUE(app.ExecuteCommand(res::cmd::FilePrintSetup));
    EXPECT_EQ(label, "OK");
}

TEST(Popup, ScriptChoosesAndTheOwnerGetsTheCommand) {
    testing::App();
    Window owner;
    ASSERT_TRUE(owner.Create(nullptr, {0, 0, 100, 100}, 1, kStylePopup));
    std::vector<CommandId> ran;
    owner.Commands().On(41, [&] { ran.push_back(41); });
    auto menu = std::make_shared<Menu>();
    menu->Append(MenuItem::Command(41, "&Copy"));
    menu->Append(MenuItem::Command(42, "&Paste"));
    std::vector<bool> greyed;
    SetPopupScript([&](const Menu& m) {
        for (int i = 0; i < m.Count(); ++i) {
            greyed.push_back(m.Item(i).disabled);
        }
        return CommandId(41);
    });
    EXPECT_EQ(TrackPopupMenu(menu, {5, 5}, &owner, true), 41u);
    EXPECT_TRUE(ran.empty());  // only answered
    EXPECT_EQ(TrackPopupMenu(menu, {5, 5}, &owner, false), 41u);
    EXPECT_EQ(ran, (std::vector<CommandId>{41}));
    EXPECT_EQ(greyed, (std::vector<bool>{false, true, false, true}));
    // A greyed entry cannot be chosen, as on the screen.
    SetPopupScript([](const Menu&) { return CommandId(42); });
    EXPECT_EQ(TrackPopupMenu(menu, {5, 5}, &owner, true), 0u);
    SetPopupScript({});
}

TEST(Splitter, PanesShareTheSpaceAndBarsDrag) {
    testing::App();
    Window host;
    ASSERT_TRUE(host.Create(nullptr, {0, 0, 400, 300}, 1, kStylePopup | kStyleVisible));
    SplitterWindow split;
    ASSERT_TRUE(split.CreateStatic(&host, 2, 2));
    split.SetColumnInfo(0, 100, 20);
    split.SetRowInfo(0, 60, 10);
    Window panes[4];
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(panes[i].Create(&split, {}, SplitterWindow::IdFromRowCol(i / 2, i % 2)));
    }
    split.RecalcLayout();
    EXPECT_EQ(split.GetPane(1, 1), &panes[3]);
    EXPECT_EQ(panes[0].RectInParent(), (Rect{0, 0, 100, 60}));
    EXPECT_EQ(panes[3].RectInParent(), (Rect{105, 65, 400, 300}));

    // An ideal size that leaves the last column less than its minimum gives way.
    split.SetColumnInfo(1, 0, 50);
    split.SetColumnInfo(0, 390, 20);
    split.RecalcLayout();
    EXPECT_EQ(panes[1].RectInParent().Width(), 50);
    split.SetColumnInfo(0, 100, 20);

    auto mouse = [&](QEvent::Type type, int x, int y, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(x, y), QPointF(x, y), Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(split.widget(), &e);
    };
    mouse(QEvent::MouseButtonPress, 102, 150, Qt::LeftButton);
    mouse(QEvent::MouseMove, 202, 150, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, 202, 150, Qt::NoButton);
    EXPECT_EQ(split.ColumnIdeal(0), 202);
    EXPECT_EQ(panes[2].RectInParent(), (Rect{0, 65, 202, 300}));
    EXPECT_FALSE(split.HasCapture());
    EXPECT_FALSE(SplitterWindow().CreateStatic(&host, 0, 2));
}

TEST(FloatingFrame, DynamicBarsTakeTheSizeTheUserDrags) {
    testing::App();
    FrameWindow frame;
    ASSERT_TRUE(frame.CreateFrame({0, 0, 600, 400}, "Frame"));
    frame.EnableDocking(kBarAlignAny);
    ControlBar bar;
    ASSERT_TRUE(bar.CreateBar(frame, kStyleVisible, kBarAlignTop | kBarSizeDynamic, 0xE821));
    bar.EnableDocking(kBarAlignAny);
    bar.SetFixedSize({150, 40});
    frame.FloatControlBar(bar, {100, 100});
    ASSERT_TRUE(bar.IsFloating());
    EXPECT_EQ(bar.ClientRect().GetSize(), (Size{150, 40}));
    Window* mini = bar.GetDockBar()->Parent();
    const Rect before = mini->ClientRect();

    auto mouse = [&](QEvent::Type type, Point p, Qt::MouseButtons held) {
        const QPointF local(p.x, p.y);
        const QPointF global = QPointF(mini->ClientToScreen(p).x, mini->ClientToScreen(p).y);
        QMouseEvent e(type, local, global, Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(mini->widget(), &e);
    };
    const Point corner{before.right - 1, before.bottom - 1};
    mouse(QEvent::MouseButtonPress, corner, Qt::LeftButton);
    mouse(QEvent::MouseMove, corner + Point{50, 30}, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, corner + Point{50, 30}, Qt::NoButton);
    QCoreApplication::processEvents();  // a top-level window's new size arrives as an event
    EXPECT_EQ(bar.ClientRect().GetSize(), (Size{200, 70}));
    EXPECT_EQ(mini->ClientRect().GetSize(), (Size{before.Width() + 50, before.Height() + 30}));

    // Docked again it has its fixed size; floating again, the size the user chose.
    ASSERT_TRUE(frame.DockControlBar(bar, kIdDockBarTop));
    EXPECT_EQ(bar.ClientRect().GetSize(), (Size{150, 40}));
    frame.FloatControlBar(bar, {100, 100});
    EXPECT_EQ(bar.ClientRect().GetSize(), (Size{200, 70}));
}

}  // namespace
}  // namespace ui
