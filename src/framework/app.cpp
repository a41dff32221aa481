#include "framework/app.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QHelpEvent>
#include <QMdiArea>
#include <QScreen>
#include <QToolTip>
#include <QUrl>
#include <QWhatsThis>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "database/cache.h"
#include "database/manager.h"
#include "engine_client/viewer.h"
#include "framework/dialog_container.h"
#include "framework/drag_manager.h"
#include "framework/focus_bar_grip.h"
#include "framework/hierarchy_viewer.h"
#include "framework/main_frame.h"
#include "framework/platform_services.h"
#include "framework/plugin_manager.h"
#include "framework/splash.h"
#include "framework/toolbar_manager.h"
#include "platform/base/background_thread.h"
#include "platform/base/registry.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/mdi.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace framework {

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kStrVersion = 2403;
constexpr std::uint32_t kIconApp = 128;
constexpr std::uint32_t kBehaviourDefaultBackground = 34;

// A QObject that shows tool tips for the chosen display time.
class ToolTipTimer : public QObject {
  public:
    explicit ToolTipTimer(CZFWinAppImpl& app) : app_(app) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        const int time = app_.ToolTipDisplayTime();
        if (event->type() != QEvent::ToolTip || widget == nullptr || time < 0 ||
            widget->toolTip().isEmpty()) {
            return false;
        }
        const auto* help = static_cast<QHelpEvent*>(event);
        QToolTip::showText(help->globalPos(), widget->toolTip(), widget, {}, time);
        return true;
    }

  private:
    CZFWinAppImpl& app_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------

CZFWinAppImpl::CZFWinAppImpl() {
    persistence::SetExitCleanerRegistrar(&ZFRegisterCleaner);
    // Viewers without background settings draw the default gradient when the application's
    // behaviour 34 asks for it.
    zoruvis::SetDefaultBackgroundRule(
        [] { return ZFAppHasBehaviour(kBehaviourDefaultBackground); });
    Commands().OnRange(kLanguageSystemDefault, kLanguageLast,
                       [this](ui::CommandId id) { OnLanguage(id); });
    Commands().OnUpdateRange(kLanguageSystemDefault, kLanguageLast,
                             [this](ui::CommandUI& item) { OnUpdateLanguage(item); });
}

CZFWinAppImpl::~CZFWinAppImpl() {
    dragManager_.reset();
    zoruvis::SetDefaultBackgroundRule(nullptr);
    toolTipFilter_.reset();
    SetDatabaseManager(nullptr);
    ReleaseDefaultMaterials();
    pluginManager_.reset();
    if (restartPending_) {
        Restart();
    }
}

CZFWinAppImpl* CZFWinAppImpl::Current() {
    return dynamic_cast<CZFWinAppImpl*>(ui::Application::Current());
}

CZFWinAppImpl* ZFGetApp() {
    return CZFWinAppImpl::Current();
}

void ZFRegisterCleaner(IPreAppExitCleaner* cleaner) {
    if (CZFWinAppImpl* app = ZFGetApp(); app != nullptr && cleaner != nullptr) {
        app->RegisterExitCleaner(cleaner);
    }
}

// ---------------------------------------------------------------------------------------------
// Start-up and shut-down

std::string CZFWinAppImpl::PluginApplicationName() {
    // The class name as the compiler records it, without namespaces.
    std::string name = typeid(*this).name();
    std::size_t digits = 0;
    std::string plain;
    // Itanium names: "N" then length-prefixed parts, or one length-prefixed part.
    for (std::size_t i = 0; i < name.size();) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) {
            ++i;
            continue;
        }
        digits = 0;
        while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i]))) {
            digits = digits * 10 + static_cast<std::size_t>(name[i] - '0');
            ++i;
        }
        plain = name.substr(i, digits);
        i += digits;
    }
    if (plain.empty() || plain == "CZFWinAppImpl") {
        plain = "CZFWinApp";
    }
    if (plain.front() == 'C') {
        plain.erase(0, 1);
    }
    if (plain.size() >= 3 && plain.compare(plain.size() - 3, 3, "App") == 0) {
        plain.erase(plain.size() - 3);
    }
    return plain;
}

