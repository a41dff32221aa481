#include "engine/loaders/compact_mesh.h"

#include <cstring>

#include "engine/core/fpu_control.h"
#include "platform/base/byte_reader.h"

namespace {

constexpr char kCompactTag[] = "K4V1";
constexpr std::size_t kCompactHeaderSize = 40;
constexpr std::uint32_t kCompactVersion = 1;
constexpr std::size_t kLightRecordSize = 15;
constexpr std::size_t kMaterialRecordSize = 20;

// Bits of a code word.
namespace code {
inline constexpr std::uint16_t kFaceFlagByte = 0x1;
inline constexpr std::uint16_t kFirstDelta = 0x2;  // X, Y, Z, U, V at 0x2 << i
inline constexpr std::uint16_t kAnyDelta = 0x3E;
inline constexpr std::uint16_t kAttribute = 0x40;
inline constexpr std::uint16_t kNoFace = 0x80;
inline constexpr std::uint16_t kOtherOrder = 0x100;
inline constexpr std::uint16_t kWideOffsets = 0x200;
inline constexpr std::uint16_t kOffsetA = 0x400;
inline constexpr std::uint16_t kOffsetB = 0x800;
inline constexpr std::uint16_t kOffsetC = 0x1000;
inline constexpr std::uint16_t kEdgeBit13 = 0x2000;
inline constexpr std::uint16_t kEdgeBit14 = 0x4000;
inline constexpr std::uint16_t kEdgeBit15 = 0x8000;
// A word with both of these is an escape: the code is the next word.
inline constexpr std::uint16_t kEscape = kNoFace | kOffsetA;
}  // namespace code

// Bits of a face-flag byte.
namespace face_byte {
inline constexpr std::uint8_t kFourCorners = 0x1;
inline constexpr std::uint8_t kOffsetD = 0x2;
inline constexpr std::uint8_t kEdge = 0x4;
inline constexpr std::uint8_t kCarried = 0x8;
}  // namespace face_byte

// Flags of a decoded compact face.
namespace compact_face {
inline constexpr std::uint32_t kFourCorners = 0x1;
inline constexpr std::uint32_t kEdge0 = 0x2;
inline constexpr std::uint32_t kEdge1 = 0x4;
inline constexpr std::uint32_t kEdge2 = 0x8;
inline constexpr std::uint32_t kEdge3 = 0x10;
inline constexpr std::uint32_t kCarried = 0x20;
}  // namespace compact_face

struct CompactFace {
    std::uint32_t flags = 0;
    std::uint32_t material = 0;
    std::int64_t corners[4]{};
};

struct CompactPart {
    std::vector<RawVertex> vertices;
    std::vector<CompactFace> faces;
};

struct Range {
    float min = 0, max = 0;
    float Decode(std::uint16_t sum) const {
        return static_cast<float>(static_cast<std::int16_t>(sum)) * ((max - min) / 32767.0f) + min;
    }
};

template <typename T>
std::optional<T> Fail(std::string* error, const char* why) {
    if (error != nullptr) {
        *error = why;
    }
    return std::nullopt;
}

std::size_t IdentifierLength(std::span<const std::uint8_t> body, int copies) {
    std::size_t at = 0;
    for (int i = 0; i < copies; ++i) {
        if (body.size() - at >= sizeof kBodyIdentifier &&
            std::memcmp(body.data() + at, kBodyIdentifier, sizeof kBodyIdentifier) == 0) {
            at += sizeof kBodyIdentifier;
        }
    }
    return at;
}

// One encoded part's code stream; false when a code reads past the data or a corner falls
// outside the part's vertices.
bool DecodeCodes(base::ByteReader& in, std::uint16_t codeCount, const Range ranges[5],
                 bool noEdgeFlags, CompactPart& part) {
    std::uint16_t sums[5] = {0, 0, 0, 0, 0};
    std::uint32_t attribute = 0;
    for (std::uint32_t i = 0; i < codeCount; ++i) {
        std::uint16_t word = in.U16();
        if ((word & code::kEscape) == code::kEscape) {
            word = in.U16();
        }
        const std::uint8_t faceByte = (word & code::kFaceFlagByte) ? in.U8() : 0;
        for (int axis = 0; axis < 5; ++axis) {
            if (word & (code::kFirstDelta << axis)) {
                sums[axis] = static_cast<std::uint16_t>(sums[axis] + in.U16());
            }
        }
        if (word & code::kAttribute) {
            attribute = in.U16();
        }
        const auto offset = [&]() -> std::uint32_t {
            return (word & code::kWideOffsets) ? in.U16() : in.U8();
        };
        const std::uint32_t a = (word & code::kOffsetA) ? offset() : 0;
        const std::uint32_t b = (word & code::kOffsetB) ? offset() : 1;
        const std::uint32_t c = (word & code::kOffsetC) ? offset() : 2;
        const bool four = (faceByte & face_byte::kFourCorners) != 0;
        const std::uint32_t d = four && (faceByte & face_byte::kOffsetD) ? offset() : 3;
        if (!in.ok()) {
            return false;
        }
        if (word & code::kAnyDelta) {
            RawVertex& v = part.vertices.emplace_back();
            float* coordinates[5] = {&v.x, &v.y, &v.z, &v.u, &v.v};
            for (int axis = 0; axis < 5; ++axis) {
                *coordinates[axis] = ranges[axis].Decode(sums[axis]);
            }
        }
        if (word & code::kNoFace) {
            continue;
        }
        const std::int64_t n = static_cast<std::int64_t>(part.vertices.size()) - 1;
        CompactFace face;
        face.material = attribute;
        face.corners[0] = n - a;
        const bool bit14 = (word & code::kEdgeBit14) != 0;
        const bool bit15 = (word & code::kEdgeBit15) != 0;
        std::uint32_t edges = 0;
        if ((word & code::kOtherOrder) == 0) {
            if (!four) {
                face.corners[1] = n - c;
                face.corners[2] = n - b;
                face.corners[3] = n - b;
                edges |= (bit14 ? compact_face::kEdge2 : 0) | (bit15 ? compact_face::kEdge1 : 0);
            } else {
                face.flags |= compact_face::kFourCorners;
                face.corners[1] = n - d;
                face.corners[2] = n - c;
                face.corners[3] = n - b;
                edges |= (bit14 ? compact_face::kEdge3 : 0) | (bit15 ? compact_face::kEdge2 : 0) |
                         ((faceByte & face_byte::kEdge) ? compact_face::kEdge1 : 0);
            }
        } else {
            face.corners[1] = n - b;
            face.corners[2] = n - c;
            edges |= (bit14 ? compact_face::kEdge1 : 0) | (bit15 ? compact_face::kEdge2 : 0);
            if (!four) {
                face.corners[3] = n - c;
            } else {
                face.flags |= compact_face::kFourCorners;
                face.corners[3] = n - d;
                edges |= (faceByte & face_byte::kEdge) ? compact_face::kEdge3 : 0;
            }
        }
        if (faceByte & face_byte::kCarried) {
            face.flags |= compact_face::kCarried;
        }
        if (word & code::kEdgeBit13) {
            edges |= compact_face::kEdge0;
        }
        if (!noEdgeFlags) {
            face.flags |= edges;
        }
        for (std::int64_t corner : face.corners) {
            if (corner < 0 || corner > n) {
                return false;
            }
        }
        part.faces.push_back(face);
    }
    return true;
}

bool DecodeEncodedPart(base::ByteReader& in, bool noEdgeFlags, CompactPart& part) {
    Range ranges[5];
    float minimum[3], maximum[3];
    for (float& value : minimum) {
        value = in.F32();
    }
    for (float& value : maximum) {
        value = in.F32();
    }
    for (int axis = 0; axis < 3; ++axis) {
        ranges[axis] = {minimum[axis], maximum[axis]};
    }
    for (int axis = 3; axis < 5; ++axis) {
        const float low = in.F32();
        ranges[axis] = {low, in.F32()};
    }
    in.Skip(4);  // vertex and face counts: replaced by what the codes emit
    const std::uint16_t codeCount = in.U16();
    return in.ok() && DecodeCodes(in, codeCount, ranges, noEdgeFlags, part);
}

bool DecodeInstance(base::ByteReader& in, const std::vector<CompactPart>& earlier,
                    CompactPart& part) {
    math::Mat4 transform = math::Mat4::Identity();
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 3; ++column) {
            transform.m[row][column] = in.F32();
        }
    }
    const std::uint16_t source = in.U16();
    if (!in.ok() || source >= earlier.size()) {
        return false;
    }
    part = earlier[source];
    for (RawVertex& v : part.vertices) {
        const math::Vec3 p{v.x, v.y, v.z};
        v.x = p.x * transform.m[0][0] + p.y * transform.m[1][0] + p.z * transform.m[2][0] +
              transform.m[3][0];
        v.y = p.x * transform.m[0][1] + p.y * transform.m[1][1] + p.z * transform.m[2][1] +
              transform.m[3][1];
        v.z = p.x * transform.m[0][2] + p.y * transform.m[1][2] + p.z * transform.m[2][2] +
              transform.m[3][2];
    }
    return true;
}

