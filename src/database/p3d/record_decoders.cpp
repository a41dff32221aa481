#include "database/p3d/record_decoders.h"

#include <algorithm>

#include "platform/base/byte_reader.h"

namespace database::p3d {
namespace {

std::optional<std::vector<Placement>> ReadPlacements(base::ByteReader& in, std::uint32_t count,
                                                     std::uint32_t size) {
    if (size < kShortPlacementSize || !in.CanRead(count, size)) {
        return std::nullopt;
    }
    std::vector<Placement> placements(count);
    for (Placement& placement : placements) {
        auto one = in.Sub(size);
        placement.objectIndex = one.U32();
        placement.materialSet = one.U32();
        for (float& value : placement.matrix) {
            value = one.F32();
        }
        if (size >= kLongPlacementSize) {
            placement.lightList = one.U32();
        }
    }
    return placements;
}

std::vector<std::uint8_t> Copy(std::span<const std::uint8_t> bytes) {
    return {bytes.begin(), bytes.end()};
}

std::optional<ItemTable> ReadItems(base::ByteReader& in, std::uint32_t count,
                                   std::uint32_t itemSize, std::size_t keptSize, ItemTable table) {
    if (!in.ok() || itemSize == 0) {
        return std::nullopt;
    }
    const std::size_t taken = std::min<std::size_t>(itemSize, keptSize);
    for (std::uint32_t i = 0; i < count && in.remaining() >= itemSize; ++i) {
        auto bytes = in.Bytes(itemSize);
        std::vector<std::uint8_t> item(keptSize, 0);
        std::copy_n(bytes.begin(), taken, item.begin());
        table.items.push_back(std::move(item));
    }
    return table;
}

}  // namespace

std::optional<ModelRecord> DecodeModelOld(std::span<const std::uint8_t> data) {
    base::ByteReader in(data);
    ModelRecord record;
    record.mesh = Copy(in.Bytes(in.U32()));
    const std::uint32_t count = in.U32();
    auto placements = ReadPlacements(in, count, kShortPlacementSize);
    if (!in.ok() || !placements) {
        return std::nullopt;
    }
    record.placements = std::move(*placements);
    return record;
}

namespace {

std::optional<ModelRecord> DecodeModelWithPlacementsFirst(std::span<const std::uint8_t> data,
                                                          bool withPlacementSize) {
    base::ByteReader in(data);
    const std::uint32_t meshSize = in.U32();
    const std::uint32_t count = in.U32();
    const std::uint32_t size = withPlacementSize ? in.U32() : kShortPlacementSize;
    if (!in.ok()) {
        return std::nullopt;
    }
    auto placements = ReadPlacements(in, count, size);
    auto mesh = in.Bytes(meshSize);
    if (!in.ok() || !placements) {
        return std::nullopt;
    }
    return ModelRecord{Copy(mesh), std::move(*placements)};
}

}  // namespace

std::optional<ModelRecord> DecodeModelV2(std::span<const std::uint8_t> data) {
    return DecodeModelWithPlacementsFirst(data, false);
}

std::optional<ModelRecord> DecodeModel(std::span<const std::uint8_t> data) {
    return DecodeModelWithPlacementsFirst(data, true);
}

void EncodeModel(base::ByteWriter& out, std::span<const std::uint8_t> mesh,
                 std::span<const Placement> placements) {
    out.U32(static_cast<std::uint32_t>(mesh.size()));
    out.U32(static_cast<std::uint32_t>(placements.size()));
    out.U32(kLongPlacementSize);
    for (const Placement& placement : placements) {
        out.U32(placement.objectIndex);
        out.U32(placement.materialSet);
        for (float value : placement.matrix) {
            out.F32(value);
        }
        out.U32(placement.lightList);
    }
    out.Bytes(mesh);
}

std::optional<AnimationRecord> DecodeAnimation(std::span<const std::uint8_t> data) {
    base::ByteReader in(data);
    AnimationRecord record;
    record.modelIndex = in.U32();
    if (!in.ok()) {
        return std::nullopt;
    }
    record.blob = in.Bytes(in.remaining());
    return record;
}

std::vector<ModelDataEntry> DecodeModelData(std::span<const std::uint8_t> data) {
    base::ByteReader in(data);
    std::vector<ModelDataEntry> entries;
    while (in.remaining() >= 12) {
        ModelDataEntry entry;
        entry.type = in.U32();
        const std::uint32_t size = in.U32();
        entry.modelIndex = in.U32();
        auto bytes = in.Bytes(size);
        if (!in.ok()) {
            break;
        }
        entry.data = Copy(bytes);
        entries.push_back(std::move(entry));
    }
    return entries;
}

void EncodeModelDataEntry(base::ByteWriter& out, const ModelDataEntry& entry) {
    out.U32(entry.type);
    out.U32(static_cast<std::uint32_t>(entry.data.size()));
    out.U32(entry.modelIndex);
    out.Bytes(entry.data);
}

std::vector<LightListEntry> DecodeLightList(std::span<const std::uint8_t> data) {
    base::ByteReader in(data);
    std::vector<LightListEntry> entries;
    while (in.remaining() >= 8) {
        LightListEntry entry;
        entry.slot = in.U32();
        auto bytes = in.Bytes(in.U32());
        if (!in.ok()) {
            break;
        }
        entry.blob = Copy(bytes);
        entries.push_back(std::move(entry));
    }
    return entries;
}

void EncodeLightListEntry(base::ByteWriter& out, std::uint32_t slot,
                          std::span<const std::uint8_t> blob) {
    out.U32(slot);
    out.U32(static_cast<std::uint32_t>(blob.size()));
    out.Bytes(blob);
}

std::optional<LightBufferOptionsRecord> DecodeLightBufferOptions(
    std::span<const std::uint8_t> data) {
    if (data.size() < 24) {
        return std::nullopt;
    }
    base::ByteReader in(data);
    LightBufferOptionsRecord record;
    record.value = in.U32();
    record.word0 = in.U32();
    record.word1 = in.U32();
    record.value0 = in.F32();
    record.value1 = in.F32();
    record.flag = (in.U32() & 1) != 0;
    return record;
}

void EncodeLightBufferOptions(base::ByteWriter& out, const LightBufferOptionsRecord& record) {
    out.U32(record.value);
    out.U32(record.word0);
    out.U32(record.word1);
    out.F32(record.value0);
    out.F32(record.value1);
    out.U32(record.flag ? 1 : 0);
}

std::optional<std::vector<std::uint32_t>> DecodeValueList(std::span<const std::uint8_t> data) {
    if (data.empty() || data.size() % 4 != 0) {
        return std::nullopt;
    }
    base::ByteReader in(data);
    std::vector<std::uint32_t> values(data.size() / 4);
    for (std::uint32_t& value : values) {
        value = in.U32();
    }
    return values;
}

std::vector<ObjectExtras> DecodeObjectExtras(std::span<const std::uint8_t> data) {
    base::ByteReader in(data);
    std::vector<ObjectExtras> groups;
    while (in.remaining() >= 8) {
        ObjectExtras group;
        group.objectIndex = in.U32();
        const std::uint32_t count = in.U32();
        if (!in.CanRead(count, kObjectExtraItemSize)) {
            break;
        }
        group.items.resize(count);
        for (ObjectExtraItem& item : group.items) {
            item.partId = in.U32();
            item.value = in.U32();
            for (float& value : item.values) {
                value = in.F32();
            }
            item.flags = in.U8();
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

void EncodeObjectExtras(base::ByteWriter& out, const ObjectExtras& extras) {
    out.U32(extras.objectIndex);
    out.U32(static_cast<std::uint32_t>(extras.items.size()));
    for (const ObjectExtraItem& item : extras.items) {
        out.U32(item.partId);
        out.U32(item.value);
        for (float value : item.values) {
            out.F32(value);
        }
        out.U8(item.flags);
    }
}

std::optional<ItemTable> DecodeItemTable36(std::span<const std::uint8_t> data) {
    if (data.size() < 12) {
        return std::nullopt;
    }
    base::ByteReader in(data);
    ItemTable table;
    const std::uint32_t count = in.U32();
    table.materialSet = in.U32();
    const std::uint32_t itemSize = in.U32();
    return ReadItems(in, count, itemSize, kItem36Size, std::move(table));
}

std::optional<ItemTable> DecodeItemTable76(std::span<const std::uint8_t> data) {
    if (data.size() < 16) {
        return std::nullopt;
    }
    base::ByteReader in(data);
    ItemTable table;
    const std::uint32_t count = in.U32();
    table.callerValue = in.U32();
    table.materialSet = in.U32();
    const std::uint32_t itemSize = in.U32();
    return ReadItems(in, count, itemSize, kItem76Size, std::move(table));
}

}  // namespace database::p3d
