#include "platform/ui/frame_window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMenuBar>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "platform/ui/application.h"
#include "platform/ui/document.h"
#include "platform/ui/keyboard_locks.h"
#include "platform/ui/resources.h"
#include "platform/ui/status_bar.h"
#include "resources/ids.h"

namespace ui {

namespace {

// The bars show the state of things as the update pass last found it. Anything the user does
// (a key, a click, the wheel) and any window that opens, closes or is activated may change
// that state without a command, so each of them asks for a pass when the program falls idle.
bool AsksForUpdatePass(QEvent::Type type) {
    switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Close:
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
            return true;
        default:
            return false;
    }
}

class InputWatch : public QObject {
  public:
    InputWatch(std::function<void()> update, QObject* parent)
        : QObject(parent), update_(std::move(update)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (AsksForUpdatePass(event->type())) {
            update_();
        }
        return false;
    }

  private:
    std::function<void()> update_;
};

}  // namespace

FrameWindow::FrameWindow() = default;

FrameWindow::~FrameWindow() {
    for (ControlBar* bar : bars_) {
        bar->frame_ = nullptr;
        bar->dockBar_ = nullptr;
    }
    bars_.clear();
    Destroy();
}

bool FrameWindow::CreateFrame(const Rect& rect, std::string_view title, Window* parent,
                              std::uint32_t style) {
    return Create(parent, rect, 0, style | (parent != nullptr ? std::uint32_t(kStyleChild) : 0u),
                  title);
}

bool FrameWindow::OnCreate() {
    menuBar_ = new QMenuBar(widget());
    menuBar_->setNativeMenuBar(false);
    menuBar_->hide();
    // The status bar's lock panes are lit while their key is on.
    for (const auto& [id, key] : {std::pair{res::str::IndicatorCaps, LockKey::Caps},
                                  std::pair{res::str::IndicatorNum, LockKey::Num},
                                  std::pair{res::str::IndicatorScroll, LockKey::Scroll}}) {
        Commands().OnUpdate(id, [lock = key](CommandUI& ui) { ui.Enable(IsLockOn(lock)); });
    }
    QCoreApplication::instance()->installEventFilter(new InputWatch(
        [self = Ref()] {
            if (auto* frame = static_cast<FrameWindow*>(self.get())) {
                frame->ScheduleIdleUpdate();
            }
        },
        widget()));
    // The bars show the state of things from the start, not only after the first command.
    ScheduleIdleUpdate();
    return true;
}

void FrameWindow::OnDestroy() {
    for (auto& mini : miniFrames_) {
        mini->Destroy();
    }
    menuBar_ = nullptr;
    shortcuts_.clear();
}

void FrameWindow::SetMenu(std::shared_ptr<Menu> menu) {
    menu_ = std::move(menu);
    RedrawMenuBar();
}

void FrameWindow::RedrawMenuBar() {
    if (menuBar_ == nullptr) {
        return;
    }
    if (!menu_) {
        menuBar_->clear();
        menuBar_->hide();
        RecalcLayout();
        return;
    }
    MenuHooks hooks;
    hooks.target = this;
    WindowRef self = Ref();
    // A chosen entry's command runs once the menu has finished with the click, as a posted
    // command: it may close the frame, and with it the menu bar and the menu on the stack.
    hooks.onCommand = [self](CommandId id) { PostMessage(self, kCommandMessage, id); };
    hooks.onHover = [self](CommandId id) {
        if (auto* frame = static_cast<FrameWindow*>(self.get())) {
            frame->ShowPrompt(id);
        }
    };
    FillQMenuBar(*menuBar_, menu_, hooks);
    menuBar_->show();
    RecalcLayout();
}

void FrameWindow::SetAccelerators(const std::vector<Accelerator>& table) {
    for (QShortcut* s : shortcuts_) {
        delete s;
    }
    shortcuts_.clear();
    if (widget() == nullptr) {
        return;
    }
    WindowRef self = Ref();
    for (const Accelerator& a : table) {
        auto* shortcut = new QShortcut(a.keys, widget());
        shortcut->setContext(Qt::WindowShortcut);
        const CommandId id = a.command;
        QObject::connect(shortcut, &QShortcut::activated, shortcut, [self, id] {
            auto* frame = static_cast<FrameWindow*>(self.get());
            if (frame == nullptr) {
                return;
            }
            // A greyed command is not run from its accelerator either.
            CommandUI ui(id);
            frame->UpdateCommand(ui);
            if (ui.enabled && !ui.IsHidden()) {
                frame->Send(kCommandMessage, id);
            }
        });
        shortcuts_.push_back(shortcut);
    }
}

