#include "dbui/command_dispatcher.h"

#include "database/manager.h"
#include "dbui/folder_dialogs.h"
#include "framework/app.h"
#include "platform/ui/message_box.h"
#include "resources/ids.h"

namespace dbui {

namespace {

const std::vector<std::string>& Entries(const std::vector<std::string>* list) {
    static const std::vector<std::string> none;
    return list != nullptr ? *list : none;
}

int ShowMissingDatabases(ui::Window* parent, const std::vector<std::string>& texts) {
    CMissingDBsDlg dialog(parent, texts);
    return dialog.DoModal();
}

int ForgetDatabases(ui::Window* parent, const std::vector<std::string>& paths) {
    if (ui::MessageBox(parent, res::str::DbForgetDatabasesPrompt,
                       ui::kMbYesNo | ui::kMbIconQuestion,
                       res::str::DbForgetDatabasesPrompt) != ui::kIdYes) {
        return 0;
    }
    framework::CZFWinAppImpl* app = framework::ZFGetApp();
    database::CZDBManager* manager = app != nullptr ? app->GetDatabaseManager() : nullptr;
    if (manager != nullptr) {
        for (const std::string& path : paths) {
            manager->RemovePathFromProfile(path);
        }
    }
    return 0;
}

}  // namespace

int RunDBNodeCommand(ui::Window* parent, unsigned command,
                     const std::vector<std::string>* selection, const std::vector<std::string>*,
                     database::CZDBDatabase*) {
    switch (command) {
        case kCommandMissingDatabases:
            return ShowMissingDatabases(parent, Entries(selection));
        case kCommandForgetDatabases:
            return ForgetDatabases(parent, Entries(selection));
        default:
            return 0;
    }
}

}  // namespace dbui
