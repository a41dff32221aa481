// The chunk stream without a device: round trips of small meshes, hand-made streams that use
// every kind of entry, and streams that must be refused.

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>

#include "engine/geometry/chunk_codec.h"
#include "engine/loaders/huffman_coder.h"
#include "platform/base/bit_stream.h"
#include "platform/base/byte_writer.h"
#include "platform/math/vector.h"

using chunk_codec::DecodeMeshChunk;
using chunk_codec::EncodeMeshChunk;
using chunk_codec::SubsetInput;

namespace {

constexpr mesh::VertexLayout kModelLayout{mesh::kModelVertexFlags};

// A wavy grid of columns x rows quads; the left half is part 0, the right half part 1. The
// two halves have their own vertices along the seam (same position, other texture coordinates),
// which the encoder finds as exact duplicates where the coordinates agree too.
mesh::Mesh WavyGrid(int columns, int rows) {
    const int perRow = columns + 1;
    mesh::Mesh m(kModelLayout, static_cast<std::size_t>(perRow * (rows + 1)),
                 static_cast<std::size_t>(2 * columns * rows));
    for (int y = 0; y <= rows; ++y) {
        for (int x = 0; x <= columns; ++x) {
            const auto v = static_cast<std::size_t>(y * perRow + x);
            m.SetPosition(v, {static_cast<float>(x) * 0.5f, static_cast<float>(y) * 0.25f,
                              std::sin(static_cast<float>(x + y)) * 0.3f});
            m.SetTexCoord(v, 0, {static_cast<float>(x) / columns, static_cast<float>(y) / rows});
            m.SetTexCoord(v, 1, {9, 9});  // a second set the stream drops
        }
    }
    std::size_t face = 0;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            const auto a = static_cast<std::uint16_t>(y * perRow + x);
            const auto b = static_cast<std::uint16_t>(a + perRow);
            const std::uint32_t part = x < columns / 2 ? 0 : 1;
            m.indices[face * 3 + 0] = a;
            m.indices[face * 3 + 1] = b;
            m.indices[face * 3 + 2] = static_cast<std::uint16_t>(b + 1);
            m.attributes[face++] = part;
            m.indices[face * 3 + 0] = a;
            m.indices[face * 3 + 1] = static_cast<std::uint16_t>(b + 1);
            m.indices[face * 3 + 2] = static_cast<std::uint16_t>(a + 1);
            m.attributes[face++] = part;
        }
    }
    return m;
}

math::Vec3 FaceNormal(const mesh::Mesh& m, std::size_t face) {
    const math::Vec3 a = m.Position(m.Index(face, 0));
    const math::Vec3 b = m.Position(m.Index(face, 1));
    const math::Vec3 c = m.Position(m.Index(face, 2));
    return math::Normalize(math::Cross(b - a, c - a));
}

// The triangles of a mesh: part, centre and normal.
struct Triangle {
    std::uint32_t attribute;
    math::Vec3 centre;
    math::Vec3 normal;
};
std::vector<Triangle> Triangles(const mesh::Mesh& m) {
    std::vector<Triangle> out;
    for (std::size_t f = 0; f < m.FaceCount(); ++f) {
        const math::Vec3 c =
            (m.Position(m.Index(f, 0)) + m.Position(m.Index(f, 1)) + m.Position(m.Index(f, 2))) *
            (1.0f / 3.0f);
        out.push_back({m.attributes[f], c, FaceNormal(m, f)});
    }
    return out;
}

}  // namespace

