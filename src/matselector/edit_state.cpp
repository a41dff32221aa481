#include "matselector/edit_state.h"

#include <cmath>

#include "database/database.h"
#include "matselector/texture_placement.h"
#include "platform/base/stored_name.h"

namespace matselector {

namespace {

constexpr SlotFields kSlotFields[kEditedSlotCount] = {
    {&MaterialDesc::baseTextureName, &MaterialDesc::baseTransform, &MaterialDesc::hasBaseTransform},
    {&MaterialDesc::bumpSourceName, &MaterialDesc::bumpTransform, &MaterialDesc::hasBumpTransform},
    {&MaterialDesc::reflectionMapName, &MaterialDesc::reflectionTransform,
     &MaterialDesc::hasReflectionTransform},
    {&MaterialDesc::modelName, &MaterialDesc::objectTransform, &MaterialDesc::hasObjectTransform},
};

constexpr TextureSlot kImageSlots[] = {TextureSlot::kTexture, TextureSlot::kBumpMap,
                                       TextureSlot::kReflectionMap};
constexpr TextureSlot kAllSlots[] = {TextureSlot::kTexture, TextureSlot::kBumpMap,
                                     TextureSlot::kReflectionMap, TextureSlot::kObjectTexture};

bool HasName(const std::optional<std::string>& name) {
    return name.has_value() && !name->empty();
}

}  // namespace

std::string SlotDisplayName(database::CZDBDatabase* database, const std::string& name) {
    if (database == nullptr || name.empty()) {
        return name;
    }
    database::HierObjInfoItem reference;
    database::HierObjInfoItem item;
    if (database->ParseObjectReference(name, reference) &&
        database->GetItemInfoNoPreview(reference.Id(), item) && !item.Name.empty()) {
        return item.Name;
    }
    return name;
}

namespace {

void LoadSlot(MatSelectorEditState& state, TextureSlot slot) {
    const SlotFields& fields = SlotFieldsOf(slot);
    const MaterialDesc& desc = *state.desc;
    const TexTransformBlock& block = desc.*fields.block;
    SlotEditState& edit = state.Slot(slot);
    const bool named = HasName(desc.*fields.name);
    edit.present = named;
    edit.effectsOn = named && desc.*fields.stageSettings && block.animated;
    edit.effectKind = static_cast<std::int32_t>(block.effectIndex);
    // The engine hands file names back in capitals: the user sees the file's real path.
    edit.name = named ? base::ShownStoredName(*(desc.*fields.name)) : std::string();
    edit.displayName = SlotDisplayName(state.database, edit.name);
    const math::Mat4 matrix = desc.*fields.stageSettings ? block.matrix : math::Mat4::Identity();
    edit.placement = PlacementFromMatrix(matrix);
}

bool IsIdentity(const math::Mat4& m) {
    const math::Mat4 identity = math::Mat4::Identity();
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            if (m.m[row][column] != identity.m[row][column]) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

const SlotFields& SlotFieldsOf(TextureSlot slot) {
    return kSlotFields[static_cast<std::size_t>(slot)];
}

bool ColourIsOn(const ColourF& colour) {
    return colour.r != 0.0f || colour.g != 0.0f || colour.b != 0.0f;
}

std::uint8_t ChannelByte(float value) {
    return static_cast<std::uint8_t>(static_cast<std::int64_t>(value * 255.0f) & 0xFF);
}

void PackDiffuseColor(MatSelectorEditState& state) {
    const ColourF& diffuse = state.desc->colours.diffuse;
    state.diffusePacked = std::uint32_t{ChannelByte(diffuse.a)} << 24 |
                          std::uint32_t{ChannelByte(diffuse.r)} << 16 |
                          std::uint32_t{ChannelByte(diffuse.g)} << 8 | ChannelByte(diffuse.b);
    state.opacity = static_cast<float>(state.diffusePacked >> 24) / 255.0f;
}

void LoadEditState(MatSelectorEditState& state) {
    MaterialDesc& desc = *state.desc;
    for (TextureSlot slot : kAllSlots) {
        LoadSlot(state, slot);
    }
    state.objectPlacement = ObjectPlacementFromMatrix(
        desc.hasObjectTransform ? desc.objectTransform.matrix : math::Mat4::Identity());
    state.bumpFromTexture = desc.bumpFromBaseTexture;
    if (state.bumpFromTexture) {
        state.Slot(TextureSlot::kBumpMap).present = true;
    }
    state.ambientOn = ColourIsOn(desc.colours.ambient);
    state.emissiveOn = ColourIsOn(desc.colours.emissive);
    state.specularOn = ColourIsOn(desc.colours.specular);
    state.namePresent = HasName(desc.name);
    if (!state.namedMode) {
        state.materialName = state.namePresent ? *desc.name : std::string();
    }
    PackDiffuseColor(state);
}

void ApplyStageSettingsRule(MatSelectorEditState& state, TextureSlot slot) {
    const SlotFields& fields = SlotFieldsOf(slot);
    TexTransformBlock& block = state.desc->*fields.block;
    // The object texture has no point filter of its own.
    const bool filtered = slot != TextureSlot::kObjectTexture && block.pointFilter;
    const bool plain = !state.Slot(slot).effectsOn && !filtered && IsIdentity(block.matrix) &&
                       block.addressU == kAddressWrap && block.addressV == kAddressWrap;
    state.desc->*fields.stageSettings = !plain;
    block.animated = state.Slot(slot).effectsOn;
}

void WriteSlotNames(MatSelectorEditState& state) {
    for (TextureSlot slot : kImageSlots) {
        const SlotEditState& edit = state.Slot(slot);
        std::optional<std::string>& name = state.desc->*SlotFieldsOf(slot).name;
        name.reset();
        if (edit.present && !edit.name.empty()) {
            name = edit.name;
        }
    }
    state.desc->bumpFromBaseTexture =
        state.Slot(TextureSlot::kBumpMap).present && state.bumpFromTexture;
}

}  // namespace matselector
