#pragma once
// The converter's application object: starts the engine with the user's anti-aliasing choice,
// makes the conversion settings and the material database, registers the one document
// template, makes the main frame and opens a file named on the command line. It carries the
// File > Open and import commands and the file prompts that the document uses.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "converter/document/conversion_settings.h"
#include "framework/app.h"
#include "matselector/material_save.h"
#include "platform/base/guid.h"

namespace database {
class CZDBCache;
class CZDBDatabase;
class CZDBEngineLoaders;
class CZDBMatImportHelper;
class CZDBProfileHost;
}  // namespace database

namespace matselector {
class Ck4vMatHierarchyViewer;
}

namespace converter {

class Ck4vConvMainFrame;

// The type of object containers: {C6471CB9-DB90-4B18-9D29-CD29FF58A42F}.
const base::Guid& ContainerTypeGuid();

class CK4VConverterApp : public framework::CZFWinAppImpl {
  public:
    CK4VConverterApp();
    ~CK4VConverterApp() override;

    static CK4VConverterApp* Get();

    // Start-up with the command line (without the program name): the framework's start first,
    // then the engine, the settings, the databases, the main frame and the file named. False
    // ends the program; the user has been told why.
    bool InitInstance(const std::vector<std::string>& args);
    bool InitInstance() override { return InitInstance(std::vector<std::string>{}); }
    // Shut-down; the program's exit code.
    int ExitInstance() override;

    // The company's name names the registry keys of the program's settings.
    std::string GetCompanyName() override { return "Tavex"; }
    std::string GetProductText() override;
    // The program's texts are built in: without language packs beside the program there is no
    // language to choose.
    bool SkipLanguageSelection() override;

    CConversionSettings& GetConversionSettings();
    // The database that material prompts use: the extra databases when there are any, else
    // the material database.
    database::CZDBDatabase* GetActiveMaterialDatabase() const;
    database::CZDBDatabase* GetMaterialDatabase() const { return materialDatabase_; }
    // The material library of the main frame's side panel and the hierarchy it shows; null
    // without a main frame or a library.
    matselector::Ck4vMatHierarchyViewer* GetMaterialViewer() const;
    hierarchy::CHierarchy* GetMaterialHierarchy() const;
    // Writes material records whose texture files are first imported into the material
    // database, so that the records name them by reference.
    matselector::MaterialRecordWriter MaterialRecords();
    // The active material database as the material commands save into and pick from it.
    matselector::MaterialLibrary MaterialLibraryFor(ui::Window* owner);
    std::uint32_t GetAntialiasing() const { return antialiasing_; }
    bool GetOpenOptionFlag() const { return openOptionFlag_; }
    bool IsFeatureAvailable(std::uint32_t featureId) override;
    std::uint32_t GetApplicationId() const { return 12; }
    Ck4vConvMainFrame* MainFrame() const { return mainFrame_.get(); }
    // The main frame's mark that no player control could be made.
    bool PlayerMissing() const;

    // File prompts. Open: projects and object files. Project: the save prompt of a scene,
    // which keeps everything it was dressed with only as a project. Object: the object files
    // the engine reads. Nothing when the user cancelled.
    std::optional<std::filesystem::path> PromptOpenFileName(std::uint32_t titleId);
    std::optional<std::filesystem::path> PromptProjectFileName(const std::filesystem::path& initial,
                                                               std::uint32_t titleId);
    std::optional<std::filesystem::path> PromptObjectFileName(std::uint32_t titleId);

    // Opens a file or address with the desktop's program for it.
    void OpenWithShell(const std::string& text);

    bool NewDocumentAtStart() const override { return false; }

  protected:
    void OnFileNew() override {}
    void OnFileOpen() override;

  private:
    void OnFileImportObject(bool withOption);
    void KeepProfileInUserFolder();
    void SetUpMaterialDatabase();
    void ReleaseMaterialDatabase();

    std::unique_ptr<CConversionSettings> settings_;
    std::uint32_t antialiasing_ = 0;
    bool engineStarted_ = false;
    std::unique_ptr<database::CZDBProfileHost> databaseHost_;
    database::CZDBDatabase* materialDatabase_ = nullptr;
    database::CZDBCache* extraDatabases_ = nullptr;
    std::unique_ptr<database::CZDBEngineLoaders> materialLoaders_;
    std::unique_ptr<database::CZDBMatImportHelper> materialImporter_;
    bool openOptionFlag_ = false;
    std::unique_ptr<Ck4vConvMainFrame> mainFrame_;
};

}  // namespace converter
