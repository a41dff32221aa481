// Chunks of a model are prepared side by side; the model must not depend on how many threads
// shared the work.

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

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

BuiltModel BuildWithThreads(const tds::ImportRecord& record, unsigned threads) {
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
    BuiltModel out;
    for (const auto& chunk : held.model->MainData()->chunks()) {
        const auto vertices = chunk->mesh()->vertexBuffer()->Bytes();
        const auto indices = chunk->mesh()->indexBuffer()->Bytes();
        out.vertices.emplace_back(vertices.begin(), vertices.end());
        out.indices.emplace_back(indices.begin(), indices.end());
        const auto table = chunk->attributeTable();
        out.tables.emplace_back(table.begin(), table.end());
    }
    for (const PartRecord& part : held.model->parts()) {
        out.partStarts.push_back(part.firstFace);
    }
    return out;
}

TEST_F(ParallelPreparationTest, ThirdPartyModelIsTheSameOnOneThreadAndOnMany) {
    const auto bytes = base::ReadFileBytes("/usr/share/assimp/models/3DS/fels.3ds");
    ASSERT_TRUE(bytes.has_value()) << "assimp-testmodels is not installed";
    tds::ImportRecord record;
    ASSERT_TRUE(tds::Parse3dsData(*bytes, record));

    const BuiltModel serial = BuildWithThreads(record, 1);
    ASSERT_EQ(serial.vertices.size(), 3u);
    for (unsigned threads : {2u, 7u}) {
        SCOPED_TRACE(threads);
        const BuiltModel parallel = BuildWithThreads(record, threads);
        EXPECT_EQ(parallel.vertices, serial.vertices);
        EXPECT_EQ(parallel.indices, serial.indices);
        EXPECT_EQ(parallel.tables, serial.tables);
        EXPECT_EQ(parallel.partStarts, serial.partStarts);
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

}  // namespace
