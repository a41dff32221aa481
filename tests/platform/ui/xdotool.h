#pragma once
// Real mouse and key input for tests under an X server: xdotool runs the steps while the event
// loop keeps going, and `import` takes a picture of the whole screen.

#include <QProcess>
#include <QStringList>
#include <filesystem>

#include "platform/ui/geometry.h"
#include "platform/ui/ui_test_app.h"

namespace ui::testing {

// Runs xdotool with the steps; true when it ran to its end.
inline bool Xdotool(const QStringList& steps) {
    QProcess xdotool;
    xdotool.start("xdotool", steps);
    if (!xdotool.waitForStarted(5000)) {
        return false;
    }
    PumpUntil([&] { return xdotool.state() == QProcess::NotRunning; }, 20000);
    PumpUntil([] { return false; }, 200);  // the last events arrive
    return xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}

inline QStringList MoveTo(Point p) {
    return {"mousemove", QString::number(p.x), QString::number(p.y)};
}

// A press at `from`, a move in small steps to `to`, a release.
inline QStringList DragSteps(Point from, Point to, int steps = 12) {
    QStringList s = MoveTo(from) + QStringList{"sleep", "0.1", "mousedown", "1"};
    for (int i = 1; i <= steps; ++i) {
        s << MoveTo({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps})
          << "sleep"
          << "0.03";
    }
    return s << "sleep"
             << "0.2"
             << "mouseup"
             << "1";
}

// The whole screen into a file of the temporary folder.
inline std::filesystem::path Screenshot(const char* name) {
    const auto file = std::filesystem::temp_directory_path() / name;
    QProcess import;
    import.start("import", {"-window", "root", QString::fromStdString(file.string())});
    import.waitForFinished(10000);
    return file;
}

}  // namespace ui::testing