bool CZFWinAppImpl::InitInstance() {
    if (ZFAppHasBehaviour(kBehaviourToolTipsVanish)) {
        SetToolTipTiming(0);
    }
    const std::string version = ui::Resources::Get().String(kStrVersion).value_or("");
    pluginManager_ = std::make_unique<CPluginMgrImpl>(
        PluginApplicationName(), MajorVersionOf(version.empty() ? "V.0" : version),
        std::vector<base::Registry*>{&base::Registry::CurrentUser(),
                                     &CPluginMgrImpl::LocalMachine()});
    return InitFramework(SkipLanguageSelection());
}

bool CZFWinAppImpl::InitFramework(bool skipLanguage) {
    SetProfileFileName();
    if (!ContinueStartUp()) {
        return false;
    }
    if (!skipLanguage && !ScanLanguageDlls()) {
        return false;
    }
    LoadResourceDll();
    ShowSplash();
    SetHelpFileName();
    RecentFiles().Load([this](const std::string& key) -> std::optional<std::string> {
        return profile_.GetString("Recent File List", key);
    });
    InstallFocusBarGripsHook();
    SetToolTipTiming(GetToolTipTiming());
    return true;
}

void CZFWinAppImpl::InstallFocusBarGripsHook() {
    if (!gripsHook_ && qApp != nullptr) {
        gripsHook_ = std::make_unique<CZFFocusBarGripsHook>();
        qApp->installEventFilter(gripsHook_.get());
    }
}

void CZFWinAppImpl::ShowSplash() {
    if (!WantsSplash()) {
        return;
    }
    splash_ = std::make_unique<CZFSplashDisplay>(nullptr, false);
    if (!splash_->HasImage()) {
        splash_.reset();
    }
}

void CZFWinAppImpl::CloseSplash(ui::Window* mainWindow) {
    if (!splash_) {
        return;
    }
    if (mainWindow != nullptr) {
        splash_->Finish(mainWindow);
    }
    splash_.reset();
}

