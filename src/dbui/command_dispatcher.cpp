#include "dbui/command_dispatcher.h"

#include "database/cache.h"
#include "database/database_impl.h"
#include "database/manager.h"
#include "database/value_encoding.h"
#include "dbui/db_open_dialog.h"
#include "dbui/export_run.h"
#include "dbui/export_wizard.h"
#include "dbui/folder_dialogs.h"
#include "dbui/plant_care_dialog.h"
#include "dbui/plant_details_dialog.h"
#include "dbui/plant_media.h"
#include "dbui/plant_search_dialog.h"
#include "dbui/sub_positions_dialog.h"
#include "framework/app.h"
#include "persistence/module_handles.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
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

// The wizard, then the run: 1 when the export succeeded, 2 when it failed, else the wizard's
// answer.
int ExportToDatabase(ui::Window* parent, const std::vector<std::string>& selection,
                     const std::vector<std::string>& context, database::CZDBDatabase* database) {
    const ZFDBRef source(database, true);
    if (source.get() == nullptr) {
        return kCommandRefused;
    }
    const bool singleObject =
        selection.size() == 1 && context.size() == 1 && selection[0] == context[0];
    CExportDBDlg wizard(source.get(), parent, selection, singleObject);
    const int answer = wizard.DoModal();
    if (answer != ui::kIdOk) {
        return answer;
    }
    const ui::WaitCursor wait;
    return RunDatabaseExport(source.get(), wizard.Settings(), selection, context)
               ? kCommandSucceeded
               : kCommandRefused;
}

database::CZDBManager* DatabaseManager() {
    framework::CZFWinAppImpl* app = framework::ZFGetApp();
    return app != nullptr ? app->GetDatabaseManager() : nullptr;
}

// The encyclopaedia that the given library names in its own file, for a library whose
// encyclopaedia the manager does not hand out (one it lists without writing, say). Null when
// the library has no encyclopaedia or it cannot be opened; `folder` receives the folder beside
// which the encyclopaedia's media lie.
std::unique_ptr<sql::Database> OpenOwnEncyclopaedia(database::CZDBDatabase& library,
                                                    ui::Window* parent, std::string& folder) {
    const auto* file = dynamic_cast<const database::CZDBDatabaseImpl*>(&library);
    if (file == nullptr || !library.HasFlags(database::kEncyclopaedia)) {
        return nullptr;
    }
    auto plants = OpenEncyclopaediaDatabase(file->Path(), parent);
    if (plants) {
        folder = file->Path().parent_path().string();
    }
    return plants;
}

// The details of the plant the one selected object stands for, in the encyclopaedia of the
// object's database, or else in the one the given library names. Without an encyclopaedia
// there is nothing to show.
int ShowPlantDetails(ui::Window* parent, const std::vector<std::string>& selection,
                     database::CZDBDatabase* database) {
    database::CZDBManager* manager = DatabaseManager();
    database::DBObjID object;
    if (selection.size() != 1 || !database::IsObjectReference(selection[0], object) ||
        manager == nullptr) {
        return kCommandRefused;
    }
    std::string folder;
    sql::Database* plants = manager->GetEncyclopaedia(object.DBID, folder);
    if (plants == nullptr && database != nullptr) {
        const auto own = OpenOwnEncyclopaedia(*database, parent, folder);
        if (!own) {
            return kCommandRefused;
        }
        CPflanzenDetailsDlg dialog(database, own.get(), object, database->GetEncycRef(object),
                                   parent, nullptr, {}, folder, false);
        dialog.DoModal();
        return kCommandSucceeded;
    }
    const auto cache = database::DBRef<database::CZDBCache>::Adopt(manager->GetCache());
    if (plants == nullptr || !cache) {
        return kCommandRefused;
    }
    const std::uint32_t number = cache->GetEncycRef(object);
    CPflanzenDetailsDlg dialog(cache.get(), plants, object, number, parent, nullptr, {}, folder,
                               false);
    dialog.DoModal();
    return kCommandSucceeded;
}