void FrameWindow::EnableDocking(std::uint32_t alignMask) {
    struct Edge {
        std::uint32_t align, id;
    };
    static constexpr Edge kEdges[] = {{kBarAlignTop, kIdDockBarTop},
                                      {kBarAlignBottom, kIdDockBarBottom},
                                      {kBarAlignLeft, kIdDockBarLeft},
                                      {kBarAlignRight, kIdDockBarRight}};
    for (const Edge& e : kEdges) {
        if ((alignMask & e.align) == 0 || GetDockBar(e.id) != nullptr) {
            continue;
        }
        std::unique_ptr<DockBar> dock = MakeDockBar(e.id);
        if (dock && dock->CreateBar(*this, kStyleVisible | kStyleClipSiblings, e.align, e.id)) {
            ownedDocks_.push_back(std::move(dock));
        }
    }
    RecalcLayout();
}

DockBar* FrameWindow::GetDockBar(std::uint32_t id) const {
    for (ControlBar* bar : bars_) {
        if (bar->Id() == id && bar->Id() >= kIdDockBarTop && bar->Id() <= kIdDockBarRight + 1 &&
            bar->dockBar_ == nullptr) {
            return static_cast<DockBar*>(bar);
        }
    }
    return nullptr;
}

void FrameWindow::RemoveFromDock(ControlBar& bar) {
    if (DockBar* old = bar.dockBar_) {
        old->Remove(bar);
        old->Arrange(true);
    }
}

bool FrameWindow::DockControlBar(ControlBar& bar, std::uint32_t dockBarId, const Rect* rect) {
    DockBar* dock = nullptr;
    if (dockBarId != 0) {
        dock = GetDockBar(dockBarId);
    } else {
        for (std::uint32_t id :
             {kIdDockBarTop, kIdDockBarBottom, kIdDockBarLeft, kIdDockBarRight}) {
            DockBar* d = GetDockBar(id);
            if (d != nullptr && (bar.DockStyle() & d->BarStyle() & kBarAlignAny) != 0) {
                dock = d;
                break;
            }
        }
    }
    if (dock == nullptr) {
        return false;
    }
    DockBar* old = bar.dockBar_;
    if (old != nullptr) {
        old->Remove(bar);
    }
    bar.frame_ = this;
    dock->Dock(bar, rect);
    PruneMiniFrames();
    RecalcLayout();
    return true;
}

void FrameWindow::FloatControlBar(ControlBar& bar, Point screen) {
    if (bar.IsFloating()) {
        // Already alone in a floating frame: only the frame moves.
        MiniFrame* mini = static_cast<MiniFrame*>(bar.dockBar_->Parent());
        mini->MoveTo(screen);
        mini->Fit();
        return;
    }
    RemoveFromDock(bar);
    std::unique_ptr<MiniFrame> mini = MakeMiniFrame();
    bar.frame_ = this;
    if (!mini->CreateFor(*this, bar, screen)) {
        return;
    }
    mini->Show((bar.Style() & kStyleVisible) != 0);
    miniFrames_.push_back(std::move(mini));
    RecalcLayout();
}

// Floating frames left without a bar go, after the event that emptied them is over.
void FrameWindow::PruneMiniFrames() {
    for (auto& mini : miniFrames_) {
        if (mini->Exists() && mini->FloatDock().Bars().empty()) {
            mini->Hide();
        }
    }
    QTimer::singleShot(0, widget(), [self = Ref()] {
        auto* frame = static_cast<FrameWindow*>(self.get());
        if (frame == nullptr) {
            return;
        }
        auto& minis = frame->miniFrames_;
        minis.erase(std::remove_if(minis.begin(), minis.end(),
                                   [](const std::unique_ptr<MiniFrame>& m) {
                                       return m->FloatDock().Bars().empty();
                                   }),
                    minis.end());
    });
}

void FrameWindow::ShowControlBar(ControlBar& bar, bool show) {
    bar.Show(show);
    if (bar.IsFloating()) {
        if (Window* mini = bar.dockBar_->Parent()) {
            mini->Show(show);
        }
    }
    RecalcLayout();
}

