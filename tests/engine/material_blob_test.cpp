#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/resources/material_blob.h"
#include "platform/base/byte_writer.h"

namespace {

MaterialDesc FullDescription() {
    MaterialDesc desc;
    InitMaterialDesc(desc);
    desc.colours.diffuse = {1.0f, 0.0f, 0.2f, 1.0f};
    desc.colours.ambient = {0.2f, 0.2f, 0.2f, 1.0f};
    desc.colours.power = 12.0f;
    desc.name = "Oak \xC3\xA9";  // UTF-8 in memory, Windows-1252 in the blob
    desc.baseTextureName = "TEX\\OAK.JPG";
    desc.bumpSourceName = "TEX\\OAK_BUMP.JPG";
    desc.reflectionMapName = "SKY.JPG";
    desc.modelName = "LEAF.E3D";
    desc.reflectionStrength = 0.25f;
    desc.bumpStrength = 0.5f;
    desc.transparent = true;
    desc.transparency = 0.75f;
    desc.hasTemplateRules = true;
    for (std::size_t i = 0; i < kTemplateRuleCount; ++i) {
        desc.templateRules[i] = static_cast<std::int32_t>(i % 6);
    }
    desc.hasBaseTransform = desc.hasBumpTransform = desc.hasReflectionTransform = true;
    desc.hasObjectTransform = true;
    desc.baseTransform.matrix.m[3][0] = 0.5f;
    desc.baseTransform.animated = true;
    desc.baseTransform.effectIndex = 2;
    desc.baseTransform.effectParams = {1, 2, 3};
    desc.baseTransform.speed = 0.5f;
    desc.baseTransform.pingPong = true;
    desc.reflectionTransform.addressU = kAddressBorder;
    desc.reflectionTransform.borderColour = 0x80FF0000;
    desc.objectTransform.matrix.m[0][2] = 7.0f;
    desc.objectTransform.matrix.m[0][3] = 0.125f;
    desc.tileReliefHeight = 3.5f;
    return desc;
}

// Reads from a heap block of exactly the given bytes, so that any read past them is caught.
std::optional<MaterialDesc> ReadExactly(std::span<const std::uint8_t> bytes,
                                        const std::vector<std::string>* table = nullptr) {
    auto copy = std::make_unique<std::uint8_t[]>(bytes.size() + 1);
    std::memcpy(copy.get(), bytes.data(), bytes.size());
    return ReadMaterialDescBlob({copy.get(), bytes.size()}, table);
}

TEST(MaterialBlob, AnEmptyDescriptionIsTheBareHeader) {
    MaterialDesc desc;
    InitMaterialDesc(desc);
    const auto blob = WriteMaterialDescBlob(desc);
    ASSERT_EQ(blob.size(), 96u);
    EXPECT_EQ(blob[0], 3);    // version
    EXPECT_EQ(blob[4], 96);   // total size
    EXPECT_EQ(blob[44], 96);  // header size
}

TEST(MaterialBlob, ARoundTripKeepsEveryCarriedField) {
    const MaterialDesc desc = FullDescription();
    const auto blob = WriteMaterialDescBlob(desc);
    // Header, five names with their NULs, rules, four 55-byte transform records.
    EXPECT_EQ(blob.size(), 96u + 6 + 12 + 17 + 8 + 9 + 24 + 4 * kTransformRecordSize);
    EXPECT_EQ(blob[48], 0);  // the base transform is not projected
    const auto read = ReadExactly(blob);
    ASSERT_TRUE(read);
    EXPECT_TRUE(MaterialDescsEqual(*read, desc));
    EXPECT_EQ(read->name, desc.name);
    EXPECT_FLOAT_EQ(read->tileReliefHeight, 3.5f);
    EXPECT_EQ(read->objectTransform.matrix.m[0][2], 7.0f);
    EXPECT_EQ(read->objectTransform.matrix.m[0][3], 0.125f);
    EXPECT_EQ(read->reflectionTransform.borderColour, 0x80FF0000u);
}

TEST(MaterialBlob, ABumpMadeFromTheBaseTextureWritesNoBumpName) {
    MaterialDesc desc;
    InitMaterialDesc(desc);
    desc.bumpSourceName = "BUMP.JPG";
    desc.bumpFromBaseTexture = true;
    desc.hasBumpTransform = true;
    const auto blob = WriteMaterialDescBlob(desc);
    EXPECT_EQ(blob.size(), 96u);
    std::uint32_t flags = 0;
    std::memcpy(&flags, blob.data() + 36, 4);
    EXPECT_EQ(flags, material_blob_flag::kBumpFromBase | material_blob_flag::kBumpSourceName |
                         material_blob_flag::kBumpTransform);
    const auto read = ReadExactly(blob);
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->bumpSourceName);
}

