#include "converter/player/player_control.h"

#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>

#include "engine/geometry/model_info.h"
#include "engine/geometry/object_queries.h"
#include "engine/resources/background_blob.h"
#include "engine/zv_api.h"
#include "engine_client/simple_view.h"
#include "engine_client/view_fitting.h"
#include "platform/image/qimage_bridge.h"
#include "platform/math/plane.h"
#include "platform/ui/application.h"

namespace converter {

namespace {

// The colour the control shows where it has no picture (before the first frame, or when the
// engine cannot draw).
constexpr QRgb kEmptyColour = 0xFFA4A4A4;
// How often a frame held by other work looks whether the work has ended.
constexpr int kHoldRetryMs = 100;

// Pixels of pan per window width: a drag across the whole window moves the camera by the
// width of its window at the target.
math::Vec3 PanOffset(const ViewDesc& desc, ui::Size viewport, ui::Point delta) {
    const math::Vec3 forward = math::Normalize(desc.target - desc.eye);
    const math::Vec3 right = math::Normalize(math::Cross(forward, desc.up));
    const math::Vec3 up = math::Cross(right, forward);
    const float width = std::fabs(desc.window[1] - desc.window[0]);
    const float height = std::fabs(desc.window[2] - desc.window[3]);
    const float dx = viewport.width > 0 ? width * delta.x / viewport.width : 0.0f;
    const float dy = viewport.height > 0 ? height * delta.y / viewport.height : 0.0f;
    return right * -dx + up * dy;
}

}  // namespace

bool CameraRecord::IsValid() const {
    return eye.x != target.x || eye.y != target.y || eye.z != target.z;
}

CPlayerControl::CPlayerControl() = default;

CPlayerControl::~CPlayerControl() {
    AttachEngine(nullptr);
}

base::HResult CPlayerControl::AttachEngine(AllGlobals_* root) {
    if (root == nullptr) {
        objects_.clear();
        DropRigLights();
        SetLights({});
        SetLightTable({});
        SetBackground(nullptr);
        layers_.clear();
        DropFrameBackground();
        frameObjects_.clear();
        backBuffer_.Release();
        view_.Release();
        attached_ = false;
        return base::kOk;
    }
    if (!view_.IsValid()) {
        view_ = zoruvis::MakeView(zoruvis::MakeDefaultViewDesc(false, false));
        if (!view_.IsValid()) {
            return base::kFail;
        }
    }
    attached_ = true;
    return base::kOk;
}

void CPlayerControl::SetObjects(const std::vector<Object_*>& objects) {
    std::vector<zoruvis::zvhObjectWrapper> held;
    held.reserve(objects.size());
    for (Object_* object : objects) {
        if (object != nullptr) {
            held.emplace_back(object);
        }
    }
    const bool first = objects_.empty();
    objects_ = std::move(held);
    DropRigLights();
    if (first && !cameraSet_ && !objects_.empty()) {
        FitToScene();
    }
    Redraw();
}

void CPlayerControl::SetLights(const std::vector<Light_*>& lights) {
    for (Light_* light : lights) {
        ZVLightAddRef(light);
    }
    for (Light_*& light : lights_) {
        ZVReleaseLight(&light);
    }
    lights_ = lights;
    DropSoftShadows();
    Redraw();
}

void CPlayerControl::SetLightTable(const std::vector<std::vector<Light_*>>& groups) {
    for (const auto& group : groups) {
        for (Light_* light : group) {
            ZVLightAddRef(light);
        }
    }
    for (auto& group : lightTable_) {
        for (Light_*& light : group) {
            ZVReleaseLight(&light);
        }
    }
    lightTable_ = groups;
    DropSoftShadows();
    Redraw();
}

void CPlayerControl::SelectLightGroup(std::uint32_t group) {
    settings_.lightMode = group;
    DropSoftShadows();
    Redraw();
}

void CPlayerControl::SetUseSceneLights(bool on) {
    useSceneLights_ = on;
    DropSoftShadows();
    Redraw();
}

void CPlayerControl::SetBackground(const BackgroundSettings* background) {
    ZVFreeBackgroundDesc(&background_);
    if (background != nullptr) {
        ZVCopyBackgroundSettings(background, &background_);
    }
    DropFrameBackground();
    Redraw();
}

void CPlayerControl::SetLayers(std::vector<PlayerLayerRecord> layers) {
    layers_ = std::move(layers);
    DropFrameBackground();
    Redraw();
}

std::optional<LayerPixelRect> CPlayerControl::LayerRectOnView(
    const PlayerLayerRecord& layer) const {
    const ui::Size size = ViewportSize();
    return PlaceLayer(layer, view_.Get(), static_cast<float>(size.width),
                      static_cast<float>(size.height));
}

void CPlayerControl::SetSceneSettings(const SceneSettings& settings) {
    if (settings.lightMode != settings_.lightMode) {
        DropSoftShadows();
    }
    settings_ = settings;
    Redraw();
}

void CPlayerControl::SetBrightness(float brightness) {
    brightness_ = brightness;
    Redraw();
}

void CPlayerControl::SetShadows(bool on, bool soft) {
    settings_.shadowsOn = on ? 1 : 0;
    settings_.softShadows = soft ? 1 : 0;
    Redraw();
}

void CPlayerControl::SetLightBufferOptions(const ZVLightBufferOptions& options) {
    lightBufferOptions_ = options;
    DropSoftShadows();
    Redraw();
}

bool CPlayerControl::ShadowsSupported() const {
    return attached_;
}

bool CPlayerControl::ShadowsUsable() const {
    bool usable = false;
    return attached_ && ZVCanDrawShadows(&usable) == base::kOk && usable;
}

void CPlayerControl::SetReflections(bool on) {
    settings_.reflectionsOn = on ? 1 : 0;
    Redraw();
}

void CPlayerControl::DropPartShadow(Object_* object, std::uint32_t part) {
    if (object != nullptr) {
        ZVRemoveObjectShadow(object, part);
    }
    Redraw();
}

CameraRecord CPlayerControl::GetCamera() const {
    CameraRecord record;
    ViewDesc desc;
    if (zoruvis::ReadViewDesc(view_.Get(), &desc)) {
        record.eye = desc.eye;
        record.target = desc.target;
        record.up = desc.up;
        std::copy(std::begin(desc.window), std::end(desc.window), record.window);
        record.nearPlane = desc.nearPlane;
        record.farPlane = desc.farPlane;
    }
    return record;
}

void CPlayerControl::SetCamera(const CameraRecord& camera) {
    if (!camera.IsValid() || !view_.IsValid()) {
        return;
    }
    ViewDesc desc;
    zoruvis::ReadViewDesc(view_.Get(), &desc);
    desc.eye = camera.eye;
    desc.target = camera.target;
    desc.up = camera.up;
    std::copy(std::begin(camera.window), std::end(camera.window), desc.window);
    std::copy(std::begin(camera.window), std::end(camera.window), desc.referenceWindow);
    desc.nearPlane = camera.nearPlane;
    desc.farPlane = camera.farPlane;
    zoruvis::WriteViewDesc(view_.Get(), desc);
    cameraSet_ = true;
    Redraw();
}

void CPlayerControl::FitToScene() {
    std::vector<Object_*> objects;
    for (const auto& object : objects_) {
        objects.push_back(object.Get());
    }
    if (objects.empty() || !view_.IsValid()) {
        return;
    }
    const math::Vec3 direction = zoruvis::DefaultViewDirection();
    zoruvis::FitViewToObjects(view_, static_cast<std::uint32_t>(objects.size()), objects.data(),
                              &direction);
    UpdateViewAspect(ViewportSize());
    Redraw();
}

ui::Size CPlayerControl::ViewportSize() const {
    return Exists() ? ClientRect().GetSize() : ui::Size{0, 0};
}

void CPlayerControl::UpdateViewAspect(ui::Size viewport) {
    if (viewport.width <= 0 || viewport.height <= 0 || !view_.IsValid()) {
        return;
    }
    ViewDesc desc;
    if (!zoruvis::ReadViewDesc(view_.Get(), &desc)) {
        return;
    }
    std::array<float, 4> window;
    std::copy(std::begin(desc.window), std::end(desc.window), window.begin());
    if (window != shownWindow_) {
        cameraWindow_ = window;
    }
    zoruvis::zvSimpleView fitted;
    std::copy(cameraWindow_.begin(), cameraWindow_.end(), desc.window);
    fitted.RestoreState({desc, true});
    fitted.SetWindowAspect(static_cast<float>(viewport.width) / viewport.height, true);
    if (!zoruvis::WriteViewDesc(view_.Get(), fitted.desc()) ||
        !zoruvis::ReadViewDesc(view_.Get(), &desc)) {
        return;
    }
    shownWindow_.emplace();
    std::copy(std::begin(desc.window), std::end(desc.window), shownWindow_->begin());
}

PickRecord CPlayerControl::Pick(ui::Point client, PickMode mode) {
    return PickAt(client, true, mode);
}

math::Vec2 CPlayerControl::NormalisedPoint(ui::Point client) const {
    const ui::Size size = ViewportSize();
    if (size.width <= 0 || size.height <= 0) {
        return {0, 0};
    }
    return {2.0f * (client.x + 0.5f) / size.width - 1.0f,
            2.0f * (client.y + 0.5f) / size.height - 1.0f};
}

math::Vec3 CPlayerControl::PointUnderMouse(ui::Point client, math::Vec3 start, bool onSurface) {
    if (onSurface) {
        const PickRecord pick = PickAt(client, false);
        if (pick.valid) {
            return pick.hitPoint;
        }
    }
    math::Vec3 nearPoint;
    math::Vec3 farPoint;
    if (!RayThroughPoint(client, &nearPoint, &farPoint)) {
        return start;
    }
    // The line of sight meets the plane through the start point that faces the camera.
    const CameraRecord camera = GetCamera();
    const math::Plane facing = math::PlaneFromPointNormal(start, camera.target - camera.eye);
    return math::IntersectLine(facing, nearPoint, farPoint).value_or(start);
}

bool CPlayerControl::RayThroughPoint(ui::Point client, math::Vec3* nearPoint,
                                     math::Vec3* farPoint) const {
    math::Mat4 inverse;
    if (!view_.IsValid() || ViewportSize().IsEmpty() ||
        ZVGetInverseViewProjectionMatrix(view_.Get(), &inverse) != base::kOk) {
        return false;
    }
    const math::Vec2 at = NormalisedPoint(client);
    *nearPoint = math::TransformCoord(math::Vec3{at.x, at.y, 0.0f}, inverse);
    *farPoint = math::TransformCoord(math::Vec3{at.x, at.y, 1.0f}, inverse);
    return true;
}

PickRecord CPlayerControl::PickAt(ui::Point client, bool addReference, PickMode mode) {
    PickRecord record;
    const ui::Size size = ViewportSize();
    if (!view_.IsValid() || size.width <= 0 || size.height <= 0) {
        return record;
    }
    PickRequest request;
    request.screen = {2.0f * (client.x + 0.5f) / size.width - 1.0f,
                      2.0f * (client.y + 0.5f) / size.height - 1.0f};
    request.skipHidden = mode == PickMode::kThroughSeeThrough;
    const std::vector<Object_*> candidates = DrawnObjects();
    float nearest = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const auto hit = PickObject(*candidates[i], *view_.Get(), request);
        if (hit && hit->distance < nearest) {
            nearest = hit->distance;
            record.valid = true;
            record.objectIndex = static_cast<std::uint32_t>(i);
            record.part = hit->part;
            record.face = hit->face;
            record.hitPoint = hit->point;
            record.displayedObject = candidates[i];
        }
    }
    if (record.valid) {
        Material_* material = nullptr;
        if (ZVGetObjectPartMaterial(record.displayedObject, record.part, &material, nullptr) ==
            base::kOk) {
            if (!addReference) {
                // The object keeps the material alive for as long as the record is used.
                Material_* borrowed = material;
                ZVReleaseMaterial(&material);
                material = borrowed;
            }
            record.material = material;
        }
    }
    return record;
}

