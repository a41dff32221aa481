// The program as a new user meets it, in a real X window with real mouse and keys: it opens the
// sample scene fitted and lit, orbits on a drag, zooms on the wheel, uses no processor time
// while idle, writes the material file it offers, saves an object container on Ctrl+S, quits with 0
// on Ctrl+Q, and the container shows the same picture after the source files are gone. Ctrl+O opens
// a file from the prompt. A file the user may not read and a save onto a full disk are told in
// words that say why. A backdrop painted in the view is saved as a project on Ctrl+S and keeps
// its paint without its sources. The tool bar shows the tools and their states, edits the
// brightness, floats and docks again, scrolls in a narrow window and is shown and hidden from the
// menu; it is up to date after a scene opened with the mouse. Escape closes the dialogs.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPointF>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "picture_difference.h"
#include "program_window.h"

namespace {

using namespace program_window;

// The scene's pixels in the middle of the window: everything that differs from the colour of
// the corner a little inside the view (the background there).
struct SceneStats {
    int covered = 0;
    QRect box;
    int colours = 0;
};

SceneStats Measure(const QImage& shot) {
    SceneStats stats;
    // The view fills the frame below its menu bar; the sample is looked at from above, so the
    // upper left of the picture is background.
    const QRect area(shot.width() / 8, shot.height() / 6, shot.width() * 3 / 4,
                     shot.height() * 2 / 3);
    const QRgb background = shot.pixel(area.left() + 4, area.top() + 4);
    std::set<QRgb> colours;
    for (int y = area.top(); y < area.bottom(); ++y) {
        for (int x = area.left(); x < area.right(); ++x) {
            const QRgb p = shot.pixel(x, y);
            if (p != background) {
                ++stats.covered;
                stats.box |= QRect(x, y, 1, 1);
                colours.insert(p);
            }
        }
    }
    stats.colours = static_cast<int>(colours.size());
    return stats;
}

// Processor ticks the process has used so far.
long CpuTicks(qint64 pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) {
        return -1;
    }
    std::istringstream fields(text.substr(close + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i) {
        fields >> skip;
    }
    long user = 0, system = 0;
    fields >> user >> system;
    return user + system;
}

// A picture of the window once the program has finished drawing: a slow frame (a shadow bake)
// may still be on its way when a click returns, and while it is drawn the window shows the
// old frame. The program draws on the processor, so it is done once it rests for a moment.
QImage SettledShot(qint64 pid, const QString& window, const QString& file) {
    for (int tries = 0; tries < 60; ++tries) {
        const long before = CpuTicks(pid);
        Wait(300);
        if (CpuTicks(pid) - before <= 1) {
            break;
        }
    }
    return Shot(window, file);
}

class ProgramWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        App();
        ASSERT_TRUE(home_.isValid());
        for (const char* name : {"courtyard.3ds", "TILES.PNG", "BRICKS.PNG"}) {
            ASSERT_TRUE(QFile::copy(kSamples + "/" + name, Path(name)));
        }
    }
    void TearDown() override {
        if (program_.state() != QProcess::NotRunning) {
            program_.kill();
            program_.waitForFinished(5000);
        }
    }

    QString Path(const QString& name) const { return home_.path() + "/" + name; }

    void Start(const QStringList& args, const QStringList& asUser = {}) {
        // The user's files go to a folder of the test's own.
        program_.setProcessEnvironment(ProgramEnvironment(home_.path()));
        program_.setProcessChannelMode(QProcess::ForwardedChannels);
        if (asUser.isEmpty()) {
            program_.start(kProgram, args);
        } else {
            program_.start(asUser.front(), asUser.mid(1) + QStringList{kProgram} + args);
        }
        ASSERT_TRUE(program_.waitForStarted(10000));
    }

    // The program on the sample model, the material file declined; the scene's window.
    QString StartOnTheSample() {
        Start({Path("courtyard.3ds")});
        AnswerMaterialFileQuestion(false);
        const QString window = FindWindow("courtyard.3ds");
        Wait(1500);
        return window;
    }

    // A click at a place given in fractions of the window's size.
    void ClickAt(const QString& window, double fx, double fy) {
        const Geometry g = WindowGeometry(window);
        EXPECT_TRUE(Xdotool({"mousemove", QString::number(g.x + static_cast<int>(g.width * fx)),
                             QString::number(g.y + static_cast<int>(g.height * fy)), "sleep", "0.2",
                             "click", "1"}));
        Wait(700);
    }

    // Tools > Add Shadow Plane asks to switch the shadows on; then a click on the floor.
    void AddFloorShadowPlane(const QString& window) {
        Keys(window, "alt+t");
        Wait(300);
        Xdotool({"key", "s"});
        Wait(800);
        for (const QString& id :
             RunTool("xdotool", {"search", "--onlyvisible", "--name", "Zenor Renderer"})
                 .split('\n')) {
            if (!id.isEmpty() && id != window) {
                Xdotool({"windowfocus", "--sync", id});
                Xdotool({"key", "alt+y"});
            }
        }
        Wait(500);
        ClickAt(window, 0.60, 0.56);
    }

    // Ctrl+S, and the name typed into the save prompt; true once the file is there.
    bool SaveWithCtrlS(const QString& window, const QString& typed, const QString& expected) {
        Keys(window, "ctrl+s");
        AnswerFilePrompt("Save As", typed);
        QElapsedTimer clock;
        clock.start();
        while (!QFile::exists(expected) && clock.elapsed() < 15000) {
            Wait(200);
        }
        return QFile::exists(expected);
    }

    // Opening a model file asks whether to write its material file beside it; the answer goes
    // to that question, the small window with the program's bare title.
    void AnswerMaterialFileQuestion(bool yes) {
        const QString question = FindMessageBox();
        if (question.isEmpty()) {
            ADD_FAILURE() << "no question about the material file";
            return;
        }
        Xdotool({"windowfocus", "--sync", question});
        Wait(300);
        Xdotool({"key", yes ? "alt+y" : "alt+n"});
        Wait(1000);  // the scene opens on
    }

    int QuitWithCtrlQ(const QString& window) {
        Keys(window, "ctrl+q");
        // Closing offers to save the scene; the answer is No.
        Wait(1000);
        const QString all =
            RunTool("xdotool", {"search", "--onlyvisible", "--name", "Zenor Renderer"});
        for (const QString& id : all.split('\n')) {
            if (!id.isEmpty() && id != window) {
                Xdotool({"windowfocus", "--sync", id});
                Xdotool({"key", "alt+n"});
            }
        }
        if (!program_.waitForFinished(15000)) {
            return -1;
        }
        return program_.exitStatus() == QProcess::NormalExit ? program_.exitCode() : -1;
    }

    // The text of the program's message box (the small window with its bare title), copied
    // as a user copies it, with Ctrl+C; the box is then answered with Return.
    QString MessageText(const QString& screenshot) {
        return program_window::MessageText(Path(screenshot));
    }

    // The whole text of the field that has the focus, copied as a user copies it.
    static QString FocusedFieldText() {
        QGuiApplication::clipboard()->clear();
        Xdotool({"key", "ctrl+a"});
        Xdotool({"key", "ctrl+c"});
        return program_window::CopiedText();
    }

    QTemporaryDir home_;
    QProcess program_;
};

