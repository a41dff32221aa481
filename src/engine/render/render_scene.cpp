// The scene renderer's entry: a plain frame is one pass of the frame renderer; a frame with
// planar mirrors is a stencil pass that marks every mirror with its group, one reflected pass
// per group of coplanar mirrors, and a final pass that draws the scene around them. What lies
// behind a partly transparent mirror is drawn first into a texture of each back-buffer part,
// which the final pass lays over the mirror.

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/back_buffer.h"
#include "engine/geometry/object.h"
#include "engine/render/frame_renderer.h"
#include "engine/render/light.h"
#include "engine/render/light_rig.h"
#include "engine/render/mirror_record.h"
#include "engine/render/scene_utilities.h"
#include "engine/render/view.h"
#include "engine/resources/material.h"
#include "engine/resources/texture.h"
#include "engine/zv_api.h"
#include "platform/gfx/device.h"
#include "platform/math/matrix.h"
#include "platform/math/plane.h"

namespace {

constexpr float kSamePlaneDot = 0.999f;
constexpr float kSamePlaneDistance = 0.005f;
constexpr std::uint32_t kFirstMirrorGroup = 2;

// While the see-through textures of a frame are drawn, its see-through mirrors are no mirrors:
// the texture shows what lies behind them.
bool IsBeingSeenThrough(const Object_* object, std::uint32_t part,
                        const std::vector<MirrorRecord>* seenThrough) {
    return seenThrough != nullptr &&
           std::any_of(seenThrough->begin(), seenThrough->end(), [&](const MirrorRecord& m) {
               return m.object == object && m.part == part && m.savedAlpha < 1.0f;
           });
}

// Every part that is a mirror seen from the eye, its plane in world space facing the eye; none
// of the mirrors being seen through.
std::vector<MirrorRecord> CollectMirrors(std::span<Object_* const> objects, math::Vec3 eye,
                                         const std::vector<MirrorRecord>* seenThrough) {
    std::vector<MirrorRecord> mirrors;
    for (Object_* object : objects) {
        if (object == nullptr || object->model() == nullptr) {
            continue;
        }
        object->ApplyPartRecords(false);
        auto& parts = object->model()->parts();
        const math::Vec3 localEye = math::TransformCoord(eye, object->inverseWorld());
        for (std::uint32_t part = 0; part < parts.size(); ++part) {
            parts[part].stencilId = 0;
            Material_* material = nullptr;
            if (!IsVisibleMirror(*object, part, &material, &localEye) ||
                IsBeingSeenThrough(object, part, seenThrough)) {
                continue;
            }
            MirrorRecord record;
            record.object = object;
            record.part = part;
            record.plane = math::Normalize(math::TransformPlane(
                parts[part].mirrorPlane, math::Transpose(object->inverseWorld())));
            if (math::DotCoord(record.plane, eye) < 0) {
                const math::Plane& p = record.plane;
                record.plane = {-p.a, -p.b, -p.c, -p.d};
            }
            record.material = material;
            if (material != nullptr) {
                record.savedAlpha = material->colours.diffuse.a;
                record.savedFlags = material->flags;
            }
            mirrors.push_back(record);
        }
        object->RestorePartRecords(false);
    }
    return mirrors;
}

// Groups coplanar mirrors; returns the plane of each group in group order.
std::vector<math::Plane> GroupMirrors(std::vector<MirrorRecord>& mirrors) {
    std::vector<math::Plane> planes;
    for (std::size_t i = 0; i < mirrors.size(); ++i) {
        if (mirrors[i].grouped) {
            continue;
        }
        const auto group = static_cast<std::uint32_t>(kFirstMirrorGroup + planes.size());
        const math::Plane& plane = mirrors[i].plane;
        planes.push_back(plane);
        mirrors[i].grouped = true;
        mirrors[i].group = group;
        for (std::size_t j = i + 1; j < mirrors.size(); ++j) {
            const math::Plane& other = mirrors[j].plane;
            if (!mirrors[j].grouped &&
                math::Dot(math::NormalOf(plane), math::NormalOf(other)) > kSamePlaneDot &&
                std::fabs(plane.d - other.d) < kSamePlaneDistance) {
                mirrors[j].grouped = true;
                mirrors[j].group = group;
            }
        }
    }
    return planes;
}

base::HResult RenderFrame(ZVRenderParams& params, std::span<Object_* const> objects,
                          std::span<Light_* const> givenLights,
                          const std::vector<MirrorRecord>* seenThrough);

bool IsSeeThroughMirror(const MirrorRecord& mirror) {
    return mirror.savedAlpha < 1.0f;
}

// Draws the scene with the see-through mirrors as plain transparent parts into a texture of
// each back-buffer part. When a texture cannot be made the see-through mirrors are dropped from
// the frame instead.
void RenderSeeThroughTextures(ZVRenderParams& params, std::span<Object_* const> objects,
                              std::span<Light_* const> lights, std::vector<MirrorRecord>& mirrors) {
    auto& parts = params.backBuffer->parts;
    for (auto& part : parts) {
        part->seeThrough.reset();
    }
    if (GlobalOptionByte() == 0 ||
        std::none_of(mirrors.begin(), mirrors.end(), IsSeeThroughMirror)) {
        return;
    }
    std::vector<std::shared_ptr<gfx::Texture>> textures(parts.size());
    for (std::size_t k = 0; k < parts.size(); ++k) {
        BackBufferPart_& part = *parts[k];
        if (part.device == nullptr) {
            continue;
        }
        gfx::Device& device = *part.device->device;
        const auto width = static_cast<std::uint32_t>(part.tile.width());
        const auto height = static_cast<std::uint32_t>(part.tile.height());
        if (width == 0 || height == 0 ||
            device.CreateTexture(width, height, 1, gfx::usage::kRenderTarget, gfx::Format::A8R8G8B8,
                                 gfx::Pool::Default, &textures[k]) < 0) {
            std::erase_if(mirrors, IsSeeThroughMirror);
            return;
        }
        for (const MirrorRecord& mirror : mirrors) {
            if (IsSeeThroughMirror(mirror) && mirror.material != nullptr) {
                mirror.material->flags &= ~material_flag::kTransparent;
            }
        }
        const std::shared_ptr<gfx::Surface> savedTarget = device.GetRenderTarget();
        const std::shared_ptr<gfx::Surface> savedDepth = device.GetDepthStencilSurface();
        device.SetRenderTarget(textures[k]->GetSurfaceLevel(0));
        const std::uint8_t savedNoPresent = params.noPresent;
        const PixelCallback savedCallback = params.pixelCallback;
        const LightingSettings* savedSettings = params.lightingSettings;
        params.noPresent = 1;
        params.pixelCallback = nullptr;
        params.lightingSettings = nullptr;
        RenderFrame(params, objects, lights, &mirrors);
        params.noPresent = savedNoPresent;
        params.pixelCallback = savedCallback;
        params.lightingSettings = savedSettings;
        for (const MirrorRecord& mirror : mirrors) {
            if (mirror.material != nullptr) {
                mirror.material->flags = mirror.savedFlags;
            }
        }
        device.SetRenderTarget(savedTarget);
        device.SetDepthStencilSurface(savedDepth);
    }
    for (std::size_t k = 0; k < parts.size(); ++k) {
        parts[k]->seeThrough = std::move(textures[k]);
    }
}

base::HResult RenderMirroredFrame(ZVRenderParams& params, ScenePassArguments arguments,
                                  std::vector<MirrorRecord>& mirrors,
                                  const std::vector<math::Plane>& planes) {
    const std::uint32_t mode = params.mode & ~render_mode::kMirrors;
    std::vector<OffscreenTargetSet> targets;
    arguments.mirrors = &mirrors;
    arguments.targets = params.pixelCallback != nullptr ? &targets : nullptr;
    arguments.lastPass = false;
    // The stencil pass marks every mirror, see-through ones too; the later passes blend a
    // see-through mirror over what it reflects.
    for (const MirrorRecord& mirror : mirrors) {
        if (mirror.material != nullptr) {
            mirror.material->colours.diffuse.a = 1.0f;
        }
    }
    params.mode = render_mode::kStencilOnly;
    RenderScenePass(params, arguments);
    for (const MirrorRecord& mirror : mirrors) {
        if (mirror.material != nullptr) {
            mirror.material->colours.diffuse.a = mirror.savedAlpha;
        }
    }

    params.mode = mode;
    auto* masks = params.maskObjects;
    params.maskObjects = nullptr;
    const std::uint8_t savedAuto = params.view->desc().autoNearFar;
    ViewDesc desc = params.view->desc();
    desc.autoNearFar = 1;
    params.view->SetViewDesc(desc);
    for (std::size_t g = 0; g < planes.size(); ++g) {
        arguments.mirrorPlane = &planes[g];
        arguments.stencilReference = static_cast<std::uint32_t>(kFirstMirrorGroup + g);
        RenderScenePass(params, arguments);
    }
    desc = params.view->desc();
    desc.autoNearFar = savedAuto;
    params.view->SetViewDesc(desc);
    params.maskObjects = masks;

    params.mode = mode | render_mode::kFinalMirrorPass;
    arguments.mirrorPlane = nullptr;
    arguments.stencilReference = 0;
    arguments.lastPass = true;
    return RenderScenePass(params, arguments);
}

// The scene drawn into a new texture of the back buffer's one part instead of onto the screen.
base::HResult RenderToTexture(ZVRenderParams& params, std::uint32_t objectCount,
                              Object_* const* objects, std::uint32_t lightCount,
                              Light_* const* lights) {
    Texture_** out = params.outTexture;
    *out = nullptr;
    if (params.backBuffer->parts.size() != 1 || params.backBuffer->parts[0]->device == nullptr) {
        return base::kFail;
    }
    BackBufferPart_& part = *params.backBuffer->parts[0];
    gfx::Device& device = *part.device->device;
    const auto width = static_cast<std::uint32_t>(part.tile.width());
    const auto height = static_cast<std::uint32_t>(part.tile.height());
    std::shared_ptr<gfx::Texture> texture;
    if (width == 0 || height == 0 ||
        device.CreateTexture(width, height, 1, gfx::usage::kRenderTarget, gfx::Format::A8R8G8B8,
                             gfx::Pool::Default, &texture) < 0) {
        return base::kFail;
    }
    const std::shared_ptr<gfx::Surface> savedTarget = device.GetRenderTarget();
    const std::shared_ptr<gfx::Surface> savedDepth = device.GetDepthStencilSurface();
    device.SetRenderTarget(texture->GetSurfaceLevel(0));

    const std::uint8_t savedNoPresent = params.noPresent;
    const PixelCallback savedCallback = params.pixelCallback;
    std::shared_ptr<gfx::Texture> savedSeeThrough = std::move(part.seeThrough);
    params.noPresent = 1;
    params.pixelCallback = nullptr;
    params.outTexture = nullptr;
    const base::HResult result = ZVRenderScene(&params, objectCount, objects, lightCount, lights);
    params.noPresent = savedNoPresent;
    params.pixelCallback = savedCallback;
    params.outTexture = out;
    part.seeThrough = std::move(savedSeeThrough);

    device.SetRenderTarget(savedTarget);
    device.SetDepthStencilSurface(savedDepth);
    *out = new Texture_(nullptr, texture, TextureImageInfo{width, height});
    return result;
}

// One frame: plain, or with its mirrors. `seenThrough` names the see-through mirrors of the
// frame whose see-through textures this frame draws, else null.
base::HResult RenderFrame(ZVRenderParams& params, std::span<Object_* const> objects,
                          std::span<Light_* const> givenLights,
                          const std::vector<MirrorRecord>* seenThrough) {
    // The frame's lights: the rig of the lighting settings (which takes in the given lights),
    // else the given lights; and the settings' fog.
    const LightingSettings* settings = params.lightingSettings;
    std::vector<Light_*> rig = BuildLightRig(objects, settings, 0, params.view, givenLights);
    FogDesc* const savedFog = params.fog;
    FogDesc settingsFog;
    if (settings != nullptr && settings->fog.on != 0) {
        settingsFog = MakeFog(settings->fog.start, settings->fog.end, &settings->fog.colour, true,
                              settings->fog.endFromFar != 0);
        params.fog = &settingsFog;
    }

    ScenePassArguments arguments;
    arguments.objects = objects;
    arguments.lights = settings != nullptr ? std::span<Light_* const>(rig) : givenLights;
    arguments.lastPass = true;
    if (params.mirrorGroupCount != nullptr) {
        *params.mirrorGroupCount = 0;
    }
    const std::uint32_t savedMode = params.mode;
    const bool wantsMirrors = (params.mode & render_mode::kMirrors) != 0 &&
                              (params.mode & 0xFFFu) <= render_mode::kModeLow12 &&
                              params.view != nullptr;
    std::vector<MirrorRecord> mirrors;
    std::vector<math::Plane> planes;
    if (wantsMirrors) {
        math::Vec3 eye;
        params.view->GetCamera(&eye, nullptr, nullptr);
        mirrors = CollectMirrors(arguments.objects, eye, seenThrough);
        planes = GroupMirrors(mirrors);
    }
    base::HResult result = base::kOk;
    if (wantsMirrors && params.mirrorGroupCount != nullptr) {
        *params.mirrorGroupCount = static_cast<std::uint32_t>(planes.size());
    } else {
        if (!mirrors.empty()) {
            RenderSeeThroughTextures(params, arguments.objects, arguments.lights, mirrors);
        }
        if (!mirrors.empty()) {
            result = RenderMirroredFrame(params, arguments, mirrors, planes);
        } else {
            // A frame without mirrors is one plain pass.
            params.mode &= ~render_mode::kMirrors;
            result = RenderScenePass(params, arguments);
        }
    }
    params.mode = savedMode;
    for (const MirrorRecord& mirror : mirrors) {
        if (mirror.material != nullptr) {
            mirror.material->colours.diffuse.a = mirror.savedAlpha;
            mirror.material->flags = mirror.savedFlags;
        }
    }
    FreeLightRig(settings, objects, rig);
    params.fog = savedFog;
    return result;
}

}  // namespace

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
    if (params->outTexture != nullptr) {
        return RenderToTexture(*params, objectCount, objects, lightCount, lights);
    }
    return RenderFrame(*params, {objects, objectCount}, {lights, lightCount}, nullptr);
}

base::HResult ZVSetObjectCarriesLights(Object_* object, std::uint8_t on) {
    if (object == nullptr) {
        return base::kInvalidArg;
    }
    object->carriesLights = on != 0;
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