std::vector<Object_*> CPlayerControl::DrawnObjects() const {
    std::vector<Object_*> objects;
    objects.reserve(objects_.size() + frameObjects_.size());
    for (const auto* list : {&objects_, &frameObjects_}) {
        for (const auto& object : *list) {
            objects.push_back(object.Get());
        }
    }
    return objects;
}

void CPlayerControl::SetToolMode(std::int32_t mode) {
    toolMode_ = mode;
    if (mode != kToolModeNavigate) {
        StopTracking();
    }
    if (Exists()) {
        SetCursor(toolCursor_
                      ? *toolCursor_
                      : QCursor(mode == kToolModePickPoints ? Qt::CrossCursor : Qt::ArrowCursor));
    }
}

void CPlayerControl::SetToolCursor(const QCursor* cursor) {
    toolCursor_.reset();
    if (cursor != nullptr) {
        toolCursor_ = *cursor;
    }
    if (Exists()) {
        SetCursor(toolCursor_ ? *toolCursor_ : QCursor(Qt::ArrowCursor));
    }
}

void CPlayerControl::StartTracking() {
    toolTracking_ = true;
    if (Exists()) {
        SetCapture();
    }
}

void CPlayerControl::StopTracking() {
    const bool held = drag_ != Drag::None || toolTracking_;
    drag_ = Drag::None;
    toolTracking_ = false;
    if (held && HasCapture()) {
        ReleaseCapture();
    }
}

