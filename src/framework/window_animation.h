#pragma once
// Showing and hiding windows with the desktop's menu animation: a fade when menus fade, else a
// slide towards a direction when they slide, else at once. The registry value
// "OverrideWindowAnimation" (non-zero: no animation) under "Software\<company>\zoruware Engine",
// or "Software\zoruware\zoruware Engine" without an application, switches it off for the run.

#include <cstdint>

namespace ui {
class Window;
}

namespace framework {

// Directions of a slide: where the window comes from when shown.
enum class SlideDirection : int {
    kLeftToRight = 0,
    kTopToBottom = 1,
    kRightToLeft = 2,
    kBottomToTop = 3
};

// The animation's flags, with the values the window system has always given them.
enum AnimationFlag : std::uint32_t {
    kAnimateHorizontalPositive = 0x1,
    kAnimateHorizontalNegative = 0x2,
    kAnimateVerticalPositive = 0x4,
    kAnimateVerticalNegative = 0x8,
    kAnimateCentre = 0x10,
    kAnimateHide = 0x10000,
    kAnimateActivate = 0x20000,
    kAnimateSlide = 0x40000,
    kAnimateBlend = 0x80000,
};

// The flags for showing or hiding: fades blend (and grow from the centre when shown), slides
// come in towards the direction and leave blending the other way.
std::uint32_t WindowAnimationFlags(bool show, SlideDirection direction, bool fade);
// Whether windows animate at all in this run (asked once).
bool WindowAnimationAllowed();

// Shows or hides the window, animated over the time when the desktop animates menus.
void AnimateShowWindow(ui::Window& window, bool show, SlideDirection direction, int timeMs);

}  // namespace framework
