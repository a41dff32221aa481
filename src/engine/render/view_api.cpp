// The flat API of views.

#include "engine/render/view.h"
#include "engine/zv_api.h"

using base::kFail;
using base::kInvalidArg;
using base::kOk;

base::HResult ZVCreateView(const math::Vec3* eye, const math::Vec3* target, const math::Vec3* up,
                           std::uint8_t orthographic, float width, float height, float nearPlane,
                           float farPlane, View_** view) {
    if (StartedRoot() == nullptr) {
        return kFail;
    }
    if (view == nullptr) {
        return kInvalidArg;
    }
    ViewDesc desc;
    View_ defaults;
    desc.eye = eye != nullptr ? *eye : defaults.desc().eye;
    desc.target = target != nullptr ? *target : defaults.desc().target;
    desc.up = up != nullptr ? math::Normalize(*up) : defaults.desc().up;
    desc.orthographic = orthographic;
    SetWindowFromSize(desc, width, height);
    desc.nearPlane = nearPlane;
    desc.farPlane = farPlane;
    *view = new View_(desc);
    return kOk;
}

base::HResult ZVCreateViewFromDesc(const ViewDesc* desc, View_** view) {
    if (StartedRoot() == nullptr) {
        return kFail;
    }
    if (view == nullptr || desc == nullptr) {
        return kInvalidArg;
    }
    *view = new View_(*desc);
    return kOk;
}

base::HResult ZVCreateDefaultView(View_** view) {
    if (StartedRoot() == nullptr) {
        return kFail;
    }
    if (view == nullptr) {
        return kInvalidArg;
    }
    *view = new View_();
    return kOk;
}

base::HResult ZVViewAddRef(View_* view) {
    if (StartedRoot() == nullptr) {
        return kFail;
    }
    if (view != nullptr) {
        view->AddRef();
    }
    return kOk;
}

base::HResult ZVReleaseView(View_** view) {
    if (StartedRoot() == nullptr) {
        return kFail;
    }
    if (view == nullptr) {
        return kInvalidArg;
    }
    if (*view != nullptr) {
        (*view)->Release();
        *view = nullptr;
    }
    return kOk;
}

base::HResult ZVGetViewWindow(View_* view, float* left, float* right, float* top, float* bottom) {
    if (StartedRoot() == nullptr) {
        return kFail;
    }
    if (view == nullptr) {
        return kInvalidArg;
    }
    float* outputs[4] = {left, right, top, bottom};
    for (int i = 0; i < 4; ++i) {
        if (outputs[i] != nullptr) {
            *outputs[i] = view->desc().window[i];
        }
    }
    return kOk;
}

base::HResult ZVSetViewCamera(View_* view, const math::Vec3* eye, const math::Vec3* target,
                              const math::Vec3* up) {
    if (StartedRoot() == nullptr) {
        return kFail;
    }
    if (view == nullptr) {
        return kInvalidArg;
    }
    view->SetCamera(eye, target, up);
    return kOk;
}

base::HResult ZVGetViewCamera(View_* view, math::Vec3* eye, math::Vec3* target, math::Vec3* up) {
    if (StartedRoot() == nullptr) {
        return kFail;
    }
    if (view == nullptr) {
        return kInvalidArg;
    }
    view->GetCamera(eye, target, up);
    return kOk;
}

base::HResult ZVSetViewDesc(View_* view, const ViewDesc* desc) {
    if (StartedRoot() == nullptr) {
        return kFail;
    }
    if (view == nullptr || desc == nullptr) {
        return kInvalidArg;
    }
    view->SetViewDesc(*desc);
    return kOk;
}

base::HResult ZVGetViewDesc(View_* view, ViewDesc* desc) {
    if (StartedRoot() == nullptr) {
        return kFail;
    }
    if (view == nullptr || desc == nullptr) {
        return kInvalidArg;
    }
    *desc = view->desc();
    return kOk;
}

base::HResult ZVGetViewProjectionMatrix(View_* view, math::Mat4* matrix) {
    if (StartedRoot() == nullptr) {
        return kFail;
    }
    if (view == nullptr || matrix == nullptr) {
        return kInvalidArg;
    }
    return view->GetViewProjectionMatrix(matrix);
}

base::HResult ZVGetInverseViewProjectionMatrix(View_* view, math::Mat4* matrix) {
    if (StartedRoot() == nullptr) {
        return kFail;
    }
    if (view == nullptr || matrix == nullptr) {
        return kInvalidArg;
    }
    return view->GetInverseViewProjectionMatrix(matrix);
}

base::HResult ZVScaleByViewportAspect(View_* view, const gfx::Rect* rect, float value, float* out) {
    if (StartedRoot() == nullptr) {
        return kFail;
    }
    if (view == nullptr || rect == nullptr || out == nullptr) {
        return kInvalidArg;
    }
    return ScaleByRectAspect(*rect, value, out);
}

base::HResult ZVScaleByInverseViewportAspect(View_* view, const gfx::Rect* rect, float value,
                                             float* out) {
    if (StartedRoot() == nullptr) {
        return kFail;
    }
    if (view == nullptr || rect == nullptr || out == nullptr) {
        return kInvalidArg;
    }
    return ScaleByInverseRectAspect(*rect, value, out);
}

base::HResult ZVFitToViewportAspect(View_* view, const gfx::Rect* rect, std::uint8_t grow,
                                    float* width, float* height) {
    if (StartedRoot() == nullptr) {
        return kFail;
    }
    if (view == nullptr || rect == nullptr || width == nullptr || height == nullptr) {
        return kInvalidArg;
    }
    return FitToRectAspect(*rect, grow != 0, width, height);
}

base::HResult ZVNavigateView(std::uint32_t count, const math::Vec3* modelPoints,
                             const math::Vec2* screenPoints, std::uint8_t keepOrientation,
                             View_* view, float focal, float* focalOut) {
    if (StartedRoot() == nullptr) {
        return kFail;
    }
    if (view == nullptr || modelPoints == nullptr || screenPoints == nullptr) {
        return kInvalidArg;
    }
    if (count == 0) {
        return kFail;
    }
    return NavigateView(*view, {modelPoints, count}, {screenPoints, count}, keepOrientation != 0,
                        focal, focalOut);
}
