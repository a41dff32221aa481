#pragma once
// The raw table layout of the engine's own object bodies (ZCO and LMO blobs, raw mesh
// containers, and compact bodies once decoded), and the step that turns it into a reader's
// plain geometry.
//
// Raw body (little-endian): sixteen u32 {light, material, name, part, triple and face-normal
// counts, vertex count, face count, eight words not read}, then the tables in that order: light
// records (32 bytes), material records (64), names (256 bytes: length byte and characters; only
// when the caller's names flag is set), part records (40; word 7 the vertex count, word 8 the
// face count, negative marking the part), triples (12, not read), normals (three f32),
// vertices (24 bytes, 26 above 65534 vertices) and faces (28 bytes, 46 when either count is
// above 65534). Every count is checked against the bytes before anything is made for it.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/loaders/loaded_geometry.h"
#include "platform/math/types.h"

// Bits of a raw face's flag word.
namespace raw_face {
inline constexpr std::uint16_t kFourCorners = 0x1;
inline constexpr std::uint16_t kOwnMaterial = 0x4;       // the face names its material and texture
inline constexpr std::uint16_t kOwnMaterialBit1 = 0x10;  // with kOwnMaterial: material flag bit 1
inline constexpr std::uint16_t kFirstHardEdge = 0x20;    // edge k is hard at 0x20 << k
}  // namespace raw_face

// Bits of a raw material record's flag word.
namespace raw_material {
inline constexpr std::uint32_t kTextured = 0x1;
inline constexpr std::uint32_t kAlphaTest = 0x2;
inline constexpr std::uint32_t kEmissiveIsDiffuse = 0x4;
inline constexpr std::uint32_t kKeepColour = 0x8;
inline constexpr std::uint32_t kTwoSided = 0x10;
inline constexpr std::uint32_t kSecondSlot = 0x20;  // the texture is a reflection map
}  // namespace raw_material

struct RawMaterial {
    std::array<float, 3> colour{};
    std::array<float, 3> specular{};
    float opacity = 1;  // 0.0 counts as 1.0
    float ambientFactor = 0, diffuseFactor = 0, specularFactor = 0, sharpness = 0;
    std::uint32_t textureIndex = 0;  // into the name table
    std::uint32_t flags = 0;
};

struct RawPartRecord {
    std::uint32_t vertexCount = 0;
    std::int32_t faceCount = 0;  // negative: that many faces, and the part is marked
};

struct RawVertex {
    float x = 0, y = 0, z = 0, u = 0, v = 0;
    std::uint32_t split = 0;  // 0xFFFF: every face corner at this vertex gets its own copy
    std::uint16_t flags = 0;
};

struct RawFace {
    std::array<std::uint32_t, 4> corners{};
    std::array<std::uint32_t, 4> neighbours{};  // the face across edge k
    std::uint16_t flags = 0;
    std::uint32_t normal = 0;
    std::uint16_t material = 0;
    std::uint16_t texture = 0;

    std::uint32_t CornerCount() const { return (flags & raw_face::kFourCorners) ? 4 : 3; }
    bool HardEdge(std::uint32_t k) const { return (flags & (raw_face::kFirstHardEdge << k)) != 0; }
};

struct RawBody {
    std::vector<LoadedLightRecord> lights;
    std::vector<RawMaterial> materials;
    std::uint32_t nameCount = 0;     // as the header gives it, also without a name table
    std::vector<std::string> names;  // the name table, when the body carries one
    std::vector<RawPartRecord> parts;
    std::vector<math::Vec3> normals;
    std::vector<RawVertex> vertices;
    std::vector<RawFace> faces;
    bool fromCompact = false;  // decoded from a compact body: no turning, no specialising
};

// The raw layout from `bytes` (the body, exactly or with bytes after it); null with a reason
// when a table runs past the end.
std::optional<RawBody> ParseRawBody(std::span<const std::uint8_t> bytes, bool withNames,
                                    std::string* error = nullptr);

// An embedded entry of an object blob: its id and where its bytes lie in the blob.
struct BlobEntry {
    std::uint32_t id = 0;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
};

// The surface settings an object blob hands to its model.
struct ObjectSettings {
    std::array<std::uint8_t, 3> bytes{};
    float value = 0;
};

struct RawBuildSettings {
    std::uint8_t modelFlags = 0;            // non-zero: no vertex is split
    bool perSourcePart = false;             // faces keep the part record they came from
    std::vector<std::string> textureNames;  // the texture names by name index
};

// The geometry of a raw body: hard-edge vertex copies, faces sorted by mark, source part and
// material, one part per run, only used vertices (renumbered by first use). The materials are
// the body's records (after specialisation) and are returned beside the geometry, whose parts
// index them. Null with a reason for a corner, material or part that the tables do not hold.
struct RawGeometry {
    LoadedGeometry geometry;
    std::vector<RawMaterial> materials;
};
std::optional<RawGeometry> BuildRawGeometry(RawBody body, const RawBuildSettings& settings,
                                            std::string* error = nullptr);
