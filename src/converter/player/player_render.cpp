// Drawing a frame of the player control: the shown objects, the objects the host adds for the
// frame, and the lights (the navigation's rig when the scene brings none).

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "converter/player/player_control.h"
#include "engine/render/background.h"
#include "engine/render/background_pass.h"
#include "engine/render/light_buffer.h"
#include "engine/render/light_buffer_api.h"
#include "engine/render/light_rig.h"
#include "engine/zv_api.h"
#include "engine_client/box.h"
#include "engine_client/simple_view.h"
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
    const ZVLightBufferOptions options = lightBufferOptions_;
    std::vector<Object_*> objects;
    zoruvis::Box3 box;
    for (const auto& object : objects_) {
        objects.push_back(object.Get());
        math::Vec3 low, high;
        if (ZVGetObjectBoundingBox(object.Get(), &low, &high) == base::kOk) {
            zoruvis::MergeBox(box, {low, high});
        }
    }
    // The scene's own lights (or its light group's) bake as they are; the rig bakes from point
    // lights made for the bake.
    const bool rigLit = lights == rigLights_;
    std::vector<Light_*> bakeLights;
    if (!rigLit) {
        bakeLights = lights;
    } else {
        for (const zoruvis::RigLight& rig : zoruvis::FrameLightRig(box, true)) {
            if (Light_* light = MakeRigLight(rig)) {
                LightDesc desc;
                ZVGetLightDesc(light, &desc);
                desc.castsShadows = 1;
                desc.shadowSharpness = kSoftShadowSharpness;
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
    if (rigLit) {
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
    if (useSceneLights_ && !lights_.empty()) {
        return lights_;
    }
    if (settings_.lightMode < lightTable_.size()) {
        std::vector<Light_*> group;
        for (Light_* light : lightTable_[settings_.lightMode]) {
            if (light != nullptr) {
                group.push_back(light);
            }
        }
        if (!group.empty()) {
            return group;
        }
    }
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

bool CPlayerControl::DrawScene(BackBuffer_* backBuffer, const FramePlan& plan) {
    if (!attached_ || !view_.IsValid() || backBuffer == nullptr) {
        return false;
    }
    std::vector<Object_*> sceneObjects;
    std::vector<Object_*> overlayObjects;
    if (plan.wholeScene && renderSink_ != nullptr) {
        const RenderContext context{view_.Get(), plan.picture};
        renderSink_->CollectFrameObjects(context, sceneObjects, overlayObjects);
    }
    // The frame's own objects stay pickable until the next frame.
    frameObjects_.clear();
    for (Object_* object : sceneObjects) {
        frameObjects_.emplace_back(object);
    }
    std::vector<Object_*> drawn;
    if (plan.wholeScene) {
        drawn = DrawnObjects();
        drawn.insert(drawn.end(), overlayObjects.begin(), overlayObjects.end());
    }
    const std::vector<Light_*> lights = FrameLights();
    bool softShadows = false;
    if (plan.wholeScene) {
        UpdateShadowCasting(lights);
        softShadows = UpdateSoftShadows(lights);
    }

    ZVRenderParams params;
    params.backBuffer = backBuffer;
    params.view = view_.Get();
    params.background = FrameBackground(plan.picture, plan.wholeScene);
    params.intensity = &brightness_;
    params.shadows = settings_.shadowsOn != 0 && !softShadows ? 1 : 0;
    if (settings_.reflectionsOn != 0) {
        params.mode |= render_mode::kMirrors;
    }
    params.headlight = 1;
    const base::HResult result =
        ZVRenderScene(&params, static_cast<std::uint32_t>(drawn.size()), drawn.data(),
                      static_cast<std::uint32_t>(lights.size()), lights.data());
    if (plan.wholeScene && renderSink_ != nullptr) {
        renderSink_->OnFrameDone();
    }
    return result == base::kOk;
}

Background_* CPlayerControl::FrameBackground(ui::Size picture, bool withLayers) {
    // The layers' places, each list in drawing order; the key of the built background.
    std::vector<BackgroundLayerEntry> entries[2];
    std::vector<float> key;
    if (withLayers) {
        for (std::size_t i = 0; i < layers_.size(); ++i) {
            const PlayerLayerRecord& layer = layers_[i];
            const auto rect =
                PlaceListedLayer(layers_, i, view_.Get(), static_cast<float>(picture.width),
                                 static_cast<float>(picture.height));
            if (!rect || !layer.material.IsValid()) {
                continue;
            }
            BackgroundLayerEntry entry;
            entry.material = layer.material.Get();
            entry.left = rect->left;
            entry.right = rect->right;
            entry.top = rect->top;
            entry.bottom = rect->bottom;
            entries[layer.inFront ? 1 : 0].push_back(entry);
            key.insert(key.end(), {layer.inFront ? 1.0f : 0.0f, rect->left, rect->right, rect->top,
                                   rect->bottom});
        }
    }
    // A background of its own is needed only for a document's background or for layers.
    if (background_ == nullptr && key.empty()) {
        DropFrameBackground();
        return nullptr;
    }
    if (frameBackground_ != nullptr && key == frameBackgroundKey_) {
        return frameBackground_;
    }
    DropFrameBackground();
    BackgroundSettings settings = background_ != nullptr ? *background_ : DefaultBackground();
    settings.firstLayerCount = static_cast<std::uint32_t>(entries[0].size());
    settings.firstLayers = entries[0].empty() ? nullptr : entries[0].data();
    settings.secondLayerCount = static_cast<std::uint32_t>(entries[1].size());
    settings.secondLayers = entries[1].empty() ? nullptr : entries[1].data();
    // The background takes its own references of the textures and the layers' materials.
    if (ZVCreateBackground(&settings, &frameBackground_) != base::kOk) {
        frameBackground_ = nullptr;
    }
    frameBackgroundKey_ = std::move(key);
    return frameBackground_;
}

BackgroundSettings CPlayerControl::DefaultBackground() {
    Background_* fallback = MakeDefaultBackground();
    BackgroundSettings settings = fallback->settings();
    settings.images.clear();
    fallback->Release();
    return settings;
}

void CPlayerControl::DropFrameBackground() {
    ZVReleaseBackground(&frameBackground_);
    frameBackgroundKey_.clear();
}

bool CPlayerControl::RenderFrame() {
    if (!Exists()) {
        return false;
    }
    if (!backBuffer_.IsValid() && backBuffer_.Create(this, 0) != base::kOk) {
        return false;
    }
    const ui::Size viewport = ViewportSize();
    UpdateViewAspect(viewport);
    return DrawScene(backBuffer_.Get(), FramePlan{viewport, true});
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

QImage CPlayerControl::RenderToImage(ui::Size size, std::optional<ui::Size> maxTile,
                                     const TileProgress& progress) {
    return RenderPicture(size, maxTile, true, progress);
}

QImage CPlayerControl::RenderBackgroundToImage(ui::Size size) {
    return RenderPicture(size, std::nullopt, false);
}

QImage CPlayerControl::RenderPicture(ui::Size size, std::optional<ui::Size> maxTile,
                                     bool wholeScene, const TileProgress& progress) {
    ViewDesc shown;
    if (size.IsEmpty() || !attached_ || !zoruvis::ReadViewDesc(view_.Get(), &shown)) {
        return {};
    }
    // The device draws at most its back buffer's size at once.
    std::uint32_t deviceWidth = 0;
    std::uint32_t deviceHeight = 0;
    if (ZVGetDeviceInfo(&deviceWidth, &deviceHeight) != base::kOk || deviceWidth == 0 ||
        deviceHeight == 0) {
        return {};
    }
    ui::Size tile{static_cast<int>(deviceWidth), static_cast<int>(deviceHeight)};
    if (maxTile && !maxTile->IsEmpty()) {
        tile = {std::min(tile.width, maxTile->width), std::min(tile.height, maxTile->height)};
    }
    // The camera keeps its shape for the window; the picture gets the width of the same view.
    UpdateViewAspect(size);
    ViewDesc whole;
    zoruvis::ReadViewDesc(view_.Get(), &whole);
    QImage picture(size.width, size.height, QImage::Format_ARGB32);
    if (picture.isNull()) {
        zoruvis::WriteViewDesc(view_.Get(), shown);
        return {};
    }
    const int columns = (size.width + tile.width - 1) / tile.width;
    const int tiles = columns * ((size.height + tile.height - 1) / tile.height);
    bool drawn = true;
    for (int y = 0; drawn && y < size.height; y += tile.height) {
        for (int x = 0; drawn && x < size.width; x += tile.width) {
            const int w = std::min(tile.width, size.width - x);
            const int h = std::min(tile.height, size.height - y);
            // A tile is the part of the whole view's window that its pixels cover; the whole
            // window stays the reference that the background and the layers are laid out in.
            ViewDesc part = whole;
            const float width = whole.window[1] - whole.window[0];
            const float height = whole.window[3] - whole.window[2];
            part.window[0] = whole.window[0] + width * static_cast<float>(x) / size.width;
            part.window[1] = whole.window[0] + width * static_cast<float>(x + w) / size.width;
            part.window[2] = whole.window[2] + height * static_cast<float>(y) / size.height;
            part.window[3] = whole.window[2] + height * static_cast<float>(y + h) / size.height;
            std::copy(std::begin(whole.window), std::end(whole.window), part.referenceWindow);
            zoruvis::WriteViewDesc(view_.Get(), part);
            OffscreenWindow window({w, h});
            zoruvis::zvhBackBufferWrapper backBuffer;
            drawn = backBuffer.Create(&window, 0) == base::kOk &&
                    DrawScene(backBuffer.Get(), FramePlan{size, wholeScene}) &&
                    !window.pixels().empty();
            if (drawn) {
                QPainter painter(&picture);
                painter.setCompositionMode(QPainter::CompositionMode_Source);
                painter.drawImage(x, y, image::ToQImage(window.pixels()));
            }
            if (drawn && progress) {
                // The window may paint while the caller shows progress: it gets its own view.
                zoruvis::WriteViewDesc(view_.Get(), shown);
                drawn = progress((y / tile.height) * columns + x / tile.width + 1, tiles);
            }
        }
    }
    zoruvis::WriteViewDesc(view_.Get(), shown);
    // The layers were placed for the picture; the window's frame places them again.
    DropFrameBackground();
    return drawn ? picture : QImage();
}

}  // namespace converter