void CPlayerControl::Redraw() {
    if (Exists()) {
        Invalidate();
    }
}

bool CPlayerControl::FrameHeldByOtherWork() const {
    return ui::FramesHeld();
}

void CPlayerControl::RedrawAfterHold() {
    if (holdRedrawScheduled_) {
        return;
    }
    holdRedrawScheduled_ = true;
    QTimer::singleShot(kHoldRetryMs, widget(), [this] {
        holdRedrawScheduled_ = false;
        if (!Exists()) {
            return;
        }
        if (FrameHeldByOtherWork()) {
            RedrawAfterHold();
        } else {
            Redraw();
        }
    });
}

bool CPlayerControl::ClientRectOnScreen(gfx::Rect* rect) const {
    if (!Exists() || rect == nullptr) {
        return false;
    }
    const ui::Rect r = ClientToScreen(ClientRect());
    *rect = {r.left, r.top, r.right, r.bottom};
    return true;
}

void CPlayerControl::ShowPixels(const gfx::Rect& destination, const image::Bitmap& pixels) {
    (void)destination;
    frame_ = image::ToQImage(pixels);
}

void CPlayerControl::OnDestroy() {
    StopTracking();
    backBuffer_.Release();
}

void CPlayerControl::OnSize(ui::Size client) {
    backBuffer_.Release();
    UpdateViewAspect(client);
    Redraw();
}

