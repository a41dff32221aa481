#include "engine/loaders/raw_body.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

#include "platform/base/byte_reader.h"

namespace {

constexpr std::size_t kHeaderSize = 64;
constexpr std::size_t kLightSize = 32;
constexpr std::size_t kMaterialSize = 64;
constexpr std::size_t kNameSize = 256;
constexpr std::size_t kPartSize = 40;
constexpr std::size_t kTripleSize = 12;
constexpr std::size_t kNormalSize = 12;
constexpr std::uint32_t kNarrowLimit = 65534;
constexpr std::uint32_t kSplitEveryCorner = 0xFFFF;
// Vertices whose flags hold both follow the hard edges when they are copied.
constexpr std::uint16_t kFollowEdgesMask = 0x7E00;
constexpr std::uint16_t kFollowEdgesBit = 0x10;

template <typename T>
std::optional<T> Fail(std::string* error, const char* why) {
    if (error != nullptr) {
        *error = why;
    }
    return std::nullopt;
}

RawMaterial ReadMaterial(base::ByteReader& in) {
    RawMaterial m;
    for (float& c : m.colour) {
        c = in.F32();
    }
    for (float& c : m.specular) {
        c = in.F32();
    }
    m.opacity = in.F32();
    m.ambientFactor = in.F32();
    m.diffuseFactor = in.F32();
    m.specularFactor = in.F32();
    m.sharpness = in.F32();
    m.textureIndex = in.U32();
    m.flags = in.U32();
    in.Skip(12);
    return m;
}

RawFace ReadFace(base::ByteReader& in, bool wide) {
    RawFace f;
    in.Skip(4);
    const auto index = [&] { return wide ? in.U32() : std::uint32_t{in.U16()}; };
    for (std::uint32_t& c : f.corners) {
        c = index();
    }
    for (std::uint32_t& n : f.neighbours) {
        n = index();
    }
    f.flags = in.U16();
    f.normal = index();
    f.material = in.U16();
    f.texture = in.U16();
    return f;
}

// Faces that name their own material and texture get a material of that texture: the
// material's own record when the texture is its own, else one copy per distinct pair.
void SpecialiseMaterials(RawBody& body) {
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> copies;  // (texture, mat)
    for (const RawFace& face : body.faces) {
        if ((face.flags & raw_face::kOwnMaterial) == 0) {
            continue;
        }
        const std::uint32_t texture = face.texture < body.nameCount ? face.texture : 0;
        const std::uint32_t material = face.material;
        if (material < body.materials.size() && body.materials[material].textureIndex != texture) {
            copies.emplace(std::make_pair(texture, material), 0);
        }
    }
    for (auto& [pair, index] : copies) {
        index = static_cast<std::uint32_t>(body.materials.size());
        RawMaterial copy = body.materials[pair.second];
        copy.textureIndex = pair.first;
        body.materials.push_back(copy);
    }
    for (RawFace& face : body.faces) {
        if ((face.flags & raw_face::kOwnMaterial) == 0 || face.material >= body.materials.size()) {
            continue;
        }
        const std::uint32_t texture = face.texture < body.nameCount ? face.texture : 0;
        const auto copy = copies.find({texture, face.material});
        if (copy != copies.end()) {
            face.material = static_cast<std::uint16_t>(copy->second);
        }
        RawMaterial& material = body.materials[face.material];
        material.flags |= raw_material::kTextured;
        if (face.flags & raw_face::kOwnMaterialBit1) {
            material.flags |= raw_material::kAlphaTest;
        }
    }
}

// A four-corner face with two equal neighbouring corners becomes a triangle: the repeated
// corner goes, and the later corners, neighbours and edge bits move down one place.
void DropRepeatedCorner(RawFace& face) {
    if (face.CornerCount() != 4) {
        return;
    }
    std::uint32_t drop = 4;
    for (std::uint32_t k = 1; k < 4 && drop == 4; ++k) {
        if (face.corners[k] == face.corners[k - 1]) {
            drop = k;
        }
    }
    if (drop == 4 && face.corners[3] == face.corners[0]) {
        drop = 3;
    }
    if (drop == 4) {
        return;
    }
    std::uint16_t edges = 0;
    for (std::uint32_t k = 0, to = 0; k < 4; ++k) {
        if (k == drop) {
            continue;
        }
        face.corners[to] = face.corners[k];
        face.neighbours[to] = face.neighbours[k];
        if (face.HardEdge(k)) {
            edges |= static_cast<std::uint16_t>(raw_face::kFirstHardEdge << to);
        }
        ++to;
    }
    constexpr std::uint16_t kAllEdges = raw_face::kFirstHardEdge * 0xF;
    face.flags =
        static_cast<std::uint16_t>((face.flags & ~kAllEdges & ~raw_face::kFourCorners) | edges);
}

struct CornerRef {
    std::uint32_t face;
    std::uint32_t corner;
};

// Which output vertex each face corner gets (indexed face * 4 + corner), and how many output
// vertices there are; output vertices come group by group in vertex order.
std::uint32_t AssignVertexGroups(const RawBody& body, bool noSplit,
                                 std::vector<std::uint32_t>& cornerVertex,
                                 std::vector<std::uint32_t>& groupSource) {
    std::vector<std::vector<CornerRef>> users(body.vertices.size());
    for (std::uint32_t f = 0; f < body.faces.size(); ++f) {
        for (std::uint32_t k = 0; k < body.faces[f].CornerCount(); ++k) {
            users[body.faces[f].corners[k]].push_back({f, k});
        }
    }
    cornerVertex.assign(body.faces.size() * 4, 0);
    std::uint32_t next = 0;
    for (std::uint32_t v = 0; v < body.vertices.size(); ++v) {
        const RawVertex& vertex = body.vertices[v];
        const std::vector<CornerRef>& pairs = users[v];
        const auto assign = [&](const CornerRef& ref, std::uint32_t group) {
            cornerVertex[ref.face * 4 + ref.corner] = group;
        };
        const bool followEdges = (vertex.flags & kFollowEdgesMask) == kFollowEdgesMask &&
                                 (vertex.flags & kFollowEdgesBit) != 0;
        if (noSplit || pairs.empty() || (!followEdges && vertex.split != kSplitEveryCorner)) {
            for (const CornerRef& ref : pairs) {
                assign(ref, next);
            }
            groupSource.push_back(v);
            ++next;
            continue;
        }
        if (!followEdges) {
            for (const CornerRef& ref : pairs) {
                assign(ref, next++);
                groupSource.push_back(v);
            }
            continue;
        }
        std::vector<bool> done(pairs.size(), false);
        const auto joinFace = [&](std::uint32_t face, bool all) {
            for (std::size_t i = 0; i < pairs.size(); ++i) {
                if (!done[i] && pairs[i].face == face) {
                    done[i] = true;
                    assign(pairs[i], next);
                    if (!all) {
                        return;
                    }
                }
            }
        };
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            if (done[i]) {
                continue;
            }
            const RawFace& face = body.faces[pairs[i].face];
            const std::uint32_t k = pairs[i].corner;
            const std::uint32_t p = k == 0 ? face.CornerCount() - 1 : k - 1;
            const bool softK = !face.HardEdge(k);
            const bool softP = !face.HardEdge(p);
            const std::uint32_t acrossK = face.neighbours[k];
            const std::uint32_t acrossP = face.neighbours[p];
            if (softK && softP) {
                const RawFace& other = body.faces[acrossK];
                bool meets = false;
                for (std::uint32_t e = 0; e < other.CornerCount(); ++e) {
                    meets = meets || (!other.HardEdge(e) && other.neighbours[e] == acrossP);
                }
                if (meets) {
                    joinFace(acrossK, true);
                    joinFace(acrossP, true);
                }
            } else if (softK != softP) {
                joinFace(softK ? acrossK : acrossP, false);
            }
            if (!done[i]) {
                done[i] = true;
                assign(pairs[i], next);
            }
            groupSource.push_back(v);
            ++next;
        }
    }
    return next;
}

