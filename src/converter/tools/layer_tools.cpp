#include "converter/tools/layer_tools.h"

#include "converter/document/image_layer.h"
#include "converter/document/layer_placement.h"
#include "converter/player/pick_record.h"
#include "converter/player/player_control.h"
#include "converter/view/frame_gizmos.h"
#include "converter/view/view.h"
#include "engine/render/view.h"
#include "engine/zv_api.h"

namespace converter {

namespace {

// The needle step is measured over this share of the view's width (a hundredth of its
// half-width), as the player measures it again when it lays a pinned layer out.
constexpr float kNeedleStepShare = 0.005f;

}  // namespace

bool PinLayer(ImageLayerRecord& layer, View_* view, ui::Size client, ui::Point point,
              math::Vec3 anchor) {
    ViewDesc desc;
    if (layer.image.isNull() || view == nullptr || client.width <= 0 ||
        base::Failed(ZVGetViewDesc(view, &desc))) {
        return false;
    }
    // Anchored edges count from the far side: the needle point is taken on the picture as shown.
    ImageLayerRecord unpinned;
    static_cast<LayerGeometry&>(unpinned) = layer;
    unpinned.image = layer.image;
    unpinned.pinned = 0;
    const auto rect = LayerRectOnView(unpinned, view, client);
    if (!rect || rect->right - rect->left <= 0 || rect->bottom - rect->top <= 0) {
        return false;
    }
    const float width = static_cast<float>(client.width);
    const float step = PixelsToWorld(view, client.width, anchor, kNeedleStepShare * width);
    if (step <= 0) {
        return false;
    }
    const float shownWidth = rect->right - rect->left;
    const float shownHeight = rect->bottom - rect->top;
    layer.needleX = (static_cast<float>(point.x) - rect->left) *
                    (static_cast<float>(layer.image.width()) / shownWidth);
    layer.needleY = (static_cast<float>(point.y) - rect->top) *
                    (static_cast<float>(layer.image.height()) / shownHeight);
    layer.fixedPoint = anchor;
    layer.needleDirection = math::Normalize(anchor - desc.eye);
    layer.needleLength = 0;
    layer.needleStep = step;
    // Both kept sizes are fractions of the width, which is how the player reads them back.
    layer.keptWidth = shownWidth / width;
    layer.keptHeight = shownHeight / width;
    StoreRectInPixels(layer, *rect, client);
    layer.pinned = 1;
    return true;
}

CLayerFixNeedleTool::CLayerFixNeedleTool(CPlayerControl* control, ImageLayerRecord* layer,
                                         Ck4vConvChildView* view)
    : CToolWithClickOnLButtonUp(control, kToolMode, 0, 0), layer_(layer), view_(view) {}

bool CLayerFixNeedleTool::Execute(ui::Point point, const PickRecord& pick) {
    if (layer_ == nullptr || control() == nullptr || !pick.valid) {
        return false;
    }
    const ui::Rect client = control()->ClientRect();
    if (!PinLayer(*layer_, control()->EngineView(), client.GetSize(), point, pick.hitPoint)) {
        return false;
    }
    if (view_ != nullptr) {
        // Pinned now, the selected layer gets its marker, and the panel shows the pin.
        if (view_->SelectedLayer() == layer_) {
            view_->SetCurrentLayer(layer_);
        }
        view_->RefreshLayerManager();
        view_->UpdateBackground();
    }
    return true;
}

}  // namespace converter
