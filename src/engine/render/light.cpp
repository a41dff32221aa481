#include "engine/render/light.h"

#include <cmath>

namespace {

struct AttenuationPreset {
    float constant, linear, quadratic;
};
// By kind 1 to 6.
constexpr AttenuationPreset kAttenuationPresets[] = {
    {1.0f, 0.0f, 0.0f}, {1.0f, 0.001f, 0.0f}, {1.0f, 0.01f, 0.0f},
    {1.0f, 0.1f, 0.0f}, {1.0f, 0.5f, 0.0f},   {1.0f, 1.0f, 0.0f},
};

void ScaleColour(gfx::ColorValue& colour, bool on, float factor) {
    const float scale = on ? factor : 0.0f;
    colour.r *= scale;
    colour.g *= scale;
    colour.b *= scale;
}

}  // namespace

LightDesc DefaultLightDesc() {
    LightDesc desc;
    gfx::Light& light = desc.light;
    light.type = gfx::LightType::Point;
    light.diffuse = {1, 1, 1, 1};
    light.specular = {0.6f, 0.6f, 0.6f, 1};
    light.ambient = {0.2f, 0.2f, 0.2f, 1};
    light.direction = {0, 0, -1};
    light.range = 50.0f;
    light.falloff = 1.0f;
    light.attenuation1 = 1.0f;
    light.theta = 0.62831855f;
    light.phi = 1.5707964f;
    return desc;
}

Light_::Light_(const LightDesc& desc) {
    SetDesc(desc);
}

std::uint32_t Light_::Release() {
    const std::uint32_t count = --refCount_;
    if (count == 0) {
        delete this;
    }
    return count;
}

void Light_::SetDesc(const LightDesc& desc) {
    desc_ = desc;
    desc_.light.diffuse.a = 1.0f;
    desc_.light.specular.a = 1.0f;
    desc_.light.ambient.a = 1.0f;
    if (desc_.attenuationKind >= 1 && desc_.attenuationKind <= 6) {
        const AttenuationPreset& preset = kAttenuationPresets[desc_.attenuationKind - 1];
        desc_.light.attenuation0 = preset.constant;
        desc_.light.attenuation1 = preset.linear;
        desc_.light.attenuation2 = preset.quadratic;
    }
    UpdateFromPlacement();
}

void Light_::SetPlacement(const math::Mat4& placement) {
    placement_ = placement;
    UpdateFromPlacement();
}

void Light_::PointAlong(math::Vec3 vector) {
    placement_ = math::Mat4::Identity();
    const math::Vec3 direction = math::Normalize(vector);
    desc_.light.position = {vector.x, vector.y, vector.z};
    desc_.light.direction = {direction.x, direction.y, direction.z};
}

void Light_::UpdateFromPlacement() {
    const math::Vec3 position = math::TransformCoord({0, 0, 0}, placement_);
    const math::Vec3 ahead = math::TransformCoord({0, 0, -1}, placement_);
    const math::Vec3 direction = math::Normalize(ahead - position);
    desc_.light.position = {position.x, position.y, position.z};
    desc_.light.direction = {direction.x, direction.y, direction.z};
}

math::Mat4 ComputeLightOrientation(math::Vec3 position, math::Vec3 direction) {
    const math::Vec3 d = math::Normalize(direction);
    // Any reference not parallel to the direction gives the two side axes; the roll is free.
    math::Vec3 reference =
        direction.x != 0.0f ? math::Vec3{-direction.y, direction.x, 0} : math::Vec3{1, 0, 0};
    if (math::Length(math::Cross(reference, d)) < 1e-6f) {
        reference = {0, 1, 0};
    }
    const math::Vec3 side = math::Normalize(math::Cross(reference, d));
    const math::Vec3 up = math::Normalize(math::Cross(d, side));
    math::Mat4 m;
    const math::Vec3 rows[4] = {side, up, -d, position};
    for (int row = 0; row < 4; ++row) {
        m[row][0] = rows[row].x;
        m[row][1] = rows[row].y;
        m[row][2] = rows[row].z;
        m[row][3] = row == 3 ? 1.0f : 0.0f;
    }
    return m;
}

gfx::Light MakeDeviceLight(const LightDesc& desc, const math::Mat4* mirror, float factor) {
    gfx::Light light = desc.light;
    if (mirror != nullptr) {
        const math::Vec3 position =
            math::TransformCoord({light.position.x, light.position.y, light.position.z}, *mirror);
        const math::Vec3 tip = math::TransformCoord(
            {light.direction.x, light.direction.y, light.direction.z}, *mirror);
        const math::Vec3 origin = math::TransformCoord({0, 0, 0}, *mirror);
        const math::Vec3 direction = math::Normalize(tip - origin);
        light.position = {position.x, position.y, position.z};
        light.direction = {direction.x, direction.y, direction.z};
    }
    if (desc.softSpotEdge == 0) {
        light.theta = light.phi;
    }
    if (light.attenuation0 == 0.0f && light.attenuation1 == 0.0f && light.attenuation2 == 0.0f) {
        light.attenuation0 = 1.0f;
    }
    const float scale = desc.intensity * factor;
    ScaleColour(light.ambient, desc.ambientOn != 0, scale);
    ScaleColour(light.diffuse, desc.diffuseOn != 0, scale);
    ScaleColour(light.specular, desc.specularOn != 0, scale);
    if (light.phi < light.theta) {
        light.theta = light.phi * 0.95f;
    }
    return light;
}
