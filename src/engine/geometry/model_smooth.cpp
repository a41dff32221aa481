// Rebuilding a model's geometry: smoothing by crease angle, merging placed objects into one
// model, and carrying templates onto the parts' materials.

#include <cmath>
#include <cstring>

#include "engine/geometry/material_template.h"
#include "engine/geometry/mirror_planes.h"
#include "engine/geometry/model.h"
#include "engine/geometry/model_rebuild.h"
#include "engine/geometry/object.h"
#include "engine/loaders/animation.h"
#include "engine/resources/material.h"
#include "platform/math/matrix.h"
#include "platform/math/plane.h"
#include "platform/mesh/crease.h"

namespace {

constexpr float kLargestCrease = 2.0943952f;  // 2 pi / 3
constexpr float kDefaultCrease = 0.5235988f;  // pi / 6

ModelVertex VertexAt(std::span<const std::uint8_t> bytes, std::size_t v, std::size_t stride) {
    ModelVertex out;
    if (v * stride + sizeof out <= bytes.size()) {
        std::memcpy(static_cast<void*>(&out), bytes.data() + v * stride, sizeof out);
    }
    return out;
}

// The parts' faces of one chunk, appended to `geometry` in part order with the vertices of the
// chunk (through `transform` when given).
void AppendChunkGeometry(const APXMesh_& chunk, std::uint32_t chunkIndex,
                         std::span<const PartRecord> parts, std::span<const std::uint32_t> which,
                         const math::Mat4* transform, GeometryArrays& geometry,
                         std::vector<PartRecord>& outParts) {
    const auto& buffer = chunk.currentVertexBuffer();
    if (chunk.mesh() == nullptr || buffer == nullptr) {
        return;
    }
    const auto bytes = buffer->Bytes();
    const std::uint32_t vertexBase = static_cast<std::uint32_t>(geometry.positions.size());
    for (std::uint32_t v = 0; v < chunk.mesh()->VertexCount(); ++v) {
        ModelVertex vertex = VertexAt(bytes, v, chunk.vertexSize());
        if (transform != nullptr) {
            vertex.position = math::TransformCoord(vertex.position, *transform);
        }
        geometry.positions.push_back({vertex.position, vertex.tex0});
    }
    const auto indices = chunk.mesh()->Indices();
    for (std::uint32_t p : which) {
        const PartRecord& source = parts[p];
        if (source.chunkIndex != chunkIndex) {
            continue;
        }
        PartRecord part = source;
        part.chunkIndex = 0;
        part.firstFace = static_cast<std::uint32_t>(geometry.FaceCount());
        for (std::uint32_t f = 0; f < source.faceCount; ++f) {
            const std::size_t face = std::size_t{source.firstFace} + f;
            if (face * 3 + 2 >= indices.size()) {
                break;
            }
            for (int k = 0; k < 3; ++k) {
                geometry.indices.push_back(vertexBase +
                                           indices[face * 3 + static_cast<std::size_t>(k)]);
            }
        }
        part.faceCount = static_cast<std::uint32_t>(geometry.FaceCount()) - part.firstFace;
        outParts.push_back(part);
    }
}

std::vector<ModelVertex> ReadLineVertices(Model_& model) {
    std::vector<ModelVertex> lines;
    DeviceSpecificModelData_* data = model.MainData();
    const APXMesh_* first = data != nullptr ? data->Chunk(0) : nullptr;
    if (first == nullptr || first->baseLineBuffer() == nullptr) {
        return lines;
    }
    const auto bytes = first->baseLineBuffer()->Bytes();
    for (std::uint32_t v = 0; v < model.lineVertexCount(); ++v) {
        lines.push_back(VertexAt(bytes, v, first->vertexSize()));
    }
    return lines;
}

// What a rebuild of the geometry keeps from the model.
struct KeptSettings {
    std::vector<Model_::DataEntry> dataEntries;
    std::vector<ExtraRecord> extraRecords;
    std::vector<LightSourceInput> lights;
    std::array<std::uint8_t, 3> optionBytes{};
    std::uint8_t modelFlag = 0;
    std::uint32_t settingWord = 1;
    float settingFloat = 0;
    float detailFactor = 1;
    std::uint16_t blockSetting = 0;
    GrowthSettings growth;
    std::vector<std::pair<std::string, std::string>> properties;
    std::vector<std::string> nameList;
};

KeptSettings Keep(Model_& model) {
    KeptSettings kept;
    kept.dataEntries = model.dataEntries();
    kept.extraRecords = model.extraRecords();
    for (const ModelLightSource& light : model.lightSources()) {
        kept.lights.push_back({light.colour, light.position, {0, 0}});
    }
    kept.optionBytes = model.optionBytes;
    kept.modelFlag = model.modelFlag;
    kept.settingWord = model.settingWord;
    kept.settingFloat = model.settingFloat;
    kept.detailFactor = model.detailFactor;
    kept.blockSetting = model.blockSetting;
    kept.growth = model.growth;
    kept.properties = model.properties();
    kept.nameList = model.nameList();
    return kept;
}

void Restore(Model_& model, const KeptSettings& kept) {
    for (const Model_::DataEntry& entry : kept.dataEntries) {
        model.RestoreDataEntry(entry);
    }
    model.extraRecords() = kept.extraRecords;
    model.optionBytes = kept.optionBytes;
    model.modelFlag = kept.modelFlag;
    model.settingWord = kept.settingWord;
    model.settingFloat = kept.settingFloat;
    model.detailFactor = kept.detailFactor;
    model.blockSetting = kept.blockSetting;
    model.growth = kept.growth;
    model.properties() = kept.properties;
    model.nameList() = kept.nameList;
}

}  // namespace

