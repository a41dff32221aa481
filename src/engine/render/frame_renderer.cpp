#include "engine/render/frame_renderer.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/core/back_buffer.h"
#include "engine/core/device_window.h"
#include "engine/core/engine_root.h"
#include "engine/geometry/object.h"
#include "engine/geometry/object_queries.h"
#include "engine/render/edge_lists.h"
#include "engine/render/impostors.h"
#include "engine/render/light.h"
#include "engine/render/scene_passes.h"
#include "engine/render/scene_utilities.h"
#include "engine/render/view.h"
#include "engine/resources/material.h"
#include "engine/resources/material_setup.h"
#include "platform/gfx/device.h"
#include "platform/math/matrix.h"
#include "platform/math/plane.h"

using gfx::RenderState;
namespace mode_bits = render_mode;

namespace {

constexpr float kNearLimit = 0.05f;
constexpr float kFarLimit = 1000.0f;
constexpr float kOrthographicEyeDistance = 100000000.0f;

bool IsTransparentObject(const Object_& object) {
    const Model_* model = object.model();
    for (std::uint32_t part = 0; part < model->PartCount(); ++part) {
        const Material_* material = object.EffectiveMaterial(part);
        if (material != nullptr && material->colours.diffuse.a < 1.0f) {
            return true;
        }
    }
    return false;
}

class FrameRenderer {
  public:
    FrameRenderer(ZVRenderParams& params, const ScenePassArguments& arguments, AllGlobals_& root)
        : params_(params), args_(arguments), root_(root) {}

    base::HResult Run();

  private:
    // The camera, frustum and near and far planes of the view; the outputs cleared.
    void ReadView();
    // The pass mode without its flag bits, and the lights it draws with.
    void ReadMode();
    // Every part of the back buffer, then the default device kept alive.
    base::HResult DrawParts();
    // A draw of one object with the frame's eye, view, states and parameters.
    ObjectDrawCall DrawCall(gfx::Device& device, std::uint32_t passMode) const;
    bool RecoverLostDevices();
    // kOk to draw, kFalse to skip the part, kFail when the part's reset failed.
    base::HResult TestDevice(Device_& device);
    base::HResult DrawPart(BackBufferPart_& part, std::uint32_t partIndex);
    std::vector<std::vector<Object_*>> ChooseObjects(FramePass& pass, BackBufferPart_& part);
    void FillPass(FramePass& pass);
    void ApplyView(BackBufferPart_& part, gfx::Device& device);
    void DrawOnTop(FramePass& pass, BackBufferPart_& part);
    void ReleaseEntries();
    base::HResult BeginOffscreen(gfx::Device& device, std::uint32_t partIndex);
    void EndOffscreen(gfx::Device& device);
    void SelectObjects(BackBufferPart_& part);
    Model_* ChooseModel(Object_& object, const BackBufferPart_& part);
    void FitNearFar();
    void SetUpLights(FramePass& pass);
    void AddObjectLights(FramePass& pass, std::uint32_t& count, float intensity);
    void EnableLight(gfx::Device& device, std::uint32_t index);
    bool LightsPerObject() const;
    void SwitchObjectLights(gfx::Device& device, bool on);
    void SetUpStates(FramePass& pass);
    void ClearAndBackground(FramePass& pass);
    void SetClipPlanes(FramePass& pass);
    void DrawMaskObjects(FramePass& pass);
    void DrawEntries(FramePass& pass);
    void DrawEntry(FramePass& pass, const FrameDrawEntry& entry);
    void DrawShadows(FramePass& pass);
    void Output(FramePass& pass, BackBufferPart_& part, std::uint32_t partIndex);

    ZVRenderParams& params_;
    const ScenePassArguments& args_;
    AllGlobals_& root_;

