#include "converter/player/player_layer.h"

#include <cmath>

#include "engine/render/view.h"
#include "engine/zv_api.h"

namespace converter {

namespace {

// The step in normalised x that a layer's needle step was measured over when it was pinned.
constexpr float kNeedleStepScreen = 0.01f;

// A world point on the screen in normalised coordinates; empty behind the eye.
std::optional<math::Vec3> Project(math::Vec3 point, const math::Mat4& viewProjection) {
    const math::Vec4 h =
        math::Transform(math::Vec4{point.x, point.y, point.z, 1.0f}, viewProjection);
    if (h.w <= 1e-6f) {
        return std::nullopt;
    }
    return math::Vec3{h.x / h.w, h.y / h.w, h.z / h.w};
}

// One axis of an unpinned layer: the near and far edge in pixels. An anchored axis measures its
// far edge from the view's far side.
std::pair<float, float> PlaceAxis(float nearEdge, float farEdge, bool anchored, float scale,
                                  float extent) {
    const float size = (farEdge - nearEdge) * scale;
    if (!anchored) {
        return {nearEdge * scale, nearEdge * scale + size};
    }
    const float far = extent - farEdge * scale;
    return {far - size, far};
}

std::optional<LayerPixelRect> PlacePinnedLayer(const PlayerLayerRecord& layer, View_* view,
                                               float width, float height) {
    ViewDesc desc;
    math::Mat4 viewProjection;
    if (view == nullptr || layer.needleStep <= 0 || layer.imageWidth <= 0 ||
        layer.imageHeight <= 0 || ZVGetViewDesc(view, &desc) != base::kOk ||
        ZVGetViewProjectionMatrix(view, &viewProjection) != base::kOk) {
        return std::nullopt;
    }
    const math::Vec3 tip = layer.fixedPoint + layer.needleDirection * layer.needleLength;
    const math::Vec3 forward = math::Normalize(desc.target - desc.eye);
    const math::Vec3 right = math::Normalize(math::Cross(forward, desc.up));
    const auto at = Project(tip, viewProjection);
    const auto beside = Project(tip + right * layer.needleStep, viewProjection);
    if (!at || !beside) {
        return std::nullopt;
    }
    // How much larger the scene looks at the tip than when the layer was pinned.
    const float growth = std::fabs(beside->x - at->x) / kNeedleStepScreen;
    const float pictureWidth = layer.keptWidth * width * growth;
    const float pictureHeight = layer.keptHeight * width * growth;
    LayerPixelRect rect;
    const float tipX = (at->x + 1.0f) * 0.5f * width;
    const float tipY = (at->y + 1.0f) * 0.5f * height;
    rect.left = tipX - layer.needleX / layer.imageWidth * pictureWidth;
    rect.top = tipY - layer.needleY / layer.imageHeight * pictureHeight;
    rect.right = rect.left + pictureWidth;
    rect.bottom = rect.top + pictureHeight;
    return rect;
}

}  // namespace

std::optional<LayerPixelRect> PlaceLayer(const PlayerLayerRecord& layer, View_* view,
                                         float viewportWidth, float viewportHeight) {
    if (viewportWidth <= 0 || viewportHeight <= 0) {
        return std::nullopt;
    }
    if (layer.pinned != 0) {
        return PlacePinnedLayer(layer, view, viewportWidth, viewportHeight);
    }
    const float scaleX = layer.units != 0 ? viewportWidth : 1.0f;
    const float scaleY = layer.units != 0 ? viewportHeight : 1.0f;
    const auto [left, right] =
        PlaceAxis(layer.left, layer.right, layer.rightAnchored != 0, scaleX, viewportWidth);
    const auto [top, bottom] =
        PlaceAxis(layer.top, layer.bottom, layer.bottomAnchored != 0, scaleY, viewportHeight);
    return LayerPixelRect{left, right, top, bottom};
}

std::optional<LayerPixelRect> PlaceNeedleMarker(const PlayerLayerRecord& marker,
                                                const PlayerLayerRecord& marked, View_* view,
                                                float viewportWidth, float viewportHeight) {
    const auto rect = PlaceLayer(marked, view, viewportWidth, viewportHeight);
    if (!rect || marked.imageWidth <= 0 || marked.imageHeight <= 0) {
        return std::nullopt;
    }
    const float needleX =
        rect->left + marked.needleX * (rect->right - rect->left) / marked.imageWidth;
    const float needleY =
        rect->top + marked.needleY * (rect->bottom - rect->top) / marked.imageHeight;
    // The marker's tip: the middle of its bottom row, two pixels left of the centre.
    const float width = marker.imageWidth;
    const float height = marker.imageHeight;
    LayerPixelRect placed;
    placed.left = std::round(needleX) - std::trunc(width / 2) - 2;
    placed.right = placed.left + width;
    placed.top = std::round(needleY) - height + 1;
    placed.bottom = placed.top + height;
    return placed;
}

std::optional<LayerPixelRect> PlaceListedLayer(const std::vector<PlayerLayerRecord>& layers,
                                               std::size_t index, View_* view, float viewportWidth,
                                               float viewportHeight) {
    const PlayerLayerRecord& layer = layers[index];
    if (layer.marksNeedleOf) {
        if (*layer.marksNeedleOf >= layers.size() || *layer.marksNeedleOf == index) {
            return std::nullopt;
        }
        return PlaceNeedleMarker(layer, layers[*layer.marksNeedleOf], view, viewportWidth,
                                 viewportHeight);
    }
    return PlaceLayer(layer, view, viewportWidth, viewportHeight);
}

}  // namespace converter
