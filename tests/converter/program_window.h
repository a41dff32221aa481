#pragma once
// The program as a process in the test's X server, driven with xdotool: its path, the sample
// folder, and the few tools a test needs to find, look at and drive the program's windows.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QThread>

namespace program_window {

inline const QString kProgram = ZR_PROGRAM;
inline const QString kSamples = QString(ZR_SOURCE_DIR) + "/samples";

// The environment the program runs in: the user's files go to folders of the home given, and
// the windows to the X server.
inline QProcessEnvironment ProgramEnvironment(const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("XDG_DATA_HOME", home + "/data");
    env.insert("XDG_CACHE_HOME", home + "/cache");
    env.insert("QT_QPA_PLATFORM", "xcb");
    return env;
}

// A window-system application of its own, so that the test can read what the program puts on
// the clipboard.
inline QGuiApplication& App() {
    static int argc = 1;
    static char name[] = "zenor-window-tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "xcb");
        return new QGuiApplication(argc, argv);
    }();
    return *app;
}

inline void Wait(int ms) {
    QThread::msleep(ms);
}

// Runs a tool to its end and answers its output; empty when it failed.
inline QString RunTool(const QString& program, const QStringList& args, int timeoutMs = 20000) {
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

inline bool Xdotool(const QStringList& steps) {
    QProcess xdotool;
    xdotool.start("xdotool", steps);
    return xdotool.waitForFinished(20000) && xdotool.exitCode() == 0;
}

// The first window whose title holds the text; empty when none shows within the time.
inline QString FindWindow(const QString& title, int timeoutMs = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        const QString ids = RunTool("xdotool", {"search", "--onlyvisible", "--name", title}, 5000);
        if (!ids.isEmpty()) {
            return ids.split('\n').last();
        }
        Wait(200);
    }
    return {};
}

inline QImage Shot(const QString& window, const QString& file) {
    RunTool("import", {"-window", window, file});
    return QImage(file);
}

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

inline Geometry WindowGeometry(const QString& window) {
    Geometry g;
    const QString text = RunTool("xdotool", {"getwindowgeometry", "--shell", window});
    for (const QString& line : text.split('\n')) {
        const auto kv = line.split('=');
        if (kv.size() != 2) {
            continue;
        }
        const int v = kv[1].toInt();
        if (kv[0] == "X") {
            g.x = v;
        } else if (kv[0] == "Y") {
            g.y = v;
        } else if (kv[0] == "WIDTH") {
            g.width = v;
        } else if (kv[0] == "HEIGHT") {
            g.height = v;
        }
    }
    return g;
}

// Focuses the window and sends the keys.
inline void Keys(const QString& window, const QString& keys) {
    Xdotool({"windowfocus", "--sync", window});
    Xdotool({"key", "--clearmodifiers", keys});
}

// Types a path into the file prompt that has the focus and confirms it.
inline void AnswerFilePrompt(const QString& title, const QString& path) {
    const QString prompt = FindWindow(title);
    ASSERT_FALSE(prompt.isEmpty()) << "no prompt " << title.toStdString();
    Xdotool({"windowfocus", "--sync", prompt});
    Wait(300);
    Xdotool({"key", "ctrl+a"});
    Xdotool({"type", "--delay", "20", path});
    Xdotool({"key", "Return"});
}

// The program's message box: the small window with its bare title; empty when none shows
// within the time.
inline QString FindMessageBox(int timeoutMs = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        const QString ids =
            RunTool("xdotool", {"search", "--onlyvisible", "--name", "^Zenor Renderer$"}, 5000);
        for (const QString& id : ids.split('\n')) {
            if (!id.isEmpty() && WindowGeometry(id).width < 640) {
                return id;
            }
        }
        Wait(200);
    }
    return {};
}

// What the program put on the clipboard, once it is there; empty when nothing came.
inline QString CopiedText() {
    QString text;
    for (int tries = 0; tries < 20 && text.isEmpty(); ++tries) {
        Wait(100);
        QCoreApplication::processEvents();
        text = QGuiApplication::clipboard()->text();
    }
    return text;
}

// The text of the program's message box (the small window with its bare title), copied as a
// user copies it, with Ctrl+C, after a picture of it into the file; the box is then answered
// with Return.
inline QString MessageText(const QString& screenshotFile) {
    const QString box = FindMessageBox();
    if (box.isEmpty()) {
        return {};
    }
    Xdotool({"windowfocus", "--sync", box});
    Wait(300);
    Shot(box, screenshotFile);
    // Clicked first, so that the keys go to the box whatever has the focus.
    const Geometry where = WindowGeometry(box);
    Xdotool({"mousemove", QString::number(where.x + where.width / 2), QString::number(where.y + 20),
             "click", "1"});
    Xdotool({"key", "ctrl+c"});
    const QString text = CopiedText();
    Xdotool({"key", "Return"});
    return text;
}

}  // namespace program_window
