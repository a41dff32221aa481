#pragma once
// The framework's application object. The program's application class derives from
// CZFWinAppImpl, calls InitInstance first in its own start-up and ExitInstance in its shut-down.
// It starts and stops the framework's process-wide services (profile, language and resource
// packs, splash, plug-ins) and answers the application-wide questions the rest of the program
// asks, mostly through the free ZF... functions below, which answer an empty value while there
// is no framework application object.
//
// Capability and behaviour queries are tables of the application: the framework asks
//   capability 105, 229   IsFeature105Available, IsFeature229Available
//   capability 164        views made by child frames get their layout cookie
//   capability 231        easy mode exists (and easy child-frame titles)
//   capability 289        the main frame switches the engine's global option on
//   capability 333        the splash may come from "splash.jpg" beside the program
//   behaviour 4           tool-tip timing 0 at start
//   behaviour 11          the splash shows no version text
//   behaviour 13          the database manager renumbers duplicate database ids
//   behaviour 84          easy-mode titles in child frames
//   behaviour 90          help requests open the help index

#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QObject>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine_client/handles.h"
#include "framework/expression.h"
#include "framework/file_dialogs.h"
#include "persistence/exit_cleaners.h"
#include "platform/base/profile.h"
#include "platform/base/resources.h"
#include "platform/ui/application.h"

namespace database {
class CZDBManager;
}

namespace ui {
class Menu;
class Window;
struct CommandUI;
}  // namespace ui

namespace framework {

class CPluginMgr;
class CZFDragManager;
class CListFrameWithTBs;
class CZFSplashDisplay;
class CZFMainFrame;
class CZFDialogContainer;

// Objects torn down before the application exits, in the order they registered.
using IPreAppExitCleaner = persistence::IPreAppExitCleaner;

// A window's placement as the profile keeps it; coordinates are global.
struct WindowPlacement {
    std::uint32_t length = 44;
    std::uint32_t flags = 0;
    std::uint32_t showCommand = 0;  // 1 normal, 2 minimised, 3 maximised
    std::int32_t minX = 0, minY = 0;
    std::int32_t maxX = 0, maxY = 0;
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Show commands of a placement.
inline constexpr std::uint32_t kShowNormal = 1;
inline constexpr std::uint32_t kShowMinimized = 2;
inline constexpr std::uint32_t kShowMaximized = 3;

// The two operations the framework has no body for: the program's own texts.
class CZFWinApp : public ui::Application {
  public:
    // The company's name: it names the registry key of the program's settings.
    virtual std::string GetCompanyName() = 0;
    virtual std::string GetProductText() = 0;
};

class CZFWinAppImpl : public CZFWinApp {
  public:
    // The command range of the language menu: the system default, then one per language pack.
    static constexpr ui::CommandId kLanguageSystemDefault = 27100;
    static constexpr ui::CommandId kLanguageFirst = 27101;
    static constexpr ui::CommandId kLanguageLast = 27151;

    CZFWinAppImpl();
    ~CZFWinAppImpl() override;

    // The framework application object, or null when the application is of another kind.
    static CZFWinAppImpl* Current();

    // Start-up: creates the plug-in manager, then InitFramework. Answers false when the
    // program must not go on (no usable language pack, say); the reason was shown.
    virtual bool InitInstance();
    // Shut-down, in this order: plug-ins hear of the exit (broadcast 1), the exit cleaners
    // run, the database manager and the evaluator are released, the image cache is freed.
    virtual int ExitInstance();
    // The steps of start-up after the plug-ins; skipLanguage leaves the language packs alone.
    virtual bool InitFramework(bool skipLanguage);

