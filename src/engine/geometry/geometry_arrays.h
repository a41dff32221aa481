#pragma once
// Geometry handed to the model builder: vertices either as positions with one texture pair or
// as whole model vertices, three 32-bit indices per face, and the part records.

#include <cstdint>
#include <vector>

#include "engine/geometry/apx_mesh.h"
#include "engine/geometry/part_record.h"

// A position with texture coordinates; normals are computed by the chunk factory.
struct PositionRecord {
    math::Vec3 position;
    math::Vec2 uv;
};
static_assert(sizeof(PositionRecord) == 20);

struct GeometryArrays {
    std::vector<PositionRecord> positions;  // used when not empty
    std::vector<ModelVertex> vertices;      // used when there are no positions
    std::vector<std::uint32_t> indices;     // three per face
    std::vector<PartRecord> parts;          // each holds one reference on its material

    bool FromPositions() const { return !positions.empty(); }
    std::size_t VertexCount() const { return FromPositions() ? positions.size() : vertices.size(); }
    std::size_t FaceCount() const { return indices.size() / 3; }
};
