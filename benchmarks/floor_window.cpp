// The floor of a start: the least Qt Widgets window that stands where the program's does, a
// main window with a menu bar, a status bar and one OpenGL widget that clears and shows one
// frame. The start-up benchmark starts it beside the program; it prints the same line as the
// program with ZR_REPORT_FIRST_FRAME once that frame has been shown, so both are timed alike.

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QStatusBar>
#include <cstdio>

namespace {

class ClearingView : public QOpenGLWidget {
  public:
    ClearingView() {
        connect(this, &QOpenGLWidget::frameSwapped, this, [this] {
            if (!reported_) {
                reported_ = true;
                std::fputs("first frame shown\n", stdout);
                std::fflush(stdout);
            }
        });
    }

  protected:
    void paintGL() override {
        QOpenGLFunctions* gl = context()->functions();
        gl->glClearColor(0.25f, 0.25f, 0.3f, 1.0f);
        gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

  private:
    bool reported_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    // The program runs on X whenever there is a display; so does its floor.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QApplication qt(argc, argv);
    QMainWindow window;
    QMenu* file = window.menuBar()->addMenu("&File");
    file->addAction("E&xit", &qt, &QApplication::quit);
    window.menuBar()->addMenu("&Help");
    window.statusBar()->showMessage("Ready");
    window.setCentralWidget(new ClearingView);
    window.resize(1024, 768);
    window.show();
    return QApplication::exec();
}
