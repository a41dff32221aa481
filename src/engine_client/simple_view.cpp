#include "engine_client/simple_view.h"

#include <algorithm>
#include <cmath>

#include "platform/math/matrix.h"

namespace zoruvis {

namespace {

enum WindowIndex { kLeft = 0, kRight = 1, kTop = 2, kBottom = 3 };

bool Finite(math::Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void SetWindow(ViewDesc& desc, float left, float right, float top, float bottom) {
    const float values[4] = {left, right, top, bottom};
    std::copy(values, values + 4, desc.window);
    std::copy(values, values + 4, desc.referenceWindow);
}

float Width(const ViewDesc& desc) {
    return desc.window[kRight] - desc.window[kLeft];
}

float Height(const ViewDesc& desc) {
    return desc.window[kTop] - desc.window[kBottom];
}

void SetHeight(ViewDesc& desc, float h) {
    const float c = (desc.window[kTop] + desc.window[kBottom]) / 2;
    SetWindow(desc, desc.window[kLeft], desc.window[kRight], c + h / 2, c - h / 2);
}

void SetWidth(ViewDesc& desc, float w) {
    const float c = (desc.window[kLeft] + desc.window[kRight]) / 2;
    SetWindow(desc, c - w / 2, c + w / 2, desc.window[kTop], desc.window[kBottom]);
}

// Turns a vector by the upper rows of the matrix, translation included.
math::Vec3 Turn(math::Vec3 v, const math::Mat4& m) {
    return math::TransformCoord(v, m);
}

template <typename Operation>
bool ChangeViewWindow(const zvhViewWrapper& view, Operation operation) {
    if (!view.IsValid()) {
        return false;
    }
    zvSimpleView simple(&view);
    return operation(simple) && WriteViewDesc(view.Get(), simple.desc());
}

}  // namespace

math::Vec3 DefaultViewDirection() {
    static const math::Vec3 direction = math::Normalize(math::Vec3{-1, -2, 1});
    return direction;
}

ViewDesc MakeDefaultViewDesc(bool topView, bool secondFlag) {
    ViewDesc desc;
    desc.target = {0, 0, 0};
    if (topView) {
        desc.eye = {0, 0, 1};
        desc.up = {0, 1, 0};
        desc.nearPlane = 0;
    } else {
        desc.eye = DefaultViewDirection();
        desc.up = {0, 0, 1};
        desc.nearPlane = 0.1f;
    }
    desc.farPlane = 2.0f;
    SetWindow(desc, -1, 1, 1, -1);
    desc.orthographic = topView ? 1 : 0;
    desc.autoNearFar = secondFlag ? 1 : 0;
    return desc;
}

void SanitizeViewDesc(ViewDesc& desc) {
    if (!Finite(desc.eye)) {
        desc.eye = {1, 0, 0};
    }
    if (!Finite(desc.target)) {
        desc.target = {0, 0, 0};
    }
    if (!Finite(desc.up)) {
        desc.up = {0, 0, 1};
    }
    const float defaults[4] = {-1, 1, 1, -1};
    for (int i = 0; i < 4; ++i) {
        if (!std::isfinite(desc.window[i])) {
            desc.window[i] = defaults[i];
        }
        if (!std::isfinite(desc.referenceWindow[i])) {
            desc.referenceWindow[i] = defaults[i];
        }
    }
    if (!std::isfinite(desc.nearPlane)) {
        desc.nearPlane = 0.1f;
    }
    if (!std::isfinite(desc.farPlane)) {
        desc.farPlane = 100.0f;
    }
}

void ClampNearFar(float s, float& nearPlane, float& farPlane) {
    nearPlane = std::min(nearPlane, 0.95f * s);
    nearPlane = std::max(nearPlane, 0.075f);
    if (nearPlane > 0.75f) {
        // Far from the target the near plane grows at a third of the rate.
        nearPlane = (nearPlane + 1.5f) / 3.0f;
    }
    nearPlane = std::min(nearPlane, 10.0f);
    farPlane = std::max(farPlane, nearPlane + 0.5f);
}

void NearFarFromBox(const Box3& box, ViewDesc& desc) {
    const math::Vec3 dir = math::Normalize(desc.target - desc.eye);
    float low = 0;
    float high = 0;
    if (ProjectBoxOnAxis(box, dir, &low, &high)) {
        const float e = math::Dot(desc.eye, dir);
        desc.nearPlane = (low - e) * 0.95f;
        desc.farPlane = (high - e) * 1.05f;
    }
    ClampNearFar(math::Length(desc.target - desc.eye), desc.nearPlane, desc.farPlane);
}

void ScaleWindow(ViewDesc& desc, float f) {
    const float cx = (desc.window[kLeft] + desc.window[kRight]) / 2;
    const float cy = (desc.window[kTop] + desc.window[kBottom]) / 2;
    const float hw = Width(desc) * f / 2;
    const float hh = Height(desc) * f / 2;
    SetWindow(desc, cx - hw, cx + hw, cy + hh, cy - hh);
}

bool ReadViewDesc(View_* view, ViewDesc* desc) {
    if (base::Failed(ZVGetViewDesc(view, desc))) {
        return false;
    }
    SanitizeViewDesc(*desc);
    return true;
}

bool WriteViewDesc(View_* view, const ViewDesc& desc) {
    ViewDesc copy = desc;
    SanitizeViewDesc(copy);
    return base::Succeeded(ZVSetViewDesc(view, &copy));
}

zvhViewWrapper MakeView(const ViewDesc& desc) {
    ViewDesc copy = desc;
    SanitizeViewDesc(copy);
    return zvhViewWrapper(copy);
}

// Zooming an engine view and a simple view share this rule: false when refused.
bool ZoomDesc(ViewDesc& desc, const Box3& box, float f) {
    const math::Vec3 d = desc.eye - desc.target;
    const float dist = math::Length(d);
    const float size = BoxDiagonal(box);
    if (f < 1 && !(dist > std::min(0.1f, size / 10))) {
        return false;
    }
    if (f > 1 && !(dist < std::max(300.0f, size * 10))) {
        return false;
    }
    desc.eye = desc.target + d * f;
    desc.farPlane += dist * (f - 1);
    NearFarFromBox(box, desc);
    ScaleWindow(desc, f);
    return true;
}

zvSimpleView::zvSimpleView(const zvhViewWrapper* source) {
    if (source != nullptr && source->IsValid() && ReadViewDesc(source->Get(), &desc_)) {
        valid_ = true;
        return;
    }
    desc_ = MakeDefaultViewDesc(false, false);
}

void zvSimpleView::Translate(math::Vec2 offset) {
    math::Vec3 position;
    math::Vec3 axis1;
    math::Vec3 axis2;
    GetCamera(&position, &axis1, &axis2);
    const math::Vec3 move = axis1 * offset.x + axis2 * offset.y;
    desc_.eye += move;
    desc_.target += move;
}

void zvSimpleView::Zoom(const Box3& box, float f) {
    if (f == 0 || f == 1) {
        return;
    }
    ZoomDesc(desc_, box, f);
}

void zvSimpleView::SetZoomFactor(float f) {
    if (!(f > 0 && f <= 1)) {
        return;
    }
    ScaleWindow(desc_, f);
}

void zvSimpleView::SetCamera(math::Vec3 eye, math::Vec3 target, math::Vec3 up) {
    desc_.eye = eye;
    desc_.target = target;
    desc_.up = up;
    valid_ = true;
}

void zvSimpleView::Orbit(float a, float b, bool aboutEye) {
    if (!aboutEye) {
        const math::Vec3 d = desc_.eye - desc_.target;
        const math::Mat4 m = math::RotationAxis(math::Cross(desc_.up, d), b) * math::RotationZ(a);
        desc_.eye = desc_.target + Turn(d, m);
        desc_.up = Turn(desc_.up, m);
        return;
    }
    const math::Vec3 d = desc_.target - desc_.eye;
    const math::Mat4 m = math::RotationAxis(math::Cross(d, desc_.up), -b) * math::RotationZ(-a);
    desc_.target = desc_.eye + Turn(d, m);
    desc_.up = Turn(desc_.up, m);
}

bool zvSimpleView::GetExtents(math::Vec2* min, math::Vec2* max) const {
    const float* w = desc_.window;
    *min = {std::min(w[kLeft], w[kRight]), std::min(w[kTop], w[kBottom])};
    *max = {std::max(w[kLeft], w[kRight]), std::max(w[kTop], w[kBottom])};
    return valid_;
}

bool zvSimpleView::GetCamera(math::Vec3* position, math::Vec3* axis1, math::Vec3* axis2) const {
    const math::Vec3 direction = math::Normalize(desc_.target - desc_.eye);
    *position = desc_.target;
    *axis1 = math::Cross(math::Normalize(desc_.up), direction);
    *axis2 = math::Cross(*axis1, direction);
    return valid_;
}

bool zvSimpleView::GetViewProjectionMatrix(math::Mat4* out) const {
    const zvhViewWrapper view = MakeView(desc_);
    return view.IsValid() && base::Succeeded(ZVGetViewProjectionMatrix(view.Get(), out));
}

bool zvSimpleView::GetInverseViewProjectionMatrix(math::Mat4* out) const {
    const zvhViewWrapper view = MakeView(desc_);
    return view.IsValid() && base::Succeeded(ZVGetInverseViewProjectionMatrix(view.Get(), out));
}

void zvSimpleView::MapToWindow(math::Vec2* out, math::Vec3 point, const math::Mat4& matrix) const {
    const math::Vec3 p = math::TransformCoord(point, matrix);
    const float tx = (p.x + 1) * 0.5f;
    const float ty = (p.y + 1) * 0.5f;
    const float* w = desc_.window;
    *out = {(1 - tx) * w[kLeft] + tx * w[kRight], (1 - ty) * w[kBottom] + ty * w[kTop]};
}

bool zvSimpleView::SetExtents(math::Vec2 min, math::Vec2 max) {
    SetWindow(desc_, min.x, max.x, max.y, min.y);
    return valid_;
}

bool zvSimpleView::SetWindowHeight(float h) {
    if (valid_) {
        SetHeight(desc_, h);
    }
    return valid_;
}

bool zvSimpleView::SetWindowWidth(float w) {
    if (valid_) {
        SetWidth(desc_, w);
    }
    return valid_;
}

bool zvSimpleView::SetWindowSize(float w, float h) {
    if (valid_) {
        SetWidth(desc_, w);
        SetHeight(desc_, h);
    }
    return valid_;
}

bool zvSimpleView::SetWindowAspect(float ratio, bool expand) {
    if (!valid_) {
        return false;
    }
    const float w = Width(desc_);
    const float h = Height(desc_);
    if ((w > h * ratio) != expand) {
        SetWidth(desc_, h * ratio);
    } else {
        SetHeight(desc_, w / ratio);
    }
    return true;
}

bool zvSimpleView::FitToBox(const Box3& centreBox, const Box3& depthBox,
                            const math::Vec3* direction) {
    const math::Vec3 dir =
        math::Normalize(direction != nullptr ? *direction : desc_.eye - desc_.target);
    const float oldWidth = Width(desc_);
    const float oldHeight = Height(desc_);
    float ratio = oldWidth / oldHeight;
    if (!std::isfinite(ratio) || ratio == 0) {
        ratio = 1;  // a window without area keeps no aspect worth restoring
    }
    desc_.target = BoxCentre(centreBox);
    const float s = BoxDiagonal(centreBox);
    desc_.eye = desc_.target + dir * (1.5f * s);
    float left = -s / 2;
    float right = s / 2;
    float top = s / 2;
    float bottom = -s / 2;
    if (oldHeight < oldWidth) {
        left *= ratio;
        right *= ratio;
    } else {
        top /= ratio;
        bottom /= ratio;
    }
    SetWindow(desc_, left, right, top, bottom);
    NearFarFromBox(depthBox, desc_);
    valid_ = true;
    return true;
}

bool SetViewWindowHeight(const zvhViewWrapper& view, float h) {
    return ChangeViewWindow(view, [&](zvSimpleView& s) { return s.SetWindowHeight(h); });
}

bool SetViewWindowWidth(const zvhViewWrapper& view, float w) {
    return ChangeViewWindow(view, [&](zvSimpleView& s) { return s.SetWindowWidth(w); });
}

bool SetViewWindowSize(const zvhViewWrapper& view, float w, float h) {
    return ChangeViewWindow(view, [&](zvSimpleView& s) { return s.SetWindowSize(w, h); });
}

bool SetViewWindowAspect(const zvhViewWrapper& view, float ratio, bool expand) {
    return ChangeViewWindow(view,
                            [&](zvSimpleView& s) { return s.SetWindowAspect(ratio, expand); });
}

bool AdaptViewToBackBuffer(const zvhViewWrapper& view, BackBuffer_* backBuffer,
                           std::uint32_t mode) {
    ViewDesc desc;
    if (!ReadViewDesc(view.Get(), &desc)) {
        return false;
    }
    std::uint32_t pw = 0;
    std::uint32_t ph = 0;
    if (base::Failed(ZVGetBackBufferSize(backBuffer, &pw, &ph))) {
        return false;
    }
    const gfx::Rect pixels{0, 0, static_cast<std::int32_t>(pw), static_cast<std::int32_t>(ph)};
    float w = Width(desc);
    float h = Height(desc);
    switch (static_cast<AdaptMode>(mode)) {
        case AdaptMode::kKeepWidth:
            return base::Succeeded(ZVScaleByViewportAspect(view.Get(), &pixels, w, &h)) &&
                   SetViewWindowHeight(view, h);
        case AdaptMode::kKeepHeight:
            return base::Succeeded(ZVScaleByInverseViewportAspect(view.Get(), &pixels, h, &w)) &&
                   SetViewWindowWidth(view, w);
        case AdaptMode::kExpand:
        case AdaptMode::kCrop: {
            const std::uint8_t expand = mode == static_cast<std::uint32_t>(AdaptMode::kExpand);
            return base::Succeeded(ZVFitToViewportAspect(view.Get(), &pixels, expand, &w, &h)) &&
                   SetViewWindowSize(view, w, h);
        }
    }
    return false;
}

}  // namespace zoruvis
