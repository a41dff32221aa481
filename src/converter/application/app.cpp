#include "converter/application/app.h"

#include <malloc.h>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>
#include <algorithm>
#include <fstream>

#include "converter/application/about_dialog.h"
#include "converter/application/antialiasing.h"
#include "converter/application/child_frame.h"
#include "converter/application/engine_start.h"
#include "converter/application/main_frame.h"
#include "converter/document/document.h"
#include "converter/view/selector_creator.h"
#include "converter/view/view.h"
#include "database/cache.h"
#include "database/database.h"
#include "database/engine_loaders.h"
#include "database/manager.h"
#include "database/material_import.h"
#include "database/p3d/client_entries.h"
#include "database/profile_host.h"
#include "database/texture_write_protect.h"
#include "dbui/command_dispatcher.h"
#include "framework/child_frame.h"
#include "matselector/selector_entries.h"
#include "platform/base/background_thread.h"
#include "platform/base/format.h"
#include "platform/base/registry.h"
#include "platform/base/text_encoding.h"
#include "platform/base/xdg_folders.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace converter {

namespace {

constexpr std::uint32_t kMaterialDatabaseId = 0x1234;
constexpr char kMaterialDatabaseName[] = "k4vConversion Materials";
// The kind of the tree of materials that the side panel lists.
constexpr std::uint32_t kMaterialRootType = 7;

// A new database has no trees: the materials' one is made so that the library can take them.
void EnsureMaterialRoot(database::CZDBDatabase& db) {
    base::zoruVector<database::RootInfoItem> roots;
    db.GetRoots(roots);
    for (const auto& root : roots) {
        if (root.Type == kMaterialRootType) {
            return;
        }
    }
    database::DBObjID made;
    db.AddRoot(made, kMaterialRootType, ui::LoadString(res::str::MatBrowserRootName), nullptr,
               nullptr);
}

// `text` names the file, why it cannot be used and what the program does instead.
void ReportUnusableDatabase(std::uint32_t text, const std::filesystem::path& path,
                            const std::string& reason) {
    ui::MessageBox(nullptr,
                   base::Format(ui::LoadString(text), path.string(),
                                reason.empty() ? std::string("it cannot be read") : reason),
                   ui::kMbOk | ui::kMbIconWarning);
}

constexpr std::uint32_t kSceneTemplateId = 129;
constexpr std::uint32_t kMainFrameId = 128;
// The object files the engine reads, as the open prompts list them.
constexpr char kObjectPatterns[] = "*.e3d;*.c3d;*.x;*.lmo;*.zco;*.k4v;*.sp3d;*.3ds;*.prj";

CK4VConverterApp* g_app = nullptr;

std::string ProjectFilter() {
    std::string name = ui::LoadString(res::str::ConvProjectTypeName);
    return (name.empty() ? std::string("Renderer project") : name) + " |*.rtr|";
}

std::string ObjectFilter() {
    return ui::LoadString(res::str::ConvObjectFilterName) + "|" + kObjectPatterns + "|";
}

std::filesystem::path ProgramFolder() {
    return std::filesystem::path(QCoreApplication::applicationDirPath().toStdString());
}

}  // namespace

const base::Guid& ContainerTypeGuid() {
    static const base::Guid guid = *base::Guid::Parse("{C6471CB9-DB90-4B18-9D29-CD29FF58A42F}");
    return guid;
}

CK4VConverterApp::CK4VConverterApp() {
    g_app = this;
    Commands().On(res::cmd::ConvImportObject, [this] { OnFileImportObject(false); });
    Commands().On(res::cmd::ConvImportObjectWithOption, [this] { OnFileImportObject(true); });
    Commands().On(res::cmd::AppAbout, [this] { CAboutDlg(mainFrame_.get()).DoModal(); });
}

CK4VConverterApp::~CK4VConverterApp() {
    matselector::ZMSSetDialogCreator(nullptr);
    ReleaseMaterialDatabase();
    mainFrame_.reset();
    // The manager reads its host's profile to the end.
    SetDatabaseManager(nullptr);
    databaseHost_.reset();
    if (g_app == this) {
        g_app = nullptr;
    }
}

