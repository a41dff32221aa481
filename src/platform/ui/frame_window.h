#pragma once
// A frame: a top-level window with a menu bar, control bars on its edges (dock bars with rows
// of bars, a status bar) and one pane in the space that is left.
//
// RecalcLayout is one pass: the menu bar takes the top, then every visible bar that is a direct
// child of the frame takes an edge in the order the bars were created, each as thick as it
// asks to be, and the pane (the child with id kIdPaneFirst, or the frame's client) gets the
// rest. Commands sent to the frame go to the active view first, then the frame, then the
// application.

#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/control_bar.h"
#include "platform/ui/menu.h"
#include "platform/ui/window.h"

class QMenuBar;
class QShortcut;

namespace ui {

class StatusBar;
class View;

class FrameWindow : public Window {
  public:
    FrameWindow();
    ~FrameWindow() override;

    // Creates the frame as a top-level window (or, for a child frame, inside a parent) with a
    // title and optionally a menu and accelerators from the resources.
    bool CreateFrame(const Rect& rect, std::string_view title, Window* parent = nullptr,
                     std::uint32_t style = kStyleVisible);

    // The menu bar. The tree stays editable; RedrawMenuBar shows changes made to it.
    void SetMenu(std::shared_ptr<Menu> menu);
    std::shared_ptr<Menu> GetMenu() const { return menu_; }
    virtual void RedrawMenuBar();
    void SetAccelerators(const std::vector<Accelerator>& table);

    // Docking: creates the dock bars of the given edges (top, bottom, left, right, in this
    // order) so bars can be docked there.
    void EnableDocking(std::uint32_t alignMask);
    DockBar* GetDockBar(std::uint32_t dockBarId) const;
    // Docks the bar in the dock bar with the id (0: the first one the bar may use) at the
    // global rectangle, or in a new row when none is given.
    bool DockControlBar(ControlBar& bar, std::uint32_t dockBarId = 0,
                        const Rect* screenRect = nullptr);
    // Makes the bar float with its floating frame's top-left corner at the global point.
    void FloatControlBar(ControlBar& bar, Point screen);
    void ShowControlBar(ControlBar& bar, bool show);
    // The bar with the id, docked, floating or on an edge; null when none.
    ControlBar* GetControlBar(std::uint32_t id) const;
    const std::vector<ControlBar*>& ControlBars() const { return bars_; }

    virtual void RecalcLayout();
    Window* Pane() const { return Child(kIdPaneFirst); }

    StatusBar* GetStatusBar() const;
    void SetMessageText(std::string_view text);
    // The status prompt of a command (or the idle message for 0).
    void ShowPrompt(CommandId id);

    // The idle update pass: every bar updates its items. Runs by itself once the program falls
    // idle after input or a window opening, closing or being activated; tests call it directly.
    void UpdateControlBars();

    // Routing: the active view, then the frame itself, then the application.
    virtual View* GetActiveView() const { return activeView_; }
    virtual void SetActiveView(View* view);
    void AppendRoute(std::vector<CommandTarget*>& route) override;

    // The frame's help id: for a document's frame, the template's resource id.
    std::uint32_t HelpId() const { return helpId_; }
    void SetHelpId(std::uint32_t id) { helpId_ = id; }

  protected:
    // The dock bars and floating frames the frame makes; a frame with bars of its own kind
    // returns objects of its own classes.
    virtual std::unique_ptr<DockBar> MakeDockBar(std::uint32_t id) {
        (void)id;
        return std::make_unique<DockBar>(false);
    }
    virtual std::unique_ptr<MiniFrame> MakeMiniFrame() { return std::make_unique<MiniFrame>(); }

    bool OnCreate() override;
    void OnDestroy() override;
    void OnSize(Size client) override;
    bool OnCommand(CommandId id) override;
    // The widget the pane area shows when there is no pane window (an MDI area, say).
    void SetClientWidget(QWidget* widget) { clientWidget_ = widget; }
    QWidget* ClientWidget() const { return clientWidget_; }

  private:
    friend class ControlBar;
    friend class MiniFrame;
    void ForgetBar(ControlBar& bar);
    void RemoveFromDock(ControlBar& bar);
    void ScheduleIdleUpdate();
    void PruneMiniFrames();

    std::shared_ptr<Menu> menu_;
    QMenuBar* menuBar_ = nullptr;
    std::vector<QShortcut*> shortcuts_;
    std::vector<ControlBar*> bars_;
    std::vector<std::unique_ptr<MiniFrame>> miniFrames_;
    std::vector<std::unique_ptr<DockBar>> ownedDocks_;
    QPointer<QWidget> clientWidget_;
    View* activeView_ = nullptr;
    std::uint32_t helpId_ = 0;
    bool idleQueued_ = false;
    bool inUpdatePass_ = false;
    bool inLayout_ = false;
};

}  // namespace ui
