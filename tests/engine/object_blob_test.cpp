// The engine's own object blobs: raw and compact bodies, ZCO headers, compressed bodies and raw
// mesh containers, from bytes assembled by hand, and the models built from them.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/geometry/geometry_block.h"
#include "engine/geometry/model.h"
#include "engine/loaders/animation_packed.h"
#include "engine/loaders/compact_mesh.h"
#include "engine/loaders/object_loader.h"
#include "engine/loaders/raw_body.h"
#include "engine/loaders/zco_blob.h"
#include "engine/resources/material.h"
#include "engine_fixture.h"
#include "platform/base/byte_writer.h"
#include "platform/base/format.h"

namespace {

struct Vertex {
    float x, y, z;
    std::uint16_t split = 0;
};
struct Face {
    std::array<std::uint16_t, 4> corners;
    bool four = false;
    std::uint16_t material = 0;
    std::uint16_t normal = 0;
    std::uint16_t flags = 0;  // beside the four-corner bit
    std::uint16_t texture = 0;
};

// A raw body of narrow records: one material, the given part face counts, one normal (0, 0, 1).
std::vector<std::uint8_t> RawBodyBytes(const std::vector<Vertex>& vertices,
                                       const std::vector<Face>& faces,
                                       const std::vector<std::int32_t>& partFaces,
                                       math::Vec3 normal = {0, 0, 1}, std::uint32_t names = 0) {
    base::ByteWriter out;
    for (std::uint32_t count :
         {0u, 1u, names, static_cast<std::uint32_t>(partFaces.size()), 0u, 1u,
          static_cast<std::uint32_t>(vertices.size()), static_cast<std::uint32_t>(faces.size())}) {
        out.U32(count);
    }
    out.Zeros(32);
    // Material: white, opacity 0 (read as 1), factors 1, sharpness 3, no texture.
    for (float value : {1.f, 1.f, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 1.f, 1.f, 3.f}) {
        out.F32(value);
    }
    out.U32(0);
    out.U32(0);
    out.Zeros(12);
    for (std::int32_t count : partFaces) {
        out.Zeros(28);
        out.U32(0);
        out.I32(count);
        out.Zeros(4);
    }
    out.F32(normal.x);
    out.F32(normal.y);
    out.F32(normal.z);
    for (const Vertex& v : vertices) {
        for (float value : {v.x, v.y, v.z, 0.f, 0.f}) {
            out.F32(value);
        }
        out.U16(v.split);
        out.U16(0);
    }
    for (const Face& f : faces) {
        out.U32(0);
        for (std::uint16_t c : f.corners) {
            out.U16(c);
        }
        out.Zeros(8);  // neighbours 0
        out.U16(static_cast<std::uint16_t>((f.four ? 1 : 0) | f.flags));
        out.U16(f.normal);
        out.U16(f.material);
        out.U16(f.texture);
    }
    return out.Take();
}

RawBody ParseBody(const std::vector<std::uint8_t>& bytes) {
    auto body = ParseRawBody(bytes, false);
    EXPECT_TRUE(body.has_value());
    return body ? std::move(*body) : RawBody{};
}

TEST(RawBody, FacesBecomeTrianglesTurnedToTheirNormals) {
    const std::vector<Vertex> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (float z : {1.0f, -1.0f}) {
        SCOPED_TRACE(z);
        auto built = BuildRawGeometry(
            ParseBody(RawBodyBytes(square, {{{0, 1, 2, 3}, true}}, {1}, {0, 0, z})), {});
        ASSERT_TRUE(built.has_value());
        const LoadedGeometry& g = built->geometry;
        ASSERT_EQ(g.indices.size(), 6u);
        ASSERT_EQ(g.parts.size(), 1u);
        EXPECT_EQ(g.parts[0].triangleCount, 2u);
        for (std::size_t t = 0; t < 2; ++t) {
            const auto at = [&](std::size_t k) {
                const LoadedVertex& v = g.vertices[g.indices[t * 3 + k]];
                return math::Vec3{v.x, v.y, v.z};
            };
            EXPECT_EQ(math::Cross(at(1) - at(0), at(2) - at(0)).z, z);
        }
    }
}

TEST(RawBody, RepeatedCornersAndUnusedVerticesGo) {
    std::vector<Vertex> vertices(8, Vertex{0, 0, 0});
    vertices[5] = {0, 0, 0};
    vertices[6] = {1, 0, 0};
    vertices[7] = {0, 1, 0};
    auto built =
        BuildRawGeometry(ParseBody(RawBodyBytes(vertices, {{{5, 5, 6, 7}, true}}, {1})), {});
    ASSERT_TRUE(built.has_value());
    EXPECT_EQ(built->geometry.indices, (std::vector<std::uint32_t>{0, 1, 2}));
    ASSERT_EQ(built->geometry.vertices.size(), 3u);
    EXPECT_EQ(built->geometry.vertices[1].x, 1.0f);
    EXPECT_EQ(built->geometry.vertices[2].y, 1.0f);
}

TEST(RawBody, AFourCornerFaceThatFoldsOntoItselfVanishes) {
    // {A, B, A, D}: both of its triangles have two equal corners, also when every corner of A
    // gets a copy of its own.
    for (std::uint16_t split : {0, 0xFFFF}) {
        SCOPED_TRACE(split);
        const std::vector<Vertex> vertices = {
            {0, 0, 0, split}, {1, 0, 0, split}, {1, 1, 0, split}, {0, 1, 0, split}};
        auto built = BuildRawGeometry(
            ParseBody(RawBodyBytes(vertices, {{{0, 1, 0, 3}, true}, {{0, 1, 2, 0}}}, {2})), {});
        ASSERT_TRUE(built.has_value());
        EXPECT_EQ(built->geometry.TriangleCount(), 1u);
    }
}

TEST(RawBody, FacesWithTheirOwnTextureFlagOnlyTheMaterialTheyWear) {
    // Both faces name material 0, whose own texture is 0: the first with texture 1 and the
    // alpha-test bit gets a copy of its own; the second keeps the record itself.
    const std::vector<Vertex> vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const std::uint16_t own = raw_face::kOwnMaterial;
    const std::uint16_t alpha = raw_face::kOwnMaterial | raw_face::kOwnMaterialBit1;
    auto built = BuildRawGeometry(
        ParseBody(RawBodyBytes(
            vertices, {{{0, 1, 2}, false, 0, 0, alpha, 1}, {{0, 2, 3}, false, 0, 0, own, 0}}, {2},
            {0, 0, 1}, 2)),
        {});
    ASSERT_TRUE(built.has_value());
    ASSERT_EQ(built->materials.size(), 2u);
    EXPECT_EQ(built->materials[0].textureIndex, 0u);
    EXPECT_EQ(built->materials[0].flags, raw_material::kTextured);
    EXPECT_EQ(built->materials[1].textureIndex, 1u);
    EXPECT_EQ(built->materials[1].flags, raw_material::kTextured | raw_material::kAlphaTest);
}

TEST(RawBody, SplitVerticesGiveEveryCornerItsOwnCopyUnlessFlagsForbid) {
    // Vertex 0 is shared by three triangles of a fan.
    const std::vector<Vertex> fan = {
        {0, 0, 0, 0xFFFF}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {-1, 1, 0}};
    const std::vector<Face> faces = {{{0, 1, 2, 0}}, {{0, 2, 3, 0}}, {{0, 3, 4, 0}}};
    for (std::uint8_t flags : {0, 1}) {
        RawBuildSettings settings;
        settings.modelFlags = flags;
        auto built = BuildRawGeometry(ParseBody(RawBodyBytes(fan, faces, {3})), settings);
        ASSERT_TRUE(built.has_value());
        EXPECT_EQ(built->geometry.vertices.size(), flags ? 5u : 7u);
    }
}

TEST(RawBody, SourcePartsAndMarksSeparateParts) {
    const std::vector<Vertex> vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const std::vector<Face> faces = {{{0, 1, 2, 0}}, {{0, 2, 3, 0}}};
    const struct {
        std::vector<std::int32_t> partFaces;
        bool perSourcePart;
        std::size_t parts;
    } cases[] = {{{1, 1}, false, 1}, {{1, 1}, true, 2}, {{1, -1}, false, 2}};
    for (const auto& c : cases) {
        RawBuildSettings settings;
        settings.perSourcePart = c.perSourcePart;
        auto built =
            BuildRawGeometry(ParseBody(RawBodyBytes(vertices, faces, c.partFaces)), settings);
        ASSERT_TRUE(built.has_value());
        EXPECT_EQ(built->geometry.parts.size(), c.parts);
    }
}

TEST(RawBody, DamagedBodiesFail) {
    const std::vector<Vertex> vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    std::vector<std::uint8_t> bytes = RawBodyBytes(vertices, {{{0, 1, 2, 0}}}, {1});
    for (std::size_t cut : {std::size_t{10}, bytes.size() - 1}) {
        EXPECT_FALSE(ParseRawBody(std::span(bytes).first(cut), false).has_value());
    }
    EXPECT_FALSE(BuildRawGeometry(ParseBody(RawBodyBytes(vertices, {{{0, 1, 3, 0}}}, {1})), {}));
    EXPECT_FALSE(
        BuildRawGeometry(ParseBody(RawBodyBytes(vertices, {{{0, 1, 2, 0}, false, 1}}, {1})), {}));
}

// A ZCO blob around a body, with the given embedded entries in its header.
std::vector<std::uint8_t> ZcoBlob(const std::vector<std::uint8_t>& body, std::int64_t sumOffset,
                                  const std::vector<std::uint32_t>& headerWords = {}) {
    std::vector<std::uint8_t> blob(256, 0);
    std::memcpy(blob.data() + 1, "ZCO V1.1", 8);
    for (std::size_t i = 0; i < headerWords.size(); ++i) {
        std::memcpy(blob.data() + 24 + 4 * i, &headerWords[i], 4);
    }
    const std::uint32_t flags = 0x10;
    std::memcpy(blob.data() + 92, &flags, 4);
    std::memcpy(blob.data() + 121, "thing", 6);
    std::uint32_t sum = 0;
    for (std::uint8_t b : body) {
        sum += b;
    }
    const std::uint32_t fields[3] = {256, static_cast<std::uint32_t>(body.size()),
                                     static_cast<std::uint32_t>(sum + sumOffset)};
    std::memcpy(blob.data() + 220, fields, 12);
    blob.insert(blob.end(), body.begin(), body.end());
    return blob;
}

TEST(ZcoBlob, ChecksumMayBeOneAboveTheSum) {
    const auto body = RawBodyBytes({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{{0, 1, 2, 0}}}, {1});
    for (auto [offset, accepted] : {std::pair{0, true}, {1, true}, {2, false}, {-1, false}}) {
        SCOPED_TRACE(offset);
        std::string error;
        auto blob = ReadZcoLmoBlob(ZcoBlob(body, offset), &error);
        EXPECT_EQ(blob.has_value(), accepted);
        if (offset == 2) {
            std::uint32_t sum = 0;
            for (std::uint8_t b : body) {
                sum += b;
            }
            EXPECT_EQ(error,
                      base::Format("BlobToZCORObj: Wrong checksum=%x must be %x", sum, sum + 2));
        }
        if (blob) {
            EXPECT_EQ(blob->name, "thing");
            ASSERT_TRUE(blob->settings.has_value());
            EXPECT_EQ(blob->settings->bytes, (std::array<std::uint8_t, 3>{0, 1, 0}));
        }
    }
    auto other = ZcoBlob(body, 0);
    std::memcpy(other.data() + 1, "ZCO V2.0", 8);
    EXPECT_FALSE(IsZcoLmoData(other));
}

TEST(ZcoBlob, ExtendedEntryTableHoldsTheRestElsewhere) {
    const auto body = RawBodyBytes({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{{0, 1, 2, 0}}}, {1});
    // Entries 1-3 in the header; the fourth id 0xFFFFFFFF points at two more after the body.
    std::vector<std::uint32_t> words = {7, 0, 0, 0, 8, 0, 0, 0, 9, 0, 0, 0, 0xFFFFFFFFu};
    const std::uint32_t rest = static_cast<std::uint32_t>(256 + body.size());
    words.push_back(rest);
    words.push_back(5);
    auto blob = ZcoBlob(body, 0, words);
    for (std::uint32_t id : {10u, 11u}) {
        for (std::uint32_t word : {id, 0u, 0u, 0u}) {
            blob.insert(blob.end(), reinterpret_cast<std::uint8_t*>(&word),
                        reinterpret_cast<std::uint8_t*>(&word) + 4);
        }
    }
    auto read = ReadZcoLmoBlob(blob);
    ASSERT_TRUE(read.has_value());
    std::vector<std::uint32_t> ids;
    for (const BlobEntry& entry : read->entries) {
        ids.push_back(entry.id);
    }
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{7, 8, 9, 10, 11}));
    blob.resize(blob.size() - 4);
    EXPECT_FALSE(ReadZcoLmoBlob(blob).has_value());
}

