#pragma once
// Deformations of an object: each entry stretches the slab of width `baseWidth` around a plane to
// `newWidth` along the plane's normal and moves everything beyond the slab rigidly. An object's
// list of entries is the key of the vertex variant that its model keeps for it.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/math/types.h"

struct Deformation {
    math::Plane plane;  // (a, b, c) is the stretch direction
    float baseWidth = 0;
    float newWidth = 0;
    std::uint8_t flag = 0;
    friend bool operator==(const Deformation&, const Deformation&) = default;
};

// Same length and every entry equal (floats compared exactly, and the flag).
bool CompareDeformationLists(std::span<const Deformation> a, std::span<const Deformation> b);

// Applies one entry to `count` vertices of `stride` bytes: distances are measured on `measure`,
// positions moved from `start`, and the whole vertex written to `out` (which may be `start`).
// A base width of 0 (an empty slab) moves nothing that lies on the plane.
void ApplyDeformation(const Deformation& entry, const std::uint8_t* measure,
                      const std::uint8_t* start, std::uint8_t* out, std::size_t count,
                      std::size_t stride);
