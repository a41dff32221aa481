#pragma once
// Whether a lock key of the keyboard is on, as the display tells it; off where there is no
// display to ask.

namespace ui {

enum class LockKey { Caps, Num, Scroll };

bool IsLockOn(LockKey key);

}  // namespace ui
