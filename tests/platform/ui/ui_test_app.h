#pragma once
// One application object for all tests of a program.

#include <QApplication>

namespace ui::testing {

inline QApplication& App() {
    static int argc = 1;
    static char name[] = "zenor-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

}  // namespace ui::testing

#include <QElapsedTimer>
#include <QThread>
#include <functional>

namespace ui::testing {

// Runs the event loop until done() holds or the time is up; answers done().
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return done();
}

}  // namespace ui::testing
