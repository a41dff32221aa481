#pragma once
// Pinning an image layer to the scene: a click stands the picture's pixel under the pointer on
// the clicked point, so that the picture stays there while the camera moves.

#include "converter/tools/tool.h"
#include "platform/math/types.h"
#include "platform/ui/geometry.h"

class View_;

namespace converter {

struct ImageLayerRecord;

// Pins the layer by its picture's pixel under `point` (client pixels) to `anchor`: the needle
// points from the view's eye to the anchor and is 0 long, the needle step is the world length
// of a hundredth of the view's half-width at the anchor, and the kept size is the picture's size
// on the view as fractions of the client's width, so a pinned layer starts where it was, with
// its shape. The layer is measured in pixels from then on. False, leaving the layer as it was,
// without a picture or a view, for a layer of no size on the view, or for an anchor behind the
// eye.
bool PinLayer(ImageLayerRecord& layer, View_* view, ui::Size client, ui::Point point,
              math::Vec3 anchor);

// The tool that pins one layer with its click, then ends.
class CLayerFixNeedleTool : public CToolWithClickOnLButtonUp {
  public:
    static constexpr std::int32_t kToolMode = 16;
    // The view shows the pinned layer as its current one; it may be null.
    CLayerFixNeedleTool(CPlayerControl* control, ImageLayerRecord* layer, Ck4vConvChildView* view);
    // One click, then the view ends the tool.
    bool KeepsViewState() const override { return false; }
    bool Execute(ui::Point point, const PickRecord& pick) override;
    const ImageLayerRecord* Layer() const { return layer_; }

  private:
    ImageLayerRecord* layer_;
    Ck4vConvChildView* view_;
};

}  // namespace converter
