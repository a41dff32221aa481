#pragma once
// Turns a triangle soup (three raw vertices and one face record per triangle) into indexed
// geometry: near-coincident vertices weld, and every run of triangles sharing a material and a
// texture-generation group becomes one part. Flat parts get their plane and normal.

#include <cstdint>
#include <vector>

#include "engine/geometry/geometry_arrays.h"
#include "platform/math/types.h"

class Material_;

// The attributes of one raw triangle.
struct ConstructedFace {
    Material_* material = nullptr;  // the record's own reference, or null
    std::uint32_t texGenGroup = 0;
    std::uint32_t subGroup = 0;
    std::uint32_t texGenMode = 0;
    std::uint32_t texGenParameter = 0;
    bool plane1Given = false;
    bool plane2Given = false;
    math::Plane plane1;
    math::Plane plane2;
};

// Vertices weld when x, y, z, u and v each lie within this of the first vertex of their cluster.
inline constexpr float kWeldTolerance = 1e-5f;

// Appends the welded vertices, the indices and the parts (each raising its material's count) to
// `out`. `raw` holds three vertices per entry of `faces`; `groupDirections` one vector per
// texture-generation group (a group without one gets the zero vector). Nothing is produced for
// fewer than three raw vertices.
//
// Triangles are ordered by group, then by material in order of first use, then by sub-group,
// keeping their order of addition otherwise; vertices weld only inside one group, material and
// sub-group.
void WeldConstructedGeometry(const std::vector<PositionRecord>& raw,
                             const std::vector<ConstructedFace>& faces,
                             const std::vector<math::Vec3>& groupDirections, GeometryArrays& out);
