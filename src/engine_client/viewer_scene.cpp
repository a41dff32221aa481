// The viewer's scene side: view contexts, scene content, the frame pipeline, picking and
// snapshots.

#include "engine_client/viewer.h"

#include <algorithm>
#include <cmath>

#include "engine/geometry/model.h"
#include "engine/geometry/object.h"
#include "engine/geometry/object_queries.h"
#include "engine/render/light.h"
#include "engine/render/scene_pick.h"
#include "engine/render/view.h"
#include "engine_client/back_buffer_window.h"
#include "engine_client/scene_to_bitmap.h"
#include "platform/base/clock.h"
#include "platform/base/file.h"
#include "platform/image/codec_table.h"
#include "platform/image/transform.h"
#include "platform/math/matrix.h"

namespace zoruvis {

namespace {

// The fitted scene keeps this much room around it.
constexpr float kFitMargin = 1.02f;

bool Contains(const std::vector<zvhObjectWrapper>& list, Object_* object) {
    return std::any_of(list.begin(), list.end(),
                       [&](const zvhObjectWrapper& o) { return o.Get() == object; });
}

// An animated object keeps the redraw timer running while it is in the scene.
bool IsAnimated(const Object_* object) {
    return object != nullptr && object->model() != nullptr &&
           object->model()->animation() != nullptr;
}

std::vector<Object_*> RawObjects(const ViewerContext& context) {
    std::vector<Object_*> raw;
    for (const zvhObjectWrapper& o : context.objects) {
        raw.push_back(o.Get());
    }
    return raw;
}

LightDesc DirectionalLightDesc(math::Vec4 colour) {
    LightDesc desc;
    ZVInitLightDesc(&desc);
    desc.light.type = gfx::LightType::Directional;
    desc.light.diffuse = {colour.x, colour.y, colour.z, colour.w};
    desc.light.specular = {colour.x, colour.y, colour.z, colour.w};
    desc.light.range = 1000.0f;
    desc.intensity = 1.0f;
    return desc;
}

}  // namespace

// --- Engine start and tear-down ----------------------------------------------------------------

bool zoru3DViewerImpl::InitRenderer() {
    if (!engineStarted_) {
        // A failed start counts too and is stopped with the viewer; without a running engine
        // no back buffer can be made, so the viewer then draws nothing.
        ZVStart(nullptr);
        engineStarted_ = true;
    }
    NewViewContext(0);
    AddViewContext(context_);
    const LightDesc desc = DirectionalLightDesc({1, 1, 1, 1});
    defaultLight_.Release();
    ZVCreateLight(&desc, defaultLight_.GetAddress());
    return true;
}

void zoru3DViewerImpl::TearDown() {
    context_ = nullptr;
    while (!contexts_.empty()) {
        ViewerContext* context = contexts_.back();
        context->useCount = 1;
        ReleaseViewContext(context);
    }
    exclusion_.clear();
    frameLights_.clear();
    defaultLight_.Release();
    backBuffer_.Release();
    if (engineStarted_) {
        ZVStop();
        engineStarted_ = false;
    }
}

bool zoru3DViewerImpl::ClientRectOnScreen(gfx::Rect* rect) const {
    // Frames go to off-screen buffers and are then shown by the window, so where the window
    // lies on the screen (or whether it is mapped at all) does not decide what can be drawn.
    const ui::Rect client = Exists() ? ClientRect() : ui::Rect{};
    *rect = {0, 0, client.Width(), client.Height()};
    return true;
}

void zoru3DViewerImpl::ShowPixels(const gfx::Rect& destination, const image::Bitmap& pixels) {
    const ui::Rect client = ClientRect();
    if (frame_.width != client.Width() || frame_.height != client.Height()) {
        frame_ = image::Bitmap(client.Width(), client.Height());
    }
    if (pixels.width == destination.width() && pixels.height == destination.height()) {
        CopyPixels(frame_, pixels, destination.left, destination.top);
    } else {
        CopyPixels(frame_, image::Resize(pixels, destination.width(), destination.height()),
                   destination.left, destination.top);
    }
}

bool zoru3DViewerImpl::EnsureBackBuffer() {
    if (backBuffer_.IsValid()) {
        return true;
    }
    if (!Exists()) {
        return false;
    }
    std::int32_t status = 0;
    if (base::Failed(ZVCreateBackBuffer(this, backBuffer_.GetAddress(), &status)) || status != 0) {
        backBuffer_.Release();
        visible_ = false;  // this viewer draws no more
        return false;
    }
    return true;
}

void zoru3DViewerImpl::ResizeBackBuffer() {
    backBuffer_.Release();
    if (Exists() && engineStarted_) {
        EnsureBackBuffer();
    }
}

// --- View contexts ----------------------------------------------------------------------------

ViewerContext* zoru3DViewerImpl::NewViewContext(std::uint32_t id) {
    ViewerContext* previous = context_;
    context_ = new ViewerContext;
    context_->id = id;
    const math::Vec3 lookingAlongY{0, -1, 0};
    SetCamera({0, -2, 0}, &lookingAlongY, nullptr, true);
    SetAutoMotionSpeeds(3.0f, 6.0f);
    SetZoomFactor(1.0f);
    SetSpinSpeeds(0, 0, true);
    SetAnimationRate(1.0f);
    SetMaxFrameInterval(60.0f);
    SetAnimationFlag(true);
    SetEnabled(true);
    SetAutoFit(true);
    return previous;
}

void zoru3DViewerImpl::AddRefViewContext(ViewerContext* context) {
    if (context != nullptr) {
        ++context->useCount;
    }
}

void zoru3DViewerImpl::AddViewContext(ViewerContext* context) {
    if (context != nullptr &&
        std::find(contexts_.begin(), contexts_.end(), context) == contexts_.end()) {
        contexts_.push_back(context);
    }
}

void zoru3DViewerImpl::ReleaseViewContext(ViewerContext* context) {
    if (context == nullptr || --context->useCount > 0) {
        return;
    }
    if (context->spinSpeed.x != 0 || context->spinSpeed.y != 0) {
        StopTimer();
    }
    ReleaseObjects(*context);
    context->lights.clear();
    context->backgroundObject.Release();
    ReleaseBackground(*context);
    context->view.Release();
    contexts_.erase(std::remove(contexts_.begin(), contexts_.end(), context), contexts_.end());
    if (context_ == context) {
        context_ = nullptr;
    }
    delete context;
}

void zoru3DViewerImpl::SelectViewContext(std::uint32_t id) {
    for (ViewerContext* context : contexts_) {
        if (context->id == id) {
            SetViewContext(context);
            return;
        }
    }
}

void zoru3DViewerImpl::SetViewContext(ViewerContext* context) {
    context_ = context;
    Redraw();
}

void zoru3DViewerImpl::RemoveViewContexts(std::uint32_t id) {
    std::vector<ViewerContext*> matching;
    for (ViewerContext* context : contexts_) {
        if (context->id == id) {
            matching.push_back(context);
        }
    }
    for (ViewerContext* context : matching) {
        ReleaseViewContext(context);
    }
}

void zoru3DViewerImpl::SetAnimationRate(float rate) {
    if (context_ != nullptr) {
        context_->animationRate = rate;
    }
}

float zoru3DViewerImpl::GetAnimationRate() const {
    return context_ != nullptr ? context_->animationRate : 0.0f;
}

void zoru3DViewerImpl::SetMaxFrameInterval(float seconds) {
    if (context_ != nullptr) {
        context_->maxFrameIntervalMs = static_cast<std::uint32_t>(seconds * 1000);
    }
}

float zoru3DViewerImpl::GetMaxFrameInterval() const {
    return context_ != nullptr ? static_cast<float>(context_->maxFrameIntervalMs) / 1000 : 0.0f;
}

void zoru3DViewerImpl::SetAnimationFlag(bool on) {
    if (context_ != nullptr) {
        context_->animationFlag = on;
    }
}

void zoru3DViewerImpl::SetMouseSink(Z3DVMouseEventSink* sink) {
    if (context_ != nullptr) {
        context_->mouseSink = sink;
    }
}

void zoru3DViewerImpl::SetMessageHandler(Z3DVMessageHandler* handler) {
    if (context_ != nullptr) {
        context_->messageHandler = handler;
    }
}

void zoru3DViewerImpl::SetViewListener(Z3DVViewListener* listener) {
    if (context_ != nullptr) {
        context_->viewListener = listener;
    }
}

void zoru3DViewerImpl::SetAutoFit(bool on) {
    if (context_ != nullptr) {
        context_->autoFit = on;
    }
}

void zoru3DViewerImpl::SetBackground(Object_* background) {
    if (context_ != nullptr) {
        context_->backgroundObject = zvhObjectWrapper(background);
    }
}

Object_* zoru3DViewerImpl::GetBackground() const {
    return context_ != nullptr ? context_->backgroundObject.Get() : nullptr;
}

// --- Scene content ----------------------------------------------------------------------------

void zoru3DViewerImpl::AddObjects(Object_* const* objects, std::uint32_t count,
                                  const math::Mat4* matrix) {
    if (context_ == nullptr) {
        return;
    }
    const bool sceneWasEmpty = context_->objects.empty();
    for (std::uint32_t i = 0; i < count; ++i) {
        Object_* object = objects[i];
        if (object == nullptr) {
            continue;
        }
        if (matrix != nullptr) {
            math::Mat4 placement;
            ZVGetObjectTransform(object, &placement);
            placement = placement * *matrix;
            ZVSetObjectTransform(object, &placement);
        }
        context_->objects.emplace_back(object);
        if (IsAnimated(object)) {
            StartTimer();
        }
    }
    AfterObjectsAdded(sceneWasEmpty);
}

void zoru3DViewerImpl::AfterObjectsAdded(bool sceneWasEmpty) {
    MarkViewDirty();
    if (sceneWasEmpty && context_->autoFit && !context_->objects.empty()) {
        RecentreOn(SceneBounds(true));
        FitViewToScene();
    }
    Redraw();
    if (context_->lightBuffers) {
        lightBufferRunner_.Reset();
        lightBufferRunner_.Start();
        Redraw();
    }
}

void zoru3DViewerImpl::RecentreOn(const Box3& bounds) {
    if (!BoxIsValid(bounds)) {
        return;
    }
    ViewerCamera& camera = context_->camera;
    const math::Vec3 offset = camera.target - camera.eye;
    const math::Vec3 centre = BoxCentre(bounds);
    context_->rotationCentre = camera.target = centre;
    camera.eye = centre - offset;
    MarkViewDirty();
}

void zoru3DViewerImpl::ReleaseObjects(ViewerContext& context) {
    for (const zvhObjectWrapper& object : context.objects) {
        if (IsAnimated(object.Get())) {
            StopTimer();
        }
    }
    context.objects.clear();
}

void zoru3DViewerImpl::RemoveAllObjects() {
    if (context_ != nullptr) {
        ReleaseObjects(*context_);
        MarkViewDirty();
    }
}

bool zoru3DViewerImpl::RemoveObjects(Object_* const* objects, std::uint32_t count) {
    if (context_ == nullptr) {
        return false;
    }
    bool allFound = true;
    for (std::uint32_t i = 0; i < count; ++i) {
        auto& list = context_->objects;
        const auto found = std::find_if(list.begin(), list.end(), [&](const zvhObjectWrapper& o) {
            return o.Get() == objects[i];
        });
        if (found == list.end()) {
            allFound = false;
            continue;
        }
        if (IsAnimated(found->Get())) {
            StopTimer();
        }
        list.erase(found);
    }
    MarkViewDirty();
    return allFound;
}

void zoru3DViewerImpl::AddLight(Light_* const* lights, std::uint32_t count) {
    if (context_ == nullptr) {
        return;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        if (lights[i] != nullptr) {
            context_->lights.emplace_back(lights[i]);
        }
    }
}

void zoru3DViewerImpl::ClearLights() {
    if (context_ != nullptr) {
        context_->lights.clear();
    }
}

bool zoru3DViewerImpl::RemoveLight(Light_* const* lights, std::uint32_t count) {
    if (context_ == nullptr) {
        return false;
    }
    std::uint32_t removed = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        auto& list = context_->lights;
        const auto before = list.size();
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const zvhLightWrapper& l) { return l.Get() == lights[i]; }),
                   list.end());
        removed += static_cast<std::uint32_t>(before - list.size());
    }
    return removed == count;
}

