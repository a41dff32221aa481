// Chunks of a model are prepared side by side, whether the model is built from arrays or read from
// its geometry block; the model must not depend on how many threads shared the work.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/geometry/geometry_block.h"
#include "engine/geometry/model.h"
#include "engine/geometry/parallel_jobs.h"
#include "engine/loaders/build_3ds.h"
#include "engine_fixture.h"
#include "geometry_fixtures.h"
#include "platform/base/file.h"

namespace {

using ParallelPreparationTest = EngineTest;

// Restores the default thread count however the test ends.
struct ThreadCount {
    explicit ThreadCount(unsigned count) { SetJobThreads(count); }
    ~ThreadCount() { SetJobThreads(0); }
};

// Everything a chunk puts on the device, and where each part's faces start.
struct BuiltModel {
    std::vector<std::vector<std::uint8_t>> vertices;
    std::vector<std::vector<std::uint8_t>> indices;
    std::vector<std::vector<mesh::AttributeRange>> tables;
    std::vector<std::uint32_t> partStarts;
};

BuiltModel Snapshot(Model_& model) {
    BuiltModel out;
    for (const auto& chunk : model.MainData()->chunks()) {
        const auto vertices = chunk->mesh()->vertexBuffer()->Bytes();
        const auto indices = chunk->mesh()->indexBuffer()->Bytes();
        out.vertices.emplace_back(vertices.begin(), vertices.end());
        out.indices.emplace_back(indices.begin(), indices.end());
        const auto table = chunk->attributeTable();
        out.tables.emplace_back(table.begin(), table.end());
    }
    for (const PartRecord& part : model.parts()) {
        out.partStarts.push_back(part.firstFace);
    }
    return out;
}

// The model built on `threads` threads; with `container`, also its geometry block.
BuiltModel BuildWithThreads(const tds::ImportRecord& record, unsigned threads,
                            std::vector<std::uint8_t>* container = nullptr) {
    const ThreadCount count(threads);
    LoadedGeometry loaded;
    EXPECT_EQ(tds::Build3dsGeometry(record, loaded), base::kOk);
    // Copies of the model side by side, each its own parts, fill three chunks.
    GeometryArrays geometry;
    constexpr int kCopies = 180;
    for (int copy = 0; copy < kCopies; ++copy) {
        const auto base = static_cast<std::uint32_t>(geometry.positions.size());
        const auto firstFace = static_cast<std::uint32_t>(geometry.indices.size() / 3);
        for (const LoadedVertex& v : loaded.vertices) {
            geometry.positions.push_back({{v.x + 10.0f * copy, v.y, v.z}, {v.u, v.v}});
        }
        for (std::uint32_t index : loaded.indices) {
            geometry.indices.push_back(base + index);
        }
        for (const LoadedPartRecord& source : loaded.parts) {
            PartRecord part;
            part.firstFace = firstFace + source.firstTriangle;
            part.faceCount = source.triangleCount;
            geometry.parts.push_back(part);
        }
    }
    ModelHolder held(std::move(geometry));
    EXPECT_EQ(held.result, base::kOk);
    if (held.result != base::kOk) {
        return {};
    }
    BuiltModel out = Snapshot(*held.model);
    if (container != nullptr) {
        EXPECT_EQ(geometry_block::EncodeModelGeometry(*held.model, {}, container), base::kOk);
    }
    return out;
}

BuiltModel RebuildWithThreads(const std::vector<std::uint8_t>& container, unsigned threads) {
    const ThreadCount count(threads);
    ModelHolder held;
    const base::HResult built = held.model->BuildFromGeometryBlock(container, true);
    EXPECT_EQ(built, base::kOk);
    return built == base::kOk ? Snapshot(*held.model) : BuiltModel{};
}

TEST_F(ParallelPreparationTest, ThirdPartyModelIsTheSameOnOneThreadAndOnMany) {
    const auto bytes = base::ReadFileBytes("/usr/share/assimp/models/3DS/fels.3ds");
    ASSERT_TRUE(bytes.has_value()) << "assimp-testmodels is not installed";
    tds::ImportRecord record;
    ASSERT_TRUE(tds::Parse3dsData(*bytes, record));

    std::vector<std::uint8_t> container;
    const BuiltModel serial = BuildWithThreads(record, 1, &container);
    ASSERT_EQ(serial.vertices.size(), 3u);
    const BuiltModel serialFromContainer = RebuildWithThreads(container, 1);
    ASSERT_EQ(serialFromContainer.vertices.size(), 3u);
    for (unsigned threads : {2u, 7u}) {
        SCOPED_TRACE(threads);
        const auto expectSame = [](const BuiltModel& a, const BuiltModel& b) {
            EXPECT_EQ(a.vertices, b.vertices);
            EXPECT_EQ(a.indices, b.indices);
            EXPECT_EQ(a.tables, b.tables);
            EXPECT_EQ(a.partStarts, b.partStarts);
        };
        expectSame(BuildWithThreads(record, threads), serial);
        // A model read back from its geometry block is prepared chunk by chunk as well.
        expectSame(RebuildWithThreads(container, threads), serialFromContainer);
    }
}

// Every byte of what gathering a 3DS file's meshes gives.
std::vector<std::uint8_t> GatheredBytes(const tds::ImportRecord& record, unsigned threads) {
    const ThreadCount count(threads);
    LoadedGeometry loaded;
    EXPECT_EQ(tds::Build3dsGeometry(record, loaded), base::kOk);
    std::vector<std::uint8_t> out;
    const auto append = [&out](const auto& list) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(list.data());
        out.insert(out.end(), bytes, bytes + list.size() * sizeof(list[0]));
    };
    append(loaded.vertices);
    append(loaded.indices);
    for (const LoadedPartRecord& part : loaded.parts) {
        append(std::vector<std::int64_t>{part.firstTriangle, part.triangleCount, part.partNumber,
                                         part.materialIndex});
    }
    if (loaded.animation != nullptr) {
        append(loaded.animation->partTracks);
    }
    return out;
}

