#pragma once
// A texture slot's matrix as a placement (scale, offset, rotation) and back, and the steps that
// dragging the transform page's handles makes. The slot's matrix maps the surface's texture
// coordinates; the placement describes the inverse, the way the picture lies on the surface.

#include <optional>

#include "matselector/edit_state.h"
#include "platform/math/types.h"

namespace matselector {

// The placement of a slot's matrix; a matrix without an inverse gives the plain placement.
TexturePlacement PlacementFromMatrix(const math::Mat4& matrix);
// The slot's matrix of a placement: Scaling x RotationZ x Translation, inverted. Nothing for a
// zero scale, which has no inverse.
std::optional<math::Mat4> MatrixFromPlacement(const TexturePlacement& placement);

// The object texture's placement of its matrix; a matrix without an inverse gives the plain
// placement.
ObjectTexturePlacement ObjectPlacementFromMatrix(const math::Mat4& matrix);
// The object texture's matrix: Scaling (x, y, and the length of (x, y) for z) x the two turns
// x Translation, inverted. Nothing for a zero scale.
std::optional<math::Mat4> MatrixFromObjectPlacement(const ObjectTexturePlacement& placement);

// Scale x over scale y; 1 while scale y is 0.
float ScaleProportion(const TexturePlacement& placement);

// Dragging by (dx, dy) pixels, screen y growing downwards.
void DragOffset(float& offsetX, float& offsetY, int dx, int dy);
void DragScale(float& scaleX, float& scaleY, int dx, int dy, bool keepProportions);
inline void DragOffset(TexturePlacement& placement, int dx, int dy) {
    DragOffset(placement.offsetX, placement.offsetY, dx, dy);
}
inline void DragScale(TexturePlacement& placement, int dx, int dy, bool keepProportions) {
    DragScale(placement.scaleX, placement.scaleY, dx, dy, keepProportions);
}
// The rotation of a drag from the press point; false (and nothing changed) while the pointer
// stays within 10 pixels of it.
bool DragRotation(TexturePlacement& placement, int dx, int dy);
// The object texture's turns of a drag from the last point: a quarter degree per pixel, x for
// the first angle and y for the second; false (and nothing changed) within 10 pixels of it.
bool DragObjectTurn(ObjectTexturePlacement& placement, int dx, int dy);

}  // namespace matselector
