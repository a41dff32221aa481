#include "database/p3d/container_statistics.h"

#include <map>

#include "database/p3d/container_reader.h"
#include "database/p3d/object_writer.h"
#include "database/p3d/record_decoders.h"
#include "database/p3d/texture_record.h"
#include "engine/zv_api.h"
#include "persistence/image_codecs.h"
#include "platform/base/byte_reader.h"
#include "platform/base/file.h"
#include "platform/image/codec.h"

namespace database::p3d {

const base::Guid kJpeg2000FormatId = {
    0xBF8D2ECF, 0xA402, 0x49C2, {0xB3, 0xB1, 0xDD, 0x6A, 0x10, 0x74, 0x4E, 0x71}};

namespace {

// The part of the progress that inflating the blocks takes; analysing the records the rest.
constexpr float kParseShare = 0.5f;

// A stopped read keeps only its total size.
ContainerStatistics Cancelled(const ContainerStatistics& stats) {
    ContainerStatistics stopped;
    stopped.totalSize = stats.totalSize;
    stopped.cancelled = true;
    return stopped;
}

float CompressionOf(const ParsedContainer& parsed, const Record& record) {
    if (record.block >= parsed.blocks.size()) {
        return 1.0f;
    }
    const BlockInfo& block = parsed.blocks[record.block];
    return block.dataSize == 0
               ? 1.0f
               : static_cast<float>(block.payloadSize) / static_cast<float>(block.dataSize);
}

TextureStatistics TextureOf(const Record& record) {
    TextureStatistics stats;
    stats.recordSize = static_cast<std::uint32_t>(record.data.size());
    auto texture = DecodeTextureRecord(record.data, true);
    if (!texture) {
        return stats;
    }
    stats.name = texture->name;
    auto decoded = image::Decode(texture->image);
    if (!decoded) {
        return stats;
    }
    stats.width = static_cast<std::uint32_t>(decoded->bitmap.width);
    stats.height = static_cast<std::uint32_t>(decoded->bitmap.height);
    if (decoded->format == image::ImageFormat::Jpeg2000CodeStream ||
        decoded->format == image::ImageFormat::Jp2) {
        stats.format = kJpeg2000FormatId;
        return stats;
    }
    const persistence::CzoImageCodecs codecs(persistence::CodecDirection::Decoders, "", "", 1,
                                             false);
    for (std::size_t i = 0; i < codecs.size(); ++i) {
        if (codecs.GetCodec(i)->format == decoded->format) {
            stats.format = codecs.GetCodec(i)->formatId;
        }
    }
    return stats;
}

std::uint32_t MaterialCountOf(std::span<const std::uint8_t> blob) {
    Material_** materials = nullptr;
    std::uint32_t count = 0;
    if (ZVCreateMaterialsFromBlob(blob.data(), static_cast<std::uint32_t>(blob.size()), &materials,
                                  &count, nullptr) != base::kOk) {
        return 0;
    }
    ZVReleasePartArray(reinterpret_cast<LoadedPart_***>(&materials), count);
    return count;
}

void ScaleGeometry(geometry_block::GeometryAnalysis& geometry, float factor) {
    const auto scale = [&](std::uint64_t& bits) {
        bits = static_cast<std::uint64_t>(static_cast<double>(bits) * factor);
    };
    scale(geometry.totalBits);
    scale(geometry.headerBits);
    scale(geometry.lightBits);
    // The bits a stream takes are stored; its elements' full-width sizes stay as they are.
    const auto scale32 = [&](std::uint32_t& bits) {
        bits = static_cast<std::uint32_t>(static_cast<double>(bits) * factor);
    };
    for (geometry_block::ChunkAnalysis& chunk : geometry.chunks) {
        scale(chunk.sizeBits);
        chunk_codec::ChunkStatistics& s = chunk.statistics;
        scale32(s.total.codedBits);
        scale32(s.header.codedBits);
        for (chunk_codec::SizeRecord& coded : s.coded) {
            scale32(coded.codedBits);
        }
        for (std::uint32_t& bits : s.tableBits) {
            scale32(bits);
        }
        for (std::uint32_t& bits : s.rawBits) {
            scale32(bits);
        }
    }
}

}  // namespace

ContainerStatistics ReadContainerStatistics(std::span<const std::uint8_t> bytes,
                                            std::span<const base::Guid> acceptedTypes,
                                            const ReadProgress& progress) {
    ContainerStatistics stats;
    stats.totalSize = static_cast<std::uint32_t>(bytes.size());
    const auto report = [&](float from, float width, float fraction) {
        stats.cancelled = stats.cancelled || (progress && !progress(from + width * fraction));
        return !stats.cancelled;
    };
    auto parsed = ParseContainer(
        bytes, acceptedTypes, [&](float fraction) { return report(0.0f, kParseShare, fraction); });
    if (stats.cancelled) {
        return Cancelled(stats);
    }
    if (!parsed) {
        return stats;
    }
    stats.headerAccepted = true;
    stats.unattributedBytes = parsed->unattributedBytes;
    std::vector<std::vector<EntryStatistics>> entries;
    std::map<std::uint32_t, std::pair<std::uint32_t, float>> animations;  // by model index
    std::size_t total = 0;
    for (const Record& record : parsed->records) {
        total += record.data.size();
    }
    std::size_t analysed = 0;
    for (const Record& record : parsed->records) {
        const float factor = CompressionOf(*parsed, record);
        const auto size = static_cast<std::uint32_t>(record.data.size());
        switch (static_cast<RecordType>(record.type)) {
            case RecordType::Texture:
                stats.textures.push_back(TextureOf(record));
                stats.textures.back().storedRecordSize = static_cast<float>(size) * factor;
                break;
            case RecordType::MaterialSet:
                stats.materialSets.push_back({MaterialCountOf(record.data), size,
                                              record.block < parsed->blocks.size()
                                                  ? parsed->blocks[record.block].payloadSize
                                                  : size,
                                              static_cast<float>(size) * factor});
                break;
            case RecordType::ModelV2:
            case RecordType::Model: {
                auto model = record.type == static_cast<std::uint32_t>(RecordType::Model)
                                 ? DecodeModel(record.data)
                                 : DecodeModelV2(record.data);
                if (!model) {
                    break;
                }
                ModelStatistics entry;
                geometry_block::AnalyseModelGeometry(model->mesh, &entry.geometry);
                ScaleGeometry(entry.geometry, factor);
                entry.recordSize = size;
                entry.storedRecordSize = static_cast<float>(size) * factor;
                stats.models.push_back(std::move(entry));
                break;
            }
            case RecordType::Animation:
                if (auto animation = DecodeAnimation(record.data)) {
                    animations[animation->modelIndex] = {size, static_cast<float>(size) * factor};
                }
                break;
            case RecordType::ModelData:
                for (const ModelDataEntry& entry : DecodeModelData(record.data)) {
                    if (entry.type == entry_types::kBoundEntry ||
                        entry.type == entry_types::kLateFirst) {
                        continue;
                    }
                    // A model index past every model record names nothing.
                    if (entry.modelIndex >= parsed->records.size()) {
                        continue;
                    }
                    if (entries.size() <= entry.modelIndex) {
                        entries.resize(entry.modelIndex + 1);
                    }
                    const auto entrySize = static_cast<std::uint32_t>(entry.data.size());
                    entries[entry.modelIndex].push_back(
                        {entry.type, entrySize, static_cast<float>(entrySize) * factor});
                }
                break;
            default:
                break;
        }
        analysed += record.data.size();
        if (!report(
                kParseShare, 1.0f - kParseShare,
                static_cast<float>(static_cast<double>(analysed) / static_cast<double>(total)))) {
            return Cancelled(stats);
        }
    }
    for (std::size_t m = 0; m < stats.models.size(); ++m) {
        if (m < entries.size()) {
            stats.models[m].entries = std::move(entries[m]);
        }
        if (auto animation = animations.find(static_cast<std::uint32_t>(m));
            animation != animations.end()) {
            stats.models[m].animationRecordSize = animation->second.first;
            stats.models[m].animationStoredSize = animation->second.second;
        }
    }
    return stats;
}

std::optional<ContainerStatistics> ReadContainerFileStatistics(
    const std::string& path, std::span<const base::Guid> acceptedTypes) {
    auto bytes = base::ReadFileBytes(path);
    if (!bytes) {
        return std::nullopt;
    }
    return ReadContainerStatistics(*bytes, acceptedTypes);
}

}  // namespace database::p3d
