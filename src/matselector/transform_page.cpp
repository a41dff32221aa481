#include "matselector/transform_page.h"

#include "matselector/texture_placement.h"

namespace matselector {

namespace {

constexpr std::uint32_t kUnitPercent = 15;

using DragMode = CZMTransformHandles::DragMode;

struct HandleRow {
    std::uint32_t id;
    DragMode mode;
    ui::CursorShape cursor;
};
constexpr HandleRow kHandles[] = {
    {CZMTransformHandles::kIdOffsetHandle, DragMode::kOffset, ui::CursorShape::SizeAll},
    {CZMTransformHandles::kIdScaleHandle, DragMode::kScale, ui::CursorShape::SizeHorizontal},
    {CZMTransformHandles::kIdRotationHandle, DragMode::kRotation, ui::CursorShape::Cross},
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
    : CZMTransformHandles(state, templateId), slot_(slot) {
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
    StoreControls();
    TexturePlacement& placement = Placement();
    if (!FollowScales(senderId, placement, KeepsProportions(), proportion_, *scaleXEdit_,
                      *scaleYEdit_)) {
        return;
    }
    const std::optional<math::Mat4> matrix = MatrixFromPlacement(placement);
    if (!matrix) {
        // A zero scale: the slot keeps the matrix it had, and the boxes show its scale, so
        // that the next change does not read the zero again. (The typed zero is in the
        // placement already: the matrix is what was kept.)
        const TexturePlacement kept =
            PlacementFromMatrix((State().desc->*SlotFieldsOf(slot_).block).matrix);
        placement.scaleX = kept.scaleX;
        placement.scaleY = kept.scaleY;
        LoadControls();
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

bool CZMTransform::DragBy(DragMode mode, int dx, int dy, bool& rememberPoint) {
    TexturePlacement& placement = Placement();
    rememberPoint = mode != DragMode::kRotation;  // a turn counts from the press point
    switch (mode) {
        case DragMode::kOffset:
            DragOffset(placement, dx, dy);
            return true;
        case DragMode::kScale:
            DragScale(placement, dx, dy, KeepsProportions());
            return true;
        case DragMode::kRotation:
            return DragRotation(placement, dx, dy);
        case DragMode::kNone:
            break;
    }
    return false;
}

// --- Handles ----------------------------------------------------------------------------------

void CZMTransformHandles::SetEnabled(bool enabled) {
    enabled_ = enabled;
    for (std::uint32_t id : ItemIds()) {
        EnableItem(id, enabled);
    }
    // The handles stay disabled windows: the page takes the mouse over them.
    for (const HandleRow& handle : kHandles) {
        EnableItem(handle.id, false);
    }
}

DragMode CZMTransformHandles::HandleAt(ui::Point point) const {
    for (const HandleRow& handle : kHandles) {
        if (ItemRect(handle.id).Contains(point)) {
            return handle.mode;
        }
    }
    return DragMode::kNone;
}

void CZMTransformHandles::OnSetCursor(ui::Point client) {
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

void CZMTransformHandles::OnMouseDown(const ui::MouseEvent& e) {
    if (!enabled_) {
        return;
    }
    dragMode_ = HandleAt(e.pos);
    pressPoint_ = e.pos;
    if (dragMode_ != DragMode::kNone) {
        SetCapture();
    }
}

void CZMTransformHandles::OnMouseUp(const ui::MouseEvent& e) {
    (void)e;
    if (dragMode_ != DragMode::kNone) {
        ReleaseCapture();
    }
    dragMode_ = DragMode::kNone;
}

void CZMTransformHandles::OnMouseMove(const ui::MouseEvent& e) {
    if (!enabled_ || dragMode_ == DragMode::kNone) {
        return;
    }
    bool rememberPoint = false;
    if (!DragBy(dragMode_, e.pos.x - pressPoint_.x, e.pos.y - pressPoint_.y, rememberPoint)) {
        return;
    }
    if (rememberPoint) {
        pressPoint_ = e.pos;
    }
    LoadControls();
    OnPageChanged(0);
}

// --- Object texture ---------------------------------------------------------------------------

CZMObjTransform::CZMObjTransform(MatSelectorEditState& state, std::uint32_t templateId)
    : CZMTransformHandles(state, templateId) {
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
    StoreControls();
    ObjectTexturePlacement& placement = Placement();
    if (!FollowScales(senderId, placement, keepProportions_ != 0, proportion_, *scaleXEdit_,
                      *scaleYEdit_)) {
        return;
    }
    const std::optional<math::Mat4> matrix = MatrixFromObjectPlacement(placement);
    if (!matrix) {
        // A zero scale: the slot keeps its matrix, and the boxes show its scale.
        const ObjectTexturePlacement kept = ObjectPlacementFromMatrix(
            (State().desc->*SlotFieldsOf(TextureSlot::kObjectTexture).block).matrix);
        placement.scaleX = kept.scaleX;
        placement.scaleY = kept.scaleY;
        LoadControls();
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

bool CZMObjTransform::DragBy(DragMode mode, int dx, int dy, bool& rememberPoint) {
    ObjectTexturePlacement& placement = Placement();
    rememberPoint = true;
    switch (mode) {
        case DragMode::kOffset:
            DragOffset(placement.offsetX, placement.offsetY, dx, dy);
            return true;
        case DragMode::kScale:
            DragScale(placement.scaleX, placement.scaleY, dx, dy, keepProportions_ != 0);
            return true;
        case DragMode::kRotation:
            return DragObjectTurn(placement, dx, dy);
        case DragMode::kNone:
            break;
    }
    return false;
}

void CZMObjTransform::ResetAndApply(void (*reset)(ObjectTexturePlacement&)) {
    reset(Placement());
    LoadControls();
    OnPageChanged(0);
}

}  // namespace matselector
