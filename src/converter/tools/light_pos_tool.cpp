#include "converter/tools/light_pos_tool.h"

namespace converter {

CLightPosTool::CLightPosTool(CPlayerControl* control, ILightPlacement* placement)
    : CToolWithClickOnLButtonUp(control, kToolMode, 0, 0), placement_(placement) {}

bool CLightPosTool::Execute(ui::Point point, const PickRecord& pick) {
    (void)point;
    if (placement_ == nullptr || !pick.valid) {
        return false;
    }
    placement_->SetPositionFromPick(pick.hitPoint);
    return true;
}

}  // namespace converter
