#pragma once
// Tiles of a material's attached model: wherever a part is drawn with a material that carries a
// model, one copy of that model is laid into every texture tile that the part's triangles
// cover, following the part's texture coordinates and the material's (possibly animated)
// texture transforms.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/base/result.h"
#include "platform/math/types.h"

class Material_;
class Model_;
class Object_;
struct TexTransformBlock;

// One placed copy: where it goes, the tile's texture transform, and the three planes of its
// host triangle's edges (facing inwards).
struct TileInstance {
    math::Mat4 placement;
    math::Mat4 texture;
    std::array<math::Plane, 3> edges;
};

// The slot's matrix for this moment: its base matrix times its effect's matrix at the phase
// reached since `startTime` (engine clock, milliseconds); the base matrix when it is not
// animated. `animated` is set when the slot moves (its speed is not 0).
math::Mat4 TimedSlotMatrix(const TexTransformBlock& slot, std::uint32_t startTime,
                           std::uint8_t* animated);

// Appends one instance per covered tile of each triangle of the host model's part (placed by
// the host object's world matrix). kFail when the host model has no device geometry or the part
// does not exist. A degenerate triangle, or one whose texture coordinates span less than 0.001,
// gives none.
base::HResult PlaceMaterialTiles(Model_& hostModel, std::uint32_t part, Object_& host,
                                 const Material_& material, std::vector<TileInstance>& instances,
                                 std::uint8_t* animated);
