// What a written container spends its bytes on.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "database/p3d/container_reader.h"
#include "database/p3d/container_statistics.h"
#include "database/p3d/container_writer.h"
#include "database/p3d/object_writer.h"
#include "engine/zv_api.h"
#include "persistence/image_codecs.h"

namespace database::p3d {
namespace {

constexpr base::Guid kType = kObjectContainerType;

class ContainerStatisticsTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(ZVStart(nullptr), base::kOk); }
    void TearDown() override { EXPECT_EQ(ZVStop(), base::kOk); }

    // A container of one textured cube.
    static std::optional<std::vector<std::uint8_t>> TexturedCube() {
        Model_* model = nullptr;
        if (ZVLoadModel("/usr/share/assimp/models/3DS/cube_with_diffuse_texture.3DS", &model) !=
            base::kOk) {
            return std::nullopt;
        }
        Object_* object = nullptr;
        ZVCreateObject(model, &object, nullptr);
        Object_* const objects[] = {object};
        auto bytes = object != nullptr ? WriteObjects(objects, nullptr, kType, nullptr, nullptr)
                                       : std::nullopt;
        ZVReleaseObject(&object);
        ZVReleaseModel(&model);
        return bytes;
    }
};

TEST_F(ContainerStatisticsTest, ATexturedCubeCountsItsModelTextureAndMaterials) {
    const auto bytes = TexturedCube();
    ASSERT_TRUE(bytes);

    const base::Guid accepted[] = {kType};
    const ContainerStatistics stats = ReadContainerStatistics(*bytes, accepted);
    EXPECT_EQ(stats.totalSize, bytes->size());
    // The header and every block header, the end block's too.
    const auto parsed = ParseContainer(*bytes, accepted);
    ASSERT_TRUE(parsed);
    EXPECT_GE(parsed->blocks.size(), 3u);  // geometry, materials, textures
    EXPECT_EQ(stats.unattributedBytes, 76u + 20 * (parsed->blocks.size() + 1));
    ASSERT_EQ(stats.models.size(), 1u);
    const ModelStatistics& m = stats.models[0];
    ASSERT_EQ(m.geometry.chunks.size(), 1u);
    EXPECT_TRUE(m.geometry.chunks[0].decoded);
    EXPECT_EQ(m.geometry.chunks[0].statistics.triangles, 12u);
    EXPECT_GT(m.recordSize, 0u);
    // Compressed: stored bytes are fewer than the record's.
    EXPECT_LT(m.storedRecordSize, static_cast<float>(m.recordSize));
    ASSERT_EQ(stats.materialSets.size(), 1u);
    EXPECT_EQ(stats.materialSets[0].materialCount, 1u);
    ASSERT_EQ(stats.textures.size(), 1u);
    EXPECT_GT(stats.textures[0].width, 0u);
    EXPECT_GT(stats.textures[0].height, 0u);
    EXPECT_FALSE(stats.textures[0].name.empty());
    const persistence::CzoImageCodecs codecs(persistence::CodecDirection::Decoders, "", "", 1,
                                             false);
    EXPECT_TRUE(stats.textures[0].format == kJpeg2000FormatId ||
                codecs.FindByFormatId(stats.textures[0].format) != nullptr);

    // A refused header gives only the total size.
    const base::Guid other[] = {kViewerSceneType};
    const ContainerStatistics refused = ReadContainerStatistics(*bytes, other);
    EXPECT_EQ(refused.totalSize, bytes->size());
    EXPECT_EQ(refused.unattributedBytes, 0u);
    EXPECT_TRUE(refused.models.empty());
    EXPECT_FALSE(refused.headerAccepted);
    EXPECT_TRUE(stats.headerAccepted);
}

TEST_F(ContainerStatisticsTest, TheReadTellsHowFarItIsAndStopsOnCancel) {
    const auto bytes = TexturedCube();
    ASSERT_TRUE(bytes);

    const base::Guid accepted[] = {kType};
    std::vector<float> heard;
    const ContainerStatistics read = ReadContainerStatistics(*bytes, accepted, [&](float at) {
        heard.push_back(at);
        return true;
    });
    EXPECT_FALSE(read.cancelled);
    EXPECT_EQ(read.models.size(), 1u);
    ASSERT_FALSE(heard.empty());
    EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
    EXPECT_FLOAT_EQ(heard.back(), 1.0f);
    for (float cancelAt : {0.0f, 0.75f}) {
        const ContainerStatistics stopped =
            ReadContainerStatistics(*bytes, accepted, [&](float at) { return at < cancelAt; });
        EXPECT_TRUE(stopped.cancelled) << cancelAt;
        EXPECT_FALSE(stopped.headerAccepted);
        EXPECT_TRUE(stopped.models.empty() && stopped.textures.empty());
        EXPECT_EQ(stopped.totalSize, bytes->size());
    }
}

TEST_F(ContainerStatisticsTest, AClosingBlockOfAnUnknownKindCountsAsUnattributed) {
    Header header;
    header.type = kType;
    ContainerWriter writer(header);
    auto bytes = *writer.Finish();
    // Turn the end block into an unknown kind with 100 bytes of data.
    const std::size_t end = bytes.size() - kTrailerSize - 20;
    const std::uint32_t kind = 0x40000000;
    std::memcpy(bytes.data() + end + 4, &kind, 4);
    const std::uint32_t size = 100;
    std::memcpy(bytes.data() + end + 8, &size, 4);
    const base::Guid accepted[] = {kType};
    EXPECT_EQ(ReadContainerStatistics(bytes, accepted).unattributedBytes, 76u + 20 + 100);
}

}  // namespace
}  // namespace database::p3d