TEST_F(ProgramWindow, OpensOrbitsZoomsSavesAndQuits) {
    Start({Path("courtyard.3ds")});
    AnswerMaterialFileQuestion(true);
    const QString window = FindWindow("courtyard.3ds");
    ASSERT_FALSE(window.isEmpty()) << "the title names the file";
    Wait(1500);
    const QImage first = Shot(window, Path("first.png"));
    ASSERT_FALSE(first.isNull());
    // Fitted: the scene fills much of the view. Lit faces differ in shade, and anti-aliased
    // edges add the shades between them and the background: far more than the few flat
    // colours of an unlit, aliased picture.
    const SceneStats fitted = Measure(first);
    EXPECT_GT(fitted.box.width(), first.width() / 3);
    EXPECT_GT(fitted.box.height(), first.height() / 4);
    EXPECT_GT(fitted.colours, 16);

    // An idle window draws nothing and uses (almost) no processor time.
    const long before = CpuTicks(program_.processId());
    Wait(1500);
    const long after = CpuTicks(program_.processId());
    EXPECT_LE(after - before, 3) << "ticks used while idle";

    // Dragging orbits.
    const Geometry g = WindowGeometry(window);
    const int cx = g.x + g.width / 2;
    const int cy = g.y + g.height / 2;
    QStringList drag{"mousemove", QString::number(cx), QString::number(cy), "mousedown", "1"};
    for (int i = 1; i <= 10; ++i) {
        drag << "mousemove" << QString::number(cx + i * 15) << QString::number(cy) << "sleep"
             << "0.03";
    }
    drag << "mouseup"
         << "1";
    ASSERT_TRUE(Xdotool(drag));
    Wait(800);
    const QImage orbited = Shot(window, Path("orbited.png"));
    EXPECT_GT(DifferingShare(first, orbited, 24), 0.05) << "the drag turned the scene";

    // The wheel zooms: turning it towards the screen brings the scene closer.
    ASSERT_TRUE(Xdotool({"mousemove", QString::number(cx), QString::number(cy), "click", "--repeat",
                         "4", "--delay", "80", "4"}));
    Wait(800);
    const QImage zoomed = Shot(window, Path("zoomed.png"));
    EXPECT_GT(DifferingShare(orbited, zoomed, 24), 0.05) << "the wheel zoomed";
    EXPECT_GE(Measure(zoomed).covered, Measure(orbited).covered);

    // Ctrl+S asks for a name (the model file is never written over); one that ends in ".e3d"
    // writes a container.
    EXPECT_TRUE(SaveWithCtrlS(window, Path("courtyard.e3d"), Path("courtyard.e3d")));
    EXPECT_TRUE(QFile::exists(Path("courtyard.zvm"))) << "the material file was written";
    EXPECT_EQ(QuitWithCtrlQ(FindWindow("Zenor Renderer")), 0);

    // The container alone shows the same picture as the source did.
    for (const char* name : {"courtyard.3ds", "TILES.PNG", "BRICKS.PNG"}) {
        QFile::remove(Path(name));
    }
    Start({Path("courtyard.e3d")});
    AnswerMaterialFileQuestion(false);
    const QString reopened = FindWindow("courtyard.e3d");
    ASSERT_FALSE(reopened.isEmpty());
    Wait(1500);
    const QImage again = Shot(reopened, Path("again.png"));
    // Textures travel in the container with lossy coding, so textured faces may differ a little.
    EXPECT_LT(DifferingShare(first, again, 24), 0.03) << "the container looks like its source";
    EXPECT_EQ(QuitWithCtrlQ(reopened), 0);
}

TEST_F(ProgramWindow, APaintedBackdropIsSavedAsAProjectAndShowsItsPaintWithoutItsSources) {
    const QImage sheet = [] {
        QImage white(64, 96, QImage::Format_RGB32);
        white.fill(Qt::white);
        return white;
    }();
    ASSERT_TRUE(sheet.save(Path("sheet.png")));
    const QString window = StartOnTheSample();
    ASSERT_FALSE(window.isEmpty());
    const Geometry g = WindowGeometry(window);
    const auto click = [&](double fx, double fy) { ClickAt(window, fx, fy); };
    const QPoint onBackdrop(static_cast<int>(g.width * 0.5), static_cast<int>(g.height * 0.42));

    // Scene > Backdrops asks to stand a first picture in the scene: the white sheet, in the
    // middle of the view. Then the side panel is hidden again.
    Keys(window, "alt+s");
    Wait(300);
    Xdotool({"key", "b"});
    const QString question = FindMessageBox();
    ASSERT_FALSE(question.isEmpty()) << "a scene without backdrops asks for a first one";
    Xdotool({"windowfocus", "--sync", question});
    Wait(300);
    Xdotool({"key", "alt+y"});
    AnswerFilePrompt("Open", Path("sheet.png"));
    Wait(1500);
    Keys(window, "alt+v");
    Wait(300);
    Xdotool({"key", "h"});
    Wait(1000);
    const QImage standing = SettledShot(program_.processId(), window, Path("standing.png"));
    const QRgb white = standing.pixel(onBackdrop);
    EXPECT_LT(std::abs(qRed(white) - qBlue(white)), 8) << "the sheet is grey in the light";

    // Tools > Copy Material takes the red pyramid's material and paints the sheet with it.
    Keys(window, "alt+t");
    Wait(300);
    Xdotool({"key", "c"});
    Wait(500);
    // The pyramid is the pure red of the scene, beside the sheet and right of the brick block,
    // wherever the bars above the view leave it.
    std::vector<QPoint> reds;
    for (int y = 0; y < standing.height(); ++y) {
        for (int x = 0; x < standing.width(); ++x) {
            const QRgb p = standing.pixel(x, y);
            if (qRed(p) > 100 && qRed(p) > 3 * qGreen(p) && qRed(p) > 3 * qBlue(p)) {
                reds.emplace_back(x, y);
            }
        }
    }
    ASSERT_GT(reds.size(), 50u) << "the red pyramid stands in the view";
    std::sort(reds.begin(), reds.end(), [](QPoint a, QPoint b) { return a.x() < b.x(); });
    const QPoint pyramid = reds[reds.size() * 9 / 10];
    click(static_cast<double>(pyramid.x()) / g.width, static_cast<double>(pyramid.y()) / g.height);
    click(0.5, 0.42);
    const QImage painted = SettledShot(program_.processId(), window, Path("painted_sheet.png"));
    const QRgb paint = painted.pixel(onBackdrop);
    EXPECT_GT(qRed(paint), qBlue(paint) + 8) << "the sheet wears the red now";

    // Save offers a project; a name without extension becomes one.
    ASSERT_TRUE(SaveWithCtrlS(window, Path("garden"), Path("garden.rtr")));
    EXPECT_FALSE(QFile::exists(Path("garden.e3d")));
    EXPECT_EQ(QuitWithCtrlQ(FindWindow("garden.rtr")), 0);

    // Without the model, its textures and the sheet, the project shows the painted sheet.
    for (const char* name : {"courtyard.3ds", "TILES.PNG", "BRICKS.PNG", "sheet.png"}) {
        QFile::remove(Path(name));
    }
    Start({Path("garden.rtr")});
    const QString reopened = FindWindow("garden.rtr");
    ASSERT_FALSE(reopened.isEmpty());
    Wait(1500);
    const QImage again = SettledShot(program_.processId(), reopened, Path("garden.png"));
    const QRgb kept = again.pixel(onBackdrop);
    EXPECT_LT(std::abs(qRed(kept) - qRed(paint)) + std::abs(qBlue(kept) - qBlue(paint)), 12)
        << "the sheet keeps its paint";
    EXPECT_LT(DifferingShare(painted, again, 24), 0.03) << "the project looks as it was saved";
    EXPECT_EQ(QuitWithCtrlQ(reopened), 0);
}