// Codes of one encoded part over the unit cube: two loose vertices, an escaped code that makes
// a vertex and the face (2, 0, 1), a vertex one step along x and one back at the minimum.
void WriteEncodedPart(base::ByteWriter& out) {
    out.U8(0);
    for (float value : {0.f, 0.f, 0.f, 1.f, 1.f, 1.f, 0.f, 1.f, 0.f, 1.f}) {
        out.F32(value);
    }
    out.U16(0);
    out.U16(0);
    out.U16(5);
    out.U16(0x0082);  // no face, X delta
    out.U16(0);
    out.U16(0x0082);
    out.U16(32767);
    out.U16(0x0480);  // escape: the code is 0x0006, X and Y deltas and a face
    out.U16(0x0006);
    out.U16(static_cast<std::uint16_t>(-32767));
    out.U16(32767);
    out.U16(0x0082);
    out.U16(1);
    out.U16(0x0082);
    out.U16(0xFFFF);
}

// A compact body: a red textured material (sharpness 3) named "tex.bmp", the encoded part and
// an instance of it moved by (10, 0, 0); `entries` are appended as its entry list.
std::vector<std::uint8_t> CompactBody(
    const std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>>& entries = {}) {
    base::ByteWriter out;
    out.Bytes("K4V1", 4);
    out.U32(0);
    out.U32(1);
    out.Zeros(8);
    out.U32(40);  // mesh header
    out.U32(0);
    out.U32(0);  // entry list offset, patched below
    out.U32(0);
    out.U32(0);
    for (float value : {0.f, 0.f, 0.f, 11.f, 1.f, 1.f, 0.5f}) {
        out.F32(value);
    }
    out.U8(0x2);  // first setting
    out.Zeros(9);
    for (std::uint16_t value : {6, 8, 0, 1, 1, 2}) {
        out.U16(value);
    }
    out.Bytes("cube\0\0", 6);
    out.Bytes("tex.bmp\0", 8);
    for (std::uint8_t c : {255, 0, 0, 0, 0, 0}) {
        out.U8(c);
    }
    out.U16(0);
    for (std::uint16_t value : {256, 256, 0, 768, 0}) {
        out.U16(value);
    }
    out.U8(0);
    out.U8(0x1);
    WriteEncodedPart(out);
    out.U8(1);
    for (float value : {1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 10.f, 0.f, 0.f}) {
        out.F32(value);
    }
    out.U16(0);
    std::vector<std::uint8_t> bytes = out.Take();
    const auto listOffset = static_cast<std::uint32_t>(bytes.size());
    for (const auto& [id, data] : entries) {
        base::ByteWriter entry;
        entry.U32(id);
        entry.U32(static_cast<std::uint32_t>(data.size()));
        entry.Bytes(data);
        const auto written = entry.Take();
        bytes.insert(bytes.end(), written.begin(), written.end());
    }
    const auto listLength = static_cast<std::uint32_t>(bytes.size()) - listOffset;
    std::memcpy(bytes.data() + 28, &listOffset, 4);
    std::memcpy(bytes.data() + 32, &listLength, 4);
    return bytes;
}

