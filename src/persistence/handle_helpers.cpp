#include "persistence/handle_helpers.h"

#include <algorithm>

#include "engine/geometry/model_constructor.h"
#include "engine/resources/material.h"
#include "engine/resources/texture.h"

namespace zoruvis {
namespace {

// Runs a loading call into a fresh handle and hands it to `out` on success.
template <typename Load>
base::HResult LoadInto(zvhModelWrapper& out, const char* path, Load load) {
    if (path == nullptr) {
        return base::kFail;
    }
    Model_* model = nullptr;
    const base::HResult result = load(&model);
    if (!base::Failed(result) && model != nullptr) {
        out.Attach(model, false);
    }
    return result;
}

base::HResult PlaceObject(const zvhModelWrapper& model, const math::Mat4* placement,
                          zvhObjectWrapper& out) {
    Object_* object = nullptr;
    const base::HResult result = ZVCreateObject(model.Get(), &object, placement);
    if (!base::Failed(result) && object != nullptr) {
        out.Attach(object, false);
    }
    return result;
}

}  // namespace

bool ZVGetPartUserObject(const zvhMaterialWrapper& material, std::uint32_t key,
                         PartUserObject** object) {
    return !base::Failed(::ZVGetPartUserObject(material.Get(), key, object));
}

bool ZVGetPartUserObject(const zvhTextureWrapper& texture, std::uint32_t key,
                         PartUserObject** object) {
    return !base::Failed(::ZVGetPartUserObject(texture.Get(), key, object));
}

bool ZVGetMaterialFactor(const zvhMaterialWrapper& material, std::uint8_t* transparent,
                         float* factor) {
    return !base::Failed(::ZVGetMaterialFactor(material.Get(), transparent, factor));
}

bool ZVClearMaterialDesc(MaterialDesc& desc) {
    return !base::Failed(::ZVClearMaterialDesc(&desc));
}

bool ZVModelConstructorAddPolygon(ModelConstructor_* constructor, std::span<const float> points,
                                  const float* uvs) {
    return !base::Failed(::ZVModelConstructorAddPolygon(
        constructor, points.data(), static_cast<std::uint32_t>(points.size() / 3), uvs));
}

base::HResult LoadModel(zvhModelWrapper& out, const char* path) {
    return LoadInto(out, path, [&](Model_** model) { return ZVLoadModel(path, model); });
}

base::HResult LoadModel(zvhModelWrapper& out, const char* path, std::uint8_t useCache,
                        std::uint8_t allow3ds) {
    return LoadInto(out, path,
                    [&](Model_** model) { return ZVLoadModelEx(path, useCache, allow3ds, model); });
}

base::HResult LoadModel(zvhModelWrapper& out, const char* path, std::uint8_t useCache,
                        std::uint8_t allow3ds, std::uint8_t modelFlags) {
    return LoadInto(out, path, [&](Model_** model) {
        return ZVLoadModelEx2(path, useCache, allow3ds, modelFlags, model);
    });
}

base::HResult CreateObjectFromFile(const char* path, const math::Mat4* placement,
                                   zvhObjectWrapper& out) {
    zvhModelWrapper model;
    const base::HResult loaded = LoadModel(model, path);
    return base::Failed(loaded) ? loaded : PlaceObject(model, placement, out);
}

base::HResult CreateSmoothedObjectFromFile(const char* path, std::uint8_t useCache,
                                           std::uint8_t allow3ds, std::uint8_t modelFlags,
                                           bool smooth, float angle, const math::Mat4* placement,
                                           zvhObjectWrapper& out) {
    zvhModelWrapper model;
    base::HResult result = LoadModel(model, path, useCache, allow3ds, modelFlags);
    if (base::Failed(result)) {
        return result;
    }
    if (smooth) {
        Model_* smoothed = nullptr;
        result = ZVSmoothModel(model.Get(), angle, &smoothed);
        if (base::Failed(result)) {
            return result;
        }
        model.Attach(smoothed, false);
    }
    return PlaceObject(model, placement, out);
}

base::HResult CreateLight(zvhLightWrapper& out, const LightDesc* desc) {
    if (desc == nullptr) {
        return base::kFail;
    }
    Light_* light = nullptr;
    const base::HResult result = ZVCreateLight(desc, &light);
    if (!base::Failed(result) && light != nullptr) {
        out.Attach(light, false);
    }
    return result;
}

base::HResult GetObjectModel(const zvhObjectWrapper& object, zvhModelWrapper& out) {
    if (!object.IsValid()) {
        return base::kFail;
    }
    Model_* model = nullptr;
    const base::HResult result = ZVGetObjectModel(object.Get(), &model);
    if (!base::Failed(result) && model != nullptr) {
        out.Attach(model, false);
    }
    return result;
}

base::HResult ReplaceObjectByClone(zvhObjectWrapper& object) {
    if (!object.IsValid()) {
        return base::kFail;
    }
    Object_* clone = nullptr;
    base::HResult result = ZVCloneObject(&clone, object.Get());
    if (base::Failed(result) || clone == nullptr) {
        return base::Failed(result) ? result : base::kFail;
    }
    math::Mat4 placement;
    if (!base::Failed(ZVGetObjectTransform(object.Get(), &placement))) {
        result = ZVSetObjectTransform(clone, &placement);
    }
    object.Attach(clone, false);
    return result;
}

bool MaterialsEqual(bool deep, const zvhMaterialWrapper& a, const zvhMaterialWrapper& b) {
    if (a.Get() == b.Get()) {
        return true;
    }
    if (!deep || !a.IsValid() || !b.IsValid()) {
        return false;
    }
    MaterialDesc first;
    MaterialDesc second;
    std::uint8_t equal = 0;
    return ZVGetMaterialDesc(a.Get(), &first) == base::kOk &&
           ZVGetMaterialDesc(b.Get(), &second) == base::kOk &&
           ZVCompareMaterialDescs(&first, &second, &equal) == base::kOk && equal != 0;
}

void GroupEqualMaterials(const std::vector<zvhMaterialWrapper>& materials, bool deep,
                         const std::function<void(const zvhMaterialWrapper&)>& visitor) {
    std::vector<const zvhMaterialWrapper*> firsts;
    for (const zvhMaterialWrapper& material : materials) {
        const bool grouped = std::any_of(firsts.begin(), firsts.end(), [&](const auto* first) {
            return MaterialsEqual(deep, *first, material);
        });
        if (!grouped) {
            firsts.push_back(&material);
        }
    }
    for (const zvhMaterialWrapper* first : firsts) {
        visitor(*first);
    }
}

}  // namespace zoruvis
