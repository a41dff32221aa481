#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "database/p3d/record_decoders.h"
#include "platform/base/byte_writer.h"

namespace database::p3d {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One placement by hand: object index, material set, a matrix whose entries count up, and the
// light list number when the long form is asked for.
void HandPlacement(base::ByteWriter& out, std::uint32_t object, std::uint32_t set,
                   std::optional<std::uint32_t> lightList) {
    out.U32(object);
    out.U32(set);
    for (int i = 0; i < 16; ++i) {
        out.F32(static_cast<float>(object * 100 + i));
    }
    if (lightList) {
        out.U32(*lightList);
    }
}

TEST(ModelRecords, ReadEachLayout) {
    const Bytes mesh = {0xAA, 0xBB, 0xCC};

    base::ByteWriter current;  // record 8, long placements
    current.U32(3);
    current.U32(2);
    current.U32(76);
    HandPlacement(current, 0, 1, 4);
    HandPlacement(current, 1, 0, 0);
    current.Bytes(mesh);

    base::ByteWriter currentShort;  // record 8, short placements
    currentShort.U32(3);
    currentShort.U32(1);
    currentShort.U32(72);
    HandPlacement(currentShort, 2, 1, std::nullopt);
    currentShort.Bytes(mesh);

    base::ByteWriter v2;  // record 5
    v2.U32(3);
    v2.U32(1);
    HandPlacement(v2, 2, 1, std::nullopt);
    v2.Bytes(mesh);

    base::ByteWriter old;  // record 1
    old.U32(3);
    old.Bytes(mesh);
    old.U32(1);
    HandPlacement(old, 2, 1, std::nullopt);

    auto model = DecodeModel(current.bytes());
    ASSERT_TRUE(model);
    EXPECT_EQ(model->mesh, mesh);
    ASSERT_EQ(model->placements.size(), 2u);
    EXPECT_EQ(model->placements[0].lightList, 4u);
    EXPECT_EQ(model->placements[0].materialSet, 1u);
    EXPECT_EQ(model->placements[1].objectIndex, 1u);
    EXPECT_EQ(model->placements[1].matrix[15], 115.0f);

    for (auto decoded : {DecodeModel(currentShort.bytes()), DecodeModelV2(v2.bytes()),
                         DecodeModelOld(old.bytes())}) {
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->mesh, mesh);
        ASSERT_EQ(decoded->placements.size(), 1u);
        EXPECT_EQ(decoded->placements[0].objectIndex, 2u);
        EXPECT_EQ(decoded->placements[0].lightList, 0u);
        EXPECT_EQ(decoded->placements[0].matrix[3], 203.0f);
    }

    // What the writer produces reads back as it went in.
    base::ByteWriter encoded;
    EncodeModel(encoded, mesh, model->placements);
    EXPECT_EQ(encoded.bytes(), current.bytes());
}

TEST(ModelRecords, RefuseCountsAndSizesTheRecordCannotHold) {
    auto record = [](std::uint32_t meshSize, std::uint32_t count, std::uint32_t size,
                     std::size_t bodyBytes) {
        base::ByteWriter out;
        out.U32(meshSize);
        out.U32(count);
        out.U32(size);
        out.Zeros(bodyBytes);
        return out.Take();
    };
    EXPECT_FALSE(DecodeModel(record(0, 0x40000000, 76, 76)));  // placement count
    EXPECT_FALSE(DecodeModel(record(1000, 1, 76, 80)));        // mesh size
    EXPECT_FALSE(DecodeModel(record(0, 1, 8, 8)));             // placement size below 72
    EXPECT_FALSE(DecodeModel(Bytes{1, 2, 3}));
    EXPECT_TRUE(DecodeModel(record(4, 1, 80, 84)));  // longer placements: the rest is skipped
}

