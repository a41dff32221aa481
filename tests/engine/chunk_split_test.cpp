#include <gtest/gtest.h>

#include <map>

#include "engine/geometry/chunk_split.h"
#include "engine/geometry/parallel_jobs.h"
#include "geometry_fixtures.h"

namespace {

// A strip of `faces` triangles over faces + 2 vertices, in one part.
GeometryArrays Strip(std::uint32_t faces) {
    GeometryArrays geometry;
    for (std::uint32_t v = 0; v < faces + 2; ++v) {
        geometry.positions.push_back(
            {{static_cast<float>(v / 2), static_cast<float>(v % 2), 0}, {0, 0}});
    }
    for (std::uint32_t f = 0; f < faces; ++f) {
        for (std::uint32_t i : {f, f + 1, f + 2}) {
            geometry.indices.push_back(i);
        }
    }
    PartRecord part;
    part.faceCount = faces;
    geometry.parts.push_back(part);
    return geometry;
}

TEST(ChunkSplit, OversizedPartIsCutAtTheFaceLimitAndPackedIntoTwoChunks) {
    GeometryArrays geometry = Grid(175, 200);  // 70000 faces over 35376 vertices
    geometry.parts[0].lineCount = 3;
    std::vector<ChunkDescriptor> chunks;
    ASSERT_TRUE(AssignChunks(geometry, kChunkLimit, kChunkLimit, chunks));
    ASSERT_EQ(geometry.parts.size(), 2u);
    EXPECT_EQ(geometry.parts[0].faceCount, 65280u);
    EXPECT_EQ(geometry.parts[1].faceCount, 4720u);
    // Lines stay with the first piece.
    EXPECT_EQ(geometry.parts[0].lineCount, 3u);
    EXPECT_EQ(geometry.parts[1].lineCount, 0u);
    ASSERT_EQ(chunks.size(), 2u);
    for (std::size_t c = 0; c < 2; ++c) {
        EXPECT_EQ(geometry.parts[c].chunkIndex, c);
        EXPECT_EQ(geometry.parts[c].firstFace, 0u);
        EXPECT_LE(chunks[c].VertexCount(), kChunkLimit);
        EXPECT_EQ(chunks[c].FaceCount(), geometry.parts[c].faceCount);
        // Every index of the chunk lies inside its vertex range.
        for (std::uint32_t i = chunks[c].firstFace * 3; i <= chunks[c].lastFace * 3 + 2; ++i) {
            EXPECT_GE(geometry.indices[i], chunks[c].firstVertex);
            EXPECT_LE(geometry.indices[i], chunks[c].lastVertex);
        }
    }
    EXPECT_EQ(geometry.parts[1].runningFace, 65280u);
}

TEST(ChunkSplit, RenumberingGivesEachPartItsOwnCompactVertices) {
    // Two parts share vertex 2; the second part's triangle also spans a wide old numbering, once
    // narrow enough for a map of its own and once wider than a million numbers.
    for (std::uint32_t far : {9u, 1'100'000u}) {
        SCOPED_TRACE(far);
        GeometryArrays geometry;
        for (std::uint32_t v = 0; v <= far; ++v) {
            geometry.positions.push_back({{static_cast<float>(v), 0, 0}, {0, 0}});
        }
        geometry.indices = {0, 1, 2, 2, far, 5};
        PartRecord first;
        first.faceCount = 1;
        PartRecord second;
        second.firstFace = 1;
        second.faceCount = 1;
        geometry.parts = {first, second};
        RenumberPartVertices(geometry, kChunkLimit);
        ASSERT_EQ(geometry.positions.size(), 6u);  // vertex 2 twice
        EXPECT_EQ(geometry.indices, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));
        EXPECT_EQ(geometry.positions[3].position.x, 2.0f);
        EXPECT_EQ(geometry.positions[4].position.x, static_cast<float>(far));
    }
}