TEST(ChunkCodec, RoundTripKeepsTrianglesWindingAndValuesWithinTheStep) {
    const mesh::Mesh source = WavyGrid(12, 8);
    const SubsetInput subsets[] = {{0, false, {7, -1, 3}}, {1, false, {-1, 65534, -1}}};
    auto encoded = EncodeMeshChunk(source, subsets, {}, true);
    ASSERT_TRUE(encoded);
    EXPECT_LE(encoded->firstStripEnd, encoded->stream.size());

    std::uint32_t partCounter = 5;
    std::string error;
    auto decoded = DecodeMeshChunk(encoded->stream, 2, partCounter, nullptr, &error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(partCounter, 7u);
    EXPECT_EQ(decoded->vertexFormat, 0x112u);  // one texture set kept
    ASSERT_EQ(decoded->values.size(), 2u);
    EXPECT_EQ(decoded->values[0], (chunk_codec::SubsetValues{7, -1, 3}));
    EXPECT_EQ(decoded->values[1], (chunk_codec::SubsetValues{-1, 65534, -1}));
    ASSERT_TRUE(decoded->mesh);
    const mesh::Mesh& out = *decoded->mesh;
    ASSERT_EQ(out.FaceCount(), source.FaceCount());

    // Positions within a few steps of 12 bits over the widened range; the same faces with the
    // same winding; ids counted from the part counter.
    const float positionStep = 6.0f * 1.02f / 4095.0f;
    // Each source face has a decoded face of the same part at its place, facing the same way.
    const auto expected = Triangles(source);
    const auto actual = Triangles(out);
    for (const Triangle& want : expected) {
        const Triangle* best = nullptr;
        float bestDistance = 1e9f;
        for (const Triangle& have : actual) {
            const float d = math::Length(have.centre - want.centre);
            if (have.attribute == want.attribute + 5 && d < bestDistance) {
                best = &have;
                bestDistance = d;
            }
        }
        ASSERT_NE(best, nullptr);
        EXPECT_LT(bestDistance, 3 * positionStep);
        EXPECT_GT(math::Dot(best->normal, want.normal), 0.99f);
    }
    // Texture coordinates of set 0 come back; every decoded vertex is one the source has.
    for (std::size_t v = 0; v < out.VertexCount(); ++v) {
        const math::Vec2 uv = out.TexCoord(v, 0);
        EXPECT_GE(uv.x, -0.01f);
        EXPECT_LE(uv.x, 1.01f);
    }
    EXPECT_LE(out.VertexCount(), source.VertexCount());

    // An analysis decode counts the same triangles and builds no mesh.
    chunk_codec::ChunkStatistics stats;
    partCounter = 0;
    auto analysed = DecodeMeshChunk(encoded->stream, 2, partCounter, &stats);
    ASSERT_TRUE(analysed);
    EXPECT_FALSE(analysed->mesh);
    EXPECT_EQ(stats.triangles, source.FaceCount());
    EXPECT_GT(stats.predictedVertices, 0u);
    // Every bit of the stream is counted once, by what it carries.
    std::uint64_t counted = stats.header.codedBits;
    for (std::size_t k = 0; k < chunk_codec::kCodedKindCount; ++k) {
        counted += stats.coded[k].codedBits + stats.tableBits[k];
    }
    for (std::uint32_t bits : stats.rawBits) {
        counted += bits;
    }
    EXPECT_EQ(counted, encoded->stream.size() * 8);
    EXPECT_EQ(stats.total.codedBits, encoded->stream.size() * 8);
    EXPECT_LT(stats.rawBits[chunk_codec::kPadding], 8u);
    // Residuals are coded below their full width; the stream is smaller than the mesh.
    const chunk_codec::SizeRecord& positions = stats.coded[chunk_codec::kPositionResiduals];
    EXPECT_EQ(positions.fullBits, 3 * 12 * stats.predictedVertices);
    EXPECT_LT(positions.codedBits, positions.fullBits);
    EXPECT_EQ(stats.vertexRecords, out.VertexCount());
    EXPECT_LT(stats.total.codedBits, stats.total.fullBits);
}

TEST(ChunkCodec, TheCallersRoundingAndTrapsNeitherChangeNorBreakTheStream) {
    const mesh::Mesh source = WavyGrid(6, 4);
    const SubsetInput subsets[] = {{0, false, {}}, {1, false, {}}};
    const auto plain = EncodeMeshChunk(source, subsets, {}, true);
    ASSERT_TRUE(plain);

    // A caller that rounds upwards and traps on inexact results, which quantisation makes all
    // the time: the codec runs in its own mode and hands the caller's back.
    std::feclearexcept(FE_ALL_EXCEPT);
    std::fesetround(FE_UPWARD);
    feenableexcept(FE_INEXACT | FE_INVALID);
    const auto encoded = EncodeMeshChunk(source, subsets, {}, true);
    std::uint32_t counter = 0;
    const auto decoded = DecodeMeshChunk(plain->stream, 2, counter, nullptr);
    const int rounding = std::fegetround();
    const int traps = fegetexcept();
    fedisableexcept(FE_ALL_EXCEPT);
    std::fesetround(FE_TONEAREST);

    EXPECT_EQ(rounding, FE_UPWARD);
    EXPECT_EQ(traps, FE_INEXACT | FE_INVALID);
    ASSERT_TRUE(encoded && decoded && decoded->mesh);
    EXPECT_EQ(encoded->stream, plain->stream);
    EXPECT_EQ(decoded->mesh->FaceCount(), source.FaceCount());
}

TEST(ChunkCodec, UntexturedSubsetsAndZeroWidthRangesDecodeToConstants) {
    mesh::Mesh source = WavyGrid(4, 2);
    for (std::size_t v = 0; v < source.VertexCount(); ++v) {
        math::Vec3 p = source.Position(v);
        p.z = 2.5f;  // a flat grid: the z range has width 0
        source.SetPosition(v, p);
    }
    const SubsetInput subsets[] = {{0, true, {}}, {1, false, {}}};
    auto encoded = EncodeMeshChunk(source, subsets, {}, true);
    ASSERT_TRUE(encoded);
    std::uint32_t counter = 0;
    auto decoded = DecodeMeshChunk(encoded->stream, 2, counter, nullptr);
    ASSERT_TRUE(decoded && decoded->mesh);
    const mesh::Mesh& out = *decoded->mesh;
    bool sawUntextured = false;
    for (std::size_t f = 0; f < out.FaceCount(); ++f) {
        for (int k = 0; k < 3; ++k) {
            const std::uint16_t v = out.Index(f, k);
            EXPECT_EQ(out.Position(v).z, 2.5f);
            if (out.attributes[f] == 1) {
                // Textured faces keep their coordinates, also along the seam.
                EXPECT_NEAR(out.TexCoord(v, 0).x, out.Position(v).x / 2.0f, 0.01f);
            } else {
                sawUntextured = true;
                EXPECT_EQ(out.TexCoord(v, 0), (math::Vec2{0, 0}));
            }
        }
    }
    EXPECT_TRUE(sawUntextured);
}

// Large chunks as containers already hold them: the stream bytes and the decoded mesh must stay
// exactly as recorded when the codec changes inside. One chunk keeps one texture set with a
// textured and an untextured part, the other keeps both sets at other widths.
TEST(ChunkCodec, LargeChunksKeepTheirRecordedBytes) {
    const auto fnv = [](std::uint64_t hash, const void* data, std::size_t size) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            hash = (hash ^ bytes[i]) * 0x100000001B3ull;
        }
        return hash;
    };
    constexpr std::uint64_t kFnvBasis = 0xCBF29CE484222325ull;
    struct Case {
        bool untexturedRight;
        chunk_codec::Widths widths;
        bool keepOneTextureSet;
        std::size_t size;
        std::size_t firstStripEnd;
        std::uint64_t streamHash;
        std::uint64_t meshHash;
    };
    const Case cases[] = {
        {true, {}, true, 64879, 2913, 0xA60022B7B532A70Dull, 0x212418BF1740B852ull},
        {false, {14, 10, 9}, false, 89233, 3341, 0xF051F6842D531272ull, 0xE4B2446DB7E08CB6ull},
    };
    // Every thirteenth column repeats its left neighbour's values, which makes exact duplicates.
    mesh::Mesh source = WavyGrid(150, 68);
    for (std::size_t v = 1; v < source.VertexCount(); ++v) {
        if (v % 151 % 13 == 0) {
            source.SetPosition(v, source.Position(v - 1));
            for (int set = 0; set < 2; ++set) {
                source.SetTexCoord(v, set, source.TexCoord(v - 1, set));
            }
        }
    }
    for (const Case& c : cases) {
        const SubsetInput subsets[] = {{0, false, {1, 2, 3}}, {1, c.untexturedRight, {}}};
        const auto encoded = EncodeMeshChunk(source, subsets, c.widths, c.keepOneTextureSet);
        ASSERT_TRUE(encoded);
        std::uint32_t counter = 0;
        std::string error;
        const auto decoded = DecodeMeshChunk(encoded->stream, 2, counter, nullptr, &error);
        ASSERT_TRUE(decoded && decoded->mesh) << error;
        const mesh::Mesh& m = *decoded->mesh;
        std::uint64_t meshHash = fnv(kFnvBasis, m.vertices.data(), m.vertices.size());
        meshHash = fnv(meshHash, m.indices.data(), m.indices.size() * sizeof(m.indices[0]));
        meshHash =
            fnv(meshHash, m.attributes.data(), m.attributes.size() * sizeof(m.attributes[0]));
        EXPECT_EQ(encoded->stream.size(), c.size);
        EXPECT_EQ(encoded->firstStripEnd, c.firstStripEnd);
        EXPECT_EQ(fnv(kFnvBasis, encoded->stream.data(), encoded->stream.size()), c.streamHash);
        EXPECT_EQ(meshHash, c.meshHash);
        EXPECT_EQ(m.FaceCount(), source.FaceCount());
    }
}

