// Materials dragged onto the view from the material views of other windows. The sender asks by
// registered messages whether the window takes materials, whether it would take this one at a
// point, and finally drops it there; the view answers through the player control's pick.

#include <cstdint>

#include "converter/document/document.h"
#include "converter/view/view.h"
#include "engine/zv_api.h"
#include "engine_client/handles.h"
#include "platform/ui/input.h"

namespace converter {

namespace {

// The point of a drag message: signed 16-bit x in the low word, y in the high word.
ui::Point DragPoint(ui::LParam l) {
    const auto packed = static_cast<std::uint32_t>(l);
    return {static_cast<std::int16_t>(packed & 0xFFFF),
            static_cast<std::int16_t>((packed >> 16) & 0xFFFF)};
}

}  // namespace

void Ck4vConvChildView::ListenForMaterialDrags() {
    const MaterialDragMessages& ids = MaterialDragMessages::Get();
    for (ui::MessageId id : {ids.targetOk, ids.drag, ids.drop}) {
        const auto answer = [this, id](ui::WParam w, ui::LParam l) {
            ui::LResult result = 0;
            AnswerMaterialDrag(id, w, l, &result);
            return result;
        };
        // A sender may name the view or the control's window under the pointer.
        OnMessageId(id, answer);
        if (player_) {
            player_->OnMessageId(id, answer);
        }
    }
}

bool Ck4vConvChildView::AnswerMaterialDrag(ui::MessageId message, ui::WParam w, ui::LParam l,
                                           ui::LResult* result) {
    const MaterialDragMessages& ids = MaterialDragMessages::Get();
    if (message == ids.targetOk) {
        *result = w != 0 ? 1 : 0;
        return true;
    }
    if (message != ids.drag && message != ids.drop) {
        return false;
    }
    *result = 0;
    auto* material = reinterpret_cast<Material_*>(w);
    Ck4vConversionJob* job = Job();
    if (material == nullptr || !player_ || job == nullptr) {
        return true;
    }
    const ui::Point screen = ClientToScreen(DragPoint(l));
    // With Ctrl held a material goes through a pane of glass onto the part behind it.
    const auto mode = ui::IsKeyDown(ui::Key::Control) ? CPlayerControl::PickMode::kThroughSeeThrough
                                                      : CPlayerControl::PickMode::kNearest;
    PickRecord pick = player_->Pick(player_->ScreenToClient(screen), mode);
    // The pick's material reference is the view's to drop, on every path.
    ZVReleaseMaterial(&pick.material);
    // Only parts of the document's own objects take a material: a backdrop or an object that
    // a frame added lies beyond them.
    if (!pick.valid || job->GetObjectSet().At(pick.objectIndex) == nullptr) {
        return true;
    }
    if (message == ids.drop) {
        const zoruvis::zvhMaterialWrapper dropped(material);
        ApplyMaterialToPart(pick.objectIndex, pick.part, dropped.Get(),
                            ui::IsKeyDown(ui::Key::Shift));
        player_->Redraw();
    }
    *result = 1;
    return true;
}

}  // namespace converter
