#include "framework/main_frame.h"

#include <QApplication>
#include <QWidget>

#include "database/manager.h"
#include "engine/zv_api.h"
#include "framework/app.h"
#include "framework/child_frame.h"
#include "framework/dock_bar.h"
#include "platform/ui/dialog.h"
#include "platform/ui/document.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "platform/ui/screen.h"

namespace framework {

namespace {

constexpr std::uint32_t kStrReplaceScratchQuestion = 2424;
constexpr ui::LResult kSuspendAnswer = 42;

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
    Commands().OnUpdate(kCmdReplaceScratch, [](ui::CommandUI& item) {
        CZFWinAppImpl* app = ZFGetApp();
        database::CZDBManager* manager = app != nullptr ? app->GetDatabaseManager() : nullptr;
        item.Enable(manager != nullptr && manager->ScratchFileExists());
    });
}

CZFMainFrame::~CZFMainFrame() {
    Destroy();
}

bool CZFMainFrame::OnCreate() {
    if (!ui::MdiFrame::OnCreate()) {
        return false;
    }
    CreateStatusBar();
    CreateMainToolBars();
    std::uint8_t option = ZFIsFeatureAvailableCached289() ? 1 : 0;
    ZVSwapGlobalOption(&option);
    CreateDockedPanes();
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

void CZFMainFrame::DestroyBars() {
    owned_.clear();
}

void CZFMainFrame::ShowControlBar(std::uint32_t id, bool show) {
    if (ui::ControlBar* bar = GetControlBar(kFirstBarId + id)) {
        ui::FrameWindow::ShowControlBar(*bar, show);
    }
}

void CZFMainFrame::ToggleControlBar(std::uint32_t id) {
    if (ui::ControlBar* bar = GetControlBar(kFirstBarId + id)) {
        ui::FrameWindow::ShowControlBar(*bar, !bar->widget()->isVisibleTo(widget()));
    }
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
    if (active == nullptr && !app->SaveAllModified()) {
        return false;
    }
    if (hideApplication) {
        Hide();
    }
    app->CloseAllDocuments();
    return true;
}

void CZFMainFrame::OnEasyModeChanged(bool on) {
    if (CZFWinAppImpl* app = ZFGetApp()) {
        app->PluginBroadcast(2, on ? 1 : 0);
    }
}

ui::Rect CZFMainFrame::GetPaneRect() const {
    ui::Window* pane = Pane();
    return pane != nullptr ? pane->RectInParent() : ui::Rect{};
}

void CZFMainFrame::OnClose() {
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

}  // namespace framework