// --- Hand-made streams --------------------------------------------------------------------------

namespace {

// Writes the stream of one subset, by default with one texture set of 2 components (FVF 0x112).
struct StreamBuilder {
    std::uint32_t version = 2;
    std::uint32_t fvf = 0x112;
    std::uint32_t longestStrip = 0;
    std::uint16_t records = 0;
    std::uint8_t stripCountWidth = 2;
    std::uint8_t entryCountWidth = 5;
    std::uint8_t backwardWidth = 3;
    std::vector<std::uint32_t> stripLengths;
    std::vector<std::uint32_t> ringSlots;
    base::BitWriter bits;

    std::vector<std::uint8_t> Finish() {
        std::uint32_t flags = 0;
        base::ByteWriter sections;
        const auto section = [&](std::uint32_t flag, std::span<const std::uint32_t> symbols,
                                 unsigned width) {
            auto table = HuffmanEncoder::Build(symbols, width);
            const auto block = table->Table();
            sections.U32(static_cast<std::uint32_t>(block.size()));
            sections.Bytes(block);
            flags |= flag;
        };
        section(0x4, stripLengths, chunk_codec::BitLength(longestStrip));
        if (!ringSlots.empty()) {
            section(0x8, ringSlots, 7);
        }
        base::ByteWriter out;
        for (std::uint32_t v :
             {version, flags, fvf, longestStrip, 0u,
              static_cast<std::uint32_t>(sections.size() * 8 + bits.bitCount())}) {
            out.U32(v);
        }
        out.U16(1);
        out.U16(records);
        for (std::uint8_t v :
             {std::uint8_t{0}, stripCountWidth, entryCountWidth, backwardWidth, std::uint8_t{12},
              std::uint8_t{10}, std::uint8_t{10}, std::uint8_t{7}}) {
            out.U8(v);
        }
        out.U16(0);
        out.Bytes(sections.bytes());
        out.Bytes(bits.bytes());
        return out.Take();
    }
};

// Ranges [0, 4095] for x, y, z and [0, 1023] for u, v make a raw code its own value.
void WriteRanges(base::BitWriter& bits) {
    for (float max : {4095.0f, 4095.0f, 4095.0f, 1023.0f, 1023.0f}) {
        bits.Bits(0, 32);
        bits.Bits(std::bit_cast<std::uint32_t>(max), 32);
    }
}

void NewVertex(base::BitWriter& bits, std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    bits.Bit(false);
    bits.Bits(x, 12);
    bits.Bits(y, 12);
    bits.Bits(z, 12);
    bits.Bits(x / 4, 10);
    bits.Bits(y / 4, 10);
}

}  // namespace