TEST(CompactBody, CodesDecodeToVerticesAndFaces) {
    const auto bytes = CompactBody();
    auto object = DecodeCompactBody(bytes, 0, false);
    ASSERT_TRUE(object.has_value());
    EXPECT_EQ(object->name, "cube");
    EXPECT_EQ(object->settings.bytes, (std::array<std::uint8_t, 3>{1, 0, 0}));
    const RawBody& body = object->body;
    ASSERT_EQ(body.vertices.size(), 10u);
    EXPECT_EQ(body.vertices[1].x, 1.0f);
    EXPECT_EQ(body.vertices[2].x, 0.0f);
    EXPECT_EQ(body.vertices[2].y, 1.0f);
    EXPECT_FLOAT_EQ(body.vertices[3].x, 1.0f / 32767.0f);
    EXPECT_EQ(body.vertices[4].x, 0.0f);   // back at the minimum
    EXPECT_EQ(body.vertices[6].x, 11.0f);  // the instance, moved
    ASSERT_EQ(body.faces.size(), 2u);
    EXPECT_EQ(body.faces[0].corners, (std::array<std::uint32_t, 4>{2, 0, 1, 1}));
    EXPECT_EQ(body.faces[1].corners, (std::array<std::uint32_t, 4>{7, 5, 6, 6}));
    ASSERT_EQ(body.materials.size(), 1u);
    EXPECT_EQ(body.materials[0].sharpness, 3.0f);
    EXPECT_EQ(body.names, (std::vector<std::string>{"tex.bmp"}));
}

