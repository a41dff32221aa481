#include "engine/render/light_sprites.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>

#include "engine/core/engine_root.h"
#include "engine/render/light.h"
#include "engine/render/transient_fan.h"
#include "engine/render/view.h"
#include "engine/resources/texture.h"
#include "engine/resources/texture_sources.h"
#include "platform/gfx/device.h"
#include "platform/math/matrix.h"
#include "platform/math/plane.h"
#include "platform/math/vector.h"

namespace {

struct FlareEntry {
    float position;  // along the flare line, from the view's target
    float size;      // times the light's flare size
    std::uint32_t image;
    gfx::Color colour;
};

constexpr std::array<FlareEntry, 2> kFlareTwo{{
    {-1.3f, 2.0f, 0, 0x1FFFFFFF},
    {0.2f, 1.0f, 2, 0x2FFFFFFF},
}};
constexpr std::array<FlareEntry, 4> kFlareFour{{
    {-1.3f, 2.0f, 0, 0x1FFFFFFF},
    {-0.7f, 1.0f, 1, 0x2FFF1F1F},
    {0.2f, 0.5f, 2, 0x2FFFFFFF},
    {0.7f, 0.1f, 1, 0x2F1F1FFF},
}};
constexpr std::array<FlareEntry, 6> kFlareSix{{
    {-1.3f, 2.0f, 0, 0x1FFFFFFF},
    {-0.9f, 1.5f, 1, 0x2F3F3FFF},
    {-0.5f, 0.7f, 1, 0x2FFF3FFF},
    {-0.2f, 0.3f, 1, 0x2FFF3FFF},
    {0.7f, 0.1f, 2, 0x2FFFFFFF},
    {1.3f, 0.05f, 1, 0x2F3F3FFF},
}};

std::span<const FlareEntry> FlareTable(std::uint32_t flareKind) {
    switch (flareKind) {
        case 2:
            return kFlareTwo;
        case 3:
            return kFlareFour;
        case 4:
            return kFlareSix;
        default:
            return {};
    }
}

struct SpriteVertex {
    math::Vec3 position;
    math::Vec2 uv;
};
static_assert(sizeof(SpriteVertex) == 20);

// The light's colour scaled so that its largest component is 1; empty for black.
std::optional<math::Vec3> SpriteColour(const LightDesc& light) {
    math::Vec3 sum;
    const auto add = [&](const gfx::ColorValue& c) { sum += math::Vec3{c.r, c.g, c.b}; };
    if (light.ambientOn != 0) {
        add(light.light.ambient);
    }
    if (light.diffuseOn != 0) {
        add(light.light.diffuse);
    }
    if (light.specularOn != 0) {
        add(light.light.specular);
    }
    const float largest = std::max({sum.x, sum.y, sum.z});
    if (!(largest > 0)) {
        return std::nullopt;
    }
    return sum * (1.0f / largest);
}

// Position and direction of the light as a reflected pass sees it; empty when the light lies
// behind the mirror.
struct PlacedLight {
    math::Vec3 position;
    math::Vec3 direction;
};
std::optional<PlacedLight> PlaceLight(const LightDesc& light, const math::Plane* mirrorPlane) {
    PlacedLight placed{{light.light.position.x, light.light.position.y, light.light.position.z},
                       {light.light.direction.x, light.light.direction.y, light.light.direction.z}};
    if (mirrorPlane == nullptr) {
        return placed;
    }
    const math::Plane& p = *mirrorPlane;
    if (light.light.type == gfx::LightType::Directional) {
        const math::Vec3& d = placed.direction;
        if (p.a * d.x + p.b * d.y + p.c * d.z + p.d > 0) {
            return std::nullopt;
        }
    } else if (math::DotCoord(p, placed.position) < 0) {
        return std::nullopt;
    }
    const math::Mat4 reflection = math::Reflection(p);
    placed.direction = math::Normalize(math::TransformCoord(placed.direction, reflection) -
                                       math::TransformCoord(math::Vec3{}, reflection));
    placed.position = math::TransformCoord(placed.position, reflection);
    return placed;
}

gfx::Color PackSpriteColour(float a, float r, float g, float b) {
    return (static_cast<gfx::Color>(SpriteColourByte(a)) << 24) |
           (static_cast<gfx::Color>(SpriteColourByte(r)) << 16) |
           (static_cast<gfx::Color>(SpriteColourByte(g)) << 8) | SpriteColourByte(b);
}

Texture_* LoadedImage(const std::vector<Texture_*>& list, std::uint32_t index) {
    return index < list.size() ? list[index] : nullptr;
}

}  // namespace