CK4VConverterApp* CK4VConverterApp::Get() {
    return g_app;
}

bool CK4VConverterApp::InitInstance(const std::vector<std::string>& args) {
    // The framework settles its profile in the user's config folder when a file stands there:
    // the converter keeps its settings there from the first start on.
    KeepProfileInUserFolder();
    if (!CZFWinAppImpl::InitInstance()) {
        return false;
    }
    antialiasing_ = ReadAntialiasingValue(base::Registry::CurrentUser());
    // The application's own start; the settings start the engine a second time, and both are
    // undone at exit.
    auto failure = StartEngine(antialiasing_);
    engineStarted_ = true;
    if (!failure) {
        failure = GetConversionSettings().Initialize(antialiasing_, ProgramFolder(), &Profile());
    }
    if (failure) {
        ui::MessageBox(nullptr,
                       base::Format(ui::LoadString(res::str::ConvEngineStartFailed), *failure),
                       ui::kMbOk | ui::kMbIconError);
        return false;
    }
    SetUpMaterialDatabase();
    matselector::ZMSSetDialogCreator(&ConverterDialogCreator());

    // The template's string names the frames' kind in their titles.
    AddDocTemplate(std::make_unique<framework::CZFMultiDocTemplate>(
        kSceneTemplateId,
        ui::DocTemplateClasses{[] { return std::make_unique<Ck4vConvDoc>(); },
                               [] { return std::make_unique<Ck4vConvChildFrame>(); },
                               [] { return std::make_unique<Ck4vConvChildView>(); }},
        kSceneTemplateId));

    mainFrame_ = std::make_unique<Ck4vConvMainFrame>();
    if (!mainFrame_->LoadFrame(kMainFrameId)) {
        return false;
    }
    SetMainWindow(mainFrame_.get());
    mainFrame_->DragAcceptFiles(true);
    if (!ProcessCommandLine(args)) {
        return false;
    }
    // Loading frees much of what it used on several threads; it goes back to the system before
    // the first frame asks the device for its own buffers.
    malloc_trim(0);
    mainFrame_->Show();
    mainFrame_->Update();
    CloseSplash(mainFrame_.get());
    // Textures made from files from now on take the write protection of their side files.
    database::InstallTexDefWriteProtectCallback();
    return true;
}

int CK4VConverterApp::ExitInstance() {
    database::RemoveTexDefWriteProtectCallback();
    CloseAllDocuments();
    if (mainFrame_ && mainFrame_->Exists()) {
        mainFrame_->Destroy();
    }
    SetMainWindow(nullptr);
    mainFrame_.reset();
    ReleaseMaterialDatabase();
    if (settings_) {
        settings_->Shutdown();
    }
    // The framework lets go of the database manager and runs the exit cleaners while the
    // engine still runs.
    const int exitCode = CZFWinAppImpl::ExitInstance();
    databaseHost_.reset();
    if (engineStarted_) {
        StopEngine();
        engineStarted_ = false;
    }
    return exitCode;
}

std::string CK4VConverterApp::GetProductText() {
    return ui::LoadString(res::str::AppTitle);
}

bool CK4VConverterApp::SkipLanguageSelection() {
    const std::string base = GetModuleBaseName();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(GetModuleFolder(), ec)) {
        const std::string name = entry.path().filename().string();
        // A language pack is "<program><language id>.dll".
        if (name.size() <= base.size() + 4 || name.compare(0, base.size(), base) != 0 ||
            !base::AsciiEqualNoCase(std::string_view(name).substr(name.size() - 4), ".dll")) {
            continue;
        }
        const std::string_view id =
            std::string_view(name).substr(base.size(), name.size() - base.size() - 4);
        if (std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return false;
        }
    }
    return true;
}