TEST(CompactBody, CutOrDamagedBodiesFail) {
    const auto bytes = CompactBody();
    // Every cut inside the mesh (the last byte of the instance included) fails.
    for (std::size_t cut : {std::size_t{39}, std::size_t{95}, bytes.size() - 1}) {
        EXPECT_FALSE(DecodeCompactBody(std::span(bytes).first(cut), 0, false).has_value()) << cut;
    }
    auto badInstance = bytes;
    badInstance[bytes.size() - 2] = 1;  // an instance of itself
    EXPECT_FALSE(DecodeCompactBody(badInstance, 0, false).has_value());
}

// A packed animation: one track with two rotation keys (frames 60 and 90 at 30 frames per
// second), a zero pre-transform, no clips, part table {0, 1}.
std::vector<std::uint8_t> PackedAnimation() {
    base::ByteWriter out;
    out.Zeros(60);
    out.F32(30);
    out.U32(1);  // tracks
    out.U32(0);  // clips
    out.U32(0);
    out.U32(2);
    out.U32(10);
    out.U32(2);  // part entries
    for (std::uint32_t offset : {108u, 288u, 288u, 312u, 352u}) {
        out.U32(offset);
    }
    out.Zeros(64);  // pre-transform: 0 in the last element reads as identity
    for (int i = 0; i < 16; ++i) {
        out.F32(i % 5 == 0 ? 1.f : 0.f);
    }
    out.U32(2);  // rotation keys
    out.Zeros(12);
    out.I32(-1);
    out.U32(2);
    out.U32(5);
    out.U32(288);
    out.F32(60);
    out.F32(90);
    out.U32(0);
    out.U32(0);
    out.U32(0);
    for (std::uint32_t index : {0u, 5u}) {
        out.U32(index);
        out.F32(index == 0 ? 60.f : 90.f);
        out.U32(0);
    }
    for (float value : {0.f, 0.f, 0.f, -1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f}) {
        out.F32(value);
    }
    out.U32(0);
    out.U32(1);
    return out.Take();
}

