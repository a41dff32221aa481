// The scene renderer's entry: a plain frame is one pass of the frame renderer.

#include <vector>

#include "engine/core/back_buffer.h"
#include "engine/geometry/object.h"
#include "engine/render/frame_renderer.h"
#include "engine/render/light.h"
#include "engine/render/scene_utilities.h"
#include "engine/zv_api.h"

base::HResult ZVRenderScene(ZVRenderParams* params, std::uint32_t objectCount,
                            Object_* const* objects, std::uint32_t lightCount,
                            Light_* const* lights) {
    if (StartedRoot() == nullptr) {
        return base::kFail;
    }
    if (params == nullptr || params->backBuffer == nullptr ||
        (objectCount != 0 && objects == nullptr) || (lightCount != 0 && lights == nullptr)) {
        return base::kInvalidArg;
    }
    ScenePassArguments arguments;
    arguments.objects = {objects, objectCount};
    arguments.lights = {lights, lightCount};
    arguments.lastPass = true;
    return RenderScenePass(*params, arguments);
}

base::HResult ZVSetObjectCarriesLights(Object_* object, std::uint8_t on) {
    if (object == nullptr) {
        return base::kInvalidArg;
    }
    object->carriesLights = on != 0;
    return base::kOk;
}

base::HResult ZVSetObjectRecordLight(Object_* object, std::uint32_t record, Light_* light) {
    if (object == nullptr) {
        return base::kInvalidArg;
    }
    if (object->recordLights.size() <= record) {
        object->recordLights.resize(record + 1);
    }
    if (light != nullptr) {
        light->AddRef();
        object->recordLights[record].reset(light, [](Light_* held) { held->Release(); });
    } else {
        object->recordLights[record].reset();
    }
    return base::kOk;
}

base::HResult ZVSetObjectShadowCasting(Object_* object, Light_* const* lights,
                                       std::uint32_t lightCount, const math::Plane* planes,
                                       std::uint32_t planeCount) {
    if (object == nullptr || (lightCount != 0 && lights == nullptr) ||
        (planeCount != 0 && planes == nullptr)) {
        return base::kInvalidArg;
    }
    object->shadowLights.clear();
    for (std::uint32_t i = 0; i < lightCount; ++i) {
        if (lights[i] != nullptr) {
            const ShadowLightValues values = GetShadowLightValues(*lights[i]);
            object->shadowLights.push_back({values.position, values.colour});
        }
    }
    object->shadowPlanes.assign(planes, planes + planeCount);
    return base::kOk;
}
