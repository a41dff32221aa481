#include "engine_client/light_buffer_runner.h"

#include "engine/geometry/object.h"
#include "engine/render/light_buffer.h"
#include "engine/render/light_buffer_api.h"

namespace zoruvis {
namespace {

bool ForwardProgress(float progress, void* cookie) {
    return static_cast<IZVLightBufsUser*>(cookie)->OnLightBufferProgress(progress);
}

}  // namespace

bool CZVLightBufferRunner::Start() {
    if (made_ || busy_ || !user_.IsReadyForLightBuffers()) {
        return false;
    }
    busy_ = true;
    Reset();
    user_.GetLightBufferObjects(&objects_);
    std::vector<zvhLightWrapper> lights;
    user_.GetLightBufferLights(&lights);
    ZVRenderParams params;
    user_.GetLightBufferRenderParams(&params);
    user_.OnLightBuffersStarting();
    ZVLightBufferOptions options;
    user_.GetLightBufferOptions(&options);

    std::vector<Object_*> objects;
    for (const zvhObjectWrapper& object : objects_) {
        objects.push_back(object.Get());
    }
    std::vector<Light_*> rawLights;
    for (const zvhLightWrapper& light : lights) {
        rawLights.push_back(light.Get());
    }
    const base::HResult result = ZVComputeLightBuffers(
        static_cast<std::uint32_t>(objects.size()), objects.data(),
        static_cast<std::uint32_t>(rawLights.size()), rawLights.data(), params.weightScale,
        &options, ForwardProgress, &user_, false, nullptr, 0);
    busy_ = false;
    if (base::Failed(result)) {
        Reset();
        user_.OnLightBuffersFailed();
        return false;
    }
    made_ = true;
    user_.OnLightBuffersFinished();
    return true;
}

void CZVLightBufferRunner::Reset() {
    for (const zvhObjectWrapper& object : objects_) {
        if (object.Get() != nullptr) {
            ReleaseLightBuffers(*object.Get());
        }
    }
    made_ = false;
    objects_.clear();
}

}  // namespace zoruvis
