#include "engine/loaders/import_3ds.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/geometry/parallel_jobs.h"
#include "platform/base/byte_reader.h"

namespace tds {
namespace {

// Meshes are read side by side in batches of at least this many bytes.
constexpr std::size_t kMeshReadBatch = std::size_t{1} << 20;

enum ChunkId : std::uint16_t {
    kColourFloat = 0x0010,
    kColourBytes = 0x0011,
    kColourBytesGamma = 0x0012,
    kColourFloatGamma = 0x0013,
    kPercentInt = 0x0030,
    kPercentFloat = 0x0031,
    kMasterScale = 0x0100,
    kNamedObject = 0x4000,
    kObjectNoShadows = 0x4012,
    kTriangleMesh = 0x4100,
    kVertexList = 0x4110,
    kFaceList = 0x4120,
    kFaceMaterial = 0x4130,
    kTexCoordList = 0x4140,
    kSmoothingGroups = 0x4150,
    kLocalFrame = 0x4160,
    kLight = 0x4600,
    kSpotlight = 0x4610,
    kLightOff = 0x4620,
    kLightMultiplier = 0x465B,
    kMaterialName = 0xA000,
    kAmbient = 0xA010,
    kDiffuse = 0xA020,
    kSpecular = 0xA030,
    kShininess = 0xA040,
    kShininessStrength = 0xA041,
    kTransparency = 0xA050,
    kSelfIlluminated = 0xA080,
    kTwoSided = 0xA081,
    kSelfIllumination = 0xA084,
    kTextureMap = 0xA200,
    kOpacityMap = 0xA210,
    kReflectionMap = 0xA220,
    kBumpMap = 0xA230,
    kMapName = 0xA300,
    kMapTiling = 0xA351,
    kMapUScale = 0xA354,
    kMapVScale = 0xA356,
    kMapUOffset = 0xA358,
    kMapVOffset = 0xA35A,
    kMapRotation = 0xA35C,
    kMaterialBlock = 0xAFFF,
    kObjectNode = 0xB002,
    kSpotlightNode = 0xB007,
    kNodeHeader = 0xB010,
    kInstanceName = 0xB011,
    kPivot = 0xB013,
    kPositionTrack = 0xB020,
    kRotationTrack = 0xB021,
    kScaleTrack = 0xB022,
    kColourTrack = 0xB025,
    kNodeId = 0xB030,
};

constexpr std::size_t kChunkHeaderSize = 6;
constexpr std::uint32_t kMaxTrackKeys = 65535;

// One chunk: its id and a reader over its body (the bytes after the header).
struct Chunk {
    std::uint16_t id = 0;
    base::ByteReader body;
};

// Walks the chunks of one level. A chunk whose end passes the level's end stops the walk, and
// so does a length under the header's own size (such a chunk would never move the walk on).
class ChunkWalk {
  public:
    explicit ChunkWalk(base::ByteReader level) : level_(level) {}

    std::optional<Chunk> Next() {
        if (level_.remaining() < kChunkHeaderSize) {
            return std::nullopt;
        }
        const std::uint16_t id = level_.U16();
        const std::uint32_t length = level_.U32();
        if (length < kChunkHeaderSize || length - kChunkHeaderSize > level_.remaining()) {
            return std::nullopt;
        }
        return Chunk{id, level_.Sub(length - kChunkHeaderSize)};
    }