TEST(ChunkCodec, HandMadeStreamWithRingBackwardDuplicateAndCopiedStrips) {
    StreamBuilder b;
    b.longestStrip = 2;
    b.records = 8;
    // One subset of three strips and 4 + 4 + 3 entries; version 1 carries no part values.
    b.version = 1;
    b.stripLengths = {2, 0, 1};
    b.ringSlots = {0x40 | 1};
    const auto code = [&](std::uint32_t length) {
        HuffmanEncoder::Build(b.stripLengths, 2)->Write(length, b.bits);
    };
    b.bits.Bits(3, 2);   // strips
    b.bits.Bits(11, 5);  // entries
    WriteRanges(b.bits);
    // Strip 1: four new vertices. No position table exists, so all are absolute.
    code(2);
    NewVertex(b.bits, 0, 0, 0);
    NewVertex(b.bits, 100, 0, 0);
    NewVertex(b.bits, 0, 100, 0);
    NewVertex(b.bits, 100, 100, 0);
    // Strip 2: a copy of strip 1, (x, y) turned to (-y, x) and moved by 2 x 100 steps in x.
    code(0);
    b.bits.Bits(0, 2);  // strip number 0
    for (int v : {0, 8191, -8191, 0}) {
        b.bits.Bits(static_cast<std::uint32_t>(v) & 0x3FFF, 14);
    }
    b.bits.Bits(100, 12);
    b.bits.Bits(0, 12);
    b.bits.Bits(0, 12);
    b.bits.Bits(0, 3);  // no negation, no scale
    // A copied strip's new vertices come from the source strip: only the flag is sent.
    b.bits.Bit(false);
    b.bits.Bit(false);
    // Entry 2: a reuse through ring slot 1 (the vertex pushed before the last) with the
    // duplicate mark, which makes record 6 a copy of record 4.
    b.bits.Bit(true);
    b.bits.Bit(false);
    HuffmanEncoder::Build(b.ringSlots, 7)->Write(0x40 | 1, b.bits);
    b.bits.Bit(false);
    // Strip 3: one triangle of backward references from the count of 8: vertices 1, 3, 6.
    code(1);
    for (std::uint32_t back : {7u, 5u, 2u}) {
        b.bits.Bit(true);
        b.bits.Bit(true);
        b.bits.Bit(false);
        b.bits.Bits(back, 3);
    }
    const auto stream = b.Finish();

    std::uint32_t counter = 0;
    std::string error;
    auto decoded = DecodeMeshChunk(stream, 2, counter, nullptr, &error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(decoded->values[0], (chunk_codec::SubsetValues{}));
    ASSERT_TRUE(decoded->mesh);
    const mesh::Mesh& m = *decoded->mesh;
    ASSERT_EQ(m.FaceCount(), 5u);
    ASSERT_EQ(m.VertexCount(), 8u);
    // The copied strip: (x, y) becomes (-y, x) moved by 200 in x.
    EXPECT_EQ(m.Position(5), (math::Vec3{200, 100, 0}));
    EXPECT_EQ(m.Position(7), (math::Vec3{100, 100, 0}));
    // The duplicate is record 6, a copy of vertex 4 (pushed before vertex 5).
    EXPECT_EQ(m.Position(6), m.Position(4));
    EXPECT_EQ(m.Position(4), (math::Vec3{200, 0, 0}));
    // Winding alternates with the entry: strip 1 gives (0,1,2) then (2,1,3).
    EXPECT_EQ(std::vector<std::uint16_t>(m.indices.begin(), m.indices.begin() + 6),
              (std::vector<std::uint16_t>{0, 1, 2, 2, 1, 3}));
    // Strip 3 is the triangle (1, 3, 6).
    EXPECT_EQ(std::vector<std::uint16_t>(m.indices.end() - 3, m.indices.end()),
              (std::vector<std::uint16_t>{1, 3, 6}));
}

TEST(ChunkCodec, StreamsWithBlendWeightsColoursOrShortTextureSetsBuildTheirMesh) {
    struct Case {
        const char* what;
        std::uint32_t fvf;
        unsigned blendWeights;
        unsigned textureComponents;
    };
    const Case cases[] = {
        {"diffuse and specular words", 0x1C2, 0, 2},
        {"two blend weights and a normal", 0x11A, 2, 2},
        {"a one-component texture set", 0x30102, 0, 1},
    };
    for (const Case& c : cases) {
        StreamBuilder b;
        b.fvf = c.fvf;
        b.version = 1;
        b.longestStrip = 1;
        b.records = 3;
        b.stripLengths = {1};
        b.bits.Bits(1, 2);  // strips
        b.bits.Bits(3, 5);  // entries
        const unsigned rest = c.blendWeights + c.textureComponents;
        for (unsigned i = 0; i < 3 + rest; ++i) {
            b.bits.Bits(0, 32);
            b.bits.Bits(std::bit_cast<std::uint32_t>(i < 3 ? 4095.0f : 1023.0f), 32);
        }
        HuffmanEncoder::Build(b.stripLengths, 1)->Write(1, b.bits);
        const std::uint32_t xs[] = {0, 100, 0};
        const std::uint32_t ys[] = {0, 0, 100};
        for (int v = 0; v < 3; ++v) {
            b.bits.Bit(false);
            for (std::uint32_t p : {xs[v], ys[v], 7u}) {
                b.bits.Bits(p, 12);
            }
            for (unsigned w = 0; w < c.blendWeights; ++w) {
                b.bits.Bits(1000, 10);  // weights far from the coordinates
            }
            b.bits.Bits(xs[v] / 4, 10);
            if (c.textureComponents == 2) {
                b.bits.Bits(ys[v] / 4, 10);
            }
        }
        const auto stream = b.Finish();
        std::uint32_t counter = 4;
        std::string error;
        auto decoded = DecodeMeshChunk(stream, 2, counter, nullptr, &error);
        ASSERT_TRUE(decoded) << c.what << ": " << error;
        EXPECT_EQ(decoded->vertexFormat, c.fvf) << c.what;
        ASSERT_TRUE(decoded->mesh) << c.what;
        const mesh::Mesh& m = *decoded->mesh;
        EXPECT_EQ(m.layout.TexCoordSets(), 1) << c.what;
        EXPECT_EQ(m.layout.HasNormal(), (c.fvf & 0x10) != 0) << c.what;
        ASSERT_EQ(m.FaceCount(), 1u) << c.what;
        EXPECT_EQ(m.attributes[0], 4u) << c.what;
        for (std::size_t v = 0; v < 3; ++v) {
            const float x = static_cast<float>(xs[v]);
            const float y = static_cast<float>(ys[v]);
            EXPECT_EQ(m.Position(v), (math::Vec3{x, y, 7})) << c.what << " " << v;
            const float u = static_cast<float>(xs[v] / 4);
            const float t = c.textureComponents == 2 ? static_cast<float>(ys[v] / 4) : 0.0f;
            EXPECT_EQ(m.TexCoord(v, 0), (math::Vec2{u, t})) << c.what << " " << v;
        }
    }
}

TEST(ChunkCodec, DamagedStreamsAreRefused) {
    const mesh::Mesh source = WavyGrid(6, 4);
    const SubsetInput subsets[] = {{0, false, {}}, {1, false, {}}};
    const auto good = EncodeMeshChunk(source, subsets, {}, true)->stream;
    std::uint32_t counter = 0;
    ASSERT_TRUE(DecodeMeshChunk(good, 2, counter, nullptr));

    const auto withVersion = [&](std::uint32_t version) {
        auto bytes = good;
        std::memcpy(bytes.data(), &version, 4);
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::uint32_t maxVersion;
    };
    const std::vector<Case> cases = {
        {"version 3", withVersion(3), 5},
        {"version above the caller's", good, 1},
        {"header only", {good.begin(), good.begin() + 38}, 2},
        {"shorter than a header", {good.begin(), good.begin() + 20}, 2},
    };
    for (const Case& c : cases) {
        counter = 0;
        std::string error;
        EXPECT_FALSE(DecodeMeshChunk(c.bytes, c.maxVersion, counter, nullptr, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    // Every cut of the stream, and every single flipped byte, decodes or fails without reading
    // outside it (the sanitizer build checks the latter).
    for (std::size_t size = 0; size < good.size(); ++size) {
        counter = 0;
        EXPECT_FALSE(DecodeMeshChunk(std::span(good).first(size), 2, counter, nullptr)) << size;
    }
    for (std::size_t i = 38; i < good.size(); ++i) {
        auto bytes = good;
        bytes[i] ^= 0x5A;
        counter = 0;
        (void)DecodeMeshChunk(bytes, 2, counter, nullptr);
    }
    // Subsets without faces give a stream without triangles: no mesh.
    const SubsetInput empty[] = {{9, false, {}}};
    const auto none = EncodeMeshChunk(source, empty, {}, true)->stream;
    counter = 0;
    EXPECT_FALSE(DecodeMeshChunk(none, 2, counter, nullptr));
}