TEST_F(ProgramWindow, StartsEmptyAndOpensWithCtrlO) {
    Start({});
    const QString window = FindWindow("Zenor Renderer");
    ASSERT_FALSE(window.isEmpty()) << "the main window shows";
    Wait(500);
    Keys(window, "ctrl+o");
    AnswerFilePrompt("Open", Path("courtyard.3ds"));
    AnswerMaterialFileQuestion(false);
    EXPECT_FALSE(FindWindow("courtyard.3ds").isEmpty()) << "the title names the opened file";
    EXPECT_EQ(QuitWithCtrlQ(window), 0);
}

TEST_F(ProgramWindow, ToolsFromTheMenuDressTheScene) {
    const QString window = StartOnTheSample();
    ASSERT_FALSE(window.isEmpty());
    const auto click = [&](double fx, double fy) { ClickAt(window, fx, fy); };
    const QImage plain = Shot(window, Path("plain.png"));

    AddFloorShadowPlane(window);
    const QImage shadowed = SettledShot(program_.processId(), window, Path("shadowed.png"));
    EXPECT_GT(DifferingShare(plain, shadowed, 24), 0.01)
        << "the block casts its shadow on the floor";

    // Tools > Copy Material, a click on the block, a click on the pyramid.
    const QImage before = Shot(window, Path("before_paint.png"));
    Keys(window, "alt+t");
    Wait(300);
    Xdotool({"key", "c"});
    Wait(500);
    click(0.43, 0.42);
    click(0.565, 0.36);
    const QImage painted = Shot(window, Path("painted.png"));
    const QPoint pyramid(static_cast<int>(before.width() * 0.565),
                         static_cast<int>(before.height() * 0.36));
    const QRgb was = before.pixel(pyramid);
    const QRgb now = painted.pixel(pyramid);
    EXPECT_GT(qRed(was), qGreen(was) + 60) << "the pyramid was red";
    EXPECT_LT(qRed(now) - qGreen(now), qRed(was) - qGreen(was) - 20)
        << "it wears the block's bricks now, not its own red";
    EXPECT_EQ(QuitWithCtrlQ(window), 0);
}

// Tools > Move Texture and Scale Texture drag the tiles of the floor with the real mouse; Escape
// in the middle of a drag puts every tile back exactly, a released drag is kept.
TEST_F(ProgramWindow, TheTextureToolsDragTheFloorsTilesAndEscapePutsThemBack) {
    const QString window = StartOnTheSample();
    ASSERT_FALSE(window.isEmpty());
    const QImage plain = SettledShot(program_.processId(), window, Path("tiles_plain.png"));
    const Geometry g = WindowGeometry(window);
    const auto at = [&](double fx, double fy) {
        return QStringList{QString::number(g.x + static_cast<int>(g.width * fx)),
                           QString::number(g.y + static_cast<int>(g.height * fy))};
    };
    const auto startDrag = [&](const QString& menuKey) {
        Keys(window, "alt+t");
        Wait(300);
        Xdotool({"key", menuKey});
        Wait(500);
        Xdotool(QStringList{"mousemove"} + at(0.45, 0.6));
        Wait(300);
        Xdotool({"mousedown", "1"});
        for (const double fx : {0.47, 0.50, 0.53}) {
            Xdotool(QStringList{"mousemove"} + at(fx, 0.6 - (fx - 0.45)));
            Wait(150);
        }
        Wait(500);
    };

    startDrag("o");
    const QImage dragged = Shot(window, Path("tiles_dragged.png"));
    EXPECT_GT(DifferingShare(plain, dragged, 30), 0.01) << "the tiles slide with the mouse";
    Xdotool({"key", "Escape"});
    Xdotool({"mouseup", "1"});
    Xdotool(QStringList{"mousemove"} + at(0.05, 0.98));
    const QImage restored = SettledShot(program_.processId(), window, Path("tiles_restored.png"));
    // The scene's area, below the bars.
    const QRect scene(10, g.height / 8, g.width - 20, g.height * 3 / 4);
    EXPECT_EQ(DifferingShare(plain.copy(scene), restored.copy(scene), 0), 0.0)
        << "every tile as it was";

    startDrag("a");
    Xdotool({"mouseup", "1"});
    Xdotool(QStringList{"mousemove"} + at(0.05, 0.98));
    const QImage scaled = SettledShot(program_.processId(), window, Path("tiles_scaled.png"));
    EXPECT_GT(DifferingShare(plain, scaled, 30), 0.01) << "a released drag is kept";
    EXPECT_EQ(QuitWithCtrlQ(window), 0);
}

