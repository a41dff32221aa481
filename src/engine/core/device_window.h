#pragma once
// What the engine needs of a window it draws into: where its client area lies on the screen,
// and a place for presented pixels. The user interface implements it.

#include "platform/gfx/present_target.h"
#include "platform/gfx/types.h"

class DeviceWindow : public gfx::PresentTarget {
  public:
    // The client rectangle in screen coordinates; false when it cannot be read.
    virtual bool ClientRectOnScreen(gfx::Rect* rect) const = 0;
};
