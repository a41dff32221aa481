// SP3D files assembled by hand from the format's tables.

#include <gtest/gtest.h>

#include <zlib.h>

#include "engine/loaders/sp3d_reader.h"
#include "platform/base/byte_writer.h"

namespace {

struct Record {
    std::int32_t texture;
    float red;
    std::vector<std::uint32_t> triangles;  // indices from the record's first vertex
    std::uint32_t vertices = 3;
};

std::vector<std::uint8_t> RawDeflate(const std::vector<std::uint8_t>& in) {
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::vector<std::uint8_t> out(deflateBound(&stream, in.size()));
    stream.next_in = const_cast<Bytef*>(in.data());
    stream.avail_in = static_cast<uInt>(in.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// The file: one texture "A.PNG" of four bytes, the records, three vertices per record.
std::vector<std::uint8_t> Sp3d(const std::vector<Record>& records, std::int32_t sizeChange = 0) {
    base::ByteWriter inner;
    std::uint32_t vertices = 0, triangles = 0;
    for (const auto& r : records) {
        vertices += r.vertices;
        triangles += static_cast<std::uint32_t>(r.triangles.size() / 3);
    }
    inner.Bytes("SP3D", 4);
    inner.U32(0);
    inner.U32(0);  // the texture table follows the header at once
    inner.U32(1);
    inner.U32(static_cast<std::uint32_t>(records.size()));
    inner.U32(vertices);
    inner.U32(triangles);
    inner.CString("A.PNG");
    inner.U32(4);
    inner.Bytes("\x89PNG", 4);
    for (const auto& r : records) {
        inner.I32(r.texture);
        inner.F32(r.red);
        inner.F32(0.5f);
        inner.F32(0.25f);
        inner.F32(1.0f);
        inner.U32(r.vertices);
        inner.U32(static_cast<std::uint32_t>(r.triangles.size() / 3));
    }
    for (std::uint32_t v = 0; v < vertices; ++v) {
        for (float f : {static_cast<float>(v), 0.0f, 1.0f, 0.5f, 0.5f}) {
            inner.F32(f);
        }
    }
    for (const auto& r : records) {
        for (std::uint32_t i : r.triangles) {
            inner.U32(i);
        }
    }
    const auto body = inner.Take();
    base::ByteWriter outer;
    outer.Bytes("SP3D", 4);
    outer.U32(static_cast<std::uint32_t>(static_cast<std::int64_t>(body.size()) + sizeChange));
    outer.Zeros(10);
    outer.Bytes(RawDeflate(body));
    return outer.Take();
}

TEST(Sp3dReader, RecordsOfOneTextureAndColourShareAPart) {
    const std::vector<Record> records = {
        {0, 1.0f, {0, 1, 2}}, {0, 1.0f, {2, 1, 0}}, {-1, 0.0f, {0, 2, 1}}, {0, 1.0f, {1, 2, 0}}};
    std::string error;
    auto file = ParseSp3d(Sp3d(records), &error);
    ASSERT_TRUE(file) << error;
    ASSERT_EQ(file->textures.size(), 1u);
    EXPECT_EQ(file->textures[0].name, "A.PNG");
    EXPECT_EQ(file->textures[0].bytes.size(), 4u);
    // Indices count from each record's first vertex.
    EXPECT_EQ(file->indices[3], 5u);
    EXPECT_EQ(file->indices[6], 6u);

    const LoadedGeometry geometry = Sp3dGeometry(std::move(*file));
    ASSERT_EQ(geometry.parts.size(), 3u);
    EXPECT_EQ(geometry.parts[0].triangleCount, 2u);
    EXPECT_EQ(geometry.parts[1].firstTriangle, 2u);
    EXPECT_EQ(geometry.parts[1].textureIndex, -1);
    EXPECT_EQ(geometry.materialImages, (std::vector<std::int32_t>{0, -1, 0}));
    EXPECT_EQ(geometry.materials[0].colours.diffuse.r, 1.0f);
    EXPECT_EQ(geometry.materials[0].colours.power, 8.0f);
    EXPECT_EQ(geometry.parts[2].partNumber, 2);
}

TEST(Sp3dReader, DamagedFilesFail) {
    const std::vector<Record> good = {{0, 1.0f, {0, 1, 2}}};
    auto cut = Sp3d(good);
    cut.resize(cut.size() - 6);
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"an announced size too small", Sp3d(good, -3)},
        {"an announced size too large", Sp3d(good, 40)},
        {"a cut stream", cut},
        {"an index outside its part", Sp3d({{0, 1.0f, {0, 1, 3}}})},
        {"no part records", Sp3d({})},
        {"another magic", {'S', 'P', '3', 'E', 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(ParseSp3d(c.bytes, &error));
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
