#include "engine/render/scene_effect.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/core/engine_root.h"
#include "engine/render/render_params.h"
#include "engine/resources/material_setup.h"
#include "platform/gfx/device.h"
#include "platform/math/matrix.h"

namespace {

struct HolderSlot {
    AllGlobals_* root = nullptr;
    std::unique_ptr<EffectHolder> holder;
};

HolderSlot& Slot() {
    static HolderSlot slot;
    return slot;
}

template <typename T>
std::span<const std::uint8_t> BytesOf(const T& value) {
    return {reinterpret_cast<const std::uint8_t*>(&value), sizeof value};
}

std::string Indexed(const char* prefix, std::uint32_t index, const char* member) {
    return std::string(prefix) + "[" + std::to_string(index) + "]." + member;
}

void UploadLight(SceneEffect& effect, std::uint32_t index, const gfx::Light& light) {
    const auto name = [index](const char* member) { return Indexed("lights", index, member); };
    const std::uint32_t type = static_cast<std::uint32_t>(light.type);
    const float position[3] = {light.position.x, light.position.y, light.position.z};
    const float direction[3] = {light.direction.x, light.direction.y, light.direction.z};
    const float attenuation[4] = {light.attenuation0, light.attenuation1, light.attenuation2,
                                  light.range};
    const float spot[3] = {std::cos(light.theta * 0.5f), std::cos(light.phi * 0.5f), light.falloff};
    effect.SetValue(name("iType"), BytesOf(type));
    effect.SetValue(name("vPos"), BytesOf(position));
    effect.SetValue(name("vDir"), BytesOf(direction));
    effect.SetValue(name("vAmbient"), BytesOf(light.ambient));
    effect.SetValue(name("vDiffuse"), BytesOf(light.diffuse));
    effect.SetValue(name("vSpecular"), BytesOf(light.specular));
    effect.SetValue(name("vAttenuation"), BytesOf(attenuation));
    effect.SetValue(name("vSpot"), BytesOf(spot));
}

}  // namespace

EffectHolder* EngineEffectHolder() {
    HolderSlot& slot = Slot();
    if (slot.root != CurrentRoot()) {
        slot = {};  // a holder belongs to the engine that it was installed in
    }
    return slot.holder.get();
}

void SetEngineEffectHolder(std::unique_ptr<EffectHolder> holder) {
    Slot() = {CurrentRoot(), std::move(holder)};
}

void UploadTransformsToEffect(gfx::Device& device, SceneEffect* effect, const math::Mat4& world) {
    device.SetTransform(gfx::TransformState::World, world);
    if (effect == nullptr) {
        return;
    }
    const math::Mat4 view = device.GetTransform(gfx::TransformState::View);
    const math::Mat4 projection = device.GetTransform(gfx::TransformState::Projection);
    const math::Mat4 worldView = world * view;
    effect->SetMatrixTranspose("matWorld", world);
    effect->SetMatrixTranspose("matWorldView", worldView);
    effect->SetMatrix("matWorldViewIT", math::Inverse(worldView).value_or(math::Mat4{}));
    effect->SetMatrix("matViewIT", math::Inverse(view).value_or(math::Mat4{}));
    effect->SetMatrixTranspose("matWorldViewProj", worldView * projection);
    effect->CommitChanges();
}

void UploadLightsToEffect(const ZVRenderParams* context, gfx::Device& device, SceneEffect& effect) {
    const std::int32_t slots = context != nullptr ? context->lightSlotCount : 1;
    std::vector<gfx::Light> directional, point, spot;
    for (std::int32_t i = 0; i < slots; ++i) {
        gfx::Light light;
        if (base::Failed(device.GetLight(static_cast<std::uint32_t>(i), &light))) {
            break;
        }
        if (!device.GetLightEnable(static_cast<std::uint32_t>(i))) {
            continue;
        }
        switch (light.type) {
            case gfx::LightType::Directional:
                directional.push_back(light);
                break;
            case gfx::LightType::Point:
                point.push_back(light);
                break;
            case gfx::LightType::Spot:
                spot.push_back(light);
                break;
        }
    }
    const auto d = static_cast<std::int32_t>(directional.size());
    const auto p = static_cast<std::int32_t>(point.size());
    const auto s = static_cast<std::int32_t>(spot.size());
    effect.SetInt("iLightNum", d + p + s);
    effect.SetInt("iLightDirNum", d);
    effect.SetInt("iLightPointSpotIni", d);
    effect.SetInt("iLightPointNum", p);
    effect.SetInt("iLightPointSpotNum", p + s);
    std::uint32_t index = 0;
    for (const auto* list : {&directional, &point, &spot}) {
        for (const gfx::Light& light : *list) {
            UploadLight(effect, index++, light);
        }
    }
}

