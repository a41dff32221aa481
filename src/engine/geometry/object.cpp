#include "engine/geometry/object.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <vector>

#include "engine/geometry/material_template.h"
#include "engine/geometry/parallel_jobs.h"
#include "engine/loaders/animation.h"
#include "engine/render/light_buffer.h"
#include "engine/render/render_api.h"
#include "engine/render/view.h"
#include "engine/resources/material.h"
#include "engine/resources/texture.h"
#include "platform/math/matrix.h"
#include "platform/math/plane.h"

namespace {

constexpr float kHalfTurn = 3.1415927f;
// Placements that scale this much are taken as broken and reset.
constexpr float kDeterminantLimit = 999999995904.0f;

Material_* AddRefMaterial(Material_* material) {
    if (material != nullptr) {
        material->AddRef();
    }
    return material;
}

void ReleaseMaterial(Material_*& material) {
    if (material != nullptr) {
        LoadedPart_::Release(material);
        material = nullptr;
    }
}

}  // namespace

Object_::Object_(Model_* model, const math::Mat4* placement, Material_* material, bool force)
    : model_(model) {
    model_->AddRef();
    ++model_->objectCount;
    model_->objects().push_back(this);
    overrides_.assign(model_->PartCount(), nullptr);
    if (material != nullptr) {
        for (Material_*& slot : overrides_) {
            slot = AddRefMaterial(material);
        }
    }
    growthTime_ = model_->growth.endTime;
    SetTransform(placement, force);
}

Object_::~Object_() {
    SetUserData(nullptr, nullptr, 0);
    auto& objects = model_->objects();
    objects.erase(std::remove(objects.begin(), objects.end(), this), objects.end());
    for (Material_*& slot : overrides_) {
        ReleaseMaterial(slot);
    }
    for (Light_*& light : lightSlots_) {
        ZVReleaseLight(&light);
    }
    --model_->objectCount;
    model_->RemoveObjectVariant(this);
    if (model_->currentObject() == this) {
        model_->BindObject(nullptr, 0);
    }
    LoadedPart_::Release(model_);
    if (impostorAtlas != nullptr) {
        LoadedPart_::Release(impostorAtlas);
    }
}

std::uint32_t Object_::Release() {
    if (--refCount_ == 0) {
        delete this;
        return 0;
    }
    return refCount_;
}

Object_* Object_::Clone() const {
    // The clone takes the source's placement and its half-turn; its growth is applied below, so
    // that the clone stands where the source stands and reports the same placement.
    const math::Mat4 placement = local_ * Placement();
    auto* clone = new Object_(model_, &placement, nullptr, !flipped_);
    clone->animationTime = animationTime;
    clone->UpdateGrowthTransform(growthTime_);
    clone->clonedByteBesideBillboard = clonedByteBesideBillboard;
    clone->billboard = billboard;
    for (std::size_t p = 0; p < overrides_.size() && p < clone->overrides_.size(); ++p) {
        clone->overrides_[p] = AddRefMaterial(overrides_[p]);
    }
    clone->clonedByte = clonedByte;
    clone->clonedByteSetAtStart = clonedByteSetAtStart;
    for (Light_* light : lightSlots_) {
        if (light != nullptr) {
            ZVLightAddRef(light);
        }
        clone->lightSlots_.push_back(light);
    }
    clone->shadows_ = shadows_;
    clone->reflections_ = reflections_;
    clone->SetDeformations(deformations_);
    if (!userMatrices_.empty()) {
        clone->SetUserData(userParts_, userMatrices_.data(),
                           static_cast<std::uint32_t>(userMatrices_.size()));
    }
    clone->boundsValid_ = false;
    return clone;
}

void Object_::FinishTransform() {
    if (std::fabs(determinant_) > kDeterminantLimit) {
        world_ = math::Mat4{};
        inverse_ = math::Mat4{};
        determinant_ = 1.0f;
    }
    boundsValid_ = false;
}

