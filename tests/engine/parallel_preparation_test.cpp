// Chunks of a model are prepared side by side, whether the model is built from arrays or read from
// its geometry block; the model must not depend on how many threads shared the work.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "engine/geometry/apx_mesh.h"
#include "engine/geometry/geometry_block.h"
#include "engine/geometry/model.h"
#include "engine/geometry/object.h"
#include "engine/geometry/parallel_jobs.h"
#include "engine/loaders/build_3ds.h"
#include "engine_fixture.h"
#include "geometry_fixtures.h"
#include "platform/base/file.h"
#include "platform/math/matrix.h"
#include "platform/mesh/adjacency.h"
#include "platform/mesh/clean.h"
#include "platform/mesh/normals.h"
#include "platform/mesh/optimize.h"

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

// Each range's index extent, as the chunk's index buffer gives it, against the chunk's indices.
void ExpectExtentsOfTheIndices(const Model_& model) {
    ASSERT_GE(model.MainData()->chunks().size(), 3u);
    for (const auto& chunk : model.MainData()->chunks()) {
        gfx::IndexBuffer& buffer = *chunk->mesh()->indexBuffer();
        const auto indices = chunk->mesh()->Indices();
        for (const mesh::AttributeRange& range : chunk->attributeTable()) {
            const auto first = indices.begin() + std::ptrdiff_t{range.faceStart} * 3;
            const auto [lowest, highest] =
                std::minmax_element(first, first + std::ptrdiff_t{range.faceCount} * 3);
            const gfx::IndexBuffer::Extent extent = buffer.ExtentOf(
                std::uint64_t{range.faceStart} * 3, std::uint64_t{range.faceCount} * 3);
            EXPECT_EQ(extent.lowest, *lowest);
            EXPECT_EQ(extent.highest, *highest);
        }
    }
}

// The extents of the parts' indices, found side by side when the model is built for the draws
// to come, are those of the chunks' final indices, as built from arrays and from the model's
// geometry block.
TEST_F(ParallelPreparationTest, TheChunksKnowTheExtentsOfTheirPartsIndicesOnOneThreadAndOnMany) {
    GeometryArrays geometry = Grid(300, 300);  // one part of 90,601 vertices: three chunks
    geometry.parts[0].faceCount = 2 * 300 * 100;
    for (std::uint32_t p = 1; p < 3; ++p) {
        PartRecord part;
        part.firstFace = p * 2 * 300 * 100;
        part.faceCount = 2 * 300 * 100;
        geometry.parts.push_back(part);
    }
    for (unsigned threads : {1u, 7u}) {
        SCOPED_TRACE(threads);
        const ThreadCount count(threads);
        ModelHolder held(geometry);
        ASSERT_EQ(held.result, base::kOk);
        ExpectExtentsOfTheIndices(*held.model);
        std::vector<std::uint8_t> container;
        ASSERT_EQ(geometry_block::EncodeModelGeometry(*held.model, {}, &container), base::kOk);
        ModelHolder rebuilt;
        ASSERT_EQ(rebuilt.model->BuildFromGeometryBlock(container, true), base::kOk);
        ExpectExtentsOfTheIndices(*rebuilt.model);
    }
}

// An object's box over its model's vertices as one fold in chunk order: of equal coordinates the
// later is kept, and a NaN resets the fold where it falls.
std::pair<math::Vec3, math::Vec3> FoldedBox(Model_& model, const math::Mat4& world) {
    math::Vec3 low{1e10f, 1e10f, 1e10f};
    math::Vec3 high{-1e10f, -1e10f, -1e10f};
    for (const auto& chunk : model.MainData()->chunks()) {
        const auto bytes = chunk->currentVertexBuffer()->Bytes();
        for (std::size_t v = 0; v < chunk->mesh()->VertexCount(); ++v) {
            math::Vec3 p;
            std::memcpy(static_cast<void*>(&p), bytes.data() + v * chunk->vertexSize(), sizeof p);
            p = math::TransformCoord(p, world);
            low = math::Minimize(low, p);
            high = math::Maximize(high, p);
        }
    }
    return {low, high};
}

