#pragma once
// Conveniences over the engine handle wrappers: loading models into wrappers, lights, objects
// made from model files and their models, cloning an object in place, grouping equal materials
// and taking the raw handles of a list of wrappers. Each answers the engine's result, and kFail
// for a missing argument.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "engine_client/handles.h"

class ModelConstructor_;

namespace zoruvis {

// Engine calls that answer whether they succeeded (their result is not negative).
bool ZVGetPartUserObject(const zvhMaterialWrapper& material, std::uint32_t key,
                         PartUserObject** object);
bool ZVGetPartUserObject(const zvhTextureWrapper& texture, std::uint32_t key,
                         PartUserObject** object);
bool ZVGetMaterialFactor(const zvhMaterialWrapper& material, std::uint8_t* transparent,
                         float* factor);
bool ZVClearMaterialDesc(MaterialDesc& desc);
// `points` are x, y, z triples; `uvs`, when given, one u, v pair per point.
bool ZVModelConstructorAddPolygon(ModelConstructor_* constructor, std::span<const float> points,
                                  const float* uvs);

base::HResult LoadModel(zvhModelWrapper& out, const char* path);
base::HResult LoadModel(zvhModelWrapper& out, const char* path, std::uint8_t useCache,
                        std::uint8_t allow3ds);
base::HResult LoadModel(zvhModelWrapper& out, const char* path, std::uint8_t useCache,
                        std::uint8_t allow3ds, std::uint8_t modelFlags);

base::HResult CreateObjectFromFile(const char* path, const math::Mat4* placement,
                                   zvhObjectWrapper& out);
// Loads the model, smooths it by `angle` when asked, and places an object of it.
base::HResult CreateSmoothedObjectFromFile(const char* path, std::uint8_t useCache,
                                           std::uint8_t allow3ds, std::uint8_t modelFlags,
                                           bool smooth, float angle, const math::Mat4* placement,
                                           zvhObjectWrapper& out);
// A new light of the description into `out`.
base::HResult CreateLight(zvhLightWrapper& out, const LightDesc* desc);
// The model an object was made of, into `out`.
base::HResult GetObjectModel(const zvhObjectWrapper& object, zvhModelWrapper& out);

// Replaces the held object by a clone with the same placement.
base::HResult ReplaceObjectByClone(zvhObjectWrapper& object);

// The same engine material; with `deep`, also two materials of equal descriptions.
bool MaterialsEqual(bool deep, const zvhMaterialWrapper& a, const zvhMaterialWrapper& b);
// Hands the first material of every group of equal materials to `visitor`, in order.
void GroupEqualMaterials(const std::vector<zvhMaterialWrapper>& materials, bool deep,
                         const std::function<void(const zvhMaterialWrapper&)>& visitor);

template <typename Wrapper>
auto GetHandleArray(const std::vector<Wrapper>& wrappers) {
    std::vector<decltype(wrappers.front().Get())> handles;
    handles.reserve(wrappers.size());
    for (const Wrapper& wrapper : wrappers) {
        handles.push_back(wrapper.Get());
    }
    return handles;
}

}  // namespace zoruvis