    // --- The program's files and folders.
    // The program file; the base name and the program folder derive from it.
    virtual std::filesystem::path GetExecutablePath();
    // The program file's name without folder and extension.
    virtual std::string GetModuleBaseName();
    std::filesystem::path GetModuleFolder();
    // The user's folder of the kind (kFolderAppData, kFolderLocalAppData), then the company's
    // and the product's folder (strings by id; the base name without a product string). Empty
    // when the folder does not exist; nothing is created.
    virtual std::filesystem::path GetUserDataFolder(int folderId, std::uint32_t companyStringId,
                                                    std::uint32_t productStringId);
    std::filesystem::path GetAppDataFolder(std::uint32_t companyStringId,
                                           std::uint32_t productStringId);
    static constexpr int kFolderAppData = 26;
    static constexpr int kFolderLocalAppData = 28;
    // A file per language beside the program: "<base><language>.<extension>".
    std::filesystem::path GetLocalizedFileName(std::string_view extension);
    std::filesystem::path GetLocalizedFileNameEx(std::string_view baseName,
                                                 std::string_view extension);

    // --- Profile.
    const std::filesystem::path& ProfileFileName() const { return profile_.path(); }
    const std::filesystem::path& HelpFilePath() const { return helpFile_; }
    base::Profile& Profile() { return profile_; }
    std::string GetProfileString(std::string_view section, std::string_view key,
                                 std::string_view fallback = {});
    int GetProfileInt(std::string_view section, std::string_view key, int fallback);
    bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value);
    bool WriteProfileInt(std::string_view section, std::string_view key, int value);
    void SetProfileFileName();
    void SetHelpFileName();

    // --- Languages.
    // The language ids of the packs found beside the program, in the order they were found.
    const std::vector<std::uint16_t>& Languages() const { return languages_; }
    int CurrentLanguageIndex() const { return languageIndex_; }
    bool LanguageFromSystemDefault() const { return languageFromSystemDefault_; }
    std::uint16_t GetCurrentLanguageId();
    // The user's language as a language id: 1033 for the C locale.
    virtual std::uint16_t UserDefaultLanguageId();
    // Finds the language packs, chooses one and puts it in front of the program's resources.
    virtual bool ScanLanguageDlls();
    // Puts the resource pack ("<base>Res.DLL") in front of the program's resources.
    virtual void LoadResourceDll();
    const base::ResourceModule* ResourceModule() const { return resourceModule_; }
    bool BuildLanguageMenu(ui::Menu& menu, bool addDefault);
    void OnLanguage(ui::CommandId id);
    void OnUpdateLanguage(ui::CommandUI& item);
    bool RestartPending() const { return restartPending_; }
    // The program's title from the chosen language pack, else the program file's name.
    const std::string& AppTitle() const { return appTitle_; }

    // --- Hooks the application overrides.
    virtual bool IsSplashSuppressed() { return false; }
    bool WantsSplash() { return !IsSplashSuppressed(); }
    virtual bool ContinueStartUp() { return true; }
    virtual bool SkipLanguageSelection() { return false; }
    virtual bool AbortAfterLanguage() { return false; }
    virtual bool UsesDirectoryDatabasePaths() { return false; }
    virtual bool HandleHelpContext(std::uint32_t context) {
        (void)context;
        return false;
    }
    virtual std::uint32_t TranslateArgument(std::uint32_t value) { return value; }
    virtual bool IsFeatureAvailable(std::uint32_t id) {
        (void)id;
        return false;
    }
    virtual bool HasBehaviour(std::uint32_t id) { return id == 2; }
    // The texture prompt of the application (with its preview).
    virtual std::unique_ptr<CZFTextureFileDialog> CreateTextureFileDialog(
        bool open, const std::string& defaultExtension, const std::filesystem::path& fileName,
        const std::string& filter, ui::Window* parent);
    // A dialog container in caption mode, for windows that stack dialogs.
    virtual std::unique_ptr<CZFDialogContainer> CreateDialogContainer();
    // The list frame of hierarchy viewers (thumbnail size, single selection, frame word).
    virtual std::unique_ptr<CListFrameWithTBs> CreateListFrameWithToolBars(bool largeThumbnails,
                                                                           bool singleSelection,
                                                                           std::uint32_t frameWord);
    // Lets the application hide or replace nodes of hierarchy listings; the node itself here.
    virtual void* FilterHierarchyNode(void* node, std::intptr_t a, std::intptr_t b) {
        (void)a;
        (void)b;
        return node;
    }
    bool IsFeature105Available() { return IsFeatureAvailable(105); }
    bool IsFeature229Available() { return IsFeatureAvailable(229); }

