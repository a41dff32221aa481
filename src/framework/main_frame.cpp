#include "framework/main_frame.h"

#include <QApplication>
#include <QWidget>
#include <cerrno>
#include <cstring>

#include "database/manager.h"
#include "engine/zv_api.h"
#include "framework/app.h"
#include "framework/caption_button.h"
#include "framework/child_frame.h"
#include "framework/container_bar.h"
#include "framework/dialog_container_messages.h"
#include "framework/dock_bar.h"
#include "framework/float_frame.h"
#include "framework/plugin_manager.h"
#include "framework/selector_bar.h"
#include "framework/toolbar.h"
#include "framework/toolbar_config.h"
#include "framework/toolbar_manager.h"
#include "framework/viewer_band.h"
#include "platform/base/file.h"
#include "platform/ui/dialog.h"
#include "platform/ui/document.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "platform/ui/screen.h"
#include "resources/ids.h"

namespace framework {

namespace {

constexpr std::uint32_t kStrReplaceScratchQuestion = 2424;
constexpr ui::CommandId kCmdSaveBarConfiguration = 2368;
constexpr ui::CommandId kCmdLoadBarConfiguration = 2369;
constexpr std::uint32_t kStrBarConfigurationFilter = 2408;
constexpr std::uint32_t kStrLoadBarConfigurationTitle = 2409;
constexpr std::uint32_t kStrSaveBarConfigurationTitle = 2410;
constexpr std::uint32_t kStrBarConfigurationNotRecognised = 2411;
constexpr ui::LResult kSuspendAnswer = 42;
// Child, visible, tool tips, fly-by and dynamic sizing.
constexpr std::uint32_t kToolBarWindowStyle = 0x50000034;
constexpr std::uint32_t kHelpContext = 1;
constexpr ui::CommandId kLastAddOnCommand = 1999;
// Child, visible, clip siblings and clip children.
constexpr std::uint32_t kSelectorBarStyle = 0x56000000;
constexpr int kSelectorLayoutSetting = 2;

// The prompt for a bar configuration file of the user's choice.
std::optional<std::filesystem::path> PromptForBarConfiguration(ui::Window* owner, bool open) {
    ui::FileDialogRequest request;
    request.open = open;
    request.title =
        ui::LoadString(open ? kStrLoadBarConfigurationTitle : kStrSaveBarConfigurationTitle);
    request.filter = ui::LoadString(kStrBarConfigurationFilter) + "|*.tbc||";
    request.defaultExtension = "tbc";
    request.mustExist = true;
    request.overwritePrompt = true;
    return ui::PromptForFile(owner, request);
}

void ReportBarConfigurationFailure(ui::Window* owner, std::uint32_t formatId,
                                   const std::filesystem::path& file, const std::string& why) {
    const QString text =
        QString::fromStdString(ui::LoadString(formatId))
            .arg(QString::fromStdString(file.string()), QString::fromStdString(why));
    ui::MessageBox(owner, text.toStdString(), ui::kMbOk | ui::kMbIconError);
}

// Loading resets the bars before it reads, so a file that cannot be taken over is refused
// first: the user's arrangement stays.
bool CheckBarConfiguration(ui::Window* owner, const std::filesystem::path& file) {
    base::MappedFile mapped;
    errno = 0;
    if (!mapped.Open(file)) {
        // Without an error number the path names no plain file.
        ReportBarConfigurationFailure(owner, res::str::OpenFailed, file,
                                      std::strerror(errno != 0 ? errno : EISDIR));
        return false;
    }
    const TbcFile read = ParseTbc(mapped.bytes());
    if (!read.recognised || (read.hasPlacementSection && !read.placementVersionOk)) {
        ReportBarConfigurationFailure(owner, res::str::OpenFailed, file,
                                      ui::LoadString(kStrBarConfigurationNotRecognised));
        return false;
    }
    return true;
}

}  // namespace

ui::MessageId IsMainFrameMessage() {
    return ui::RegisterMessage("zoruwareEngine_wmIS_ZF_MAINFRAME");
}

ui::MessageId SuspendGraphicsDeviceMessage() {
    return ui::RegisterMessage("wmZoruVisSuspendGraphicsDev");
}

CZFMainFrame* ZFFindMainFrame(ui::Window* window) {
    for (ui::Window* w = window; w != nullptr; w = w->Parent()) {
        if (w->Send(IsMainFrameMessage()) == 1) {
            return dynamic_cast<CZFMainFrame*>(w);
        }
    }
    return nullptr;
}

CZFMainFrame::CZFMainFrame() {
    OnMessageId(IsMainFrameMessage(), [](ui::WParam, ui::LParam) -> ui::LResult { return 1; });
    OnMessageId(SuspendGraphicsDeviceMessage(), [](ui::WParam, ui::LParam) -> ui::LResult {
        ZVResetDevices();
        return kSuspendAnswer;
    });
    Commands().On(kCmdReplaceScratch, [this] {
        CZFWinAppImpl* app = ZFGetApp();
        database::CZDBManager* manager = app != nullptr ? app->GetDatabaseManager() : nullptr;
        if (manager != nullptr &&
            ui::MessageBox(this, kStrReplaceScratchQuestion, ui::kMbYesNo | ui::kMbIconQuestion) ==
                ui::kIdYes) {
            manager->ScheduleScratchReplacement();
        }
    });
    Commands().On(kCmdSaveBarConfiguration, [this] {
        if (const auto file = PromptForBarConfiguration(this, false)) {
            errno = 0;
            if (!ZFGetToolBarManager().SaveConfigFile(*file)) {
                ReportBarConfigurationFailure(this, res::str::SaveFailed, *file,
                                              std::strerror(errno != 0 ? errno : EACCES));
            }
        }
    });
    Commands().On(kCmdLoadBarConfiguration, [this] {
        const auto file = PromptForBarConfiguration(this, true);
        if (file && CheckBarConfiguration(this, *file)) {
            LoadBarConfiguration(*file);
        }
    });
    Commands().OnRange(CZFToolBarManager::kFirstAddOnMenuCommand, kLastAddOnCommand,
                       [](ui::CommandId id) { ZFGetToolBarManager().RunAddOn(id); });
    Commands().OnUpdateRange(
        CZFToolBarManager::kFirstAddOnMenuCommand, kLastAddOnCommand,
        [](ui::CommandUI& item) { ZFGetToolBarManager().UpdateAddOnCommand(item); });
    Commands().OnUpdate(kCmdReplaceScratch, [](ui::CommandUI& item) {
        CZFWinAppImpl* app = ZFGetApp();
        database::CZDBManager* manager = app != nullptr ? app->GetDatabaseManager() : nullptr;
        item.Enable(manager != nullptr && manager->ScratchFileExists());
    });
    OnMessageId(GetExplorerDropInterfaceMessage(), [this](ui::WParam, ui::LParam) -> ui::LResult {
        return reinterpret_cast<ui::LResult>(GetSelectorContainer());
    });
    RegisterSelectorCommands();
}

CZFMainFrame::~CZFMainFrame() {
    CloseHierarchyViewers();
    selector_.Destroy();
    Destroy();
}

void CZFMainFrame::RegisterSelectorCommands() {
    Commands().OnRange(kFirstBandStyleCommand, kLastBandStyleCommand, [this](ui::CommandId id) {
        selector_.ApplyBandStyleByIndex(static_cast<int>(id - kFirstBandStyleCommand));
    });
    Commands().OnUpdateRange(
        kFirstBandStyleCommand, kLastBandStyleCommand, [this](ui::CommandUI& item) {
            const int index = static_cast<int>(item.id - kFirstBandStyleCommand);
            item.SetCheck(selector_.GetBandStyleByIndex(index) != 0 ? 1 : 0);
        });
    Commands().OnRange(kFirstFloaterCommand, kLastFloaterCommand, [this](ui::CommandId id) {
        ui::Window* dialog = selector_.GetDialog(static_cast<int>(id - kFirstFloaterCommand));
        if (auto* floater = dynamic_cast<CZFDlgContFloatFrmBase*>(dialog)) {
            floater->ShowFloater(!floater->IsVisible());
        }
    });
    Commands().OnUpdateRange(
        kFirstFloaterCommand, kLastFloaterCommand, [this](ui::CommandUI& item) {
            ui::Window* dialog =
                selector_.GetDialog(static_cast<int>(item.id - kFirstFloaterCommand));
            item.SetCheck(dialog != nullptr && dialog->IsVisible() ? 1 : 0);
        });
}

bool CZFMainFrame::OnCreate() {
    if (!ui::MdiFrame::OnCreate()) {
        return false;
    }
    if (UsesToolBarManager()) {
        ZFGetToolBarManager().SetParentWindow(this);
    }
    CreateStatusBar();
    if (CreateMainToolBars()) {
        PrepareSelectorContainer();
        if (UsesToolBarManager()) {
            selector_.RegisterUserChunks(ZFGetToolBarManager());
        }
        selector_.CreateSelectorBar(*this, kSelectorBarStyle,
                                    UsesToolBarManager() ? &ZFGetToolBarManager() : nullptr);
        selector_.SetLayoutSetting(kSelectorLayoutSetting);
        selector_.SetDisplayMode(0);
    }
    std::uint8_t option = ZFIsFeatureAvailableCached289() ? 1 : 0;
    ZVSwapGlobalOption(&option);
    CreateDockedPanes();
    if (UsesToolBarManager()) {
        ZFGetToolBarManager().LoadFrameLayout(*this);
        RestoreSelectorState(false);
    }
    OnFrameCreated();
    return true;
}

std::unique_ptr<ui::DockBar> CZFMainFrame::MakeDockBar(std::uint32_t id) {
    (void)id;
    return std::make_unique<CZFDockBar>();
}

void CZFMainFrame::EnableDefaultDocking() {
    EnableDocking(ui::kBarAlignTop);
    EnableDocking(ui::kBarAlignLeft);
    EnableDocking(ui::kBarAlignRight);
}

bool CZFMainFrame::CreateToolBar(CZFToolbar& bar, std::uint32_t index, std::uint32_t valueA,
                                 std::uint32_t valueB, std::uint32_t dockStyle,
                                 std::uint32_t extraStyle) {
    if (!bar.CreateEx(*this, 0, kToolBarWindowStyle | extraStyle, {}, kFirstBarId + index)) {
        return false;
    }
    if (!UsesToolBarManager()) {
        return true;
    }
    if (!ZFGetToolBarManager().RegisterToolBar(bar, index, valueA, valueB, dockStyle)) {
        bar.Destroy();
        return false;
    }
    return true;
}

bool CZFMainFrame::RegisterFrameMenu(std::uint32_t menuId, const std::shared_ptr<ui::Menu>& menu) {
    if (!UsesToolBarManager() || !menu) {
        return false;
    }
    CZFToolBarManager& manager = ZFGetToolBarManager();
    if (!manager.FindLayout(menuId, menu.get())) {
        manager.RegisterMenu(menuId, menu);
    }
    manager.ApplyMenuBlob();
    return true;
}

void CZFMainFrame::DestroyBars() {
    if (UsesToolBarManager()) {
        ZFGetToolBarManager().SaveConfigFileIfEnabled();
    }
    owned_.clear();
    if (UsesToolBarManager()) {
        ZFGetToolBarManager().CleanUpBeforeExit();
    }
}

ui::ControlBar* CZFMainFrame::FindControlBar(std::uint32_t id) const {
    if (id == kSelectorBarId) {
        return selector_.SelectorBar() != nullptr && selector_.SelectorBar()->Exists()
                   ? selector_.SelectorBar()
                   : nullptr;
    }
    if (id == kContainerBarId) {
        return selector_.ContainerBar() != nullptr && selector_.ContainerBar()->Exists()
                   ? selector_.ContainerBar()
                   : nullptr;
    }
    return GetControlBar(kFirstBarId + id);
}

void CZFMainFrame::ShowControlBar(std::uint32_t id, bool show) {
    if (ui::ControlBar* bar = FindControlBar(id)) {
        ui::FrameWindow::ShowControlBar(*bar, show);
    }
}

void CZFMainFrame::ToggleControlBar(std::uint32_t id) {
    ui::ControlBar* bar = FindControlBar(id);
    if (bar == nullptr) {
        return;
    }
    const bool shown = !bar->widget()->isVisibleTo(widget());
    ui::FrameWindow::ShowControlBar(*bar, shown);
    if (UsesToolBarManager()) {
        ZFGetToolBarManager().SetBarVisible(id, shown);
    }
}

void CZFMainFrame::OnUpdateControlBarMenu(ui::CommandUI& item) {
    if (item.id == kSelectorBarId) {
        item.Enable(!UsesToolBarManager() || ZFGetToolBarManager().IsSelectorBarAllowed());
    }
    if (item.id == kSelectorBarId || item.id == kContainerBarId) {
        ui::ControlBar* bar = FindControlBar(item.id);
        item.SetCheck(bar != nullptr && bar->IsVisible() ? 1 : 0);
        return;
    }
    IsControlBarVisible(item);
}

// ---------------------------------------------------------------------------------------------
// The selector container

CZFDialogContainerCallback* CZFMainFrame::GetSelectorContainer() {
    return selector_.GetWindow() != nullptr ? &selector_ : nullptr;
}

void CZFMainFrame::SaveSelectorState() {
    std::vector<std::uint8_t> layout;
    if (UsesToolBarManager() && selector_.SaveLayout(layout)) {
        ZFGetToolBarManager().SetUserBlob(std::move(layout));
    }
}

bool CZFMainFrame::LoadBarConfiguration(const std::filesystem::path& file) {
    if (!UsesToolBarManager()) {
        return false;
    }
    // The whole file: the items, then the bars' visibility and the selector, the menus (so that
    // the next save keeps them) and the bars' docked and floating places.
    CZFToolBarManager& manager = ZFGetToolBarManager();
    const bool read = manager.ReloadConfigFile(file);
    RestoreSelectorState(true);
    manager.ApplyMenuBlob();
    manager.RestoreLayout(*this);
    RecalcLayout();
    return read;
}

bool CZFMainFrame::RestoreSelectorState(bool applyNow) {
    if (!UsesToolBarManager()) {
        return false;
    }
    CZFToolBarManager& manager = ZFGetToolBarManager();
    manager.ApplyBarVisibilityBlob();
    selector_.ApplyStoredChunks();
    std::vector<std::uint8_t> layout;
    if (selector_.GetWindow() == nullptr || !manager.GetUserBlob(layout)) {
        return false;
    }
    const bool restored = selector_.RestoreLayout(layout, applyNow);
    manager.ClearUserBlob();
    return restored;
}

void CZFMainFrame::ApplyActiveLayout() {
    selector_.SwitchLayout(ZFGetToolBarManager().GetActiveLayout());
}

void CZFMainFrame::SetEasyModeBars(bool on) {
    (void)on;
    selector_.SetDisplayMode(0);
}

void CZFMainFrame::UpdateSelectorLayout() {
    selector_.UpdateContainerBar();
}

void CZFMainFrame::RedrawMenuBar() {
    selector_.ApplyCurrentLayout();
    ui::MdiFrame::RedrawMenuBar();
}

void CZFMainFrame::CancelSelectorTracking() {
    if (CZFDialogContainerSelectorBar* bar = selector_.SelectorBar()) {
        bar->CancelTracking();
    }
    ResetSelectorTracking(selector_.Tracking());
    selector_.EndTracking();
}

void CZFMainFrame::OnSize(ui::Size client) {
    ui::MdiFrame::OnSize(client);
    SetTimer(kRefreshBarsTimer, kRefreshBarsDelayMs);
}

void CZFMainFrame::OnMove(ui::Point topLeft) {
    ui::MdiFrame::OnMove(topLeft);
    SetTimer(kRefreshBarsTimer, kRefreshBarsDelayMs);
}

void CZFMainFrame::OnTimer(std::uint32_t id) {
    if (id == kRefreshBarsTimer) {
        KillTimer(kRefreshBarsTimer);
        selector_.RefreshBars();
        return;
    }
    ui::MdiFrame::OnTimer(id);
}

void CZFMainFrame::OnEnable(bool enabled) {
    selector_.EnableDialogs(enabled);
    ui::MdiFrame::OnEnable(enabled);
}

void CZFMainFrame::OnActivate(bool active) {
    if (!active && selector_.Tracking() != nullptr) {
        CancelSelectorTracking();
    }
    ui::MdiFrame::OnActivate(active);
}

bool CZFMainFrame::PreTranslateKey(const ui::KeyEvent& e, bool down) {
    if (down && e.key == ui::Key::Escape && selector_.Tracking() != nullptr) {
        CancelSelectorTracking();
        return true;
    }
    return ui::MdiFrame::PreTranslateKey(e, down);
}

// ---------------------------------------------------------------------------------------------
// Hierarchy viewers

std::unique_ptr<CZFHierarchyViewer> CZFMainFrame::CreateHierarchyViewer(
    CZFHierarchyViewerData data) {
    return std::make_unique<CZFHierarchyViewer>(std::move(data));
}

CZFHierarchyViewer* CZFMainFrame::AddHierarchyViewer(CZFHierarchyViewerData data,
                                                     CZFDialogContainerIF* place,
                                                     const HierarchyViewerPlacement& placement) {
    if (!data.hierarchy || data.hierarchy->GetRoot() == nullptr || !data.constructor) {
        return nullptr;
    }
    if (place == nullptr) {
        place = selector_.ContainerBar();
    }
    ui::Window* host = place != nullptr ? place->GetContainerWnd() : nullptr;
    if (host == nullptr) {
        return nullptr;
    }
    const BandId band = data.titleId;
    // Declared first so that a viewer that fails to settle closes before its window goes.
    auto window = std::make_unique<CZFHierarchyViewerBand>();
    std::unique_ptr<CZFHierarchyViewer> viewer;
    try {
        viewer = CreateHierarchyViewer(std::move(data));
    } catch (...) {
        return nullptr;
    }
    if (!viewer || !window->Open(*viewer, *host, {placement.width, placement.height}) ||
        !place->AddBand(band, window.get(), placement.bandFlags)) {
        return nullptr;
    }
    viewerHosts_.push_back({std::move(window), place, host->Ref()});
    return viewers_.Add(std::move(viewer));
}

void CZFMainFrame::CloseHierarchyViewers() {
    for (ViewerHost& entry : viewerHosts_) {
        if (entry.container) {
            entry.place->RemoveBand(entry.window.get());
        }
    }
    viewers_.CloseAll();
    viewerHosts_.clear();
}

void CZFMainFrame::IsControlBarVisible(ui::CommandUI& item) {
    ui::ControlBar* bar = GetControlBar(kFirstBarId + item.id);
    item.SetCheck(bar != nullptr && bar->IsVisible() ? 1 : 0);
}

bool CZFMainFrame::CloseAll(bool hideApplication) {
    ui::ChildFrame* child = ActiveChild();
    ui::Document* active = child != nullptr ? child->GetActiveDocument() : nullptr;
    if (active != nullptr && !active->CanCloseFrame(*child)) {
        return false;
    }
    ui::Application* app = ui::Application::Current();
    if (app == nullptr || app->MainWindow() != this) {
        return true;
    }
    // Every other document is asked too: closing the program drops none unasked.
    for (const auto& docTemplate : app->Templates()) {
        for (ui::Document* document : docTemplate->Documents()) {
            if (document != active && !document->SaveModified()) {
                return false;
            }
        }
    }
    if (hideApplication) {
        Hide();
    }
    app->CloseAllDocuments();
    return true;
}

void CZFMainFrame::OnEasyModeChanged(bool on) {
    if (CZFWinAppImpl* app = ZFGetApp()) {
        app->PluginBroadcast(kPluginEasyModeChanged, on ? 1 : 0);
    }
    selector_.SetDisplayMode(1);
}

ui::Rect CZFMainFrame::GetPaneRect() const {
    ui::Window* pane = Pane();
    return pane != nullptr ? pane->RectInParent() : ui::Rect{};
}

void CZFMainFrame::OnClose() {
    // Long work that shows its progress holds the window and works on its scenes from inside
    // that window's loop: the close box waits for the work to end or be cancelled, as the
    // window's own menus and keys do meanwhile.
    if (selector_.Tracking() != nullptr || (widget() != nullptr && !widget()->isEnabled())) {
        QApplication::beep();
        return;
    }
    if (!CloseAll(true)) {
        return;
    }
    if (CZFWinAppImpl* app = ZFGetApp(); app != nullptr && Exists()) {
        const ui::WindowPlacement now = ui::GetWindowPlacement(*this);
        WindowPlacement placement;
        placement.showCommand = static_cast<std::uint32_t>(now.state);
        placement.left = now.normal.left;
        placement.top = now.normal.top;
        placement.right = now.normal.right;
        placement.bottom = now.normal.bottom;
        app->SaveWindowPlacement(placement);
    }
    SaveSelectorState();
    DestroyBars();
    Destroy();
}

void CZFMainFrame::ContextHelp(ui::Point screen) {
    CZFWinAppImpl* app = ZFGetApp();
    if (app == nullptr) {
        return;
    }
    QWidget* under = QApplication::widgetAt(QPoint(screen.x, screen.y));
    ui::Window* window = ui::Window::FromWidget(under);
    if (window != nullptr && ToolbarHelp(*window, screen, *app)) {
        return;
    }
    // A band's caption answers for the band.
    if (auto* caption = dynamic_cast<CZFDlgExpandButton*>(window)) {
        if (const std::uint32_t id = caption->HelpIdAt(caption->ScreenToClient(screen))) {
            app->WinHelp(id, kHelpContext);
            return;
        }
    }
    for (ui::Window* w = window; w != nullptr; w = w->Parent()) {
        if (auto* frame = dynamic_cast<CZFChildFrame*>(w); frame != nullptr && frame->HelpId()) {
            if (!app->ShowHelpPopup(frame, frame->HelpId(), screen.x, screen.y)) {
                app->WinHelp(frame->HelpId(), 1);
            }
            return;
        }
        if (w->Parent() != nullptr && dynamic_cast<ui::Dialog*>(w->Parent()) != nullptr &&
            w->Id() != 0) {
            app->ShowHelpPopup(w, w->Id(), screen.x, screen.y);
            return;
        }
    }
    app->WinHelp(0, 1);
}

bool CZFMainFrame::ToolbarHelp(ui::Window& under, ui::Point screen, CZFWinAppImpl& app) {
    // An item of a toolbar under the pointer: its command or control id is its help.
    if (under.Send(ZF_TBM_QUERYTYPE) == kToolbarQueryAnswer) {
        auto* bar = dynamic_cast<CZFToolbar*>(&under);
        const auto [kind, id] = bar != nullptr ? bar->ItemFromPoint(bar->ScreenToClient(screen))
                                               : std::pair<int, std::uint32_t>{0, 0};
        if (kind == kItemControl) {
            const int index = [&, command = id] {
                for (int i = 0; i < bar->ItemCount(kItemControl); ++i) {
                    if (bar->GetItemCommand(kItemControl, i) == command) {
                        return i;
                    }
                }
                return -1;
            }();
            if (!bar->IsItemInMode(kItemControl, index, ZFGetToolBarManager().GetActiveLayout())) {
                return true;
            }
        }
        if ((kind == kItemButton || kind == kItemControl) && id != 0) {
            app.WinHelp(id, kHelpContext);
            return true;
        }
        return false;
    }
    // A control on a toolbar that holds it as an item.
    ui::Window* parent = under.Parent();
    if (parent != nullptr && parent->Send(ZF_TBM_QUERYTYPE) == kToolbarQueryAnswer &&
        under.Id() != 0) {
        auto* bar = dynamic_cast<CZFToolbar*>(parent);
        if (bar != nullptr && bar->HasItem(kItemControl, under.Id())) {
            app.WinHelp(under.Id(), kHelpContext);
            return true;
        }
    }
    return false;
}

}  // namespace framework
