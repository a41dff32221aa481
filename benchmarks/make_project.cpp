// Saves a scene opened from a model as a project, the way a user does (File, Save, a name), so
// that the start-up benchmark can time opening that project: `zenor_make_project <model>
// <project>`. Runs offscreen; the material-file question is answered No, as in the benchmark.

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <string>

#include "converter/application/app.h"
#include "converter/application/main_frame.h"
#include "platform/ui/document.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "resources/ids.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: zenor_make_project <model> <project>\n", stderr);
        return 2;
    }
    const std::filesystem::path model = argv[1];
    const std::filesystem::path project = argv[2];
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    QApplication::setApplicationName("zenor");
    ui::SetMessageBoxScript([](const ui::MessageBoxRequest& request) {
        return static_cast<int>(request.helpId == res::str::ConvAskMaterialFile ? ui::kIdNo
                                                                                : ui::kIdOk);
    });
    ui::SetFileDialogScript([&project](const ui::FileDialogRequest&) { return project; });
    int code = 1;
    {
        converter::CK4VConverterApp app;
        if (app.InitInstance({model.string()})) {
            ui::View* view = app.MainFrame()->GetActiveView();
            if (view != nullptr && view->ExecuteCommand(res::cmd::FileSave) &&
                std::filesystem::exists(project)) {
                code = 0;
            }
            app.CloseAllDocuments();
        }
        app.ExitInstance();
    }
    ui::SetFileDialogScript(nullptr);
    ui::SetMessageBoxScript(nullptr);
    return code;
}