math::Vec3 Position(const RawVertex& v) {
    return {v.x, v.y, v.z};
}

}  // namespace

std::optional<RawBody> ParseRawBody(std::span<const std::uint8_t> bytes, bool withNames,
                                    std::string* error) {
    base::ByteReader in(bytes);
    if (!in.CanRead(kHeaderSize)) {
        return Fail<RawBody>(error, "raw body header cut short");
    }
    const std::uint32_t lightCount = in.U32();
    const std::uint32_t materialCount = in.U32();
    const std::uint32_t nameCount = in.U32();
    const std::uint32_t partCount = in.U32();
    const std::uint32_t tripleCount = in.U32();
    const std::uint32_t normalCount = in.U32();
    const std::uint32_t vertexCount = in.U32();
    const std::uint32_t faceCount = in.U32();
    in.Skip(kHeaderSize - 32);
    const bool wideVertices = vertexCount > kNarrowLimit;
    const bool wideFaces = wideVertices || faceCount > kNarrowLimit;

    RawBody body;
    body.nameCount = nameCount;
    if (!in.CanRead(lightCount, kLightSize)) {
        return Fail<RawBody>(error, "light records run past the body");
    }
    for (std::uint32_t i = 0; i < lightCount; ++i) {
        LoadedLightRecord& light = body.lights.emplace_back();
        for (float* value : {&light.red, &light.green, &light.blue, &light.x, &light.y, &light.z,
                             &light.extra[0], &light.extra[1]}) {
            *value = in.F32();
        }
    }
    if (!in.CanRead(materialCount, kMaterialSize)) {
        return Fail<RawBody>(error, "material records run past the body");
    }
    for (std::uint32_t i = 0; i < materialCount; ++i) {
        body.materials.push_back(ReadMaterial(in));
    }
    if (withNames) {
        if (!in.CanRead(nameCount, kNameSize)) {
            return Fail<RawBody>(error, "name table runs past the body");
        }
        for (std::uint32_t i = 0; i < nameCount; ++i) {
            base::ByteReader entry = in.Sub(kNameSize);
            const std::uint8_t length = entry.U8();
            std::string name = entry.FixedString(length);
            body.names.push_back(std::move(name));
        }
    }
    if (!in.CanRead(partCount, kPartSize)) {
        return Fail<RawBody>(error, "part records run past the body");
    }
    for (std::uint32_t i = 0; i < partCount; ++i) {
        base::ByteReader record = in.Sub(kPartSize);
        record.Skip(28);
        RawPartRecord& part = body.parts.emplace_back();
        part.vertexCount = record.U32();
        part.faceCount = record.I32();
    }
    if (!in.CanRead(tripleCount, kTripleSize) || !in.Skip(std::size_t{tripleCount} * kTripleSize)) {
        return Fail<RawBody>(error, "triple table runs past the body");
    }
    if (!in.CanRead(normalCount, kNormalSize)) {
        return Fail<RawBody>(error, "normal table runs past the body");
    }
    for (std::uint32_t i = 0; i < normalCount; ++i) {
        const float x = in.F32();
        const float y = in.F32();
        body.normals.push_back({x, y, in.F32()});
    }
    if (!in.CanRead(vertexCount, wideVertices ? 26 : 24)) {
        return Fail<RawBody>(error, "vertices run past the body");
    }
    for (std::uint32_t i = 0; i < vertexCount; ++i) {
        RawVertex& v = body.vertices.emplace_back();
        for (float* value : {&v.x, &v.y, &v.z, &v.u, &v.v}) {
            *value = in.F32();
        }
        v.split = wideVertices ? (in.U32() == 0xFFFFFFFFu ? kSplitEveryCorner : 0) : in.U16();
        v.flags = in.U16();
    }
    if (!in.CanRead(faceCount, wideFaces ? 46 : 28)) {
        return Fail<RawBody>(error, "faces run past the body");
    }
    for (std::uint32_t i = 0; i < faceCount; ++i) {
        body.faces.push_back(ReadFace(in, wideFaces));
    }
    return body;
}

