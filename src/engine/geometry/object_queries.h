#pragma once
// Questions asked of a placed object: its world vertices, one face's corners, whether it lies
// inside a set of planes, how large it is on screen, and which part and face a ray through a
// screen point hits. Each binds the object to its model first, so that the model's selected
// vertex variant and bounds are the object's.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/base/result.h"
#include "platform/math/types.h"

class Object_;
class View_;

struct PickHit {
    float distance = 0;  // from the camera's eye to the hit point, in world units
    math::Vec3 point;    // world space
    std::uint32_t part = 0;
    std::uint32_t partValue = 0;
    std::uint32_t face = 0;  // inside the part's chunk mesh
    float u = 0;
    float v = 0;
};

struct PickRequest {
    math::Vec2 screen;  // normalised: x and y from -1 to +1, y growing downwards
    bool farthest = false;
    bool skipHidden = false;  // skips transparent parts and objects drawn see-through
    // Hits beyond this plane (on its negative side) are not accepted.
    std::optional<math::Plane> limit;
    // Picks through this view matrix instead of the view's own camera.
    std::optional<math::Mat4> fixedView;
};

// The world position of every vertex of every chunk.
void CollectObjectVertices(Object_& object, std::vector<math::Vec3>& out);
// The same for each object in turn (null ones are skipped), with room made for all at once.
void CollectObjectsVertices(std::span<Object_* const> objects, std::vector<math::Vec3>& out);

struct FaceCorners {
    math::Vec3 position[3];
    math::Vec2 uv[3];
    math::Plane plane;
};
// kFail when the part or face does not exist.
base::HResult GetObjectFace(Object_& object, std::uint32_t part, std::uint32_t face,
                            FaceCorners* out);

// True when the bounding sphere lies on the positive side of every plane from the third on
// (and of the first two unless `nearFar` is asked for, which then gets the sphere's extent
// along plane 0). False for no planes.
bool TestObjectPlanes(Object_& object, std::span<const math::Plane> planes,
                      const math::Mat4* matrix, float* nearOut, float* farOut);

// The bounding sphere's diameter in pixels on a viewport of the size; 0 behind the camera.
float ObjectProjectedSize(Object_& object, std::uint32_t width, std::uint32_t height, View_& view);
// Whether the object shows smaller than `threshold` pixels; a model of fewer than 40 faces
// never does.
bool ObjectIsBelowScreenSize(Object_& object, float threshold, std::uint32_t width,
                             std::uint32_t height, View_& view);

// The nearest (or farthest) hit of the ray through the screen point. Parts hit on a cut-out
// texel of an alpha-tested material are passed through.
std::optional<PickHit> PickObject(Object_& object, View_& view, const PickRequest& request);
