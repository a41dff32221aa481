// The viewer's window side: creation, the handler chain, timers and every navigation motion.

#include "engine_client/viewer.h"

#include <QPainter>
#include <cmath>

#include "platform/base/clock.h"
#include "platform/image/qimage_bridge.h"

namespace zoruvis {

namespace {

constexpr std::uint32_t kWalkReferenceOffset = 200;  // pixels the arrow keys' reference moves

ui::MessageId UpdateDataMessage() {
    static const ui::MessageId id = ui::RegisterMessage("ZFWmUpdateData");
    return id;
}

ui::MessageId IgnoreAcceleratorsMessage() {
    static const ui::MessageId id = ui::RegisterMessage("ZORUWARE::WM_IGNORE_ACCELS");
    return id;
}

ViewerMessage MouseMessage(std::uint32_t id, ui::Point point) {
    ViewerMessage m;
    m.id = id;
    m.point = point;
    return m;
}

}  // namespace

zoru3DViewerImpl* Create3DViewer(ui::Window* parent, const ui::Rect& rect, std::uint32_t id,
                                 std::uint32_t style) {
    auto viewer = std::make_unique<zoru3DViewerImpl>();
    if (!viewer->Create(parent, rect, id, style)) {
        return nullptr;
    }
    return viewer.release();
}

zoru3DViewerImpl::zoru3DViewerImpl()
    : dragThreshold_(ui::DragThreshold()),
      frameClock_(base::NowMs()),
      animationClockStart_(base::NowMs()) {}

zoru3DViewerImpl::~zoru3DViewerImpl() {
    if (Exists()) {
        Destroy();
    }
    TearDown();
}

void zoru3DViewerImpl::Release() {
    RemoveAllObjects();
    if (Exists()) {
        Destroy();
    }
    delete this;
}

bool zoru3DViewerImpl::OnCreate() {
    return InitRenderer();
}

void zoru3DViewerImpl::OnDestroy() {
    KillTimer(kRedrawTimerId);
    KillTimer(kWalkTimerId);
    TearDown();
}

bool zoru3DViewerImpl::Offer(ViewerMessage message, ui::LResult* result) {
    if (context_ == nullptr || context_->messageHandler == nullptr) {
        return false;
    }
    ui::LResult ignored = 0;
    return context_->messageHandler->HandleViewerMessage(message,
                                                         result != nullptr ? result : &ignored);
}

std::optional<ui::LResult> zoru3DViewerImpl::OnMessage(const ui::Message& message) {
    ViewerMessage offered;
    offered.id = message.id;
    offered.wParam = message.wParam;
    offered.lParam = message.lParam;
    ui::LResult result = 0;
    if (Offer(offered, &result)) {
        return result;
    }
    if (message.id == UpdateDataMessage()) {
        return 1;
    }
    if (message.id == IgnoreAcceleratorsMessage()) {
        return 123;
    }
    return std::nullopt;
}

void zoru3DViewerImpl::OnSize(ui::Size client) {
    ViewerMessage m;
    m.id = kViewerSize;
    m.point = {client.width, client.height};
    if (Offer(m)) {
        return;
    }
    if (context_ != nullptr && context_->transparentBackground) {
        UpdateTransparentBackground();
    }
    ResizeBackBuffer();
    MarkViewDirty();
    Invalidate();
    Redraw();
}

void zoru3DViewerImpl::OnPaint(QPainter& painter, const ui::Rect&) {
    ViewerMessage m;
    m.id = kViewerPaint;
    if (Offer(m)) {
        return;
    }
    if (!frameFresh_) {
        RenderFrame();
    }
    frameFresh_ = false;
    if (!frame_.empty()) {
        painter.drawImage(0, 0, image::ToQImage(frame_));
    }
}

void zoru3DViewerImpl::OnMouseDown(const ui::MouseEvent& e) {
    DispatchButton(e, true);
}

void zoru3DViewerImpl::OnMouseUp(const ui::MouseEvent& e) {
    DispatchButton(e, false);
}

void zoru3DViewerImpl::DispatchButton(const ui::MouseEvent& e, bool down) {
    struct Route {
        ui::MouseButton button;
        std::uint32_t downId, upId;
        void (zoru3DViewerImpl::*onDown)(ui::Point);
        void (zoru3DViewerImpl::*onUp)(ui::Point);
    };
    static constexpr Route kRoutes[] = {
        {ui::kLeftButton, kViewerLeftDown, kViewerLeftUp, &zoru3DViewerImpl::OnLButtonDown,
         &zoru3DViewerImpl::OnLButtonUp},
        {ui::kMiddleButton, kViewerMiddleDown, kViewerMiddleUp, &zoru3DViewerImpl::OnMButtonDown,
         &zoru3DViewerImpl::OnMButtonUp},
        {ui::kRightButton, kViewerRightDown, kViewerRightUp, &zoru3DViewerImpl::OnRButtonDown,
         &zoru3DViewerImpl::OnRButtonUp},
    };
    for (const Route& route : kRoutes) {
        if (route.button == e.button) {
            if (!Offer(MouseMessage(down ? route.downId : route.upId, e.pos))) {
                (this->*(down ? route.onDown : route.onUp))(e.pos);
            }
            return;
        }
    }
}

void zoru3DViewerImpl::OnMouseMove(const ui::MouseEvent& e) {
    if (!Offer(MouseMessage(kViewerMouseMove, e.pos))) {
        OnMouseMoveAt(e.pos);
    }
}

bool zoru3DViewerImpl::OnWheel(const ui::WheelEvent& e) {
    ViewerMessage m = MouseMessage(kViewerMouseWheel, e.pos);
    m.wheelDelta = e.delta;
    m.modifiers = e.modifiers;
    if (Offer(m)) {
        return true;
    }
    return OnMouseWheel(e.modifiers, e.delta, e.pos);
}

bool zoru3DViewerImpl::OnKeyDown(const ui::KeyEvent& e) {
    ViewerMessage m;
    m.id = kViewerKeyDown;
    m.key = e.key;
    m.repeat = e.repeatCount;
    m.modifiers = e.modifiers;
    if (Offer(m)) {
        return true;
    }
    // A held L key switches the lights once, not at the key's repeat rate.
    if (e.key == ui::LetterKey('L') && e.autoRepeat) {
        return true;
    }
    return OnKey(e.key, e.repeatCount, e.modifiers, true);
}

bool zoru3DViewerImpl::OnKeyUp(const ui::KeyEvent& e) {
    ViewerMessage m;
    m.id = kViewerKeyUp;
    m.key = e.key;
    m.modifiers = e.modifiers;
    if (Offer(m)) {
        return true;
    }
    return OnKey(e.key, 1, e.modifiers, false);
}

ui::Point zoru3DViewerImpl::CursorInClient() const {
    return ScreenToClient(ui::CursorPos());
}

ViewerPickHit zoru3DViewerImpl::PickForSink(ui::Point client) {
    ViewerPickHit hit;
    PickAt(client, &hit);
    return hit;
}

// --- Camera, timers and modes -----------------------------------------------------------------

void zoru3DViewerImpl::MarkViewDirty() {
    if (context_ != nullptr) {
        context_->viewDirty = true;
    }
}

void zoru3DViewerImpl::SetCamera(math::Vec3 eye, const math::Vec3* target, const math::Vec3* up,
                                 bool unitTarget) {
    if (context_ == nullptr) {
        return;
    }
    zoruvis::SetCamera(context_->camera, eye, target, up, unitTarget);
    MarkViewDirty();
}

void zoru3DViewerImpl::GetCameraVectors(math::Vec3* eye, math::Vec3* target, math::Vec3* up) const {
    if (context_ == nullptr) {
        return;
    }
    if (eye != nullptr) {
        *eye = context_->camera.eye;
    }
    if (target != nullptr) {
        *target = context_->camera.target;
    }
    if (up != nullptr) {
        *up = context_->camera.up;
    }
}

void zoru3DViewerImpl::SetAutoMotionSpeeds(float a, float b) {
    if (context_ != nullptr) {
        context_->autoSpeed = {a, b};
        context_->autoSpeedPerMs = {a / 1000, b / 1000};
    }
}

void zoru3DViewerImpl::GetAutoMotionSpeeds(float* a, float* b) const {
    if (context_ != nullptr) {
        *a = context_->autoSpeed.x;
        *b = context_->autoSpeed.y;
    }
}

void zoru3DViewerImpl::Redraw() {
    // A fit during frame preparation asks for a redraw: the frame under way shows it.
    if (Exists() && context_ != nullptr && context_->redrawAllowed && !preparingFrame_) {
        frameFresh_ = RenderFrame();
        Invalidate();
    }
}

void zoru3DViewerImpl::StartTimer() {
    if (timerUsers_.Add()) {
        if (!HasTimer(kRedrawTimerId) && Exists()) {
            SetTimer(kRedrawTimerId, kRedrawIntervalMs);
        }
        MarkViewDirty();
        Invalidate();
    }
}

void zoru3DViewerImpl::StopTimer() {
    if (timerUsers_.Remove()) {
        KillTimer(kRedrawTimerId);
    }
}

void zoru3DViewerImpl::RestartTimer(bool fast) {
    timerEnabled_ = fast;
    KillTimer(kRedrawTimerId);
    if (!Exists()) {
        return;
    }
    if (fast) {
        SetTimer(kRedrawTimerId, kRedrawIntervalMs);
        Invalidate();
    } else {
        SetTimer(kRedrawTimerId, kSlowRedrawIntervalMs);
    }
}

void zoru3DViewerImpl::SetMode(std::uint32_t mode) {
    renderMode_ = mode;
    Redraw();
}

void zoru3DViewerImpl::SetNavigationMode(std::uint32_t mode, std::uint32_t options, bool capture) {
    navMode_ = mode;
    if (options != 0) {
        navOptions_ = options;
    }
    if (mode == kNavigateRotate || mode == kNavigateWalk) {
        captureState_ = mode == kNavigateRotate ? kRotating : kWalking;
        (mode == kNavigateRotate ? pressTime_ : walkTime_) = base::NowMs();
        dragSum_ = {};
        if (capture && Exists()) {
            SetFocus();
            SetCapture();
        }
    } else {
        captureState_ = kIdle;
        if (HasCapture()) {
            ReleaseCapture();
        }
    }
    if (context_ != nullptr) {
        context_->savedSpin = {};
    }
}

void zoru3DViewerImpl::GetNavigationMode(std::uint32_t* mode, std::uint32_t* options) const {
    *mode = navMode_;
    *options = navOptions_;
}

void zoru3DViewerImpl::SetZoomFactor(float f) {
    if (context_ != nullptr) {
        context_->zoomFactor = f;
        MarkViewDirty();
    }
}

float zoru3DViewerImpl::GetZoomFactor() const {
    return context_ != nullptr ? context_->zoomFactor : 1.0f;
}

void zoru3DViewerImpl::SetSpinSpeeds(float x, float y, bool flag) {
    if (context_ == nullptr) {
        return;
    }
    const math::Vec2 old = context_->spinSpeed;
    if (old.x != 0 || old.y != 0) {
        StopTimer();
    }
    context_->spinSpeed = {x, y};
    context_->spinFlag = flag;
    // A spinning scene holds the redraw timer.
    if (x != 0 || y != 0) {
        StartTimer();
    }
}

void zoru3DViewerImpl::GetSpinSpeeds(float* x, float* y, bool* flag) const {
    if (context_ != nullptr) {
        *x = context_->spinSpeed.x;
        *y = context_->spinSpeed.y;
        *flag = context_->spinFlag;
    }
}

void zoru3DViewerImpl::ResetFrameTimer(std::uint32_t* frames, std::uint32_t* milliseconds) {
    if (frames == nullptr && milliseconds == nullptr) {
        frameCount_ = 0;
        frameClock_ = base::NowMs();
        return;
    }
    if (frames != nullptr) {
        *frames = frameCount_;
    }
    if (milliseconds != nullptr) {
        *milliseconds = base::NowMs() - frameClock_;
    }
}

void zoru3DViewerImpl::InvalidateView() {
    if (context_ != nullptr) {
        context_->viewDirty = false;
    }
    Invalidate();
}

void zoru3DViewerImpl::GetCameraRange(float* nearPlane, float* farPlane) const {
    if (context_ != nullptr) {
        *nearPlane = context_->camera.range[0];
        *farPlane = context_->camera.range[1];
    }
}

void zoru3DViewerImpl::MoveWindow(const ui::Rect& rect, bool repaint) {
    Move(rect, repaint);
    ResizeBackBuffer();
    MarkViewDirty();
    if (context_ != nullptr && context_->autoFit) {
        FitViewToScene();
    } else {
        Redraw();
    }
}

// --- Navigation -------------------------------------------------------------------------------

void zoru3DViewerImpl::RefreshRotationCentre() {
    if (context_ != nullptr) {
        context_->rotationCentre = BoxCentre(SceneBounds(false));
    }
}

float zoru3DViewerImpl::WalkStep(int repeat) const {
    return static_cast<float>(repeat) * (context_->autoSpeedPerMs.y / 10) *
           BoxDiagonal(SceneBounds(false));
}

bool zoru3DViewerImpl::PressStartsNavigation(ui::Point client, ui::MouseButton button) {
    buttons_ |= button;
    if (walkActive_) {
        return false;
    }
    dragged_ = false;
    cursor_ = anchor_ = client;
    Z3DVMouseEventSink* sink = context_ != nullptr ? context_->mouseSink : nullptr;
    if (sink == nullptr) {
        return true;
    }
    const ViewerPickHit hit = PickForSink(client);
    return !(button == ui::kLeftButton ? sink->OnLeftButtonDown(client, hit)
                                       : sink->OnMiddleButtonDown(client, hit));
}

void zoru3DViewerImpl::OnLButtonDown(ui::Point client) {
    if (!PressStartsNavigation(client, ui::kLeftButton)) {
        return;
    }
    if (navMode_ == kNavigateNone) {
        SetNavigationMode(kNavigateRotate, 0, true);
    } else if (navMode_ == kNavigateWalk) {
        walkActive_ = true;
        SetTimer(kWalkTimerId, kWalkIntervalMs);
    }
}

void zoru3DViewerImpl::OnMButtonDown(ui::Point client) {
    if (PressStartsNavigation(client, ui::kMiddleButton) && navMode_ == kNavigateNone) {
        SetNavigationMode(kNavigateRotate, 0, true);
    }
}

void zoru3DViewerImpl::OnRButtonDown(ui::Point client) {
    buttons_ |= ui::kRightButton;
    cursor_ = anchor_ = client;
    if (context_ != nullptr && context_->mouseSink != nullptr) {
        context_->mouseSink->OnRightButtonDown(client, PickForSink(client));
    }
}

void zoru3DViewerImpl::OnMouseMoveAt(ui::Point client) {
    if (context_ == nullptr || walkActive_) {
        return;
    }
    cursor_ = client;
    Z3DVMouseEventSink* sink = context_->mouseSink;
    if (sink != nullptr && sink->OnMouseMove(client, PickForSink(client))) {
        return;
    }
    const ui::Point delta = anchor_ - cursor_;
    const bool dragButton = (buttons_ & (ui::kLeftButton | ui::kMiddleButton)) != 0;
    if (dragButton && captureState_ == kRotating) {
        const math::Vec2 spin = context_->spinSpeed;
        if (context_->spinFlag && (spin.x != 0 || spin.y != 0)) {
            context_->savedSpin = spin;
            SetSpinSpeeds(0, 0, context_->spinFlag);
        }
        MarkViewDirty();
        if (std::fabs(dragSum_.x) > static_cast<float>(dragThreshold_.width) ||
            std::fabs(dragSum_.y) > static_cast<float>(dragThreshold_.height)) {
            dragged_ = true;
        }
        if (dragged_ && !(sink != nullptr && sink->OnMouseMove(client, PickForSink(client)))) {
            const bool aboutEye =
                (buttons_ & ui::kLeftButton) != 0 && (navOptions_ & kRotateAboutEye) != 0;
            Orbit(context_->camera, aboutEye ? context_->camera.eye : context_->rotationCentre,
                  static_cast<float>(delta.x), static_cast<float>(delta.y));
        }
        dragSum_ = dragSum_ + math::Vec2{static_cast<float>(delta.x), static_cast<float>(delta.y)};
        anchor_ = cursor_;
    }
    Redraw();
}

void zoru3DViewerImpl::ThrowOnRelease(std::uint32_t pressTime) {
    math::Vec2 speed;
    if (ThrowSpeeds(dragSum_, base::NowMs() - pressTime, dragged_, &speed)) {
        SetSpinSpeeds(speed.x, speed.y, context_->spinFlag);
    }
}

void zoru3DViewerImpl::OnLButtonUp(ui::Point client) {
    buttons_ &= static_cast<std::uint8_t>(~ui::kLeftButton);
    // Ending the rotation forgets the spin that the press stopped; a click hands it back.
    const math::Vec2 saved = context_ != nullptr ? context_->savedSpin : math::Vec2{};
    if (navMode_ == kNavigateRotate) {
        SetNavigationMode(kNavigateNone, 0, true);
    }
    if (context_ == nullptr) {
        return;
    }
    Z3DVMouseEventSink* sink = context_->mouseSink;
    bool handled = false;
    if (!dragged_ && sink != nullptr) {
        handled = sink->OnLeftButtonUp(client, PickForSink(client), &dragged_);
    }
    if (handled) {
        if (context_->spinFlag && (saved.x != 0 || saved.y != 0)) {
            SetSpinSpeeds(saved.x, saved.y, context_->spinFlag);
        }
        return;
    }
    ThrowOnRelease(pressTime_);
    if (navMode_ == kNavigateWalk) {
        walkActive_ = false;
        KillTimer(kWalkTimerId);
    }
}

void zoru3DViewerImpl::OnMButtonUp(ui::Point client) {
    buttons_ &= static_cast<std::uint8_t>(~ui::kMiddleButton);
    if (navMode_ == kNavigateRotate) {
        SetNavigationMode(kNavigateNone, 0, true);
    }
    if (context_ == nullptr) {
        return;
    }
    if (context_->mouseSink != nullptr &&
        context_->mouseSink->OnMiddleButtonUp(client, PickForSink(client))) {
        return;
    }
    ThrowOnRelease(pressTime_);
}

void zoru3DViewerImpl::OnRButtonUp(ui::Point client) {
    buttons_ &= static_cast<std::uint8_t>(~ui::kRightButton);
    if (navMode_ == kNavigateRotate) {
        SetNavigationMode(kNavigateNone, 0, true);
    }
    if (context_ != nullptr && context_->mouseSink != nullptr) {
        context_->mouseSink->OnRightButtonUp(client, PickForSink(client), &dragged_);
    }
}

void zoru3DViewerImpl::OnTimer(std::uint32_t id) {
    ViewerMessage m;
    m.id = kViewerTimer;
    m.timerId = id;
    if (Offer(m)) {
        return;
    }
    if (id == kRedrawTimerId) {
        if (timerEnabled_) {
            KillTimer(kRedrawTimerId);
            Invalidate();
        }
        return;
    }
    if (id == kWalkTimerId && captureState_ == kWalking && walkActive_ && context_ != nullptr) {
        const ui::Point offset = CursorInClient() - anchor_;
        RefreshRotationCentre();
        SteerWalk(context_->camera, {static_cast<float>(offset.x), static_cast<float>(offset.y)},
                  WalkStep(1));
        MarkViewDirty();
        Redraw();
    }
}

bool zoru3DViewerImpl::OnMouseWheel(std::uint8_t flags, int delta, ui::Point client) {
    (void)flags;
    if (context_ == nullptr) {
        return false;
    }
    RefreshRotationCentre();
    math::Vec3 zoomPoint = context_->rotationCentre;
    ViewerPickHit hit;
    if (PickAt(client, &hit) && hit.hit && hit.object != nullptr) {
        const bool excluded =
            std::any_of(exclusion_.begin(), exclusion_.end(),
                        [&](const zvhObjectWrapper& o) { return o.Get() == hit.object; });
        if (!excluded) {
            zoomPoint = hit.point;
        }
    }
    WheelZoom(context_->camera, zoomPoint, delta);
    MarkViewDirty();
    Redraw();
    return true;
}

bool zoru3DViewerImpl::OnKey(ui::Key key, int repeat, std::uint8_t modifiers, bool down) {
    if (context_ == nullptr) {
        return false;
    }
    if (!down) {
        if (ui::IsKeyDown(ui::Key::Numpad0)) {
            FitViewToScene();
        }
        if (walkActive_) {
            walkActive_ = false;
            if (HasCapture()) {
                ReleaseCapture();
            }
        }
        return true;
    }
    const bool arrow = key == ui::Key::Up || key == ui::Key::Down || key == ui::Key::Left ||
                       key == ui::Key::Right || key == ui::Key::PageUp || key == ui::Key::PageDown;
    if (arrow) {
        if ((modifiers & ui::kShiftModifier) != 0) {
            return false;
        }
        const ui::Point cursor = CursorInClient();
        if (!walkActive_) {
            anchor_ = cursor;
            walkActive_ = true;
            const int shift = static_cast<int>(kWalkReferenceOffset);
            anchor_.y += key == ui::Key::Up ? shift : key == ui::Key::Down ? -shift : 0;
        }
        const ui::Point offset = cursor - anchor_;
        RefreshRotationCentre();
        const float step = WalkStep(repeat);
        const float side = step / 20 * static_cast<float>(kWalkReferenceOffset);
        ViewerCamera& camera = context_->camera;
        switch (key) {
            case ui::Key::Up:
                SteerWalk(camera, {static_cast<float>(offset.x), static_cast<float>(offset.y)},
                          step);
                break;
            case ui::Key::Down:
                SteerWalk(camera, {static_cast<float>(-offset.x), static_cast<float>(offset.y)},
                          step);
                break;
            case ui::Key::Left:
                Strafe(camera, -side);
                break;
            case ui::Key::Right:
                Strafe(camera, side);
                break;
            case ui::Key::PageUp:
                Rise(camera, side);
                break;
            default:
                Rise(camera, -side);
                break;
        }
        MarkViewDirty();
        Redraw();
        return true;
    }
    if (key == ui::LetterKey('L')) {
        context_->useFrameLights = !context_->useFrameLights;
        Redraw();
        return true;
    }
    if (key == ui::LetterKey('A') || key == ui::Key::Numpad0 || key == ui::Key::Space) {
        FitViewToScene();
        return true;
    }
    if (key == ui::Key::Escape) {
        SetNavigationMode(kNavigateNone, 0, true);
        return true;
    }
    return false;
}

}  // namespace zoruvis
