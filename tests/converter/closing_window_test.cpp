// Closing scenes and quitting as a user does it, in the program's real window with real mouse and
// keys: every way (a scene's close box, File > Close, File > Exit, Ctrl+Q, the main window's
// close box), each answered Yes, No and Cancel, with one and with two scenes open. The program
// runs on after a scene closes, saves what was answered Yes, quits with 0 and, built with the
// sanitizers, reports nothing. The main window's title and Window menu follow the open scenes,
// and printing says why it cannot print without spoiling the next print.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>
#include <functional>
#include <memory>
#include <tuple>

#include "program_window.h"

namespace {

using namespace program_window;

// The main window: the large one with the program's name in its title.
QString MainWindow() {
    for (int tries = 0; tries < 50; ++tries) {
        const QString ids =
            RunTool("xdotool", {"search", "--onlyvisible", "--name", "^Zenor Renderer"});
        for (const QString& id : ids.split('\n')) {
            if (!id.isEmpty() && WindowGeometry(id).width >= 640) {
                return id;
            }
        }
        Wait(200);
    }
    return {};
}

QString Title(const QString& window) {
    return RunTool("xdotool", {"getwindowname", window});
}

// Answers the program's message box with the keys; false when none came.
bool Answer(const QString& keys) {
    const QString box = FindMessageBox();
    if (box.isEmpty()) {
        return false;
    }
    Xdotool({"windowfocus", "--sync", box});
    Wait(300);
    Xdotool({"key", keys});
    Wait(800);
    return true;
}

enum Reply { kYes, kNo, kCancel };
// The keys for Yes, No and Cancel of "Save the changes?".
QString KeysOf(Reply reply) {
    return reply == kYes ? "alt+y" : reply == kNo ? "alt+n" : "Escape";
}

// A click that comes from beside the point, as a hand's does: a title bar's buttons light up,
// and take clicks, only once the pointer has moved onto them.
void ClickAt(int x, int y) {
    Xdotool({"mousemove", QString::number(x - 40), QString::number(y + 40), "sleep", "0.2",
             "mousemove", QString::number(x), QString::number(y), "sleep", "0.2", "click", "1"});
}

void FileMenu(const QString& keys) {
    Keys(MainWindow(), "alt+f");
    Wait(500);
    Xdotool(QStringList{"key"} + keys.split(' '));
}

enum Way { kSceneCloseBox, kFileClose, kFileExit, kCtrlQ, kMainCloseBox };

void Ask(Way way) {
    const Geometry g = WindowGeometry(MainWindow());
    switch (way) {
        case kSceneCloseBox:
            // The active scene fills the main window: its close box ends its title bar, below
            // the menu and tool bars.
            ClickAt(g.x + g.width - 15, g.y + 65);
            break;
        case kFileClose:
            FileMenu("c Return");  // Close comes before Convert
            break;
        case kFileExit:
            FileMenu("x");
            break;
        case kCtrlQ:
            Keys(MainWindow(), "ctrl+q");
            break;
        case kMainCloseBox:
            // On the window manager's title bar above the window.
            ClickAt(g.x + g.width - 11, g.y - 30);
            break;
    }
}

// One run of the program in a home of its own, with copies of a project: court.rtr and
// second.rtr.
class Session {
  public:
    explicit Session(const QString& projects) {
        for (const char* name : {"TILES.PNG", "BRICKS.PNG"}) {
            QFile::copy(projects + "/" + name, Path(name));
        }
        for (const char* name : {"court.rtr", "second.rtr"}) {
            QFile::copy(projects + "/court.rtr", Path(name));
            // Older than any save, so that a save shows in the time.
            QFile file(Path(name));
            if (file.open(QIODevice::ReadWrite)) {
                file.setFileTime(QDateTime::currentDateTime().addDays(-1),
                                 QFileDevice::FileModificationTime);
            }
        }
    }
    ~Session() {
        if (program_.state() != QProcess::NotRunning) {
            program_.kill();
            program_.waitForFinished(5000);
        }
        if (windowManager_.state() != QProcess::NotRunning) {
            windowManager_.terminate();
            windowManager_.waitForFinished(5000);
        }
    }

    QString Path(const QString& name) const { return home_.path() + "/" + name; }

    void Start(const QStringList& args) {
        program_.setProcessEnvironment(ProgramEnvironment(home_.path()));
        // What the program (and the sanitizers) say goes to a file, read at the end.
        program_.setStandardOutputFile(Path("program.log"));
        program_.setStandardErrorFile(Path("program.log"), QIODevice::Append);
        program_.start(kProgram, args);
        ASSERT_TRUE(program_.waitForStarted(10000));
    }