// A file the user may not read, opened by a user who is not the superuser (who reads
// everything): the message says that permission is denied, and the program ends once it is
// answered.
TEST_F(ProgramWindow, AFileWithoutReadPermissionSaysPermissionDenied) {
    const QString locked = Path("locked.3ds");
    ASSERT_TRUE(QFile::copy(Path("courtyard.3ds"), locked));
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::WriteOwner));
    QStringList asUser;
    if (::geteuid() == 0) {
        // A build under a folder only its owner may enter cannot be run by anyone else.
        if (QProcess::execute("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups",
                                          "test", "-x", kProgram}) != 0) {
            GTEST_SKIP() << "the program cannot be run as the user nobody here";
        }
        asUser = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
        // The other user needs the way into the test's folder and the key to the X server.
        ASSERT_TRUE(QFile::setPermissions(home_.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                            QFile::ExeOwner | QFile::ReadOther |
                                                            QFile::WriteOther | QFile::ExeOther));
        const QString key = qEnvironmentVariable("XAUTHORITY");
        if (!key.isEmpty()) {
            ASSERT_TRUE(QFile::copy(key, Path("xauthority")));
            ASSERT_TRUE(
                QFile::setPermissions(Path("xauthority"), QFile::ReadOwner | QFile::ReadOther));
            qputenv("XAUTHORITY", Path("xauthority").toUtf8());
        }
        Start({locked}, asUser);
        qputenv("XAUTHORITY", key.toUtf8());
    } else {
        Start({locked});
    }
    const QString text = MessageText("permission_denied.png");
    EXPECT_TRUE(text.contains("locked.3ds")) << text.toStdString();
    EXPECT_TRUE(text.contains("permission denied")) << text.toStdString();
    ASSERT_TRUE(program_.waitForFinished(15000)) << "the program ends after the message";
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
}

// Saving onto a disk that has no room left: the message says so and that the earlier file is
// kept, and the earlier file is there byte for byte.
TEST_F(ProgramWindow, ASaveOntoAFullDiskSaysNoSpaceIsLeftAndKeepsTheEarlierFile) {
    const QString disk = Path("disk");
    ASSERT_TRUE(QDir().mkpath(disk));
    // One page, which the earlier file fills.
    if (::mount("tmpfs", disk.toUtf8().constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=4096") !=
        0) {
        GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
    }
    struct Unmount {
        QByteArray at;
        ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
    } unmount{disk.toUtf8()};
    const QString target = disk + "/scene.rtr";
    const QByteArray earlier(1000, 'Z');
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(earlier), earlier.size());
    }

    Start({Path("courtyard.3ds")});
    AnswerMaterialFileQuestion(false);
    const QString window = FindWindow("courtyard.3ds");
    ASSERT_FALSE(window.isEmpty());
    Wait(1000);
    Keys(window, "ctrl+s");
    AnswerFilePrompt("Save As", target);
    // The prompt asks before it names a file that is there.
    Wait(800);
    const QString confirm = RunTool("xdotool", {"search", "--onlyvisible", "--name", "Save As"});
    if (!confirm.isEmpty()) {
        Xdotool({"windowfocus", "--sync", confirm.split('\n').last()});
        Xdotool({"key", "alt+y"});
    }
    const QString text = MessageText("disk_full.png");
    EXPECT_TRUE(text.contains("scene.rtr")) << text.toStdString();
    EXPECT_TRUE(text.contains("no space is left")) << text.toStdString();
    EXPECT_TRUE(text.contains("The earlier file is kept unchanged.")) << text.toStdString();
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), earlier) << "byte for byte";
    file.close();
    EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden).size(), 1) << "nothing left over";
    EXPECT_EQ(QuitWithCtrlQ(window), 0);
}

// An X file of many meshes (36 MB of text) that takes the reader seconds before it is refused
// for more vertices than one model holds.
void WriteLongXFile(const QString& path) {
    std::ofstream out(path.toStdString());
    out << "xof 0303txt 0032\n";
    constexpr int kVertices = 999;
    for (int mesh = 0; mesh < 1500; ++mesh) {
        out << "Mesh m" << mesh << " {\n " << kVertices << ";\n";
        for (int v = 0; v < kVertices; ++v) {
            out << mesh << ".5;" << v << ".25;" << v % 7 << ".0;"
                << (v + 1 < kVertices ? ",\n" : ";\n");
        }
        out << " " << kVertices / 3 << ";\n";
        for (int f = 0; f < kVertices / 3; ++f) {
            out << "3;" << 3 * f << "," << 3 * f + 1 << "," << 3 * f + 2
                << (f + 1 < kVertices / 3 ? ";,\n" : ";;\n");
        }
        out << "}\n";
    }
}

// While a long read goes on, the window keeps working: the reading dialog comes up, drawn, and
// its Cancel stops the read at once.
TEST_F(ProgramWindow, ALongReadShowsItsProgressAndCanBeCancelled) {
    WriteLongXFile(Path("long.x"));
    Start({});
    const QString window = FindWindow("Zenor Renderer");
    ASSERT_FALSE(window.isEmpty());
    Wait(500);
    Keys(window, "ctrl+o");
    AnswerFilePrompt("Open", Path("long.x"));
    // The dialog is titled with the file's name.
    const QString dialog = FindWindow("^long.x$", 10000);
    ASSERT_FALSE(dialog.isEmpty()) << "no reading dialog";
    Wait(500);  // mapped a moment ago; painted by the loop that waits for the reader
    const QImage shown = Shot(dialog, Path("reading.png"));
    ASSERT_FALSE(shown.isNull());
    int dark = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            dark += qGray(shown.pixel(x, y)) < 96 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 50) << "the dialog is drawn, with its text";

    // Cancel sits at the dialog's lower right.
    QElapsedTimer clock;
    clock.start();
    const Geometry g = WindowGeometry(dialog);
    Xdotool({"mousemove", QString::number(g.x + g.width - 45), QString::number(g.y + g.height - 22),
             "click", "1"});
    while (clock.elapsed() < 10000 &&
           !RunTool("xdotool", {"search", "--onlyvisible", "--name", "^long.x$"}).isEmpty()) {
        Wait(100);
    }
    const QString text = MessageText("cancelled.png");
    EXPECT_TRUE(text.contains("long.x")) << text.toStdString();
    EXPECT_TRUE(text.contains("cancelled")) << text.toStdString();
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(QuitWithCtrlQ(window), 0);
}

// Pixels of a rectangle within `tolerance` (red, green and blue summed) of a colour.
int PixelsNear(const QImage& image, const QRect& area, QRgb colour, int tolerance) {
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            count += std::abs(qRed(p) - qRed(colour)) + std::abs(qGreen(p) - qGreen(colour)) +
                                 std::abs(qBlue(p) - qBlue(colour)) <=
                             tolerance
                         ? 1
                         : 0;
        }
    }
    return count;
}

