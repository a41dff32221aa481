// The program: the converter's application on the window layer.

#include <QApplication>
#include <string>
#include <vector>

#include "converter/application/app.h"
#include "platform/ui/application.h"

int main(int argc, char** argv) {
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
