#include "engine/geometry/geometry_block.h"

#include <bit>
#include <cstring>

#include "engine/geometry/model.h"
#include "engine/resources/material.h"
#include "platform/base/byte_reader.h"
#include "platform/base/byte_writer.h"

namespace geometry_block {
namespace {

constexpr char kFullMagic[] = "ZOGY";
constexpr char kShortMagic[] = "ZOGX";
constexpr char kBareMagic[] = "ZOGE";
constexpr std::size_t kShortHeaderSize = 20;
constexpr std::size_t kBareHeaderSize = 12;

enum class HeaderForm { Full, Short, Bare };

std::optional<HeaderForm> FormOf(std::span<const std::uint8_t> block) {
    const auto is = [&](const char* magic) { return std::memcmp(block.data(), magic, 4) == 0; };
    if (is(kFullMagic)) {
        return HeaderForm::Full;
    }
    if (is(kShortMagic)) {
        return HeaderForm::Short;
    }
    if (is(kBareMagic)) {
        return HeaderForm::Bare;
    }
    return std::nullopt;
}

std::size_t HeaderSize(HeaderForm form) {
    switch (form) {
        case HeaderForm::Full:
            return kFullHeaderSize;
        case HeaderForm::Short:
            return kShortHeaderSize;
        case HeaderForm::Bare:
            break;
    }
    return kBareHeaderSize;
}

struct BlockLayout {
    HeaderForm form = HeaderForm::Bare;
    std::uint32_t chunkCount = 0;
    std::uint32_t minimumSize = 0;
    BlockSettings settings;
    std::size_t chunksOffset = 0;  // where the first chunk's length word stands
};

base::HResult ReadLayout(std::span<const std::uint8_t> block, BlockLayout* layout,
                         std::string* error) {
    const auto refuse = [&](const char* reason) {
        if (error != nullptr) {
            *error = reason;
        }
        return base::kFail;
    };
    if (block.size() < kBareHeaderSize) {
        return refuse("the geometry block is shorter than its header");
    }
    auto form = FormOf(block);
    if (!form) {
        return refuse("the geometry block has an unknown magic");
    }
    if (block.size() < HeaderSize(*form)) {
        return refuse("the geometry block is shorter than its header");
    }
    base::ByteReader in(block);
    in.Skip(4);
    layout->form = *form;
    layout->chunkCount = in.U32();
    layout->minimumSize = in.U32();
    if (block.size() < layout->minimumSize) {
        return refuse("the geometry block is shorter than its minimum size");
    }
    BlockSettings& s = layout->settings;
    if (*form != HeaderForm::Bare) {
        for (auto& b : s.optionBytes) {
            b = in.U8();
        }
        s.settingValue = in.F32();
    }
    layout->chunksOffset = HeaderSize(*form);
    if (*form == HeaderForm::Full) {
        const std::uint32_t lights = in.U32();
        s.flagByte = in.U8();
        s.creaseAngle = in.F32();
        s.modelFlag = in.U8() == 0;
        in.Seek(kFullHeaderSize);
        if (!in.CanRead(lights, kLightRecordSize)) {
            return refuse("the geometry block's light sources run past its end");
        }
        for (std::uint32_t i = 0; i < lights; ++i) {
            std::array<std::uint32_t, 7> record{};
            for (auto& word : record) {
                word = in.U32();
            }
            s.lights.push_back(record);
        }
        layout->chunksOffset = in.position();
    }
    return base::kOk;
}

}  // namespace

std::optional<BlockSettings> ReadBlockSettings(std::span<const std::uint8_t> block) {
    BlockLayout layout;
    if (base::Failed(ReadLayout(block, &layout, nullptr))) {
        return std::nullopt;
    }
    return layout.settings;
}

base::HResult DecodeModelGeometry(
    std::span<const std::uint8_t> block, std::uint32_t maxVersion, DecodedGeometry* out,
    std::string* error,
    const std::function<bool(std::uint32_t done, std::uint32_t count)>& chunkDone) {
    if (out == nullptr) {
        return base::kInvalidArg;
    }
    *out = DecodedGeometry{};
    BlockLayout layout;
    if (const base::HResult hr = ReadLayout(block, &layout, error); base::Failed(hr)) {
        return hr;
    }
    out->settings = layout.settings;
    out->chunkCount = layout.chunkCount;
    const auto refuse = [&](std::string reason) {
        if (error != nullptr) {
            *error = std::move(reason);
        }
        *out = DecodedGeometry{};
        return base::kFail;
    };
    base::ByteReader in(block);
    in.Seek(layout.chunksOffset);
    // Every chunk the header counts must be there and decode: a model with chunks missing would
    // load as if it were whole.
    for (std::uint32_t c = 0; c < layout.chunkCount; ++c) {
        const std::uint32_t length = in.U32();
        if (!in.ok() || length > in.remaining()) {
            return refuse("the geometry block holds fewer chunks than its header counts");
        }
        if (chunkDone && !chunkDone(c, layout.chunkCount)) {
            *out = DecodedGeometry{};
            return base::kAbort;
        }
        if (length == 0) {
            out->chunks.emplace_back();  // the writer's form of a chunk without a mesh
            continue;
        }
        std::string reason;
        auto chunk = chunk_codec::DecodeMeshChunk(in.Bytes(length), maxVersion, out->partCount,
                                                  nullptr, &reason);
        if (!chunk || !chunk->mesh) {
            return refuse("a chunk of the geometry block does not decode: " + reason);
        }
        out->values.insert(out->values.end(), chunk->values.begin(), chunk->values.end());
        out->chunks.push_back(std::move(*chunk));
    }
    return base::kOk;
}

base::HResult AnalyseModelGeometry(std::span<const std::uint8_t> block, GeometryAnalysis* out) {
    if (out == nullptr) {
        return base::kInvalidArg;
    }
    *out = GeometryAnalysis{};
    BlockLayout layout;
    if (const base::HResult hr = ReadLayout(block, &layout, nullptr); base::Failed(hr)) {
        return hr;
    }
    out->totalBits = std::uint64_t{block.size()} * 8;
    out->headerBits = HeaderSize(layout.form) * 8;
    out->lightCount = static_cast<std::uint32_t>(layout.settings.lights.size());
    out->lightOffsetBits = out->headerBits;
    out->lightBits = std::uint64_t{out->lightCount} * kLightRecordSize * 8;
    base::ByteReader in(block);
    in.Seek(layout.chunksOffset);
    std::uint32_t partCounter = 0;
    for (std::uint32_t c = 0; c < layout.chunkCount; ++c) {
        const std::uint32_t length = in.U32();
        if (!in.ok() || length > in.remaining()) {
            break;
        }
        ChunkAnalysis chunk;
        chunk.offsetBits = std::uint64_t{in.position()} * 8;
        chunk.sizeBits = std::uint64_t{length} * 8;
        // An empty stream is a chunk without a mesh, which holds nothing to analyse.
        chunk.decoded = length == 0 ||
                        chunk_codec::DecodeMeshChunk(in.Bytes(length), chunk_codec::kStreamVersion,
                                                     partCounter, &chunk.statistics)
                            .has_value();
        out->chunks.push_back(chunk);
    }
    return base::kOk;
}

namespace {

// A part is stored without texture coordinates when its material has no base texture.
bool PartIsUntextured(const PartRecord& part) {
    return part.material != nullptr && part.material->baseTexture == nullptr;
}

}  // namespace

base::HResult EncodeModelGeometry(const Model_& model, const EncodeOptions& options,
                                  std::vector<std::uint8_t>* block) {
    if (block == nullptr) {
        return base::kInvalidArg;
    }
    block->clear();
    DeviceSpecificModelData_* data = model.MainData();
    if (data == nullptr || data->chunks().empty()) {
        return base::kFail;
    }
    const auto& parts = model.parts();
    std::vector<std::vector<std::uint8_t>> streams;
    std::size_t firstStripEnd = 0;
    for (std::size_t c = 0; c < data->chunks().size(); ++c) {
        const APXMesh_* chunk = data->Chunk(c);
        std::vector<std::uint8_t> stream;
        if (chunk != nullptr && chunk->mesh() != nullptr) {
            std::vector<chunk_codec::SubsetInput> subsets;
            for (std::uint32_t p = 0; p < parts.size(); ++p) {
                if (parts[p].chunkIndex != c) {
                    continue;
                }
                chunk_codec::SubsetInput subset;
                subset.attributeId = p;
                subset.untextured = options.detectUntexturedParts && PartIsUntextured(parts[p]);
                subset.values = {parts[p].sourceId, parts[p].groupId, parts[p].subGroupId};
                subsets.push_back(subset);
            }
            auto encoded = chunk_codec::EncodeMeshChunk(chunk->mesh()->ToMesh(), subsets,
                                                        options.widths, true);
            if (!encoded) {
                return base::kFail;
            }
            stream = std::move(encoded->stream);
            if (c == 0) {
                firstStripEnd = encoded->firstStripEnd;
            }
        }
        streams.push_back(std::move(stream));
    }
    const auto& lights = model.lightSources();
    const auto chunkCount = static_cast<std::uint32_t>(streams.size());
    base::ByteWriter out;
    out.Bytes(kFullMagic, 4);
    out.U32(chunkCount);
    out.U32(static_cast<std::uint32_t>(kFullHeaderSize + kLightRecordSize * lights.size() +
                                       4 * chunkCount + firstStripEnd));
    out.U8(model.rotate ? 1 : 0);
    for (std::uint8_t b : model.optionBytes) {
        out.U8(b);
    }
    out.F32(model.settingFloat);
    out.U32(static_cast<std::uint32_t>(lights.size()));
    out.U8(static_cast<std::uint8_t>(model.blockSetting));
    out.F32(options.creaseAngle);
    out.U8(model.modelFlag != 0 ? 0 : 1);
    out.Zeros(kFullHeaderSize - out.size());
    for (const ModelLightSource& light : lights) {
        for (float v : {light.position.x, light.position.y, light.position.z, light.colour.x,
                        light.colour.y, light.colour.z, light.weight}) {
            out.F32(v);
        }
    }
    for (const auto& stream : streams) {
        out.U32(static_cast<std::uint32_t>(stream.size()));
        out.Bytes(stream);
    }
    *block = out.Take();
    return base::kOk;
}

}  // namespace geometry_block
