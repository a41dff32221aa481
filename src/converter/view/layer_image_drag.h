#pragma once
// Moving and sizing the selected layer's picture with the mouse, when no tool is active: a drag
// moves it, a wheel notch scales it about the cursor. The layer's own measures are kept: in
// fractions of the view (`units`) or pixels, and measured from the right or bottom edge where it
// is anchored there. A pinned layer instead slides on its needle (a drag moves the picture's
// needle point) and grows or shrinks about it (a notch scales its kept size); its needle can be
// lengthened instead, which brings the picture nearer or farther.

#include "converter/player/player_layer.h"
#include "platform/ui/geometry.h"

namespace converter {

// Each wheel notch scales by 2 % and lengthens a needle by 0.1.
inline constexpr float kLayerZoomPerStep = 0.02f;
inline constexpr float kNeedlePerStep = 0.1f;

// What a wheel notch does to a pinned layer.
enum class PinnedLayerWheel { kScale, kNeedleLength };

// Moves the picture by (dx, dy) pixels of a client of the size. A pinned layer's needle point
// moves by as many pixels of its picture as the pixels of the view cover of it
// (`imageWidth` x `imageHeight` shown in `shown`); nothing for a picture of no size.
void PanLayerImage(LayerGeometry& layer, ui::Size client, float dx, float dy,
                   const LayerPixelRect& shown, float imageWidth, float imageHeight);

// Scales the picture by 1 + steps x kLayerZoomPerStep so that the point (x, y) of the client
// stays where it is; a pinned layer scales its kept size, or lengthens its needle by
// steps x kNeedlePerStep. An empty client changes nothing.
void ZoomLayerImage(LayerGeometry& layer, ui::Size client, float x, float y, float steps,
                    PinnedLayerWheel pinnedWheel = PinnedLayerWheel::kScale);

// Moves and scales a pinned layer that lies at `shown` so that, at the same camera, it lies at
// `wanted` (both in pixels): the pixel of the picture on the needle's tip changes and the kept
// size scales, while the needle stays where it is. False, with the layer unchanged, when either
// rectangle is empty or not finite, or the picture has no size.
bool RepinLayerImage(LayerGeometry& layer, const LayerPixelRect& shown,
                     const LayerPixelRect& wanted, float imageWidth, float imageHeight);

}  // namespace converter
