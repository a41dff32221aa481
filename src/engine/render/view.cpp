#include "engine/render/view.h"

#include <optional>

#include "platform/gfx/device.h"
#include "platform/math/matrix.h"
#include "platform/math/plane.h"
#include "platform/math/projection.h"

void SetWindowFromSize(ViewDesc& desc, float width, float height) {
    const float window[4] = {-width / 2, width / 2, height / 2, -height / 2};
    for (int i = 0; i < 4; ++i) {
        desc.window[i] = window[i];
        desc.referenceWindow[i] = window[i];
    }
}

View_::View_() {
    desc_.eye = {0, 0, 1};
    desc_.target = {0, 0, 0};
    desc_.up = {0, 1, 0};
    SetWindowFromSize(desc_, 2, 2);
    desc_.nearPlane = 0;
    desc_.farPlane = 1;
    desc_.orthographic = 1;
}

View_::View_(const ViewDesc& desc) : desc_(desc) {}

std::uint32_t View_::Release() {
    if (--refCount_ == 0) {
        delete this;
        return 0;
    }
    return refCount_;
}

void View_::MarkStale() {
    matricesCurrent_ = false;
    rectProjectionCurrent_ = false;
}

void View_::SetViewDesc(const ViewDesc& desc) {
    desc_ = desc;
    MarkStale();
}

void View_::SetCamera(const math::Vec3* eye, const math::Vec3* target, const math::Vec3* up) {
    if (eye != nullptr) {
        desc_.eye = *eye;
    }
    if (target != nullptr) {
        desc_.target = *target;
    }
    if (up != nullptr) {
        desc_.up = math::Normalize(*up);
    }
    MarkStale();
}

void View_::GetCamera(math::Vec3* eye, math::Vec3* target, math::Vec3* up) const {
    if (eye != nullptr) {
        *eye = desc_.eye;
    }
    if (target != nullptr) {
        *target = desc_.target;
    }
    if (up != nullptr) {
        *up = desc_.up;
    }
}

void View_::SetNearFar(float nearPlane, float farPlane) {
    desc_.nearPlane = nearPlane;
    desc_.farPlane = farPlane;
    MarkStale();
}

// The window values, brought to the near plane for a perspective view. False when the eye lies
// on the target, which leaves a perspective view without a scale.
bool View_::ScaledWindow(float out[4]) const {
    float scale = 1.0f;
    if (desc_.orthographic == 0) {
        const float distance = math::Length(desc_.target - desc_.eye);
        if (distance == 0) {
            return false;
        }
        scale = desc_.nearPlane / distance;
    }
    for (int i = 0; i < 4; ++i) {
        out[i] = desc_.window[i] * scale;
    }
    return true;
}

bool View_::CameraIsDegenerate() const {
    const math::Vec3 sight = desc_.target - desc_.eye;
    const math::Vec3 side = math::Cross(desc_.up, sight);
    const bool upAlongSight = !(math::Dot(side, side) > 0);
    const bool flatWindow =
        !(desc_.window[1] != desc_.window[0] && desc_.window[2] != desc_.window[3]);
    const bool noDepth = !(desc_.farPlane != desc_.nearPlane);
    const bool nearBehindEye = desc_.orthographic == 0 && !(desc_.nearPlane > 0);
    return upAlongSight || flatWindow || noDepth || nearBehindEye;
}

math::Mat4 View_::Projection(float left, float right, float bottom, float top) const {
    return desc_.orthographic != 0
               ? math::OrthoOffCenterRH(left, right, bottom, top, desc_.nearPlane, desc_.farPlane)
               : math::PerspectiveOffCenterRH(left, right, bottom, top, desc_.nearPlane,
                                              desc_.farPlane);
}

base::HResult View_::UpdateMatrices() {
    if (matricesCurrent_) {
        return base::kOk;
    }
    float window[4];
    if (!ScaledWindow(window)) {
        return base::kFail;
    }
    if (CameraIsDegenerate()) {
        return base::kInvalidArg;
    }
    const math::Mat4 view = math::LookAtRH(desc_.eye, desc_.target, desc_.up);
    // The top-row value goes in as the bottom: normalised y then grows towards the bottom row,
    // as window rows do.
    const math::Mat4 projection = Projection(window[0], window[1], window[2], window[3]);
    const math::Mat4 viewProjection = (rectProjectionCurrent_ ? view_ : view) * projection;
    const std::optional<math::Mat4> inverse = math::Inverse(viewProjection);
    if (!inverse) {
        return base::kInvalidArg;  // picking and culling would run on a made-up matrix
    }
    if (!rectProjectionCurrent_) {
        view_ = view;
    }
    projection_ = projection;
    viewProjection_ = viewProjection;
    inverseViewProjection_ = *inverse;
    matricesCurrent_ = true;
    ++matrixUpdates_;
    return base::kOk;
}

base::HResult View_::GetViewMatrix(math::Mat4* out) {
    const base::HResult hr = UpdateMatrices();
    if (base::Succeeded(hr)) {
        *out = view_;
    }
    return hr;
}

base::HResult View_::GetProjectionMatrix(math::Mat4* out) {
    const base::HResult hr = UpdateMatrices();
    if (base::Succeeded(hr)) {
        *out = projection_;
    }
    return hr;
}