    std::uint32_t mode_ = 0;
    bool finalMirrorPass_ = false;
    bool mirrored_ = false;
    math::Vec3 eye_;          // the view's eye
    math::Vec3 distanceEye_;  // the eye for distance work
    math::Vec3 target_;
    std::vector<math::Plane> planes_;
    math::Mat4 mirror_;
    bool hasMirror_ = false;
    Light_* headlightOnlyLight_ = nullptr;
    bool lightsWaitForObjects_ = false;  // the pass's lights are set but left off
    std::span<Light_* const> lights_;
    float savedNear_ = 0.01f;
    float savedFar_ = 1000.0f;
    float near_ = 0;
    float far_ = 0;
    std::vector<FrameDrawEntry> entries_;
    // Every shown object that throws shadows, also one outside the view, with its model.
    std::vector<std::pair<Object_*, Model_*>> shadowCasters_;
    std::uint32_t clipMask_ = 0;
    std::uint32_t partsDrawn_ = 0;
    OffscreenTargetSet offscreen_;
    bool offscreenActive_ = false;
    bool noTarget_ = false;  // an off-screen target could not be made
    DeviceStateRecord* states_ = nullptr;
    MirrorPassInfo passInfo_;
};

base::HResult FrameRenderer::Run() {
    for (std::size_t i = 0; i < args_.objects.size(); ++i) {
        if (Object_* object = args_.objects[i]) {
            object->frameIndex = static_cast<std::uint32_t>(i);
        }
    }
    std::lock_guard lock(root_.renderLock);
    View_* view = params_.view;
    ReadView();
    ReadMode();
    if (!RecoverLostDevices()) {
        return base::kFail;
    }
    base::HResult result = DrawParts();
    if (view != nullptr && view->desc().autoNearFar != 0) {
        view->SetNearFar(savedNear_, savedFar_);
    }
    return result;
}

void FrameRenderer::ReadView() {
    View_* view = params_.view;
    if (view != nullptr) {
        math::Vec3 up;
        view->GetCamera(&eye_, &target_, &up);
        view->GetFrustumPlanes(planes_);
        savedNear_ = view->desc().nearPlane;
        savedFar_ = view->desc().farPlane;
    }
    if (params_.cleared != nullptr) {
        *params_.cleared = 0;
    }
    if (params_.animated != nullptr) {
        *params_.animated = 0;
    }
    distanceEye_ = eye_;
    if (view != nullptr && view->desc().orthographic != 0) {
        distanceEye_ = target_ + (eye_ - target_) * kOrthographicEyeDistance;
    }
    if (args_.mirrorPlane != nullptr) {
        mirror_ = math::Reflection(*args_.mirrorPlane);
        hasMirror_ = true;
    }
}

void FrameRenderer::ReadMode() {
    // The flag bits are taken off the mode: the final mirror pass is noted here, the wireframe
    // fill is read from the record where it is set, and mirrors are the scene renderer's.
    finalMirrorPass_ = (params_.mode & mode_bits::kFinalMirrorPass) != 0;
    mode_ =
        params_.mode & ~(mode_bits::kFinalMirrorPass | mode_bits::kWireframe | mode_bits::kMirrors);
    if ((mode_ & mode_bits::kModeLow12) != 0) {
        mode_ &= 0xFFF;
    }
    lights_ = args_.lights;
    if (mode_ == mode_bits::kHeadlightOnly && !lights_.empty()) {
        headlightOnlyLight_ = lights_.front();
        lights_ = {};
    }
}

base::HResult FrameRenderer::DrawParts() {
    BackBuffer_* backBuffer = params_.backBuffer;
    base::HResult result = base::kOk;
    Device_* lastDevice = nullptr;
    if (backBuffer != nullptr) {
        for (std::uint32_t i = 0; i < backBuffer->parts.size(); ++i) {
            BackBufferPart_& part = *backBuffer->parts[i];
            lastDevice = part.device;
            const base::HResult partResult = DrawPart(part, i);
            if (base::Failed(partResult)) {
                result = partResult;
            }
            if (noTarget_) {
                break;  // every device is being reset; nothing more is drawn
            }
        }
    }
    // The default device is only kept alive: tested and reset, never drawn.
    Device_* main = root_.devices().mainDevice();
    if (main != nullptr && main != lastDevice && main->device != nullptr) {
        if (TestDevice(*main) == base::kFail) {
            result = base::kFail;
        }
    }
    return result;
}

ObjectDrawCall FrameRenderer::DrawCall(gfx::Device& device, std::uint32_t passMode) const {
    ObjectDrawCall call;
    call.device = &device;
    call.eye = &distanceEye_;
    call.view = params_.view;
    call.passMode = passMode;
    call.states = states_;
    call.context = &params_;
    return call;
}

bool FrameRenderer::RecoverLostDevices() {
    std::vector<Device_*> marked;
    Device_* main = root_.devices().mainDevice();
    const auto mark = [&marked](Device_* device) {
        if (device != nullptr && device->resetPending &&
            std::find(marked.begin(), marked.end(), device) == marked.end()) {
            marked.push_back(device);
        }
    };
    mark(main);
    if (params_.backBuffer != nullptr) {
        for (const auto& part : params_.backBuffer->parts) {
            mark(part->device);
        }
    }
    if (marked.empty()) {
        return true;
    }
    const DeviceWindow* window =
        params_.backBuffer != nullptr ? params_.backBuffer->window : nullptr;
    for (Device_* device : marked) {
        device->resetPending = false;
        if (base::Failed(root_.devices().thread().RequestDeviceReset(device, window))) {
            return false;
        }
    }
    if (params_.backBuffer != nullptr) {
        params_.backBuffer->UpdateRegions();
    }
    return true;
}

base::HResult FrameRenderer::TestDevice(Device_& device) {
    const base::HResult level = device.device->TestCooperativeLevel();
    if (level == gfx::kDeviceLost) {
        return base::kFalse;
    }
    if (level == gfx::kDeviceNotReset ||
        device.presentParameters.multiSampleType != device.multiSample) {
        device.presentParameters.multiSampleType = device.multiSample;
        if (base::Failed(root_.devices().thread().RequestDirectReset(&device))) {
            return base::kFail;
        }
    }
    return base::kOk;
}

base::HResult FrameRenderer::DrawPart(BackBufferPart_& part, std::uint32_t partIndex) {
    if (part.busy || part.device == nullptr || part.device->device == nullptr) {
        return base::kOk;
    }
    part.busy = true;
    struct BusyClear {
        BackBufferPart_& part;
        ~BusyClear() { part.busy = false; }
    } busyClear{part};

    const base::HResult tested = TestDevice(*part.device);
    if (tested != base::kOk) {
        // A lost device is tried again next pass; a failed reset fails the pass.
        return tested == base::kFail ? base::kFail : base::kOk;
    }
    gfx::Device& device = *part.device->device;
    states_ = &part.device->setupAnswers;
    if ((args_.targets != nullptr || params_.pixelCallback != nullptr) &&
        base::Failed(BeginOffscreen(device, partIndex))) {
        root_.devices().thread().RequestResetAll();
        noTarget_ = true;
        return base::kFail;
    }

    FramePass pass{params_, device, part};
    pass.view = params_.view;
    const std::vector<std::vector<Object_*>> impostors = ChooseObjects(pass, part);
    device.SetViewport(part.viewport);
    if (params_.allLightsShown != nullptr) {
        *params_.allLightsShown = 1;
    }
    device.BeginScene();
    FillPass(pass);
    if (mode_ == mode_bits::kNormal) {
        ExpandMaterialAttachedObjects(pass, entries_);
    }
    SetUpLights(pass);
    SetUpStates(pass);
    ClearAndBackground(pass);
    if ((params_.mode & mode_bits::kWireframe) != 0) {
        device.SetRenderState(RenderState::FillMode, gfx::FillMode::Wireframe);
    }
    ApplyView(part, device);
    SetClipPlanes(pass);
    DrawMaskObjects(pass);
    DrawEntries(pass);
    if (!impostors.empty()) {
        DrawImpostorGroups(device, *params_.view, impostors);
    }
    DrawOnTop(pass, part);
    device.EndScene();
    Output(pass, part, partIndex);
    if (offscreenActive_) {
        EndOffscreen(device);
    }
    ReleaseEntries();
    ++partsDrawn_;
    return base::kOk;
}

// Which objects the pass draws, their near and far planes, and the groups drawn as impostors.
std::vector<std::vector<Object_*>> FrameRenderer::ChooseObjects(FramePass& pass,
                                                                BackBufferPart_& part) {
    if (params_.view != nullptr && params_.cells != nullptr) {
        CullObjectsByCells(pass, args_.objects);
    } else {
        for (Object_* object : args_.objects) {
            if (object != nullptr) {
                object->visible = true;
            }
        }
    }
    SelectObjects(part);
    FitNearFar();
    std::vector<std::vector<Object_*>> impostors;
    // Impostors stand where their copies stand: the stencil pass and a reflected pass draw the
    // copies themselves.
    if (params_.impostorThreshold != 0 && params_.view != nullptr && !hasMirror_ &&
        mode_ != mode_bits::kStencilOnly) {
        impostors = TakeImpostorGroups(
            entries_, params_.impostorThreshold,
            static_cast<std::uint32_t>(params_.backBuffer->covered.width()),
            static_cast<std::uint32_t>(params_.backBuffer->covered.height()), *params_.view, mode_);
    }
    return impostors;
}

void FrameRenderer::FillPass(FramePass& pass) {
    mirrored_ = finalMirrorPass_ || hasMirror_;
    pass.mode = mode_;
    pass.mirrored = mirrored_;
    pass.finalMirrorPass = finalMirrorPass_;
    pass.mirror = hasMirror_ ? &mirror_ : nullptr;
    pass.eye = distanceEye_;
    pass.target = target_;
    pass.nearPlane = near_;
    pass.farPlane = far_;
    pass.mirrorPlane = args_.mirrorPlane;
    pass.stencilReference = args_.stencilReference;
    pass.drawCall = DrawCall(pass.device, mode_);
}

// The view's transforms for the part of the covered area this part draws.
void FrameRenderer::ApplyView(BackBufferPart_& part, gfx::Device& device) {
    if (params_.view != nullptr && params_.backBuffer != nullptr) {
        const auto width = static_cast<std::int32_t>(params_.backBuffer->covered.width());
        const auto height = static_cast<std::int32_t>(params_.backBuffer->covered.height());
        const ViewTargetRect target{{0, 0, width, height}, part.client, &device};
        params_.view->ApplyToDevice(target, &part);
    }
}

// After the scene: the see-through texture, the lights' glows and flares and, once the picture
// is finished, the background's front layer.
void FrameRenderer::DrawOnTop(FramePass& pass, BackBufferPart_& part) {
    gfx::Device& device = pass.device;
    // The scene's lights go off again; the glow and flare of each light come on top.
    for (std::uint32_t i = 0; i < lights_.size(); ++i) {
        device.LightEnable(i, false);
    }
    if (finalMirrorPass_ && part.seeThrough != nullptr) {
        DrawSeeThroughTexture(part.tile, device, part.seeThrough);
    }
    if (mode_ == 0 || mode_ == 2) {
        for (Light_* light : args_.lights) {
            if (light != nullptr) {
                DrawLightSprites(pass, *light);
            }
        }
    }
    if (mode_ <= 5) {
        for (const FrameDrawEntry& entry : entries_) {
            if (!entry.object->carriesLights) {
                continue;
            }
            for (Light_* own : entry.object->lightSlots()) {
                if (own != nullptr) {
                    DrawLightSprites(pass, *own);
                }
            }
        }
    }
    // The front layer lies over the finished picture: a reflected pass leaves it to the final
    // one, which would otherwise blend it over itself inside the mirror.
    if (params_.background != nullptr && !hasMirror_ &&
        (mode_ <= 5 || (mode_ >= mode_bits::kModeLow12 && mode_ <= 0x103))) {
        DrawBackgroundFront(pass);
    }
}

void FrameRenderer::ReleaseEntries() {
    for (FrameDrawEntry& entry : entries_) {
        if (entry.owned) {
            entry.object->Release();
        }
    }
    entries_.clear();
}

base::HResult FrameRenderer::BeginOffscreen(gfx::Device& device, std::uint32_t partIndex) {
    offscreen_ = {};
    std::vector<OffscreenTargetSet>* list = args_.targets;
    if (list != nullptr && partsDrawn_ < list->size()) {
        offscreen_ = (*list)[partsDrawn_];
        offscreen_.savedTarget = device.GetRenderTarget();
        offscreen_.savedDepthStencil = device.GetDepthStencilSurface();
    } else {
        offscreen_.savedTarget = device.GetRenderTarget();
        offscreen_.savedDepthStencil = device.GetDepthStencilSurface();
        if (offscreen_.savedTarget == nullptr) {
            return base::kFail;
        }
        const gfx::SurfaceDesc colour = offscreen_.savedTarget->GetDesc();
        const gfx::Format depthFormat = offscreen_.savedDepthStencil != nullptr
                                            ? offscreen_.savedDepthStencil->GetDesc().format
                                            : gfx::Format::D24S8;
        if (base::Failed(device.CreateDepthStencilSurface(colour.width, colour.height, depthFormat,
                                                          0, &offscreen_.depthStencil)) ||
            base::Failed(device.CreateRenderTarget(colour.width, colour.height, colour.format, 0,
                                                   true, &offscreen_.target))) {
            device.SetRenderTarget(offscreen_.savedTarget);
            device.SetDepthStencilSurface(offscreen_.savedDepthStencil);
            offscreen_ = {};
            return base::kFail;
        }
        if (list != nullptr) {
            list->push_back(offscreen_);
        }
    }
    (void)partIndex;
    device.SetRenderTarget(offscreen_.target);
    device.SetDepthStencilSurface(offscreen_.depthStencil);
    offscreenActive_ = true;
    return base::kOk;
}

void FrameRenderer::EndOffscreen(gfx::Device& device) {
    device.SetRenderTarget(offscreen_.savedTarget);
    device.SetDepthStencilSurface(offscreen_.savedDepthStencil);
    if (args_.lastPass && args_.targets != nullptr) {
        args_.targets->clear();
    }
    offscreen_ = {};
    offscreenActive_ = false;
}

void FrameRenderer::SelectObjects(BackBufferPart_& part) {
    entries_.clear();
    shadowCasters_.clear();
    near_ = 10000000000.0f;
    far_ = -10000000000.0f;
    for (Object_* object : args_.objects) {
        if (object == nullptr || object->model() == nullptr || !object->visible) {
            continue;
        }
        // A shadow may fall into the view from a caster outside it.
        const bool castsShadows = !object->shadowLights.empty() && !object->shadowPlanes.empty();
        if (!planes_.empty()) {
            // A reflected pass keeps what the mirror shows: the object's mirror image is tested
            // against the view, so that what lies behind the eye is seen in the mirror.
            float objectNear = 0, objectFar = 0;
            if (!TestObjectPlanes(*object, planes_, hasMirror_ ? &mirror_ : nullptr, &objectNear,
                                  &objectFar)) {
                if (castsShadows) {
                    shadowCasters_.emplace_back(object, object->model());
                }
                continue;
            }
            near_ = std::min(near_, objectNear);
            far_ = std::max(far_, objectFar);
        }
        entries_.push_back({object, ChooseModel(*object, part), false});
        if (castsShadows) {
            shadowCasters_.emplace_back(object, entries_.back().model);
        }
    }
}

// The model an object is drawn with: the alternative the frame's key selects, then the level of
// detail for its size on screen.
Model_* FrameRenderer::ChooseModel(Object_& object, const BackBufferPart_&) {
    Model_* model = object.model();
    const std::uint32_t key = params_.alternativeKey;
    if (key != 0 && !model->alternatives().empty()) {
        Model_* chosen = nullptr;
        for (const auto& choice : model->alternatives()) {
            if (static_cast<std::uint32_t>(choice.value) == key) {
                chosen = choice.model;
                break;
            }
        }
        const auto* masks = params_.alternativeMasks;
        for (std::uint32_t i = 0; chosen == nullptr && masks != nullptr && i < masks->GetCount();
             ++i) {
            const std::uint32_t mask = *masks->GetAt(i);
            for (const auto& choice : model->alternatives()) {
                if ((static_cast<std::uint32_t>(choice.value) & mask) == (key & mask)) {
                    chosen = choice.model;
                    break;
                }
            }
        }
        if (chosen != nullptr) {
            model = chosen;
        }
    }
    if (!model->levelsOfDetail().empty() && params_.view != nullptr &&
        params_.backBuffer != nullptr) {
        const float size = ObjectProjectedSize(
            object, static_cast<std::uint32_t>(params_.backBuffer->covered.width()),
            static_cast<std::uint32_t>(params_.backBuffer->covered.height()), *params_.view);
        for (const auto& level : model->levelsOfDetail()) {
            if (level.value > size && level.model != nullptr) {
                return level.model;
            }
        }
    }
    return model;
}

// The camera plane's value at the real eye turns the spheres' extents into distances; for an
// orthographic view this is the view's own eye, not the one moved out for distance work.
void FrameRenderer::FitNearFar() {
    View_* view = params_.view;
    if (planes_.empty() || view == nullptr) {
        near_ = savedNear_;
        far_ = savedFar_;
        return;
    }
    const float d = math::DotCoord(planes_[0], eye_);
    near_ -= d;
    far_ -= d;
    if (near_ < kNearLimit) {
        near_ = kNearLimit;
    }
    if (far_ > kFarLimit) {
        far_ = kFarLimit;
    }
    if (far_ < near_) {
        far_ = near_ + 1.0f;
    }
    if (view->desc().autoNearFar != 0) {
        view->SetNearFar(near_, far_);
    } else {
        near_ = view->desc().nearPlane;
        far_ = view->desc().farPlane;
    }
}

void FrameRenderer::SetUpLights(FramePass& pass) {
    gfx::Device& device = pass.device;
    const std::int32_t limit = root_.devices().lightLimit();
    std::uint32_t count = 0;
    lightsWaitForObjects_ = false;
    const bool setsNone =
        mode_ == 0x100 || mode_ == 0x102 || mode_ == 6 || mode_ == 8 || mode_ == 9;
    const float intensity = params_.intensity != nullptr ? *params_.intensity : 1.0f;
    if (!setsNone) {
        if ((lights_.empty() && params_.headlight != 0) || mode_ == mode_bits::kHeadlightOnly) {
            math::Vec3 from = eye_, to = target_;
            if (hasMirror_) {
                from = math::TransformCoord(from, mirror_);
                to = math::TransformCoord(to, mirror_);
            }
            const math::Vec3 direction = params_.view != nullptr
                                             ? math::Normalize(to - from)
                                             : math::Normalize(math::Vec3{-1, -1, -1});
            gfx::Light light;
            light.type = gfx::LightType::Directional;
            light.diffuse = light.specular = light.ambient = {1, 1, 1, 1};
            light.direction = {direction.x, direction.y, direction.z};
            device.SetLight(0, light);
            device.LightEnable(0, true);
            count = 1;
            if (limit < 1 && params_.allLightsShown != nullptr) {
                *params_.allLightsShown = 0;
            }
        } else {
            const bool perObject = LightsPerObject();
            lightsWaitForObjects_ = perObject;
            for (std::uint32_t i = 0; i < lights_.size(); ++i) {
                Light_* light = lights_[i];
                if (light == nullptr) {
                    continue;
                }
                device.SetLight(i, MakeDeviceLight(light->desc(), pass.mirror, intensity));
                if (perObject) {
                    device.LightEnable(i, false);
                } else if (static_cast<std::int32_t>(i) < limit &&
                           device.LightEnable(i, true) == base::kOk) {
                } else if (params_.allLightsShown != nullptr) {
                    *params_.allLightsShown = 0;
                }
                light->deviceIndex = i;
            }
            count = static_cast<std::uint32_t>(lights_.size());
        }
        if (mode_ <= 5) {
            AddObjectLights(pass, count, intensity);
        }
    }
    // What an earlier pass on this device enabled and this one does not use goes off.
    std::uint32_t& enabled = pass.part.device->enabledLights;
    for (std::uint32_t i = count; i < enabled; ++i) {
        device.LightEnable(i, false);
    }
    params_.lightCount = count;
    params_.sceneLightCount = static_cast<std::uint32_t>(lights_.size());
    enabled = count;
}

// With cells and portals the pass's lights are off between objects; each object that is drawn
// switches them on for its own draw. An empty entry of the scene's list set no light, so its
// slot, which may still hold an earlier frame's light, stays off.
bool FrameRenderer::LightsPerObject() const {
    return params_.cells != nullptr && params_.view != nullptr;
}

void FrameRenderer::SwitchObjectLights(gfx::Device& device, bool on) {
    const auto limit = static_cast<std::uint32_t>(std::max(root_.devices().lightLimit(), 0));
    for (std::uint32_t i = 0; i < params_.lightCount; ++i) {
        const bool emptyEntry = i < lights_.size() && lights_[i] == nullptr;
        if (!on || emptyEntry) {
            device.LightEnable(i, false);
        } else if ((i >= limit || device.LightEnable(i, true) != base::kOk) &&
                   params_.allLightsShown != nullptr) {
            *params_.allLightsShown = 0;
        }
    }
}

void FrameRenderer::EnableLight(gfx::Device& device, std::uint32_t index) {
    const bool perObject = LightsPerObject();
    const bool shown = !perObject &&
                       static_cast<std::int32_t>(index) < root_.devices().lightLimit() &&
                       device.LightEnable(index, true) == base::kOk;
    if (perObject) {
        device.LightEnable(index, false);
        lightsWaitForObjects_ = true;
    } else if (!shown && params_.allLightsShown != nullptr) {
        *params_.allLightsShown = 0;
    }
}

// One device light per light record of each object that carries lights, numbered on from the
// scene's lights.
void FrameRenderer::AddObjectLights(FramePass& pass, std::uint32_t& count, float intensity) {
    for (const FrameDrawEntry& entry : entries_) {
        Object_& object = *entry.object;
        if (!object.carriesLights) {
            continue;
        }
        const auto& records = entry.model->lightSources();
        for (std::size_t r = 0; r < records.size(); ++r) {
            // A light of the object's own keeps its real place, where its glow and flare are
            // drawn from; the device light is reflected with the pass, as the scene's are.
            const math::Vec3 position = math::TransformCoord(records[r].position, object.world());
            Light_* own = r < object.lightSlots().size() ? object.lightSlots()[r] : nullptr;
            gfx::Light light;
            if (own != nullptr) {
                math::Mat4 moved = own->placement();
                moved[3][0] = position.x;
                moved[3][1] = position.y;
                moved[3][2] = position.z;
                own->SetPlacement(moved);
                light = MakeDeviceLight(own->desc(), pass.mirror, intensity);
                own->deviceIndex = count;
            } else {
                const math::Vec3 colour = records[r].colour * intensity;
                const math::Vec3 shown =
                    hasMirror_ ? math::TransformCoord(position, mirror_) : position;
                light.type = gfx::LightType::Point;
                light.diffuse = light.specular = {colour.x, colour.y, colour.z, 1.0f};
                light.position = {shown.x, shown.y, shown.z};
                light.range = 10000.0f;
                light.falloff = 1.0f;
                light.attenuation0 = 1.0f;
            }
            pass.device.SetLight(count, light);
            EnableLight(pass.device, count);
            ++count;
        }
    }
}

void FrameRenderer::SetUpStates(FramePass& pass) {
    SetUpBaseFrameStates(pass.device, root_, mode_ == mode_bits::kHeadlightOnly,
                         gfx::FogMode::None);
}

void FrameRenderer::ClearAndBackground(FramePass& pass) {
    gfx::Device& device = pass.device;
    if (mode_ == 0x102 || mode_ == 0x103) {
        device.Clear({}, gfx::clear::kStencil, 0, 1.0f, 0);
    }
    const bool haveBackground = params_.background != nullptr && params_.view != nullptr;
    if (mode_ == mode_bits::kStencilOnly) {
        // Depth starts at the far end, so that the mirrors nearest the eye mark the stencil.
        device.Clear({}, gfx::clear::kDepth | gfx::clear::kStencil, 0, 1.0f, 0);
        device.SetRenderState(RenderState::ColorWriteEnable, 0u);
    } else if (mode_ == mode_bits::kPickColours || mode_ == mode_bits::kPickColoursOpaque) {
        device.SetRenderState(RenderState::ColorWriteEnable, gfx::colorwrite::kAll);
        device.Clear({}, gfx::clear::kTarget | gfx::clear::kDepth, 0, 1.0f, 0);
        return;
    } else if (mode_ == mode_bits::kLightBufferOnly) {
        device.SetRenderState(RenderState::ColorWriteEnable, gfx::colorwrite::kAll);
        device.Clear({}, gfx::clear::kTarget | gfx::clear::kDepth, 0xFFFFFFFF, 1.0f, 0);
        if (haveBackground) {
            DrawBackgroundViewLayer(pass);
        }
        return;
    } else {
        device.SetRenderState(RenderState::ColorWriteEnable, gfx::colorwrite::kAll);
    }
    if (mode_ == mode_bits::kHeadlightOnly && !haveBackground) {
        device.SetRenderState(RenderState::FogEnable, 0u);
        device.Clear({}, gfx::clear::kTarget | gfx::clear::kDepth, 0xFFFFFFFF, 0.0f, 0);
    } else {
        DrawBackgroundBlock(pass);
        device.SetRenderState(RenderState::ZFunc, mode_ == mode_bits::kHeadlightOnly
                                                      ? gfx::Compare::Greater
                                                      : gfx::Compare::LessEqual);
    }
    device.SetRenderState(RenderState::Lighting, 1u);
    if ((mode_ < 0x100 || mode_ > 0x103) && haveBackground) {
        DrawBackgroundViewLayer(pass);
    }
}

void FrameRenderer::SetClipPlanes(FramePass& pass) {
    gfx::Device& device = pass.device;
    clipMask_ = 0;
    if (params_.userClipPlane != nullptr) {
        SetUserClipPlane(device, 0, *params_.userClipPlane);
        clipMask_ |= 1;
    }
    if (hasMirror_) {
        const math::Plane& p = *args_.mirrorPlane;
        SetUserClipPlane(device, 1, {-p.a, -p.b, -p.c, -p.d});
        clipMask_ |= 2;
    }
    if (params_.extraClipPlanes != nullptr) {
        const std::uint32_t count = std::max(params_.extraClipPlaneCount, 1u);
        for (std::uint32_t i = 0; i < count && i + 2 < gfx::kMaxClipPlanes; ++i) {
            SetUserClipPlane(device, i + 2, params_.extraClipPlanes[i]);
            clipMask_ |= 1u << (i + 2);
        }
    }
    device.SetRenderState(RenderState::ClipPlaneEnable, clipMask_);
}

void FrameRenderer::DrawMaskObjects(FramePass& pass) {
    base::IzoruVector<Object_*>* masks = params_.maskObjects;
    if (masks == nullptr || masks->GetCount() == 0) {
        return;
    }
    gfx::Device& device = pass.device;
    if (!mirrored_) {
        device.Clear({}, gfx::clear::kDepth | gfx::clear::kStencil, 0, 1.0f, 0);
    }
    device.SetRenderState(RenderState::ColorWriteEnable, 0u);
    device.SetRenderState(RenderState::ZFunc, gfx::Compare::Always);
    params_.maskObjects = nullptr;  // hidden from the draws it makes
    for (std::uint32_t i = 0; i < masks->GetCount(); ++i) {
        Object_* object = *masks->GetAt(i);
        if (object == nullptr) {
            continue;
        }
        const bool savedTint = object->tint;
        object->tint = true;
        object->Draw(DrawCall(device, kPassStencilWriteUntextured));
        object->tint = savedTint;
    }
    params_.maskObjects = masks;
    device.SetRenderState(RenderState::ZFunc, mode_ == mode_bits::kHeadlightOnly
                                                  ? gfx::Compare::Greater
                                                  : gfx::Compare::LessEqual);
    device.SetRenderState(RenderState::ColorWriteEnable, gfx::colorwrite::kAll);
}

void FrameRenderer::DrawEntries(FramePass& pass) {
    passInfo_ = {};
    passInfo_.plane = args_.mirrorPlane;
    passInfo_.mirrored = mirrored_ ? 1 : 0;
    passInfo_.stencilId = args_.stencilReference;
    passInfo_.finalMirrorPass = finalMirrorPass_ ? 1 : 0;
    // A reflected pass draws only inside its mirror's stencil; the final pass does not blend a
    // mirror's see-through parts a second time.
    passInfo_.stencilTest = hasMirror_ ? 1 : 0;

    // The final pass of a mirrored frame draws the objects that hold a visible mirror first.
    std::vector<const FrameDrawEntry*> drawnFirst;
    if (finalMirrorPass_) {
        for (const FrameDrawEntry& entry : entries_) {
            // Mirror planes are kept in the model's space.
            const math::Vec3 eye = math::TransformCoord(eye_, entry.object->inverseWorld());
            for (std::uint32_t part = 0; part < entry.model->PartCount(); ++part) {
                if (IsVisibleMirror(*entry.object, part, nullptr, &eye)) {
                    DrawEntry(pass, entry);
                    drawnFirst.push_back(&entry);
                    break;
                }
            }
        }
    }
    std::multimap<float, const FrameDrawEntry*> transparent;
    for (const FrameDrawEntry& entry : entries_) {
        if (std::find(drawnFirst.begin(), drawnFirst.end(), &entry) != drawnFirst.end()) {
            continue;
        }
        if (IsTransparentObject(*entry.object)) {
            math::Vec3 centre =
                math::TransformCoord(entry.model->currentCentre(), entry.object->world());
            if (hasMirror_) {
                centre = math::TransformCoord(centre, mirror_);
            }
            const math::Vec3 offset = centre - distanceEye_;
            transparent.emplace(-math::Dot(offset, offset), &entry);
        } else {
            DrawEntry(pass, entry);
        }
    }
    if (params_.shadows != 0) {
        DrawShadows(pass);
    }
    for (const auto& [key, entry] : transparent) {
        DrawEntry(pass, *entry);
        if (params_.userClipPlane != nullptr) {
            SetUserClipPlane(pass.device, 0, *params_.userClipPlane);
        }
        pass.device.SetRenderState(RenderState::ClipPlaneEnable, clipMask_);
    }
}

void FrameRenderer::DrawEntry(FramePass& pass, const FrameDrawEntry& entry) {
    Object_& object = *entry.object;
    gfx::Device& device = pass.device;
    if (params_.userClipPlane != nullptr && object.notClipped) {
        device.SetRenderState(RenderState::ClipPlaneEnable, mirrored_ && hasMirror_ ? 2u : 0u);
    }
    object.ApplyPartRecords(false);
    if (object.shading) {
        object.ScalePartColours(*object.shading);
    }
    // Line drawings: the edges or outlines that the view sees of this object.
    const bool lineDrawing = mode_ >= 0x100 && mode_ <= 0x103 && params_.view != nullptr;
    if (lineDrawing) {
        object.BindModel();
        if (mode_ <= 0x101) {
            BuildEdgeLists(*object.model(), *params_.view, true);
        } else {
            BuildOutlineRecords(*object.model(), *params_.view, true);
        }
    }
    BindMirrorGroups(object, args_.mirrors);
    const bool lightsPerObject = lightsWaitForObjects_;
    if (lightsPerObject) {
        SwitchObjectLights(device, true);
    }
    ObjectDrawCall call = DrawCall(device, mode_);
    call.mirror = &passInfo_;
    call.light = headlightOnlyLight_;
    call.model = entry.model;
    object.Draw(call);
    if (lightsPerObject) {
        SwitchObjectLights(device, false);
    }
    if (lineDrawing) {
        FreeEdgeLists(*object.model());
        FreeOutlineRecords(*object.model());
    }
    if (object.shading) {
        object.RestorePartColours();
    }
    object.RestorePartRecords(false);
    device.SetRenderState(RenderState::ClipPlaneEnable, clipMask_);
}

// A shadow is drawn as its caster flattened onto the plane from the light. In a reflected pass
// the flattened shadow is reflected and kept to its mirror like every other object, so that the
// mirror shows it on the mirror image of its plane.
void FrameRenderer::DrawShadows(FramePass& pass) {
    for (const auto& [caster, model] : shadowCasters_) {
        Object_& object = *caster;
        for (const ShadowLight& light : object.shadowLights) {
            for (const math::Plane& plane : object.shadowPlanes) {
                const math::Mat4 flattened = object.world() * math::Shadow(light.position, plane);
                auto* material = new Material_(light.colour.x, light.colour.y, light.colour.z,
                                               light.colour.w, false);
                Object_ shadow(model, &flattened, material, true);
                // The flattening has no inverse: what the draw takes back into the model's
                // space goes through the caster's, and its parts face the light, not the eye,
                // so that a one-sided flat caster throws its shadow whichever light it has.
                shadow.SetTransformRaw(&flattened);
                shadow.RestoreWorld({shadow.world(), object.inverseWorld(), object.determinant()});
                const math::Vec3 lightAt{light.position.x, light.position.y, light.position.z};
                ObjectDrawCall call = DrawCall(pass.device, mode_);
                call.eye = &lightAt;
                call.mirror = &passInfo_;
                shadow.Draw(call);
                LoadedPart_::Release(material);
            }
        }
    }
}

void FrameRenderer::Output(FramePass& pass, BackBufferPart_& part, std::uint32_t partIndex) {
    if (mode_ == mode_bits::kStencilOnly || hasMirror_) {
        return;
    }
    gfx::Device& device = pass.device;
    if (params_.pixelCallback != nullptr && offscreenActive_ && offscreen_.target != nullptr) {
        gfx::LockedRect locked;
        if (offscreen_.target->LockRect(&locked) == base::kOk) {
            const gfx::SurfaceDesc desc = offscreen_.target->GetDesc();
            PixelCallbackInfo info;
            info.partIndex = partIndex;
            info.partCount = static_cast<std::uint32_t>(params_.backBuffer->parts.size());
            info.backBuffer = {0, 0, params_.backBuffer->covered.width(),
                               params_.backBuffer->covered.height()};
            info.part = part.client;
            info.format = desc.format;
            info.pitch = static_cast<std::uint32_t>(locked.pitch);
            info.pixels = static_cast<const std::uint8_t*>(locked.bits);
            params_.pixelCallback(params_.callbackCookie, info);
            offscreen_.target->UnlockRect();
        }
        return;
    }
    if (params_.noPresent == 0 && params_.backBuffer->window != nullptr) {
        device.Present(&part.source, &part.client,
                       const_cast<DeviceWindow*>(params_.backBuffer->window));
    }
}

}  // namespace

base::HResult RenderScenePass(ZVRenderParams& params, const ScenePassArguments& arguments) {
    AllGlobals_* root = StartedRoot();
    if (root == nullptr) {
        return base::kFail;
    }
    return FrameRenderer(params, arguments, *root).Run();
}
