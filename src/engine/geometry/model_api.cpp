// The flat API of models.

#include <algorithm>
#include <cstring>

#include "engine/core/engine_memory.h"
#include "engine/geometry/mirror_planes.h"
#include "engine/geometry/model.h"
#include "engine/geometry/model_rebuild.h"
#include "engine/geometry/object.h"
#include "engine/resources/material.h"
#include "engine/zv_api.h"
#include "platform/math/plane.h"

using base::kFail;
using base::kInvalidArg;
using base::kOk;

namespace {

constexpr char kFileFilter[] = "*.e3d;*.c3d;*.x;*.lmo;*.zco;*.k4v;*.sp3d";
constexpr char kExtendedFileFilter[] = "*.e3d;*.c3d;*.x;*.lmo;*.zco;*.k4v;*.sp3d;*.3ds;*.prj";

}  // namespace

base::HResult ZVModelAddRef(Model_* model) {
    if (model != nullptr) {
        model->AddRef();
    }
    return kOk;
}

base::HResult ZVReleaseModel(Model_** model) {
    if (model == nullptr) {
        return kInvalidArg;
    }
    if (*model != nullptr) {
        LoadedPart_::Release(*model);
        *model = nullptr;
    }
    return kOk;
}

base::HResult ZVGetModelPartCount(Model_* model, std::uint32_t* count) {
    if (model == nullptr || count == nullptr) {
        return kInvalidArg;
    }
    *count = model->PartCount();
    return kOk;
}

base::HResult ZVGetModelPartMaterial(Model_* model, std::uint32_t part, Material_** material) {
    if (material != nullptr) {
        *material = nullptr;
    }
    if (model == nullptr || material == nullptr) {
        return kInvalidArg;
    }
    if (part >= model->PartCount()) {
        return kFail;
    }
    *material = model->parts()[part].material;
    if (*material != nullptr) {
        (*material)->AddRef();
    }
    return kOk;
}

base::HResult ZVSetModelMaterials(Model_* model, Material_* const* templates, std::uint32_t count) {
    if (StartedRoot() == nullptr) {
        return kFail;
    }
    if (model == nullptr || templates == nullptr || count == 0) {
        return kInvalidArg;
    }
    return model->ApplyPartTemplates(templates, count);
}

base::HResult ZVGetModelBoundingBox(Model_* model, math::Vec3* min, math::Vec3* max) {
    if (StartedRoot() == nullptr) {
        return kFail;
    }
    if (model == nullptr || min == nullptr || max == nullptr) {
        return kInvalidArg;
    }
    *min = model->baseBounds().min;
    *max = model->baseBounds().max;
    return kOk;
}

base::HResult ZVGetModelFlipFlag(Model_* model, std::uint8_t* flag) {
    if (model == nullptr || flag == nullptr) {
        return kInvalidArg;
    }
    *flag = model->rotate ? 1 : 0;
    return kOk;
}

base::HResult ZVGetModelFlag(Model_* model, std::uint8_t* flag) {
    if (StartedRoot() == nullptr) {
        return kFail;
    }
    if (model == nullptr || flag == nullptr) {
        return kInvalidArg;
    }
    *flag = model->modelFlag;
    return kOk;
}

base::HResult ZVGetModelLightSources(Model_* model, std::uint32_t* count, float** records) {
    if (model == nullptr || count == nullptr) {
        return kInvalidArg;
    }
    const auto& lights = model->lightSources();
    *count = static_cast<std::uint32_t>(lights.size());
    if (records == nullptr) {
        return kOk;
    }
    *records = nullptr;
    if (lights.empty()) {
        return kOk;
    }
    *records = engine_memory::AllocateArray<float>(lights.size() * 7);
    for (std::size_t i = 0; i < lights.size() && *records != nullptr; ++i) {
        float* out = *records + i * 7;
        const ModelLightSource& light = lights[i];
        const float values[7] = {light.position.x, light.position.y, light.position.z,
                                 light.colour.x,   light.colour.y,   light.colour.z,
                                 light.weight};
        std::memcpy(out, values, sizeof values);
        if (model->rotate) {
            out[0] = -out[0];
            out[1] = -out[1];
        }
    }
    return kOk;
}

base::HResult ZVSetModelNameList(Model_* model, const char* list) {
    if (model == nullptr) {
        return kInvalidArg;
    }
    model->nameList().clear();
    for (const char* name = list; name != nullptr && *name != '\0'; name += std::strlen(name) + 1) {
        model->nameList().emplace_back(name);
    }
    return kOk;
}

void SetLoadedNameList(LoadedModelRecord& record, const char* text) {
    record.loadedName = text != nullptr ? std::string(text) : std::string();
}

base::HResult ZVSetModelGrowth(Model_* model, float a, float b, float c, float d, float endTime) {
    if (StartedRoot() == nullptr) {
        return kFail;
    }
    if (model == nullptr) {
        return kInvalidArg;
    }
    const float height = d != 0 ? c / d : 1.0f;
    const float width = b != 0 ? (a / b) * height : height;
    model->growth = {true, 0.0f, {width, width, height}, endTime, {1, 1, 1}};
    for (Object_* object : model->objects()) {
        object->UpdateGrowthTransform(object->growthTime());
    }
    return kOk;
}

base::HResult ZVGetSupportedFileFilter(std::uint8_t extended, char** text) {
    if (text == nullptr) {
        return kInvalidArg;
    }
    *text = engine_memory::DuplicateString(extended != 0 ? kExtendedFileFilter : kFileFilter);
    return kOk;
}