void zoru3DViewerImpl::SetResourcePaths(const char* objectDirectories,
                                        const char* materialDirectory, const char* textureDirectory,
                                        std::uint8_t recursive) {
    if (objectDirectories != nullptr) {
        ZVSetModelFileExtensions(objectDirectories, recursive);
    }
    if (materialDirectory != nullptr) {
        ZVSetMaterialDirectory(materialDirectory, recursive);
    }
    if (textureDirectory != nullptr) {
        ZVSetTextureDirectory(textureDirectory, recursive);
    }
}

void zoru3DViewerImpl::SetAlphaForAll(float alpha) {
    if (context_ == nullptr) {
        return;
    }
    for (const zvhObjectWrapper& object : context_->objects) {
        ZVSetObjectAlpha(object.Get(), alpha);
    }
    Redraw();
}

void zoru3DViewerImpl::SetMaterialForAll(Material_* material) {
    if (context_ == nullptr || material == nullptr) {
        return;
    }
    for (const zvhObjectWrapper& object : context_->objects) {
        ZVSetObjectMaterial(object.Get(), material);
    }
    Redraw();
}

Object_* zoru3DViewerImpl::GetObjectAt(std::uint32_t index) const {
    if (context_ == nullptr || index >= context_->objects.size()) {
        return nullptr;
    }
    return context_->objects[index].GetHandleAddRef();
}