void Object_::SetTransform(const math::Mat4* placement, bool force) {
    if (force || !model_->rotate) {
        SetTransformRaw(placement);
        return;
    }
    flipped_ = true;
    world_ = base_ * math::RotationZ(kHalfTurn);
    if (placement != nullptr) {
        world_ = world_ * *placement;
    }
    // The inverse always follows the world matrix, also without a placement.
    inverse_ = math::Inverse(world_, &determinant_).value_or(math::Mat4{});
    FinishTransform();
}

void Object_::SetTransformRaw(const math::Mat4* placement) {
    flipped_ = false;
    world_ = placement != nullptr ? base_ * *placement : base_;
    inverse_ = math::Inverse(world_, &determinant_).value_or(math::Mat4{});
    FinishTransform();
}

math::Mat4 Object_::Placement() const {
    math::Mat4 withoutBase = baseInverse_ * world_;
    if (flipped_) {
        withoutBase = math::RotationZ(-kHalfTurn) * withoutBase;
    }
    return withoutBase;
}

math::Mat4 Object_::GetCombinedMatrix() const {
    return model_->rotate ? local_ * math::RotationZ(kHalfTurn) * world_ : local_ * world_;
}

void Object_::ApplyBillboardTransform(const View_& view) {
    math::Vec3 eye, target, up;
    view.GetCamera(&eye, &target, &up);
    const math::Vec3 d = math::Normalize(target - eye);
    const math::Vec3 u = math::Normalize(up);
    const math::Vec3 r = math::Cross(d, u);
    math::Mat4 turn;
    const math::Vec3 rows[3] = {r, d, u};
    for (int i = 0; i < 3; ++i) {
        turn.m[i][0] = rows[i].x;
        turn.m[i][1] = rows[i].y;
        turn.m[i][2] = rows[i].z;
    }
    world_ = world_ * math::Translation(-pivot) * turn * math::Translation(pivot);
    inverse_ = math::Inverse(world_, &determinant_).value_or(math::Mat4{});
    boundsValid_ = false;
}

void Object_::UpdateGrowthTransform(float time) {
    growthTime_ = time;
    const GrowthSettings& growth = model_->growth;
    if (!growth.enabled || !(growth.startTime < growth.endTime)) {
        return;
    }
    math::Vec3 scale;
    if (time < growth.startTime) {
        scale = growth.startScale;
    } else if (time > growth.endTime) {
        scale = growth.endScale;
    } else {
        const float t = (time - growth.startTime) / (growth.endTime - growth.startTime);
        scale = growth.startScale + (growth.endScale - growth.startScale) * t;
    }
    if (scale.x == 0 || scale.y == 0 || scale.z == 0) {
        return;
    }
    const math::Mat4 placement = Placement();
    const bool wasFlipped = flipped_;
    const float z0 = model_->baseBounds().min.z;
    const float shift = z0 - scale.z * z0;
    base_ = math::Scaling(scale) * math::Translation({0, 0, shift});
    baseInverse_ =
        math::Translation({0, 0, -shift}) * math::Scaling({1 / scale.x, 1 / scale.y, 1 / scale.z});
    if (wasFlipped) {
        SetTransform(&placement, false);
    } else {
        SetTransformRaw(&placement);
    }
}

void Object_::BindModel() {
    model_->BindObject(this, option);
}

Material_* Object_::EffectiveMaterial(std::uint32_t part) const {
    if (part >= model_->PartCount()) {
        return nullptr;
    }
    if (part < overrides_.size() && overrides_[part] != nullptr) {
        return overrides_[part];
    }
    return model_->parts()[part].material;
}

Material_* Object_::GetPartMaterial(std::uint32_t part, bool* isModels) const {
    if (part >= model_->PartCount()) {
        return nullptr;
    }
    const bool own = part < overrides_.size() && overrides_[part] != nullptr;
    if (isModels != nullptr) {
        *isModels = !own;
    }
    return AddRefMaterial(EffectiveMaterial(part));
}

