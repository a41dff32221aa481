#pragma once
// The flat API of scene rendering and lights (included by engine/zv_api.h).

#include <cstdint>
#include <vector>

#include "engine/render/light.h"
#include "engine/render/render_params.h"
#include "platform/base/result.h"

class Light_;
class Object_;

// --- Scene rendering
// ------------------------------------------------------------------------------

// Renders the objects with the lights through the record's view into its back buffer (engine
// check; kInvalidArg without a record or back buffer). Null objects and lights are skipped.
base::HResult ZVRenderScene(ZVRenderParams* params, std::uint32_t objectCount,
                            Object_* const* objects, std::uint32_t lightCount,
                            Light_* const* lights);

// Makes each light cast the object's planar shadows onto each plane (replacing earlier ones);
// counts of 0 switch the shadows off.
base::HResult ZVSetObjectShadowCasting(Object_* object, Light_* const* lights,
                                       std::uint32_t lightCount, const math::Plane* planes,
                                       std::uint32_t planeCount);

// Whether the model's light sources light the scene from the object: each with the light of its
// slot (ZVSetObjectLight), or as a point light of the source's colour when the slot is empty.
base::HResult ZVSetObjectCarriesLights(Object_* object, std::uint8_t on);

// --- Lights -------------------------------------------------------------------------------------

base::HResult ZVInitLightDesc(LightDesc* desc);
// A new light with an identity placement: it faces -z from the origin whatever the
// description's position and direction say.
base::HResult ZVCreateLight(const LightDesc* desc, Light_** light);
base::HResult ZVLightAddRef(Light_* light);
base::HResult ZVReleaseLight(Light_** light);
base::HResult ZVSetLightDesc(Light_* light, const LightDesc* desc);
base::HResult ZVGetLightDesc(Light_* light, LightDesc* desc);
// Setting the placement recomputes the light's position and direction.
base::HResult ZVSetLightTransform(Light_* light, const math::Mat4* placement);
base::HResult ZVGetLightTransform(Light_* light, math::Mat4* placement);
// The 153-byte light blob (free with ZVFreeBlob).
base::HResult ZVSaveLightToBlob(Light_* light, std::uint8_t** data, std::uint32_t* size);
// A light from the `length` bytes of a light blob, placed at its stored position and direction.
// A blob without the magic gives a default light. `sizeField`, when given, gets the blob's size
// word.
base::HResult ZVCreateLightFromBlob(const std::uint8_t* data, std::uint32_t length, Light_** light,
                                    std::uint32_t* sizeField);
// Two directional lights per 60-byte record of a counted list (a u32 count, then per record the
// ambient colour, a direction and colour, a second direction and colour); each pair is appended
// to `groups`. kFail when the size does not match the count.
base::HResult ZVCreateLightFromRecord(const std::uint8_t* records, std::uint32_t size,
                                      std::vector<std::vector<Light_*>>* groups);