    // The program on the project, and on a second copy opened from the Open prompt.
    void StartOnOneScene() {
        Start({Path("court.rtr")});
        ASSERT_FALSE(FindWindow("court.rtr").isEmpty());
        Wait(1500);
    }
    void StartOnTwoScenes() {
        StartOnOneScene();
        Keys(MainWindow(), "ctrl+o");
        AnswerFilePrompt("Open", Path("second.rtr"));
        ASSERT_FALSE(FindWindow("second.rtr").isEmpty());
        Wait(1500);
    }

    // A window manager, for the main window's close box.
    void StartWindowManager() {
        windowManager_.start("openbox", {"--sm-disable"});
        ASSERT_TRUE(windowManager_.waitForStarted(5000));
        for (int tries = 0; tries < 50; ++tries) {
            if (!RunTool("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("not found")) {
                break;
            }
            Wait(100);
        }
        Wait(500);
    }

    bool Saved(const QString& name) const {
        return QFileInfo(Path(name)).lastModified() > QDateTime::currentDateTime().addSecs(-600);
    }
    bool Running() const { return program_.state() != QProcess::NotRunning; }

    // The exit status once the program has ended (-1 when it did not end or crashed); what it
    // wrote holds no sanitizer report.
    int Finished() {
        const bool ended = program_.waitForFinished(30000);
        QFile log(Path("program.log"));
        const QString text = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : "";
        EXPECT_FALSE(text.contains("Sanitizer") || text.contains("runtime error:"))
            << text.toStdString();
        if (!ended || program_.exitStatus() != QProcess::NormalExit) {
            return -1;
        }
        return program_.exitCode();
    }

  private:
    QTemporaryDir home_;
    QProcess program_;
    QProcess windowManager_;
};

// The sample saved once as a project, which each session copies.
class Closing : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        App();
        const QString folder = Projects().path();
        for (const char* name : {"courtyard.3ds", "TILES.PNG", "BRICKS.PNG"}) {
            QFile::copy(kSamples + "/" + name, folder + "/" + name);
        }
        Session maker(folder);
        maker.Start({folder + "/courtyard.3ds"});
        Answer("alt+n");  // no material file
        const QString window = MainWindow();
        Wait(1500);
        Keys(window, "ctrl+s");
        AnswerFilePrompt("Save As", folder + "/court.rtr");
        for (int tries = 0; tries < 75 && !QFile::exists(folder + "/court.rtr"); ++tries) {
            Wait(200);
        }
        Wait(1000);
        Keys(window, "ctrl+q");
        Answer("alt+n");
        maker.Finished();
    }
    static QTemporaryDir& Projects() {
        static QTemporaryDir folder;
        return folder;
    }

    void SetUp() override {
        ASSERT_TRUE(QFile::exists(Projects().path() + "/court.rtr")) << "no project to start on";
        Fresh();
    }
    // A session of its own for the next run of the program.
    Session& Fresh() {
        session_.reset();
        session_ = std::make_unique<Session>(Projects().path());
        return *session_;
    }

    std::unique_ptr<Session> session_;
};

TEST_F(Closing, TheFirstOfTwoChangedScenesClosedByItsCloseBoxIsSavedAndTheProgramRunsOn) {
    Session& s = *session_;
    s.StartOnTwoScenes();
    // Back to the first scene, whose brightness is changed in the tool bar's field.
    Keys(MainWindow(), "ctrl+Tab");
    Wait(800);
    ASSERT_TRUE(Title(MainWindow()).endsWith("court.rtr")) << Title(MainWindow()).toStdString();
    const Geometry g = WindowGeometry(MainWindow());
    ClickAt(g.x + 250, g.y + 35);
    Xdotool({"key", "ctrl+a"});
    Xdotool({"type", "1.2"});
    Xdotool({"key", "Return"});
    Wait(800);
    const qint64 sizeBefore = QFileInfo(s.Path("court.rtr")).size();

    Ask(kSceneCloseBox);
    ASSERT_TRUE(Answer(KeysOf(kYes)));
    Wait(1500);
    ASSERT_TRUE(s.Running()) << "the program ended with the first scene";
    EXPECT_TRUE(s.Saved("court.rtr"));
    EXPECT_NE(QFileInfo(s.Path("court.rtr")).size(), sizeBefore) << "the brightness was saved";
    EXPECT_TRUE(Title(MainWindow()).endsWith("second.rtr"));

    Ask(kSceneCloseBox);
    ASSERT_TRUE(Answer(KeysOf(kNo)));
    Wait(1500);
    ASSERT_TRUE(s.Running()) << "the program ended with the last scene";
    EXPECT_FALSE(s.Saved("second.rtr"));
    EXPECT_EQ(Title(MainWindow()), "Zenor Renderer") << "no scene is named once none is open";

    Ask(kFileExit);
    EXPECT_EQ(s.Finished(), 0);
}

