#pragma once
// Small routines of the frame renderer and its scene passes: clip planes, mirror groups, the
// values of a light that casts planar shadows, the mirror test of a part, the see-through
// texture, and a few geometric helpers.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/types.h"
#include "platform/math/types.h"

class AllGlobals_;
class Light_;
class Material_;
class Object_;
struct MirrorRecord;
namespace gfx {
class Device;
class Texture;
}  // namespace gfx

// The device states every scene frame starts from: the five samplers with the engine's filters
// and wrap addressing, depth on (GREATER for `greaterDepth`, else LESSEQUAL), blending and alpha
// test as materials expect them, lighting and clip planes off, the fog table mode given.
void SetUpBaseFrameStates(gfx::Device& device, const AllGlobals_& root, bool greaterDepth,
                          gfx::FogMode fogTableMode);

// Sets user clip plane `index` of the device.
void SetUserClipPlane(gfx::Device& device, std::uint32_t index, const math::Plane& plane);

// Writes the group of every mirror of `mirrors` on this object into its part's stencil id; an
// entry naming a part the model does not have ends the binding.
void BindMirrorGroups(Object_& object, const std::vector<MirrorRecord>* mirrors);

// The position a light casts planar shadows from (a directional light's lies 200 units against
// its direction) and the shadow's colour: the inverse of the light's diffuse colour, half
// transparent.
struct ShadowLightValues {
    math::Vec4 position;
    math::Vec4 colour;
};
ShadowLightValues GetShadowLightValues(const Light_& light);

// Whether the part is a mirror seen from `viewer` (null: from anywhere). `material` gets the
// part's material (the object's override, else the part's own), which must exist.
bool IsVisibleMirror(Object_& object, std::uint32_t part, Material_** material,
                     const math::Vec3* viewer);

// Draws the texture over the rectangle's size from the target's top-left corner; texels of
// alpha 255 are left out, the others blended by their alpha.
void DrawSeeThroughTexture(const gfx::Rect& rect, gfx::Device& device,
                           const std::shared_ptr<gfx::Texture>& texture);

// The smallest whole number not below the value.
float CeilingAsFloat(float value);
// The unit direction from the foot of the perpendicular on the line through a and b to p;
// false when a and b coincide.
bool FootOfPerpendicularDirection(math::Vec3 p, math::Vec3 a, math::Vec3 b, math::Vec3* out);
// x and y of the point transformed by the matrix, after the perspective divide.
math::Vec2 ProjectPointTo2D(math::Vec3 point, const math::Mat4& matrix);
// Lays texture coordinates over the object's model from its world bounding box: each vertex
// gets the x and y of its place in the box, moved to the box's corner and scaled by 1 / extent
// in x and y and by 1 / the mean of those two in z (a zero extent or mean scales by 1). Returns
// the box's height over that mean. Done once per object: later calls apply nothing and return
// the height itself.
float PlaceTextureByBoundingBox(Object_& object);

// Whether the triangle and the unit cell (column, row) overlap.
bool TriangleCoversCell(std::int32_t column, std::int32_t row, math::Vec2 p0, math::Vec2 p1,
                        math::Vec2 p2);