base::HResult Object_::ApplyPartMaterial(Material_* templateMaterial, std::uint32_t part) {
    if (part >= model_->PartCount() || part >= overrides_.size()) {
        return base::kFail;
    }
    Material_* current = EffectiveMaterial(part);
    Material_* clone = current != nullptr ? current->Clone() : nullptr;
    ReleaseMaterial(overrides_[part]);
    overrides_[part] = clone;
    ApplyMaterialTemplate(overrides_[part], templateMaterial);
    DropCachedRenderData();
    return base::kOk;
}

void Object_::DropCachedRenderData() {
    lightBufs.clear();
    if (impostorAtlas != nullptr) {
        LoadedPart_::Release(impostorAtlas);
        impostorAtlas = nullptr;
    }
    atlasKey = 0xFFFFFFFF;
}

void Object_::SetPartMaterialDesc(Material_* material, Material_* templateMaterial) {
    Material_* shared = nullptr;
    for (std::uint32_t p = 0; p < model_->PartCount() && p < overrides_.size(); ++p) {
        if (EffectiveMaterial(p) != material) {
            continue;
        }
        if (shared == nullptr) {
            Material_* clone = material->Clone();
            ReleaseMaterial(overrides_[p]);
            overrides_[p] = clone;
            ApplyMaterialTemplate(overrides_[p], templateMaterial);
            shared = overrides_[p];
            continue;
        }
        Material_* keep = AddRefMaterial(shared);
        ReleaseMaterial(overrides_[p]);
        overrides_[p] = keep;
    }
    DropCachedRenderData();
}

base::HResult Object_::ApplyMaterialToPartList(Material_* templateMaterial,
                                               const std::vector<std::uint32_t>& list) {
    auto& parts = model_->parts();
    const std::uint32_t count = model_->PartCount();
    std::vector<std::uint32_t> listed;
    for (std::uint32_t p : list) {
        if (p < count) {
            listed.push_back(p);
        }
    }
    if (listed.empty()) {
        return base::kOk;
    }
    std::int32_t group = parts[listed[0]].groupId;
    std::int32_t subGroup = parts[listed[0]].subGroupId;
    bool renewGroup = false;
    bool renewSubGroup = false;
    for (std::uint32_t p : listed) {
        if (parts[p].groupId != group || parts[p].subGroupId != subGroup) {
            renewGroup = renewSubGroup = true;
        }
    }
    if (!renewGroup) {
        for (std::uint32_t p = 0; p < count; ++p) {
            if (std::find(listed.begin(), listed.end(), p) != listed.end()) {
                continue;
            }
            if (group != PartRecord::kNoGroup && parts[p].groupId == group) {
                renewGroup = true;
            }
            if (parts[p].subGroupId == subGroup) {
                renewGroup = renewSubGroup = true;
            }
        }
    }
    auto nextId = [&](std::int32_t PartRecord::*field) {
        std::int32_t highest = -1;
        for (const PartRecord& part : parts) {
            if (part.*field != PartRecord::kNoGroup) {
                highest = std::max(highest, part.*field);
            }
        }
        return highest + 1;
    };
    if (renewGroup) {
        group = nextId(&PartRecord::groupId);
    }
    if (renewSubGroup) {
        subGroup = nextId(&PartRecord::subGroupId);
    }
    for (std::uint32_t p : listed) {
        Material_* source = EffectiveMaterial(p);
        Material_* clone = source != nullptr ? source->Clone() : nullptr;
        ReleaseMaterial(overrides_[p]);
        overrides_[p] = clone;
        ApplyMaterialTemplate(overrides_[p], templateMaterial);
        parts[p].groupId = group;
        parts[p].subGroupId = subGroup;
    }
    DropCachedRenderData();
    return base::kOk;
}

bool Object_::IsTransparent() const {
    if (alphaOverride) {
        return true;
    }
    for (std::uint32_t p = 0; p < model_->PartCount(); ++p) {
        const Material_* material = EffectiveMaterial(p);
        if (material != nullptr && material->colours.diffuse.a != 1.0f) {
            return true;
        }
    }
    return false;
}