  private:
    base::ByteReader level_;
};

// A triangle mesh found in the file, read once the walk of the file is done.
struct PendingMesh {
    base::ByteReader body;
    std::string name;
    bool castsNoShadows = false;
};

// The parse fails as a whole on data that names what is not there.
struct ParseState {
    ImportRecord& record;
    std::string error;
    std::vector<PendingMesh> meshes;  // in the order of the file
    bool Damaged(std::string why) {
        if (error.empty()) {
            error = std::move(why);
        }
        return false;
    }
};

math::Vec3 ReadVec3(base::ByteReader& r) {
    const float x = r.F32();
    const float y = r.F32();
    const float z = r.F32();
    return {x, y, z};
}

// A name that ends at its NUL; nullopt when it is not terminated. The format's own writers keep
// names to 10 (objects), 16 (materials) or 12 (maps) characters, other writers do not, and a
// longer name is read as it stands.
std::optional<std::string> ReadName(base::ByteReader& r) {
    std::string name = r.CString();
    if (!r.ok()) {
        return std::nullopt;
    }
    return name;
}

// A colour from the first colour sub-chunk of a material colour chunk.
void ReadColour(base::ByteReader body, math::Vec3& colour) {
    ChunkWalk walk(body);
    while (auto chunk = walk.Next()) {
        auto& r = chunk->body;
        switch (chunk->id) {
            case kColourFloat:
            case kColourFloatGamma: {
                const math::Vec3 value = ReadVec3(r);
                if (r.ok()) {
                    colour = value;
                    return;
                }
                break;
            }
            case kColourBytes:
            case kColourBytesGamma: {
                const float red = r.U8() / 255.0f;
                const float green = r.U8() / 255.0f;
                const float blue = r.U8() / 255.0f;
                if (r.ok()) {
                    colour = {red, green, blue};
                    return;
                }
                break;
            }
            default:
                break;
        }
    }
}

// The fraction of a percentage chunk: i16 hundredths, or an f32 fraction as other writers store
// it. False, with `value` kept, for another chunk or one cut short.
bool ReadPercentValue(Chunk chunk, float& value) {
    auto& r = chunk.body;
    if (chunk.id == kPercentInt) {
        const std::int16_t percent = r.I16();
        if (r.ok()) {
            value = percent * 0.01f;
            return true;
        }
    } else if (chunk.id == kPercentFloat) {
        const float fraction = r.F32();
        if (r.ok() && std::isfinite(fraction)) {
            value = fraction;
            return true;
        }
    }
    return false;
}

// A fraction from the first percentage sub-chunk that can be read.
void ReadPercent(base::ByteReader body, float& value) {
    ChunkWalk walk(body);
    while (auto chunk = walk.Next()) {
        if (ReadPercentValue(*chunk, value)) {
            return;
        }
    }
}

void ReadFloatInto(base::ByteReader r, float& value) {
    const float read = r.F32();
    if (r.ok()) {
        value = read;
    }
}

void ReadU16Into(base::ByteReader r, std::uint16_t& value) {
    const std::uint16_t read = r.U16();
    if (r.ok()) {
        value = read;
    }
}

void ReadTextureMap(base::ByteReader body, TextureMap& map) {
    ChunkWalk walk(body);
    while (auto chunk = walk.Next()) {
        auto& r = chunk->body;
        switch (chunk->id) {
            case kMapName:
                if (auto name = ReadName(r)) {
                    map.name = *name;
                }
                break;
            case kPercentInt:
            case kPercentFloat:
                ReadPercentValue(*chunk, map.amount);
                break;
            case kMapTiling:
                ReadU16Into(r, map.tiling);
                break;
            case kMapUScale:
                ReadFloatInto(r, map.uScale);
                break;
            case kMapVScale:
                ReadFloatInto(r, map.vScale);
                break;
            case kMapUOffset:
                ReadFloatInto(r, map.uOffset);
                break;
            case kMapVOffset:
                ReadFloatInto(r, map.vOffset);
                break;
            case kMapRotation:
                ReadFloatInto(r, map.rotationDegrees);
                break;
            default:
                break;
        }
    }
}

void ReadMaterial(base::ByteReader body, ImportRecord& record) {
    Material material;
    ChunkWalk walk(body);
    while (auto chunk = walk.Next()) {
        auto& r = chunk->body;
        switch (chunk->id) {
            case kMaterialName:
                if (auto name = ReadName(r)) {
                    material.name = *name;
                }
                break;
            case kAmbient:
                material.hasAmbient = true;
                ReadColour(r, material.ambient);
                break;
            case kDiffuse:
                material.diffuseAlpha = 1.0f;
                ReadColour(r, material.diffuse);
                break;
            case kSpecular:
                material.specularAlpha = 1.0f;
                ReadColour(r, material.specular);
                break;
            case kShininess:
                ReadPercent(r, material.shininess);
                break;
            case kShininessStrength:
                ReadPercent(r, material.shininessStrength);
                break;
            case kTransparency:
                ReadPercent(r, material.transparency);
                break;
            case kSelfIllumination:
                ReadPercent(r, material.selfIllumination);
                break;
            case kSelfIlluminated:
                material.selfIlluminated = true;
                break;
            case kTwoSided:
                material.twoSided = true;
                break;
            case kTextureMap:
                ReadTextureMap(r, material.texture);
                break;
            case kOpacityMap:
                ReadTextureMap(r, material.opacity);
                break;
            case kReflectionMap:
                ReadTextureMap(r, material.reflection);
                break;
            case kBumpMap:
                ReadTextureMap(r, material.bump);
                break;
            default:
                break;
        }
    }
    record.materials.push_back(std::move(material));
}

bool ReadFaces(base::ByteReader r, Mesh& mesh, ParseState& state) {
    const std::uint16_t count = r.U16();
    if (!r.CanRead(count, 8)) {
        return state.Damaged("a face list runs past its chunk");
    }
    mesh.faces.resize(count);
    for (Face& face : mesh.faces) {
        face.a = r.U16();
        face.b = r.U16();
        face.c = r.U16();
        face.flags = r.U16();
    }
    ChunkWalk walk(r.Sub(r.remaining()));
    while (auto chunk = walk.Next()) {
        auto& body = chunk->body;
        if (chunk->id == kFaceMaterial) {
            auto name = ReadName(body);
            const std::uint16_t groupSize = body.U16();
            if (!name || !body.CanRead(groupSize, 2)) {
                continue;  // a cut group is dropped
            }
            // Other writers list faces they did not store (lines and points of their own
            // meshes); those entries are left out, the group keeps the faces that exist.
            FaceGroup group{*name, {}};
            group.faces.reserve(groupSize);
            for (std::uint16_t i = 0; i < groupSize; ++i) {
                const std::uint16_t face = body.U16();
                if (face < count) {
                    group.faces.push_back(face);
                }
            }
            mesh.groups.push_back(std::move(group));
        } else if (chunk->id == kSmoothingGroups && body.CanRead(count, 4)) {
            mesh.smoothingGroups.resize(count);
            for (auto& groups : mesh.smoothingGroups) {
                groups = body.U32();
            }
        }
    }
    return true;
}

bool IsFinite(math::Vec3 p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// A face cannot be drawn with a corner at infinity. A vertex that no face uses may be, as some
// writers leave them; it is moved onto a used vertex so that it does not spoil the bounds.
bool SettleUnboundedVertices(Mesh& mesh, ParseState& state) {
    std::vector<bool> used(mesh.vertices.size(), false);
    for (const Face& face : mesh.faces) {
        for (std::uint16_t corner : {face.a, face.b, face.c}) {
            if (!IsFinite(mesh.vertices[corner])) {
                return state.Damaged("a face has a corner at infinity or not a number");
            }
            used[corner] = true;
        }
    }
    if (mesh.faces.empty()) {
        return true;
    }
    const math::Vec3 anchor = mesh.vertices[mesh.faces.front().a];
    for (std::size_t v = 0; v < mesh.vertices.size(); ++v) {
        if (!used[v] && !IsFinite(mesh.vertices[v])) {
            mesh.vertices[v] = anchor;
        }
    }
    return true;
}

bool ReadTriangleMesh(base::ByteReader body, Mesh& mesh, ParseState& state) {
    ChunkWalk walk(body);
    while (auto chunk = walk.Next()) {
        auto& r = chunk->body;
        switch (chunk->id) {
            case kVertexList: {
                const std::uint16_t count = r.U16();
                if (!r.CanRead(count, 12)) {
                    return state.Damaged("a vertex list runs past its chunk");
                }
                mesh.vertices.resize(count);
                for (auto& vertex : mesh.vertices) {
                    vertex = ReadVec3(r);
                }
                break;
            }
            case kFaceList:
                if (!ReadFaces(r, mesh, state)) {
                    return false;
                }
                break;
            case kTexCoordList: {
                const std::uint16_t count = r.U16();
                const bool fits =
                    count != 0 && (mesh.vertices.empty() || count == mesh.vertices.size());
                if (!fits || !r.CanRead(count, 8)) {
                    break;
                }
                mesh.texCoords.resize(count);
                for (auto& uv : mesh.texCoords) {
                    const float u = r.F32();
                    const float v = r.F32();
                    uv = {u, 1.0f - v};
                }
                break;
            }
            case kLocalFrame:
                if (r.CanRead(48)) {
                    math::Mat4 frame;
                    for (int row = 0; row < 4; ++row) {
                        const math::Vec3 axis = ReadVec3(r);
                        frame[row][0] = axis.x;
                        frame[row][1] = axis.y;
                        frame[row][2] = axis.z;
                    }
                    mesh.localFrame = frame;
                }
                break;
            default:
                break;
        }
    }
    // The texture coordinates may have come before the vertices.
    if (!mesh.texCoords.empty() && mesh.texCoords.size() != mesh.vertices.size()) {
        mesh.texCoords.clear();
    }
    for (const Face& face : mesh.faces) {
        const std::size_t n = mesh.vertices.size();
        if (face.a >= n || face.b >= n || face.c >= n) {
            return state.Damaged("a face names a vertex that does not exist");
        }
    }
    return SettleUnboundedVertices(mesh, state);
}

void ReadLight(base::ByteReader r, std::string name, ImportRecord& record) {
    Light light;
    light.name = std::move(name);
    light.position = ReadVec3(r);
    if (!r.ok()) {
        return;
    }
    ChunkWalk walk(r.Sub(r.remaining()));
    while (auto chunk = walk.Next()) {
        auto& body = chunk->body;
        switch (chunk->id) {
            case kColourFloat: {
                const math::Vec3 colour = ReadVec3(body);
                if (body.ok()) {
                    light.colour = {colour.x, colour.y, colour.z, 1.0f};
                }
                break;
            }
            case kSpotlight: {
                const math::Vec3 target = ReadVec3(body);
                if (body.ok()) {
                    light.isSpotlight = true;
                    light.spotTarget = target;
                }
                break;
            }
            case kLightOff:
                light.off = true;
                break;
            case kLightMultiplier:
                ReadFloatInto(body, light.multiplier);
                break;
            default:
                break;
        }
    }
    record.lights.push_back(std::move(light));
}

bool ReadNamedObject(base::ByteReader r, ParseState& state) {
    auto name = ReadName(r);
    if (!name) {
        return true;  // an unterminated name skips the object
    }
    bool castsNoShadows = false;
    ChunkWalk walk(r.Sub(r.remaining()));
    while (auto chunk = walk.Next()) {
        switch (chunk->id) {
            case kObjectNoShadows:
                castsNoShadows = true;
                break;
            case kTriangleMesh:
                state.meshes.push_back({chunk->body, *name, castsNoShadows});
                break;
            case kLight:
                ReadLight(chunk->body, *name, state.record);
                break;
            default:
                break;
        }
    }
    return true;
}

// Reads the meshes side by side, each on its own, and keeps those with vertices and faces in
// the order of the file. The first damaged mesh in that order fails the parse, as a walk that
// read them one by one would stop there.
bool ReadPendingMeshes(ParseState& state) {
    struct Read {
        Mesh mesh;
        bool intact = false;
        std::string error;
    };
    std::vector<Read> read(state.meshes.size());
    RunJobsInBatches(
        state.meshes.size(), [&](std::size_t m) { return state.meshes[m].body.remaining(); },
        kMeshReadBatch,
        [&](std::size_t m) {
            ParseState own{state.record, {}, {}};
            read[m].mesh.name = state.meshes[m].name;
            read[m].intact = ReadTriangleMesh(state.meshes[m].body, read[m].mesh, own);
            read[m].error = std::move(own.error);
        });
    for (std::size_t m = 0; m < read.size(); ++m) {
        if (!read[m].intact) {
            return state.Damaged(std::move(read[m].error));
        }
        Mesh& mesh = read[m].mesh;
        if (mesh.vertices.empty() || mesh.faces.empty()) {
            continue;
        }
        mesh.castsNoShadows = state.meshes[m].castsNoShadows;
        state.record.meshes.push_back(std::move(mesh));
    }
    return true;
}

bool ReadEditor(base::ByteReader body, ParseState& state) {
    ChunkWalk walk(body);
    while (auto chunk = walk.Next()) {
        switch (chunk->id) {
            case kMasterScale:
                ReadFloatInto(chunk->body, state.record.masterScale);
                break;
            case kMaterialBlock:
                ReadMaterial(chunk->body, state.record);
                break;
            case kNamedObject:
                if (!ReadNamedObject(chunk->body, state)) {
                    return false;
                }
                break;
            default:
                break;
        }
    }
    return true;
}

// A key track: {u16 flags, two unused u32, u32 key count}, then per key {u32 frame, u16 flags,
// the spline values the flags announce, the value}. A cut track keeps the keys read so far.
void ReadTrack(base::ByteReader r, Track& track, std::size_t valueFloats) {
    track.flags = r.U16();
    r.Skip(8);
    const std::uint32_t count = r.U32();
    if (!r.ok() || count > kMaxTrackKeys || !r.CanRead(count, 6 + 4 * valueFloats)) {
        return;
    }
    track.keys.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        Key key;
        key.frame = r.U32();
        const std::uint16_t flags = r.U16();
        key.flags = static_cast<std::uint8_t>(flags & 0x7);
        if (flags & 0x1) {
            key.tension = r.F32();
        }
        if (flags & 0x2) {
            key.continuity = r.F32();
        }
        if (flags & 0x4) {
            key.bias = r.F32();
        }
        if (flags & 0x8) {
            r.F32();  // ease to
        }
        if (flags & 0x10) {
            r.F32();  // ease from
        }
        float value[4] = {};
        for (std::size_t k = 0; k < valueFloats; ++k) {
            value[k] = r.F32();
        }
        if (!r.ok()) {
            return;
        }
        key.value = {value[0], value[1], value[2], value[3]};
        if (valueFloats == 4 && value[1] == 0 && value[2] == 0 && value[3] == 0) {
            key.value.w = 1.0f;  // a rotation about no axis turns about z
        }
        track.keys.push_back(key);
    }
}

void ReadNodeHeader(base::ByteReader r, std::string& name, std::uint16_t& parentId) {
    auto read = ReadName(r);
    if (!read) {
        return;
    }
    name = *read;
    r.U16();
    r.U16();
    const std::uint16_t parent = r.U16();
    if (r.ok()) {
        parentId = parent;
    }
}

void ReadObjectNode(base::ByteReader body, ImportRecord& record) {
    Node node;
    node.id = static_cast<std::uint16_t>(record.nodes.size());
    ChunkWalk walk(body);
    while (auto chunk = walk.Next()) {
        auto& r = chunk->body;
        switch (chunk->id) {
            case kNodeHeader:
                ReadNodeHeader(r, node.name, node.parentId);
                break;
            case kInstanceName:
                if (auto name = ReadName(r)) {
                    node.instanceName = *name;
                }
                break;
            case kPivot: {
                const math::Vec3 pivot = ReadVec3(r);
                if (r.ok()) {
                    node.pivot = pivot;
                }
                break;
            }
            case kPositionTrack:
                ReadTrack(r, node.position, 3);
                break;
            case kRotationTrack:
                ReadTrack(r, node.rotation, 4);
                break;
            case kScaleTrack:
                ReadTrack(r, node.scale, 3);
                break;
            case kNodeId:
                ReadU16Into(r, node.id);
                break;
            default:
                break;
        }
    }
    record.nodes.push_back(std::move(node));
}

void ReadSpotlightNode(base::ByteReader body, ImportRecord& record) {
    SpotlightNode node;
    node.id = static_cast<std::uint16_t>(record.spotlightNodes.size());
    ChunkWalk walk(body);
    while (auto chunk = walk.Next()) {
        auto& r = chunk->body;
        Track track;
        switch (chunk->id) {
            case kNodeHeader:
                ReadNodeHeader(r, node.name, node.parentId);
                break;
            case kPositionTrack:
                ReadTrack(r, track, 3);
                if (const Key* first = track.First()) {
                    node.position = {first->value.x, first->value.y, first->value.z};
                }
                break;
            case kColourTrack:
                ReadTrack(r, track, 3);
                if (const Key* first = track.First()) {
                    node.colour = {first->value.x, first->value.y, first->value.z, 1.0f};
                }
                break;
            case kNodeId:
                ReadU16Into(r, node.id);
                break;
            default:
                break;
        }
    }
    record.spotlightNodes.push_back(std::move(node));
}

void ReadKeyframer(base::ByteReader body, ImportRecord& record) {
    ChunkWalk walk(body);
    while (auto chunk = walk.Next()) {
        if (chunk->id == kObjectNode) {
            ReadObjectNode(chunk->body, record);
        } else if (chunk->id == kSpotlightNode) {
            ReadSpotlightNode(chunk->body, record);
        }
    }
}

bool ReadLevel(base::ByteReader level, ParseState& state, bool insideMain) {
    ChunkWalk walk(level);
    while (auto chunk = walk.Next()) {
        switch (chunk->id) {
            case kChunkMain:
            case kChunkMainAlternative:
                if (!insideMain && !ReadLevel(chunk->body, state, true)) {
                    return false;
                }
                break;
            case kChunkEditor:
                if (!ReadEditor(chunk->body, state)) {
                    return false;
                }
                break;
            case kChunkKeyframer:
                ReadKeyframer(chunk->body, state.record);
                break;
            default:
                break;
        }
    }
    return true;
}

}  // namespace

const Key* Track::First() const {
    auto lowest = std::min_element(keys.begin(), keys.end(),
                                   [](const Key& a, const Key& b) { return a.frame < b.frame; });
    return lowest == keys.end() ? nullptr : &*lowest;
}

bool Is3dsChunkData(std::span<const std::uint8_t> data) {
    base::ByteReader r(data);
    const std::uint16_t id = r.U16();
    const std::uint32_t length = r.U32();
    return r.ok() && (id == kChunkMain || id == kChunkMainAlternative) && length <= data.size();
}

bool Parse3dsData(std::span<const std::uint8_t> data, ImportRecord& record, std::string* error) {
    record = ImportRecord{};
    ParseState state{record, {}, {}};
    const bool intact = ReadLevel(base::ByteReader(data), state, false) && ReadPendingMeshes(state);
    if (!intact || record.meshes.empty()) {
        if (error != nullptr) {
            *error = intact ? "the file holds no mesh" : state.error;
        }
        record = ImportRecord{};
        return false;
    }
    return true;
}

}  // namespace tds
