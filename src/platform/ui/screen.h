#pragma once
// Monitors and window placement.

#include "platform/ui/geometry.h"

namespace ui {

class Window;

// The work area (the screen less panels) of the monitor nearest to the point.
Rect WorkAreaNearest(Point screen);
// Shifts the rectangle into the bounds without changing its size: right, then left, then
// bottom, then top, so a rectangle larger than the bounds ends on their left and top edges.
Rect ClampRectToRect(Rect rect, const Rect& bounds);

// Where a top-level window is and how it is shown, to be kept between runs.
struct WindowPlacement {
    enum State { kNormal = 1, kMinimized = 2, kMaximized = 3 };
    State state = kNormal;
    Rect normal;  // the rectangle when neither minimised nor maximised, global coordinates
};
WindowPlacement GetWindowPlacement(const Window& window);
// Restores a placement; a rectangle that lies on no monitor any more is moved onto the nearest.
void SetWindowPlacement(Window& window, const WindowPlacement& placement);

}  // namespace ui
