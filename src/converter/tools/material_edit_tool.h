#pragma once
// The material-edit tool: a click on a part opens the material selector on that part's material
// (the view does it on its edit message, so that the click has ended first). Stays active.

#include "converter/tools/tool.h"
#include "platform/ui/window.h"

namespace converter {

class CToolEditMaterial : public CToolWithClickOnLButtonUp {
  public:
    CToolEditMaterial(CPlayerControl* control, ui::Window* view);
    bool KeepsViewState() const override { return true; }
    bool Execute(ui::Point point, const PickRecord& pick) override;

  private:
    ui::Window* view_;
};

}  // namespace converter
