#include "converter/view/layer_image_drag.h"

#include <cmath>
#include <tuple>

namespace converter {

namespace {

// One axis of an unpinned layer as its offset from the edge it is measured from and its size.
struct Axis {
    float& nearEdge;
    float& farEdge;
    bool anchored;

    // The offset: the far edge's distance from the far side when anchored, else the near edge.
    float Offset() const { return anchored ? farEdge : nearEdge; }
    float Size() const { return farEdge - nearEdge; }
    void Set(float offset, float size) const {
        if (anchored) {
            farEdge = offset;
            nearEdge = offset - size;
        } else {
            nearEdge = offset;
            farEdge = offset + size;
        }
    }
};

Axis Horizontal(LayerGeometry& layer) {
    return {layer.left, layer.right, layer.rightAnchored != 0};
}

Axis Vertical(LayerGeometry& layer) {
    return {layer.top, layer.bottom, layer.bottomAnchored != 0};
}

// A client coordinate in the layer's measure along one axis: a fraction or pixels, counted from
// the far side when anchored.
float InLayerMeasure(float value, float extent, bool fractions, bool anchored) {
    if (fractions) {
        value /= extent;
        return anchored ? 1.0f - value : value;
    }
    return anchored ? extent - value : value;
}

bool HasArea(const LayerPixelRect& r) {
    return std::isfinite(r.left) && std::isfinite(r.right) && std::isfinite(r.top) &&
           std::isfinite(r.bottom) && r.right - r.left > 0 && r.bottom - r.top > 0;
}

}  // namespace

void PanLayerImage(LayerGeometry& layer, ui::Size client, float dx, float dy,
                   const LayerPixelRect& shown, float imageWidth, float imageHeight) {
    if (client.width <= 0 || client.height <= 0) {
        return;
    }
    if (layer.pinned != 0) {
        const float shownWidth = shown.right - shown.left;
        const float shownHeight = shown.bottom - shown.top;
        if (shownWidth <= 0 || shownHeight <= 0) {
            return;
        }
        // The picture follows the pointer: the pixel on the needle's tip moves the other way.
        layer.needleX -= dx * imageWidth / shownWidth;
        layer.needleY -= dy * imageHeight / shownHeight;
        return;
    }
    if (layer.units != 0) {
        dx /= static_cast<float>(client.width);
        dy /= static_cast<float>(client.height);
    }
    const Axis x = Horizontal(layer);
    const Axis y = Vertical(layer);
    x.Set(x.Offset() + (x.anchored ? -dx : dx), x.Size());
    y.Set(y.Offset() + (y.anchored ? -dy : dy), y.Size());
}

void ZoomLayerImage(LayerGeometry& layer, ui::Size client, float x, float y, float steps,
                    PinnedLayerWheel pinnedWheel) {
    if (client.width <= 0 || client.height <= 0) {
        return;
    }
    if (layer.pinned != 0 && pinnedWheel == PinnedLayerWheel::kNeedleLength) {
        layer.needleLength += steps * kNeedlePerStep;
        return;
    }
    const float factor = 1.0f + steps * kLayerZoomPerStep;
    if (layer.pinned != 0) {
        layer.keptWidth *= factor;
        layer.keptHeight *= factor;
        return;
    }
    const bool fractions = layer.units != 0;
    for (const auto& [axis, at, extent] : {std::tuple{Horizontal(layer), x, client.width},
                                           std::tuple{Vertical(layer), y, client.height}}) {
        const float point =
            InLayerMeasure(at, static_cast<float>(extent), fractions, axis.anchored);
        const float d = point - axis.Offset();
        axis.Set(axis.Offset() + d - d * factor, axis.Size() * factor);
    }
}

bool RepinLayerImage(LayerGeometry& layer, const LayerPixelRect& shown,
                     const LayerPixelRect& wanted, float imageWidth, float imageHeight) {
    if (!HasArea(shown) || !HasArea(wanted) || imageWidth <= 0 || imageHeight <= 0) {
        return false;
    }
    const float shownWidth = shown.right - shown.left;
    const float shownHeight = shown.bottom - shown.top;
    const float wantedWidth = wanted.right - wanted.left;
    const float wantedHeight = wanted.bottom - wanted.top;
    // The needle's tip on the view, which the picture hangs from wherever it is moved.
    const float tipX = shown.left + layer.needleX / imageWidth * shownWidth;
    const float tipY = shown.top + layer.needleY / imageHeight * shownHeight;
    layer.needleX = (tipX - wanted.left) / wantedWidth * imageWidth;
    layer.needleY = (tipY - wanted.top) / wantedHeight * imageHeight;
    layer.keptWidth *= wantedWidth / shownWidth;
    layer.keptHeight *= wantedHeight / shownHeight;
    return true;
}

}  // namespace converter