// The raw face of a compact face, its corners moved by the part's first vertex.
RawFace ToRawFace(const CompactFace& face, std::uint32_t firstVertex, const RawMaterial& material) {
    RawFace raw;
    for (int k = 0; k < 4; ++k) {
        raw.corners[k] = static_cast<std::uint32_t>(face.corners[k]) + firstVertex;
    }
    raw.material = static_cast<std::uint16_t>(face.material);
    raw.texture = static_cast<std::uint16_t>(material.textureIndex);
    std::uint32_t flags = face.flags & compact_face::kFourCorners;
    const std::uint32_t edges[4] = {compact_face::kEdge0, compact_face::kEdge1,
                                    compact_face::kEdge2, compact_face::kEdge3};
    for (std::uint32_t k = 0; k < 4; ++k) {
        if (face.flags & edges[k]) {
            flags |= raw_face::kFirstHardEdge << k;
        }
    }
    if (face.flags & compact_face::kCarried) {
        flags |= 0x200;
    }
    if (material.flags & raw_material::kTextured) {
        flags |= raw_face::kOwnMaterial;
    }
    if (material.opacity != 0.0f) {
        flags |= 0x8;
    }
    if (material.flags & raw_material::kAlphaTest) {
        flags |= raw_face::kOwnMaterialBit1;
    }
    if (material.flags & raw_material::kSecondSlot) {
        flags |= 0x400;
    }
    raw.flags = static_cast<std::uint16_t>(flags);
    return raw;
}

}  // namespace

