#pragma once
// Camera motion of the interactive views: orbiting, walking on the ground plane, wheel zoom,
// the spin that follows a quick drag, the count of redraw-timer users, and the light rig that
// lights a scene without lights of its own. The 3D viewer window and the application's player
// control both drive their cameras through these functions; none of them needs a device.
//
// Angles are given in pixels of mouse motion: 200 pixels turn by one radian. Z is up.

#include <cstdint>
#include <vector>

#include "engine_client/box.h"
#include "platform/math/types.h"

namespace zoruvis {

inline constexpr float kPixelsPerRadian = 200.0f;
// Timers of the viewer window.
inline constexpr std::uint32_t kRedrawTimerId = 1125;
inline constexpr std::uint32_t kWalkTimerId = 1126;
inline constexpr int kRedrawIntervalMs = 33;
inline constexpr int kSlowRedrawIntervalMs = 330;
inline constexpr int kWalkIntervalMs = 20;
// A release later than this after the press never throws the scene into a spin.
inline constexpr std::uint32_t kThrowWindowMs = 500;

struct ViewerCamera {
    math::Vec3 eye;
    math::Vec3 target;
    math::Vec3 up;
    float range[2] = {0, 0};   // near and far of the last built view
    float extent[2] = {0, 0};  // window width and height times the zoom factor
    float spare = 0;
    std::uint8_t flag = 0;
};

// Places the camera. A target given with `unitTarget` only sets the direction (the target comes
// to lie one unit from the eye); without a target the camera looks at the origin from one unit
// away. Without an up vector the up vector is the one perpendicular to the view direction in its
// vertical plane.
void SetCamera(ViewerCamera& camera, math::Vec3 eye, const math::Vec3* target, const math::Vec3* up,
               bool unitTarget);
// The up vector perpendicular to a direction within the direction's vertical plane.
math::Vec3 UpFromDirection(math::Vec3 direction);

// Turns eye, target and up about `centre`: by ax pixels about the vertical axis and by ay pixels
// about the camera's horizontal axis. Orbiting about the eye turns the view on the spot.
void Orbit(ViewerCamera& camera, math::Vec3 centre, float ax, float ay);

// Ground-plane motions: eye and target move together, heights untouched except by Rise.
void WalkForward(ViewerCamera& camera, float step);
void Strafe(ViewerCamera& camera, float step);  // positive: to the right
void Rise(ViewerCamera& camera, float step);    // positive: up
void Translate(ViewerCamera& camera, math::Vec3 offset);

// One wheel turn of `delta` (120 a notch) moves eye and target a tenth of the way to the point
// per notch; negative deltas move away from it.
void WheelZoom(ViewerCamera& camera, math::Vec3 zoomPoint, int delta);

// The spin of one frame: speeds in pixels per 200 ms, applied for `elapsedMs`.
void Spin(ViewerCamera& camera, math::Vec3 centre, math::Vec2 speed, std::uint32_t elapsedMs);
// The spin speeds that a drag of `dragSum` pixels released `elapsedMs` after the press throws;
// none for a release outside the throw window or a motion that was not a drag.
bool ThrowSpeeds(math::Vec2 dragSum, std::uint32_t elapsedMs, bool dragged, math::Vec2* speed);

// Walking by the walk timer or the arrow keys: the offset of the cursor from the reference point
// turns the view (x) and walks (y); `step` is the scene size times the walk speed.
void SteerWalk(ViewerCamera& camera, math::Vec2 offset, float step);

// The redraw timer runs while anything holds it: spins, animated objects, callers.
class RedrawTimerUsers {
  public:
    // True for the first user, when the timer must start.
    bool Add() { return ++users_ == 1; }
    // True when the last user left and the timer must stop; never below zero.
    bool Remove() {
        if (users_ == 0) {
            return false;
        }
        return --users_ == 0;
    }
    std::uint32_t count() const { return users_; }

  private:
    std::uint32_t users_ = 0;
};

// A light of the rig: a point light at `position`, or a directional light shining along
// `direction`.
struct RigLight {
    bool positional = false;
    math::Vec3 position;
    math::Vec3 direction;
    math::Vec4 colour;  // r, g, b, a
};

// The lights of a scene that has none, placed by its bounding box: four directional lights, or
// two point lights around the box when light buffers are computed.
std::vector<RigLight> FrameLightRig(const Box3& sceneBox, bool lightBuffers);

// The direction of the light that follows the view: the view direction lifted by 0.1 radian.
// False for a zero direction, which leaves the light as it was.
bool HeadlightDirection(math::Vec3 eye, math::Vec3 target, math::Vec3* direction);

}  // namespace zoruvis