base::HResult View_::GetViewProjectionMatrix(math::Mat4* out) {
    const base::HResult hr = UpdateMatrices();
    if (base::Succeeded(hr)) {
        *out = viewProjection_;
    }
    return hr;
}

base::HResult View_::GetInverseViewProjectionMatrix(math::Mat4* out) {
    const base::HResult hr = UpdateMatrices();
    if (base::Succeeded(hr)) {
        *out = inverseViewProjection_;
    }
    return hr;
}

base::HResult View_::UpdateRectProjection(const ViewTargetRect& target, const void* owner) {
    if (rectProjectionCurrent_ && rectOwner_ == owner) {
        return base::kOk;
    }
    float window[4];
    if (!ScaledWindow(window)) {
        return base::kFail;
    }
    if (CameraIsDegenerate()) {
        return base::kInvalidArg;
    }
    if (!matricesCurrent_ && !rectProjectionCurrent_) {
        view_ = math::LookAtRH(desc_.eye, desc_.target, desc_.up);
    }
    const gfx::Rect& f = target.full;
    const gfx::Rect& p = target.part;
    const float w = static_cast<float>(f.width() != 0 ? f.width() : 1);
    const float h = static_cast<float>(f.height() != 0 ? f.height() : 1);
    const float l = window[0];
    const float r = window[1];
    const float a = window[2];
    const float b = window[3];
    const float left = l + static_cast<float>(p.left - f.left) * (r - l) / w;
    const float right = l + static_cast<float>(p.right - f.left) * (r - l) / w;
    auto rowValue = [&](std::int32_t y) { return a + static_cast<float>(y - f.top) * (b - a) / h; };
    // The bottom row's value goes in as the bottom: the device image comes out upright.
    rectProjection_ = Projection(left, right, rowValue(p.bottom), rowValue(p.top));
    rectOwner_ = owner;
    rectProjectionCurrent_ = true;
    ++rectUpdates_;
    return base::kOk;
}

base::HResult View_::GetRectProjection(math::Mat4* out) const {
    if (!rectProjectionCurrent_) {
        return base::kFail;
    }
    *out = rectProjection_;
    return base::kOk;
}

base::HResult View_::GetRectViewProjectionMatrix(math::Mat4* out) const {
    if (!rectProjectionCurrent_) {
        return base::kFail;
    }
    *out = view_ * rectProjection_;
    return base::kOk;
}

base::HResult View_::ApplyToDevice(const ViewTargetRect& target, const void* owner) {
    base::HResult hr = UpdateRectProjection(target, owner);
    if (base::Failed(hr) || target.device == nullptr) {
        return base::Failed(hr) ? hr : base::kInvalidArg;
    }
    hr = target.device->SetTransform(gfx::TransformState::Projection, rectProjection_);
    const base::HResult viewResult = target.device->SetTransform(gfx::TransformState::View, view_);
    return base::Failed(hr) ? hr : viewResult;
}

void View_::GetFrustumPlanes(std::vector<math::Plane>& planes) {
    if (base::Failed(UpdateMatrices())) {
        return;
    }
    const math::Mat4 inverse = math::Inverse(view_ * projection_).value_or(math::Mat4{});
    math::Vec3 c[8];
    for (int k = 0; k < 8; ++k) {
        const math::Vec3 corner{(k & 1) != 0 ? 1.0f : -1.0f, (k & 2) != 0 ? 1.0f : -1.0f,
                                (k & 4) != 0 ? 1.0f : 0.0f};
        c[k] = math::TransformCoord(corner, inverse);
    }
    planes.push_back(math::PlaneFromPoints(c[0], c[1], c[2]));
    planes.push_back(math::PlaneFromPoints(c[6], c[7], c[5]));
    planes.push_back(math::PlaneFromPoints(c[2], c[6], c[4]));
    planes.push_back(math::PlaneFromPoints(c[7], c[3], c[5]));
    planes.push_back(math::PlaneFromPoints(c[2], c[3], c[6]));
    planes.push_back(math::PlaneFromPoints(c[1], c[0], c[4]));
}

base::HResult ScaleByRectAspect(const gfx::Rect& rect, float value, float* out) {
    if (rect.height() == 0 || rect.width() == 0) {
        *out = 0;
        return base::kFail;
    }
    *out = value * static_cast<float>(rect.height()) / static_cast<float>(rect.width());
    return base::kOk;
}

base::HResult ScaleByInverseRectAspect(const gfx::Rect& rect, float value, float* out) {
    if (rect.width() == 0 || rect.height() == 0) {
        *out = 0;
        return base::kFail;
    }
    *out = value * static_cast<float>(rect.width()) / static_cast<float>(rect.height());
    return base::kOk;
}

base::HResult FitToRectAspect(const gfx::Rect& rect, bool grow, float* width, float* height) {
    const float w = static_cast<float>(rect.width());
    const float h = static_cast<float>(rect.height());
    if (w == 0 || h == 0) {
        return base::kFail;
    }
    const bool wider = *height * w < *width * h;
    if (wider == grow) {
        *height = *width * h / w;
    } else {
        *width = *height * w / h;
    }
    return base::kOk;
}
