#pragma once
// A tool mode that a panel puts the player control into, held for as long as the panel wants
// it: the mode goes back to navigation when the hold is released or destroyed, whichever way
// the panel goes. A mode that someone else set meanwhile (a tool that started) is left alone.

#include <cstdint>

#include "converter/player/player_control.h"
#include "platform/ui/window.h"

namespace converter {

class ToolModeHold {
  public:
    explicit ToolModeHold(std::int32_t mode) : mode_(mode) {}
    ~ToolModeHold() { Release(); }
    ToolModeHold(const ToolModeHold&) = delete;
    ToolModeHold& operator=(const ToolModeHold&) = delete;

    // Holds the mode on the player (null releases); the player may go first.
    void Hold(CPlayerControl* player) {
        if (player == nullptr) {
            Release();
            return;
        }
        if (Player() != player) {
            Release();
        }
        player_ = player->Ref();
        player->SetToolMode(mode_);
    }
    void Release() {
        CPlayerControl* player = Player();
        player_ = {};
        if (player != nullptr && player->ToolMode() == mode_) {
            player->SetToolMode(kToolModeNavigate);
        }
    }
    bool IsHeld() const { return Player() != nullptr; }

  private:
    CPlayerControl* Player() const { return static_cast<CPlayerControl*>(player_.get()); }

    std::int32_t mode_;
    ui::WindowRef player_;
};

}  // namespace converter
