#pragma once
// In-process drag and drop between the program's own windows. The window that starts a drag
// hands the manager a drag client, which knows what is dragged and how it talks to a target
// (usually by registered messages). While the mouse moves, the source asks the manager about
// the window under the pointer; on release it lets the manager drop there. Nothing leaves the
// process: targets are found among the program's own windows only.

#include <string>

#include "platform/ui/geometry.h"
#include "platform/ui/window.h"

namespace framework {

// What is dragged, seen from the targets. Points are in the target window's client coordinates.
class CDragClientInterface {
  public:
    // Whether the target would take what is dragged at the point.
    virtual bool AcceptTarget(ui::Window& target, ui::Point client) = 0;
    // The pointer moved over an accepting target; false when the target refuses the point.
    virtual bool DragOverWindow(ui::Window& target, ui::Point client) = 0;
    // Dropped on an accepting target; true when the target took it.
    virtual bool DropOnWindow(ui::Window& target, ui::Point client) = 0;
    // The cursor over an accepting target.
    virtual ui::CursorShape GetDropCursor() { return ui::CursorShape::Hand; }
    // Names of what is dragged, for targets that tell drags apart.
    virtual std::string GetDragName() = 0;

  protected:
    virtual ~CDragClientInterface() = default;
};

class CZFDragManager {
  public:
    CZFDragManager() = default;
    CZFDragManager(const CZFDragManager&) = delete;
    CZFDragManager& operator=(const CZFDragManager&) = delete;

    // Starts a drag; a running one ends first. A null client starts nothing.
    bool BeginDrag(CDragClientInterface* client);
    // Finds the window under the screen point that accepts what is dragged (the innermost
    // one, else the nearest of its parents) and tells the client the drag is over it. The
    // window is kept as the current target when it takes the drag; false (and no target)
    // otherwise, also when the right button cancelled the drag.
    bool QueryTarget(ui::Point screen);
    void SetNoTarget() { target_ = ui::WindowRef(); }
    void EndDrag();
    // Drops on the window that accepts at the screen point; true when it took the drop.
    bool DropAt(ui::Point screen);
    // The client's cursor over an accepting target, the arrow otherwise.
    ui::CursorShape GetDragCursor() const;
    // A right click during a drag cancels it: no target is accepted until the drag ends.
    void OnRightButtonDown(ui::Point screen);
    void OnRightButtonUp(ui::Point screen);

    bool IsDragging() const { return client_ != nullptr; }
    bool IsCancelled() const { return cancelled_; }
    CDragClientInterface* Client() const { return client_; }
    ui::Window* Target() const { return target_.get(); }

  private:
    ui::Window* AcceptingWindowAt(ui::Point screen);

    CDragClientInterface* client_ = nullptr;
    ui::WindowRef target_;
    bool cancelled_ = false;
};

// The program's window under a screen point (the innermost one), or null.
ui::Window* WindowAtScreenPoint(ui::Point screen);

}  // namespace framework