TEST(PackedAnimation, BlockReadsWithItsFramesAndDefaults) {
    const auto block = PackedAnimation();
    AnimationStruct_TYP* animation = CreateAnimationFromPackedBlock(block);
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->framesPerSecond, 30.0f);
    ASSERT_EQ(animation->tracks.size(), 1u);
    const AnimTrackStruct_TYP& track = animation->tracks[0];
    EXPECT_EQ(track.pre.m[0][0], 1.0f);
    ASSERT_NE(track.rotation, nullptr);
    EXPECT_EQ(track.rotation->stored.start, 2.0f);
    EXPECT_EQ(track.rotation->stored.end, 3.0f);
    const math::Vec4 identity = track.rotation->keys[0].value;
    EXPECT_EQ(identity.w, 1.0f);
    EXPECT_EQ(identity.x, 0.0f);
    ASSERT_EQ(animation->clips.size(), 1u);
    EXPECT_TRUE(animation->clips[0].name.empty());
    EXPECT_EQ(animation->clips[0].trackCount, 1u);
    EXPECT_EQ(animation->partTracks, (std::vector<std::uint32_t>{0, kNoTrack}));
    ReleaseAnimationRef(animation);

    auto noTracks = block;
    std::memset(noTracks.data() + 64, 0, 4);
    EXPECT_EQ(CreateAnimationFromPackedBlock(noTracks), nullptr);
    EXPECT_EQ(CreateAnimationFromPackedBlock(std::span(block).first(block.size() - 12)), nullptr);
}

// A texture table with one solid green record for name index 0.
std::vector<std::uint8_t> SolidTextureTable() {
    base::ByteWriter out;
    out.U16(1);
    out.U16(0x8000);
    out.U32(0x00FF00);
    return out.Take();
}

std::vector<std::uint8_t> Compressed(const std::vector<std::uint8_t>& payload, bool deflate) {
    std::vector<std::uint8_t> data = payload;
    if (deflate) {
        uLongf size = compressBound(payload.size());
        data.resize(size);
        compress2(data.data(), &size, payload.data(), payload.size(), 9);
        data.resize(size);
    }
    base::ByteWriter out;
    out.Bytes("k4v!", 4);
    out.U32(0);
    out.U32(20);
    out.U32(deflate ? 1 : 0);
    out.U32(static_cast<std::uint32_t>(payload.size()));
    out.Bytes(data);
    return out.Take();
}

class ObjectBlobModelTest : public EngineTest {
  protected:
    void TearDown() override {
        std::filesystem::remove_all(directory_);
        EngineTest::TearDown();
    }
    // Loads the bytes as an object file without the cache.
    Model_* Load(const std::vector<std::uint8_t>& bytes, const char* name) {
        std::filesystem::create_directories(directory_);
        const auto path = directory_ / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        Model_* model = nullptr;
        EXPECT_EQ(ZVLoadModelEx(path.c_str(), 0, 1, &model), base::kOk) << name;
        return model;
    }
    std::filesystem::path directory_ =
        std::filesystem::temp_directory_path() / ("zr_blob_" + std::to_string(::getpid()));
};

TEST_F(ObjectBlobModelTest, CompressedBodiesLoadWithTextureAndAnimation) {
    const auto payload = CompactBody({{256, SolidTextureTable()}, {20, PackedAnimation()}});
    for (bool deflate : {false, true}) {
        SCOPED_TRACE(deflate ? "deflated" : "stored");
        Model_* model = Load(Compressed(payload, deflate), "web.obj");
        ASSERT_NE(model, nullptr);
        // The packed animation numbers parts by source: the instance is a part of its own.
        ASSERT_EQ(model->parts().size(), 2u);
        for (const PartRecord& part : model->parts()) {
            EXPECT_EQ(part.faceCount, 1u);
            ASSERT_NE(part.material, nullptr);
            EXPECT_NE(part.material->baseTexture, nullptr);  // the solid colour of the table
            EXPECT_EQ(part.material->colours.power, 9.0f);
            EXPECT_EQ(part.material->colours.diffuse.a, 1.0f);
            EXPECT_EQ(part.material->colours.specular.r, 0.0f);
        }
        EXPECT_TRUE(model->rotate);
        ASSERT_NE(model->animation(), nullptr);
        EXPECT_EQ(model->parts()[0].animationNode, 0);
        EXPECT_EQ(model->parts()[1].animationNode, PartRecord::kNoNode);
        EXPECT_EQ(model->nameList(), (std::vector<std::string>{"tex.bmp"}));
        ZVReleaseModel(&model);
    }
    auto damaged = Compressed(payload, true);
    damaged.resize(damaged.size() - 8);
    std::filesystem::create_directories(directory_);
    std::ofstream(directory_ / "cut.obj", std::ios::binary)
        .write(reinterpret_cast<const char*>(damaged.data()),
               static_cast<std::streamsize>(damaged.size()));
    Model_* model = nullptr;
    EXPECT_EQ(ZVLoadModelEx((directory_ / "cut.obj").c_str(), 0, 1, &model), base::kFail);
    EXPECT_EQ(model, nullptr);
}