// Each way of closing a scene: Cancel keeps both, Yes saves and closes the active one, Cancel
// keeps the last one, No closes it unsaved, and the program runs on until it is told to quit.
TEST_F(Closing, EachWayOfClosingASceneTakesEachAnswer) {
    for (const Way way : {kSceneCloseBox, kFileClose}) {
        SCOPED_TRACE(way);
        Session& s = Fresh();
        s.StartOnTwoScenes();
        Ask(way);
        ASSERT_TRUE(Answer(KeysOf(kCancel)));
        EXPECT_TRUE(s.Running());
        EXPECT_TRUE(Title(MainWindow()).endsWith("second.rtr"));
        Ask(way);
        ASSERT_TRUE(Answer(KeysOf(kYes)));
        Wait(1000);
        EXPECT_TRUE(s.Saved("second.rtr"));
        EXPECT_TRUE(Title(MainWindow()).endsWith("court.rtr"));
        Ask(way);
        ASSERT_TRUE(Answer(KeysOf(kCancel)));
        EXPECT_TRUE(s.Running());
        EXPECT_TRUE(Title(MainWindow()).endsWith("court.rtr")) << "the last scene stays";
        Ask(way);
        ASSERT_TRUE(Answer(KeysOf(kNo)));
        Wait(1000);
        EXPECT_FALSE(s.Saved("court.rtr"));
        ASSERT_TRUE(s.Running());
        EXPECT_EQ(Title(MainWindow()), "Zenor Renderer");
        Ask(kCtrlQ);
        EXPECT_EQ(s.Finished(), 0);
    }
}

// Each way of quitting: Cancel keeps the program with its scenes; then, of two scenes, the one
// answered Yes is saved and the one answered No is not, and the program ends with 0; with one
// scene, Cancel keeps it and No ends it with 0 too.
TEST_F(Closing, EachWayOfQuittingTakesEachAnswer) {
    for (const Way way : {kFileExit, kCtrlQ, kMainCloseBox}) {
        SCOPED_TRACE(way);
        for (const int scenes : {2, 1}) {
            SCOPED_TRACE(scenes);
            Session& s = Fresh();
            if (way == kMainCloseBox) {
                s.StartWindowManager();
            }
            if (scenes == 2) {
                s.StartOnTwoScenes();
                Ask(way);
                ASSERT_TRUE(Answer(KeysOf(kCancel)));
                Wait(800);
                EXPECT_TRUE(s.Running());
                EXPECT_TRUE(Title(MainWindow()).endsWith("second.rtr"));
                Ask(way);
                ASSERT_TRUE(Answer(KeysOf(kYes)));
                ASSERT_TRUE(Answer(KeysOf(kNo)));
                EXPECT_EQ(s.Finished(), 0);
                EXPECT_NE(s.Saved("court.rtr"), s.Saved("second.rtr")) << "one saved, one not";
            } else {
                s.StartOnOneScene();
                Ask(way);
                ASSERT_TRUE(Answer(KeysOf(kCancel)));
                Wait(800);
                EXPECT_TRUE(s.Running());
                EXPECT_TRUE(Title(MainWindow()).endsWith("court.rtr"));
                Ask(way);
                ASSERT_TRUE(Answer(KeysOf(kNo)));
                EXPECT_EQ(s.Finished(), 0);
                EXPECT_FALSE(s.Saved("court.rtr"));
            }
        }
    }
}

}  // namespace

