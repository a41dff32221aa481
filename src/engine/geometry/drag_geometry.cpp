#include "engine/geometry/drag_geometry.h"

#include <algorithm>
#include <cmath>

#include "engine/render/view.h"
#include "platform/math/plane.h"

namespace {
constexpr float kPi = 3.14159265f;
}

math::Vec3 SphericalToCartesian(const Spherical& s) {
    return {s.radius * std::cos(s.elevation) * std::cos(s.azimuth),
            s.radius * std::cos(s.elevation) * std::sin(s.azimuth),
            s.radius * std::sin(s.elevation)};
}

Spherical CartesianToSpherical(math::Vec3 v) {
    Spherical s;
    s.radius = math::Length(v);
    const float horizontal = std::sqrt(v.x * v.x + v.y * v.y);
    if (horizontal != 0) {
        s.azimuth = std::atan2(v.y, v.x);
        if (s.azimuth < 0) {
            s.azimuth += 2 * kPi;
        }
        s.elevation = std::atan2(v.z, horizontal);
    } else {
        s.azimuth = 0;
        s.elevation = v.z > 0 ? kPi / 2 : -kPi / 2;
    }
    return s;
}

std::optional<math::Vec3> IntersectRayPlane(math::Plane plane, math::Vec3 direction,
                                            math::Vec3 origin) {
    const float along = math::DotNormal(plane, direction);
    if (along == 0) {
        return std::nullopt;
    }
    const float t = (-plane.d - math::DotNormal(plane, origin)) / along;
    return origin + direction * t;
}

base::HResult DragPointOnPlaneOrSphere(DragState& state, View_& view,
                                       std::span<const float> input) {
    if (input.size() < 4) {
        return base::kFail;
    }
    math::Vec3 eye;
    view.GetCamera(&eye, nullptr, nullptr);
    if (state.transform) {
        eye = math::TransformCoord(eye, *state.transform);
    }
    if (state.mode <= 0.5f) {
        math::Mat4 vp, inverse;
        if (base::Failed(view.GetViewProjectionMatrix(&vp)) ||
            base::Failed(view.GetInverseViewProjectionMatrix(&inverse))) {
            return base::kFail;
        }
        math::Vec3 screen = math::TransformCoord(state.point, vp);
        screen.x = std::clamp(screen.x, -1.0f, 1.0f);
        screen.y = std::clamp(screen.y, -1.0f, 1.0f);
        const math::Vec3 through = math::TransformCoord(screen, inverse);
        if (const auto hit = IntersectRayPlane({0, 0, 1, 0}, through - eye, eye)) {
            state.point.x = std::clamp(hit->x, state.rect[0], state.rect[0] + state.rect[2]);
            state.point.y = std::clamp(hit->y, state.rect[1], state.rect[1] + state.rect[3]);
        }
        return base::kOk;
    }
    const math::Vec3 direction =
        math::Normalize(SphericalToCartesian(CartesianToSpherical(state.point)) - eye);
    // |eye + t d|^2 = r^2 with |d| = 1.
    const float b = math::Dot(eye, direction);
    const float c = math::Dot(eye, eye) - state.radius * state.radius;
    const float discriminant = b * b - c;
    if (discriminant < 0) {
        return base::kOk;
    }
    const float root = std::sqrt(discriminant);
    float t = -b - root;
    if (t < 0) {
        t = -b + root;
    }
    state.point = eye + direction * t;
    return base::kOk;
}