TEST_F(ParallelPreparationTest, MeshesAreGatheredTheSameOnOneThreadAndOnMany) {
    // The sample scene: several meshes, their faces in material groups.
    const auto bytes = base::ReadFileBytes(ZR_SOURCE_DIR "/samples/courtyard.3ds");
    ASSERT_TRUE(bytes.has_value());
    tds::ImportRecord record;
    ASSERT_TRUE(tds::Parse3dsData(*bytes, record));
    ASSERT_GE(record.meshes.size(), 3u);
    const std::vector<std::uint8_t> serial = GatheredBytes(record, 1);
    for (unsigned threads : {2u, 7u}) {
        SCOPED_TRACE(threads);
        EXPECT_EQ(GatheredBytes(record, threads), serial);
    }
}

TEST(RunJobs, RunsEveryJobOnceAndPassesOnAFailure) {
    const ThreadCount count(4);
    std::vector<std::atomic<int>> runs(1000);
    RunJobs(runs.size(), [&](std::size_t i) { ++runs[i]; });
    for (const auto& n : runs) {
        ASSERT_EQ(n.load(), 1);
    }
    EXPECT_THROW(RunJobs(100,
                         [](std::size_t i) {
                             if (i == 37) {
                                 throw std::runtime_error("job 37");
                             }
                         }),
                 std::runtime_error);
}

// The report runs on the calling thread, counts up, and once it answers false no job starts.
TEST(RunJobs, AReportSeesTheWorkOnTheCallingThreadAndCanStopIt) {
    const ThreadCount count(4);
    const std::thread::id caller = std::this_thread::get_id();
    for (const std::size_t stopAt : {std::size_t{0}, std::size_t{5}}) {
        SCOPED_TRACE(stopAt);
        std::vector<std::atomic<int>> runs(200);
        std::vector<std::size_t> reports;
        bool elsewhere = false;
        const bool finished = RunJobsReporting(
            runs.size(),
            [&](std::size_t i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                ++runs[i];
            },
            [&](std::size_t done) {
                elsewhere = elsewhere || std::this_thread::get_id() != caller;
                reports.push_back(done);
                return stopAt == 0 || reports.size() < stopAt;
            });
        EXPECT_FALSE(elsewhere);
        ASSERT_FALSE(reports.empty());
        EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
        std::size_t ran = 0;
        for (const auto& n : runs) {
            ASSERT_LE(n.load(), 1);
            ran += static_cast<std::size_t>(n.load());
        }
        if (stopAt == 0) {
            EXPECT_TRUE(finished);
            EXPECT_EQ(ran, runs.size());
        } else {
            EXPECT_FALSE(finished);
            EXPECT_EQ(reports.size(), stopAt) << "a report that said stop is not asked again";
            EXPECT_LT(ran, runs.size() / 2) << "no job starts once the report said stop";
        }
    }
}

}  // namespace