TEST(ModelDataRecords, ReadEntriesUntilOneIsCutShort) {
    base::ByteWriter out;
    EncodeModelDataEntry(out, {0x114, 2, {1, 2, 3}});
    EncodeModelDataEntry(out, {0x118, 0, {}});
    out.U32(0x119);
    out.U32(50);  // claims more than is left
    out.U32(1);
    out.Bytes(Bytes{9, 9});
    const auto entries = DecodeModelData(out.bytes());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].type, 0x114u);
    EXPECT_EQ(entries[0].modelIndex, 2u);
    EXPECT_EQ(entries[0].data, (Bytes{1, 2, 3}));
    EXPECT_EQ(entries[1].type, 0x118u);
}

TEST(LightListRecords, ReadSlotsAndBlobs) {
    base::ByteWriter out;
    EncodeLightListEntry(out, 3, Bytes{1, 2});
    EncodeLightListEntry(out, 5, Bytes{7});
    out.U32(6);
    out.U32(99);
    const auto lights = DecodeLightList(out.bytes());
    ASSERT_EQ(lights.size(), 2u);
    EXPECT_EQ(lights[0].slot, 3u);
    EXPECT_EQ(lights[1].blob, Bytes{7});
}

TEST(SmallRecords, OptionsAndValueLists) {
    const LightBufferOptionsRecord options{7, 1, 2, 0.5f, 1.5f, true};
    base::ByteWriter out;
    EncodeLightBufferOptions(out, options);
    EXPECT_EQ(out.size(), 24u);
    EXPECT_EQ(DecodeLightBufferOptions(out.bytes()), options);
    EXPECT_FALSE(DecodeLightBufferOptions(Bytes(23, 0)));

    EXPECT_EQ(DecodeValueList(Bytes{1, 0, 0, 0, 2, 0, 0, 0}), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_FALSE(DecodeValueList({}));
    EXPECT_FALSE(DecodeValueList(Bytes(6, 0)));
}

TEST(SmallRecords, ObjectExtrasStopAtAGroupThatIsCutShort) {
    ObjectExtras shadows{4, {{10, 1, {0.1f, 0.2f, 0.3f, 0.4f}, 0x81}, {11, 0, {}, 0}}};
    base::ByteWriter out;
    EncodeObjectExtras(out, shadows);
    EXPECT_EQ(out.size(), 8u + 2 * 25);
    out.U32(5);
    out.U32(0x10000000);  // items that are not there
    const auto groups = DecodeObjectExtras(out.bytes());
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].objectIndex, 4u);
    EXPECT_EQ(groups[0].items, shadows.items);
}

TEST(SmallRecords, ItemTablesTakeAtMostTheirItemSize) {
    base::ByteWriter table36;
    table36.U32(5);  // more items than follow
    table36.U32(2);
    table36.U32(40);
    table36.Bytes(Bytes(40, 0xEE));
    table36.Bytes(Bytes(20, 0xDD));  // a partial item is not taken
    auto items = DecodeItemTable36(table36.bytes());
    ASSERT_TRUE(items);
    EXPECT_EQ(items->materialSet, 2u);
    ASSERT_EQ(items->items.size(), 1u);
    EXPECT_EQ(items->items[0], Bytes(36, 0xEE));

    base::ByteWriter table76;
    table76.U32(1);
    table76.U32(9);
    table76.U32(3);
    table76.U32(8);  // short items are zero-filled
    table76.Bytes(Bytes(8, 0x11));
    items = DecodeItemTable76(table76.bytes());
    ASSERT_TRUE(items);
    EXPECT_EQ(items->callerValue, 9u);
    EXPECT_EQ(items->materialSet, 3u);
    ASSERT_EQ(items->items.size(), 1u);
    Bytes expected(76, 0);
    std::fill_n(expected.begin(), 8, 0x11);
    EXPECT_EQ(items->items[0], expected);

    EXPECT_FALSE(DecodeItemTable36(Bytes(11, 0)));
    EXPECT_FALSE(DecodeItemTable76(Bytes(15, 0)));
}

}  // namespace
}  // namespace database::p3d
