#pragma once
// Bounding volumes of vertex positions. A position is the first three floats of each vertex.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/math/types.h"
#include "platform/mesh/mesh.h"

namespace mesh {

struct Box {
    math::Vec3 min;
    math::Vec3 max;
};

struct Sphere {
    math::Vec3 centre;
    float radius = 0;
};

// Over the positions in `vertices`, one every `stride` bytes (a vertex counts when its position
// lies inside the bytes). No vertices, or a stride below 12 bytes, give no box.
std::optional<Box> ComputeBoundingBox(std::span<const std::uint8_t> vertices, std::size_t stride);
std::optional<Box> ComputeBoundingBox(const Mesh& mesh);

// Centred on the mean position, with the distance to the farthest vertex as radius.
std::optional<Sphere> ComputeBoundingSphere(std::span<const std::uint8_t> vertices,
                                            std::size_t stride);
std::optional<Sphere> ComputeBoundingSphere(const Mesh& mesh);

}  // namespace mesh
