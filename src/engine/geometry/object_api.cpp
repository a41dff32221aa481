// The flat API of objects.

#include <algorithm>

#include "engine/core/engine_memory.h"
#include "engine/geometry/object.h"
#include "engine/geometry/object_queries.h"
#include "engine/render/render_api.h"
#include "engine/resources/material.h"
#include "engine/zv_api.h"
#include "platform/math/matrix.h"

using base::kFail;
using base::kInvalidArg;
using base::kOk;

namespace {

ObjectPartRecord* FindRecord(std::vector<ObjectPartRecord>& records, std::uint32_t part) {
    for (ObjectPartRecord& record : records) {
        if (record.part == part) {
            return &record;
        }
    }
    return nullptr;
}

base::HResult RemoveRecord(std::vector<ObjectPartRecord>& records, std::uint32_t part) {
    auto it = std::find_if(records.begin(), records.end(),
                           [part](const ObjectPartRecord& r) { return r.part == part; });
    if (it == records.end()) {
        return kFail;
    }
    records.erase(it);
    return kOk;
}

// Two new arrays of the records' part ids and values, and optionally their flags.
base::HResult ListRecords(const std::vector<ObjectPartRecord>& records, std::uint32_t* count,
                          std::uint32_t** parts, std::uint32_t** values, std::uint8_t** flags) {
    *count = static_cast<std::uint32_t>(records.size());
    *parts = engine_memory::AllocateArray<std::uint32_t>(records.size());
    *values = engine_memory::AllocateArray<std::uint32_t>(records.size());
    if (flags != nullptr) {
        *flags = engine_memory::AllocateArray<std::uint8_t>(records.size());
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        (*parts)[i] = records[i].part;
        (*values)[i] = records[i].value;
        if (flags != nullptr) {
            (*flags)[i] = records[i].flag;
        }
    }
    return kOk;
}

}  // namespace

base::HResult ZVCreateObject(Model_* model, Object_** object, const math::Mat4* placement) {
    if (StartedRoot() == nullptr) {
        return kFail;
    }
    if (object == nullptr) {
        return kInvalidArg;
    }
    *object = nullptr;
    if (model == nullptr) {
        return kInvalidArg;
    }
    *object = new Object_(model, placement, nullptr, false);
    return kOk;
}

base::HResult ZVCloneObject(Object_** clone, Object_* object) {
    if (clone == nullptr) {
        return kInvalidArg;
    }
    *clone = nullptr;
    if (object == nullptr) {
        return kInvalidArg;
    }
    *clone = object->Clone();
    return kOk;
}

base::HResult ZVObjectAddRef(Object_* object) {
    if (object != nullptr) {
        object->AddRef();
    }
    return kOk;
}

base::HResult ZVReleaseObject(Object_** object) {
    if (object == nullptr) {
        return kInvalidArg;
    }
    if (*object != nullptr) {
        (*object)->Release();
        *object = nullptr;
    }
    return kOk;
}

base::HResult ZVGetObjectModel(Object_* object, Model_** model) {
    if (StartedRoot() == nullptr) {
        return kFail;
    }
    if (object == nullptr || model == nullptr) {
        return kInvalidArg;
    }
    *model = object->model();
    (*model)->AddRef();
    return kOk;
}

base::HResult ZVSetObjectTransform(Object_* object, const math::Mat4* placement) {
    if (StartedRoot() == nullptr) {
        return kFail;
    }
    if (object == nullptr || placement == nullptr) {
        return kInvalidArg;
    }
    object->SetTransform(placement, false);
    return kOk;
}

base::HResult ZVSetObjectTransformRaw(Object_* object, const math::Mat4* placement) {
    if (StartedRoot() == nullptr) {
        return kFail;
    }
    if (object == nullptr || placement == nullptr) {
        return kInvalidArg;
    }
    object->SetTransformRaw(placement);
    return kOk;
}

base::HResult ZVGetObjectTransform(Object_* object, math::Mat4* placement) {
    if (StartedRoot() == nullptr) {
        return kFail;
    }
    if (object == nullptr || placement == nullptr) {
        return kInvalidArg;
    }
    *placement = object->Placement();
    return kOk;
}