std::optional<RawGeometry> BuildRawGeometry(RawBody body, const RawBuildSettings& settings,
                                            std::string* error) {
    const std::uint32_t faceCount = static_cast<std::uint32_t>(body.faces.size());
    for (const RawFace& face : body.faces) {
        for (std::uint32_t k = 0; k < face.CornerCount(); ++k) {
            if (face.corners[k] >= body.vertices.size()) {
                return Fail<RawGeometry>(error, "a face names a vertex that the body lacks");
            }
        }
        if (face.material >= body.materials.size()) {
            return Fail<RawGeometry>(error, "a face names a material that the body lacks");
        }
    }
    if (!body.fromCompact) {
        SpecialiseMaterials(body);
    }
    for (RawFace& face : body.faces) {
        DropRepeatedCorner(face);
        if (face.normal >= body.normals.size()) {
            face.normal = 0;
        }
        for (std::uint32_t& neighbour : face.neighbours) {
            if (neighbour >= faceCount) {
                neighbour = static_cast<std::uint32_t>(&face - body.faces.data());
            }
        }
    }

    std::vector<std::uint32_t> cornerVertex;
    std::vector<std::uint32_t> groupSource;
    AssignVertexGroups(body, settings.modelFlags != 0, cornerVertex, groupSource);

    // Source part and mark of each face, from the part records' face counts.
    struct FaceKey {
        std::uint8_t mark;
        std::uint32_t sourcePart;
        std::uint16_t material;
        std::uint32_t face;
    };
    std::vector<FaceKey> order;
    order.reserve(faceCount);
    const auto partFaces = [&](std::size_t i) -> std::uint64_t {
        const std::int64_t count = body.parts[i].faceCount;
        return static_cast<std::uint64_t>(count < 0 ? -count : count);
    };
    std::uint32_t part = 0;
    std::uint64_t partEnd = body.parts.empty() ? faceCount : partFaces(0);
    for (std::uint32_t f = 0; f < faceCount; ++f) {
        // Faces past every record count as one more part.
        while (part < body.parts.size() && f >= partEnd) {
            if (++part < body.parts.size()) {
                partEnd += partFaces(part);
            }
        }
        const bool marked = part < body.parts.size() && body.parts[part].faceCount < 0;
        order.push_back({static_cast<std::uint8_t>(marked ? 1 : 0),
                         settings.perSourcePart ? part : 0u, body.faces[f].material, f});
    }
    std::stable_sort(order.begin(), order.end(), [](const FaceKey& a, const FaceKey& b) {
        return std::tie(a.mark, a.sourcePart, a.material) <
               std::tie(b.mark, b.sourcePart, b.material);
    });

    RawGeometry out;
    LoadedGeometry& geometry = out.geometry;
    std::vector<std::uint32_t> outputIndex(groupSource.size(), UINT32_MAX);
    const auto emit = [&](std::uint32_t group) {
        if (outputIndex[group] == UINT32_MAX) {
            outputIndex[group] = static_cast<std::uint32_t>(geometry.vertices.size());
            const RawVertex& v = body.vertices[groupSource[group]];
            geometry.vertices.push_back({v.x, v.y, v.z, v.u, v.v});
        }
        geometry.indices.push_back(outputIndex[group]);
    };
    const auto sameRun = [](const FaceKey& a, const FaceKey& b) {
        return a.mark == b.mark && a.sourcePart == b.sourcePart && a.material == b.material;
    };
    for (std::size_t i = 0; i < order.size();) {
        std::size_t end = i;
        while (end < order.size() && sameRun(order[i], order[end])) {
            ++end;
        }
        LoadedPartRecord record;
        record.firstTriangle = static_cast<std::uint32_t>(geometry.TriangleCount());
        for (std::size_t j = i; j < end; ++j) {
            const RawFace& face = body.faces[order[j].face];
            const std::uint32_t* corners = &cornerVertex[order[j].face * 4];
            std::array<std::array<std::uint32_t, 3>, 2> triangles{{{0, 1, 2}, {0, 2, 3}}};
            for (std::uint32_t t = 0; t + 2 < face.CornerCount(); ++t) {
                const auto& [k0, k1, k2] = triangles[t];
                // Equal vertices of the body, not of the output: a vertex split at every corner
                // gives each corner its own copy, which would keep a triangle folded flat.
                if (face.corners[k0] == face.corners[k1] || face.corners[k1] == face.corners[k2] ||
                    face.corners[k0] == face.corners[k2]) {
                    continue;
                }
                std::array<std::uint32_t, 3> c{corners[k0], corners[k1], corners[k2]};
                if (!body.fromCompact && !body.normals.empty()) {
                    const math::Vec3 a = Position(body.vertices[groupSource[c[0]]]);
                    const math::Vec3 b = Position(body.vertices[groupSource[c[1]]]);
                    const math::Vec3 d = Position(body.vertices[groupSource[c[2]]]);
                    if (math::Dot(math::Cross(b - a, d - a), body.normals[face.normal]) < 0) {
                        std::swap(c[1], c[2]);
                    }
                }
                for (std::uint32_t group : c) {
                    emit(group);
                }
            }
        }
        record.triangleCount =
            static_cast<std::uint32_t>(geometry.TriangleCount()) - record.firstTriangle;
        record.partNumber = static_cast<std::int32_t>(
            settings.perSourcePart ? order[i].sourcePart : geometry.parts.size());
        record.materialIndex = order[i].material;
        const RawMaterial& material = body.materials[order[i].material];
        if ((material.flags & raw_material::kTextured) && material.textureIndex < body.nameCount) {
            record.textureIndex = static_cast<std::int32_t>(material.textureIndex);
        }
        record.mark = order[i].mark;
        if (record.triangleCount > 0) {
            geometry.parts.push_back(record);
        }
        i = end;
    }
    geometry.lights = std::move(body.lights);
    out.materials = std::move(body.materials);
    return out;
}
