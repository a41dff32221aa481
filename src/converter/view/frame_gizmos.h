#pragma once
// Geometry that the view adds to single frames: sizes measured in screen pixels, the open cone
// of a spot light, plain colour materials and the gizmo of the light being edited. None of it
// needs a window; what the frame's view shows comes in as the engine view and the client width.

#include <cstdint>
#include <vector>

#include "converter/player/player_layer.h"
#include "engine_client/handles.h"
#include "engine_client/shape_builder.h"
#include "platform/gfx/types.h"
#include "platform/math/types.h"

class Light_;
class Object_;
class View_;

namespace converter {

// The world length that a horizontal run of `pixels` covers at the point, on a client of
// `clientWidth` pixels that shows the view. 0 without a view, a width or a projection of the
// point (behind the eye).
float PixelsToWorld(View_* view, int clientWidth, math::Vec3 point, float pixels);

inline constexpr std::uint32_t kConeSegments = 64;

// An open cone of kConeSegments segments: the apex, then the rim at `length` along the
// direction with radius tan(fullAngle / 2) * length, joined by triangles (apex, rim i, rim i+1).
// A zero direction gives nothing.
struct ConeMesh {
    std::vector<math::Vec3> positions;
    std::vector<std::uint32_t> triangles;
};
ConeMesh MakeConeMesh(math::Vec3 apex, math::Vec3 direction, float length, float fullAngle);
// Adds that cone to the constructor in the material; false when nothing was added.
bool BuildConeMesh(const zoruvis::zvhMaterialWrapper& material,
                   zoruvis::CzoruVisModelConstructor& constructor, math::Vec3 apex,
                   math::Vec3 direction, float length, float fullAngle);

// A material without texture: diffuse and ambient the colour, specular and emissive
// (0.3, 0.3, 0.3, 1). Empty when the engine refuses it.
zoruvis::zvhMaterialWrapper BuildColourMaterial(float r, float g, float b, float a);

// What the gizmo of the light manager's light is made of.
struct LightGizmoSource {
    // The lamp combo's choice; -5000 and below choose no light.
    std::int32_t selection = -5001;
    Light_* light = nullptr;  // the edited light
    bool shown = false;       // the gizmo switch
    gfx::Light desc;          // type, colours, position, direction and cone of the light
    math::Vec3 anchor;        // where a directional light's gizmo stands
};

inline constexpr std::int32_t kNoLightChosen = -5000;

// Builds the light's gizmo as one object appended to `objects`: a directional light a rod
// through the anchor along its direction, as long as the view's window is wide; a point light a
// ball with three axis rods; a spot light a ball, a rod along its direction and its open cone.
// Sizes are in screen pixels, so the gizmo looks the same at any zoom. False, building nothing,
// unless a light is chosen, set and shown; true with nothing built without a list or for a
// light of another type.
bool BuildLightGizmo(const LightGizmoSource& source, View_* view, int clientWidth,
                     std::vector<Object_*>* objects);

// The marker of the view's current (pinned) layer: a ball at its fixed point, a 150th of the
// smaller side of the view's window in radius, and, for a needle longer than 0.001, a rod of a
// third of that radius along the needle. The ball is made once and kept.
class LayerNeedleMarker {
  public:
    // The ball's radius for the view; 0 without a view.
    static float BallRadius(View_* view);
    // Appends the marker's objects, each with a reference of its own for the caller; what the
    // engine does not make is left out.
    void AppendObjects(const LayerGeometry& layer, View_* view, std::vector<Object_*>& objects);
    // The last needle rod made; empty when the last marker had none.
    Object_* NeedleRod() const { return rod_.Get(); }

  private:
    zoruvis::zvhObjectWrapper ball_;
    zoruvis::zvhObjectWrapper rod_;
};

}  // namespace converter