namespace {

// Without a printer, Print Directly says so; Print Setup keeps its choice of a PDF file behind
// a button that says what it does, and File > Print then writes its page into that file.
TEST_F(Closing, APrintThatCannotStartSaysWhyAndTheNextPrintStillWritesItsFile) {
    Session& s = *session_;
    s.StartOnOneScene();
    FileMenu("d");
    const QString why = MessageText(s.Path("print_directly.png"));
    EXPECT_TRUE(why.contains("no printer")) << why.toStdString();

    FileMenu("r");
    const QString setup = FindWindow("Print Setup");
    ASSERT_FALSE(setup.isEmpty());
    Wait(800);
    Shot(setup, s.Path("print_setup.png"));
    // The file name field (Alt+F) takes the path; it is copied back to see that it landed, as
    // keys sent while a busy machine is still building the dialog can go astray.
    const QString pdfPath = s.Path("court.pdf");
    QString typed;
    for (int tries = 0; tries < 3 && typed != pdfPath; ++tries) {
        Xdotool({"windowfocus", "--sync", setup});
        Xdotool({"key", "alt+f"});
        Xdotool({"key", "ctrl+a"});
        Xdotool({"type", "--delay", "20", pdfPath});
        QGuiApplication::clipboard()->clear();
        Xdotool({"key", "ctrl+a"});
        Xdotool({"key", "ctrl+c"});
        typed = CopiedText();
    }
    ASSERT_EQ(typed, pdfPath) << "the file name field took the path";
    Xdotool({"key", "Return"});
    Wait(800);

    Keys(MainWindow(), "ctrl+p");
    const QString print = FindWindow("Print");
    ASSERT_FALSE(print.isEmpty());
    Wait(800);
    Shot(print, s.Path("print.png"));
    Xdotool({"windowfocus", "--sync", print});
    Xdotool({"key", "Return"});
    // The print writes its file as it goes: it is read once it is whole, to its end mark.
    QByteArray bytes;
    for (int tries = 0; tries < 300 && !bytes.trimmed().endsWith("%%EOF"); ++tries) {
        Wait(200);
        QFile pdf(pdfPath);
        if (pdf.open(QIODevice::ReadOnly)) {
            bytes = pdf.readAll();
        }
    }
    ASSERT_FALSE(bytes.isEmpty()) << "the print wrote no file";
    EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF")) << "the print finished its file";
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_TRUE(bytes.contains("/Type /Page\n") || bytes.contains("/Type /Page\r"))
        << "the file holds a page";
    EXPECT_GT(bytes.size(), 20000) << "with the picture on it";
    Ask(kCtrlQ);
    Answer(KeysOf(kNo));
    EXPECT_EQ(s.Finished(), 0);
}

}  // namespace