int CZFWinAppImpl::ExitInstance() {
    PluginBroadcast(kPluginExit, reinterpret_cast<std::intptr_t>(this));
    // A cleaner may unregister others while it runs: go by index over a copy.
    const std::vector<IPreAppExitCleaner*> cleaners = exitCleaners_;
    for (IPreAppExitCleaner* cleaner : cleaners) {
        cleaner->CleanUpBeforeExit();
    }
    RecentFiles().Save([this](const std::string& key, const std::string& value) {
        profile_.SetString("Recent File List", key, value);
    });
    ReleaseDefaultMaterials();
    SetDatabaseManager(nullptr);
    evaluator_.reset();
    FreeImageResourceCache();
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Profile

std::string CZFWinAppImpl::GetProfileString(std::string_view section, std::string_view key,
                                            std::string_view fallback) {
    return profile_.GetString(section, key, fallback);
}

int CZFWinAppImpl::GetProfileInt(std::string_view section, std::string_view key, int fallback) {
    return profile_.GetInt(section, key, fallback);
}

bool CZFWinAppImpl::WriteProfileString(std::string_view section, std::string_view key,
                                       std::string_view value) {
    return profile_.SetString(section, key, value);
}

bool CZFWinAppImpl::WriteProfileInt(std::string_view section, std::string_view key, int value) {
    return profile_.SetInt(section, key, value);
}

// ---------------------------------------------------------------------------------------------
// Queries

bool ZFIsFeatureAvailable(std::uint32_t id) {
    CZFWinAppImpl* app = ZFGetApp();
    return app != nullptr && app->IsFeatureAvailable(id);
}

bool ZFAppHasBehaviour(std::uint32_t id) {
    CZFWinAppImpl* app = ZFGetApp();
    return app != nullptr && app->HasBehaviour(id);
}

std::unique_ptr<QImage> ZFLoadResourceImage(std::uint32_t id) {
    CZFWinAppImpl* app = ZFGetApp();
    return app != nullptr ? app->LoadResourceImage(id) : nullptr;
}

const QImage* ZFLoadResourceImageAlt(std::uint32_t id) {
    CZFWinAppImpl* app = ZFGetApp();
    return app != nullptr ? app->LoadResourceImageAlt(id) : nullptr;
}

std::unique_ptr<CZFDialogContainer> CZFWinAppImpl::CreateDialogContainer() {
    return std::make_unique<CZFDialogContainer>(false);
}

std::unique_ptr<CZFTextureFileDialog> CZFWinAppImpl::CreateTextureFileDialog(
    bool open, const std::string& defaultExtension, const std::filesystem::path& fileName,
    const std::string& filter, ui::Window* parent) {
    return std::make_unique<CZFTextureFileDialog>(open, defaultExtension, fileName, filter, parent);
}

std::unique_ptr<CZFTextureFileDialog> ZFCreateTextureFileDialog(
    bool open, const std::string& defaultExtension, const std::filesystem::path& fileName,
    const std::string& filter, ui::Window* parent) {
    CZFWinAppImpl* app = ZFGetApp();
    return app != nullptr
               ? app->CreateTextureFileDialog(open, defaultExtension, fileName, filter, parent)
               : nullptr;
}

bool ZFAppHasBehaviourCached84() {
    static const bool answer = ZFAppHasBehaviour(kBehaviourEasyModeTitles);
    return answer;
}

bool ZFAppHasBehaviourCached14() {
    // What behaviour 14 switches is the material pick button's; the framework only asks.
    static const bool answer = ZFAppHasBehaviour(14);
    return answer;
}

bool ZFIsFeatureAvailableCached289() {
    static const bool answer = ZFIsFeatureAvailable(kFeatureEngineGlobalOption);
    return answer;
}

bool ZFIsFeatureAvailableCached318() {
    static const bool answer = ZFIsFeatureAvailable(kFeatureNoToolbarFile);
    return answer;
}

bool ZFIsFeatureAvailableCached231() {
    static const bool answer = ZFIsFeatureAvailable(kFeatureEasyMode);
    return answer;
}

bool ZFHideUnavailableCommand(bool available, ui::CommandUI& item) {
    if (available) {
        return true;
    }
    item.Enable(false);
    item.SetCheck(ui::CommandUI::kHideCheck);
    if (item.menu != nullptr && item.index >= 0 && item.index < item.menu->Count() &&
        item.menu->Item(item.index).kind == ui::MenuItem::Kind::Command) {
        item.menu->Remove(item.index);
        item.menu = nullptr;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Expressions

std::unique_ptr<CListFrameWithTBs> CZFWinAppImpl::CreateListFrameWithToolBars(
    bool largeThumbnails, bool singleSelection, std::uint32_t frameWord) {
    return std::make_unique<CListFrameWithTBs>(largeThumbnails, singleSelection, frameWord);
}

CZFDragManager& CZFWinAppImpl::GetDragManager() {
    if (!dragManager_) {
        dragManager_ = std::make_unique<CZFDragManager>();
    }
    return *dragManager_;
}

std::shared_ptr<CABScopeImpl> CZFWinAppImpl::GetExpressionEvaluator() {
    if (!evaluator_) {
        evaluator_ = CABScopeImpl::CreateRootScope();
        RegisterExpressionFunctions(*evaluator_);
    }
    return evaluator_;
}

void CZFWinAppImpl::RegisterExpressionFunctions(CABScopeImpl& scope) {
    constexpr double kPi = 3.141592653589793;
    // The factor of "DEG" as it has always been, single-precision close to pi / 180.
    constexpr double kDegFactor = 0.01745329238474369;
    scope.DefineConstant("PI", kPi);
    struct Function {
        const char* name;
        double (*apply)(double);
    };
    static constexpr Function kFunctions[] = {
        {"SQRT", [](double x) { return std::sqrt(x); }},
        {"TAN", [](double x) { return std::tan(x * kPi / 180.0); }},
        {"COS", [](double x) { return std::cos(x * kPi / 180.0); }},
        {"SIN", [](double x) { return std::sin(x * kPi / 180.0); }},
        {"ATAN", [](double x) { return std::atan(x) * 180.0 / kPi; }},
        {"ACOS", [](double x) { return std::acos(x) * 180.0 / kPi; }},
        {"ASIN", [](double x) { return std::asin(x) * 180.0 / kPi; }},
        // "RAD" and "DEG" keep what they have always computed, though the names read the
        // other way round: stored expressions rely on it.
        {"RAD", [](double x) { return x * 180.0 / kPi; }},
        {"DEG", [](double x) { return x * kDegFactor; }},
    };
    for (const Function& f : kFunctions) {
        scope.RegisterFunction(
            f.name, [apply = f.apply](double x) -> std::optional<double> { return apply(x); });
    }
}

// ---------------------------------------------------------------------------------------------
// Database manager

void CZFWinAppImpl::SetDatabaseManager(database::CZDBManager* manager) {
    if (manager != nullptr) {
        manager->AddRef();
    }
    if (databaseManager_ != nullptr) {
        databaseManager_->Release();
    }
    databaseManager_ = manager;
    if (manager == nullptr) {
        return;
    }
    manager->SetLanguage(GetCurrentLanguageId());
    if (ZFAppHasBehaviour(kBehaviourRenumberDatabaseIds)) {
        manager->EnableIdRenumbering();
    }
    if (UsesDirectoryDatabasePaths()) {
        manager->EnableDirectoryPaths();
    }
}

bool CZFWinAppImpl::IsProtectedReference(const char* text) {
    if (text == nullptr) {
        return false;
    }
    if (std::string_view(text).substr(0, 2) != "*0") {
        return true;
    }
    if (databaseManager_ == nullptr) {
        return false;
    }
    database::CZDBCache* cache = databaseManager_->GetCache();
    if (cache == nullptr) {
        return false;
    }
    database::HierObjInfoItem item;
    bool isProtected = true;
    if (cache->ParseObjectReference(text, item)) {
        isProtected = item.DBID == 0 || !cache->IsWritableItem(item.Id());
    }
    cache->Release();
    return isProtected;
}

// ---------------------------------------------------------------------------------------------
// Resources

QIcon CZFWinAppImpl::LoadAppIcon() {
    return ui::Resources::Get().Icon(kIconApp);
}

std::unique_ptr<QImage> CZFWinAppImpl::LoadResourceImage(std::uint32_t id) {
    return ZFLoadImageResource(id, resourceModule_);
}

const QImage* CZFWinAppImpl::LoadResourceImageAlt(std::uint32_t id) {
    return ZFLoadImageResourceShared(id, resourceModule_);
}

std::optional<base::FoundResource> CZFWinAppImpl::FindAppResource(std::uint32_t id,
                                                                  std::string_view type) {
    std::vector<const base::ResourceModule*> order{resourceModule_};
    for (const std::string& name : base::ResourceModuleNames()) {
        order.push_back(base::FindResourceModule(name));
    }
    return base::FindResource(order, type, id);
}

bool CZFWinAppImpl::UseDropShadows() {
    // The window system has no cursor-shadow setting, which reads as switched off.
    return false;
}

std::optional<QCursor> CZFWinAppImpl::LoadAppCursor(std::uint32_t id) {
    if (lastCursor_ && lastCursor_->first == id) {
        return lastCursor_->second;
    }
    if (auto it = cursorCache_.find(id); it != cursorCache_.end()) {
        return it->second;
    }
    std::vector<std::uint32_t> tries{id};
    if (!UseDropShadows()) {
        tries.insert(tries.begin(), id + 1);
    }
    for (std::uint32_t tryId : tries) {
        const QImage* image = LoadResourceImageAlt(tryId);
        if (image == nullptr) {
            continue;
        }
        QCursor cursor(QPixmap::fromImage(*image));
        cursorCache_[id & ~1u] = cursor;
        lastCursor_.emplace(id, cursor);
        return cursor;
    }
    return std::nullopt;
}

void CZFWinAppImpl::SetCursorCacheEntry(std::uint32_t id, const QCursor& cursor) {
    cursorCache_[id] = cursor;
}

// ---------------------------------------------------------------------------------------------
// Settings

int CZFWinAppImpl::GetToolTipTiming() {
    if (toolTipTiming_ < 0) {
        toolTipTiming_ = GetProfileInt("Global", "ToolTipTiming", 1);
    }
    return toolTipTiming_;
}

void CZFWinAppImpl::SetToolTipTiming(int timing) {
    if (timing != GetToolTipTiming()) {
        WriteProfileInt("Global", "ToolTipTiming", timing);
    }
    toolTipTiming_ = timing;
    ApplyToolTipTiming();
}

int CZFWinAppImpl::ToolTipDisplayTime() const {
    switch (toolTipTiming_) {
        case 0:
            return 25;
        case 2:
            return 90000;
        default:
            return -1;
    }
}

void CZFWinAppImpl::ApplyToolTipTiming() {
    if (toolTipFilter_ == nullptr && qApp != nullptr) {
        toolTipFilter_ = std::make_unique<ToolTipTimer>(*this);
        qApp->installEventFilter(toolTipFilter_.get());
    }
}

bool CZFWinAppImpl::GetEasyMode() {
    if (!IsFeatureAvailable(kFeatureEasyMode)) {
        return false;
    }
    if (easyMode_ < 0) {
        easyMode_ = GetProfileInt("EasyMode", "UseEasyMode", 1);
    }
    return easyMode_ == 1;
}

namespace {

// The child frames take the new mode's titles. A maximised active child is maximised again
// after its siblings are cascaded, so that it fills the area that the new bars leave.
void RetitleChildFrames(CZFMainFrame& main) {
    for (ui::ChildFrame* child : main.ChildFrames()) {
        child->OnUpdateFrameTitle();
    }
    ui::ChildFrame* active = main.ActiveChild();
    if (active != nullptr && active->IsMaximized() && main.MdiArea() != nullptr) {
        main.MdiArea()->cascadeSubWindows();
        active->Maximize(true);
    }
}

}  // namespace

void CZFWinAppImpl::SetEasyMode(bool on) {
    if (!IsFeatureAvailable(kFeatureEasyMode)) {
        return;
    }
    auto* main = dynamic_cast<CZFMainFrame*>(MainWindow());
    if (main != nullptr) {
        main->SetEasyModeBars(on);
    }
    easyMode_ = on ? 1 : 0;
    WriteProfileInt("EasyMode", "UseEasyMode", easyMode_);
    // Each mode keeps its own configuration file: the bars, the selector's bands and the menus
    // take the new mode's.
    if (main != nullptr && main->UsesToolBarManager()) {
        main->LoadBarConfiguration(ZFGetToolBarManager().GetConfigFilePath());
    }
    if (main != nullptr && ZFIsFeatureAvailableCached231() && ZFAppHasBehaviourCached84()) {
        RetitleChildFrames(*main);
    }
    if (main != nullptr) {
        main->OnEasyModeChanged(on);
    }
}

bool CZFWinAppImpl::SaveWindowPlacement(const WindowPlacement& p) {
    // Signed coordinates are written as unsigned numbers, as stored placements always were.
    const auto u = [](std::int32_t v) { return static_cast<unsigned>(v); };
    char text[160];
    std::snprintf(text, sizeof text, "%u; %u; %u; %u; %u; %u; %u; %u; %u; %u", p.flags,
                  p.showCommand, u(p.minX), u(p.minY), u(p.maxX), u(p.maxY), u(p.left), u(p.top),
                  u(p.right), u(p.bottom));
    return WriteProfileString("lastWindowPos", "Main", text);
}

bool CZFWinAppImpl::LoadWindowPlacement(WindowPlacement& p) {
    const std::string text = GetProfileString("lastWindowPos", "Main");
    if (text.empty()) {
        return false;
    }
    p = WindowPlacement{};
    std::uint32_t values[10] = {};
    const char* at = text.c_str();
    for (int i = 0; i < 10; ++i) {
        char* end = nullptr;
        while (*at == ' ' || *at == '\t') {
            ++at;
        }
        // Read as a wide number and wrapped to 32 bits, so that "%u" of a negative value
        // reads back as that value.
        const unsigned long long value = std::strtoull(at, &end, 10);
        if (end == at) {
            return false;
        }
        values[i] = static_cast<std::uint32_t>(value);
        at = end;
        if (i < 9) {
            while (*at == ' ') {
                ++at;
            }
            if (*at != ';') {
                return false;
            }
            ++at;
        }
    }
    const auto s = [](std::uint32_t v) { return static_cast<std::int32_t>(v); };
    p.flags = values[0];
    p.showCommand = values[1];
    p.minX = s(values[2]);
    p.minY = s(values[3]);
    p.maxX = s(values[4]);
    p.maxY = s(values[5]);
    p.left = s(values[6]);
    p.top = s(values[7]);
    p.right = s(values[8]);
    p.bottom = s(values[9]);
    return true;
}

void CZFWinAppImpl::RestoreMainWindowPlacement() {
    ui::FrameWindow* main = MainWindow();
    if (main == nullptr || !main->Exists()) {
        return;
    }
    WindowPlacement p;
    if (!LoadWindowPlacement(p)) {
        main->widget()->showMaximized();
    } else {
        ui::WindowPlacement placement;
        placement.state = p.showCommand == kShowMaximized   ? ui::WindowPlacement::kMaximized
                          : p.showCommand == kShowMinimized ? ui::WindowPlacement::kMinimized
                                                            : ui::WindowPlacement::kNormal;
        placement.normal = {p.left, p.top, p.right, p.bottom};
        ui::SetWindowPlacement(*main, placement);
    }
    if (auto* frame = dynamic_cast<CZFMainFrame*>(main)) {
        ZFGetToolBarManager().RestoreLayout(*frame);
    }
}

// ---------------------------------------------------------------------------------------------
// Exit cleaners and plug-ins

void CZFWinAppImpl::RegisterExitCleaner(IPreAppExitCleaner* cleaner) {
    exitCleaners_.push_back(cleaner);
}

void CZFWinAppImpl::UnregisterExitCleaner(IPreAppExitCleaner* cleaner) {
    auto it = std::find(exitCleaners_.begin(), exitCleaners_.end(), cleaner);
    if (it != exitCleaners_.end()) {
        exitCleaners_.erase(it);
    }
}

bool CZFWinAppImpl::PluginBroadcast(std::uint32_t code, std::intptr_t argument) {
    return pluginManager_ != nullptr && pluginManager_->Broadcast(code, argument);
}

// ---------------------------------------------------------------------------------------------
// Help

void CZFWinAppImpl::WinHelp(std::uint32_t data, std::uint32_t command) {
    std::uint32_t context = data & 0xFFFF;
    if (ZFAppHasBehaviour(kBehaviourHelpOpensIndex)) {
        command = 3;
        context = 0;
    }
    switch (command) {
        case 1:
            qDebug("Calling HtmlHelp for context %u (0x%x)", context, context);
            if (!HandleHelpContext(context)) {
                DisplayHelp({kHelpContext, context});
            }
            break;
        case 3:
            DisplayHelp({kHelpIndex, 0});
            break;
        case 11:
            DisplayHelp({kHelpContents, 0});
            break;
        default:
            qDebug("WinApp->WinHelp called with unknown command: %d", static_cast<int>(command));
            break;
    }
}

void CZFWinAppImpl::DisplayHelp(const HelpRequest& request) {
    std::error_code error;
    if (helpFile_.empty() || !fs::exists(helpFile_, error)) {
        return;
    }
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(helpFile_.string()));
    if (request.command == kHelpContext) {
        url.setFragment(QString::number(request.context));
    }
    base::WithoutBackgroundWork([&] { QDesktopServices::openUrl(url); });
}

bool CZFWinAppImpl::ShowHelpPopup(ui::Window* window, std::uint32_t stringId, int x, int y) {
    const auto text = ui::Resources::Get().String(stringId);
    if (!text) {
        return false;
    }
    const std::string first = text->substr(0, text->find('\n'));
    QWhatsThis::showText(QPoint(x, y), QString::fromStdString(first),
                         window != nullptr ? window->widget() : nullptr);
    return true;
}

void CZFWinAppImpl::ReportStartUpError(const std::string& text) {
    ui::MessageBox(nullptr, text, ui::kMbOk | ui::kMbIconWarning);
}

}  // namespace framework
