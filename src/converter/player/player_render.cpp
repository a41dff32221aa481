// Drawing a frame of the player control: the shown objects, the objects the host adds for the
// frame, and the lights (the navigation's rig when the scene brings none).

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "converter/player/player_control.h"
#include "engine/geometry/object.h"
#include "engine/render/background.h"
#include "engine/render/background_pass.h"
#include "engine/render/light.h"
#include "engine/render/light_buffer.h"
#include "engine/render/light_buffer_api.h"
#include "engine/render/light_buffer_bake.h"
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

bool CPlayerControl::SoftShadowKey::Matches(const SoftShadowKey& other) const {
    if (objects.size() != other.objects.size() || planes != other.planes ||
        lights != other.lights) {
        return false;
    }
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (objects[i].Get() != other.objects[i].Get()) {
            return false;
        }
    }
    return true;
}

// What one bake works on, held while it runs: the objects, the lights it bakes from (a
// reference each), and about how many triangles it draws.
struct CPlayerControl::SoftShadowBake {
    SoftShadowBake() = default;
    SoftShadowBake(const SoftShadowBake&) = delete;
    SoftShadowBake& operator=(const SoftShadowBake&) = delete;
    ~SoftShadowBake() {
        for (Light_*& light : lights) {
            ZVReleaseLight(&light);
        }
    }
    std::vector<zoruvis::zvhObjectWrapper> objects;
    std::vector<Light_*> lights;
    std::uint64_t triangles = 0;
};

namespace {

// A bake that draws more triangles than this (about a second's work of a software device) runs
// outside the window's painting and shows its progress.
constexpr std::uint64_t kLongBakeTriangles = 20'000'000;
// The occlusion directions of the largest light buffers.
constexpr std::uint64_t kMostOcclusionDirections = 256;
// How soon a bake that waits for other work looks again.
constexpr int kBakeRetryMs = 200;

std::uint64_t FaceCount(Object_* object) {
    std::uint64_t faces = 0;
    if (object != nullptr && object->model() != nullptr) {
        for (const PartRecord& part : object->model()->parts()) {
            faces += part.faceCount;
        }
    }
    return faces;
}

// The scene renders of each baked part: every shadow sample of every light, and the occlusion
// directions.
std::uint64_t RendersPerPart(const std::vector<Light_*>& lights,
                             const ZVLightBufferOptions& options) {
    std::uint64_t renders = options.ambientOcclusion != 0 ? kMostOcclusionDirections : 0;
    for (Light_* light : lights) {
        LightDesc desc;
        if (ZVGetLightDesc(light, &desc) == base::kOk && desc.castsShadows != 0) {
            const ShadowSampling sampling = ShadowSamplingFor(
                desc.shadowSharpness, desc.light.type == gfx::LightType::Directional);
            renders += std::uint64_t{sampling.grid} * sampling.grid;
        }
    }
    return renders;
}

// Hears the engine's steps for the host's progress; remembers a stop.
struct BakeRelay {
    IK4vPlayerWorkProgress* progress = nullptr;
    bool stopped = false;
};

bool RelayBakeStep(float done, void* cookie) {
    auto* relay = static_cast<BakeRelay*>(cookie);
    if (!relay->stopped && !relay->progress->OnStep(done)) {
        relay->stopped = true;
    }
    return !relay->stopped;
}

}  // namespace

CPlayerControl::SoftShadowKey CPlayerControl::CurrentSoftShadowKey(
    const std::vector<Light_*>& lights) const {
    SoftShadowKey key;
    std::vector<math::Plane> planes;
    if (settings_.shadowsOn != 0 && settings_.softShadows > 0 && !lights.empty()) {
        for (const auto& object : objects_) {
            CollectShadowPlanes(object.Get(), planes);
        }
    }
    if (planes.empty()) {
        return key;
    }
    for (const math::Plane& plane : planes) {
        key.planes.insert(key.planes.end(), {plane.a, plane.b, plane.c, plane.d});
    }
    key.objects = objects_;
    key.lights.assign(lights.begin(), lights.end());
    return key;
}

void CPlayerControl::PrepareSoftShadowBake(const std::vector<Light_*>& lights,
                                           const SoftShadowKey& key, SoftShadowBake& bake) const {
    bake.objects = objects_;
    zoruvis::Box3 box;
    std::uint64_t faces = 0;
    for (const auto& object : objects_) {
        math::Vec3 low, high;
        if (ZVGetObjectBoundingBox(object.Get(), &low, &high) == base::kOk) {
            zoruvis::MergeBox(box, {low, high});
        }
        faces += FaceCount(object.Get());
    }
    // The scene's own lights (or its light group's) bake as they are; the rig bakes from point
    // lights made for the bake.
    if (lights != rigLights_) {
        for (Light_* light : lights) {
            ZVLightAddRef(light);
            bake.lights.push_back(light);
        }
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
                bake.lights.push_back(light);
            }
        }
    }
    const std::uint64_t planes = key.planes.size() / 4;
    bake.triangles = faces * planes * RendersPerPart(bake.lights, lightBufferOptions_);
}