TEST(MaterialBlob, AHandMadeVersionOneBlobReads) {
    base::ByteWriter w;
    w.U32(1);
    w.U32(38 + 24);
    w.U32(0xFF404040);  // ambient
    w.U32(0xFFFF0000);  // diffuse: red
    w.U32(0xFF000000);
    w.U32(0xFF000000);
    w.F32(8.0f);
    w.F32(1.0f);
    w.F32(1.0f);
    w.U16(material_blob_flag::kTemplateRules);
    for (int i = 0; i < 24; ++i) {
        w.I8(static_cast<std::int8_t>(i < 17 ? 2 : 9));
    }
    const auto read = ReadExactly(w.bytes());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->transparency, 0.5f);
    EXPECT_EQ(read->colours.diffuse, (ColourF{1, 0, 0, 1}));
    EXPECT_EQ(read->colours.power, 8.0f);
    ASSERT_TRUE(read->hasTemplateRules);
    EXPECT_EQ(read->templateRules[16], 2);
    for (std::size_t i = 17; i < kTemplateRuleCount; ++i) {
        EXPECT_EQ(read->templateRules[i], 0) << i;
    }
    // Absent blocks read as identity with wrap addressing, the object block included.
    EXPECT_EQ(read->objectTransform.addressU, kAddressWrap);
    EXPECT_EQ(read->objectTransform.matrix, math::Mat4::Identity());
}

TEST(MaterialBlob, EveryTruncationFailsCleanly) {
    const auto blob = WriteMaterialDescBlob(FullDescription());
    for (std::size_t length = 0; length < blob.size(); ++length) {
        EXPECT_FALSE(ReadExactly({blob.data(), length})) << length;
    }
    // A size field that claims less than the data needs: the reader stops at the field.
    for (std::uint32_t claimed = 0; claimed < blob.size(); ++claimed) {
        auto lying = blob;
        std::memcpy(lying.data() + 4, &claimed, 4);
        EXPECT_FALSE(ReadExactly({lying.data(), claimed})) << claimed;
    }
    auto unknown = blob;
    unknown[0] = 4;
    EXPECT_FALSE(ReadExactly(unknown));
}

TEST(MaterialListBlob, DistinctDescriptionsAreStoredOnceWithASortedNameTable) {
    MaterialDesc first = FullDescription();
    MaterialDesc second;
    InitMaterialDesc(second);
    second.baseTextureName = "tex\\oak.jpg";  // differs only in case: a second table entry
    const auto blob = WriteMaterialListBlob({0, 0, kEmptyEntry, 1}, {first, second});
    const auto layout = ReadMaterialListLayout(blob);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->positions, (std::vector<std::uint32_t>{0, 0, kEmptyEntry, 1}));
    EXPECT_EQ(layout->descriptionCount, 2u);
    EXPECT_EQ(layout->names, (std::vector<std::string>{"LEAF.E3D", "SKY.JPG", "TEX\\OAK.JPG",
                                                       "TEX\\OAK_BUMP.JPG", "tex\\oak.jpg"}));

    std::span<const std::uint8_t> rest(blob.data() + layout->descriptionsOffset,
                                       blob.size() - layout->descriptionsOffset);
    std::uint32_t size = 0;
    const auto a = ReadMaterialDescBlob(rest, &layout->names, &size);
    ASSERT_TRUE(a);
    EXPECT_TRUE(MaterialDescsEqual(*a, first));
    const auto b = ReadMaterialDescBlob(rest.subspan(size), &layout->names);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->baseTextureName, "tex\\oak.jpg");
    // Without the table the indexed names stay absent.
    EXPECT_FALSE(ReadMaterialDescBlob(rest.subspan(size))->baseTextureName);
}

TEST(MaterialListBlob, TruncatedOrForeignListsFail) {
    const auto blob = WriteMaterialListBlob({0}, {FullDescription()});
    const auto layout = ReadMaterialListLayout(blob);
    ASSERT_TRUE(layout);
    for (std::size_t length = 0; length < layout->descriptionsOffset; ++length) {
        auto copy = std::make_unique<std::uint8_t[]>(length + 1);
        std::memcpy(copy.get(), blob.data(), length);
        EXPECT_FALSE(ReadMaterialListLayout({copy.get(), length})) << length;
    }
    auto huge = blob;
    const std::uint32_t entries = 0x40000000;
    std::memcpy(huge.data() + 12, &entries, 4);
    EXPECT_FALSE(ReadMaterialListLayout(huge));
    auto newer = blob;
    newer[4] = 2;
    EXPECT_FALSE(ReadMaterialListLayout(newer));
}

}  // namespace