base::HResult ZVGetObjectWorldMatrix(Object_* object, math::Mat4* world) {
    if (StartedRoot() == nullptr) {
        return kFail;
    }
    if (object == nullptr || world == nullptr) {
        return kInvalidArg;
    }
    *world = math::Inverse(object->baseMatrix()).value_or(math::Mat4{}) * object->world();
    return kOk;
}

base::HResult ZVGetObjectMaterials(Object_* object, Material_*** materials, std::uint32_t* count) {
    if (object == nullptr || materials == nullptr || count == nullptr) {
        return kInvalidArg;
    }
    const std::uint32_t parts = object->model()->PartCount();
    *count = parts;
    *materials = engine_memory::AllocateArray<Material_*>(std::max<std::uint32_t>(parts, 1));
    for (std::uint32_t p = 0; p < parts && *materials != nullptr; ++p) {
        (*materials)[p] = object->GetPartMaterial(p);
    }
    return kOk;
}

base::HResult ZVGetObjectPartMaterial(Object_* object, std::uint32_t part, Material_** material,
                                      std::uint8_t* isModels) {
    if (material != nullptr) {
        *material = nullptr;
    }
    if (object == nullptr || material == nullptr) {
        return kInvalidArg;
    }
    if (part >= object->model()->PartCount()) {
        return kFail;
    }
    bool models = false;
    *material = object->GetPartMaterial(part, &models);
    if (isModels != nullptr) {
        *isModels = models ? 1 : 0;
    }
    return kOk;
}

base::HResult ZVSetObjectPartMaterial(Object_* object, std::uint32_t part, Material_* material) {
    if (object == nullptr || material == nullptr) {
        return kInvalidArg;
    }
    if (part >= object->model()->PartCount()) {
        return kFail;
    }
    return object->ApplyPartMaterial(material, part);
}

base::HResult ZVReplaceObjectMaterial(Object_* object, std::uint32_t materialIndex,
                                      Material_* material) {
    if (object == nullptr || material == nullptr) {
        return kInvalidArg;
    }
    const auto& parts = object->model()->parts();
    if (materialIndex >= parts.size()) {
        return kFail;
    }
    for (std::uint32_t p = 0; p < parts.size(); ++p) {
        if (parts[p].materialIndex == materialIndex) {
            object->ApplyPartMaterial(material, p);
        }
    }
    return kOk;
}

base::HResult ZVSetObjectPartListMaterial(Object_* object, Material_* material,
                                          const std::uint32_t* parts, std::uint32_t count) {
    if (object == nullptr || material == nullptr || (count > 0 && parts == nullptr)) {
        return kInvalidArg;
    }
    return object->ApplyMaterialToPartList(material,
                                           std::vector<std::uint32_t>(parts, parts + count));
}

base::HResult ZVModifyObjectMaterial(Object_* object, Material_* current, Material_* material) {
    if (object == nullptr || current == nullptr || material == nullptr) {
        return kInvalidArg;
    }
    object->SetPartMaterialDesc(current, material);
    return kOk;
}

base::HResult ZVSetObjectMaterial(Object_* object, Material_* material) {
    if (StartedRoot() == nullptr) {
        return kFail;
    }
    if (object == nullptr || material == nullptr) {
        return kInvalidArg;
    }
    for (std::uint32_t p = 0; p < object->model()->PartCount(); ++p) {
        if (base::Failed(object->ApplyPartMaterial(material, p))) {
            return kFail;
        }
    }
    return kOk;
}

base::HResult ZVAddObjectReflection(Object_* object, std::uint32_t part, std::uint32_t value,
                                    const math::Plane* plane) {
    if (object == nullptr || plane == nullptr) {
        return kInvalidArg;
    }
    object->BindModel();
    if (ObjectPartRecord* record = FindRecord(object->reflections(), part)) {
        record->value = value;
        record->plane = *plane;
        return kOk;
    }
    ObjectPartRecord record;
    record.part = part;
    record.value = value;
    record.plane = *plane;
    object->reflections().push_back(record);
    return kOk;
}

