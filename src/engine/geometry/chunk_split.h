#pragma once
// Cutting geometry into mesh chunks that 16-bit indices can address.
//
// Vertices are first renumbered so that every part uses a compact range of its own (a vertex
// shared by two parts is copied), parts whose faces or vertex span exceed the limits are cut
// into pieces, and consecutive parts are packed greedily into chunks of at most 65280 faces and
// 65280 vertices. Every face belongs to exactly one part; the builder checks that first.

#include <cstdint>
#include <vector>

#include "engine/geometry/geometry_arrays.h"

inline constexpr std::uint32_t kChunkLimit = 0xFF00;  // 65280 vertices or faces

struct ChunkDescriptor {
    std::uint32_t firstVertex = 0xFFFFFFFF;  // the index base, subtracted from every index
    std::uint32_t lastVertex = 0;
    std::uint32_t firstPart = 0xFFFFFFFF;  // the attribute base
    std::uint32_t lastPart = 0;
    std::uint32_t firstFace = 0xFFFFFFFF;  // in the renumbered index array
    std::uint32_t lastFace = 0;

    std::uint32_t VertexCount() const { return lastVertex - firstVertex + 1; }
    std::uint32_t FaceCount() const { return lastFace - firstFace + 1; }
    std::uint32_t PartCount() const { return lastPart - firstPart + 1; }
};

// Gives every part its own compact run of vertices, in part order. A face whose corners still
// lie `vertexLimit` or more apart gets a fresh copy of the lower corner's vertex. Every face
// belongs to exactly one part, as in a model whose geometry was found consistent.
void RenumberPartVertices(GeometryArrays& geometry, std::uint32_t vertexLimit);

// Cuts every part whose face count exceeds `faceLimit`, or whose vertex span exceeds
// `vertexLimit`, into pieces that fit; each further piece holds one more reference on the
// material and no lines. Parts with neither faces nor lines are dropped (their reference is
// released). False, with the parts unchanged, when a single face spans more than the limit.
bool SplitOversizedParts(GeometryArrays& geometry, std::uint32_t vertexLimit,
                         std::uint32_t faceLimit);

// Runs both steps, packs the parts into chunks and orders the faces chunk by chunk: each part's
// chunk index and first face (inside its chunk) are set, and its running face count. False when
// a part cannot be split.
bool AssignChunks(GeometryArrays& geometry, std::uint32_t vertexLimit, std::uint32_t faceLimit,
                  std::vector<ChunkDescriptor>& chunks);