void Object_::SetDeformations(std::vector<Deformation> list) {
    model_->RemoveObjectVariant(this);
    deformations_ = std::move(list);
    boundsValid_ = false;
}

void Object_::ApplyPartRecords(bool shadowList) {
    auto& parts = model_->parts();
    for (ObjectPartRecord& record : shadowList ? shadows_ : reflections_) {
        if (record.part >= parts.size()) {
            continue;
        }
        PartRecord& part = parts[record.part];
        record.savedKind = part.kind;
        record.savedMirror = part.mirror;
        record.savedMirrorPlane = part.mirrorPlane;
        part.kind = kRecordCategory;
        part.mirror = true;
        part.mirrorPlane = record.plane;
        part.shadowRecord = record.flag != 0;
    }
}

void Object_::RestorePartRecords(bool shadowList) {
    auto& parts = model_->parts();
    for (const ObjectPartRecord& record : shadowList ? shadows_ : reflections_) {
        if (record.part >= parts.size()) {
            continue;
        }
        PartRecord& part = parts[record.part];
        part.kind = record.savedKind;
        part.mirror = record.savedMirror;
        part.mirrorPlane = record.savedMirrorPlane;
    }
}

namespace {

// Vertex positions, `count` of them `stride` bytes apart from the start of `bytes`.
struct StridedPositions {
    std::span<const std::uint8_t> bytes;
    std::size_t count = 0;
    std::size_t stride = 0;
};

// The box of the buffers' positions through `transform`, widening `low` and `high` as one fold
// over the buffers in order would. Large models have millions of vertices, so runs of them (a
// chunk's vertices, or a piece of a larger buffer) are folded side by side and the runs' boxes
// joined in order, which gives the same bits (of equal coordinates the later is kept, as the
// fold keeps it); a vertex that comes out as NaN resets a fold where it falls, so then the
// vertices are folded again in one run.
void WidenOver(std::span<const StridedPositions> buffers, const math::Mat4& transform,
               math::Vec3& low, math::Vec3& high) {
    constexpr std::size_t kRunVertices = 65536;
    struct Run {
        const StridedPositions* buffer = nullptr;
        std::size_t begin = 0, end = 0;
        math::Vec3 low{1e10f, 1e10f, 1e10f};
        math::Vec3 high{-1e10f, -1e10f, -1e10f};
        bool sawNaN = false;
    };
    std::vector<Run> runs;
    for (const StridedPositions& buffer : buffers) {
        if (buffer.stride == 0) {
            continue;
        }
        const std::size_t count = std::min(buffer.count, buffer.bytes.size() / buffer.stride);
        for (std::size_t begin = 0; begin < count; begin += kRunVertices) {
            runs.push_back({&buffer, begin, std::min(count, begin + kRunVertices)});
        }
    }
    const auto fold = [&](Run& run, math::Vec3& runLow, math::Vec3& runHigh) {
        const StridedPositions& buffer = *run.buffer;
        for (std::size_t v = run.begin; v < run.end; ++v) {
            math::Vec3 p;
            std::memcpy(static_cast<void*>(&p), buffer.bytes.data() + v * buffer.stride, sizeof p);
            p = math::TransformCoord(p, transform);
            run.sawNaN = run.sawNaN || std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z);
            runLow = math::Minimize(runLow, p);
            runHigh = math::Maximize(runHigh, p);
        }
    };
    RunJobs(runs.size(), [&](std::size_t r) { fold(runs[r], runs[r].low, runs[r].high); });
    const bool sawNaN =
        std::any_of(runs.begin(), runs.end(), [](const Run& run) { return run.sawNaN; });
    for (Run& run : runs) {
        if (sawNaN) {
            fold(run, low, high);
        } else {
            low = math::Minimize(low, run.low);
            high = math::Maximize(high, run.high);
        }
    }
}

}  // namespace