std::uint32_t zoru3DViewerImpl::GetObjectCount() const {
    return context_ != nullptr ? static_cast<std::uint32_t>(context_->objects.size()) : 0;
}

void zoru3DViewerImpl::SetExcludedObjects(std::vector<zvhObjectWrapper> excluded) {
    exclusion_ = std::move(excluded);
    if (context_ != nullptr) {
        RecentreOn(SceneBounds(false));
    }
}

Box3 zoru3DViewerImpl::SceneBounds(bool all) const {
    Box3 bounds;
    if (context_ == nullptr) {
        return bounds;
    }
    for (const zvhObjectWrapper& object : context_->objects) {
        if (!all && Contains(exclusion_, object.Get())) {
            continue;
        }
        Box3 box;
        if (base::Succeeded(ZVGetObjectBoundingBox(object.Get(), &box.min, &box.max))) {
            MergeBox(bounds, box);
        }
    }
    return bounds;
}

// --- Frames -----------------------------------------------------------------------------------

void zoru3DViewerImpl::UpdateView() {
    context_->viewDirty = false;
    if (!context_->backgroundReady) {
        RebuildBackground();
    }
    const ui::Rect client = ClientRect();
    float w = 1;
    float h = 1;
    if (client.Width() > 0 && client.Height() > 0) {
        const float r = static_cast<float>(client.Height()) / static_cast<float>(client.Width());
        if (w * r <= h) {
            w = h / r;
        } else {
            h = w * r;
        }
    }
    ViewerCamera& camera = context_->camera;
    float nearPlane = 0.01f;
    float farPlane = 10.0f;
    const Box3 bounds = SceneBounds(true);
    if (!context_->objects.empty() && BoxIsValid(bounds)) {
        const math::Vec3 dir = math::Normalize(camera.target - camera.eye);
        float low = 0;
        float high = 0;
        ProjectBoxOnAxis(bounds, dir, &low, &high);
        const float e = math::Dot(camera.eye, dir);
        nearPlane = (low - e) / 1.1f;
        farPlane = (high - e) * 1.1f;
        if (nearPlane < 0.1f) {
            farPlane = (high - e) * 1.1f - nearPlane;
            nearPlane = 0.01f;
        }
        if (farPlane <= nearPlane) {
            farPlane = nearPlane + 1.0f;
        }
    }
    camera.range[0] = nearPlane;
    camera.range[1] = farPlane;
    camera.extent[0] = context_->zoomFactor * w;
    camera.extent[1] = context_->zoomFactor * h;
    context_->view.Release();
    if (base::Succeeded(ZVCreateView(&camera.eye, &camera.target, &camera.up, context_->projection,
                                     camera.extent[0], camera.extent[1], nearPlane, farPlane,
                                     context_->view.GetAddress()))) {
        context_->viewValid = true;
        if (context_->viewListener != nullptr) {
            context_->viewListener->OnViewRebuilt(*this);
        }
    } else {
        context_->viewValid = false;
    }
}