bool Model_::Smooth(float angle, Model_** smoothed, const BuildProgress& progress) {
    keepNormals = false;
    if (angle == 0 && smoothed == nullptr) {
        return true;
    }
    if (angle < 0 || angle > kLargestCrease) {
        angle = kDefaultCrease;
    }
    DeviceSpecificModelData_* data = MainData();
    if (data == nullptr || data->chunks().empty()) {
        return false;
    }
    GeometryArrays read;
    std::vector<PartRecord> parts;
    std::vector<std::uint32_t> all(parts_.size());
    for (std::uint32_t p = 0; p < all.size(); ++p) {
        all[p] = p;
    }
    // Gathering the chunks, sharing the vertices, and building the model again.
    constexpr float kGatheredAt = 0.05f;
    constexpr float kSharedAt = 0.7f;
    const auto told = [&progress](float from, float to, float done) {
        return !progress || progress(from + (to - from) * done);
    };
    const std::size_t chunkCount = data->chunks().size();
    for (std::uint32_t c = 0; c < chunkCount; ++c) {
        if (!told(0.0f, kGatheredAt, static_cast<float>(c) / static_cast<float>(chunkCount))) {
            return false;
        }
        if (const APXMesh_* chunk = data->Chunk(c)) {
            AppendChunkGeometry(*chunk, c, parts_, all, nullptr, read, parts);
        }
    }
    // Parts without faces (lines only) keep their place.
    std::vector<PartRecord> ordered;
    for (const PartRecord& part : parts_) {
        ordered.push_back(part);
    }
    for (PartRecord& part : ordered) {
        for (const PartRecord& moved : parts) {
            if (moved.materialIndex == part.materialIndex) {
                part.firstFace = moved.firstFace;
                part.faceCount = moved.faceCount;
                part.chunkIndex = 0;
            }
        }
        if (part.material != nullptr) {
            part.material->AddRef();
        }
    }
    std::vector<math::Vec3> positions;
    std::vector<math::Vec2> uvs;
    for (const PositionRecord& record : read.positions) {
        positions.push_back(record.position);
        uvs.push_back(record.uv);
    }
    const auto sharing = mesh::ShareVerticesWithinCrease(
        positions, uvs, read.indices, angle,
        [&](float done) { return told(kGatheredAt, kSharedAt, done); });
    if (!sharing) {
        for (PartRecord& part : ordered) {
            if (part.material != nullptr) {
                LoadedPart_::Release(part.material);
            }
        }
        return false;
    }
    GeometryArrays geometry;
    for (std::uint32_t source : sharing->vertexSource) {
        geometry.positions.push_back(read.positions[source]);
    }
    geometry.indices = sharing->indices;
    geometry.parts = std::move(ordered);

    ModelBuildOptions options;
    options.rotate = rotate;
    options.fullOptimisation = true;
    options.lineVertices = ReadLineVertices(*this);
    options.lineVertexCount = static_cast<std::uint32_t>(options.lineVertices.size());
    const KeptSettings kept = Keep(*this);
    options.lights = kept.lights;
    if (progress) {
        options.progress = [&](float done) { return told(kSharedAt, 1.0f, done); };
    }
    // The animation survives a rebuild of this model too.
    AnimationStruct_TYP* animation = animation_;
    const bool animationBySourceId = animationBySourceId_;
    AddAnimationRef(animation);
    Model_* target = this;
    if (smoothed != nullptr) {
        target = new Model_();
        *smoothed = target;
    }
    const bool built =
        base::Succeeded(target->BuildFromArrays(std::move(geometry), std::move(options)));
    if (built) {
        Restore(*target, kept);
        target->SetAnimation(animation, animationBySourceId);
    } else if (smoothed != nullptr) {
        // A failed copy is not handed out.
        LoadedPart_::Release(target);
        *smoothed = nullptr;
    }
    ReleaseAnimationRef(animation);
    return built;
}

