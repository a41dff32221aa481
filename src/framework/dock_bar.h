#pragma once
// The main frame's dock bar: a dock bar that holds a single bar lets that bar fill it, as a
// floating frame would, and puts a bar that arrives in an empty dock bar in its corner.

#include "platform/ui/control_bar.h"

namespace framework {

class CZFDockBar : public ui::DockBar {
  public:
    ui::Size CalcFixedLayout(bool stretch, bool horizontal) override;
    // The number of visible bars at the last layout.
    int DockedCount() const { return dockedCount_; }

  protected:
    void OnSize(ui::Size client) override;

  private:
    ui::ControlBar* OnlyVisibleBar() const;
    int dockedCount_ = 0;
};

}  // namespace framework
