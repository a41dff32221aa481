#pragma once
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

}  // namespace framework