    // --- Expressions: every call hands out a reference to the one evaluator.
    std::shared_ptr<CABScopeImpl> GetExpressionEvaluator();
    // The in-process drag manager, made on first use.
    CZFDragManager& GetDragManager();
    // PI and the functions SQRT, TAN, COS, SIN (degrees), ATAN, ACOS, ASIN (into degrees),
    // RAD and DEG.
    virtual void RegisterExpressionFunctions(CABScopeImpl& scope);

    // --- Database manager: the application holds one reference.
    void SetDatabaseManager(database::CZDBManager* manager);
    database::CZDBManager* GetDatabaseManager() const { return databaseManager_; }
    // Whether an object reference text names something the user may not change: true for text
    // that is not an object reference ("*0;..."), false for none at all or without databases.
    bool IsProtectedReference(const char* text);

    // --- Resources.
    QIcon LoadAppIcon();
    // The image in the resource pack, else in the program's resources: a copy of the caller's,
    // and the shared cached image (the cache keeps it).
    std::unique_ptr<QImage> LoadResourceImage(std::uint32_t id);
    const QImage* LoadResourceImageAlt(std::uint32_t id);
    // A resource blob by type and id: the resource pack first, then the program's modules.
    std::optional<base::FoundResource> FindAppResource(std::uint32_t id, std::string_view type);
    // Cursors come in pairs: an even id with a drop shadow, the next odd id without one.
    std::optional<QCursor> LoadAppCursor(std::uint32_t id);
    bool UseDropShadows();
    void SetCursorCacheEntry(std::uint32_t id, const QCursor& cursor);

    // --- Materials and models named by string resources, and the default materials.
    // Whether string resources may name material and model files at all.
    virtual bool AllowsResourceContent() { return true; }
    // Whether loaded resource materials are kept, failures too, until ClearLookupCache.
    virtual bool CachesResourceMaterials() { return false; }
    // Whether string id + 200 names a material to try before the one of the id.
    virtual bool CachesAlternativeMaterials() { return false; }
    // Whether string id + 50 names a model to try before the one of the id.
    virtual bool UsesAlternativeModels() { return false; }
    void ClearLookupCache();
    bool HasLookupCache() const { return materialCache_ != nullptr; }
    // The material file that the string names (after TranslateArgument), loaded while the
    // databases' cache is held so that database references in it resolve. On success `material`
    // holds a new reference to it.
    virtual bool LoadMaterialResource(std::uint32_t stringId,
                                      zoruvis::zvhMaterialWrapper& material);
    bool GetResourceMaterial(std::uint32_t stringId, zoruvis::zvhMaterialWrapper& material);
    virtual bool LoadModelResource(std::uint32_t stringId, zoruvis::zvhModelWrapper& model);
    bool GetResourceModel(std::uint32_t stringId, zoruvis::zvhModelWrapper& model);
    // Made on first use; empty while the engine cannot make materials.
    Material_* GetDefaultGreyMaterial();
    Material_* GetTranslucentWhiteMaterial();
    Material_* GetRedMaterial();

    // --- Settings.
    // "Global"/"ToolTipTiming": 0 tips vanish at once, 1 the default, 2 they stay 90 s.
    int GetToolTipTiming();
    void SetToolTipTiming(int timing);
    void ApplyToolTipTiming();
    // The display time of tool tips for the current timing, in ms; -1 the default.
    int ToolTipDisplayTime() const;
    // Capability 231 only: "EasyMode"/"UseEasyMode".
    bool GetEasyMode();
    void SetEasyMode(bool on);