bool CPlayerControl::UpdateSoftShadows(const std::vector<Light_*>& lights, bool windowFrame) {
    if (baking_) {
        return false;  // a bake runs: what it has made so far is not drawn
    }
    SoftShadowKey key = CurrentSoftShadowKey(lights);
    if (key.planes.empty()) {
        DropSoftShadows();
        return false;
    }
    if (key.Matches(softShadowKey_)) {
        return softShadowsBaked_;
    }
    DropSoftShadows();
    SoftShadowBake bake;
    PrepareSoftShadowBake(lights, key, bake);
    if (windowFrame && bakeProgress_ && bake.triangles >= kLongBakeTriangles) {
        // This frame shows the planar shadows; the bake follows once it is on screen.
        ScheduleSoftShadowBake(0);
        return false;
    }
    return RunSoftShadowBake(bake, std::move(key), nullptr);
}

bool CPlayerControl::RunSoftShadowBake(SoftShadowBake& bake, SoftShadowKey key,
                                       IK4vPlayerWorkProgress* progress) {
    std::vector<Object_*> objects;
    for (const auto& object : bake.objects) {
        objects.push_back(object.Get());
    }
    const ZVLightBufferOptions options = lightBufferOptions_;
    softShadowKey_ = std::move(key);
    bakeOutdated_ = false;
    BakeRelay relay{progress};
    base::SeedRand15(kSoftShadowSeed);
    baking_ = true;
    const bool ran =
        !bake.lights.empty() &&
        ZVComputeLightBuffers(static_cast<std::uint32_t>(objects.size()), objects.data(),
                              static_cast<std::uint32_t>(bake.lights.size()), bake.lights.data(),
                              nullptr, &options, progress != nullptr ? RelayBakeStep : nullptr,
                              &relay, false, nullptr, 0) == base::kOk;
    baking_ = false;
    softShadowsBaked_ = ran && !relay.stopped && !bakeOutdated_;
    if (!softShadowsBaked_) {
        // A failed or cancelled bake leaves the planar shadows, with nothing half made; it is
        // not tried again until the scene changes.
        for (const auto& object : bake.objects) {
            ReleaseLightBuffers(*object.Get());
        }
    }
    if (bakeOutdated_) {
        // The scene changed meanwhile: the next frame bakes for what it is now.
        softShadowKey_ = {};
        bakeOutdated_ = false;
    }
    return softShadowsBaked_;
}

void CPlayerControl::ScheduleSoftShadowBake(int delayMs) {
    if (bakeScheduled_ || !Exists()) {
        return;
    }
    bakeScheduled_ = true;
    QTimer::singleShot(delayMs, widget(), [this] { RunScheduledSoftShadowBake(); });
}

void CPlayerControl::RunScheduledSoftShadowBake() {
    bakeScheduled_ = false;
    if (!attached_ || !Exists() || baking_) {
        return;
    }
    // Other long work shows its progress with the window's frame held, or a prompt is open:
    // the bake waits for them.
    if (FrameHeldByOtherWork() || !widget()->window()->isEnabled() ||
        QApplication::activeModalWidget() != nullptr) {
        ScheduleSoftShadowBake(kBakeRetryMs);
        return;
    }
    const std::vector<Light_*> lights = FrameLights();
    SoftShadowKey key = CurrentSoftShadowKey(lights);
    if (key.planes.empty() || key.Matches(softShadowKey_)) {
        return;
    }
    DropSoftShadows();
    SoftShadowBake bake;
    PrepareSoftShadowBake(lights, key, bake);
    {
        std::unique_ptr<IK4vPlayerWorkProgress> progress =
            bakeProgress_ ? bakeProgress_() : nullptr;
        RunSoftShadowBake(bake, std::move(key), progress.get());
    }
    Redraw();
}

void CPlayerControl::DropSoftShadows() {
    if (baking_) {
        // The engine works on them: they go when the bake ends.
        bakeOutdated_ = true;
        return;
    }
    if (softShadowsBaked_) {
        for (const auto& object : softShadowKey_.objects) {
            ReleaseLightBuffers(*object.Get());
        }
    }
    softShadowKey_ = {};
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
        softShadows = UpdateSoftShadows(lights, plan.window);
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
    return DrawScene(backBuffer_.Get(), FramePlan{viewport, true, true});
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