// An object's box is folded over its model's vertices side by side, a run to each chunk, and
// comes out as the one fold gives it, bit for bit, also with a vertex that is not a number.
TEST_F(ParallelPreparationTest, AnObjectsBoxIsTheSameOnOneThreadAndOnMany) {
    for (const bool withNaN : {false, true}) {
        SCOPED_TRACE(withNaN);
        GeometryArrays geometry = Grid(300, 300);  // 90,601 vertices: three chunks
        for (std::size_t i = 0; i < geometry.positions.size(); ++i) {
            geometry.positions[i].position.z = static_cast<float>(i % 13) - 6.0f;
        }
        if (withNaN) {
            geometry.positions[45'000].position.y = std::nanf("");
        }
        ModelHolder held(std::move(geometry));
        ASSERT_EQ(held.result, base::kOk);
        ASSERT_GE(held.model->MainData()->chunks().size(), 3u);
        const math::Mat4 placement = math::Translation({2, -3, 0.5f});
        Object_* object = nullptr;
        ASSERT_EQ(ZVCreateObject(held.model, &object, &placement), base::kOk);
        const auto [low, high] = FoldedBox(*held.model, object->world());
        for (unsigned threads : {1u, 7u}) {
            SCOPED_TRACE(threads);
            const ThreadCount count(threads);
            object->UpdateBoundingBox();
            math::Vec3 boxLow, boxHigh;
            object->GetBoundingBox(&boxLow, &boxHigh);
            EXPECT_EQ(std::memcmp(&boxLow, &low, sizeof low), 0)
                << boxLow.x << " " << boxLow.y << " " << boxLow.z;
            EXPECT_EQ(std::memcmp(&boxHigh, &high, sizeof high), 0)
                << boxHigh.x << " " << boxHigh.y << " " << boxHigh.z;
        }
        ZVReleaseObject(&object);
    }
}

// A grid of columns x rows quads appended as a part of its own, moved by `x` along x.
void AppendGrid(GeometryArrays& geometry, std::uint32_t columns, std::uint32_t rows, float x) {
    GeometryArrays grid = Grid(columns, rows);
    const auto base = static_cast<std::uint32_t>(geometry.positions.size());
    for (PositionRecord& p : grid.positions) {
        p.position.x += x;
        geometry.positions.push_back(p);
    }
    grid.parts[0].firstFace = static_cast<std::uint32_t>(geometry.FaceCount());
    for (const std::uint32_t index : grid.indices) {
        geometry.indices.push_back(base + index);
    }
    geometry.parts.push_back(grid.parts[0]);
}

TEST_F(ParallelPreparationTest, TheBoundsAreThoseOfTheChunksBuffersOnOneThreadAndOnMany) {
    // Four grids, a chunk each; the least x is -0 in the second and +0 in the fourth, so that
    // the bounds keep the later one as a fold over every vertex does; and once the third grid
    // has a y that is not a number, after which such a fold has forgotten the least y before.
    for (const bool withNaN : {false, true}) {
        std::vector<std::uint8_t> serial;
        for (const unsigned threads : {1u, 7u}) {
            SCOPED_TRACE(testing::Message() << withNaN << " " << threads);
            const ThreadCount count(threads);
            GeometryArrays geometry;
            for (std::uint32_t g = 0; g < 4; ++g) {
                AppendGrid(geometry, 150, 150, 1.0f + 200.0f * static_cast<float>(g));
            }
            const std::size_t perGrid = 151 * 151;
            // The least y lies in the first grid, before the y that is not a number.
            for (std::size_t v = 0; v < perGrid; ++v) {
                geometry.positions[v].position.y -= 5.0f;
            }
            geometry.positions[perGrid + 40].position.x = -0.0f;
            geometry.positions[3 * perGrid + 40].position.x = 0.0f;
            if (withNaN) {
                geometry.positions[2 * perGrid + 41].position.y = std::nanf("");
            }
            ModelHolder held(std::move(geometry));
            ASSERT_EQ(held.result, base::kOk);
            ASSERT_EQ(held.model->MainData()->chunks().size(), 4u);
            const auto bytesOf = [](const Model_& model) {
                std::vector<std::uint8_t> out(sizeof(PartBounds));
                std::memcpy(out.data(), &model.baseBounds(), sizeof(PartBounds));
                for (const PartRecord& part : model.parts()) {
                    const auto* at = reinterpret_cast<const std::uint8_t*>(&part.baseBounds);
                    out.insert(out.end(), at, at + sizeof(PartBounds));
                }
                return out;
            };
            const std::vector<std::uint8_t> built = bytesOf(*held.model);
            EXPECT_EQ(std::signbit(held.model->baseBounds().min.x), false);
            held.model->ComputeBounds();  // folded over the chunks' buffers
            EXPECT_EQ(built, bytesOf(*held.model));
            if (threads == 1) {
                serial = built;
            } else {
                EXPECT_EQ(built, serial);
            }
        }
    }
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

// A rippled grid of `columns` x `rows` quads, its rows in `parts` runs of attribute ids, with a
// bow-tie corner and a pair of back-to-back faces for cleaning to mend.
mesh::Mesh RippledGridMesh(std::uint32_t columns, std::uint32_t rows, std::uint32_t parts) {
    const std::uint32_t width = columns + 1;
    const std::size_t faces = std::size_t{columns} * rows * 2;
    mesh::Mesh out(mesh::VertexLayout{kModelFvf}, std::size_t{width} * (rows + 1), faces + 2);
    for (std::uint32_t y = 0; y <= rows; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const float fx = static_cast<float>(x);
            const float fy = static_cast<float>(y);
            out.SetPosition(std::size_t{y} * width + x,
                            {fx, fy, 0.3f * std::sin(0.7f * fx) * std::cos(0.4f * fy)});
        }
    }
    std::size_t f = 0;
    const auto face = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t id) {
        out.indices[f * 3] = static_cast<std::uint16_t>(a);
        out.indices[f * 3 + 1] = static_cast<std::uint16_t>(b);
        out.indices[f * 3 + 2] = static_cast<std::uint16_t>(c);
        out.attributes[f++] = id;
    };
    for (std::uint32_t y = 0; y < rows; ++y) {
        const std::uint32_t id = y * parts / rows;
        for (std::uint32_t x = 0; x < columns; ++x) {
            const std::uint32_t v = y * width + x;
            face(v, v + width, v + 1, id);
            face(v + 1, v + width, v + width + 1, id);
        }
    }
    // The same triangle both ways round, across the last row's first quad.
    face(0, 1, width, 0);
    face(0, width, 1, 0);
    return out;
}

