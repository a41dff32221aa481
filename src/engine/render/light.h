#pragma once
// Lights: a counted engine object holding one light description and one placement matrix. The
// placement is the only source of a light's position and direction; the description's own
// position and direction are recomputed from it whenever either changes.

#include <cstdint>

#include "platform/gfx/types.h"
#include "platform/math/types.h"

// Presets of the three attenuation terms (LightDesc::attenuationKind).
enum LightAttenuationKind : std::uint32_t {
    kAttenuationNone = 1,    // 1, 0, 0
    kAttenuationTiny = 2,    // 1, 0.001, 0
    kAttenuationSmall = 3,   // 1, 0.01, 0
    kAttenuationMedium = 4,  // 1, 0.1, 0
    kAttenuationStrong = 5,  // 1, 0.5, 0
    kAttenuationLinear = 6,  // 1, 1, 0
};

// Glow and flare kinds: 1 none; glow 2 to 5 use glow image 1 to 4; flare 2, 3, 4 draw 2, 4 or 6
// sprites.
inline constexpr std::uint32_t kLightGlowNone = 1;
inline constexpr std::uint32_t kLightFlareNone = 1;

// The 148-byte light description that crosses the API; its first 104 bytes are the device
// light as the device takes it.
struct LightDesc {
    gfx::Light light;
    std::uint8_t diffuseOn = 1;
    std::uint8_t specularOn = 1;
    std::uint8_t ambientOn = 1;
    std::uint8_t softSpotEdge = 0;  // 0: a hard cone (theta is taken equal to phi)
    std::uint32_t attenuationKind = kAttenuationMedium;
    std::uint32_t glowKind = kLightGlowNone;
    std::uint32_t flareKind = kLightFlareNone;
    float glowSize = 1.0f;  // world units
    float flareSize = 30.0f;
    float intensity = 1.0f;  // scales the three colours on the device
    float flareIntensity = 0.5f;
    float glowAlpha = 0.5f;
    std::uint32_t castsShadows = 1;  // the light casts shadows in the light buffer
    float shadowSharpness = 1.0f;    // 0 soft to 1 hard shadow edges
};
static_assert(sizeof(LightDesc) == 148);

// The description of a new light: a white point light at the origin facing -z.
LightDesc DefaultLightDesc();

class Light_ {
  public:
    // Identity placement; the description is stored as by SetDesc.
    explicit Light_(const LightDesc& desc);
    virtual ~Light_() = default;
    Light_(const Light_&) = delete;
    Light_& operator=(const Light_&) = delete;

    void AddRef() { ++refCount_; }
    // Drops one reference; the light is destroyed at zero. Returns the new count.
    std::uint32_t Release();

    // Copies the description, makes its colours opaque, applies the attenuation preset and
    // recomputes position and direction from the placement.
    void SetDesc(const LightDesc& desc);
    const LightDesc& desc() const { return desc_; }
    void SetPlacement(const math::Mat4& placement);
    const math::Mat4& placement() const { return placement_; }
    // Identity placement, the position at `vector` and the direction along it.
    void PointAlong(math::Vec3 vector);

    // The device slot the frame renderer gave the light in its last pass.
    std::uint32_t deviceIndex = 0;

  private:
    void UpdateFromPlacement();

    math::Mat4 placement_;
    std::uint32_t refCount_ = 1;
    LightDesc desc_;
};

// The placement of a light at `position` shining along `direction`: (0, 0, -1) goes to
// position + the unit direction.
math::Mat4 ComputeLightOrientation(math::Vec3 position, math::Vec3 direction);

// The device light of a description, mirrored by `mirror` when given, its colours scaled by the
// description's intensity times `factor` (a colour whose switch is off is black).
gfx::Light MakeDeviceLight(const LightDesc& desc, const math::Mat4* mirror, float factor);
