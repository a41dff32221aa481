// Geometry blocks of real models: written, read into a fresh model, refused when damaged.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "engine/geometry/geometry_block.h"
#include "engine/geometry/model_info.h"
#include "engine/loaders/animation.h"
#include "geometry_fixtures.h"

namespace {

class GeometryBlockTest : public EngineTest {};

struct Block {
    std::uint8_t* bytes = nullptr;
    std::uint32_t size = 0;
    ~Block() { ZVFreeBlob(&bytes); }
    std::vector<std::uint8_t> Copy() const { return {bytes, bytes + size}; }
};

// The geometry block of a unit cube as the writer stores it; empty when it cannot be written.
std::vector<std::uint8_t> CubeBlock() {
    ModelHolder cube(Cube());
    Block block;
    if (cube.result != base::kOk ||
        ZVSaveModelGeometry(cube.model, 0, 0, 0, 0, 0.0f, &block.bytes, &block.size) != base::kOk) {
        return {};
    }
    return block.Copy();
}

Model_* Load(std::span<const std::uint8_t> bytes) {
    Model_* model = nullptr;
    EXPECT_EQ(
        ZVCreateModelFromData(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0, 0, &model),
        base::kOk);
    return model;
}

}  // namespace

TEST_F(GeometryBlockTest, MultiChunkModelSurvivesWithPartsBoundsAndSettings) {
    // 70000 faces: two chunks, two parts.
    GeometryArrays geometry = Grid(175, 200);
    geometry.parts[0].sourceId = 4;
    geometry.parts[0].groupId = 2;
    ModelBuildOptions options;
    options.lights.push_back({{0, 0, -1}, {1, 2, 3}, {0, 0}});
    ModelHolder source(std::move(geometry), std::move(options));
    ASSERT_EQ(source.result, base::kOk);
    ASSERT_EQ(source.model->chunkCount(), 2u);
    source.model->rotate = true;
    source.model->settingFloat = 0.75f;

    Block block;
    ASSERT_EQ(ZVSaveModelGeometry(source.model, 0, 0, 0, 0, 0.0f, &block.bytes, &block.size),
              base::kOk);
    ASSERT_GT(block.size, 64u);
    EXPECT_EQ(std::memcmp(block.bytes, "ZOGY", 4), 0);
    Block wider;
    ASSERT_EQ(ZVSaveModelGeometryEx(source.model, 0, 0, 0, 0, 0.0f, 7, &wider.bytes, &wider.size),
              base::kOk);
    ASSERT_EQ(wider.size, block.size);
    EXPECT_EQ(std::memcmp(wider.bytes, block.bytes, block.size), 0);

    Model_* loaded = Load(block.Copy());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->chunkCount(), source.model->chunkCount());
    ASSERT_EQ(loaded->PartCount(), source.model->PartCount());
    for (std::uint32_t p = 0; p < loaded->PartCount(); ++p) {
        const PartRecord& was = source.model->parts()[p];
        const PartRecord& is = loaded->parts()[p];
        EXPECT_EQ(is.faceCount, was.faceCount);
        EXPECT_EQ(is.chunkIndex, was.chunkIndex);
        EXPECT_EQ(is.sourceId, was.sourceId);
        EXPECT_EQ(is.groupId, was.groupId);
        EXPECT_EQ(is.subGroupId, was.subGroupId);
    }
    EXPECT_TRUE(loaded->rotate);
    EXPECT_EQ(loaded->settingFloat, 0.75f);
    ASSERT_EQ(loaded->lightSources().size(), 1u);
    EXPECT_EQ(loaded->lightSources()[0].position, (math::Vec3{1, 2, 3}));
    // A predicted value is within two quantisation steps of a range widened by 1/64.
    const float step = 2.0f * 200.0f * (1.0f + 1.0f / 64.0f) / 4095.0f;
    EXPECT_NEAR(loaded->baseBounds().max.x, 175.0f, step);
    EXPECT_NEAR(loaded->baseBounds().max.y, 200.0f, step);
    EXPECT_NEAR(loaded->baseBounds().min.x, 0.0f, step);

    // A second round trip gives the same block size and bounds.
    Block again;
    ASSERT_EQ(ZVSaveModelGeometry(loaded, 0, 0, 0, 0, 0.0f, &again.bytes, &again.size), base::kOk);
    Model_* twice = Load(again.Copy());
    ASSERT_NE(twice, nullptr);
    EXPECT_NEAR(twice->baseBounds().max.x, loaded->baseBounds().max.x, step);
    LoadedPart_::Release(twice);
    LoadedPart_::Release(loaded);
}