base::HResult ZVSetModelExtraRecords(Model_* model, const ExtraRecord* records,
                                     std::uint32_t count) {
    if (model == nullptr || (count > 0 && records == nullptr)) {
        return kInvalidArg;
    }
    model->extraRecords().assign(records, records + count);
    return kOk;
}

base::HResult ZVSetModelExtraRecordsFromBlob(Model_* model, const std::uint8_t* blob,
                                             std::uint32_t size) {
    if (model == nullptr) {
        return kInvalidArg;
    }
    model->extraRecords().clear();
    if (blob == nullptr) {
        return kFail;
    }
    return ReadExtraRecordBlob({blob, size}, model->extraRecords());
}

base::HResult ZVGetModelExtraRecords(Model_* model, ExtraRecord** records, std::uint32_t* count,
                                     std::uint8_t** blob, std::uint32_t* size) {
    if (model == nullptr || (count != nullptr && records == nullptr) ||
        (size != nullptr && blob == nullptr)) {
        return kInvalidArg;
    }
    const auto& extra = model->extraRecords();
    if (records != nullptr && count != nullptr) {
        *records = nullptr;
        *count = static_cast<std::uint32_t>(extra.size());
        if (!extra.empty()) {
            *records = new ExtraRecord[extra.size()];
            std::copy(extra.begin(), extra.end(), *records);
        }
    }
    if (blob != nullptr && size != nullptr) {
        *blob = nullptr;
        *size = 0;
        if (!extra.empty()) {
            const std::vector<std::uint8_t> bytes = WriteExtraRecordBlob(extra);
            *blob = static_cast<std::uint8_t*>(engine_memory::Allocate(bytes.size()));
            if (*blob != nullptr) {
                std::memcpy(*blob, bytes.data(), bytes.size());
                *size = static_cast<std::uint32_t>(bytes.size());
            }
        }
    }
    return kOk;
}

base::HResult ZVHasModelExtraRecords(Model_* model, std::uint8_t* has) {
    if (model == nullptr || has == nullptr) {
        return kInvalidArg;
    }
    *has = model->extraRecords().empty() ? 0 : 1;
    return kOk;
}

base::HResult ZVFreeModelExtraRecords(std::uint32_t, ExtraRecord** records, std::uint8_t** second) {
    if (records != nullptr) {
        delete[] * records;
        *records = nullptr;
    }
    engine_memory::FreeAndNull(second);
    return kOk;
}

base::HResult ZVTransformVertices(ExtraRecord* records, std::uint32_t count,
                                  const math::Mat4* matrix) {
    if (records == nullptr || matrix == nullptr) {
        return kInvalidArg;
    }
    TransformExtraRecords({records, count}, *matrix);
    return kOk;
}

base::HResult ZVGetModelPartPlane(Model_* model, std::uint32_t part, std::uint32_t face,
                                  math::Plane* plane) {
    if (model == nullptr || plane == nullptr) {
        return kInvalidArg;
    }
    *plane = {};
    std::array<ModelVertex, 3> corners;
    if (base::Failed(model->GetPartFaceVertices(part, face, false, &corners))) {
        return kFail;
    }
    *plane = math::PlaneFromPoints(corners[0].position, corners[1].position, corners[2].position);
    return kOk;
}

base::HResult ZVGetModelPartMirror(Model_* model, std::uint32_t part, std::uint32_t* kind,
                                   PlaneSettings* settings) {
    if (model == nullptr || kind == nullptr) {
        return kInvalidArg;
    }
    if (part >= model->PartCount()) {
        return kFail;
    }
    *kind = model->parts()[part].kind;
    if (settings != nullptr) {
        *settings = GetPlaneSettings(model->parts()[part]);
    }
    return kOk;
}

base::HResult ZVSetModelPartMirror(Model_* model, std::uint32_t part, std::uint32_t kind,
                                   const PlaneSettings* settings) {
    if (model == nullptr) {
        return kInvalidArg;
    }
    if (part >= model->PartCount()) {
        return kFail;
    }
    SetPlaneSettings(model->parts()[part], kind, settings);
    return kOk;
}

base::HResult ZVSmoothModel(Model_* model, float angle, Model_** smoothed) {
    if (model == nullptr) {
        return kInvalidArg;
    }
    if (smoothed != nullptr) {
        *smoothed = nullptr;
    }
    return model->Smooth(angle, smoothed) ? kOk : kFail;
}

base::HResult ZVCreateModelFromSource(Object_* const* objects, std::uint32_t count,
                                      std::uint32_t vertexLimit, std::uint32_t faceLimit,
                                      Model_** model, std::uint8_t mergeParts) {
    if (model == nullptr) {
        return kInvalidArg;
    }
    *model = nullptr;
    if (count == 0) {
        return kOk;
    }
    if (objects == nullptr) {
        return kInvalidArg;
    }
    *model = new Model_();
    return BuildModelFromObjects({objects, count}, vertexLimit, faceLimit, mergeParts != 0, *model);
}

base::HResult ZVSetModelProperties(Model_* model,
                                   const base::IzoruVector<ModelProperty>* properties) {
    if (StartedRoot() == nullptr) {
        return kFail;
    }
    if (model == nullptr) {
        return kInvalidArg;
    }
    model->properties().clear();
    for (std::uint32_t i = 0; properties != nullptr && i < properties->GetCount(); ++i) {
        const ModelProperty* property = properties->GetAt(i);
        model->properties().emplace_back(property->name, property->value);
    }
    return kOk;
}
