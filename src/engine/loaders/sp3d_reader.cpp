#include "engine/loaders/sp3d_reader.h"

#include <zlib.h>

#include <cstring>

#include "platform/base/byte_reader.h"
#include "platform/base/inflate_limit.h"

namespace {

constexpr char kMagic[] = "SP3D";
constexpr std::size_t kOuterHeaderSize = 18;
constexpr std::size_t kInnerHeaderSize = 28;
constexpr std::size_t kPartRecordSize = 28;
constexpr std::size_t kVertexSize = 20;
constexpr std::size_t kTriangleSize = 12;

// Inflates a raw deflate stream into exactly `size` bytes; empty when the stream is damaged,
// cut, or cannot fill the announced size.
std::optional<std::vector<std::uint8_t>> InflateRaw(std::span<const std::uint8_t> in,
                                                    std::uint32_t size) {
    if (!base::InflatedSizeIsPossible(in.size(), size)) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> out(size);
    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK) {
        return std::nullopt;
    }
    stream.next_in = const_cast<Bytef*>(in.data());
    stream.avail_in = static_cast<uInt>(in.size());
    stream.next_out = out.data();
    stream.avail_out = size;
    const int result = inflate(&stream, Z_SYNC_FLUSH);
    const bool filled = stream.avail_out == 0;
    inflateEnd(&stream);
    if ((result != Z_OK && result != Z_STREAM_END) || !filled) {
        return std::nullopt;
    }
    return out;
}

std::optional<Sp3dFile> Fail(std::string* error, const char* why) {
    if (error != nullptr) {
        *error = why;
    }
    return std::nullopt;
}

}  // namespace

bool IsSp3dData(std::span<const std::uint8_t> data) {
    return data.size() >= 4 && std::memcmp(data.data(), kMagic, 4) == 0;
}

std::optional<Sp3dFile> ParseSp3d(std::span<const std::uint8_t> data, std::string* error) {
    if (!IsSp3dData(data) || data.size() < kOuterHeaderSize) {
        return Fail(error, "not an SP3D file");
    }
    base::ByteReader outer(data);
    outer.Skip(4);
    const std::uint32_t innerSize = outer.U32();
    // A deflate stream grows its data by at most a factor of about 1032.
    if (innerSize < kInnerHeaderSize || innerSize / 1032 > data.size()) {
        return Fail(error, "an SP3D file announces an impossible size");
    }
    auto inner = InflateRaw(data.subspan(kOuterHeaderSize), innerSize);
    if (!inner) {
        return Fail(error, "an SP3D file's compressed block is damaged or cut");
    }
    base::ByteReader r(*inner);
    const auto innerMagic = r.Bytes(4);
    r.Skip(4);
    const std::uint32_t tableOffset = r.U32();
    const std::uint32_t textureCount = r.U32();
    const std::uint32_t recordCount = r.U32();
    const std::uint32_t vertexCount = r.U32();
    const std::uint32_t triangleCount = r.U32();
    if (std::memcmp(innerMagic.data(), kMagic, 4) != 0 || recordCount == 0) {
        return Fail(error, "an SP3D block has no parts");
    }
    if (tableOffset > inner->size() - kInnerHeaderSize) {
        return Fail(error, "an SP3D texture table lies past the end");
    }
    r.Seek(kInnerHeaderSize + tableOffset);

    Sp3dFile file;
    if (!r.CanRead(textureCount, 5)) {  // a name of one NUL and a length word at least
        return Fail(error, "an SP3D texture table runs past the end");
    }
    file.textures.resize(textureCount);
    for (auto& texture : file.textures) {
        texture.name = r.CString();
    }
    for (auto& texture : file.textures) {
        const std::uint32_t length = r.U32();
        const auto bytes = r.Bytes(length);
        texture.bytes.assign(bytes.begin(), bytes.end());
    }
    if (!r.ok() || !r.CanRead(recordCount, kPartRecordSize)) {
        return Fail(error, "an SP3D texture table runs past the end");
    }
    file.records.resize(recordCount);
    std::uint64_t recordVertices = 0;
    std::uint64_t recordTriangles = 0;
    for (auto& record : file.records) {
        record.texture = r.I32();
        record.red = r.F32();
        record.green = r.F32();
        record.blue = r.F32();
        record.alpha = r.F32();
        record.vertexCount = r.U32();
        record.triangleCount = r.U32();
        recordVertices += record.vertexCount;
        recordTriangles += record.triangleCount;
    }
    if (recordVertices > vertexCount || recordTriangles != triangleCount) {
        return Fail(error, "an SP3D file's parts do not add up to its counts");
    }
    if (!r.CanRead(vertexCount, kVertexSize)) {
        return Fail(error, "an SP3D vertex list runs past the end");
    }
    file.vertices.resize(vertexCount);
    for (auto& v : file.vertices) {
        v = {r.F32(), r.F32(), r.F32(), r.F32(), r.F32()};
    }
    if (!r.CanRead(triangleCount, kTriangleSize)) {
        return Fail(error, "an SP3D triangle list runs past the end");
    }
    file.indices.reserve(std::size_t{triangleCount} * 3);
    std::uint32_t firstVertex = 0;
    for (const auto& record : file.records) {
        for (std::uint32_t t = 0; t < record.triangleCount * 3; ++t) {
            const std::uint32_t index = r.U32();
            if (index >= record.vertexCount) {
                return Fail(error, "an SP3D triangle names a vertex outside its part");
            }
            file.indices.push_back(firstVertex + index);
        }
        firstVertex += record.vertexCount;
    }
    return file;
}

LoadedGeometry Sp3dGeometry(Sp3dFile file) {
    LoadedGeometry geometry;
    geometry.vertices = std::move(file.vertices);
    geometry.indices = std::move(file.indices);
    geometry.images = std::move(file.textures);
    std::uint32_t trianglesSoFar = 0;
    const Sp3dPartRecord* previous = nullptr;
    for (const Sp3dPartRecord& record : file.records) {
        const bool same = previous != nullptr && previous->texture == record.texture &&
                          previous->red == record.red && previous->green == record.green &&
                          previous->blue == record.blue && previous->alpha == record.alpha;
        if (same) {
            geometry.parts.back().triangleCount += record.triangleCount;
        } else {
            MaterialDesc desc;
            InitMaterialDesc(desc);
            desc.colours.diffuse = {record.red, record.green, record.blue, record.alpha};
            desc.colours.ambient = {0.2f, 0.2f, 0.2f, 1.0f};
            desc.colours.specular = {0.6f, 0.6f, 0.6f, 1.0f};
            desc.colours.power = 8.0f;
            const bool textured = record.texture >= 0 &&
                                  static_cast<std::size_t>(record.texture) < geometry.images.size();
            LoadedPartRecord part;
            part.firstTriangle = trianglesSoFar;
            part.triangleCount = record.triangleCount;
            part.partNumber = static_cast<std::int32_t>(geometry.parts.size());
            part.textureIndex = textured ? record.texture : -1;
            part.materialIndex = static_cast<std::int32_t>(geometry.materials.size());
            geometry.materials.push_back(desc);
            geometry.materialImages.push_back(textured ? record.texture : -1);
            geometry.parts.push_back(part);
        }
        trianglesSoFar += record.triangleCount;
        previous = &record;
    }
    return geometry;
}
