#pragma once
// The compressed stream of one mesh chunk. Each part of the chunk is a subset: cut into triangle
// strips whose entries either refer to a vertex decoded before (through a ring of the 64 most
// recent ones, or by a distance back among the created vertices) or bring a new vertex. New
// vertices are quantised inside their subset's value ranges and, where the strip's parallelogram
// prediction stays inside the ranges, sent as residuals. Strip lengths, ring slots, restart runs
// and residuals are Huffman coded; the tables travel in the stream (see huffman_coder.h).
//
// The 38-byte header: u32 version (2 is written; 0 to 2 are read), u32 section flags, u32 vertex
// format, u32 longest strip, u32 restart count, u32 bits after the header, u16 subsets, u16
// vertex records, then the widths of restart runs, strip counts, entry counts, backward
// distances, positions, blend weights, texture coordinates and ring slots (u8 each), u16 zero.
//
// Both sides compute quantised values and predictions in single precision with the same
// expressions, so the decoder reproduces the encoder's reconstruction bit for bit. Normals are
// not carried: a decoded mesh has zero normals, to be computed from its shared vertices.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/mesh/mesh.h"

namespace chunk_codec {

inline constexpr std::uint32_t kStreamVersion = 2;
inline constexpr std::size_t kStreamHeaderSize = 38;

// The three values that every part carries through a stream (-1 for none).
struct SubsetValues {
    std::int32_t first = -1;
    std::int32_t second = -1;
    std::int32_t third = -1;
    friend bool operator==(const SubsetValues&, const SubsetValues&) = default;
};

struct Widths {
    unsigned position = 12;  // each 1..16; 0 selects the default, more than 16 is clamped
    unsigned blendWeight = 10;
    unsigned texture = 10;
};

// One part of the chunk: its faces carry `attributeId` in the mesh.
struct SubsetInput {
    std::uint32_t attributeId = 0;
    bool untextured = false;  // its texture coordinates are not stored (decoded as 0)
    SubsetValues values;
};

struct EncodedChunk {
    std::vector<std::uint8_t> stream;
    // Bytes of the stream up to and including the one that holds the last bit of the first
    // strip (the whole stream when there is no strip).
    std::size_t firstStripEnd = 0;
};

// Encodes the subsets of `mesh` in the order given. With `keepOneTextureSet` a layout with two
// or more texture sets is stored with its first set only. Nullopt for a mesh that is not valid.
std::optional<EncodedChunk> EncodeMeshChunk(const mesh::Mesh& mesh,
                                            std::span<const SubsetInput> subsets, Widths widths,
                                            bool keepOneTextureSet);

// A size as the object statistics show it: a word kept zero, the bits the elements take when
// each is written plainly at its full width, and the bits they take in the stream.
struct SizeRecord {
    std::uint32_t reserved = 0;
    std::uint32_t fullBits = 0;
    std::uint32_t codedBits = 0;
};

// The Huffman-coded kinds of a stream, in the order of its table sections.
enum CodedKind : std::size_t {
    kRestartRuns,
    kStripLengths,
    kRingSlots,
    kPositionResiduals,
    kBlendWeightResiduals,
    kTextureResiduals,
    kDiffuseBytes,   // tables only: colours are never coded
    kSpecularBytes,  // tables only
    kCodedKindCount
};

// The bits of a stream that are written raw (not Huffman coded), by what they carry.
enum RawKind : std::size_t {
    kSubsetHeads,  // strip counts, entry counts, no-texture flags
    kValueRanges,
    kPartValues,
    kCopiedStripNumbers,
    kStripTransforms,
    kReuseFlags,      // one per strip entry
    kReferenceKinds,  // ring or backward
    kDuplicateMarks,  // of backward references
    kBackwardDistances,
    kAbsoluteVertices,
    kSectionLengths,  // the length word before each table
    kPadding,         // after the last element
    kRawKindCount
};

// What an analysis decode finds in one stream, laid out as the 58 words that the object
// statistics show: the stream's size, eight counts, the header's size, one size per coded kind
// with the bits of the table that codes it, and the raw bits by kind. Every bit of the stream is
// counted once: header, tables, coded and raw bits add up to the stream's size.
struct ChunkStatistics {
    SizeRecord total;  // full width: the decoded vertices and their 16-bit triangle indices
    std::uint32_t version = 0;
    std::uint32_t vertexFormat = 0;
    std::uint32_t subsetCount = 0;
    std::uint32_t strips = 0;  // copied ones included
    std::uint32_t copiedStrips = 0;
    std::uint32_t triangles = 0;
    std::uint32_t vertexRecords = 0;  // created vertices, duplicates included
    std::uint32_t predictedVertices = 0;
    SizeRecord header;
    std::array<SizeRecord, kCodedKindCount> coded{};
    std::array<std::uint32_t, kCodedKindCount> tableBits{};
    std::array<std::uint32_t, kRawKindCount> rawBits{};
};
static_assert(sizeof(ChunkStatistics) == 58 * 4);

struct DecodedChunk {
    std::uint32_t vertexFormat = 0;    // as stored
    std::vector<SubsetValues> values;  // one per subset
    // The decoded vertices and faces; faces carry the running part counter as attribute id.
    // The mesh holds positions, the normal slot when the stored format has normals, and each
    // texture set as two floats; blend weights and colours are decoded but not kept. Empty in
    // an analysis decode.
    std::optional<mesh::Mesh> mesh;
};

// Decodes one stream. `partCounter` is the attribute id of the first subset and is advanced by
// the subset count. With `statistics` only the stream is analysed (no mesh is built). Nullopt,
// with a reason, for a version above `maxVersion` or 3 and above, a stream cut short, a table
// that is refused, a reference to a vertex that does not exist, more vertices than the header
// announces, strips beyond their subset's entry count, or (when building a mesh) no triangle
// or vertices without a position.
std::optional<DecodedChunk> DecodeMeshChunk(std::span<const std::uint8_t> stream,
                                            std::uint32_t maxVersion, std::uint32_t& partCounter,
                                            ChunkStatistics* statistics,
                                            std::string* error = nullptr);

// 0 for 0, else floor(log2(value)) + 1.
unsigned BitLength(std::uint32_t value);

}  // namespace chunk_codec
