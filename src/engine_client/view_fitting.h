#pragma once
// Turning a view so that a few objects appear centred and fill the image, for off-screen
// renders of previews. The fit works on the objects' vertices, not on their boxes: the camera
// is first placed on the vertices' box, a few projection passes then move it sideways until the
// projected centre lies on the view axis, and a final zoom brings the projected vertices to a
// fixed fraction of the image.

#include <cstdint>
#include <vector>

#include "engine_client/box.h"
#include "engine_client/handles.h"

namespace zoruvis {

// False for no objects; otherwise FitViewToPoints on all their world-space vertices. A null
// direction keeps the view's own.
bool FitViewToObjects(const zvhViewWrapper& view, std::uint32_t count, Object_* const* objects,
                      const math::Vec3* direction);
// False and no change for no points or an empty view; else the result of the final zoom.
bool FitViewToPoints(const zvhViewWrapper& view, const std::vector<math::Vec3>& points,
                     const math::Vec3* direction);
// The simple view's FitToBox on the engine view, with up (0, 0, 1) and near and far clamped.
bool FitViewToBox(const zvhViewWrapper& view, const Box3& centreBox, const Box3& depthBox,
                  const math::Vec3* direction);
// The engine-view form of zvSimpleView::Zoom: false for f = 0 or a refused zoom, true for f = 1.
bool ZoomView(const zvhViewWrapper& view, const Box3& box, float f);

}  // namespace zoruvis