namespace {

// Dark pixels of the shot in a small square around the point: a check mark.
int DarkPixelsAround(const QImage& shot, int x, int y) {
    int count = 0;
    for (int dy = -7; dy <= 7; ++dy) {
        for (int dx = -7; dx <= 7; ++dx) {
            count += qGray(shot.pixel(x + dx, y + dy)) < 80 ? 1 : 0;
        }
    }
    return count;
}

// The Window menu lists the open scenes below Cascade and Tile, the active one checked, and
// choosing one brings it to the front.
TEST_F(Closing, TheWindowMenuListsTheScenesAndBringsTheChosenOneToTheFront) {
    Session& s = *session_;
    s.StartOnTwoScenes();
    const QString main = MainWindow();
    const Geometry g = WindowGeometry(main);
    // The check marks' places: left of the first and second entry.
    const QPoint first(g.x + 323, g.y + 76), second(g.x + 323, g.y + 97);
    for (const auto& [key, active, other, title] : {std::tuple{"1", first, second, "court.rtr"},
                                                    std::tuple{"2", second, first, "second.rtr"}}) {
        Keys(main, "alt+w");
        Wait(800);
        Xdotool({"key", key});
        Wait(1200);
        EXPECT_TRUE(Title(main).endsWith(title)) << Title(main).toStdString();
        Keys(main, "alt+w");
        Wait(800);
        const QImage menu = Shot("root", s.Path(QString("window_menu_%1.png").arg(key)));
        EXPECT_GT(DarkPixelsAround(menu, active.x(), active.y()), 10) << title << " is checked";
        EXPECT_LT(DarkPixelsAround(menu, other.x(), other.y()), 4) << "only the active one";
        Xdotool({"key", "Escape"});
        Wait(300);
    }
    Ask(kCtrlQ);
    Answer(KeysOf(kNo));
    Answer(KeysOf(kNo));
    EXPECT_EQ(s.Finished(), 0);
}

// A file the program cannot read leaves the open scene maximised, while its message shows
// and after it.
TEST_F(Closing, AFailedOpenLeavesTheOpenSceneMaximised) {
    Session& s = *session_;
    {
        QFile obj(s.Path("triangle.obj"));
        ASSERT_TRUE(obj.open(QIODevice::WriteOnly));
        obj.write("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    }
    s.StartOnOneScene();
    const QString main = MainWindow();
    const Geometry g = WindowGeometry(main);
    // The grey of the empty MDI area shows only where no scene covers it.
    const auto emptyArea = [&](const QString& file) {
        const QImage shot = Shot("root", file);
        int grey = 0;
        // The lower right corner, clear of the message box in the middle of the screen.
        for (int y = g.y + g.height * 3 / 4; y < g.y + g.height - 40; y += 4) {
            for (int x = g.x + g.width * 3 / 4; x < g.x + g.width - 20; x += 4) {
                const QRgb p = shot.pixel(x, y);
                grey +=
                    qRed(p) == qGreen(p) && qGreen(p) == qBlue(p) && qRed(p) > 120 && qRed(p) < 200
                        ? 1
                        : 0;
            }
        }
        return grey;
    };
    ASSERT_LT(emptyArea(s.Path("before.png")), 20) << "the scene starts maximised";
    Keys(main, "ctrl+o");
    AnswerFilePrompt("Open", s.Path("triangle.obj"));
    const QString box = FindMessageBox();
    ASSERT_FALSE(box.isEmpty()) << "no word of the failure";
    Wait(800);
    EXPECT_LT(emptyArea(s.Path("message.png")), 20) << "maximised while the message shows";
    Xdotool({"windowfocus", "--sync", box});
    Xdotool({"key", "Return"});
    Wait(1000);
    EXPECT_LT(emptyArea(s.Path("after.png")), 20) << "maximised after it";
    EXPECT_TRUE(Title(main).endsWith("court.rtr"));
    Ask(kCtrlQ);
    Answer(KeysOf(kNo));
    EXPECT_EQ(s.Finished(), 0);
}

}  // namespace

namespace {

// From the left along the row, the first pixel that passes; -1 when none does.
int FirstX(const QImage& shot, int y, int fromX, int toX, const std::function<bool(QRgb)>& passes) {
    for (int x = fromX; x < toX; ++x) {
        if (passes(shot.pixel(x, y))) {
            return x;
        }
    }
    return -1;
}

// Floated by its grip, the tool bar keeps its brightness field and slider between the tools and
// the side panel's buttons, as docked: the field stands as far from the first panel button.
TEST_F(Closing, TheFloatingToolBarKeepsItsSliderClearOfThePanelButtons) {
    Session& s = *session_;
    s.StartOnOneScene();
    const QString main = MainWindow();
    const Geometry g = WindowGeometry(main);
    const auto white = [](QRgb p) { return qRed(p) > 250 && qGreen(p) > 250 && qBlue(p) > 250; };
    // The checked frame of the first panel button.
    const auto checked = [](QRgb p) {
        return std::abs(qRed(p) - 0xc4) < 12 && std::abs(qGreen(p) - 0xda) < 12 &&
               std::abs(qBlue(p) - 0xf2) < 12;
    };
    const auto fieldToPanel = [&](const QImage& shot, int left, int y, int width) {
        const int field = FirstX(shot, y, left, left + width, white);
        const int panel = FirstX(shot, y, field + 1, left + width, checked);
        return field < 0 || panel < 0 ? -1 : panel - field;
    };
    const int docked =
        fieldToPanel(Shot("root", s.Path("docked_bar.png")), g.x, g.y + 35, g.width - 100);
    ASSERT_GT(docked, 100) << "the docked bar shows its field and the checked panel button";

    // Dragged by the grip at its left end into the scene.
    QStringList drag{"mousemove",
                     QString::number(g.x + 4),
                     QString::number(g.y + 35),
                     "sleep",
                     "0.2",
                     "mousedown",
                     "1"};
    for (int i = 1; i <= 8; ++i) {
        drag << "mousemove" << QString::number(g.x + 4 + i * 40)
             << QString::number(g.y + 35 + i * 40) << "sleep"
             << "0.05";
    }
    drag << "mouseup"
         << "1";
    ASSERT_TRUE(Xdotool(drag));
    Wait(1500);
    const QString floating = FindWindow("^Tools$", 5000);
    ASSERT_FALSE(floating.isEmpty()) << "the bar floats";
    const Geometry f = WindowGeometry(floating);
    const QImage shot = Shot("root", s.Path("floating_bar.png"));
    // The bar's row lies below the frame's title.
    int floated = -1;
    for (int y = f.y + f.height / 2; y < f.y + f.height && floated < 0; ++y) {
        floated = fieldToPanel(shot, f.x, y, f.width);
    }
    EXPECT_NEAR(floated, docked, 3) << "the slider runs under the panel buttons";
    Ask(kCtrlQ);
    Answer(KeysOf(kNo));
    EXPECT_EQ(s.Finished(), 0);
}

}  // namespace