bool zoru3DViewerImpl::PrepareFrame() {
    if (!engineStarted_ || !enabled_ || !Exists() || !IsVisible() || !visible_ ||
        context_ == nullptr || !EnsureBackBuffer()) {
        return false;
    }
    if (!context_->viewValid || context_->viewDirty) {
        UpdateView();
    }
    if (context_->fitPending) {
        context_->fitPending = false;
        preparingFrame_ = true;
        FitViewToScene();
        preparingFrame_ = false;
        if (context_->viewDirty) {
            UpdateView();
        }
    }
    if (!context_->view.IsValid()) {
        return false;
    }
    renderParams_ = ZVRenderParams{};
    renderParams_.backBuffer = backBuffer_.Get();
    renderParams_.view = context_->view.Get();
    renderParams_.background = context_->background;
    renderParams_.mode = renderMode_;
    renderParams_.animated = &context_->keepAnimating;

    std::uint32_t elapsed = base::NowMs() - animationClockStart_;
    if (elapsed > context_->maxFrameIntervalMs) {
        animationClockStart_ = base::NowMs();
        elapsed = 0;
    }
    const float seconds = context_->animationRate * static_cast<float>(elapsed) / 1000.0f;
    for (const zvhObjectWrapper& object : context_->objects) {
        ZVSetObjectAnimationTime(object.Get(), seconds);
    }
    BuildFrameLights();
    return true;
}

