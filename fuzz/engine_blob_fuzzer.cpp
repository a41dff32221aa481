// The engine's own blobs and geometry streams: the first byte picks the reader, the rest is its
// input.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/geometry/chunk_codec.h"
#include "engine/geometry/geometry_block.h"
#include "engine/loaders/animation_blob.h"
#include "engine/loaders/huffman_coder.h"
#include "engine/resources/filter_host.h"
#include "engine/resources/material_blob.h"
#include "platform/base/bit_stream.h"

namespace {

void ReadAnimation(std::span<const std::uint8_t> bytes) {
    if (AnimationStruct_TYP* animation = LoadAnimationFromBlob(bytes)) {
        ReleaseAnimationRef(animation);
    }
}

void ReadMaterials(std::span<const std::uint8_t> bytes) {
    (void)ReadMaterialDescBlob(bytes);
    if (auto layout = ReadMaterialListLayout(bytes)) {
        std::span<const std::uint8_t> rest = bytes.subspan(layout->descriptionsOffset);
        (void)ReadMaterialDescBlob(rest, &layout->names);
    }
}

void ReadHuffman(std::span<const std::uint8_t> bytes) {
    auto decoder = HuffmanDecoder::FromTable(bytes);
    if (!decoder) {
        return;
    }
    base::BitReader in(bytes);
    for (int i = 0; i < 4096 && decoder->Read(in); ++i) {
    }
}

// A chunk stream decoded into a mesh and analysed, and a geometry block analysed.
void ReadGeometry(std::span<const std::uint8_t> bytes) {
    std::uint32_t counter = 0;
    (void)chunk_codec::DecodeMeshChunk(bytes, chunk_codec::kStreamVersion, counter, nullptr);
    chunk_codec::ChunkStatistics statistics;
    (void)chunk_codec::DecodeMeshChunk(bytes, chunk_codec::kStreamVersion, counter, &statistics);
    geometry_block::GeometryAnalysis analysis;
    (void)geometry_block::AnalyseModelGeometry(bytes, &analysis);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    switch (data[0] % 5) {
        case 0:
            ReadAnimation(bytes);
            break;
        case 1:
            ReadMaterials(bytes);
            break;
        case 2:
            ReadHuffman(bytes);
            break;
        case 3:
            ReadGeometry(bytes);
            break;
        default:
            (void)ParsePipl(bytes);
            break;
    }
    return 0;
}