TEST(ChunkSplit, RenumberingCopiesTheLowerOfTwoCornersTooFarApart) {
    // The second face names vertex 0 again, three new numbers below its other corners.
    GeometryArrays geometry = Strip(4);
    geometry.indices = {0, 1, 2, 3, 4, 0};
    geometry.parts[0].faceCount = 2;
    RenumberPartVertices(geometry, 3);
    ASSERT_EQ(geometry.positions.size(), 6u);
    EXPECT_EQ(geometry.indices, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(geometry.positions[5].position.x, geometry.positions[0].position.x);
    EXPECT_EQ(geometry.positions[5].position.y, geometry.positions[0].position.y);
}

// `parts` grids of 60 x 60 quads one after the other, each naming its own vertices out of their
// order; vertex v lies at x = v.
GeometryArrays Grids(std::uint32_t parts) {
    GeometryArrays geometry;
    for (std::uint32_t p = 0; p < parts; ++p) {
        GeometryArrays grid = Grid(60, 60);
        const auto base = static_cast<std::uint32_t>(geometry.positions.size());
        for (std::uint32_t& index : grid.indices) {
            index += base;
        }
        grid.parts[0].firstFace = static_cast<std::uint32_t>(geometry.FaceCount());
        geometry.positions.insert(geometry.positions.end(), grid.positions.begin(),
                                  grid.positions.end());
        geometry.indices.insert(geometry.indices.end(), grid.indices.begin(), grid.indices.end());
        geometry.parts.push_back(grid.parts[0]);
    }
    for (std::size_t v = 0; v < geometry.positions.size(); ++v) {
        geometry.positions[v].position.x = static_cast<float>(v);
    }
    return geometry;
}

TEST(ChunkSplit, RenumberingGivesWhatOnePassOverThePartsGivesOnAnyThreadCount) {
    // Each part names all of its own vertices, which can then be put in order where they lie;
    // or one vertex of a part is named by no face, or by a later part too, or the first two
    // parts name each other's vertices, and the new numbers go into a new list.
    enum class Change { kNone, kUnnamedVertex, kSharedVertex, kSwappedVertices };
    for (const Change change :
         {Change::kNone, Change::kUnnamedVertex, Change::kSharedVertex, Change::kSwappedVertices}) {
        for (const bool asVertices : {false, true}) {
            GeometryArrays source = Grids(24);  // 172,800 faces: several jobs
            if (change == Change::kUnnamedVertex) {
                // Vertex 7 of the fourth grid is no longer named; 8 takes its corners.
                const std::uint32_t gone = 3 * 61 * 61 + 7;
                std::replace(source.indices.begin(), source.indices.end(), gone, gone + 1);
            } else if (change == Change::kSharedVertex) {
                // The last grid's first face names a vertex of the first grid.
                source.indices[std::size_t{source.parts.back().firstFace} * 3] = 5;
            } else if (change == Change::kSwappedVertices) {
                // The first grid's faces name the second grid's vertices, and the other way.
                constexpr std::uint32_t kGridVertices = 61 * 61;
                for (std::size_t p = 0; p < 2; ++p) {
                    const PartRecord& part = source.parts[p];
                    for (std::size_t i = std::size_t{part.firstFace} * 3;
                         i < (std::size_t{part.firstFace} + part.faceCount) * 3; ++i) {
                        source.indices[i] = p == 0 ? source.indices[i] + kGridVertices
                                                   : source.indices[i] - kGridVertices;
                    }
                }
            }
            if (asVertices) {
                for (const PositionRecord& p : source.positions) {
                    source.vertices.push_back({p.position, {}, p.uv, {}});
                }
                source.positions.clear();
            }
            // One pass: each part's vertices numbered in the order its corners first name them.
            std::vector<float> expectedX;
            std::vector<std::uint32_t> expectedIndices = source.indices;
            for (const PartRecord& part : source.parts) {
                std::map<std::uint32_t, std::uint32_t> numbers;
                for (std::size_t i = std::size_t{part.firstFace} * 3;
                     i < (std::size_t{part.firstFace} + part.faceCount) * 3; ++i) {
                    const std::uint32_t old = source.indices[i];
                    const auto [at, made] =
                        numbers.try_emplace(old, static_cast<std::uint32_t>(expectedX.size()));
                    if (made) {
                        expectedX.push_back(asVertices ? source.vertices[old].position.x
                                                       : source.positions[old].position.x);
                    }
                    expectedIndices[i] = at->second;
                }
            }
            for (const unsigned threads : {1u, 4u}) {
                SCOPED_TRACE(testing::Message()
                             << static_cast<int>(change) << " " << asVertices << " " << threads);
                SetJobThreads(threads);
                GeometryArrays geometry = source;
                RenumberPartVertices(geometry, kChunkLimit);
                SetJobThreads(0);
                std::vector<float> x;
                if (asVertices) {
                    for (const ModelVertex& v : geometry.vertices) {
                        x.push_back(v.position.x);
                    }
                } else {
                    for (const PositionRecord& p : geometry.positions) {
                        x.push_back(p.position.x);
                    }
                }
                EXPECT_EQ(x, expectedX);
                EXPECT_EQ(geometry.indices, expectedIndices);
            }
        }
    }
}

TEST(ChunkSplit, AFaceWiderThanTheLimitCannotBeSplit) {
    GeometryArrays geometry = Strip(4);
    geometry.indices[0] = 0;
    geometry.indices[2] = 5;
    // The first face now spans six vertices, more than a limit of 3.
    EXPECT_FALSE(SplitOversizedParts(geometry, 3, kChunkLimit));
    EXPECT_EQ(geometry.parts.size(), 1u);
}

}  // namespace

TEST(ChunkSplit, APartWhoseVerticesSpanTooFarIsCutByItsSpan) {
    GeometryArrays geometry = Strip(70000);
    std::vector<ChunkDescriptor> chunks;
    ASSERT_TRUE(AssignChunks(geometry, kChunkLimit, kChunkLimit, chunks));
    ASSERT_EQ(geometry.parts.size(), 2u);
    // 65278 faces already reach 65280 vertices.
    EXPECT_EQ(geometry.parts[0].faceCount, 65278u);
    EXPECT_EQ(chunks[0].VertexCount(), kChunkLimit);
}
