// Drawing a frame of the player control: the shown objects, the objects the host adds for the
// frame, and the lights (the navigation's rig when the scene brings none).

#include <QPainter>
#include <cmath>

#include "converter/player/player_control.h"
#include "engine/render/light_buffer.h"
#include "engine/render/light_buffer_api.h"
#include "engine/render/light_rig.h"
#include "engine/zv_api.h"
#include "engine_client/box.h"
#include "platform/base/random.h"
#include "platform/image/qimage_bridge.h"
#include "platform/math/matrix.h"
#include "platform/math/plane.h"

namespace converter {

namespace {

constexpr float kRigColourShare = 0.45f;
// The rig's point lights bake the soft shadows when the scene brings no lights: a directional
// light always casts a hard edge. At this sharpness each light is sampled 16 times.
constexpr float kSoftShadowSharpness = 0.5f;
// The jitter of the light samples starts from the same seed each bake, so that one scene
// always bakes to the same picture.
constexpr std::uint32_t kSoftShadowSeed = 1;

Light_* MakeRigLight(const zoruvis::RigLight& rig) {
    LightDesc desc;
    ZVInitLightDesc(&desc);
    desc.light.type = rig.positional ? gfx::LightType::Point : gfx::LightType::Directional;
    // The rig's colours add up to more than three times white; shared out over its lights
    // they light a face that several of them reach without burning it out.
    const float share = kRigColourShare;
    desc.light.diffuse = {rig.colour.x * share, rig.colour.y * share, rig.colour.z * share,
                          rig.colour.w};
    desc.light.specular = desc.light.diffuse;
    // The rig's four lights together give a dim ambient light, so that shaded sides stay
    // readable without washing the lit ones out.
    desc.light.ambient = {0.06f, 0.06f, 0.06f, 1.0f};
    desc.light.position = {rig.position.x, rig.position.y, rig.position.z};
    desc.light.direction = {rig.direction.x, rig.direction.y, rig.direction.z};
    desc.light.range = 1e6f;
    desc.light.attenuation0 = 1.0f;
    Light_* light = nullptr;
    if (ZVCreateLight(&desc, &light) != base::kOk) {
        return nullptr;
    }
    // A new light faces -z from the origin; its placement turns it to shine from the rig's
    // direction (which points towards the light) onto the scene.
    const math::Vec3 back = math::Normalize(rig.direction);
    const math::Vec3 helper = std::fabs(back.z) > 0.9f ? math::Vec3{1, 0, 0} : math::Vec3{0, 0, 1};
    const math::Vec3 x = math::Normalize(math::Cross(helper, back));
    const math::Vec3 y = math::Cross(back, x);
    math::Mat4 placement;
    const math::Vec3 rows[4] = {x, y, back, rig.position};
    for (int r = 0; r < 4; ++r) {
        placement.m[r][0] = rows[r].x;
        placement.m[r][1] = rows[r].y;
        placement.m[r][2] = rows[r].z;
    }
    ZVSetLightTransform(light, &placement);
    return light;
}

// The world planes of an object's shadow records, each turned as its record says.
void CollectShadowPlanes(Object_* object, std::vector<math::Plane>& planes) {
    std::uint32_t count = 0;
    std::uint32_t* parts = nullptr;
    std::uint32_t* faces = nullptr;
    std::uint8_t* flipped = nullptr;
    if (ZVGetObjectShadows(object, &count, &parts, &faces, &flipped) != base::kOk) {
        return;
    }
    Model_* model = nullptr;
    math::Mat4 world;
    if (count != 0 && ZVGetObjectModel(object, &model) == base::kOk &&
        ZVGetObjectWorldMatrix(object, &world) == base::kOk) {
        const auto inverse = math::Inverse(world);
        for (std::uint32_t i = 0; inverse && i < count; ++i) {
            math::Plane plane;
            if (ZVGetModelPartPlane(model, parts[i], faces[i], &plane) != base::kOk) {
                continue;
            }
            plane = math::Normalize(math::TransformPlane(plane, math::Transpose(*inverse)));
            if (flipped != nullptr && flipped[i] != 0) {
                plane = {-plane.a, -plane.b, -plane.c, -plane.d};
            }
            planes.push_back(plane);
        }
    }
    ZVReleaseModel(&model);
    ZVFreeShadowLists(&parts, &faces, &flipped);
}

}  // namespace

void CPlayerControl::UpdateShadowCasting(const std::vector<Light_*>& lights) {
    std::vector<math::Plane> planes;
    if (settings_.shadowsOn != 0) {
        for (const auto& object : objects_) {
            CollectShadowPlanes(object.Get(), planes);
        }
    }
    // Every shown object casts onto every shadow plane of the scene, by the scene's first (key)
    // light: a shadow per light would darken the planes with copies that no eye expects.
    const bool casting = !planes.empty() && !lights.empty();
    for (const auto& object : objects_) {
        ZVSetObjectShadowCasting(object.Get(), casting ? lights.data() : nullptr, casting ? 1 : 0,
                                 casting ? planes.data() : nullptr,
                                 casting ? static_cast<std::uint32_t>(planes.size()) : 0);
    }
}

bool CPlayerControl::UpdateSoftShadows(const std::vector<Light_*>& lights) {
    std::vector<math::Plane> planes;
    if (settings_.shadowsOn != 0 && settings_.softShadows > 0) {
        for (const auto& object : objects_) {
            CollectShadowPlanes(object.Get(), planes);
        }
    }
    if (planes.empty() || lights.empty()) {
        DropSoftShadows();
        return false;
    }
    std::vector<float> key;
    for (const math::Plane& plane : planes) {
        key.insert(key.end(), {plane.a, plane.b, plane.c, plane.d});
    }
    const std::vector<const Light_*> keyLights(lights.begin(), lights.end());
    bool sameObjects = softShadowObjects_.size() == objects_.size();
    for (std::size_t i = 0; sameObjects && i < objects_.size(); ++i) {
        sameObjects = softShadowObjects_[i].Get() == objects_[i].Get();
    }
    if (sameObjects && key == softShadowPlanes_ && keyLights == softShadowLights_) {
        return softShadowsBaked_;
    }
    DropSoftShadows();
    // Only the shadow planes are baked (the parts that carry a shadow record); every shown
    // object casts onto them.
    ZVLightBufferOptions options;
    options.onWhat = 1;
    options.resolution = 2;
    options.intensity = 1.0f;
    options.ambientIntensity = 0.2f;
    std::vector<Object_*> objects;
    zoruvis::Box3 box;
    for (const auto& object : objects_) {
        objects.push_back(object.Get());
        math::Vec3 low, high;
        if (ZVGetObjectBoundingBox(object.Get(), &low, &high) == base::kOk) {
            zoruvis::MergeBox(box, {low, high});
        }
    }
    std::vector<Light_*> bakeLights = lights_;
    if (bakeLights.empty()) {
        for (const zoruvis::RigLight& rig : zoruvis::FrameLightRig(box, true)) {
            if (Light_* light = MakeRigLight(rig)) {
                LightDesc desc;
                ZVGetLightDesc(light, &desc);
                desc.auxFlag = 1;
                desc.auxFactor = kSoftShadowSharpness;
                // Two lights, not four: each keeps its whole colour.
                desc.light.diffuse = {rig.colour.x, rig.colour.y, rig.colour.z, rig.colour.w};
                ZVSetLightDesc(light, &desc);
                bakeLights.push_back(light);
            }
        }
    }
    softShadowObjects_ = objects_;
    softShadowPlanes_ = std::move(key);
    softShadowLights_ = keyLights;
    base::SeedRand15(kSoftShadowSeed);
    softShadowsBaked_ =
        !bakeLights.empty() &&
        ZVComputeLightBuffers(static_cast<std::uint32_t>(objects.size()), objects.data(),
                              static_cast<std::uint32_t>(bakeLights.size()), bakeLights.data(),
                              nullptr, &options, nullptr, nullptr, false, nullptr, 0) == base::kOk;
    if (lights_.empty()) {
        for (Light_*& light : bakeLights) {
            ZVReleaseLight(&light);
        }
    }
    if (!softShadowsBaked_) {
        // A failed bake leaves the planar shadows in place; it is not tried again until the
        // scene changes.
        for (const auto& object : softShadowObjects_) {
            ReleaseLightBuffers(*object.Get());
        }
    }
    return softShadowsBaked_;
}

void CPlayerControl::DropSoftShadows() {
    if (softShadowsBaked_) {
        for (const auto& object : softShadowObjects_) {
            ReleaseLightBuffers(*object.Get());
        }
    }
    softShadowObjects_.clear();
    softShadowPlanes_.clear();
    softShadowLights_.clear();
    softShadowsBaked_ = false;
}

std::vector<Light_*> CPlayerControl::FrameLights() {
    if (!lights_.empty()) {
        return lights_;
    }
    if (rigLights_.empty()) {
        zoruvis::Box3 box;
        for (const auto& object : objects_) {
            math::Vec3 low, high;
            if (ZVGetObjectBoundingBox(object.Get(), &low, &high) == base::kOk) {
                zoruvis::MergeBox(box, {low, high});
            }
        }
        for (const zoruvis::RigLight& rig : zoruvis::FrameLightRig(box, false)) {
            if (Light_* light = MakeRigLight(rig)) {
                rigLights_.push_back(light);
            }
        }
    }
    return rigLights_;
}

void CPlayerControl::DropRigLights() {
    DropSoftShadows();
    for (Light_*& light : rigLights_) {
        ZVReleaseLight(&light);
    }
    rigLights_.clear();
}

bool CPlayerControl::DrawScene(BackBuffer_* backBuffer, ui::Size viewport) {
    if (!attached_ || !view_.IsValid() || backBuffer == nullptr) {
        return false;
    }
    UpdateViewAspect(viewport);
    std::vector<Object_*> sceneObjects;
    std::vector<Object_*> overlayObjects;
    const RenderContext context{view_.Get(), viewport};
    if (renderSink_ != nullptr) {
        renderSink_->CollectFrameObjects(context, sceneObjects, overlayObjects);
    }
    // The frame's own objects stay pickable until the next frame.
    frameObjects_.clear();
    for (Object_* object : sceneObjects) {
        frameObjects_.emplace_back(object);
    }
    std::vector<Object_*> drawn = DrawnObjects();
    drawn.insert(drawn.end(), overlayObjects.begin(), overlayObjects.end());
    const std::vector<Light_*> lights = FrameLights();
    UpdateShadowCasting(lights);
    const bool softShadows = UpdateSoftShadows(lights);

    ZVRenderParams params;
    params.backBuffer = backBuffer;
    params.view = view_.Get();
    params.intensity = &brightness_;
    params.shadows = settings_.shadowsOn != 0 && !softShadows ? 1 : 0;
    if (settings_.reflectionsOn != 0) {
        params.mode |= render_mode::kMirrors;
    }
    params.headlight = 1;
    const base::HResult result =
        ZVRenderScene(&params, static_cast<std::uint32_t>(drawn.size()), drawn.data(),
                      static_cast<std::uint32_t>(lights.size()), lights.data());
    if (renderSink_ != nullptr) {
        renderSink_->OnFrameDone();
    }
    return result == base::kOk;
}

bool CPlayerControl::RenderFrame() {
    if (!Exists()) {
        return false;
    }
    if (!backBuffer_.IsValid() && backBuffer_.Create(this, 0) != base::kOk) {
        return false;
    }
    return DrawScene(backBuffer_.Get(), ViewportSize());
}

namespace {

// A window of an exact size that keeps what is presented to it.
class OffscreenWindow : public DeviceWindow {
  public:
    explicit OffscreenWindow(ui::Size size) : size_(size) {}
    bool ClientRectOnScreen(gfx::Rect* rect) const override {
        *rect = {0, 0, size_.width, size_.height};
        return true;
    }
    void ShowPixels(const gfx::Rect&, const image::Bitmap& pixels) override { pixels_ = pixels; }
    const image::Bitmap& pixels() const { return pixels_; }

  private:
    ui::Size size_;
    image::Bitmap pixels_;
};

}  // namespace

QImage CPlayerControl::RenderToImage(ui::Size size) {
    if (size.IsEmpty()) {
        return {};
    }
    OffscreenWindow window(size);
    zoruvis::zvhBackBufferWrapper backBuffer;
    if (backBuffer.Create(&window, 0) != base::kOk) {
        return {};
    }
    // The camera keeps its shape for the window; the picture gets the width of the same view.
    const ui::Size shown = ViewportSize();
    const bool drawn = DrawScene(backBuffer.Get(), size);
    UpdateViewAspect(shown);
    if (!drawn || window.pixels().empty()) {
        return {};
    }
    return image::ToQImage(window.pixels());
}

}  // namespace converter