TEST_F(ObjectBlobModelTest, ZcoAndRawContainersLoad) {
    const std::vector<Vertex> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const auto body = RawBodyBytes(square, {{{0, 1, 2, 3}, true}}, {1});
    Model_* zco = Load(ZcoBlob(body, 0), "thing.zco");
    ASSERT_NE(zco, nullptr);
    ASSERT_EQ(zco->parts().size(), 1u);
    EXPECT_EQ(zco->parts()[0].faceCount, 2u);
    EXPECT_EQ(zco->optionBytes, (std::array<std::uint8_t, 3>{0, 1, 0}));
    ASSERT_NE(zco->parts()[0].material, nullptr);
    EXPECT_EQ(zco->parts()[0].material->colours.power, 9.0f);
    ZVReleaseModel(&zco);

    base::ByteWriter container;
    container.U32(kRawContainerMagic);
    container.U32(0);
    container.U32(static_cast<std::uint32_t>(body.size()));
    container.U32(10);
    container.Zeros(32);
    container.Bytes("wood.bmp\0\0", 10);
    container.Bytes(body);
    // A loader of kind 4 hands a typed entry beside the container.
    struct SideLoader {
        static int Read(const LoaderRequestStruct_TYP* request, void** data, std::uint32_t* size,
                        std::uintptr_t*, std::uintptr_t*) {
            if (!std::string(request->name).ends_with("thing.raw")) {
                return kLoaderNotMine;
            }
            static const std::uint8_t bytes[] = {1, 2, 3};
            static const TypedDataChunk entry{300, bytes, 3};
            static const ObjectSideData side{1, &entry};
            *data = const_cast<ObjectSideData*>(&side);
            *size = sizeof side;
            return kLoaderLoaded;
        }
        static void Free(void*, void*, std::uintptr_t, std::uintptr_t, LoadedPart_*) {}
    };
    LoaderDescStruct_TYP desc;
    desc.read = SideLoader::Read;
    desc.free = SideLoader::Free;
    Loader_* loader = nullptr;
    ASSERT_EQ(ZVCreateLoader(kObjectSideDataKind, &desc, 1, &loader), base::kOk);
    Model_* raw = Load(container.Take(), "thing.raw");
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->parts()[0].faceCount, 2u);
    EXPECT_EQ(raw->nameList(), (std::vector<std::string>{"wood.bmp"}));
    ASSERT_EQ(raw->dataEntries().size(), 1u);
    EXPECT_EQ(raw->dataEntries()[0].type, 300u);
    EXPECT_EQ(raw->dataEntries()[0].data, (std::vector<std::uint8_t>{1, 2, 3}));
    ZVReleaseModel(&raw);
    ZVReleaseLoader(&loader);
}

// A "Z3DD" container: 4 object bytes, the name list, 6 animation bytes.
std::vector<std::uint8_t> Z3ddContainer(const std::string& names) {
    base::ByteWriter out;
    out.Bytes("Z3DD", 4);
    out.U32(1);
    out.U32(6);
    out.U32(static_cast<std::uint32_t>(names.size()));
    out.U32(4);
    out.Bytes("ZOGY", 4);
    out.Bytes(names.data(), names.size());
    out.Bytes("ZOAN..", 6);
    return out.Take();
}

TEST_F(ObjectBlobModelTest, ContainerNameListsAreReadAndReplaced) {
    const std::string one("a.mat\0\0", 7);
    const auto container = Z3ddContainer(one);
    char* names = nullptr;
    std::uint8_t raw = 9;
    ASSERT_EQ(ZVGetObjectBlobEmbeddedData(
                  container.data(), static_cast<std::uint32_t>(container.size()), &raw, &names),
              base::kOk);
    ASSERT_NE(names, nullptr);
    EXPECT_STREQ(names, "a.mat");
    EXPECT_EQ(raw, 0);
    ZVFreeString(&names);

    std::uint8_t* replaced = nullptr;
    std::uint32_t size = 0;
    ASSERT_EQ(
        ZVGetObjectBlobNamedData(container.data(), static_cast<std::uint32_t>(container.size()),
                                 "b.mat\0c.mat\0", &replaced, &size),
        base::kOk);
    const auto expected = Z3ddContainer(std::string("b.mat\0c.mat\0\0", 13));
    EXPECT_EQ(std::vector<std::uint8_t>(replaced, replaced + size), expected);
    ZVFreeBuffer(&replaced);

    // Blobs without a list, unknown data, and a container whose list is empty.
    const auto zco =
        ZcoBlob(RawBodyBytes({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{{0, 1, 2, 0}}}, {1}), 0);
    EXPECT_EQ(ZVGetObjectBlobEmbeddedData(zco.data(), static_cast<std::uint32_t>(zco.size()),
                                          nullptr, &names),
              base::kOk);
    EXPECT_EQ(names, nullptr);
    const std::uint8_t sp3d[] = {'S', 'P', '3', 'D', 0, 0, 0, 0};
    EXPECT_EQ(ZVGetObjectBlobEmbeddedData(sp3d, sizeof sp3d, nullptr, &names), base::kFail);
    const auto empty = Z3ddContainer("");
    EXPECT_EQ(ZVGetObjectBlobNamedData(empty.data(), static_cast<std::uint32_t>(empty.size()),
                                       "x\0", &replaced, &size),
              base::kFail);
    EXPECT_EQ(replaced, nullptr);
}