namespace {

// Scenes of more faces than this take the software device a noticeable time to draw.
constexpr std::uint64_t kLargeSceneFaces = 1'000'000;

std::uint64_t SceneFaceCount(const std::vector<zoruvis::zvhObjectWrapper>& objects) {
    std::uint64_t faces = 0;
    for (const zoruvis::zvhObjectWrapper& object : objects) {
        Model_* model = nullptr;
        if (!object.IsValid() || ZVGetObjectModel(object.Get(), &model) != base::kOk) {
            continue;
        }
        ModelInfo info;
        if (ZVGetModelInfo(model, &info, nullptr) == base::kOk) {
            faces += info.faces;
        }
        ZVReleaseModel(&model);
    }
    return faces;
}

// With ZR_REPORT_FIRST_FRAME set in the environment, the first frame painted with objects in it
// is told on standard output, so that a start can be timed from outside the program. It is told
// at the event loop's next turn, once the paint has been put on the screen: a paint only draws
// into the window's backing store, which the toolkit sends to the display after it.
void ReportFirstFrameWithObjects() {
    static bool pending = std::getenv("ZR_REPORT_FIRST_FRAME") != nullptr;
    if (pending) {
        pending = false;
        QTimer::singleShot(0, [] {
            std::fputs("first frame shown\n", stdout);
            std::fflush(stdout);
        });
    }
}

}  // namespace

