#include "matselector/transform_page.h"

#include "matselector/texture_placement.h"

namespace matselector {

namespace {

constexpr std::uint32_t kUnitPercent = 15;

struct HandleRow {
    std::uint32_t id;
    CZMTransform::DragMode mode;
    ui::CursorShape cursor;
};
constexpr HandleRow kHandles[] = {
    {CZMTransform::kIdOffsetHandle, CZMTransform::DragMode::kOffset, ui::CursorShape::SizeAll},
    {CZMTransform::kIdScaleHandle, CZMTransform::DragMode::kScale, ui::CursorShape::SizeHorizontal},
    {CZMTransform::kIdRotationHandle, CZMTransform::DragMode::kRotation, ui::CursorShape::Cross},
};

// The scales after a change of the page. The keep-proportions toggle takes the present ratio
// (false: nothing more to do); while proportions are kept the other scale follows the typed
// one, which keeps its text as typed.
template <typename Placement>
bool FollowScales(std::uint32_t senderId, const Placement& placement, bool keep, float& proportion,
                  framework::CZFUFloatEdit& scaleX, framework::CZFUFloatEdit& scaleY) {
    if (senderId == CZMTransform::kIdKeepProportions) {
        if (placement.scaleY != 0.0f) {
            proportion = placement.scaleX / placement.scaleY;
        }
        return false;
    }
    if (keep && proportion != 0.0f) {
        if (senderId == CZMTransform::kIdScaleX) {
            scaleY.SetValue(placement.scaleX / proportion);
        } else if (senderId == CZMTransform::kIdScaleY) {
            scaleX.SetValue(placement.scaleY * proportion);
        }
    }
    return true;
}

}  // namespace

CZMTransform::CZMTransform(MatSelectorEditState& state, std::uint32_t templateId, TextureSlot slot)
    : CZMPage(state, templateId), slot_(slot) {
    TexturePlacement& placement = Placement();
    scaleXEdit_ = AddUnitFloatEdit(kIdScaleX, placement.scaleX, kUnitPercent);
    scaleYEdit_ = AddUnitFloatEdit(kIdScaleY, placement.scaleY, kUnitPercent);
    scaleXEdit_->SetUpdateDelay(0);
    scaleYEdit_->SetUpdateDelay(0);
    AddFloatEdit(kIdOffsetX, placement.offsetX, 4)->SetUpdateDelay(0);
    AddFloatEdit(kIdOffsetY, placement.offsetY, 4)->SetUpdateDelay(0);
    AddAngleEdit(kIdRotation, placement.rotation)->SetUpdateDelay(0);
    AddCheckBox(kIdKeepProportions, keepProportions_);
    proportion_ = ScaleProportion(placement);
}

void CZMTransform::OnPageChanged(std::uint32_t senderId) {
    const TexturePlacement before = Placement();
    StoreControls();
    TexturePlacement& placement = Placement();
    if (!FollowScales(senderId, placement, KeepsProportions(), proportion_, *scaleXEdit_,
                      *scaleYEdit_)) {
        return;
    }
    const std::optional<math::Mat4> matrix = MatrixFromPlacement(placement);
    if (!matrix) {
        // A zero scale: the slot keeps the matrix it had.
        placement = before;
        return;
    }
    (State().desc->*SlotFieldsOf(slot_).block).matrix = *matrix;
    ApplyStageSettingsRule(State(), slot_);
    UpdateSelector();
}

bool CZMTransform::OnCommand(ui::CommandId id) {
    switch (id) {
        case kIdResetOffset:
            ResetAndApply([](TexturePlacement& p) { p.offsetX = p.offsetY = 0.0f; });
            return true;
        case kIdResetScale:
            ResetAndApply([](TexturePlacement& p) { p.scaleX = p.scaleY = 1.0f; });
            return true;
        case kIdResetRotation:
            ResetAndApply([](TexturePlacement& p) { p.rotation = 0.0f; });
            return true;
        default:
            return CZMPage::OnCommand(id);
    }
}

void CZMTransform::ResetAndApply(void (*reset)(TexturePlacement&)) {
    reset(Placement());
    LoadControls();
    OnPageChanged(0);
}

void CZMTransform::SetEnabled(bool enabled) {
    enabled_ = enabled;
    for (std::uint32_t id : ItemIds()) {
        EnableItem(id, enabled);
    }
    // The handles stay disabled windows: the page takes the mouse over them.
    for (const HandleRow& handle : kHandles) {
        EnableItem(handle.id, false);
    }
}

CZMTransform::DragMode CZMTransform::HandleAt(ui::Point point) const {
    for (const HandleRow& handle : kHandles) {
        if (ItemRect(handle.id).Contains(point)) {
            return handle.mode;
        }
    }
    return DragMode::kNone;
}

void CZMTransform::OnSetCursor(ui::Point client) {
    CZMPage::OnSetCursor(client);
    const DragMode mode = dragMode_ != DragMode::kNone ? dragMode_ : HandleAt(client);
    ui::CursorShape cursor = ui::CursorShape::Arrow;
    for (const HandleRow& handle : kHandles) {
        if (enabled_ && handle.mode == mode) {
            cursor = handle.cursor;
        }
    }
    SetCursor(cursor);
}

void CZMTransform::OnMouseDown(const ui::MouseEvent& e) {
    if (!enabled_) {
        return;
    }
    dragMode_ = HandleAt(e.pos);
    pressPoint_ = e.pos;
    if (dragMode_ != DragMode::kNone) {
        SetCapture();
    }
}

void CZMTransform::OnMouseUp(const ui::MouseEvent& e) {
    (void)e;
    if (dragMode_ != DragMode::kNone) {
        ReleaseCapture();
    }
    dragMode_ = DragMode::kNone;
}

void CZMTransform::OnMouseMove(const ui::MouseEvent& e) {
    if (!enabled_ || dragMode_ == DragMode::kNone) {
        return;
    }
    const int dx = e.pos.x - pressPoint_.x;
    const int dy = e.pos.y - pressPoint_.y;
    TexturePlacement& placement = Placement();
    switch (dragMode_) {
        case DragMode::kOffset:
            DragOffset(placement, dx, dy);
            pressPoint_ = e.pos;
            break;
        case DragMode::kScale:
            DragScale(placement, dx, dy, KeepsProportions());
            pressPoint_ = e.pos;
            break;
        case DragMode::kRotation:
            if (!DragRotation(placement, dx, dy)) {
                return;
            }
            break;
        case DragMode::kNone:
            return;
    }
    LoadControls();
    OnPageChanged(0);
}

// --- Object texture ---------------------------------------------------------------------------

CZMObjTransform::CZMObjTransform(MatSelectorEditState& state, std::uint32_t templateId)
    : CZMPage(state, templateId) {
    ObjectTexturePlacement& placement = Placement();
    scaleXEdit_ = AddUnitFloatEdit(kIdScaleX, placement.scaleX, kUnitPercent);
    scaleYEdit_ = AddUnitFloatEdit(kIdScaleY, placement.scaleY, kUnitPercent);
    scaleXEdit_->SetUpdateDelay(0);
    scaleYEdit_->SetUpdateDelay(0);
    AddFloatEdit(kIdOffsetX, placement.offsetX, 4)->SetUpdateDelay(0);
    AddFloatEdit(kIdOffsetY, placement.offsetY, 4)->SetUpdateDelay(0);
    AddFloatEdit(kIdOffsetZ, placement.offsetZ, 4)->SetUpdateDelay(0);
    AddAngleEdit(kIdFirstAngle, placement.firstAngle)->SetUpdateDelay(0);
    AddAngleEdit(kIdSecondAngle, placement.secondAngle)->SetUpdateDelay(0);
    AddCheckBox(CZMTransform::kIdKeepProportions, keepProportions_);
    proportion_ = placement.scaleY != 0.0f ? placement.scaleX / placement.scaleY : 1.0f;
}

void CZMObjTransform::OnPageChanged(std::uint32_t senderId) {
    const ObjectTexturePlacement before = Placement();
    StoreControls();
    ObjectTexturePlacement& placement = Placement();
    if (!FollowScales(senderId, placement, keepProportions_ != 0, proportion_, *scaleXEdit_,
                      *scaleYEdit_)) {
        return;
    }
    const std::optional<math::Mat4> matrix = MatrixFromObjectPlacement(placement);
    if (!matrix) {
        placement = before;  // a zero scale: the slot keeps its matrix
        return;
    }
    const SlotFields& fields = SlotFieldsOf(TextureSlot::kObjectTexture);
    (State().desc->*fields.block).matrix = *matrix;
    ApplyStageSettingsRule(State(), TextureSlot::kObjectTexture);
    UpdateSelector();
}

bool CZMObjTransform::OnCommand(ui::CommandId id) {
    switch (id) {
        case CZMTransform::kIdResetOffset:
            ResetAndApply([](ObjectTexturePlacement& p) { p.offsetX = p.offsetY = p.offsetZ = 0; });
            return true;
        case CZMTransform::kIdResetScale:
            ResetAndApply([](ObjectTexturePlacement& p) { p.scaleX = p.scaleY = 1.0f; });
            return true;
        case CZMTransform::kIdResetRotation:
            ResetAndApply([](ObjectTexturePlacement& p) { p.firstAngle = p.secondAngle = 0; });
            return true;
        default:
            return CZMPage::OnCommand(id);
    }
}

void CZMObjTransform::ResetAndApply(void (*reset)(ObjectTexturePlacement&)) {
    reset(Placement());
    LoadControls();
    OnPageChanged(0);
}

}  // namespace matselector