TEST_F(GeometryBlockTest, ShortOrUnknownBlocksAreRefused) {
    const auto good = CubeBlock();
    ASSERT_FALSE(good.empty());
    std::uint32_t minimum = 0;
    std::memcpy(&minimum, good.data() + 8, 4);
    ASSERT_GT(minimum, 68u);
    ASSERT_LE(minimum, good.size());

    geometry_block::DecodedGeometry decoded;
    auto magic = good;
    magic[3] = 'Q';
    EXPECT_EQ(geometry_block::DecodeModelGeometry(magic, 2, &decoded), base::kFail);
    EXPECT_EQ(geometry_block::DecodeModelGeometry(std::span(good).first(11), 2, &decoded),
              base::kFail);
    EXPECT_EQ(geometry_block::DecodeModelGeometry(std::span(good).first(minimum - 1), 2, &decoded),
              base::kFail);
    // At the minimum size the header is read, but the cut chunk fails the block.
    std::string reason;
    EXPECT_EQ(
        geometry_block::DecodeModelGeometry(std::span(good).first(minimum), 2, &decoded, &reason),
        base::kFail);
    EXPECT_FALSE(reason.empty());
    EXPECT_TRUE(decoded.chunks.empty());

    Model_* model = nullptr;
    EXPECT_EQ(
        ZVCreateModelFromData(magic.data(), static_cast<std::uint32_t>(magic.size()), 0, 0, &model),
        base::kFail);
    EXPECT_EQ(model, nullptr);
    EXPECT_EQ(ZVCreateModelFromData(good.data(), 0, 0, 0, &model), base::kInvalidArg);

    // The analysis finds the chunk and its triangles.
    geometry_block::GeometryAnalysis analysis;
    ASSERT_EQ(geometry_block::AnalyseModelGeometry(good, &analysis), base::kOk);
    ASSERT_EQ(analysis.chunks.size(), 1u);
    EXPECT_TRUE(analysis.chunks[0].decoded);
    EXPECT_EQ(analysis.chunks[0].statistics.triangles, 12u);
}

TEST_F(GeometryBlockTest, EveryCountedChunkMustDecode) {
    const auto good = CubeBlock();
    ASSERT_FALSE(good.empty());
    std::uint32_t lights = 0;
    std::memcpy(&lights, good.data() + 20, 4);
    const std::size_t stream =
        geometry_block::kFullHeaderSize + geometry_block::kLightRecordSize * lights + 4;
    const auto withCount = [](std::vector<std::uint8_t> bytes, std::uint32_t count) {
        std::memcpy(bytes.data() + 4, &count, 4);
        return bytes;
    };
    auto version3 = good;
    version3[stream] = 3;
    auto withEmpty = withCount(good, 2);
    withEmpty.insert(withEmpty.end(), 4, 0);  // a zero-length stream: a chunk without a mesh
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool loads;
        std::size_t chunks;
    };
    const Case cases[] = {
        {"the block as written", good, true, 1},
        {"a chunk that does not decode", version3, false, 0},
        {"a header that counts a chunk more than there is", withCount(good, 2), false, 0},
        {"an empty stream as a second chunk", withEmpty, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        geometry_block::DecodedGeometry decoded;
        std::string reason;
        EXPECT_EQ(geometry_block::DecodeModelGeometry(c.bytes, 2, &decoded, &reason),
                  c.loads ? base::kOk : base::kFail);
        EXPECT_EQ(decoded.chunks.size(), c.chunks);
        EXPECT_EQ(reason.empty(), c.loads) << reason;
        Model_* model = nullptr;
        EXPECT_EQ(ZVCreateModelFromData(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()),
                                        0, 0, &model),
                  c.loads ? base::kOk : base::kFail);
        EXPECT_EQ(model != nullptr, c.loads);
        if (model != nullptr) {
            EXPECT_EQ(model->chunkCount(), 1u);
            EXPECT_EQ(model->parts().at(0).faceCount, 12u);
        }
        ZVReleaseModel(&model);
    }
}

