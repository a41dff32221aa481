#pragma once
// A mesh in memory, usable without a device: vertices of one layout, 16-bit indices (three per
// face), one attribute id per face and the attribute table that groups faces by id.
//
// The layout flags keep the values the engine stores for its vertex formats: position 0x002,
// normal 0x010 and the number of texture coordinate sets (two floats each) times 0x100. Fields
// come in that order: position (3 floats), normal (3 floats), texture sets.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/math/types.h"

namespace mesh {

inline constexpr std::uint32_t kPositionFlag = 0x002;
inline constexpr std::uint32_t kNormalFlag = 0x010;
inline constexpr std::uint32_t kTexCountShift = 8;
inline constexpr std::uint32_t kTexCountMask = 0xF00;

// The engine's model vertex: position, normal, two texture sets; 40 bytes.
inline constexpr std::uint32_t kModelVertexFlags = 0x212;

// A face's neighbour slot that has no neighbour.
inline constexpr std::uint32_t kNoFace = 0xFFFFFFFF;

// 16-bit indices address at most this many vertices.
inline constexpr std::size_t kMaxVertices = 65536;

struct VertexLayout {
    std::uint32_t flags = kPositionFlag;

    bool HasNormal() const { return (flags & kNormalFlag) != 0; }
    int TexCoordSets() const { return static_cast<int>((flags & kTexCountMask) >> kTexCountShift); }
    std::size_t Stride() const {
        return 12 + (HasNormal() ? 12 : 0) + 8 * static_cast<std::size_t>(TexCoordSets());
    }
    std::size_t NormalOffset() const { return 12; }
    std::size_t TexCoordOffset(int set) const {
        return 12 + (HasNormal() ? 12 : 0) + 8 * static_cast<std::size_t>(set);
    }
    // Only positions, normals and up to eight texture sets are known.
    bool IsSupported() const {
        return (flags & ~(kPositionFlag | kNormalFlag | kTexCountMask)) == 0 &&
               (flags & kPositionFlag) != 0 && TexCoordSets() <= 8;
    }
    friend bool operator==(VertexLayout, VertexLayout) = default;
};

// A run of faces with one attribute id, and the span of vertices those faces use.
struct AttributeRange {
    std::uint32_t attributeId = 0;
    std::uint32_t faceStart = 0;
    std::uint32_t faceCount = 0;
    std::uint32_t vertexStart = 0;
    std::uint32_t vertexCount = 0;
    friend bool operator==(const AttributeRange&, const AttributeRange&) = default;
};

struct Mesh {
    VertexLayout layout;
    std::vector<std::uint8_t> vertices;          // VertexCount() * layout.Stride() bytes
    std::vector<std::uint16_t> indices;          // three per face
    std::vector<std::uint32_t> attributes;       // one per face
    std::vector<AttributeRange> attributeTable;  // empty until computed or sorted

    Mesh() = default;
    // A zero-filled mesh. The caller keeps vertexCount within kMaxVertices.
    Mesh(VertexLayout layout, std::size_t vertexCount, std::size_t faceCount);

    std::size_t VertexCount() const { return vertices.size() / layout.Stride(); }
    std::size_t FaceCount() const { return attributes.size(); }

    std::uint8_t* Vertex(std::size_t v) { return vertices.data() + v * layout.Stride(); }
    const std::uint8_t* Vertex(std::size_t v) const {
        return vertices.data() + v * layout.Stride();
    }

    math::Vec3 Position(std::size_t v) const;
    void SetPosition(std::size_t v, math::Vec3 p);
    // Normals read as zero in a layout without them; writing them there does nothing.
    math::Vec3 Normal(std::size_t v) const;
    void SetNormal(std::size_t v, math::Vec3 n);
    math::Vec2 TexCoord(std::size_t v, int set) const;
    void SetTexCoord(std::size_t v, int set, math::Vec2 t);

    std::uint32_t Index(std::size_t face, int corner) const { return indices[face * 3 + corner]; }
};

// True when the layout is supported, the arrays agree in size, the vertex count fits 16-bit
// indices and every index names a vertex. Every operation of this library checks it first.
bool IsValid(const Mesh& mesh);

// One range per run of equal attribute ids in face order; on a sorted mesh, one range per id.
// Each range's vertex span runs from the lowest to the highest index its faces use.
void ComputeAttributeTable(Mesh& mesh);

// The same vertices in another layout: fields both layouts have are copied, new ones are zero.
Mesh ConvertLayout(const Mesh& mesh, VertexLayout layout);

}  // namespace mesh
