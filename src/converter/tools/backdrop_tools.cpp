#include "converter/tools/backdrop_tools.h"

#include "converter/document/backdrop.h"
#include "converter/document/document.h"
#include "converter/player/player_control.h"
#include "engine/zv_api.h"

namespace converter {

CBackDropPosTool::CBackDropPosTool(CPlayerControl* control, Ck4vConvDoc* document,
                                   CBackDrop* backdrop, std::function<void()> placed)
    : CToolWithClickOnLButtonUp(control, kToolMode, 0, 0),
      document_(document),
      backdrop_(backdrop),
      placed_(std::move(placed)) {
    SetHidden(true);
}

CBackDropPosTool::~CBackDropPosTool() {
    SetHidden(false);
}

std::ptrdiff_t CBackDropPosTool::IndexInDocument() const {
    if (document_ == nullptr || backdrop_ == nullptr) {
        return -1;
    }
    for (std::size_t i = 0; i < document_->GetBackDropCount(); ++i) {
        if (document_->GetBackDrop(i) == backdrop_) {
            return static_cast<std::ptrdiff_t>(i);
        }
    }
    return -1;
}

void CBackDropPosTool::SetHidden(bool hidden) {
    if (const std::ptrdiff_t index = IndexInDocument(); index >= 0) {
        document_->SetBackDropHidden(static_cast<std::size_t>(index), hidden);
    }
}

bool CBackDropPosTool::Execute(ui::Point point, const PickRecord& pick) {
    (void)point;
    const std::ptrdiff_t index = IndexInDocument();
    if (index < 0 || control() == nullptr || !pick.valid) {
        return false;
    }
    const CameraRecord camera = control()->GetCamera();
    backdrop_->PlaceAtPick(pick, camera.eye, camera.target);
    zoruvis::zvhObjectWrapper* object = nullptr;
    document_->GetBackDrop(static_cast<std::size_t>(index), &object);
    if (object != nullptr && object->IsValid()) {
        const math::Mat4 placement = backdrop_->BuildTransform();
        ZVSetObjectTransform(object->Get(), &placement);
    }
    SetHidden(false);
    if (placed_) {
        placed_();
    }
    return true;
}

}  // namespace converter