void zoru3DViewerImpl::BuildFrameLights() {
    frameLights_.clear();
    for (const RigLight& rig : FrameLightRig(SceneBounds(true), context_->lightBuffers)) {
        LightDesc desc = DirectionalLightDesc(rig.colour);
        if (rig.positional) {
            // The point lights around the scene light it evenly, whatever their distance.
            desc.light.type = gfx::LightType::Point;
            desc.attenuationKind = kAttenuationNone;
        }
        zvhLightWrapper light;
        if (base::Succeeded(ZVCreateLight(&desc, light.GetAddress()))) {
            const math::Mat4 placement = rig.positional
                                             ? math::Translation(rig.position)
                                             : ComputeLightOrientation(rig.position, rig.direction);
            ZVSetLightTransform(light.Get(), &placement);
            frameLights_.push_back(std::move(light));
        }
    }
}

void zoru3DViewerImpl::AimDefaultLight() {
    const ViewerCamera& camera = context_->camera;
    math::Vec3 direction;
    if (defaultLight_.IsValid() && HeadlightDirection(camera.eye, camera.target, &direction)) {
        const math::Mat4 placement = ComputeLightOrientation(camera.eye, direction);
        ZVSetLightTransform(defaultLight_.Get(), &placement);
    }
}

void zoru3DViewerImpl::FinishFrame() {
    frameLights_.clear();
    ++frameCount_;
    if (context_ == nullptr) {
        return;
    }
    const std::uint32_t now = base::NowMs();
    const math::Vec2 speed = context_->spinSpeed;
    if ((speed.x != 0 || speed.y != 0) && spinStamp_ != 0) {
        Spin(context_->camera, context_->rotationCentre, speed, now - spinStamp_);
        MarkViewDirty();
    }
    spinStamp_ = now;
}

std::vector<Light_*> zoru3DViewerImpl::ChooseFrameLights() {
    std::vector<Light_*> lights;
    const bool frameLightsChosen =
        !frameLights_.empty() && (context_->useFrameLights || context_->lights.empty());
    for (const zvhLightWrapper& light : frameLightsChosen ? frameLights_ : context_->lights) {
        lights.push_back(light.Get());
    }
    if (lights.empty() && defaultLight_.IsValid()) {
        AimDefaultLight();
        lights.push_back(defaultLight_.Get());
    }
    return lights;
}

