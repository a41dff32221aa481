#include "engine/loaders/build_3ds.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/geometry/parallel_jobs.h"
#include "platform/math/matrix.h"
#include "platform/math/quaternion.h"

namespace tds {
namespace {

constexpr char kAnimationName[] = "3DS-Animation";
constexpr char kDummyNodeName[] = "$$$DUMMY";
constexpr float kKeyframesPerSecond = 15.0f;
// Meshes are gathered side by side in batches of at least this many vertices and faces.
constexpr std::size_t kGatherBatch = std::size_t{1} << 16;

math::Vec3 FirstVec3(const Track& track, math::Vec3 fallback) {
    const Key* key = track.First();
    return key == nullptr ? fallback : math::Vec3{key->value.x, key->value.y, key->value.z};
}

// Rotation keys hold an angle and an axis; the node turns by minus the angle.
math::Mat4 FirstRotation(const Track& track) {
    const Key* key = track.First();
    if (key == nullptr) {
        return math::Mat4::Identity();
    }
    return math::RotationAxis({key->value.y, key->value.z, key->value.w}, -key->value.x);
}

// The scale, rotation and translation of a node at its first keys.
math::Mat4 NodeLocalMatrix(const Node& node) {
    return math::Scaling(FirstVec3(node.scale, {1, 1, 1})) * FirstRotation(node.rotation) *
           math::Translation(FirstVec3(node.position, {}));
}

// The parent of every node as a node index (-1 for a root), cycles broken.
std::vector<std::int32_t> NodeParents(const ImportRecord& record) {
    std::vector<std::int32_t> parents(record.nodes.size(), -1);
    for (std::size_t i = 0; i < record.nodes.size(); ++i) {
        const std::uint16_t parentId = record.nodes[i].parentId;
        if (parentId == kNoParent) {
            continue;
        }
        for (std::size_t j = 0; j < record.nodes.size(); ++j) {
            if (record.nodes[j].id == parentId) {
                parents[i] = static_cast<std::int32_t>(j);
                break;
            }
        }
    }
    BreakParentCycles(parents);
    return parents;
}

math::Mat4 WorldMatrix(const ImportRecord& record, const std::vector<std::int32_t>& parents,
                       std::size_t node) {
    math::Mat4 world = NodeLocalMatrix(record.nodes[node]);
    for (std::int32_t at = parents[node]; at >= 0; at = parents[at]) {
        world = world * NodeLocalMatrix(record.nodes[at]);
    }
    return world;
}

const Mesh* FindMesh(const ImportRecord& record, const std::string& name) {
    for (const Mesh& mesh : record.meshes) {
        if (mesh.name == name) {
            return &mesh;
        }
    }
    return nullptr;
}

std::int32_t FindMaterial(const ImportRecord& record, const std::string& name) {
    for (std::size_t i = 0; i < record.materials.size(); ++i) {
        if (record.materials[i].name == name) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

// The keyframe track flags give one range mode for both sides.
std::uint32_t RangeModeOf(std::uint16_t trackFlags) {
    switch (trackFlags & 0x3) {
        case 2:
            return kAnimRepeat;
        case 1:
        case 3:
            return kAnimLoop;
        default:
            return kAnimHold;
    }
}

AnimKeyArrayRef KeyArrayFromTrack(const Track& track, bool rotation, float framesPerSecond) {
    if (track.keys.empty()) {
        return nullptr;
    }
    auto array = std::make_shared<AnimKeyArrayStruct_TYP>();
    array->rotation = rotation;
    const float rate = framesPerSecond == 0.0f ? 1.0f : framesPerSecond;
    math::Quat cumulative;
    for (std::size_t i = 0; i < track.keys.size(); ++i) {
        const Key& source = track.keys[i];
        AnimKeyStruct_TYP key;
        key.time = static_cast<float>(source.frame) / rate;
        key.tension = (source.flags & 0x1) ? source.tension : 0.0f;
        key.continuity = (source.flags & 0x2) ? source.continuity : 0.0f;
        key.bias = (source.flags & 0x4) ? source.bias : 0.0f;
        if (rotation) {
            // Each key turns on from the one before it.
            const math::Quat turn = math::QuatRotationAxis(
                {source.value.y, source.value.z, source.value.w}, -source.value.x);
            cumulative = math::Normalize(i == 0 ? turn : cumulative * turn);
            key.value = {cumulative.x, cumulative.y, cumulative.z, cumulative.w};
        } else {
            key.value = {source.value.x, source.value.y, source.value.z, 0.0f};
        }
        array->keys.push_back(key);
    }
    const std::uint32_t mode = RangeModeOf(track.flags);
    array->stored = {array->keys.front().time, array->keys.back().time, mode, mode};
    array->current = array->stored;
    ComputeTangents(*array);
    return array;
}

LoadedLightRecord SpotlightRecord(const Light& light, float unitScale) {
    LoadedLightRecord record;
    record.red = light.colour.x * light.multiplier;
    record.green = light.colour.y * light.multiplier;
    record.blue = light.colour.z * light.multiplier;
    record.x = light.position.x * unitScale;
    record.y = light.position.y * unitScale;
    record.z = light.position.z * unitScale;
    return record;
}

// The transform of a texture map's coordinates, when the map moves, scales or turns them.
void MapTransform(const TextureMap& map, bool& hasTransform, TexTransformBlock& block) {
    if (map.uScale == 1.0f && map.vScale == 1.0f && map.uOffset == 0.0f && map.vOffset == 0.0f &&
        map.rotationDegrees == 0.0f) {
        return;
    }
    hasTransform = true;
    math::Mat4 offset;
    offset[2][0] = map.uOffset;
    offset[2][1] = map.vOffset;
    block.matrix = math::RotationZ(map.rotationDegrees / 180.0f * std::numbers::pi_v<float>) *
                   offset * math::Scaling({map.uScale, map.vScale, 1.0f});
}

struct Highlight {
    math::Vec3 colour;
    float power = 0;
};

// The specular colour is scaled by the strength, the exponent is 100 times the glossiness
// squared. Glossiness beyond 1 (some writers store the exponent itself) counts as 1. An exponent
// under 1 would light every pixel that faces a light, which no glossiness means: such a
// material has no highlight.
Highlight HighlightOf(const Material& material) {
    const float glossiness = std::clamp(material.shininess, 0.0f, 1.0f);
    const float strength = std::max(material.shininessStrength, 0.0f);
    Highlight highlight;
    highlight.power = glossiness * glossiness * 100.0f;
    if (highlight.power >= 1.0f) {
        highlight.colour = material.specular * strength;
    } else {
        highlight.power = 0;
    }
    return highlight;
}

// Where one mesh's share of the gathered lists lies, and its parts: one per face group, then
// one, without a material, for the faces in no group. Parts without faces are left out.
struct MeshLayout {
    struct Part {
        std::int32_t material = -1;
        const std::vector<std::uint16_t>* groupFaces = nullptr;  // null: the ungrouped faces
    };
    std::vector<Part> parts;
    std::vector<std::uint32_t> ungrouped;
    std::size_t vertexCount = 0;
    std::size_t triangleCount = 0;
    std::size_t firstVertex = 0;
    std::size_t firstTriangle = 0;
    std::size_t firstPart = 0;
};

MeshLayout LayOutMesh(const ImportRecord& record, const Mesh& mesh) {
    MeshLayout layout;
    layout.vertexCount = mesh.vertices.size();
    std::vector<bool> grouped(mesh.faces.size(), false);
    for (const FaceGroup& group : mesh.groups) {
        for (std::uint16_t f : group.faces) {
            grouped[f] = true;
        }
        if (!group.faces.empty()) {
            layout.parts.push_back({FindMaterial(record, group.material), &group.faces});
            layout.triangleCount += group.faces.size();
        }
    }
    for (std::uint32_t f = 0; f < mesh.faces.size(); ++f) {
        if (!grouped[f]) {
            layout.ungrouped.push_back(f);
        }
    }
    if (!layout.ungrouped.empty()) {
        layout.parts.push_back({-1, nullptr});
        layout.triangleCount += layout.ungrouped.size();
    }
    return layout;
}

// Writes the mesh's placed vertices, its faces and its parts where `layout` puts them.
void GatherMesh(const MeshEntry& entry, std::int32_t partNumber, const MeshLayout& layout,
                LoadedGeometry& out) {
    const Mesh& mesh = *entry.mesh;
    const auto base = static_cast<std::uint32_t>(layout.firstVertex);
    // A placement that mirrors the mesh would turn its faces inside out.
    const bool mirrored = math::Determinant(entry.placement) < 0;
    std::size_t triangle = layout.firstTriangle;
    for (std::size_t p = 0; p < layout.parts.size(); ++p) {
        const MeshLayout::Part& source = layout.parts[p];
        LoadedPartRecord& part = out.parts[layout.firstPart + p];
        part.firstTriangle = static_cast<std::uint32_t>(triangle);
        part.partNumber = partNumber;
        part.materialIndex = source.material;
        const auto addFaces = [&](const auto& faceNumbers) {
            for (std::uint32_t f : faceNumbers) {
                const Face& face = mesh.faces[f];
                std::uint32_t* corners = &out.indices[triangle * 3];
                corners[0] = base + face.a;
                corners[1] = base + (mirrored ? face.c : face.b);
                corners[2] = base + (mirrored ? face.b : face.c);
                ++triangle;
            }
        };
        if (source.groupFaces != nullptr) {
            addFaces(*source.groupFaces);
        } else {
            addFaces(layout.ungrouped);
        }
        part.triangleCount = static_cast<std::uint32_t>(triangle) - part.firstTriangle;
    }
    for (std::size_t v = 0; v < mesh.vertices.size(); ++v) {
        const math::Vec3 p = math::TransformCoord(mesh.vertices[v], entry.placement);
        const math::Vec2 uv = mesh.texCoords.empty() ? math::Vec2{} : mesh.texCoords[v];
        out.vertices[layout.firstVertex + v] = {p.x, p.y, p.z, uv.x, uv.y};
    }
}

}  // namespace

math::Mat4 NodeWorldMatrix(const ImportRecord& record, std::size_t node) {
    if (node >= record.nodes.size()) {
        return math::Mat4::Identity();
    }
    return WorldMatrix(record, NodeParents(record), node);
}

std::vector<MeshEntry> CollectMeshEntries(const ImportRecord& record, float unitScale) {
    const math::Mat4 unit = math::Scaling({unitScale, unitScale, unitScale});
    const std::vector<std::int32_t> parents = NodeParents(record);
    std::vector<MeshEntry> entries;
    for (std::size_t n = 0; n < record.nodes.size(); ++n) {
        const Node& node = record.nodes[n];
        if (node.name.find(kDummyNodeName) != std::string::npos) {
            continue;
        }
        const Mesh* mesh = FindMesh(record, node.name);
        if (mesh == nullptr) {
            continue;
        }
        MeshEntry entry;
        entry.mesh = mesh;
        entry.node = static_cast<std::int32_t>(n);
        entry.inverseLocalFrame = math::Inverse(mesh->localFrame).value_or(math::Mat4::Identity());
        entry.unitScale = unit;
        entry.pivot = node.pivot;
        math::Mat4 parentWorld;
        if (parents[n] >= 0) {
            parentWorld = WorldMatrix(record, parents, static_cast<std::size_t>(parents[n]));
        }
        entry.placement = entry.inverseLocalFrame * math::Translation(-node.pivot) *
                          NodeLocalMatrix(node) * parentWorld * unit;
        entries.push_back(entry);
    }
    // Without any node that places a mesh, every mesh keeps the coordinates it is stored in.
    // Once nodes place meshes, a mesh that none names is not part of the scene.
    if (!entries.empty()) {
        return entries;
    }
    for (const Mesh& mesh : record.meshes) {
        MeshEntry entry;
        entry.mesh = &mesh;
        entry.placement = unit;
        entry.unitScale = unit;
        entries.push_back(entry);
    }
    return entries;
}

MaterialDesc Convert3dsMaterial(const Material& material) {
    MaterialDesc desc;
    InitMaterialDesc(desc);
    math::Vec3 diffuse = material.diffuse;
    math::Vec3 ambient = material.hasAmbient ? material.ambient : material.diffuse;
    float opacity =
        material.transparency >= 0 ? 1.0f - material.transparency : -material.transparency;
    if (opacity < 0.1f) {
        opacity = 0.1f;
    } else if (opacity > 0.9f) {
        opacity = 1.0f;
    }
    if (!material.hasAmbient) {
        ambient *= 0.3f;
        diffuse *= 0.7f;
    }
    desc.colours.diffuse = {diffuse.x, diffuse.y, diffuse.z, opacity};
    desc.colours.ambient = {ambient.x, ambient.y, ambient.z, 1.0f};
    const Highlight highlight = HighlightOf(material);
    desc.colours.specular = {highlight.colour.x, highlight.colour.y, highlight.colour.z, 1.0f};
    desc.colours.power = highlight.power;
    if (material.selfIlluminated && material.selfIllumination != 0.0f) {
        const math::Vec3 emissive = diffuse * material.selfIllumination;
        desc.colours.emissive = {emissive.x, emissive.y, emissive.z, 1.0f};
    }
    desc.twoSided = material.twoSided;  // drawn from both sides
    desc.transparent = opacity < 1.0f;
    desc.transparency = 1.0f - opacity;
    desc.name = material.name;
    if (!material.texture.name.empty()) {
        desc.baseTextureName = material.texture.name;
        MapTransform(material.texture, desc.hasBaseTransform, desc.baseTransform);
    }
    if (!material.reflection.name.empty()) {
        desc.reflectionMapName = material.reflection.name;
        MapTransform(material.reflection, desc.hasReflectionTransform, desc.reflectionTransform);
    }
    if (!material.bump.name.empty()) {
        desc.bumpSourceName = material.bump.name;
        MapTransform(material.bump, desc.hasBumpTransform, desc.bumpTransform);
    }
    const float amounts = material.texture.amount + material.reflection.amount;
    desc.reflectionStrength = amounts == 0.0f ? 0.5f : material.reflection.amount / amounts;
    // A texture that is also the opacity map gives the opacity through its alpha.
    desc.alphaTest =
        !material.texture.name.empty() && material.texture.name == material.opacity.name;
    desc.keepColourUnderTexture = material.texture.amount <= 0.5f;
    return desc;
}

AnimationStruct_TYP* Create3dsAnimation(const ImportRecord& record,
                                        const std::vector<MeshEntry>& entries,
                                        const std::vector<std::uint32_t>& partTracks) {
    bool anyKey = false;
    std::uint32_t firstFrame = 0;
    std::uint32_t lastFrame = 0;
    for (const Node& node : record.nodes) {
        for (const Track* track : {&node.position, &node.rotation, &node.scale}) {
            for (const Key& key : track->keys) {
                firstFrame = anyKey ? std::min(firstFrame, key.frame) : key.frame;
                lastFrame = anyKey ? std::max(lastFrame, key.frame) : key.frame;
                anyKey = true;
            }
        }
    }
    if (!anyKey) {
        return nullptr;
    }
    AnimationStruct_TYP* animation = CreateAnimation();
    animation->framesPerSecond = kKeyframesPerSecond;
    AnimClipStruct_TYP clip;
    clip.name = kAnimationName;
    clip.start = static_cast<float>(firstFrame) / kKeyframesPerSecond;
    clip.end = static_cast<float>(lastFrame) / kKeyframesPerSecond;
    clip.uninterpreted = 1;
    clip.trackCount = static_cast<std::uint32_t>(record.nodes.size());
    animation->clips.push_back(clip);

    const std::vector<std::int32_t> parents = NodeParents(record);
    for (std::size_t n = 0; n < record.nodes.size(); ++n) {
        const Node& node = record.nodes[n];
        AnimTrackStruct_TYP track;
        for (const MeshEntry& entry : entries) {
            if (entry.node == static_cast<std::int32_t>(n)) {
                const math::Mat4 inverse =
                    math::Inverse(entry.placement).value_or(math::Mat4::Identity());
                track.pre = inverse * entry.inverseLocalFrame;
                track.post = entry.unitScale;
                track.pivot = entry.pivot;
                break;
            }
        }
        track.parent = parents[n];
        track.position = KeyArrayFromTrack(node.position, false, animation->framesPerSecond);
        track.rotation = KeyArrayFromTrack(node.rotation, true, animation->framesPerSecond);
        track.scale = KeyArrayFromTrack(node.scale, false, animation->framesPerSecond);
        animation->tracks.push_back(std::move(track));
    }
    SettleFrozenTracks(*animation);
    animation->partTracks = partTracks;
    return animation;
}

base::HResult Build3dsGeometry(const ImportRecord& record, LoadedGeometry& out,
                               std::string* error) {
    out = LoadedGeometry{};
    const float unitScale = record.masterScale * kInchesToMetres;
    const std::vector<MeshEntry> entries = CollectMeshEntries(record, unitScale);
    bool keyframed = false;
    for (const MeshEntry& entry : entries) {
        keyframed = keyframed || entry.node >= 0;
    }

    for (const Material& material : record.materials) {
        out.materials.push_back(Convert3dsMaterial(material));
    }

    // The meshes are gathered side by side: each one's parts, faces and vertices are first
    // counted, then written into their own places of the gathered lists.
    std::vector<MeshLayout> layouts(entries.size());
    const auto meshWeight = [&](std::size_t m) {
        return entries[m].mesh->vertices.size() + entries[m].mesh->faces.size();
    };
    RunJobsInBatches(entries.size(), meshWeight, kGatherBatch,
                     [&](std::size_t m) { layouts[m] = LayOutMesh(record, *entries[m].mesh); });
    std::size_t vertexTotal = 0;
    std::size_t triangleTotal = 0;
    std::size_t partTotal = 0;
    for (MeshLayout& layout : layouts) {
        layout.firstVertex = vertexTotal;
        layout.firstTriangle = triangleTotal;
        layout.firstPart = partTotal;
        vertexTotal += layout.vertexCount;
        triangleTotal += layout.triangleCount;
        partTotal += layout.parts.size();
    }
    ResizeFaultedIn(out.vertices, vertexTotal);
    ResizeFaultedIn(out.indices, triangleTotal * 3);
    out.parts.resize(partTotal);
    std::vector<std::uint32_t> partTracks(partTotal, kNoTrack);
    RunJobsInBatches(entries.size(), meshWeight, kGatherBatch, [&](std::size_t m) {
        const MeshEntry& entry = entries[m];
        const std::uint32_t track =
            keyframed && entry.node >= 0 ? static_cast<std::uint32_t>(entry.node) : kNoTrack;
        GatherMesh(entry, static_cast<std::int32_t>(m), layouts[m], out);
        std::fill_n(partTracks.begin() + static_cast<std::ptrdiff_t>(layouts[m].firstPart),
                    layouts[m].parts.size(), track);
    });
    if (out.vertices.empty() || out.indices.empty() || out.parts.empty()) {
        if (error != nullptr) {
            *error = "the file gives no triangle";
        }
        out = LoadedGeometry{};
        return base::kFail;
    }

    for (const Light& light : record.lights) {
        if (!light.off && light.isSpotlight) {
            out.lights.push_back(SpotlightRecord(light, unitScale));
        }
    }
    if (keyframed) {
        out.animation = Create3dsAnimation(record, entries, partTracks);
    }
    return base::kOk;
}

}  // namespace tds
