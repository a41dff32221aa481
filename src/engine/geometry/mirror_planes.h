#pragma once
// The two planes of a model part: the part plane (valid when the part is flat), which lets the
// draw skip a one-sided flat part seen from behind, and the mirror plane, in which the part
// reflects or receives a planar shadow.

#include <array>
#include <cstdint>
#include <optional>

#include "engine/geometry/part_record.h"
#include "platform/base/result.h"

class Model_;

#pragma pack(push, 1)
// The plane settings as the API exchanges them.
struct PlaneSettings {
    math::Plane partPlane;
    math::Plane mirrorPlane;
    std::uint8_t planar = 0;
    std::uint8_t mirror = 0;
};
#pragma pack(pop)
static_assert(sizeof(PlaneSettings) == 34);

// Sets the part's kind and fits its plane to the largest of its faces; the part counts as flat
// unless a face's normal turns away from the largest face met before it (cosine below 0.95).
// With `copy` the fitted plane also becomes the mirror plane. A part with no faces gets the
// plane z = 0 and counts as flat. Returns the corners of the face the plane was fitted to; none
// when the part has no mesh or no face with an area.
std::optional<std::array<math::Vec3, 3>> FitMirrorPlane(Model_& model, std::uint32_t part,
                                                        std::uint32_t kind, bool copy);
// The mirror plane through one face of the part's chunk mesh; nothing when it does not exist.
void FitMirrorPlaneFromFace(Model_& model, std::uint32_t part, std::uint32_t face);

// Sets the kind and, when given, the settings; a flat part's normal and tangent follow its plane.
void SetPlaneSettings(PartRecord& part, std::uint32_t kind, const PlaneSettings* settings);
PlaneSettings GetPlaneSettings(const PartRecord& part);

// Whether two parts can be merged into one: equal materials and flags, and planes that agree
// within 1% in the normal and 0.1% in the distance.
bool PartsShareSettings(const PartRecord& a, const PartRecord& b);
