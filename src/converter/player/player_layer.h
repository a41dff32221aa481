#pragma once
// An image layer as the player control draws it: a picture placed as a rectangle on the view,
// behind the scene or in front of it.
//
// The rectangle is measured in pixels of the view, or in fractions of its width and height
// (`units` set). An anchored edge is measured from the view's right or bottom edge: then `right`
// (`bottom`) is the distance of the picture's right (bottom) edge from it, and the width stays
// right - left. A pinned layer instead hangs at the tip of a needle stuck into the scene: the
// picture's needle point lies where the tip projects, and the picture grows and shrinks with
// the distance as the scene does. Its kept width and height are then its size as fractions of
// the view's width at the moment it was pinned, and `needleStep` is the world length that a
// hundredth of the view's half-width covered at the tip then; its rectangle is where it was
// last laid out, which the host may store back.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine_client/handles.h"
#include "platform/math/types.h"

class View_;

namespace converter {

// Where a layer lies and how it is measured; the job's layer records and the control's share it.
struct LayerGeometry {
    float left = 0;
    float right = 0;
    float top = 0;
    float bottom = 0;
    float needleLength = 0;
    math::Vec3 needleDirection;
    math::Vec3 fixedPoint;
    // The picture's pixel that lies on the needle's tip.
    float needleX = 0;
    float needleY = 0;
    float keptWidth = 0;
    float keptHeight = 0;
    float needleStep = 0;
    std::uint8_t units = 1;       // 1: fractions of the view; 0: pixels
    std::uint8_t option1308 = 1;  // check box 1308: kept and stored, read by nothing, meaning open
    std::uint8_t pinned = 0;
    std::uint8_t keepSize = 0;
    std::uint8_t keepAspect = 1;
    std::uint8_t rightAnchored = 0;
    std::uint8_t bottomAnchored = 0;
};

struct PlayerLayerRecord : LayerGeometry {
    float imageWidth = 0;  // the picture in pixels; 0 without one
    float imageHeight = 0;
    bool inFront = false;  // drawn over the scene instead of behind it
    // A marker of the pin of the record at this index of the same list: drawn at its picture's
    // size in pixels, the middle of its bottom edge (less 2 pixels) on that layer's needle point.
    std::optional<std::size_t> marksNeedleOf;
    // The picture as a material; a layer without one is not drawn.
    zoruvis::zvhMaterialWrapper material;
};

// Where a layer lies on a view, in pixels with y growing downwards.
struct LayerPixelRect {
    float left = 0;
    float right = 0;
    float top = 0;
    float bottom = 0;
};

// The layer's rectangle on a view of the size. A pinned layer needs the view; empty when its
// needle's tip lies behind the eye, when it has no picture size or needle step, or without a
// view. An empty viewport gives nothing either.
std::optional<LayerPixelRect> PlaceLayer(const PlayerLayerRecord& layer, View_* view,
                                         float viewportWidth, float viewportHeight);

// Where a needle marker lies: on the needle point of the pinned layer it marks. Empty when that
// layer lies nowhere on the view or has no picture size.
std::optional<LayerPixelRect> PlaceNeedleMarker(const PlayerLayerRecord& marker,
                                                const PlayerLayerRecord& marked, View_* view,
                                                float viewportWidth, float viewportHeight);
// Places every record of a list: markers on the layers they mark, the others by PlaceLayer.
std::optional<LayerPixelRect> PlaceListedLayer(const std::vector<PlayerLayerRecord>& layers,
                                               std::size_t index, View_* view, float viewportWidth,
                                               float viewportHeight);

}  // namespace converter