void CK4VConverterApp::KeepProfileInUserFolder() {
    const std::filesystem::path folder =
        base::XdgHome(base::XdgFolder::Config) / GetModuleBaseName();
    const std::filesystem::path file = folder / (GetModuleBaseName() + ".ini");
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (std::filesystem::is_directory(folder, ec) && !std::filesystem::exists(file, ec)) {
        std::ofstream(file).flush();
    }
}

CConversionSettings& CK4VConverterApp::GetConversionSettings() {
    if (!settings_) {
        settings_ = std::make_unique<CConversionSettings>();
    }
    return *settings_;
}

matselector::Ck4vMatHierarchyViewer* CK4VConverterApp::GetMaterialViewer() const {
    return mainFrame_ ? mainFrame_->GetMaterialViewer() : nullptr;
}

hierarchy::CHierarchy* CK4VConverterApp::GetMaterialHierarchy() const {
    return mainFrame_ ? mainFrame_->GetMaterialHierarchy() : nullptr;
}

matselector::MaterialRecordWriter CK4VConverterApp::MaterialRecords() {
    if (materialDatabase_ == nullptr) {
        return {};
    }
    if (!materialImporter_) {
        materialImporter_ =
            std::make_unique<database::CZDBMatImportHelper>(res::str::MatBrowserRootName, 0);
        materialImporter_->SetMayCreateTexturesRoot(true);
    }
    database::CZDBMatImportHelper* importer = materialImporter_.get();
    database::CZDBDatabase* target = materialDatabase_;
    return {[importer, target](const std::string& name, std::string& reference) {
        // Kept with its alpha: a texture's transparency is part of the material.
        return importer->ImportTexture(*target, name, true, reference);
    }};
}

matselector::MaterialLibrary CK4VConverterApp::MaterialLibraryFor(ui::Window* owner) {
    return {GetActiveMaterialDatabase(), GetMaterialHierarchy(), MaterialRecords(), owner};
}

database::CZDBDatabase* CK4VConverterApp::GetActiveMaterialDatabase() const {
    return extraDatabases_ != nullptr ? extraDatabases_ : materialDatabase_;
}

bool CK4VConverterApp::IsFeatureAvailable(std::uint32_t featureId) {
    switch (featureId) {
        case 34:
        case 38:
        case 133:
        case 273:
        case 289:
        case 318:
            return true;
        default:
            return false;
    }
}

bool CK4VConverterApp::PlayerMissing() const {
    return mainFrame_ && mainFrame_->GetPlayerMissingFlag();
}

void CK4VConverterApp::SetUpMaterialDatabase() {
    static base::ResourceModule* module = [] {
        auto owned = std::make_unique<base::ResourceModule>("converter");
        database::AddDatabaseTemplate(*owned);
        base::ResourceModule* raw = owned.get();
        base::RegisterResourceModule(std::move(owned));
        return raw;
    }();
    databaseHost_ = std::make_unique<database::CZDBProfileHost>(
        Profile(), ProgramFolder(), std::vector<const base::ResourceModule*>{module},
        [](std::uint32_t id) { return ui::LoadString(id); },
        [](std::string_view text) { ui::MessageBox(nullptr, text, ui::kMbOk | ui::kMbIconError); });
    // The client layer's viewers read and write object containers through the same code.
    database::p3d::RegisterClientEntries();
    // The database dialogs are reached through their module handle.
    dbui::RegisterDBUIEntries();
    database::CZDBManager* manager = database::CreateZDBManager(*databaseHost_);
    if (manager == nullptr) {
        return;
    }
    manager->SetLanguage(UserDefaultLanguageId());
    // The framework keeps its own reference, for every window that asks for the databases.
    SetDatabaseManager(manager);
    manager->SuppressProfileUpdate(1);
    // The user's files live in the data folder (the program's own folder may be read-only);
    // only when it cannot be made are the databases looked for beside the program.
    std::filesystem::path dataFolder = base::UserFolder(base::XdgFolder::Data);
    std::error_code ec;
    std::filesystem::create_directories(dataFolder, ec);
    if (!std::filesystem::is_directory(dataFolder, ec)) {
        dataFolder = ProgramFolder();
    }
    const std::filesystem::path path = dataFolder / "Materials.mdb";
    const std::string name = kMaterialDatabaseName;
    const bool exists = std::filesystem::exists(path, ec);
    if (exists || manager->CreateEmptyDatabase(path, kMaterialDatabaseId, &name, nullptr)) {
        database::CZDBManager::DBDescription description;
        if (manager->AddDatabaseFile(path, database::CZDBManager::kUserWriteDatabase, true,
                                     description) &&
            description.DBID != 0) {
            materialDatabase_ = manager->GetDatabase(description.DBID, false);
        } else if (exists) {
            // The file may be the user's only copy: it is neither replaced nor removed.
            ReportUnusableDatabase(res::str::ConvMaterialDatabaseDamaged, path, description.Name);
        }
    }
    if (materialDatabase_ != nullptr) {
        EnsureMaterialRoot(*materialDatabase_);
        materialLoaders_ = std::make_unique<database::CZDBEngineLoaders>(materialDatabase_);
    }
    // The cache over the extra folder's databases registers its own loaders.
    const std::filesystem::path extraFolder =
        dataFolder / ui::LoadString(res::str::ConvExtraDatabaseFolder);
    if (std::filesystem::is_directory(extraFolder, ec)) {
        manager->EnumerateDirectory(extraFolder, false, false);
        for (const auto& refused : manager->UnreadableInDirectory()) {
            ReportUnusableDatabase(res::str::ConvExtraDatabaseDamaged, refused.Path, refused.Name);
        }
        extraDatabases_ = manager->GetCache();
    }
    manager->Release();
}