bool IsCompactBody(std::span<const std::uint8_t> body) {
    const std::size_t at = IdentifierLength(body, 2);
    return body.size() - at >= 4 && std::memcmp(body.data() + at, kCompactTag, 4) == 0;
}

std::optional<CompactObject> DecodeCompactBody(std::span<const std::uint8_t> blob,
                                               std::size_t bodyOffset, bool noEdgeFlags,
                                               std::string* error) {
    // The dequantised values must not depend on the caller's floating-point modes.
    const FpuControlGuard fpu;
    if (bodyOffset > blob.size()) {
        return Fail<CompactObject>(error, "compact body lies outside the blob");
    }
    const std::size_t start = bodyOffset + IdentifierLength(blob.subspan(bodyOffset), 2);
    base::ByteReader in(blob);
    in.Seek(start);
    if (!in.CanRead(kCompactHeaderSize) || std::memcmp(blob.data() + start, kCompactTag, 4) != 0) {
        return Fail<CompactObject>(error, "not a compact body");
    }
    base::ByteReader header = in.Sub(kCompactHeaderSize);
    header.Skip(8);
    if (header.U32() != kCompactVersion) {
        return Fail<CompactObject>(error, "unknown compact body version");
    }
    header.Skip(8);
    const std::uint32_t meshOffset = header.U32();
    header.Skip(4);
    const std::uint32_t listOffset = header.U32();
    const std::uint32_t listLength = header.U32();

    CompactObject object;
    object.body.fromCompact = true;
    // The entry list stops at its length or at the first entry that would run past the blob.
    base::ByteReader list(blob);
    if (list.Seek(listOffset)) {
        const std::size_t end =
            std::min<std::size_t>(blob.size(), listOffset + std::size_t{listLength});
        while (list.position() + 8 <= end) {
            const std::uint32_t id = list.U32();
            const std::uint32_t size = list.U32();
            const std::size_t at = list.position();
            if (!list.Skip(size)) {
                break;
            }
            object.entries.push_back({id, static_cast<std::uint32_t>(at), size});
        }
    }

    base::ByteReader mesh(blob);
    if (!mesh.Seek(start + std::size_t{meshOffset}) || !mesh.CanRead(50)) {
        return Fail<CompactObject>(error, "compact mesh header lies outside the blob");
    }
    const float box[6] = {mesh.F32(), mesh.F32(), mesh.F32(), mesh.F32(), mesh.F32(), mesh.F32()};
    object.boundsMin = {box[0], box[1], box[2]};
    object.boundsMax = {box[3], box[4], box[5]};
    object.settings.value = mesh.F32();
    const std::uint8_t settingFlags = mesh.U8();
    for (int i = 0; i < 3; ++i) {
        object.settings.bytes[i] = (settingFlags >> (i + 1)) & 1;
    }
    mesh.Skip(1 + 8);
    const std::uint16_t nameLength = mesh.U16();
    const std::uint16_t materialNamesLength = mesh.U16();
    const std::uint16_t lightCount = mesh.U16();
    const std::uint16_t materialCount = mesh.U16();
    const std::uint16_t materialNameCount = mesh.U16();
    const std::uint16_t partCount = mesh.U16();

    base::ByteReader name = mesh.Sub(nameLength);
    object.name = name.FixedString(nameLength);
    base::ByteReader names = mesh.Sub(materialNamesLength);
    for (std::uint16_t i = 0; i < materialNameCount; ++i) {
        object.body.names.push_back(names.CString());
    }
    object.body.nameCount = materialNameCount;
    if (!mesh.ok() || !names.ok()) {
        return Fail<CompactObject>(error, "compact names run past their lists");
    }
    if (!mesh.CanRead(lightCount, kLightRecordSize)) {
        return Fail<CompactObject>(error, "compact light records run past the blob");
    }
    for (std::uint16_t i = 0; i < lightCount; ++i) {
        LoadedLightRecord& light = object.body.lights.emplace_back();
        light.red = mesh.U8() / 255.0f;
        light.green = mesh.U8() / 255.0f;
        light.blue = mesh.U8() / 255.0f;
        light.x = mesh.F32();
        light.y = mesh.F32();
        light.z = mesh.F32();
    }
    if (!mesh.CanRead(materialCount, kMaterialRecordSize)) {
        return Fail<CompactObject>(error, "compact material records run past the blob");
    }
    for (std::uint16_t i = 0; i < materialCount; ++i) {
        RawMaterial& m = object.body.materials.emplace_back();
        for (float& c : m.colour) {
            c = mesh.U8() / 255.0f;
        }
        for (float& c : m.specular) {
            c = mesh.U8() / 255.0f;
        }
        m.opacity = mesh.U16() * (1.0f / 65536.0f);
        for (float* value : {&m.ambientFactor, &m.diffuseFactor, &m.specularFactor, &m.sharpness}) {
            *value = mesh.U16() / 256.0f;
        }
        m.textureIndex = mesh.U16();
        mesh.Skip(1);
        m.flags = mesh.U8() & 0x3Fu;
    }

    std::vector<CompactPart> parts;
    for (std::uint16_t i = 0; i < partCount; ++i) {
        const std::uint8_t kind = mesh.U8();
        CompactPart part;
        const bool decoded = (kind & 1) ? DecodeInstance(mesh, parts, part)
                                        : DecodeEncodedPart(mesh, noEdgeFlags, part);
        if (!decoded || !mesh.ok()) {
            return Fail<CompactObject>(error, "a compact part is cut short or damaged");
        }
        parts.push_back(std::move(part));
    }
    if (parts.empty()) {
        return Fail<CompactObject>(error, "compact body without parts");
    }

    RawBody& body = object.body;
    for (const CompactPart& part : parts) {
        const auto firstVertex = static_cast<std::uint32_t>(body.vertices.size());
        for (const CompactFace& face : part.faces) {
            if (face.material >= body.materials.size()) {
                return Fail<CompactObject>(error, "a compact face names a missing material");
            }
            body.faces.push_back(ToRawFace(face, firstVertex, body.materials[face.material]));
        }
        body.vertices.insert(body.vertices.end(), part.vertices.begin(), part.vertices.end());
        body.parts.push_back({static_cast<std::uint32_t>(part.vertices.size()),
                              static_cast<std::int32_t>(part.faces.size())});
    }
    return object;
}