void CPlayerControl::OnPaint(QPainter& painter, const ui::Rect& dirty) {
    (void)dirty;
    const ui::Rect client = ClientRect();
    const QRect area(0, 0, client.Width(), client.Height());
    if (renderSink_ != nullptr && renderSink_->OnPaintFrame(painter)) {
        return;
    }
    const bool held = !baking_ && FrameHeldByOtherWork();
    if (held) {
        // Drawing the scene would hold up the work and its progress window: the frame asked for
        // now is drawn once the work ends.
        RedrawAfterHold();
    }
    if (baking_ || held) {
        // The engine is in the middle of a bake of this scene, or other long work holds the
        // window: the last frame stands meanwhile.
        if (!frame_.isNull()) {
            painter.drawImage(area, frame_);
        } else {
            painter.fillRect(area, QColor::fromRgba(kEmptyColour));
        }
        return;
    }
    if (PaintBackgroundFirst(painter, area)) {
        return;
    }
    if (RenderFrame() && !frame_.isNull()) {
        painter.drawImage(area, frame_);
        if (renderSink_ != nullptr) {
            renderSink_->PaintOverlay(painter, RenderContext{view_.Get(), ViewportSize()});
        }
        if (!objects_.empty()) {
            scenePainted_ = true;
            ReportFirstFrameWithObjects();
        }
    } else {
        painter.fillRect(area, QColor::fromRgba(kEmptyColour));
    }
}

bool CPlayerControl::PaintBackgroundFirst(QPainter& painter, const QRect& area) {
    if (scenePainted_ || SceneFaceCount(objects_) < kLargeSceneFaces || !Exists()) {
        return false;
    }
    scenePainted_ = true;
    if (!backBuffer_.IsValid() && backBuffer_.Create(this, 0) != base::kOk) {
        return false;
    }
    const ui::Size viewport = ViewportSize();
    UpdateViewAspect(viewport);
    if (!DrawScene(backBuffer_.Get(), FramePlan{viewport, false}) || frame_.isNull()) {
        return false;
    }
    painter.drawImage(area, frame_);
    QTimer::singleShot(0, widget(), [this] { Redraw(); });
    return true;
}

zoruvis::ViewerCamera CPlayerControl::Camera() const {
    zoruvis::ViewerCamera camera;
    ViewDesc desc;
    if (zoruvis::ReadViewDesc(view_.Get(), &desc)) {
        camera.eye = desc.eye;
        camera.target = desc.target;
        camera.up = desc.up;
    }
    return camera;
}

void CPlayerControl::ApplyCamera(const zoruvis::ViewerCamera& camera) {
    ViewDesc desc;
    if (!zoruvis::ReadViewDesc(view_.Get(), &desc)) {
        return;
    }
    desc.eye = camera.eye;
    desc.target = camera.target;
    desc.up = camera.up;
    zoruvis::WriteViewDesc(view_.Get(), desc);
    cameraSet_ = true;
    Redraw();
}

math::Vec3 CPlayerControl::SceneCentre() const {
    return Camera().target;
}

void CPlayerControl::OnMouseDown(const ui::MouseEvent& e) {
    SetFocus();
    const PickRecord pick = PickAt(e.pos, false);
    if (e.button == ui::kLeftButton && inputSink_ != nullptr &&
        inputSink_->OnButtonDown(e.pos, pick)) {
        hostPress_ = true;
        lastPoint_ = e.pos;
        SetCapture();
        return;
    }
    if (toolMode_ != kToolModeNavigate && e.button == ui::kLeftButton) {
        return;
    }
    drag_ = e.button == ui::kLeftButton ? Drag::Orbit : Drag::Pan;
    dragMoved_ = false;
    lastPoint_ = e.pos;
    SetCapture();
}