std::uint8_t SpriteColourByte(float value) {
    if (value >= 1.0f) {
        return 255;
    }
    if (!(value > 0.0f)) {
        return 0;
    }
    return static_cast<std::uint8_t>(value * 255.0f + 0.5f);
}

void DrawSprite(gfx::Device& device, View_& view, math::Vec3 centre, float width, float height,
                Texture_& image, gfx::Color colour, bool depthTested) {
    math::Vec3 eye;
    math::Vec3 target;
    math::Vec3 up;
    view.GetCamera(&eye, &target, &up);
    const math::Vec3 forward = target - eye;
    const math::Vec3 right = math::Normalize(math::Cross(forward, up)) * (width / 2);
    const math::Vec3 upward =
        math::Normalize(math::Cross(math::Cross(forward, up), forward)) * (height / 2);

    using gfx::RenderState;
    using gfx::StageState;
    device.SetRenderState(RenderState::TextureFactor, colour);
    device.SetRenderState(RenderState::CullMode, gfx::Cull::None);
    device.SetTexture(0, image.DeviceTexture(&device));
    device.SetRenderState(RenderState::Lighting, 0u);
    device.SetTextureStageState(0, StageState::TextureTransformFlags, gfx::ttff::kCount2);
    device.SetTransform(gfx::TextureTransform(0), math::Mat4{});
    device.SetSamplerState(0, gfx::SamplerState::AddressU, gfx::TextureAddress::Wrap);
    device.SetSamplerState(0, gfx::SamplerState::AddressV, gfx::TextureAddress::Wrap);
    device.SetSamplerState(0, gfx::SamplerState::MagFilter, gfx::TextureFilter::Linear);
    device.SetTextureStageState(0, StageState::TexCoordIndex, 0u);
    device.SetTextureStageState(0, StageState::ColorOp, gfx::TextureOp::Modulate);
    device.SetTextureStageState(0, StageState::ColorArg1, gfx::TextureArg::Texture);
    device.SetTextureStageState(0, StageState::ColorArg2, gfx::TextureArg::TFactor);
    device.SetTextureStageState(0, StageState::AlphaOp, gfx::TextureOp::Modulate);
    device.SetTextureStageState(0, StageState::AlphaArg1, gfx::TextureArg::Texture);
    device.SetTextureStageState(0, StageState::AlphaArg2, gfx::TextureArg::TFactor);
    device.SetTextureStageState(1, StageState::ColorOp, gfx::TextureOp::Disable);
    device.SetRenderState(RenderState::AlphaBlendEnable, 1u);
    device.SetTransform(gfx::TransformState::World, math::Mat4{});
    if (depthTested) {
        device.SetRenderState(RenderState::ZEnable, 1u);
        device.SetRenderState(RenderState::ZWriteEnable, 0u);
    } else {
        device.SetRenderState(RenderState::ZEnable, 0u);
    }
    const std::array<SpriteVertex, 4> quad{{
        {centre - right - upward, {0, 0}},
        {centre + right - upward, {1, 0}},
        {centre + right + upward, {1, 1}},
        {centre - right + upward, {0, 1}},
    }};
    DrawTransientFan<SpriteVertex>(device, gfx::fvf::kXyz | gfx::fvf::kTex1, quad);
    device.SetRenderState(RenderState::Lighting, 1u);
    device.SetRenderState(RenderState::ZEnable, 1u);
    device.SetTextureStageState(0, StageState::TextureTransformFlags, gfx::ttff::kDisable);
}