double MeanValue(const QImage& image, const QRect& area) {
    double sum = 0;
    qint64 count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            sum += qRed(p) + qGreen(p) + qBlue(p);
            ++count;
        }
    }
    return count > 0 ? sum / (3.0 * count) : 0.0;
}

TEST_F(ProgramWindow, TheToolBarShowsTheToolsAndTheirStates) {
    Start({Path("courtyard.3ds")});
    AnswerMaterialFileQuestion(false);
    const QString window = FindWindow("courtyard.3ds");
    ASSERT_FALSE(window.isEmpty());
    Wait(1500);
    Xdotool({"windowfocus", "--sync", window});
    const Geometry g = WindowGeometry(window);
    // The bar stands below the menu bar; its buttons are 30 pixels apart.
    const int barY = 35;
    const auto buttonX = [](int n) { return 25 + 30 * n; };
    const auto move = [&](int x, int y) {
        return Xdotool({"mousemove", QString::number(g.x + x), QString::number(g.y + y)});
    };
    const auto click = [&](int x, int y) {
        ASSERT_TRUE(move(x, y));
        Wait(200);
        ASSERT_TRUE(Xdotool({"click", "1"}));
        Wait(600);
    };
    const auto drag = [&](QPoint from, QPoint to) {
        QStringList steps{"mousemove", QString::number(from.x()), QString::number(from.y()),
                          "mousedown", "1"};
        for (int i = 1; i <= 8; ++i) {
            steps << "mousemove" << QString::number(from.x() + (to.x() - from.x()) * i / 8)
                  << QString::number(from.y() + (to.y() - from.y()) * i / 8) << "sleep"
                  << "0.05";
        }
        steps << "mouseup"
              << "1";
        ASSERT_TRUE(Xdotool(steps));
        Wait(800);
    };
    const QRect addReflection(buttonX(1) - 14, barY - 14, 28, 28);
    const QRgb mirrorBlue = qRgb(0x9f, 0xd3, 0xff);
    const QRgb checkedFrame = qRgb(0xc4, 0xda, 0xf2);
    const QRect view(g.width / 8, g.height / 4, g.width * 3 / 4, g.height / 2);

    // The tool buttons with their pictures; hovering shows the tool tip and the prompt.
    const QImage first = Shot(window, Path("bar.png"));
    EXPECT_GT(PixelsNear(first, QRect(0, barY - 14, 260, 28), mirrorBlue, 30), 40)
        << "the two reflection tools show their mirrors";
    ASSERT_TRUE(move(buttonX(1), barY));
    Wait(1500);
    const QImage hovered = Shot(window, Path("hovered.png"));
    const QRect statusLine(0, g.height - 22, g.width / 2, 20);
    EXPECT_GT(DifferingShare(first.copy(statusLine), hovered.copy(statusLine), 40), 0.01)
        << "the status line shows the tool's prompt";
    EXPECT_GT(
        DifferingShare(first.copy(0, barY + 14, 260, 40), hovered.copy(0, barY + 14, 260, 40), 40),
        0.05)
        << "the tool tip shows below the button";

    // Add Reflection stays checked while its tool runs; Esc ends the tool and releases it.
    click(buttonX(1), barY);
    ASSERT_TRUE(move(g.width / 2, g.height - 60));
    Wait(800);
    const QImage checked = Shot(window, Path("checked.png"));
    EXPECT_GT(PixelsNear(checked, addReflection, checkedFrame, 12), 100);
    Xdotool({"key", "Escape"});
    Wait(800);
    const QImage released = Shot(window, Path("released.png"));
    EXPECT_LT(PixelsNear(released, addReflection, checkedFrame, 12), 10);

    // The brightness field: 2 instead of 1 draws the scene brighter, and the slider follows.
    const double dim = MeanValue(SettledShot(program_.processId(), window, Path("dim.png")), view);
    // The field follows the last button, its slider the field.
    const QRect slider(290, barY - 12, 110, 24);
    click(250, barY);
    Xdotool({"key", "ctrl+a"});
    Xdotool({"type", "2"});
    Xdotool({"key", "Return"});
    Wait(800);
    const QImage bright = SettledShot(program_.processId(), window, Path("bright.png"));
    EXPECT_GT(MeanValue(bright, view), dim + 5) << "the scene is drawn brighter";
    EXPECT_GT(DifferingShare(released.copy(slider), bright.copy(slider), 40), 0.02)
        << "the slider moved";

    // The side panel's buttons follow the slider: Side Panel shows the panel and stays checked,
    // Hide Side Panel hides it and takes the check.
    const auto panelButton = [&](int n) { return QPoint(409 + 119 * n / 4, barY); };
    const auto buttonArea = [](QPoint centre) {
        return QRect(centre.x() - 14, centre.y() - 14, 28, 28);
    };
    // The panel's lists are white where the scene never is.
    const QRect panelArea(g.width * 3 / 4 + 30, g.height / 2, g.width / 4 - 40, g.height / 4);
    const int panelPixels = panelArea.width() * panelArea.height();
    const auto whitePixels = [&](const QImage& shot) {
        return PixelsNear(shot, panelArea, qRgb(255, 255, 255), 4);
    };
    const QImage beforePanel = Shot(window, Path("panel_hidden.png"));
    EXPECT_LT(whitePixels(beforePanel), panelPixels / 10);
    EXPECT_GT(PixelsNear(beforePanel, buttonArea(panelButton(0)), checkedFrame, 12), 100)
        << "the panel starts hidden";
    click(panelButton(1).x(), barY);
    ASSERT_TRUE(move(g.width / 2, g.height - 60));
    Wait(800);
    const QImage withPanel = Shot(window, Path("panel_shown.png"));
    EXPECT_GT(whitePixels(withPanel), panelPixels / 2) << "the side panel shows";
    EXPECT_GT(PixelsNear(withPanel, buttonArea(panelButton(1)), checkedFrame, 12), 100);
    EXPECT_LT(PixelsNear(withPanel, buttonArea(panelButton(0)), checkedFrame, 12), 10);
    click(panelButton(0).x(), barY);
    ASSERT_TRUE(move(g.width / 2, g.height - 60));
    Wait(800);
    const QImage withoutPanel = Shot(window, Path("panel_hidden_again.png"));
    EXPECT_LT(whitePixels(withoutPanel), panelPixels / 10) << "the side panel is hidden again";
    EXPECT_GT(PixelsNear(withoutPanel, buttonArea(panelButton(0)), checkedFrame, 12), 100);

    // Dragged by its background the bar floats in a frame of its own, and docks again.
    drag({g.x + panelButton(5).x() + 60, g.y + barY}, {g.x + 500, g.y + 350});
    const QString floating = FindWindow("^Tools$", 5000);
    ASSERT_FALSE(floating.isEmpty()) << "the bar floats";
    const Geometry f = WindowGeometry(floating);
    drag({f.x + 40, f.y + 6}, {g.x + 60, g.y + 28});
    EXPECT_TRUE(RunTool("xdotool", {"search", "--onlyvisible", "--name", "^Tools$"}).isEmpty())
        << "the bar docked again";
    const QImage docked = Shot(window, Path("docked.png"));
    EXPECT_GT(PixelsNear(docked, QRect(0, barY - 14, 260, 28), mirrorBlue, 30), 40);

    // A narrow window shows the forward arrow; a click on it moves the bar on by 25 pixels.
    Xdotool({"windowsize", window, "170", "500"});
    Wait(1000);
    const QImage narrow = Shot(window, Path("narrow.png"));
    const QRgb arrow = qRgb(0x30, 0x30, 0x30);
    EXPECT_GT(PixelsNear(narrow, QRect(140, barY - 12, 30, 24), arrow, 20), 20)
        << "the forward arrow at the end";
    click(160, barY);
    const QImage scrolled = Shot(window, Path("scrolled.png"));
    EXPECT_GT(PixelsNear(scrolled, QRect(8, barY - 12, 16, 24), arrow, 20), 20)
        << "the back arrow at the start";
    EXPECT_GT(DifferingShare(narrow.copy(30, barY - 14, 100, 28),
                             scrolled.copy(30, barY - 14, 100, 28), 40),
              0.05);
    Xdotool({"windowsize", window, QString::number(g.width), QString::number(g.height)});
    Wait(1000);

    // View > Tool Bar hides the bar and shows it again.
    Keys(window, "alt+v");
    Wait(300);
    Xdotool({"key", "t"});
    Wait(800);
    const QImage hidden = Shot(window, Path("hidden.png"));
    EXPECT_LT(PixelsNear(hidden, QRect(0, barY - 14, 260, 28), mirrorBlue, 30), 10);
    Keys(window, "alt+v");
    Wait(300);
    Xdotool({"key", "t"});
    Wait(800);
    const QImage shown = Shot(window, Path("shown.png"));
    EXPECT_GT(PixelsNear(shown, QRect(0, barY - 14, 260, 28), mirrorBlue, 30), 40);
    EXPECT_EQ(QuitWithCtrlQ(window), 0);
}

}  // namespace