TEST_F(ObjectBlobModelTest, PackedChunksReplaceTheModelAnimation) {
    const std::vector<Vertex> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // Two parts: the second face is marked.
    const std::vector<Face> faces = {{{0, 1, 2, 0}}, {{0, 2, 3, 0}}};
    Model_* model = Load(ZcoBlob(RawBodyBytes(square, faces, {1, -1}), 0), "a.zco");
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->parts().size(), 2u);
    EXPECT_EQ(model->animation(), nullptr);
    const auto block = PackedAnimation();
    const TypedDataChunk animation{20, block.data(), static_cast<std::uint32_t>(block.size())};
    ASSERT_EQ(ZVApplyModelAnimation(model, &animation), base::kOk);
    AnimationStruct_TYP* held = nullptr;
    ASSERT_EQ(ZVGetModelAnimation(model, &held), base::kOk);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->refCount, 2u);
    // One table entry per part: part 0 moves with track 0, part 1 with none.
    EXPECT_EQ(model->parts()[0].animationNode, 0);
    EXPECT_EQ(model->parts()[1].animationNode, PartRecord::kNoNode);
    ZVReleaseAnimation(&held);

    const std::uint8_t bytes[] = {1, 2, 3};
    const TypedDataChunk other{300, bytes, 3};
    ASSERT_EQ(ZVApplyModelAnimation(model, &other), base::kOk);
    TypedDataChunk* entries = nullptr;
    std::uint32_t count = 0;
    ASSERT_EQ(ZVGetModelDataEntries(model, &entries, &count), base::kOk);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(entries[0].id, 300u);
    EXPECT_EQ(entries[0].size, 3u);
    ZVFreeArray(reinterpret_cast<std::uint8_t**>(&entries));

    // A block without tracks removes the animation.
    auto noTracks = block;
    std::memset(noTracks.data() + 64, 0, 4);
    const TypedDataChunk empty{20, noTracks.data(), static_cast<std::uint32_t>(noTracks.size())};
    ASSERT_EQ(ZVApplyModelAnimation(model, &empty), base::kOk);
    EXPECT_EQ(model->animation(), nullptr);
    EXPECT_EQ(model->parts()[0].animationNode, PartRecord::kNoNode);
    EXPECT_EQ(ZVApplyModelAnimation(nullptr, &empty), base::kInvalidArg);
    ZVReleaseModel(&model);
}