base::HResult ZVAddObjectReflectionAtFace(Object_* object, std::uint32_t part, std::uint32_t face) {
    if (object == nullptr) {
        return kInvalidArg;
    }
    object->BindModel();
    math::Plane plane;
    if (base::Failed(PlaneOfFace(*object->model(), part, face, &plane))) {
        return kFail;
    }
    return ZVAddObjectReflection(object, part, face, &plane);
}

base::HResult ZVAddObjectShadow(Object_* object, std::uint32_t part, std::uint32_t value,
                                const float* values, std::uint8_t flag) {
    if (object == nullptr || values == nullptr) {
        return kInvalidArg;
    }
    if (part >= object->model()->PartCount()) {
        return kFail;
    }
    object->BindModel();
    ObjectPartRecord* record = FindRecord(object->shadows(), part);
    if (record == nullptr) {
        object->shadows().push_back({});
        record = &object->shadows().back();
        record->part = part;
    }
    record->value = value;
    record->plane = {values[0], values[1], values[2], values[3]};
    record->flag = flag;
    return kOk;
}

base::HResult ZVRemoveObjectReflection(Object_* object, std::uint32_t part) {
    if (object == nullptr) {
        return kInvalidArg;
    }
    return RemoveRecord(object->reflections(), part);
}

base::HResult ZVRemoveObjectShadow(Object_* object, std::uint32_t part) {
    if (object == nullptr) {
        return kInvalidArg;
    }
    return RemoveRecord(object->shadows(), part);
}

base::HResult ZVGetObjectReflections(Object_* object, std::uint32_t* count, std::uint32_t** parts,
                                     std::uint32_t** values) {
    if (object == nullptr || count == nullptr || parts == nullptr || values == nullptr) {
        return kInvalidArg;
    }
    return ListRecords(object->reflections(), count, parts, values, nullptr);
}

base::HResult ZVGetObjectShadows(Object_* object, std::uint32_t* count, std::uint32_t** parts,
                                 std::uint32_t** values, std::uint8_t** flags) {
    if (object == nullptr || count == nullptr || parts == nullptr || values == nullptr) {
        return kInvalidArg;
    }
    return ListRecords(object->shadows(), count, parts, values, flags);
}

base::HResult ZVHasObjectShadowsOrReflections(Object_* object, std::uint8_t* hasShadows,
                                              std::uint8_t* hasReflections) {
    if (object == nullptr) {
        return kInvalidArg;
    }
    if (hasShadows != nullptr) {
        *hasShadows = object->shadows().empty() ? 0 : 1;
    }
    if (hasReflections != nullptr) {
        *hasReflections = object->reflections().empty() ? 0 : 1;
    }
    return kOk;
}

base::HResult ZVFreeShadowLists(std::uint32_t** parts, std::uint32_t** values,
                                std::uint8_t** flags) {
    if (parts == nullptr || values == nullptr) {
        return kInvalidArg;
    }
    engine_memory::FreeAndNull(parts);
    engine_memory::FreeAndNull(values);
    engine_memory::FreeAndNull(flags);
    return kOk;
}

base::HResult ZVGetObjectBoundingBox(Object_* object, math::Vec3* min, math::Vec3* max) {
    if (StartedRoot() == nullptr) {
        return kFail;
    }
    if (object == nullptr || min == nullptr || max == nullptr) {
        return kInvalidArg;
    }
    object->GetBoundingBox(min, max);
    return kOk;
}

base::HResult ZVGetObjectVertices(Object_* object, base::IzoruVector<math::Vec3>* collector) {
    if (StartedRoot() == nullptr) {
        return kFail;
    }
    if (object == nullptr || collector == nullptr) {
        return kInvalidArg;
    }
    std::vector<math::Vec3> positions;
    CollectObjectVertices(*object, positions);
    // Room for a large object's vertices at once. Only where that at least doubles the list, so
    // that many small objects still grow it geometrically, one by one.
    const std::uint64_t held = collector->GetCount();
    const std::uint64_t needed = held + positions.size();
    if (positions.size() > held && needed <= UINT32_MAX / sizeof(math::Vec3)) {
        collector->Reserve(static_cast<std::uint32_t>(needed));
    }
    for (const math::Vec3& p : positions) {
        collector->Append(p);
    }
    return kOk;
}

