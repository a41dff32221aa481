#include "engine/render/light_rig.h"

#include <cmath>

#include "engine/geometry/object.h"
#include "engine/render/view.h"
#include "platform/math/matrix.h"

namespace {

// The key light and its companions stand 20 units up; the top light 2.5.
constexpr math::Vec3 kKeyPosition{0, 0, 20};
constexpr math::Vec3 kTopPosition{0, 0, 2.5f};
constexpr float kHeadTilt = -0.1f;

Light_* PlacedLight(const LightDesc& desc, math::Vec3 position, math::Vec3 direction) {
    auto* light = new Light_(desc);
    light->SetPlacement(ComputeLightOrientation(position, direction));
    return light;
}

}  // namespace

std::vector<Light_*> BuildLightRig(std::span<Object_* const> objects,
                                   const LightingSettings* settings, std::uint32_t set, View_* view,
                                   std::span<Light_* const> extraLights) {
    std::vector<Light_*> rig;
    if (settings == nullptr || set > 1) {
        return rig;
    }
    const LightSet& lights = settings->sets[set];
    const float a = settings->azimuth;
    const float e = settings->elevation;
    const math::Vec3 d =
        settings->direction != nullptr
            ? *settings->direction
            : math::Vec3{-std::cos(e) * std::cos(a), -std::cos(e) * std::sin(a), -std::sin(e)};
    if (lights.keyOn) {
        rig.push_back(PlacedLight(lights.lights[LightSet::kKey], kKeyPosition, d));
    }
    if (lights.fillOn) {
        const math::Vec3 fill{(d.y + 2 * d.x) / -3.0f, (2 * d.y - d.x) / -3.0f, 2 * d.z};
        rig.push_back(PlacedLight(lights.lights[LightSet::kFill], kKeyPosition, fill));
    }
    if (lights.headOn && view != nullptr) {
        math::Vec3 eye, target, up;
        view->GetCamera(&eye, &target, &up);
        auto* head = new Light_(lights.lights[LightSet::kHead]);
        head->SetPlacement(math::RotationX(kHeadTilt) * math::RotationZ(kHeadTilt) *
                           ComputeLightOrientation(eye, target - eye));
        rig.push_back(head);
    }
    if (lights.topOn) {
        rig.push_back(PlacedLight(lights.lights[LightSet::kTop], kTopPosition, {0, 0, -1}));
    }
    if (lights.pointLightsOn) {
        for (const math::Vec3& position : settings->pointLights) {
            rig.push_back(PlacedLight(lights.lights[LightSet::kPoint], position, {0, 0, -1}));
        }
    }
    if (lights.extraLightsOn) {
        for (Light_* light : extraLights) {
            if (light != nullptr) {
                light->AddRef();
                rig.push_back(light);
            }
        }
    }
    for (Object_* object : objects) {
        if (object != nullptr) {
            object->shading = lights.shading;
        }
    }
    return rig;
}

void FreeLightRig(const LightingSettings* settings, std::span<Object_* const> objects,
                  std::vector<Light_*>& rig) {
    if (settings == nullptr) {
        return;
    }
    for (Light_* light : rig) {
        light->Release();
    }
    rig.clear();
    for (Object_* object : objects) {
        if (object != nullptr) {
            object->shading.reset();
        }
    }
}

base::HResult ZVInitLightBufferOptions(ZVLightBufferOptions* options) {
    if (options == nullptr) {
        return base::kInvalidArg;
    }
    *options = ZVLightBufferOptions{};
    return base::kOk;
}