namespace {

// Pixels of the shot that are close to pure red.
int RedPixels(const QImage& image, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            count += qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60 ? 1 : 0;
        }
    }
    return count;
}

}  // namespace

// View > Layers opens the layer list in the side panel; a scene without layers asks for a first
// one, and the picture chosen then shows behind the scene. View > Hide Side Panel gives the
// view its room back.
TEST_F(ProgramWindow, TheLayersCommandOpensTheListInTheSidePanelAndAddsAFirstLayer) {
    QImage red(200, 100, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    ASSERT_TRUE(red.save(Path("red.png")));
    const QString window = StartOnTheSample();
    ASSERT_FALSE(window.isEmpty());
    const QImage plain = Shot(window, Path("panel_closed.png"));
    const Geometry g = WindowGeometry(window);
    const QRect panelArea(g.width - 200, g.height / 4, 180, g.height / 2);

    Keys(window, "alt+v");
    Wait(300);
    Xdotool({"key", "l"});
    const QString question = FindMessageBox();
    ASSERT_FALSE(question.isEmpty()) << "an empty scene asks for a first layer";
    Xdotool({"windowfocus", "--sync", question});
    Wait(300);
    Xdotool({"key", "alt+y"});
    AnswerFilePrompt("Open", Path("red.png"));
    Wait(1500);
    const QImage withLayer = SettledShot(program_.processId(), window, Path("panel_layers.png"));
    EXPECT_GT(DifferingShare(plain.copy(panelArea), withLayer.copy(panelArea), 30), 0.2)
        << "the side panel stands at the right edge";
    EXPECT_EQ(RedPixels(plain, QRect(0, 0, plain.width(), plain.height())), 0);
    EXPECT_GT(RedPixels(withLayer, QRect(0, 60, g.width / 2, g.height - 100)), 2000)
        << "the red picture shows in the view, behind the scene";

    Keys(window, "alt+v");
    Wait(300);
    Xdotool({"key", "h"});
    Wait(1000);
    const QImage hidden = SettledShot(program_.processId(), window, Path("panel_hidden.png"));
    EXPECT_GT(DifferingShare(withLayer.copy(panelArea), hidden.copy(panelArea), 30), 0.2)
        << "the panel is gone";
    EXPECT_EQ(QuitWithCtrlQ(window), 0);
}

// The backdrop panel's tool: Alt+C asks for the click, and the click on the floor stands the
// sheet there, facing the camera.
TEST_F(ProgramWindow, TheBackdropToolMovesTheSheetToTheClickedPoint) {
    QImage white(64, 96, QImage::Format_RGB32);
    white.fill(Qt::white);
    ASSERT_TRUE(white.save(Path("sheet.png")));
    const QString window = StartOnTheSample();
    ASSERT_FALSE(window.isEmpty());
    Keys(window, "alt+s");
    Wait(300);
    Xdotool({"key", "b"});
    const QString question = FindMessageBox();
    ASSERT_FALSE(question.isEmpty());
    Xdotool({"windowfocus", "--sync", question});
    Wait(300);
    Xdotool({"key", "alt+y"});
    AnswerFilePrompt("Open", Path("sheet.png"));
    Wait(1500);
    const Geometry g = WindowGeometry(window);
    // The sheet stands in the middle of the view, left of the panel, in one shade of grey.
    const QImage standing = SettledShot(program_.processId(), window, Path("tool_before.png"));
    const QPoint middle(g.width * 37 / 100, g.height * 42 / 100);
    const QRgb sheet = standing.pixel(middle);
    const auto sheetIn = [&](const QImage& shot, const QRect& area) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb p = shot.pixel(x, y);
                count += std::abs(qRed(p) - qRed(sheet)) + std::abs(qGreen(p) - qGreen(sheet)) +
                                     std::abs(qBlue(p) - qBlue(sheet)) <=
                                 6
                             ? 1
                             : 0;
            }
        }
        return count;
    };
    const QRect there(middle.x() - 30, middle.y() - 30, 60, 60);
    const QRect target(g.width * 12 / 100, g.height * 45 / 100, g.width * 16 / 100,
                       g.height * 16 / 100);
    ASSERT_GT(sheetIn(standing, there), 3000) << "the sheet stands in the middle";
    EXPECT_LT(sheetIn(standing, target), 100);

    Keys(window, "alt+c");
    const QString prompt = FindMessageBox();
    ASSERT_FALSE(prompt.isEmpty()) << "the tool asks for the click";
    Xdotool({"windowfocus", "--sync", prompt});
    Wait(300);
    Xdotool({"key", "Return"});
    Wait(500);
    ClickAt(window, 0.22, 0.62);  // on the floor, left of the block
    const QImage moved = SettledShot(program_.processId(), window, Path("tool_after.png"));
    EXPECT_LT(sheetIn(moved, there), 300) << "the sheet left its place";
    EXPECT_GT(sheetIn(moved, target), 1000) << "and stands at the click";
    EXPECT_EQ(QuitWithCtrlQ(window), 0);
}

