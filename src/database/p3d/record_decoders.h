#pragma once
// The records whose fields are the container's own, taken apart (and put together for writing).
// The engine's blobs inside them (meshes, lights) stay bytes here; turning those into engine
// objects is the loader's job. Every decoder checks counts and sizes against the record and
// answers nullopt for a record it refuses; a refused record changes nothing.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/base/byte_writer.h"

namespace database::p3d {

constexpr std::uint32_t kShortPlacementSize = 72;
constexpr std::uint32_t kLongPlacementSize = 76;

// Where one object built from a model stands. Numbers are 1-based; 0 means none.
struct Placement {
    std::uint32_t objectIndex = 0;
    std::uint32_t materialSet = 0;
    std::array<float, 16> matrix{};  // row-major 4x4
    std::uint32_t lightList = 0;     // 0 in the short form

    friend bool operator==(const Placement&, const Placement&) = default;
};

// Records 1, 5 and 8: a mesh blob of the engine and its placements.
struct ModelRecord {
    std::vector<std::uint8_t> mesh;
    std::vector<Placement> placements;
};
std::optional<ModelRecord> DecodeModelOld(std::span<const std::uint8_t> data);
std::optional<ModelRecord> DecodeModelV2(std::span<const std::uint8_t> data);
std::optional<ModelRecord> DecodeModel(std::span<const std::uint8_t> data);
// Writes the current layout (record 8) with long placements.
void EncodeModel(base::ByteWriter& out, std::span<const std::uint8_t> mesh,
                 std::span<const Placement> placements);

// Record 3: the model index (in model-record order) and an animation blob of the engine.
struct AnimationRecord {
    std::uint32_t modelIndex = 0;
    std::span<const std::uint8_t> blob;
};
std::optional<AnimationRecord> DecodeAnimation(std::span<const std::uint8_t> data);

// Record 7: typed data attached to a model.
struct ModelDataEntry {
    std::uint32_t type = 0;
    std::uint32_t modelIndex = 0;
    std::vector<std::uint8_t> data;
};
// Entries up to the end of the record, or up to the first whose head or data is cut short.
std::vector<ModelDataEntry> DecodeModelData(std::span<const std::uint8_t> data);
void EncodeModelDataEntry(base::ByteWriter& out, const ModelDataEntry& entry);

// Record 9: one light list, pairs of a light-source slot and an engine light blob.
struct LightListEntry {
    std::uint32_t slot = 0;
    std::vector<std::uint8_t> blob;
};
// Entries up to the end of the record, or up to the first that is cut short.
std::vector<LightListEntry> DecodeLightList(std::span<const std::uint8_t> data);
void EncodeLightListEntry(base::ByteWriter& out, std::uint32_t slot,
                          std::span<const std::uint8_t> blob);

// Record 11. Carried as stored: nothing here reads its words and values, so they keep the
// record's own names by number.
struct LightBufferOptionsRecord {
    std::uint32_t value = 0;
    std::uint32_t word0 = 0;
    std::uint32_t word1 = 0;
    float value0 = 0;
    float value1 = 0;
    bool flag = false;

    friend bool operator==(const LightBufferOptionsRecord&,
                           const LightBufferOptionsRecord&) = default;
};
std::optional<LightBufferOptionsRecord> DecodeLightBufferOptions(
    std::span<const std::uint8_t> data);
void EncodeLightBufferOptions(base::ByteWriter& out, const LightBufferOptionsRecord& record);

// Record 12: a non-empty list of u32 values.
std::optional<std::vector<std::uint32_t>> DecodeValueList(std::span<const std::uint8_t> data);

// Record 13: per-object shadow and reflection items.
struct ObjectExtraItem {
    std::uint32_t partId = 0;
    std::uint32_t value = 0;
    std::array<float, 4> values{};
    std::uint8_t flags = 0;

    friend bool operator==(const ObjectExtraItem&, const ObjectExtraItem&) = default;
};
constexpr std::size_t kObjectExtraItemSize = 25;
// What an item of a group adds to its object's part.
inline constexpr std::uint8_t kExtraShadow = 0x1;
inline constexpr std::uint8_t kExtraReflection = 0x2;
inline constexpr std::uint8_t kExtraShadowFlagSet = 0x4;  // the shadow's own flag byte
struct ObjectExtras {
    std::uint32_t objectIndex = 0;
    std::vector<ObjectExtraItem> items;
};
// Groups up to the end of the bytes, or up to the first group that is cut short.
std::vector<ObjectExtras> DecodeObjectExtras(std::span<const std::uint8_t> data);
void EncodeObjectExtras(base::ByteWriter& out, const ObjectExtras& extras);

// Records 14 and 15: fixed-size items carried as they are.
constexpr std::size_t kItem36Size = 36;
constexpr std::size_t kItem76Size = 76;
struct ItemTable {
    std::uint32_t callerValue = 0;  // record 15 only: the writer's caller's own, carried as it is
    std::uint32_t materialSet = 0;
    std::vector<std::vector<std::uint8_t>> items;  // each zero-filled to the item size
};
std::optional<ItemTable> DecodeItemTable36(std::span<const std::uint8_t> data);
std::optional<ItemTable> DecodeItemTable76(std::span<const std::uint8_t> data);

}  // namespace database::p3d