void CK4VConverterApp::ReleaseMaterialDatabase() {
    materialLoaders_.reset();
    materialImporter_.reset();
    if (extraDatabases_ != nullptr) {
        extraDatabases_->Release();
        extraDatabases_ = nullptr;
    }
    if (materialDatabase_ != nullptr) {
        materialDatabase_->Release();
        materialDatabase_ = nullptr;
    }
}

std::optional<std::filesystem::path> CK4VConverterApp::PromptOpenFileName(std::uint32_t titleId) {
    ui::FileDialogRequest request;
    request.open = true;
    request.title = ui::TipText(titleId);
    request.filter =
        ProjectFilter() + ObjectFilter() + ui::LoadString(res::str::AllFilesFilter) + "|*.*||";
    request.defaultExtension = "rtr";
    request.mustExist = true;
    return ui::PromptForFile(mainFrame_.get(), request);
}

std::optional<std::filesystem::path> CK4VConverterApp::PromptProjectFileName(
    const std::filesystem::path& initial, std::uint32_t titleId) {
    ui::FileDialogRequest request;
    request.open = false;
    request.title = ui::TipText(titleId);
    request.filter = ProjectFilter() + "|";
    request.defaultExtension = "rtr";
    request.initialPath = initial;
    request.overwritePrompt = true;
    return ui::PromptForFile(mainFrame_.get(), request);
}

std::optional<std::filesystem::path> CK4VConverterApp::PromptObjectFileName(std::uint32_t titleId) {
    ui::FileDialogRequest request;
    request.open = true;
    request.title = ui::TipText(titleId);
    request.filter = ObjectFilter() + "|";
    request.defaultExtension = kE3DDefaultExtension;
    request.mustExist = true;
    return ui::PromptForFile(mainFrame_.get(), request);
}

void CK4VConverterApp::OpenWithShell(const std::string& text) {
    const QUrl url = QUrl::fromUserInput(QString::fromStdString(text));
    base::WithoutBackgroundWork([&] { QDesktopServices::openUrl(url); });
}

void CK4VConverterApp::OnFileOpen() {
    if (auto path = PromptOpenFileName(res::cmd::FileOpen)) {
        OpenDocumentFile(*path);
    }
}

void CK4VConverterApp::OnFileImportObject(bool withOption) {
    if (auto path = PromptObjectFileName(res::cmd::FileOpen)) {
        openOptionFlag_ = withOption;
        OpenDocumentFile(*path);
        openOptionFlag_ = false;
    }
}

}  // namespace converter