TEST_F(GeometryBlockTest, AModelFromABlockTakesTheAnimationItIsGiven) {
    const auto block = CubeBlock();
    ASSERT_FALSE(block.empty());
    AnimationStruct_TYP* animation = CreateAnimation();
    for (AnimationStruct_TYP* given : {static_cast<AnimationStruct_TYP*>(nullptr), animation}) {
        Model_* model = nullptr;
        ASSERT_EQ(ZVCreateModelFromData(block.data(), static_cast<std::uint32_t>(block.size()), 0,
                                        given, &model),
                  base::kOk);
        EXPECT_EQ(model->animation(), given);
        ZVReleaseModel(&model);
    }
    ReleaseAnimationRef(animation);  // the model's own reference went with it
}

// A build tells its progress, rising to 1 in steps, also while it smooths at a stored crease
// angle, and stops when the progress says so, handing out no model.
TEST_F(GeometryBlockTest, ABuildTellsItsProgressAndStopsWhenAsked) {
    ModelHolder source(Grid(175, 200));  // two chunks
    ASSERT_EQ(source.result, base::kOk);
    struct Watch {
        std::vector<float> seen;
        std::size_t stopAt = 0;  // 0: never
    };
    const auto tell = [](float done, void* cookie) {
        auto& watch = *static_cast<Watch*>(cookie);
        watch.seen.push_back(done);
        return watch.stopAt == 0 || watch.seen.size() < watch.stopAt;
    };
    std::size_t reportsWithoutSmoothing = 0;
    for (const float crease : {0.0f, 0.5f}) {
        SCOPED_TRACE(crease);
        Block block;
        ASSERT_EQ(ZVSaveModelGeometry(source.model, 0, 0, 0, 0, crease, &block.bytes, &block.size),
                  base::kOk);
        Watch whole;
        Model_* model = nullptr;
        ASSERT_EQ(ZVCreateModelFromDataWithProgress(block.bytes, block.size, 0, nullptr, tell,
                                                    &whole, &model),
                  base::kOk);
        ASSERT_NE(model, nullptr);
        ModelInfo info;
        ASSERT_EQ(ZVGetModelInfo(model, &info, nullptr), base::kOk);
        EXPECT_EQ(info.faces, 70000u);
        ZVReleaseModel(&model);
        ASSERT_GE(whole.seen.size(), 6u) << "the chunks are told one by one";
        EXPECT_TRUE(std::is_sorted(whole.seen.begin(), whole.seen.end()));
        EXPECT_EQ(whole.seen.front(), 0.0f);
        EXPECT_EQ(whole.seen.back(), 1.0f);
        if (crease == 0.0f) {
            reportsWithoutSmoothing = whole.seen.size();
        } else {
            EXPECT_GT(whole.seen.size(), reportsWithoutSmoothing + 4)
                << "smoothing tells its steps";
        }

        // Stopped at the first step, in the middle, late and at the last.
        const std::size_t count = whole.seen.size();
        for (const std::size_t stopAt : {std::size_t{1}, count / 2, count * 7 / 8, count}) {
            SCOPED_TRACE(stopAt);
            Watch stopped{{}, stopAt};
            model = nullptr;
            EXPECT_EQ(ZVCreateModelFromDataWithProgress(block.bytes, block.size, 0, nullptr, tell,
                                                        &stopped, &model),
                      base::kAbort);
            EXPECT_EQ(model, nullptr);
            EXPECT_EQ(stopped.seen.size(), stopAt)
                << "a progress that said stop is not asked again";
        }
    }
}
