#pragma once
// Command targets for tool bars.
//
// A bar that belongs to a panel rather than to the frame: its buttons' commands go to one given
// window and their states are asked of that window, never up the frame's route. Without a
// window (or once that window has gone) it behaves as CZFToolbar: commands go to the parent, or
// to the frame while the bar floats.

#include "framework/toolbar.h"

namespace framework {

class CZFToolbarWithCMDTarget : public CZFToolbar {
  public:
    explicit CZFToolbarWithCMDTarget(ui::Window* target = nullptr);

    // Stores the window (not owned; null for none) and answers it.
    ui::Window* SetCommandTarget(ui::Window* target);
    ui::Window* GetCommandTarget() override;
    // The buttons' states from the stored window in place of the one the update pass gives.
    void UpdateButtons(ui::CommandTarget& target, bool disableIfNoHandler) override;

  protected:
    // The window stored; null when none is or it has gone.
    ui::Window* StoredTarget() const { return target_.get(); }

  private:
    ui::WindowRef target_;
};

// A command target that stands behind single buttons (SetButtonHandler): the bar runs the
// button's command here, and asks here for its state, instead of sending it to its window. The
// owner is a value of the creator's, not owned.
class CZFTBCmdTarget : public ui::CommandTarget {
  public:
    explicit CZFTBCmdTarget(void* owner = nullptr) : owner_(owner) {}
    void* Owner() const { return owner_; }

  private:
    void* owner_;
};

}  // namespace framework