base::HResult ZVGetObjectFace(Object_* object, std::uint32_t part, std::uint32_t face,
                              math::Vec3* p0, math::Vec3* p1, math::Vec3* p2, math::Vec2* uv0,
                              math::Vec2* uv1, math::Vec2* uv2, math::Plane* plane) {
    if (object == nullptr) {
        return kInvalidArg;
    }
    FaceCorners corners;
    if (base::Failed(GetObjectFace(*object, part, face, &corners))) {
        return kFail;
    }
    math::Vec3* points[3] = {p0, p1, p2};
    math::Vec2* uvs[3] = {uv0, uv1, uv2};
    for (int k = 0; k < 3; ++k) {
        if (points[k] != nullptr) {
            *points[k] = corners.position[k];
        }
        if (uvs[k] != nullptr) {
            *uvs[k] = corners.uv[k];
        }
    }
    if (plane != nullptr && p0 != nullptr && p1 != nullptr && p2 != nullptr) {
        *plane = corners.plane;
    }
    return kOk;
}

base::HResult ZVGetObjectChangedFlag(Object_* object, std::uint8_t* changed) {
    if (object == nullptr || changed == nullptr) {
        return kInvalidArg;
    }
    *changed = object->drawn;
    return kOk;
}

base::HResult ZVSetObjectBrightness(Object_* object, std::uint8_t on, float factor) {
    if (object != nullptr) {
        object->alphaOverride = on != 0;
        object->alphaFactor = factor;
    }
    return kOk;
}

base::HResult ZVSetObjectBillboard(Object_* object, std::uint8_t on) {
    if (object == nullptr) {
        return kInvalidArg;
    }
    object->billboard = on != 0;
    return kOk;
}

base::HResult ZVSetObjectAlpha(Object_* object, float factor) {
    if (StartedRoot() == nullptr) {
        return kFail;
    }
    if (object == nullptr) {
        return kInvalidArg;
    }
    object->blendFactor = factor < 0 ? 0.0f : factor > 1 ? 1.0f : factor;
    return kOk;
}

base::HResult ZVSetObjectAnimationTime(Object_* object, float time) {
    if (StartedRoot() == nullptr) {
        return kFail;
    }
    if (object == nullptr) {
        return kInvalidArg;
    }
    object->animationCycle = 0;
    object->animationTime = time;
    object->InvalidateBounds();
    return kOk;
}

base::HResult ReleaseObjectCollection(base::IzoruVector<Object_*>* collection) {
    if (collection == nullptr) {
        return kInvalidArg;
    }
    for (std::uint32_t i = 0; i < collection->GetCount(); ++i) {
        Object_** element = collection->GetAt(i);
        if (StartedRoot() != nullptr && element != nullptr && *element != nullptr) {
            (*element)->Release();
            *element = nullptr;
        }
    }
    collection->Clear();
    return kOk;
}

base::HResult ZVGetObjectLight(Object_* object, std::uint32_t slot, Light_** light) {
    if (object == nullptr || light == nullptr) {
        return kInvalidArg;
    }
    *light = nullptr;
    if (slot >= object->model()->lightSources().size()) {
        return kFail;
    }
    if (slot < object->lightSlots().size() && object->lightSlots()[slot] != nullptr) {
        *light = object->lightSlots()[slot];
        ZVLightAddRef(*light);
    }
    return kOk;
}

base::HResult ZVSetObjectLight(Object_* object, std::uint32_t slot, Light_* light) {
    if (object == nullptr) {
        return kInvalidArg;
    }
    const std::size_t sources = object->model()->lightSources().size();
    if (slot >= sources) {
        return kFail;
    }
    auto& slots = object->lightSlots();
    if (slots.size() < sources) {
        slots.resize(sources, nullptr);
    }
    if (light != nullptr) {
        ZVLightAddRef(light);
    }
    ZVReleaseLight(&slots[slot]);
    slots[slot] = light;
    return kOk;
}