bool zoru3DViewerImpl::RenderFrame() {
    if (context_ != nullptr && context_->lightBuffers && !lightBufferRunner_.made()) {
        lightBufferRunner_.Start();
    }
    if (!PrepareFrame()) {
        return false;
    }
    const std::vector<Light_*> lights = ChooseFrameLights();
    const std::vector<Object_*> objects = RawObjects(*context_);
    const base::HResult result = ZVRenderScene(
        &renderParams_, static_cast<std::uint32_t>(objects.size()),
        objects.empty() ? nullptr : objects.data(), static_cast<std::uint32_t>(lights.size()),
        lights.empty() ? nullptr : lights.data());
    FinishFrame();
    // The redraw timer is re-armed while anything moves or holds it.
    if (context_->keepAnimating != 0 || context_->viewDirty || timerUsers_.count() > 0) {
        SetTimer(kRedrawTimerId, kRedrawIntervalMs);
    }
    return base::Succeeded(result);
}

void zoru3DViewerImpl::FitViewToScene() {
    if (context_ == nullptr) {
        return;
    }
    if (context_->viewDirty && PrepareFrame()) {
        FinishFrame();
    }
    if (!context_->view.IsValid()) {
        context_->fitPending = true;
        return;
    }
    if (context_->objects.empty()) {
        const math::Vec3 origin{0, 0, 0};
        SetCamera({0, -5, 1.5f}, &origin, nullptr, true);
        Redraw();
        return;
    }
    const Box3 bounds = SceneBounds(false);
    if (!BoxIsValid(bounds)) {
        return;
    }
    ViewerCamera& camera = context_->camera;
    const math::Vec3 centre = BoxCentre(bounds);
    context_->rotationCentre = centre;
    const math::Vec3 offset = camera.target - camera.eye;
    const float targetDistance = math::Length(offset);
    const math::Vec3 dir = math::Normalize(offset);
    const math::Vec3 right = math::Normalize(math::Cross(dir, camera.up));
    const math::Vec3 up = math::Cross(right, dir);
    const float tanX = camera.extent[0] / 2 / targetDistance;
    const float tanY = camera.extent[1] / 2 / targetDistance;
    if (!(tanX > 0) || !(tanY > 0)) {
        return;
    }
    // The distance from the centre at which every corner lies inside the window.
    float distance = 0;
    for (int k = 0; k < 8; ++k) {
        const math::Vec3 corner{(k & 1) ? bounds.max.x : bounds.min.x,
                                (k & 2) ? bounds.max.y : bounds.min.y,
                                (k & 4) ? bounds.max.z : bounds.min.z};
        const math::Vec3 d = corner - centre;
        const float needed =
            std::max(std::fabs(math::Dot(d, right)) / tanX, std::fabs(math::Dot(d, up)) / tanY) -
            math::Dot(d, dir);
        distance = std::max(distance, needed);
    }
    camera.eye = centre - dir * (distance * kFitMargin);
    camera.target = camera.eye + offset;
    MarkViewDirty();
    Redraw();
}

// --- Picking and snapshots --------------------------------------------------------------------

bool zoru3DViewerImpl::PickAt(ui::Point client, ViewerPickHit* hit) {
    *hit = ViewerPickHit{};
    if (!PrepareFrame()) {
        return false;
    }
    if (!context_->objects.empty()) {
        const std::vector<Object_*> objects = RawObjects(*context_);
        PickViewContext pickContext;
        pickContext.backBuffer = renderParams_.backBuffer;
        pickContext.view = renderParams_.view;
        PickResult result;
        if (base::Succeeded(ZVPickAtWindowPoint(&pickContext,
                                                static_cast<std::uint32_t>(objects.size()),
                                                objects.data(), client.x, client.y, 0, &result)) &&
            result.hit != 0 && result.objectIndex < objects.size()) {
            const math::Vec3 eye = context_->camera.eye;
            *hit = {true,        result.objectIndex, objects[result.objectIndex],     result.point,
                    result.part, result.face,        math::Length(result.point - eye)};
        }
        ZVReleaseMaterial(&result.material);
    }
    FinishFrame();
    return true;
}

View_* zoru3DViewerImpl::GetView() {
    if (context_ == nullptr) {
        return nullptr;
    }
    if (!context_->viewValid || context_->viewDirty) {
        UpdateView();
    }
    return context_->view.GetHandleAddRef();
}

