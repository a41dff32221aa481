#pragma once
// Carrying a template material over onto a part's material.
//
// A template carries 21 rules, one per group of settings (colours, texture maps and their
// transforms, strengths, flag bits). Rule value 0 takes the template's setting, 2 takes it only
// where the target has none, 3 only where it has one, 4 (maps and transforms) only where the
// target has a base texture, and 5 lets the bump and reflection maps follow each other's
// decision. Any other value leaves the group alone.

class Material_;

// Template rule indices.
enum TemplateRule : int {
    kRuleAmbient = 0,
    kRuleOwnColour = 1,
    kRuleAlpha = 2,
    kRuleSpecular = 3,
    kRuleEmissive = 4,
    kRulePower = 5,
    kRuleBaseTexture = 6,
    kRuleBumpMap = 7,
    kRuleReflectionMap = 8,
    kRuleBaseTransform = 9,
    kRuleBumpTransform = 10,
    kRuleReflectionTransform = 11,
    kRuleReflectionStrength = 12,
    kRuleBumpStrength = 13,
    kRuleKeepColour = 14,
    kRuleAlphaTest = 15,
    kRuleTwoSided = 16,
    kRuleTransparency = 17,
    kRuleLayered = 18,
    kRuleLayerMultiplies = 19,
    kRuleOverlay = 20,
};

// `slot` holds the target (counted) or null. An empty slot takes the template; a template
// without rules replaces the target; otherwise the rules carry the template onto the target in
// place.
void ApplyMaterialTemplate(Material_*& slot, Material_* templateMaterial);
