#include "converter/document/layer_placement.h"

#include <tuple>
#include <utility>

namespace converter {

namespace {

bool IsEmpty(ui::Size client) {
    return client.width <= 0 || client.height <= 0;
}

// The extent an anchored position is measured against: the client in pixels, 1 in fractions.
float Extent(const LayerPlacement& placement, int pixels) {
    return placement.fractions ? 1.0f : static_cast<float>(pixels);
}

}  // namespace

LayerPlacement ReadPlacement(const LayerGeometry& layer) {
    LayerPlacement placement;
    placement.rightAnchored = layer.rightAnchored != 0;
    placement.bottomAnchored = layer.bottomAnchored != 0;
    placement.x = placement.rightAnchored ? layer.right : layer.left;
    placement.y = placement.bottomAnchored ? layer.bottom : layer.top;
    placement.width = layer.right - layer.left;
    placement.height = layer.bottom - layer.top;
    placement.fractions = layer.units != 0;
    placement.keepAspect = layer.keepAspect != 0;
    return placement;
}

void WritePlacement(const LayerPlacement& placement, LayerGeometry& layer) {
    layer.left = placement.rightAnchored ? placement.x - placement.width : placement.x;
    layer.right = layer.left + placement.width;
    layer.top = placement.bottomAnchored ? placement.y - placement.height : placement.y;
    layer.bottom = layer.top + placement.height;
    layer.units = placement.fractions ? 1 : 0;
    layer.rightAnchored = placement.rightAnchored ? 1 : 0;
    layer.bottomAnchored = placement.bottomAnchored ? 1 : 0;
    layer.keepAspect = placement.keepAspect ? 1 : 0;
}

void SetUnits(LayerPlacement& placement, bool fractions, ui::Size client) {
    if (fractions == placement.fractions || IsEmpty(client)) {
        return;
    }
    const float w = static_cast<float>(client.width);
    const float h = static_cast<float>(client.height);
    const float sx = fractions ? 1.0f / w : w;
    const float sy = fractions ? 1.0f / h : h;
    placement.x *= sx;
    placement.width *= sx;
    placement.y *= sy;
    placement.height *= sy;
    placement.fractions = fractions;
}

void SetRightAnchored(LayerPlacement& placement, bool on, ui::Size client) {
    if (on == placement.rightAnchored || IsEmpty(client)) {
        return;
    }
    placement.x = Extent(placement, client.width) - (placement.x + placement.width);
    placement.rightAnchored = on;
}

void SetBottomAnchored(LayerPlacement& placement, bool on, ui::Size client) {
    if (on == placement.bottomAnchored || IsEmpty(client)) {
        return;
    }
    placement.y = Extent(placement, client.height) - (placement.y + placement.height);
    placement.bottomAnchored = on;
}

void SetWidth(LayerPlacement& placement, float width) {
    if (placement.keepAspect && placement.width != 0) {
        placement.height *= width / placement.width;
    }
    placement.width = width;
}

void SetHeight(LayerPlacement& placement, float height) {
    if (placement.keepAspect && placement.height != 0) {
        placement.width *= height / placement.height;
    }
    placement.height = height;
}

void SizeFromImage(LayerPlacement& placement, QSize image, ui::Size client) {
    if (image.isEmpty() || (placement.fractions && IsEmpty(client))) {
        return;
    }
    placement.width = static_cast<float>(image.width());
    placement.height = static_cast<float>(image.height());
    if (placement.fractions) {
        placement.width /= static_cast<float>(client.width);
        placement.height /= static_cast<float>(client.height);
    }
}

void FitNewImage(LayerGeometry& layer, QSize image, ui::Size client) {
    LayerPlacement placement = ReadPlacement(layer);
    SizeFromImage(placement, image, client);
    WritePlacement(placement, layer);
}

void StoreRectInPixels(LayerGeometry& layer, const LayerPixelRect& rect, ui::Size client) {
    const auto axis = [](float nearEdge, float farEdge, bool anchored, int extent) {
        if (!anchored) {
            return std::pair{nearEdge, farEdge};
        }
        const float fromFar = static_cast<float>(extent) - farEdge;
        return std::pair{fromFar - (farEdge - nearEdge), fromFar};
    };
    std::tie(layer.left, layer.right) =
        axis(rect.left, rect.right, layer.rightAnchored != 0, client.width);
    std::tie(layer.top, layer.bottom) =
        axis(rect.top, rect.bottom, layer.bottomAnchored != 0, client.height);
    layer.units = 0;
}

}  // namespace converter