// The plant search over the library's encyclopaedia; a taken plant is appended to `taken`. The
// take button shows the context's first text, or the default caption without a context.
int SearchPlants(ui::Window* parent, std::vector<std::string>* taken,
                 const std::vector<std::string>* context, database::CZDBDatabase* database,
                 std::uint32_t pictureFilter) {
    std::string caption = context == nullptr ? ui::LoadString(res::str::PlantSearchTake)
                          : context->empty() ? std::string()
                                             : context->front();
    CPflanzenDBDlg dialog(parent, database, taken, std::move(caption), nullptr, 0, pictureFilter);
    dialog.DoModal();
    return kCommandSucceeded;
}

// The care calendar of the selected objects' plants. The first object's database names the
// encyclopaedia; objects of databases with another encyclopaedia are left out, as their numbers
// mean other plants there.
int ShowPlantCare(ui::Window* parent, const std::vector<std::string>& selection) {
    database::CZDBManager* manager = DatabaseManager();
    if (selection.empty() || manager == nullptr) {
        return kCommandRefused;
    }
    const auto cache = database::DBRef<database::CZDBCache>::Adopt(manager->GetCache());
    if (!cache) {
        return kCommandRefused;
    }
    sql::Database* plants = nullptr;
    std::vector<std::uint32_t> numbers;
    for (std::size_t i = 0; i < selection.size(); ++i) {
        database::DBObjID object;
        if (!database::IsObjectReference(selection[i], object)) {
            return kCommandRefused;
        }
        std::string folder;
        sql::Database* own = manager->GetEncyclopaedia(object.DBID, folder);
        if (i == 0) {
            plants = own;
        }
        if (plants == nullptr) {
            break;
        }
        if (own == plants) {
            numbers.push_back(cache->GetEncycRef(object));
        }
    }
    if (!numbers.empty()) {
        CPlantCareDlg dialog(parent, plants, numbers);
        dialog.DoModal();
    }
    return kCommandSucceeded;
}

int EditSubPositions(ui::Window* parent, const std::vector<std::string>& selection,
                     database::CZDBDatabase* database) {
    database::HierObjInfoItem reference;
    if (selection.size() != 1 || !database::ParseObjectReference(selection[0], reference)) {
        return kCommandRefused;
    }
    // Without a database the object is found through the cache of all open ones.
    const ZFDBRef source(database, true);
    if (source.get() == nullptr) {
        return kCommandRefused;
    }
    CEditSubPositionsDlg dialog({reference.DBID, reference.ID, 0}, source.get(), parent);
    return dialog.DoModal();
}

}  // namespace

int RunDBNodeCommand(ui::Window* parent, unsigned command, std::vector<std::string>* selection,
                     const std::vector<std::string>* context, database::CZDBDatabase* database) {
    switch (command) {
        case kCommandMissingDatabases:
            return ShowMissingDatabases(parent, Entries(selection));
        case kCommandExport:
            return ExportToDatabase(parent, Entries(selection), Entries(context), database);
        case kCommandPlantDetails:
            return ShowPlantDetails(parent, Entries(selection), database);
        case kCommandPlantSearch:
            return SearchPlants(parent, selection, context, database, kPlantsAnyPicture);
        case kCommandPlantSearchWithoutPictures:
            return SearchPlants(parent, selection, context, database, kPlantsWithoutAnyPicture);
        case kCommandPlantCare:
            return ShowPlantCare(parent, Entries(selection));
        case kCommandForgetDatabases:
            return ForgetDatabases(parent, Entries(selection));
        case kCommandSubPositions:
            return EditSubPositions(parent, Entries(selection), database);
        default:
            return 0;
    }
}

void RegisterDBUIEntries() {
    persistence::SetDBUIEntries({&ZDBUIEditFolderProps, &RunDBNodeCommand});
}

}  // namespace dbui