// The floor as a shadow plane (soft shadows come with it), then Scene > Light-Buffer Options:
// a weaker intensity typed and OK bakes the shadows again, lighter.
TEST_F(ProgramWindow, TheLightBufferOptionsBakeTheSoftShadowsAgain) {
    const QString window = StartOnTheSample();
    ASSERT_FALSE(window.isEmpty());
    AddFloorShadowPlane(window);
    Keys(window, "Escape");
    const QImage baked = SettledShot(program_.processId(), window, Path("baked.png"));

    Keys(window, "alt+s");
    Wait(300);
    Xdotool({"key", "o"});
    const QString options = FindWindow("Light-Buffer Options");
    ASSERT_FALSE(options.isEmpty()) << "no light-buffer options";
    Xdotool({"windowfocus", "--sync", options});
    Wait(300);
    Wait(1000);
    Shot(options, Path("light_buffer_options.png"));
    // The intensity's edit, a third of the way down on the right.
    ClickAt(options, 0.45, 0.235);
    Xdotool({"key", "ctrl+a"});
    Xdotool({"type", "--delay", "20", "10"});
    // OK, below the page and left of the middle.
    ClickAt(options, 0.377, 0.947);
    EXPECT_TRUE(
        RunTool("xdotool", {"search", "--onlyvisible", "--name", "Light-Buffer Options"}).isEmpty())
        << "OK closed the dialog";
    const QImage rebaked = SettledShot(program_.processId(), window, Path("rebaked.png"));
    EXPECT_GT(DifferingShare(baked, rebaked, 12), 0.005) << "the shadows were baked again";
    EXPECT_EQ(QuitWithCtrlQ(window), 0);
}

// View > Lights on a scene without lamps offers one; the new lamp lights the scene and its gizmo
// shows. Typed edits change the picture at once, and the light tool moves the lamp to a click.
TEST_F(ProgramWindow, TheLightManagerAddsAndEditsALampThatThePictureShows) {
    const QString window = StartOnTheSample();
    ASSERT_FALSE(window.isEmpty());
    const QImage plain = SettledShot(program_.processId(), window, Path("lights_plain.png"));
    Keys(window, "alt+v");
    Wait(300);
    Xdotool({"key", "i"});
    const QString question = FindMessageBox();
    ASSERT_FALSE(question.isEmpty()) << "no offer of a first lamp";
    Xdotool({"windowfocus", "--sync", question});
    Wait(300);
    Xdotool({"key", "alt+y"});
    Wait(1000);
    const QImage lit = SettledShot(program_.processId(), window, Path("lights_new_lamp.png"));
    EXPECT_GT(DifferingShare(plain, lit, 24), 0.02) << "the new lamp lights the scene";

    // The panel's edits, at their places in the 1100 x 760 window; each changes the picture.
    const auto type = [&](int x, int y, const char* text) {
        ClickAt(window, x / 1100.0, y / 760.0);
        Xdotool({"key", "ctrl+a"});
        Xdotool({"type", "--delay", "20", text});
        Xdotool({"key", "Return"});
        Wait(800);
    };
    QImage last = lit;
    const struct {
        int x, y;
        const char* text;
        const char* shot;
    } edits[] = {{968, 339, "3", "lights_intensity.png"}, {982, 408, "1.5", "lights_moved.png"}};
    for (const auto& edit : edits) {
        type(edit.x, edit.y, edit.text);
        const QImage now = SettledShot(program_.processId(), window, Path(edit.shot));
        EXPECT_GT(DifferingShare(last, now, 24), 0.01) << edit.shot;
        last = now;
    }

    // Place by Clicking in the Scene, then a click on the floor: the lamp and its gizmo go
    // there.
    ClickAt(window, 949 / 1100.0, 492 / 760.0);
    ClickAt(window, 0.25, 0.62);
    const QImage placed = SettledShot(program_.processId(), window, Path("lights_placed.png"));
    EXPECT_GT(DifferingShare(last, placed, 24), 0.01) << "the lamp moved to the click";
    EXPECT_EQ(QuitWithCtrlQ(window), 0);
}

