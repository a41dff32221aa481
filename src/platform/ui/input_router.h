#pragma once
// The program-wide input filter: keeps the key state table and offers key presses to the
// pre-translation chain before they are dispatched. Internal to the window layer.

#include <functional>

#include "platform/ui/input.h"

namespace ui {

class Window;

// Replaces the whole pre-translation (the application object installs itself here); the hook
// normally ends by calling WalkPreTranslate. An empty hook restores the plain walk.
using PreTranslateHook = std::function<bool(Window* target, const KeyEvent& e, bool down)>;
void SetPreTranslateHook(PreTranslateHook hook);

// Offers the key to the target and each of its ancestors, innermost first; true when one of
// them took it.
bool WalkPreTranslate(Window* target, const KeyEvent& e, bool down);

class InputRouter {
  public:
    // Installs the filter on the application object once one exists.
    static void Install();
};

}  // namespace ui