    // "lastWindowPos"/"Main": ten numbers written "%u" and joined by "; ".
    bool SaveWindowPlacement(const WindowPlacement& placement);
    bool LoadWindowPlacement(WindowPlacement& placement);
    // The stored placement, or maximised when there is none.
    void RestoreMainWindowPlacement();

    // --- Exit cleaners, called in registration order (once per registration).
    void RegisterExitCleaner(IPreAppExitCleaner* cleaner);
    void UnregisterExitCleaner(IPreAppExitCleaner* cleaner);
    std::size_t ExitCleanerCount() const { return exitCleaners_.size(); }
    bool HasExitCleaner(const IPreAppExitCleaner* cleaner) const {
        return std::find(exitCleaners_.begin(), exitCleaners_.end(), cleaner) !=
               exitCleaners_.end();
    }

    // Keeps the focus-bar grips beside their dialogs; start-up installs it (once).
    void InstallFocusBarGripsHook();

    // --- Plug-ins.
    // Hands every plug-in the code and argument; true when one of them answered.
    virtual bool PluginBroadcast(std::uint32_t code, std::intptr_t argument);
    // The toolbar that takes the add-on buttons and the smallest placement it admits; false
    // when the application has none (the framework's own answer).
    virtual bool GetAddOnToolbar(std::uint32_t& toolbarId, std::uint32_t& smallestPlacement) {
        (void)toolbarId;
        (void)smallestPlacement;
        return false;
    }
    CPluginMgr* PluginManager() const { return pluginManager_.get(); }
    // The name plug-ins are registered under: the application class's name without a leading
    // "C" and a trailing "App".
    virtual std::string PluginApplicationName();

    // --- Splash.
    CZFSplashDisplay* Splash() const { return splash_.get(); }
    // Finishes the splash (with the main window: shown together, acknowledged when required),
    // then destroys it.
    void CloseSplash(ui::Window* mainWindow);

    // --- Help. Command 1 (context), 3 (index), 11 (contents); behaviour 90 turns every request
    // into the index.
    void WinHelp(std::uint32_t data, std::uint32_t command) override;
    // A short help text (the first line of the string) at a global point; false without one.
    virtual bool ShowHelpPopup(ui::Window* window, std::uint32_t stringId, int x, int y);
    struct HelpRequest {
        std::uint32_t command = 0;  // 1 context, 2 index, 3 contents
        std::uint32_t context = 0;
    };
    static constexpr std::uint32_t kHelpContext = 1;
    static constexpr std::uint32_t kHelpIndex = 2;
    static constexpr std::uint32_t kHelpContents = 3;
    // The help viewer: opens the help file through the desktop. Tests replace it.
    virtual void DisplayHelp(const HelpRequest& request);

  protected:
    // Shows a message box for the framework's start-up errors.
    virtual void ReportStartUpError(const std::string& text);
    // Starts the program again with the arguments it was started with; the destructor does
    // it when a language change asked for it.
    void Restart();
    void SetRestartPending(bool pending) { restartPending_ = pending; }
    // Ends the program's main loop.
    virtual void RequestQuit();

  private:
    enum class Sibling { Missing, File, Shortcut };
    Sibling ResolveSiblingFile(std::filesystem::path& path);
    std::filesystem::path MakeModuleSiblingPath(std::string_view extension, bool useLanguage);
    bool LoadLanguageModule(std::uint16_t language);
    void ShowSplash();
    void InstallToolTipTiming();
    void ReleaseDefaultMaterials();
    Material_* DefaultMaterial(zoruvis::zvhMaterialWrapper& slot, float r, float g, float b,
                               float a);

