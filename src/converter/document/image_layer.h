#pragma once
// Image layers of a conversion job: pictures laid over the view behind the scene (the back
// list) or in front of it (the front list). Each keeps its picture, its place on the view (see
// player_layer.h for how the place is measured), an optional colour key and the material it is
// drawn with.

#include <QImage>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "converter/player/player_layer.h"
#include "engine_client/handles.h"
#include "platform/math/types.h"
#include "platform/ui/geometry.h"

namespace converter {

struct ImageLayerRecord : LayerGeometry {
    std::string path;  // the picture's file
    QImage image;
    zoruvis::zvhMaterialWrapper material;
    std::uint32_t keyColour = 0xFF008000u;
    std::uint32_t keyTolerance[3] = {10, 10, 10};  // red, green, blue; the low byte counts
    std::int32_t listImage = -1;
    std::uint8_t colourKeyOn = 0;
    std::uint8_t visible = 1;

    // Renews the material's picture from the image, colour-keyed when the key is on. Makes the
    // material first when the layer has none. False, with the material unchanged, without an
    // image or when the engine refuses it.
    bool CreateTextureFromImage();
};

using ImageLayerList = std::vector<std::unique_ptr<ImageLayerRecord>>;

// A new layer showing the picture at its own size on a view of the size, in fractions of the
// view: from the top left corner, or, for a picture wider than 0.8 of the view, across the
// middle 0.8 of it with its shape kept. Null for a picture that is empty or cannot be made into
// a material.
std::unique_ptr<ImageLayerRecord> MakeImageLayer(const std::string& path, QImage image,
                                                 ui::Size view);

// The record as the player control takes it.
PlayerLayerRecord ToPlayerLayer(const ImageLayerRecord& layer, bool inFront);
// Where the layer lies on a client of the size that shows the view, in pixels (PlaceLayer).
std::optional<LayerPixelRect> LayerRectOnView(const ImageLayerRecord& layer, View_* view,
                                              ui::Size client);

// The picture that marks a pinned layer's needle point on the view.
struct NeedleMarker {
    const ImageLayerRecord* marked = nullptr;   // the pinned layer
    const ImageLayerRecord* picture = nullptr;  // the marker's picture and material
};

// What the player control draws of the two lists: the visible layers of the back list from
// its last to its first, then those of the front list in order, then the marker of the marked
// layer's needle over everything, while that layer is drawn and pinned.
std::vector<PlayerLayerRecord> BuildPlayerLayers(const ImageLayerList& back,
                                                 const ImageLayerList& front,
                                                 const NeedleMarker& marker = {});

}  // namespace converter
