#pragma once
// A model's geometry as one block: a header with the model's settings, its light sources
// (28-byte records) and one compressed stream per mesh chunk (chunk_codec.h), each after a u32
// byte length.
//
// Three headers are read, told apart by their magic: "ZOGY" (64 bytes: chunk count, minimum
// block size, four option bytes, a setting value, the light count, a flag byte, the crease angle
// at byte 25 and at byte 29 the inverse of the model flag), "ZOGX" (20 bytes, up to the setting
// value) and "ZOGE" (12 bytes, up to the minimum size). "ZOGY" is written. A reader refuses a
// block shorter than its minimum size, which covers the headers and chunk 0 up to the end of its
// first strip.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/geometry/chunk_codec.h"
#include "platform/base/result.h"

class Model_;

namespace geometry_block {

inline constexpr std::size_t kFullHeaderSize = 64;
inline constexpr std::size_t kLightRecordSize = 28;

struct BlockSettings {
    std::array<std::uint8_t, 4> optionBytes{0, 0, 0, 0};
    float settingValue = 0;
    std::vector<std::array<std::uint32_t, 7>> lights;
    std::uint8_t flagByte = 0;
    float creaseAngle = 0;
    bool modelFlag = true;  // the flag byte 29 stores inverted
};

struct DecodedGeometry {
    BlockSettings settings;
    // Every chunk, in order; a chunk stored as an empty stream has no mesh.
    std::vector<chunk_codec::DecodedChunk> chunks;
    std::vector<chunk_codec::SubsetValues> values;  // one per part
    std::uint32_t partCount = 0;
    std::uint32_t chunkCount = 0;  // as the header says
};

// The settings of the block's header; none for a block that DecodeModelGeometry refuses
// before its chunks.
std::optional<BlockSettings> ReadBlockSettings(std::span<const std::uint8_t> block);

// kFail, with a reason, for a block under 12 bytes, an unknown magic, one shorter than its
// minimum size, one that holds fewer chunks than its header counts and one with a chunk that
// does not decode. A zero-length stream is a chunk without a mesh. `chunkDone`, when given, is
// told before each chunk how many of the header's chunks are read; its false stops the decoding
// with kAbort and nothing decoded.
base::HResult DecodeModelGeometry(
    std::span<const std::uint8_t> block, std::uint32_t maxVersion, DecodedGeometry* out,
    std::string* error = nullptr,
    const std::function<bool(std::uint32_t done, std::uint32_t count)>& chunkDone = {});

struct EncodeOptions {
    chunk_codec::Widths widths;
    bool detectUntexturedParts = false;
    float creaseAngle = 0;
};

// The block of a model; kFail for a model without chunk data.
base::HResult EncodeModelGeometry(const Model_& model, const EncodeOptions& options,
                                  std::vector<std::uint8_t>* block);

// What an analysis of a block finds: per chunk its place in the block and its statistics.
struct ChunkAnalysis {
    std::uint64_t offsetBits = 0;
    std::uint64_t sizeBits = 0;
    bool decoded = false;
    chunk_codec::ChunkStatistics statistics;
};
struct GeometryAnalysis {
    std::uint64_t totalBits = 0;
    std::uint64_t headerBits = 0;
    std::uint32_t lightCount = 0;
    std::uint64_t lightOffsetBits = 0;
    std::uint64_t lightBits = 0;
    std::vector<ChunkAnalysis> chunks;
};
base::HResult AnalyseModelGeometry(std::span<const std::uint8_t> block, GeometryAnalysis* out);

}  // namespace geometry_block