base::HResult Model_::ApplyPartTemplates(Material_* const* templates, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count && i < parts_.size(); ++i) {
        Material_*& slot = parts_[i].material;
        if (slot != nullptr) {
            Material_* clone = slot->Clone();
            LoadedPart_::Release(slot);
            slot = clone;
        }
        // A part without a material takes the template itself.
        ApplyMaterialTemplate(slot, templates[i]);
    }
    return base::kOk;
}

base::HResult BuildModelFromObjects(std::span<Object_* const> objects, std::uint32_t vertexLimit,
                                    std::uint32_t faceLimit, bool mergeParts, Model_* model) {
    GeometryArrays geometry;
    std::vector<PartRecord> parts;
    ModelBuildOptions options;
    options.vertexLimit = vertexLimit;
    options.faceLimit = faceLimit;
    for (Object_* object : objects) {
        if (object == nullptr) {
            continue;
        }
        object->BindModel();
        Model_& source = *object->model();
        DeviceSpecificModelData_* data = source.MainData();
        if (data == nullptr) {
            continue;
        }
        const math::Mat4& world = object->world();
        const math::Mat4 normals = math::Transpose(object->inverseWorld());
        std::vector<std::uint32_t> all(source.PartCount());
        for (std::uint32_t p = 0; p < all.size(); ++p) {
            all[p] = p;
        }
        const std::size_t firstNew = parts.size();
        for (std::uint32_t c = 0; c < data->chunks().size(); ++c) {
            if (const APXMesh_* chunk = data->Chunk(c)) {
                AppendChunkGeometry(*chunk, c, source.parts(), all, &world, geometry, parts);
            }
        }
        for (std::size_t p = firstNew; p < parts.size(); ++p) {
            PartRecord& part = parts[p];
            // The object's own material stands in for the model's.
            Material_* material = object->EffectiveMaterial(part.materialIndex);
            part.material = material;
            if (material != nullptr) {
                material->AddRef();
            }
            part.drawingWords = {};
            part.lineCount = 0;
            if (part.mirror) {
                part.mirrorPlane = math::TransformPlane(part.mirrorPlane, normals);
            }
            if (part.planar) {
                part.partPlane = math::TransformPlane(part.partPlane, normals);
                part.normal = math::Normalize(math::TransformNormal(part.normal, normals));
            }
            part.tangent = math::Normalize(math::TransformNormal(part.tangent, normals));
        }
        for (const ModelLightSource& light : source.lightSources()) {
            options.lights.push_back({light.colour, light.position, {0, 0}});
        }
    }
    if (mergeParts) {
        // Parts with equal settings are grouped (by equivalence with each group's first part)
        // and their faces laid out one group after the other.
        std::vector<std::vector<std::size_t>> groups;
        for (std::size_t p = 0; p < parts.size(); ++p) {
            bool placed = false;
            for (auto& group : groups) {
                if (PartsShareSettings(parts[group.front()], parts[p])) {
                    group.push_back(p);
                    placed = true;
                    break;
                }
            }
            if (!placed) {
                groups.push_back({p});
            }
        }
        std::vector<std::uint32_t> indices;
        std::vector<PartRecord> merged;
        for (const auto& group : groups) {
            PartRecord part = parts[group.front()];
            part.firstFace = static_cast<std::uint32_t>(indices.size() / 3);
            for (std::size_t member : group) {
                const auto begin =
                    geometry.indices.begin() +
                    static_cast<std::ptrdiff_t>(std::size_t{parts[member].firstFace} * 3);
                indices.insert(
                    indices.end(), begin,
                    begin + static_cast<std::ptrdiff_t>(std::size_t{parts[member].faceCount} * 3));
                if (member != group.front() && parts[member].material != nullptr) {
                    LoadedPart_::Release(parts[member].material);
                }
            }
            part.faceCount = static_cast<std::uint32_t>(indices.size() / 3) - part.firstFace;
            merged.push_back(part);
        }
        geometry.indices = std::move(indices);
        parts = std::move(merged);
    }
    geometry.parts = std::move(parts);
    const base::HResult built = model->BuildFromArrays(std::move(geometry), std::move(options));
    // A single object's animation still fits its parts; several objects' would not.
    if (base::Succeeded(built) && objects.size() == 1 && objects[0] != nullptr) {
        const Model_& source = *objects[0]->model();
        model->SetAnimation(source.animation(), source.animationBySourceId());
    }
    return built;
}
