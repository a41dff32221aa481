#pragma once
// The model draw: draws the model's current object on one device, part by part, in an opaque
// and a transparent pass, each with a front and (for double-sided materials and objects drawn
// see-through) a back pass. Each part gets its material set up only when it differs from the
// previous part's, and is drawn as filled triangles, as edge lines or as hidden-line outlines.

#include <cstdint>

class DeviceSpecificModelData_;
class Material_;
struct MirrorPassInfo;
struct ZVRenderParams;

// Draws `data`'s model's current object with the settings its draw entry stored in the model.
// A context or mirror info that is null does not apply. Device results are not checked: a
// failing call leaves the frame as it was and the draw goes on.
void DrawModelData(DeviceSpecificModelData_& data, ZVRenderParams* context,
                   const MirrorPassInfo* mirror);

// Whether the material draws a part of the kind see-through at the context's category level.
bool IsTransparentInCategory(const Material_& material, std::uint32_t kind,
                             const ZVRenderParams* context);