void CPlayerControl::OnMouseUp(const ui::MouseEvent& e) {
    if (drag_ != Drag::None) {
        const bool click = !dragMoved_;
        StopTracking();
        if (click && e.button == ui::kRightButton && contextMenu_) {
            contextMenu_(e.screen);
        }
        return;
    }
    if (e.button == ui::kLeftButton) {
        const bool hostPress = std::exchange(hostPress_, false);
        if (hostPress && HasCapture()) {
            ReleaseCapture();
        }
        if (dragSink_ != nullptr) {
            dragSink_->OnButtonUp(e.pos, PickAt(e.pos, false), false);
        }
    }
}

void CPlayerControl::OnDoubleClick(const ui::MouseEvent& e) {
    if (e.button == ui::kLeftButton && inputSink_ != nullptr &&
        inputSink_->OnPartActivated(e.pos, PickAt(e.pos, false))) {
        return;
    }
    OnMouseDown(e);
}

void CPlayerControl::OnMouseMove(const ui::MouseEvent& e) {
    const ui::Point delta{e.pos.x - lastPoint_.x, e.pos.y - lastPoint_.y};
    if (drag_ != Drag::None && (delta.x != 0 || delta.y != 0)) {
        dragMoved_ = true;
    }
    if (drag_ == Drag::Orbit) {
        zoruvis::ViewerCamera camera = Camera();
        zoruvis::Orbit(camera, SceneCentre(), static_cast<float>(-delta.x),
                       static_cast<float>(-delta.y));
        ApplyCamera(camera);
        lastPoint_ = e.pos;
        return;
    }
    if (drag_ == Drag::Pan) {
        ViewDesc desc;
        if (zoruvis::ReadViewDesc(view_.Get(), &desc)) {
            zoruvis::ViewerCamera camera = Camera();
            zoruvis::Translate(camera, PanOffset(desc, ViewportSize(), delta));
            ApplyCamera(camera);
        }
        lastPoint_ = e.pos;
        return;
    }
    if (e.buttons != 0) {
        lastPoint_ = e.pos;
        if (dragSink_ != nullptr) {
            dragSink_->OnDragMove(e.pos, e.buttons);
        }
        return;
    }
    const PickRecord pick = PickAt(e.pos, false);
    if (inputSink_ != nullptr) {
        inputSink_->OnPointerMove(e.pos, pick);
    }
    if (dragSink_ != nullptr) {
        dragSink_->OnHoverRecord(e.pos, pick.valid ? &pick : nullptr, false);
        dragSink_->OnHover(e.pos);
    }
}

void CPlayerControl::OnMouseLeave() {
    // A drag keeps the mouse until its button is up; the leave that follows it counts then.
    if (drag_ == Drag::None && inputSink_ != nullptr) {
        inputSink_->OnPointerLeft();
    }
}

bool CPlayerControl::OnWheel(const ui::WheelEvent& e) {
    if (inputSink_ != nullptr) {
        const auto packed = [](int low, int high) {
            return static_cast<std::uint32_t>(static_cast<std::uint16_t>(low)) |
                   static_cast<std::uint32_t>(static_cast<std::uint16_t>(high)) << 16;
        };
        ui::LResult result = 0;
        if (inputSink_->OnWindowMessage(kPlayerMouseWheel, packed(0, e.delta),
                                        static_cast<ui::LParam>(packed(e.screen.x, e.screen.y)),
                                        &result)) {
            return true;
        }
    }
    const PickRecord pick = PickAt(e.pos, false);
    zoruvis::ViewerCamera camera = Camera();
    zoruvis::WheelZoom(camera, pick.valid ? pick.hitPoint : camera.target, e.delta);
    ApplyCamera(camera);
    return true;
}

bool CPlayerControl::OnKeyDown(const ui::KeyEvent& e) {
    ui::LResult result = 0;
    return inputSink_ != nullptr &&
           inputSink_->OnWindowMessage(kPlayerKeyDown, static_cast<ui::WParam>(e.key), 0, &result);
}

void CPlayerControl::OnCaptureLost(ui::Window* newOwner) {
    (void)newOwner;
    drag_ = Drag::None;
    toolTracking_ = false;
    // A press the host took and never saw released is abandoned.
    if (std::exchange(hostPress_, false) && dragSink_ != nullptr) {
        dragSink_->OnButtonUp(lastPoint_, PickRecord{}, true);
    }
}

}  // namespace converter