bool zoru3DViewerImpl::GetViewProjectionMatrix(math::Mat4* out) {
    return context_ != nullptr && context_->view.IsValid() &&
           base::Succeeded(ZVGetViewProjectionMatrix(context_->view.Get(), out));
}

void zoru3DViewerImpl::GetViewWindowSize(float* width, float* height) {
    ViewDesc desc;
    if (context_ != nullptr && base::Succeeded(ZVGetViewDesc(context_->view.Get(), &desc))) {
        *width = desc.window[1] - desc.window[0];
        *height = desc.window[2] - desc.window[3];
    }
}

bool zoru3DViewerImpl::RenderToBitmap(ViewerContext* context, image::Bitmap* target,
                                      std::uint32_t oversampling) {
    if (context == nullptr) {
        context = context_;
    }
    if (context == nullptr || target == nullptr || target->empty()) {
        return false;
    }
    ViewerContext* current = context_;
    context_ = context;
    const ui::Rect client = ClientRect();
    const float scale = std::sqrt(static_cast<float>(std::max(oversampling, 1u)));
    image::Bitmap rendered(static_cast<int>(static_cast<float>(client.Width()) * scale),
                           static_cast<int>(static_cast<float>(client.Height()) * scale));
    bool drawn = false;
    if (!rendered.empty() && PrepareFrame()) {
        const std::vector<Light_*> lights = ChooseFrameLights();
        const std::vector<Object_*> objects = RawObjects(*context);
        CZVSceneDrawerUser user(
            static_cast<std::uint32_t>(objects.size()), objects.empty() ? nullptr : objects.data(),
            static_cast<std::uint32_t>(lights.size()), lights.empty() ? nullptr : lights.data());
        CZVSceneToBitmap drawer(&user, renderParams_, &rendered, nullptr);
        drawn = drawer.RenderToImage();
        FinishFrame();
    }
    context_ = current;
    if (!drawn) {
        return false;
    }
    *target = image::Resize(rendered, target->width, target->height);
    return !target->empty();
}

bool zoru3DViewerImpl::SaveImage(ViewerContext* context, const std::string& path,
                                 std::int32_t width, std::int32_t height,
                                 const std::string& mimeType, std::uint32_t oversampling) {
    const image::CodecInfo* codec = image::FindCodecByMimeType(mimeType);
    if (codec == nullptr || !codec->canWrite || width <= 0 || height <= 0) {
        return false;
    }
    image::Bitmap picture(width, height);
    if (!RenderToBitmap(context, &picture, oversampling)) {
        return false;
    }
    const auto bytes = image::Encode(picture, codec->format);
    return bytes.ok() && base::WriteFileAtomically(path, *bytes);
}

// --- Light buffers -----------------------------------------------------------------------------

void zoru3DViewerImpl::SetLightBuffersEnabled(bool on) {
    if (context_ == nullptr) {
        return;
    }
    context_->lightBuffers = on;
    lightBufferRunner_.Reset();
    MarkViewDirty();
    if (on) {
        lightBufferRunner_.Start();
    }
    Redraw();
}

void zoru3DViewerImpl::GetLightBufferObjects(std::vector<zvhObjectWrapper>* objects) {
    for (const zvhObjectWrapper& object : context_->objects) {
        objects->push_back(object);
    }
}

void zoru3DViewerImpl::GetLightBufferLights(std::vector<zvhLightWrapper>* lights) {
    const bool prepared = PrepareFrame();
    for (Light_* light : ChooseFrameLights()) {
        lights->push_back(zvhLightWrapper(light));
    }
    if (prepared) {
        FinishFrame();
    }
}

void zoru3DViewerImpl::GetLightBufferRenderParams(ZVRenderParams* params) {
    if (PrepareFrame()) {
        *params = renderParams_;
        FinishFrame();
    }
}

void zoru3DViewerImpl::GetLightBufferOptions(ZVLightBufferOptions* options) {
    *options = {};
    options->onWhat = 3;
    options->resolution = 2;
    options->intensity = 1.0f;
    options->ambientOcclusion = 0;
    options->ambientIntensity = 0.2f;
}

}  // namespace zoruvis
