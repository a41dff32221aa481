#include "engine_client/scene_drawer.h"

namespace zoruvis {

CZVSceneDrawer::CZVSceneDrawer(CZVSceneDrawerUserInterface* user, const ZVRenderParams& params)
    : user_(user), params_(params), view_(params.view) {}

bool CZVSceneDrawer::Draw() {
    std::uint32_t objectCount = 0;
    Object_* const* objects = nullptr;
    std::uint32_t lightCount = 0;
    Light_* const* lights = nullptr;
    user_->GetObjects(&objectCount, &objects);
    user_->GetLights(params_, &lightCount, &lights);
    user_->BeforeDraw();
    const bool drawn = Render(params_, objectCount, objects, lightCount, lights);
    user_->ReleaseLights(&lightCount, &lights);
    user_->ReleaseObjects(&objectCount, &objects);
    return drawn;
}

bool CZVSceneDrawer::Render(ZVRenderParams& params, std::uint32_t objectCount,
                            Object_* const* objects, std::uint32_t lightCount,
                            Light_* const* lights) {
    return base::Succeeded(ZVRenderScene(&params, objectCount, objects, lightCount, lights));
}

}  // namespace zoruvis
