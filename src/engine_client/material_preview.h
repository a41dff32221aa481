#pragma once
// Previews of materials and objects rendered off-screen into pictures: the material on its own
// preview model or a unit cube, the material on a square in front of a checkerboard (so that
// see-through materials show what lies behind them), and any objects seen from the default
// direction, fitted to the picture. A failing step leaves the target unchanged and answers false.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine_client/handles.h"
#include "platform/image/bitmap.h"

namespace zoruvis {

// Appends the material's preview objects: an object of the preview model that the material's
// description names (when asked and it loads), else a unit cube in the material.
bool BuildPreviewObjects(const zvhMaterialWrapper& material, bool useStoredPreview,
                         std::vector<zvhObjectWrapper>* objects);
// The preview objects rendered into the target.
bool RenderPreview(const zvhMaterialWrapper& material, bool useStoredPreview, std::uint32_t passes,
                   image::Bitmap* target);
// The material on a square in front of a checkerboard of 10-pixel cells.
bool RenderPreviewOnPattern(const zvhMaterialWrapper& material, std::uint32_t passes,
                            image::Bitmap* target);
// Renders the objects through a copy of the view, or, without one, through a default view
// fitted to them. `passes` above 1 oversample by their square root.
bool RenderObjectsToBitmap(const std::vector<zvhObjectWrapper>& objects, const zvhViewWrapper* view,
                           std::uint32_t passes, image::Bitmap* target);

// A new null-terminated array of the raw handles (count + 1 entries; none for no objects), freed
// with FreeHandleArray.
Object_** GetHandleArray(const std::vector<zvhObjectWrapper>& objects, std::uint32_t* count);
void FreeHandleArray(Object_** array);
void ForEachHandle(const std::vector<zvhObjectWrapper>& objects,
                   const std::function<void(Object_*)>& callback);
// Every part material of every object, in order.
void CollectPartMaterials(const std::vector<zvhObjectWrapper>& objects,
                          std::vector<zvhMaterialWrapper>* materials);
// Replaces every object by a copy of itself.
void ReplaceAllByClones(std::vector<zvhObjectWrapper>& objects);

}  // namespace zoruvis