namespace {

// The open menu of the program: its one visible window that is not the given one.
QString OpenMenuOf(qint64 pid, const QString& window) {
    for (int tries = 0; tries < 25; ++tries) {
        const QString ids = RunTool(
            "xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid), "--name", ""});
        for (const QString& id : ids.split('\n')) {
            if (!id.isEmpty() && id != window && WindowGeometry(id).height > 40) {
                return id;
            }
        }
        Wait(200);
    }
    return {};
}

}  // namespace

// Scene > Faded Objects and Scene > Reflections switch on and off from the menu, and the open
// menu shows each switch's state: every change differs from the menu before it, and both
// switched back show the menu and the scene as they were.
TEST_F(ProgramWindow, TheSceneMenuSwitchesShowTheirStates) {
    const QString window = StartOnTheSample();
    ASSERT_FALSE(window.isEmpty());
    const qint64 pid = program_.processId();
    const auto menuShot = [&](const QString& name) {
        Keys(window, "alt+s");
        Wait(500);
        const QString menu = OpenMenuOf(pid, window);
        EXPECT_FALSE(menu.isEmpty()) << "no Scene menu for " << name.toStdString();
        const QImage shot = menu.isEmpty() ? QImage() : Shot(menu, Path(name));
        Xdotool({"key", "Escape"});
        Xdotool({"key", "Escape"});
        Wait(300);
        return shot;
    };
    const auto choose = [&](const QString& key) {
        Keys(window, "alt+s");
        Wait(500);
        Xdotool({"key", key});
        Wait(800);
    };
    const QImage plain = SettledShot(pid, window, Path("switches_plain.png"));
    const QImage menuAtStart = menuShot("menu_start.png");
    ASSERT_FALSE(menuAtStart.isNull());

    // A check mark is a few dozen pixels of the menu.
    constexpr double kCheckMark = 0.00002;
    choose("f");
    const QImage faded = SettledShot(pid, window, Path("switches_faded.png"));
    EXPECT_GT(DifferingShare(plain, faded, 24), 0.05) << "the objects are faded";
    const QImage menuFaded = menuShot("menu_faded.png");
    EXPECT_GT(DifferingShare(menuAtStart, menuFaded, 24), kCheckMark) << "the override is checked";

    choose("r");
    const QImage menuNoMirrors = menuShot("menu_no_reflections.png");
    EXPECT_GT(DifferingShare(menuFaded, menuNoMirrors, 24), kCheckMark)
        << "the reflections are unchecked";

    choose("f");
    choose("r");
    const QImage back = SettledShot(pid, window, Path("switches_back.png"));
    // The view's part of the window: the tool bar below the menu shows other buttons by now.
    const QRect view(10, 90, plain.width() - 20, plain.height() - 130);
    EXPECT_LT(DifferingShare(plain.copy(view), back.copy(view), 24), 0.001)
        << "the scene is as it was";
    EXPECT_EQ(DifferingShare(menuAtStart, menuShot("menu_back.png"), 24), 0.0);
    EXPECT_EQ(QuitWithCtrlQ(window), 0);
}

// Opened by answering its question with the mouse, the scene's tool bar shows at once what its
// update rules show, no key needed. The brightness field takes 9 and reads 3 once Enter is
// pressed. Escape closes each dialog as its Cancel does, from a field of the dialog's own form
// or of a page inside it, and leaves no window behind.
TEST_F(ProgramWindow, TheBarFollowsTheMouseAndFieldsAndEscapeAnswerRealKeys) {
    Start({Path("courtyard.3ds")});
    const QString question = FindMessageBox();
    ASSERT_FALSE(question.isEmpty());
    const Geometry box = WindowGeometry(question);
    // No is the last button of the box's row.
    ASSERT_TRUE(Xdotool({"mousemove", QString::number(box.x + box.width - 52),
                         QString::number(box.y + box.height - 24), "sleep", "0.2", "click", "1"}));
    const QString window = FindWindow("courtyard.3ds");
    ASSERT_FALSE(window.isEmpty());
    Wait(1500);
    const Geometry g = WindowGeometry(window);
    const QRect bar(0, 20, g.width, 32);
    const QImage byMouse = Shot(window, Path("bar_by_mouse.png")).copy(bar);
    // A key that changes nothing asks for an update pass as well: the bar stays as it was.
    Keys(window, "shift");
    Wait(800);
    const QImage afterKey = Shot(window, Path("bar_after_key.png")).copy(bar);
    EXPECT_EQ(DifferingShare(byMouse, afterKey, 8), 0.0) << "the bar was up to date already";

    // The brightness field reads what is stored once Enter is pressed: its highest value.
    Xdotool({"mousemove", QString::number(g.x + 250), QString::number(g.y + 35), "sleep", "0.2",
             "click", "1"});
    Wait(300);
    Xdotool({"key", "ctrl+a"});
    Xdotool({"type", "9"});
    Xdotool({"key", "Return"});
    Wait(800);
    const QString brightness = FocusedFieldText();
    EXPECT_EQ(brightness.toStdString(), "3");

    // Each dialog: the keys that open it, its title and where in it a field is clicked first
    // (in fractions of its size; none keeps the focus it opens with).
    struct Opened {
        QStringList keys;
        QString title;
        std::optional<QPointF> field;
    };
    const Opened dialogs[] = {
        {{"alt+t", "t"}, "^Reflections$", std::nullopt},
        {{"alt+s", "o"}, "^Light-Buffer Options$", QPointF(0.445, 0.235)},
        {{"alt+f", "p", "Return"}, "^Save Picture$", QPointF(0.43, 0.728)},
    };
    for (const Opened& d : dialogs) {
        SCOPED_TRACE(d.title.toStdString());
        Keys(window, d.keys.front());
        for (const QString& key : d.keys.mid(1)) {
            Wait(400);
            Xdotool({"key", key});
        }
        const QString dialog = FindWindow(d.title, 10000);
        ASSERT_FALSE(dialog.isEmpty());
        Wait(800);
        if (d.field) {
            const Geometry at = WindowGeometry(dialog);
            Xdotool({"mousemove", QString::number(at.x + int(at.width * d.field->x())),
                     QString::number(at.y + int(at.height * d.field->y())), "sleep", "0.2", "click",
                     "1"});
            Wait(300);
        }
        Xdotool({"key", "Escape"});
        Wait(1000);
        EXPECT_TRUE(RunTool("xdotool", {"search", "--onlyvisible", "--name", d.title}).isEmpty())
            << "Escape closed it";
    }

    // The material selector of the part clicked with the Edit Material tool: the opacity typed
    // into its Colours page reads with its unit once the field is left, and Escape from that
    // field closes the selector.
    Keys(window, "alt+t");
    Wait(400);
    Xdotool({"key", "d"});
    Wait(600);
    ClickAt(window, 0.45, 0.40);
    const QString selector = FindWindow("^Material$", 10000);
    ASSERT_FALSE(selector.isEmpty());
    Wait(1000);
    const Geometry s = WindowGeometry(selector);
    const auto clickSelector = [&](int x, int y) {
        Xdotool({"mousemove", QString::number(s.x + x), QString::number(s.y + y), "sleep", "0.2",
                 "click", "1"});
        Wait(800);
    };
    clickSelector(100, 374);  // the Colours caption
    clickSelector(229, 403);  // the opacity field
    Xdotool({"key", "ctrl+a"});
    Xdotool({"type", "--delay", "150", "40"});
    Xdotool({"key", "Tab"});
    Wait(800);
    Shot(selector, Path("selector_opacity.png"));
    clickSelector(229, 403);
    const QString opacity = FocusedFieldText();
    EXPECT_EQ(opacity.toStdString(), "40 %");
    Xdotool({"key", "Escape"});
    Wait(1000);
    EXPECT_TRUE(RunTool("xdotool", {"search", "--onlyvisible", "--name", "^Material$"}).isEmpty())
        << "Escape closed the selector";
    EXPECT_EQ(QuitWithCtrlQ(window), 0);
}
