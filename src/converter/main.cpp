// The program: the converter's application on the window layer.

#include <malloc.h>

#include <QApplication>
#include <string>
#include <vector>

#include "converter/application/app.h"
#include "platform/ui/application.h"

int main(int argc, char** argv) {
    // Every thread shares one heap. Loading prepares meshes on all cores and the driver draws on
    // as many threads; with a heap for each, the pages those heaps hold side by side made the
    // start with a model of a million triangles 25 to 35 MiB larger at its peak.
    mallopt(M_ARENA_MAX, 1);
    ui::PreferX11Platform();
    QApplication qt(argc, argv);
    QApplication::setApplicationName("zenor");
    std::vector<std::string> args(argv + 1, argv + argc);
    converter::CK4VConverterApp app;
    int code = 1;
    if (app.InitInstance(args)) {
        code = QApplication::exec();
    }
    const int exitCode = app.ExitInstance();
    return code != 0 ? code : exitCode;
}