ControlBar* FrameWindow::GetControlBar(std::uint32_t id) const {
    for (ControlBar* bar : bars_) {
        if (bar->Id() == id) {
            return bar;
        }
    }
    return nullptr;
}

void FrameWindow::ForgetBar(ControlBar& bar) {
    bars_.erase(std::remove(bars_.begin(), bars_.end(), &bar), bars_.end());
}

void FrameWindow::RecalcLayout() {
    if (widget() == nullptr || inLayout_) {
        return;
    }
    inLayout_ = true;
    Rect r = ClientRect();
    if (menuBar_ != nullptr && menuBar_->isVisibleTo(widget())) {
        const int h = menuBar_->sizeHint().height();
        menuBar_->setGeometry(0, 0, r.Width(), h);
        r.top += h;
    }
    // Every visible bar that is a direct child of the frame takes an edge, in creation order.
    for (Window* child : Children()) {
        auto* bar = dynamic_cast<ControlBar*>(child);
        if (bar == nullptr || bar->dockBar_ != nullptr || (bar->Style() & kStyleVisible) == 0) {
            continue;
        }
        const std::uint32_t align = bar->BarStyle() & kBarAlignAny;
        const bool horizontal = (align & kBarOrientVertical) == 0;
        const Size s = bar->CalcFixedLayout(true, horizontal);
        if (align & kBarAlignBottom) {
            bar->Move({r.left, r.bottom - s.height, r.right, r.bottom});
            r.bottom -= s.height;
        } else if (align & kBarAlignLeft) {
            bar->Move({r.left, r.top, r.left + s.width, r.bottom});
            r.left += s.width;
        } else if (align & kBarAlignRight) {
            bar->Move({r.right - s.width, r.top, r.right, r.bottom});
            r.right -= s.width;
        } else {
            bar->Move({r.left, r.top, r.right, r.top + s.height});
            r.top += s.height;
        }
    }
    if (r.bottom < r.top) {
        r.bottom = r.top;
    }
    if (r.right < r.left) {
        r.right = r.left;
    }
    if (Window* pane = Pane()) {
        pane->Move(r);
    } else if (clientWidget_) {
        clientWidget_->setGeometry(ToQt(r));
    }
    inLayout_ = false;
}

void FrameWindow::OnSize(Size) {
    RecalcLayout();
}

StatusBar* FrameWindow::GetStatusBar() const {
    return dynamic_cast<StatusBar*>(GetControlBar(kIdStatusBar));
}

void FrameWindow::SetMessageText(std::string_view text) {
    if (StatusBar* status = GetStatusBar(); status != nullptr && status->PaneCount() > 0) {
        status->SetPaneText(0, text);
    }
}

void FrameWindow::ShowPrompt(CommandId id) {
    SetMessageText(id == 0 ? LoadString(res::str::IdleMessage) : PromptText(id));
}

void FrameWindow::UpdateControlBars() {
    for (ControlBar* bar : std::vector<ControlBar*>(bars_)) {
        if (bar->IsVisible()) {
            bar->OnUpdateCmdUI(*this, true);
        }
    }
}

void FrameWindow::ScheduleIdleUpdate() {
    // One pass for all that happened since the last: what the pass itself shows or hides
    // asks for none.
    if (idleQueued_ || inUpdatePass_ || widget() == nullptr) {
        return;
    }
    idleQueued_ = true;
    // A zero timer runs once the events waiting now are handled: when the program falls idle.
    QTimer::singleShot(0, widget(), [self = Ref()] {
        if (auto* frame = static_cast<FrameWindow*>(self.get())) {
            frame->idleQueued_ = false;
            const QScopedValueRollback inPass(frame->inUpdatePass_, true);
            frame->UpdateControlBars();
        }
    });
}

bool FrameWindow::OnCommand(CommandId id) {
    const bool handled = ExecuteCommand(id);
    ScheduleIdleUpdate();
    return handled;
}

void FrameWindow::SetActiveView(View* view) {
    activeView_ = view;
}

void FrameWindow::AppendRoute(std::vector<CommandTarget*>& route) {
    if (View* view = GetActiveView()) {
        view->AppendRoute(route);
    }
    route.push_back(this);
    if (Application* app = Application::Current()) {
        route.push_back(app);
    }
}

}  // namespace ui