std::uint32_t DwordOf(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

std::uint32_t TriangleCount(Model_& model) {
    std::uint32_t count = 0;
    for (const PartRecord& part : model.parts()) {
        count += part.faceCount;
    }
    return count;
}

TEST_F(ObjectBlobModelTest, ModelsTravelInZ3ddContainersWithTheirAnimation) {
    Model_* cube = nullptr;
    ASSERT_EQ(ZVLoadModel("/usr/share/assimp/models/3DS/RotatingCube.3DS", &cube), base::kOk);
    ASSERT_NE(cube->animation(), nullptr);

    // Without names and animation: the header and the object blob alone.
    AnimationStruct_TYP* animation = nullptr;
    ZVGetModelAnimation(cube, &animation);
    ZVSetModelAnimation(cube, nullptr);
    std::uint8_t* blob = nullptr;
    std::uint32_t size = 0;
    ASSERT_EQ(ZVSaveModelToBlob(cube, nullptr, &blob, &size), base::kOk);
    std::vector<std::uint8_t> bare(blob, blob + size);
    ZVFreeBuffer(&blob);
    EXPECT_EQ(std::memcmp(bare.data(), "Z3DD", 4), 0);
    EXPECT_EQ(DwordOf(bare, 8), 0u);
    EXPECT_EQ(DwordOf(bare, 12), 0u);
    EXPECT_EQ(DwordOf(bare, 16) + 20, size);
    EXPECT_EQ(std::memcmp(bare.data() + 20, "ZOGY", 4), 0);

    ZVSetModelAnimation(cube, animation);
    ZVReleaseAnimation(&animation);
    ASSERT_EQ(ZVSaveModelToBlob(cube, "missing.mat\0", &blob, &size), base::kOk);
    std::vector<std::uint8_t> full(blob, blob + size);
    ZVFreeBuffer(&blob);
    EXPECT_EQ(DwordOf(full, 12), 13u);
    EXPECT_GT(DwordOf(full, 8), 48u);

    Model_* loaded = Load(full, "cube.z3d");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(TriangleCount(*loaded), TriangleCount(*cube));
    ASSERT_NE(loaded->animation(), nullptr);
    EXPECT_EQ(loaded->animation()->tracks.size(), cube->animation()->tracks.size());
    ZVReleaseModel(&loaded);

    // Cut inside the object blob: refused.
    full.resize(DwordOf(full, 16) / 2 + 20);
    std::memset(full.data() + 12, 0, 4);
    std::filesystem::create_directories(directory_);
    std::ofstream(directory_ / "cut.z3d", std::ios::binary)
        .write(reinterpret_cast<const char*>(full.data()),
               static_cast<std::streamsize>(full.size()));
    Model_* cut = nullptr;
    EXPECT_TRUE(base::Failed(ZVLoadModelEx((directory_ / "cut.z3d").c_str(), 0, 1, &cut)));
    EXPECT_EQ(cut, nullptr);
    ZVReleaseModel(&cube);
}

TEST_F(ObjectBlobModelTest, Zo3dContainersBringTheirMaterials) {
    Model_* cube = nullptr;
    ASSERT_EQ(ZVLoadModel("/usr/share/assimp/models/3DS/test1.3ds", &cube), base::kOk);
    std::uint8_t* geometry = nullptr;
    std::uint32_t geometrySize = 0;
    ASSERT_EQ(ZVSaveModelGeometry(cube, 12, 10, 10, 0, 0.5f, &geometry, &geometrySize), base::kOk);
    Material_* red = nullptr;
    ZVCreateMaterial(1, 0, 0, 1, &red);
    std::uint8_t* materials = nullptr;
    std::uint32_t materialsSize = 0;
    ASSERT_EQ(ZVMaterialsToBlob(&red, 1, &materials, &materialsSize, nullptr), base::kOk);

    base::ByteWriter out;
    out.Bytes("ZO3D", 4);
    out.U32(1);
    out.U32(0);  // no animation
    out.U32(materialsSize);
    out.U32(geometrySize);
    out.Bytes(materials, materialsSize);
    out.Bytes(geometry, geometrySize);
    geometry_block::GeometryAnalysis* index = nullptr;
    ASSERT_EQ(ZVParseGeometryBlob(geometry, geometrySize, &index), base::kOk);
    EXPECT_EQ(index->totalBits, geometrySize * 8ull);
    ASSERT_FALSE(index->chunks.empty());
    EXPECT_TRUE(index->chunks[0].decoded);
    ZVFreeGeometryData(&index);
    EXPECT_EQ(index, nullptr);
    EXPECT_EQ(ZVParseGeometryBlob(geometry, 11, &index), base::kFail);
    EXPECT_EQ(index, nullptr);

    Model_* loaded = Load(out.Take(), "cube.zo3");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(TriangleCount(*loaded), TriangleCount(*cube));
    ASSERT_NE(loaded->parts()[0].material, nullptr);
    EXPECT_EQ(loaded->parts()[0].material->colours.diffuse.r, 1.0f);
    EXPECT_EQ(loaded->parts()[0].material->colours.diffuse.g, 0.0f);
    ZVReleaseModel(&loaded);
    ZVFreeBlob(&geometry);
    ZVFreeArray(&materials);
    ZVReleaseMaterial(&red);
    ZVReleaseModel(&cube);
}

TEST_F(ObjectBlobModelTest, PackedBlocksWrittenFromAModelReadBackAlike) {
    Model_* cube = nullptr;
    ASSERT_EQ(ZVLoadModel("/usr/share/assimp/models/3DS/RotatingCube.3DS", &cube), base::kOk);
    AnimationStruct_TYP* animation = cube->animation();
    ASSERT_NE(animation, nullptr);
    std::uint8_t* block = nullptr;
    std::uint32_t size = 0;
    ASSERT_EQ(ZVSaveAnimationToPackedBlock(animation, cube, &block, &size), base::kOk);
    AnimationStruct_TYP* read = CreateAnimationFromPackedBlock({block, size});
    ZVFreeBuffer(&block);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->tracks.size(), animation->tracks.size());
    EXPECT_EQ(read->partTracks.size(), cube->parts().size());
    for (float time : {0.0f, 0.4f, 1.3f, 2.9f}) {
        for (std::uint32_t t = 0; t < read->tracks.size(); ++t) {
            const math::Mat4 a = EvaluateAnimationMatrix(*animation, t, nullptr, time);
            const math::Mat4 b = EvaluateAnimationMatrix(*read, t, nullptr, time);
            for (int r = 0; r < 4; ++r) {
                for (int c = 0; c < 4; ++c) {
                    EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-4f) << time << " " << r << c;
                }
            }
        }
    }
    ReleaseAnimationRef(read);
    EXPECT_EQ(ZVSaveAnimationToPackedBlock(animation, nullptr, &block, &size), base::kInvalidArg);
    ZVReleaseModel(&cube);
}

}  // namespace
