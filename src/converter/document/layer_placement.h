#pragma once
// A layer's place as its properties panel edits it: a position and a size in the layer's units
// (fractions of the view, or pixels). The position is the near edge, or, where the layer is
// anchored to the right (bottom), the distance of its right (bottom) edge from the view's.
// Changing the units or an anchor keeps the picture where it is on the view.

#include <QSize>

#include "converter/player/player_layer.h"
#include "platform/ui/geometry.h"

namespace converter {

struct LayerPlacement {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    bool fractions = true;
    bool rightAnchored = false;
    bool bottomAnchored = false;
    bool keepAspect = true;
};

LayerPlacement ReadPlacement(const LayerGeometry& layer);
void WritePlacement(const LayerPlacement& placement, LayerGeometry& layer);

// The numbers convert with the client's size, both ways. An empty client changes nothing.
void SetUnits(LayerPlacement& placement, bool fractions, ui::Size client);
void SetRightAnchored(LayerPlacement& placement, bool on, ui::Size client);
void SetBottomAnchored(LayerPlacement& placement, bool on, ui::Size client);
// With keep aspect the other side follows in proportion, unless it was 0 wide (high) before.
void SetWidth(LayerPlacement& placement, float width);
void SetHeight(LayerPlacement& placement, float height);
// The picture at its own size in pixels, in the placement's units; the position stays.
void SizeFromImage(LayerPlacement& placement, QSize image, ui::Size client);
// A new picture of the layer keeps the edges it is measured from and takes its own size.
void FitNewImage(LayerGeometry& layer, QSize image, ui::Size client);
// Keeps a rectangle on a client of the size as the layer's place in pixels, measured from the
// edges the layer is anchored to.
void StoreRectInPixels(LayerGeometry& layer, const LayerPixelRect& rect, ui::Size client);

}  // namespace converter