bool SelectEffectTechnique(EffectDeviceData& data, std::uint32_t slot, const std::string& name) {
    if (data.effect == nullptr || slot >= data.techniques.size()) {
        return false;
    }
    EffectDeviceData::TechniqueEntry& entry = data.techniques[slot];
    if (!entry.tested) {
        data.effect->SetTechnique(name);
        entry.valid = data.effect->ValidateTechnique(name) == base::kOk;
        entry.tested = true;
        return entry.valid;
    }
    if (entry.valid) {
        data.effect->SetTechnique(name);
    }
    return entry.valid;
}

namespace {

// Where a stage's coordinates come from, as the effect numbers it.
std::int32_t EffectTextureSource(std::uint32_t texCoordIndex) {
    const std::uint32_t generated = texCoordIndex & gfx::texcoord::kSourceMask;
    if (generated == gfx::texcoord::kCameraSpacePosition) {
        return 3;
    }
    if (generated == gfx::texcoord::kCameraSpaceReflectionVector) {
        return 2;
    }
    return texCoordIndex == 1 ? 1 : 0;
}

// The effect's kind of texture transform; empty for flags it has no kind for.
std::optional<std::int32_t> EffectTransformKind(std::uint32_t flags) {
    switch (flags) {
        case gfx::ttff::kDisable:
            return 0;
        case gfx::ttff::kCount2:
            return 1;
        case gfx::ttff::kCount3:
            return 2;
        case gfx::ttff::kCount3 | gfx::ttff::kProjected:
            return 3;
        default:
            return std::nullopt;
    }
}

}  // namespace

void SetTexTrafParams(const MaterialSetupContext& context) {
    SceneEffect* effect = context.effect;
    if (effect == nullptr || context.device == nullptr) {
        return;
    }
    gfx::Device& device = *context.device;
    constexpr std::uint32_t kMaxStages = 7;
    std::uint32_t active = 0;
    for (; active < kMaxStages; ++active) {
        const std::uint32_t stage = active;
        if (device.GetTextureStageState(stage, gfx::StageState::ColorOp) ==
            static_cast<std::uint32_t>(gfx::TextureOp::Disable)) {
            break;
        }
        const std::uint32_t flags =
            device.GetTextureStageState(stage, gfx::StageState::TextureTransformFlags);
        const std::uint32_t texCoordIndex =
            device.GetTextureStageState(stage, gfx::StageState::TexCoordIndex);
        effect->SetInt(Indexed("textrafs", stage, "iSource"), EffectTextureSource(texCoordIndex));
        if (const std::optional<std::int32_t> kind = EffectTransformKind(flags)) {
            effect->SetInt(Indexed("textrafs", stage, "iTrafType"), *kind);
        }
        effect->SetMatrixTranspose(Indexed("textrafs", stage, "matTraf"),
                                   device.GetTransform(gfx::TextureTransform(stage)));
        // The shader applies the transform and generates the coordinates now, not the device.
        device.SetTextureStageState(stage, gfx::StageState::TextureTransformFlags,
                                    flags & gfx::ttff::kProjected);
        device.SetTextureStageState(stage, gfx::StageState::TexCoordIndex, stage);
    }
    effect->SetInt("iTexTrafNum", static_cast<std::int32_t>(active));
    const gfx::Material drawn = device.GetMaterial();
    effect->SetValue("Material", BytesOf(drawn));
    effect->CommitChanges();
}
