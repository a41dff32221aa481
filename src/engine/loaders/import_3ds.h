#pragma once
// 3DS chunk files read into plain records: materials, meshes with face groups, lights and the
// keyframer's nodes with their key tracks. Every chunk is {u16 id, u32 length including the
// 6-byte header}; all values are little-endian.
//
// Counts and indices are checked against the bytes and the arrays they name: a chunk that runs
// past its parent stops the walk there, a chunk length under 6 ends the walk, and a face that
// names a vertex that does not exist fails the whole parse. A face group's entries that name a
// face that does not exist are left out of the group. Names may be of any length.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/math/types.h"

namespace tds {

inline constexpr std::uint16_t kChunkMain = 0x4D4D;
inline constexpr std::uint16_t kChunkMainAlternative = 0xC23D;
inline constexpr std::uint16_t kChunkEditor = 0x3D3D;
inline constexpr std::uint16_t kChunkKeyframer = 0xB000;
inline constexpr std::uint16_t kNoParent = 0xFFFF;

struct TextureMap {
    std::string name;  // empty for none
    float amount = 1.0f;
    float uScale = 1.0f;
    float vScale = 1.0f;
    float uOffset = 0.0f;
    float vOffset = 0.0f;
    float rotationDegrees = 0.0f;
    std::uint16_t tiling = 0;
};

struct Material {
    std::string name;
    bool hasAmbient = false;
    math::Vec3 ambient, diffuse, specular;
    float diffuseAlpha = 0, specularAlpha = 0;
    float shininess = 0, shininessStrength = 0, transparency = 0, selfIllumination = 0;
    bool twoSided = false;
    bool selfIlluminated = false;
    TextureMap texture, reflection, opacity, bump;
};

struct Face {
    std::uint16_t a = 0, b = 0, c = 0, flags = 0;
};

struct FaceGroup {
    std::string material;  // the name of the material its faces wear
    std::vector<std::uint16_t> faces;
};

struct Mesh {
    std::string name;
    bool castsNoShadows = false;
    std::vector<math::Vec3> vertices;
    std::vector<math::Vec2> texCoords;  // empty, or one per vertex (v already flipped)
    // The local frame: rows 0-2 are the axes, row 3 the origin.
    math::Mat4 localFrame;
    std::vector<Face> faces;
    std::vector<std::uint32_t> smoothingGroups;
    std::vector<FaceGroup> groups;
};

struct Light {
    std::string name;
    math::Vec3 position;
    math::Vec4 colour{0, 0, 0, 1};
    float multiplier = 1.0f;
    bool isSpotlight = false;
    math::Vec3 spotTarget;
    bool off = false;
};

// One key of a keyframer track: the frame, the spline parameters the key carries (flags 1
// tension, 2 continuity, 4 bias; absent ones are 0) and its value: x, y, z for positions and
// scales, angle and axis x, y, z for rotations.
struct Key {
    std::uint32_t frame = 0;
    std::uint8_t flags = 0;
    float tension = 0, continuity = 0, bias = 0;
    math::Vec4 value;
};

struct Track {
    std::uint16_t flags = 0;  // bits 0-1: what happens outside the keyed range
    std::vector<Key> keys;
    // The key with the lowest frame number, or null for an empty track.
    const Key* First() const;
};

struct Node {
    std::string name;
    std::string instanceName;
    std::uint16_t parentId = kNoParent;
    std::uint16_t id = 0;  // the node's index in the list unless the file gives one
    math::Vec3 pivot;
    Track position, rotation, scale;
};

struct SpotlightNode {
    std::string name;
    std::uint16_t parentId = kNoParent;
    std::uint16_t id = 0;
    math::Vec3 position;
    math::Vec4 colour{0, 0, 0, 1};
};

struct ImportRecord {
    std::vector<Mesh> meshes;
    std::vector<Material> materials;
    std::vector<Light> lights;
    std::vector<Node> nodes;
    std::vector<SpotlightNode> spotlightNodes;
    float masterScale = 1.0f;
};

// True when there are at least 6 bytes, the first chunk is a main chunk and its length fits.
bool Is3dsChunkData(std::span<const std::uint8_t> data);

// Fills `record`; false (and an empty record) when no mesh was read or the data is damaged.
// `error`, when given, says why.
bool Parse3dsData(std::span<const std::uint8_t> data, ImportRecord& record,
                  std::string* error = nullptr);

}  // namespace tds
