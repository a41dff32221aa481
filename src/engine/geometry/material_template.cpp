#include "engine/geometry/material_template.h"

#include "engine/resources/material.h"
#include "engine/resources/texture.h"

namespace {

namespace flag = material_flag;

Texture_* AddRef(Texture_* texture) {
    if (texture != nullptr) {
        texture->AddRef();
    }
    return texture;
}

void Replace(Texture_*& slot, Texture_* with) {
    Texture_* old = slot;
    slot = AddRef(with);
    if (old != nullptr) {
        LoadedPart_::Release(old);
    }
}

// Whether a group with a "has none / has one" rule is taken.
bool Takes(std::int32_t rule, bool targetHas) {
    return rule == kRuleTake || (rule == kRuleTakeWhereTargetHasNone && !targetHas) ||
           (rule == kRuleTakeWhereTargetHasOne && targetHas);
}

void TakeBlock(std::int32_t rule, bool extraCondition, std::optional<TexTransformBlock>& target,
               const std::optional<TexTransformBlock>& source, std::uint32_t bit,
               std::uint32_t& flags) {
    const bool has = target.has_value();
    if (!(Takes(rule, has) || extraCondition)) {
        return;
    }
    target = source;
    flags = source ? (flags | bit) : (flags & ~bit);
}

void TakeFlag(std::int32_t rule, bool condition, std::uint32_t bit, std::uint32_t& flags,
              std::uint32_t from) {
    if (rule == kRuleTake || (rule == kRuleTakeWhereTargetHasNone && condition)) {
        flags = (flags & ~bit) | (from & bit);
    }
}

// The decision for a map under its own rule; 5 is settled by the caller.
bool MapDecision(std::int32_t rule, bool templateHas, bool targetHas, bool targetHasBase) {
    switch (rule) {
        case kRuleTake:
            return templateHas;
        case kRuleTakeWhereTargetHasNone:
            return !targetHas;
        case kRuleTakeWhereTargetHasOne:
            return targetHas;
        case kRuleTakeWhereTargetHasBaseTexture:
            return targetHasBase;
        default:
            return false;
    }
}

void SwapEnvironmentMode(Material_& target, const Material_& source) {
    if ((target.reflectionMap != nullptr && !target.environmentMode) ||
        target.environmentMode == source.environmentMode) {
        return;
    }
    if (target.environmentMode) {
        Texture_* old = target.baseTexture;
        target.baseTexture = target.reflectionMap;
        target.reflectionMap = nullptr;
        if (old != nullptr) {
            LoadedPart_::Release(old);
        }
        target.environmentMode = false;
    } else {
        Texture_* old = target.reflectionMap;
        target.reflectionMap = target.baseTexture;
        target.baseTexture = nullptr;
        if (old != nullptr) {
            LoadedPart_::Release(old);
        }
        target.environmentMode = true;
    }
}

void ApplyRules(Material_& target, const Material_& source,
                const std::array<std::int32_t, kTemplateRuleCount>& rule) {
    SwapEnvironmentMode(target, source);
    std::uint32_t& flags = target.flags;
    if (rule[kRuleAmbient] == kRuleTake) {
        target.colours.ambient = source.colours.ambient;
    }
    if (rule[kRuleOwnColour] == kRuleTake) {
        target.ownColour.r = source.ownColour.r;
        target.ownColour.g = source.ownColour.g;
        target.ownColour.b = source.ownColour.b;
    }
    if (rule[kRuleAlpha] == kRuleTake) {
        target.ownColour.a = source.ownColour.a;
    }
    if (rule[kRuleSpecular] == kRuleTake) {
        target.colours.specular = source.colours.specular;
    }
    if (rule[kRulePower] == kRuleTake) {
        target.colours.power = source.colours.power;
    }
    const ColourF& emissive = target.colours.emissive;
    const bool black = emissive.r == 0 && emissive.g == 0 && emissive.b == 0;
    if (Takes(rule[kRuleEmissive], !black)) {
        target.colours.emissive = source.colours.emissive;
    }
    const bool hadBase = target.baseTexture != nullptr;
    if (Takes(rule[kRuleBaseTexture], hadBase)) {
        Replace(target.baseTexture, source.baseTexture);
    }
    TakeBlock(rule[kRuleBaseTransform], false, target.baseTransform, source.baseTransform,
              flag::kBaseTransform, flags);

    // The bump and reflection maps decide first, then follow each other where asked.
    const bool hasBase = target.baseTexture != nullptr;
    bool bumpDecision = MapDecision(rule[kRuleBumpMap], source.bumpMap != nullptr,
                                    target.bumpMap != nullptr, hasBase);
    bool reflectionDecision = MapDecision(rule[kRuleReflectionMap], source.reflectionMap != nullptr,
                                          target.reflectionMap != nullptr, hasBase);
    const bool bumpFollows = rule[kRuleBumpMap] == kRuleMapsFollowEachOther;
    const bool reflectionFollows = rule[kRuleReflectionMap] == kRuleMapsFollowEachOther;
    if (bumpFollows && reflectionFollows) {
        bumpDecision = true;
        reflectionDecision = true;
    } else if (bumpFollows) {
        bumpDecision = reflectionDecision;
    } else if (reflectionFollows) {
        reflectionDecision = bumpDecision;
    }
    auto mapTaken = [&](std::int32_t value, bool targetHas, bool decision) {
        return Takes(value, targetHas) ||
               (value == kRuleTakeWhereTargetHasBaseTexture && hasBase) ||
               (value == kRuleMapsFollowEachOther && decision);
    };
    if (mapTaken(rule[kRuleBumpMap], target.bumpMap != nullptr, bumpDecision)) {
        Replace(target.bumpMap, source.bumpMap);
    }
    if (mapTaken(rule[kRuleReflectionMap], target.reflectionMap != nullptr, reflectionDecision)) {
        Replace(target.reflectionMap, source.reflectionMap);
    }
    auto transformExtra = [&](std::int32_t value, bool otherDecision) {
        return (value == kRuleTakeWhereTargetHasBaseTexture && hasBase) ||
               (value == kRuleMapsFollowEachOther && otherDecision);
    };
    TakeBlock(rule[kRuleBumpTransform],
              transformExtra(rule[kRuleBumpTransform], reflectionDecision), target.bumpTransform,
              source.bumpTransform, flag::kBumpTransform, flags);
    TakeBlock(rule[kRuleReflectionTransform],
              transformExtra(rule[kRuleReflectionTransform], bumpDecision),
              target.reflectionTransform, source.reflectionTransform, flag::kReflectionTransform,
              flags);

    if (rule[kRuleReflectionStrength] == kRuleTake ||
        (rule[kRuleReflectionStrength] == kRuleTakeWhereTargetHasNone &&
         target.reflectionMap != nullptr)) {
        target.reflectionStrength = source.reflectionStrength;
    }
    if (rule[kRuleBumpStrength] == kRuleTake ||
        (rule[kRuleBumpStrength] == kRuleTakeWhereTargetHasNone && target.bumpMap != nullptr)) {
        target.bumpStrength = source.bumpStrength;
    }
    const bool transparent = (flags & flag::kTransparent) != 0;
    if (Takes(rule[kRuleTransparency], transparent)) {
        target.transparency = source.transparency;
        flags = (flags & ~flag::kTransparent) | (source.flags & flag::kTransparent);
    }
    if (Takes(rule[kRuleLayered], (flags & flag::kLayered) != 0)) {
        flags = (flags & ~flag::kLayered) | (source.flags & flag::kLayered);
    }
    TakeFlag(rule[kRuleLayerMultiplies], false, flag::kLayerMultiplies, flags, source.flags);
    TakeFlag(rule[kRuleOverlay], false, flag::kOverlayByReflection, flags, source.flags);
    TakeFlag(rule[kRuleKeepColour], hasBase, flag::kKeepColour, flags, source.flags);
    TakeFlag(rule[kRuleAlphaTest], hasBase, flag::kAlphaTest, flags, source.flags);
    TakeFlag(rule[kRuleTwoSided], false, flag::kTwoSided, flags, source.flags);

    // The colour that draws: white under a base texture unless the colour is kept.
    if (target.baseTexture != nullptr && (flags & flag::kKeepColour) == 0) {
        target.colours.diffuse = {1, 1, 1, target.ownColour.a};
    } else {
        target.colours.diffuse = {target.ownColour.r, target.ownColour.g, target.ownColour.b,
                                  target.ownColour.a};
    }
    flags = (flags & ~flag::kAdditiveReflection) | (source.flags & flag::kAdditiveReflection);
    if (bumpDecision && (source.flags & flag::kBumpFromBase) != 0 &&
        target.baseTexture != nullptr) {
        Replace(target.bumpMap, target.baseTexture);
        flags |= flag::kBumpFromBase;
    } else if (!bumpDecision) {
        flags &= ~flag::kBumpFromBase;
    }
}

}  // namespace

void ApplyMaterialTemplate(Material_*& slot, Material_* templateMaterial) {
    if (slot == nullptr) {
        if (templateMaterial != nullptr) {
            templateMaterial->AddRef();
        }
        slot = templateMaterial;
        return;
    }
    if (templateMaterial == nullptr) {
        return;
    }
    if (!templateMaterial->templateRules) {
        templateMaterial->AddRef();
        LoadedPart_::Release(slot);
        slot = templateMaterial;
        return;
    }
    ApplyRules(*slot, *templateMaterial, *templateMaterial->templateRules);
}
