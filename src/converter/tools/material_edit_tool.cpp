#include "converter/tools/material_edit_tool.h"

#include "converter/view/view.h"
#include "resources/ids.h"

namespace converter {

CToolEditMaterial::CToolEditMaterial(CPlayerControl* control, ui::Window* view)
    : CToolWithClickOnLButtonUp(control, kToolModeNavigate, res::cmd::ConvToolEditMaterial, 0),
      view_(view) {}

bool CToolEditMaterial::Execute(ui::Point point, const PickRecord& pick) {
    (void)point;
    if (!pick.valid || view_ == nullptr) {
        return false;
    }
    ui::PostMessage(view_->Ref(), kViewEditMaterial, pick.objectIndex,
                    EditMaterialPart{pick.part, pick.face}.Packed());
    return true;
}

}  // namespace converter