TEST(ChunkPreparation, IsTheStepsOneAfterTheOtherOnOneThreadAndOnMany) {
    // Three parts of 8,000 faces, so the vertex-cache order is taken in more than one job.
    const mesh::Mesh grid = RippledGridMesh(100, 120, 3);
    mesh::Mesh expected = grid;
    std::vector<std::uint32_t> expectedAdjacency = mesh::GenerateAdjacency(expected, 0.0f);
    auto cleaned = mesh::CleanMesh(expected, expectedAdjacency);
    ASSERT_TRUE(cleaned.has_value());
    expected = std::move(cleaned->mesh);
    expectedAdjacency = std::move(cleaned->adjacency);
    ASSERT_TRUE(mesh::ComputeNormals(expected));
    ASSERT_TRUE(mesh::Optimize(
        expected,
        mesh::kOptimizeCompact | mesh::kOptimizeAttributeSort | mesh::kOptimizeVertexCache,
        &expectedAdjacency));
    for (unsigned threads : {1u, 2u, 7u}) {
        SCOPED_TRACE(threads);
        const ThreadCount count(threads);
        mesh::Mesh prepared = grid;
        std::vector<std::uint32_t> adjacency;
        PrepareChunkMesh(prepared, adjacency, true, {}, 0, true);
        EXPECT_EQ(prepared.vertices, expected.vertices);
        EXPECT_EQ(prepared.indices, expected.indices);
        EXPECT_EQ(prepared.attributes, expected.attributes);
        EXPECT_EQ(adjacency, expectedAdjacency);
        ASSERT_EQ(prepared.attributeTable.size(), 3u);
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

TEST(RunJobs, ListsFaultedInSideBySideKeepTheirElementsAndStartTheNewOnesAtZero) {
    const ThreadCount count(4);
    // Large enough to be faulted in on the job threads, and not a whole number of pages.
    constexpr std::size_t kHeld = 3'000'001;
    std::vector<std::uint32_t> list(kHeld);
    for (std::size_t i = 0; i < kHeld; ++i) {
        list[i] = static_cast<std::uint32_t>(i * 2654435761u);
    }
    const std::vector<std::uint32_t> held = list;
    // Faulting in a range that is already written changes none of it, ends included.
    FaultInSideBySide(reinterpret_cast<std::uint8_t*>(list.data()) + 3, kHeld * 4 - 5);
    EXPECT_EQ(list, held);
    ResizeFaultedIn(list, 3 * kHeld);
    ASSERT_EQ(list.size(), 3 * kHeld);
    EXPECT_TRUE(std::equal(held.begin(), held.end(), list.begin()));
    EXPECT_TRUE(std::all_of(list.begin() + kHeld, list.end(), [](auto v) { return v == 0; }));
}

TEST(RunJobs, JobsThatRunJobsShareTheThreadCount) {
    const ThreadCount count(4);
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    std::vector<std::atomic<int>> runs(8 * 8);
    RunJobs(8, [&](std::size_t outer) {
        RunJobs(8, [&](std::size_t inner) {
            const int now = ++running;
            int seen = most.load();
            while (now > seen && !most.compare_exchange_weak(seen, now)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ++runs[outer * 8 + inner];
            --running;
        });
    });
    for (const auto& n : runs) {
        ASSERT_EQ(n.load(), 1);
    }
    EXPECT_LE(most.load(), 4);
    EXPECT_GE(most.load(), 2);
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