    std::unique_ptr<CZFSplashDisplay> splash_;
    std::unique_ptr<CPluginMgr> pluginManager_;
    std::unique_ptr<CZFDragManager> dragManager_;
    int languageIndex_ = -1;
    bool languageFromSystemDefault_ = false;
    std::vector<std::uint16_t> languages_;
    std::map<std::uint32_t, QCursor> cursorCache_;
    std::optional<std::pair<std::uint32_t, QCursor>> lastCursor_;
    int easyMode_ = -1;
    std::shared_ptr<CABScopeImpl> evaluator_;
    database::CZDBManager* databaseManager_ = nullptr;
    const base::ResourceModule* resourceModule_ = nullptr;
    std::string resourcePackRoot_;
    bool restartPending_ = false;
    std::vector<IPreAppExitCleaner*> exitCleaners_;
    int toolTipTiming_ = -1;
    // Watches the whole application for tool tips while this object lives.
    std::unique_ptr<QObject> toolTipFilter_;
    std::unique_ptr<QObject> gripsHook_;
    zoruvis::zvhMaterialWrapper greyMaterial_;
    zoruvis::zvhMaterialWrapper translucentWhiteMaterial_;
    zoruvis::zvhMaterialWrapper redMaterial_;
    // Absent until resource materials are cached; an empty wrapper records a failed load.
    std::unique_ptr<std::map<std::uint32_t, zoruvis::zvhMaterialWrapper>> materialCache_;
    base::Profile profile_;
    std::filesystem::path helpFile_;
    std::string appTitle_;
};

// --- Free queries: the framework application object's answer, or the empty value.
CZFWinAppImpl* ZFGetApp();
// Appends the cleaner to the current application's exit cleaners; nothing without one. Lower
// layers reach it through the registrar the application installs (persistence/exit_cleaners.h).
void ZFRegisterCleaner(IPreAppExitCleaner* cleaner);
std::unique_ptr<CZFTextureFileDialog> ZFCreateTextureFileDialog(
    bool open, const std::string& defaultExtension, const std::filesystem::path& fileName,
    const std::string& filter, ui::Window* parent);
bool ZFIsFeatureAvailable(std::uint32_t id);
bool ZFAppHasBehaviour(std::uint32_t id);
// Capability and behaviour ids the framework asks about.
inline constexpr std::uint32_t kFeatureAddOnsFile = 132;
inline constexpr std::uint32_t kFeatureEasyMode = 231;
inline constexpr std::uint32_t kFeatureEngineGlobalOption = 289;
inline constexpr std::uint32_t kFeatureNoToolbarFile = 318;
inline constexpr std::uint32_t kBehaviourToolTipsVanish = 4;
inline constexpr std::uint32_t kBehaviourRenumberDatabaseIds = 13;
inline constexpr std::uint32_t kBehaviourEasyModeTitles = 84;
inline constexpr std::uint32_t kBehaviourHelpOpensIndex = 90;
// The application's filter of hierarchy nodes; the node unchanged without an application.
void* ZFFilterHierarchyNode(void* node, std::intptr_t a, std::intptr_t b);
std::unique_ptr<QImage> ZFLoadResourceImage(std::uint32_t id);
const QImage* ZFLoadResourceImageAlt(std::uint32_t id);
// Asked once per process.
bool ZFAppHasBehaviourCached84();
bool ZFAppHasBehaviourCached14();
bool ZFIsFeatureAvailableCached289();
bool ZFIsFeatureAvailableCached318();
bool ZFIsFeatureAvailableCached231();
// For update handlers: true when available; otherwise greys the item, marks it hidden and, for
// a plain menu item, removes it from its menu. Answers false then.
bool ZFHideUnavailableCommand(bool available, ui::CommandUI& item);

// The language the C locale and unknown locales count as.
inline constexpr std::uint16_t kDefaultLanguageId = 1033;
// The language id of a locale name ("de_DE.UTF-8", "en_GB", "C"); 0 when unknown.
std::uint16_t LanguageIdOfLocale(std::string_view locale);
// Chooses among the languages found: a stored non-zero choice that is in the list, else the
// user's language, else the first with the same primary language (the low 10 bits). Answers
// the index and whether the system's language decided; nullopt when nothing matches.
struct LanguageChoice {
    int index = -1;
    bool fromSystemDefault = false;
};
std::optional<LanguageChoice> ChooseLanguage(const std::vector<std::uint16_t>& found,
                                             std::uint16_t stored, std::uint16_t user);

}  // namespace framework