void Object_::UpdateBoundingBox(const math::Mat4* extra) {
    const math::Mat4 transform = extra != nullptr ? world_ * *extra : world_;
    math::Vec3 low{1e10f, 1e10f, 1e10f};
    math::Vec3 high{-1e10f, -1e10f, -1e10f};
    BindModel();
    if (DeviceSpecificModelData_* data = model_->MainData()) {
        if (AnimationStruct_TYP* animation = model_->animation()) {
            // Every part's vertices go through its node matrix at the object's time first.
            for (std::uint32_t p = 0; p < model_->PartCount(); ++p) {
                const PartRecord& part = model_->parts()[p];
                const APXMesh_* chunk = data->Chunk(part.chunkIndex);
                if (chunk == nullptr || chunk->mesh() == nullptr || !chunk->currentVertexBuffer()) {
                    continue;
                }
                math::Mat4 partTransform = transform;
                if (part.animationNode != PartRecord::kNoNode) {
                    partTransform = EvaluateAnimationMatrix(
                                        *animation, static_cast<std::uint32_t>(part.animationNode),
                                        nullptr, animationTime) *
                                    transform;
                }
                const auto bytes = chunk->currentVertexBuffer()->Bytes();
                const auto indices = chunk->mesh()->Indices();
                const auto& attributes = chunk->mesh()->attributes();
                const std::size_t stride = chunk->vertexSize();
                for (std::size_t face = 0; face < attributes.size(); ++face) {
                    for (std::size_t k = 0; k < 3 && attributes[face] == p; ++k) {
                        const std::size_t at = std::size_t{indices[face * 3 + k]} * stride;
                        if (at + sizeof(math::Vec3) > bytes.size()) {
                            continue;
                        }
                        math::Vec3 point;
                        std::memcpy(static_cast<void*>(&point), bytes.data() + at, sizeof point);
                        point = math::TransformCoord(point, partTransform);
                        low = math::Minimize(low, point);
                        high = math::Maximize(high, point);
                    }
                }
            }
        } else {
            // Every chunk's vertices, then chunk 0's line vertices.
            std::vector<StridedPositions> buffers;
            for (const auto& chunk : data->chunks()) {
                if (chunk != nullptr && chunk->mesh() != nullptr && chunk->currentVertexBuffer()) {
                    buffers.push_back({chunk->currentVertexBuffer()->Bytes(),
                                       chunk->mesh()->VertexCount(), chunk->vertexSize()});
                }
            }
            if (const APXMesh_* first = data->Chunk(0);
                first != nullptr && first->currentLineBuffer()) {
                buffers.push_back({first->currentLineBuffer()->Bytes(), model_->lineVertexCount(),
                                   first->vertexSize()});
            }
            WidenOver(buffers, transform, low, high);
        }
    }
    boxMin_ = low;
    boxMax_ = high;
    centre_ = (low + high) * 0.5f;
    radius_ = 0.5f * math::Length(high - low);
    boundsValid_ = true;
}

void Object_::GetBoundingBox(math::Vec3* min, math::Vec3* max) {
    if (!boundsValid_) {
        UpdateBoundingBox();
    }
    *min = boxMin_;
    *max = boxMax_;
}

math::Vec3 Object_::sphereCentre() {
    if (!boundsValid_) {
        UpdateBoundingBox();
    }
    return centre_;
}

float Object_::sphereRadius() {
    if (!boundsValid_) {
        UpdateBoundingBox();
    }
    return radius_;
}

base::HResult PlaneOfFace(const Model_& model, std::uint32_t part, std::uint32_t face,
                          math::Plane* plane) {
    std::array<ModelVertex, 3> corners;
    const base::HResult hr = model.GetPartFaceVertices(part, face, true, &corners);
    if (base::Failed(hr)) {
        return hr;
    }
    *plane = math::PlaneFromPoints(corners[0].position, corners[1].position, corners[2].position);
    return base::kOk;
}
