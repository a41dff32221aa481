#include "engine_client/navigation.h"

#include <cmath>

#include "platform/math/matrix.h"

namespace zoruvis {

namespace {

// Rows of the light rig: a direction factor, then a colour.
struct RigRow {
    math::Vec3 factor;
    math::Vec4 colour;
};
constexpr RigRow kRigRows[] = {
    {{0.93217f, -0.79626f, 1.79904f}, {1, 1, 1, 1}},
    {{-0.55692f, -0.27151f, 0.79904f}, {0.75f, 0.75f, 0.75f, 1}},
    {{0.93217f, -0.79626f, 1.79904f}, {1, 1, 1, 1}},
    {{-0.55692f, -0.27151f, 0.79904f}, {0.6f, 0.6f, 0.6f, 1}},
    {{-0.96593f, 0.8625f, -1.09808f}, {0.2f, 0.2f, 0.2f, 1}},
    {{0.07961f, 0.79676f, -0.69808f}, {0.2f, 0.2f, 0.2f, 1}},
};
constexpr std::size_t kDirectionalRigLights = 4;
constexpr std::size_t kPointRigLights = 2;
// The directional lights take their directions from the rows after the point lights'.
constexpr std::size_t kFirstDirectionalRow = 2;
constexpr float kHeadlightLift = 0.1f;
constexpr float kWalkTurnGain = 1.2f;
constexpr float kWalkStepDivisor = 20.0f;

math::Vec2 GroundDirection(const ViewerCamera& camera) {
    return math::Normalize(
        math::Vec2{camera.target.x - camera.eye.x, camera.target.y - camera.eye.y});
}

}  // namespace

math::Vec3 UpFromDirection(math::Vec3 viewDirection) {
    const math::Vec3 direction = math::Normalize(viewDirection);
    const float horizontal = std::hypot(direction.x, direction.y);
    float azimuth = std::atan2(direction.y, direction.x);
    if (azimuth < 0) {
        azimuth += 2 * 3.14159265f;
    }
    // In the direction's vertical plane (x', z) the perpendicular is (-z, x').
    return {-direction.z * std::cos(azimuth), -direction.z * std::sin(azimuth), horizontal};
}

void SetCamera(ViewerCamera& camera, math::Vec3 eye, const math::Vec3* target, const math::Vec3* up,
               bool unitTarget) {
    camera.eye = eye;
    if (target == nullptr) {
        camera.target = eye + math::Normalize(-eye);
    } else if (unitTarget) {
        camera.target = eye + math::Normalize(*target - eye);
    } else {
        camera.target = *target;
    }
    camera.up = up != nullptr ? *up : UpFromDirection(camera.target - camera.eye);
}

void Orbit(ViewerCamera& camera, math::Vec3 centre, float ax, float ay) {
    const math::Vec3 d = camera.eye - camera.target;
    const math::Vec3 e = camera.eye - centre;
    const math::Vec3 t = camera.target - centre;
    const math::Vec3 axis = math::Cross(camera.up, d);
    const math::Mat4 turn =
        math::RotationAxis(axis, -ay / kPixelsPerRadian) * math::RotationZ(-ax / kPixelsPerRadian);
    camera.eye = math::TransformCoord(e, turn) + centre;
    camera.target = math::TransformCoord(t, turn) + centre;
    camera.up = math::TransformCoord(camera.up, turn);
}

void WalkForward(ViewerCamera& camera, float step) {
    const math::Vec2 d = GroundDirection(camera);
    Translate(camera, {step * d.x, step * d.y, 0});
}

void Strafe(ViewerCamera& camera, float step) {
    const math::Vec2 d = GroundDirection(camera);
    Translate(camera, {step * d.y, -step * d.x, 0});
}

void Rise(ViewerCamera& camera, float step) {
    Translate(camera, {0, 0, step});
}

void Translate(ViewerCamera& camera, math::Vec3 offset) {
    camera.eye += offset;
    camera.target += offset;
}

void WheelZoom(ViewerCamera& camera, math::Vec3 zoomPoint, int delta) {
    const math::Vec3 v = zoomPoint - camera.eye;
    const float factor = static_cast<float>(delta / 120) / 10.0f;
    Translate(camera, math::Normalize(v) * (math::Length(v) * factor));
}

void Spin(ViewerCamera& camera, math::Vec3 centre, math::Vec2 speed, std::uint32_t elapsedMs) {
    if (speed.x == 0 && speed.y == 0) {
        return;
    }
    const float ms = static_cast<float>(elapsedMs);
    Orbit(camera, centre, speed.x / kPixelsPerRadian * ms, speed.y / kPixelsPerRadian * ms);
}

bool ThrowSpeeds(math::Vec2 dragSum, std::uint32_t elapsedMs, bool dragged, math::Vec2* speed) {
    if (!dragged || elapsedMs >= kThrowWindowMs) {
        return false;
    }
    // A release within the same millisecond counts as one, so the speed stays finite.
    const float ms = static_cast<float>(elapsedMs < 1 ? 1 : elapsedMs);
    *speed = {500.0f * dragSum.x / ms / 3.0f, 500.0f * dragSum.y / ms / 3.0f};
    return true;
}

void SteerWalk(ViewerCamera& camera, math::Vec2 offset, float step) {
    Orbit(camera, camera.eye, offset.x * step * kWalkTurnGain, 0);
    WalkForward(camera, step / kWalkStepDivisor * -offset.y);
}

std::vector<RigLight> FrameLightRig(const Box3& sceneBox, bool lightBuffers) {
    const math::Vec3 centre = BoxCentre(sceneBox);
    const float size = BoxDiagonal(sceneBox);
    std::vector<RigLight> lights;
    if (lightBuffers) {
        for (std::size_t i = 0; i < kPointRigLights; ++i) {
            lights.push_back({true, centre + kRigRows[i].factor * size, {}, kRigRows[i].colour});
        }
        return lights;
    }
    for (std::size_t i = 0; i < kDirectionalRigLights; ++i) {
        const math::Vec3 direction = math::Normalize(kRigRows[kFirstDirectionalRow + i].factor);
        lights.push_back({false, centre, direction, kRigRows[i].colour});
    }
    return lights;
}

bool HeadlightDirection(math::Vec3 eye, math::Vec3 target, math::Vec3* direction) {
    const math::Vec3 d = target - eye;
    if (d.x == 0 && d.y == 0 && d.z == 0) {
        return false;
    }
    const float azimuth = std::atan2(d.y, d.x);
    const float elevation = std::atan2(d.z, std::hypot(d.x, d.y)) - kHeadlightLift;
    *direction = {std::cos(elevation) * std::cos(azimuth), std::cos(elevation) * std::sin(azimuth),
                  std::sin(elevation)};
    return true;
}

}  // namespace zoruvis