void DrawFlare(const LightDesc& light, gfx::Device& device, View_* view,
               const math::Plane* mirrorPlane) {
    const std::span<const FlareEntry> table = FlareTable(light.flareKind);
    const std::optional<math::Vec3> colour = SpriteColour(light);
    AllGlobals_* root = CurrentRoot();
    if (table.empty() || view == nullptr || !colour || root == nullptr) {
        return;
    }
    const std::optional<PlacedLight> placed = PlaceLight(light, mirrorPlane);
    if (!placed) {
        return;
    }
    LoadFlareTexture();
    const ViewDesc& desc = view->desc();
    const bool directional = light.light.type == gfx::LightType::Directional;
    math::Vec3 forward = desc.target - desc.eye;
    math::Vec3 toLight = directional ? -placed->direction : placed->position - desc.target;
    const float depth = math::Dot(forward, forward);
    if (depth == 0) {
        return;
    }
    // The flare line runs through the middle of the view: position 1 is the light's offset from
    // the line of sight at the target, -1 the same offset to the other side. F x (V x F) is that
    // offset times |F|^2, so it is divided by |F|^2. Dividing it by the window's width instead
    // would give a length in units of distance squared over width: the flares would slide
    // along the line as the camera moves closer or zooms, and leave the light behind.
    const math::Vec3 step = math::Cross(forward, math::Cross(toLight, forward)) * (1.0f / depth);
    forward = math::Normalize(forward);
    toLight = math::Normalize(toLight);

    float fade = 1.0f;
    if (light.light.type != gfx::LightType::Point) {
        fade = math::Dot(forward, -placed->direction);
        if (fade < 0) {
            return;
        }
        if (light.light.type == gfx::LightType::Spot) {
            const float angle = std::acos(std::min(1.0f, fade));
            const float inner = light.light.theta / 2;
            const float edge = (light.light.phi - light.light.theta) / 2;
            if (angle > light.light.phi / 2) {
                return;
            }
            if (light.softSpotEdge != 0 && angle > inner && edge != 0) {
                fade *= 1.0f - light.light.falloff * (angle - inner) / edge;
            }
        }
    }
    const float alphaScale = light.flareIntensity * fade;

    for (const FlareEntry& entry : table) {
        Texture_* image = LoadedImage(root->flareImages, entry.image);
        if (image == nullptr) {
            break;
        }
        const float alpha = static_cast<float>(entry.colour >> 24) / 255 * alphaScale;
        const float red = static_cast<float>((entry.colour >> 16) & 0xFF) / 255 * colour->x;
        const float green = static_cast<float>((entry.colour >> 8) & 0xFF) / 255 * colour->y;
        const float blue = static_cast<float>(entry.colour & 0xFF) / 255 * colour->z;
        const float size = light.flareSize * entry.size;
        DrawSprite(device, *view, desc.target + step * entry.position, size, size, *image,
                   PackSpriteColour(alpha, red, green, blue), false);
    }
}

void DrawGlow(const LightDesc& light, gfx::Device& device, View_* view,
              const math::Plane* mirrorPlane) {
    const std::optional<math::Vec3> colour = SpriteColour(light);
    AllGlobals_* root = CurrentRoot();
    if (light.glowKind < 2 || light.glowKind > 5 || view == nullptr || !colour || root == nullptr) {
        return;
    }
    const std::optional<PlacedLight> placed = PlaceLight(light, mirrorPlane);
    if (!placed) {
        return;
    }
    LoadGlowTexture();
    Texture_* image = LoadedImage(root->glowImages, light.glowKind - 2);
    if (image == nullptr) {
        return;
    }
    const ViewDesc& desc = view->desc();
    float size = light.glowSize;
    math::Vec3 centre = placed->position;
    if (light.light.type == gfx::LightType::Directional) {
        const math::Vec3 toLight = -placed->direction;
        math::Mat4 viewProjection;
        math::Mat4 inverse;
        const float width = desc.window[1] - desc.window[0];
        if (math::Dot(toLight, desc.target - desc.eye) < 0 || width == 0 ||
            view->GetViewProjectionMatrix(&viewProjection) < 0 ||
            view->GetInverseViewProjectionMatrix(&inverse) < 0) {
            return;
        }
        // Just in front of the far plane, in the light's direction.
        math::Vec3 projected = math::TransformCoord(toLight * 10000000.0f, viewProjection);
        projected.z = 0.9999f;
        centre = math::TransformCoord(projected, inverse);
        size = light.glowSize * desc.farPlane / width;
    }
    DrawSprite(device, *view, centre, size, size, *image,
               PackSpriteColour(light.glowAlpha, colour->x, colour->y, colour->z), true);
}
