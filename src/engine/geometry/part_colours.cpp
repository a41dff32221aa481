#include "engine/geometry/part_colours.h"

#include <algorithm>

#include "engine/geometry/object.h"
#include "engine/resources/material.h"

void ScaleColourCapped(ColourF& colour, float factor, float cap) {
    const float largest = std::max({colour.r, colour.g, colour.b});
    if (factor * largest > cap) {
        factor = cap / largest;
    }
    for (float* channel : {&colour.r, &colour.g, &colour.b}) {
        *channel = std::min(*channel * factor, cap);
    }
}

void ScaleMaterialColours(Material_& material, const ColourScaling& s) {
    if (material.coloursScaled) {
        return;
    }
    material.savedColours = material.colours;
    material.savedOwnColour = material.ownColour;
    ScaleColourCapped(material.colours.ambient, s.ambient, s.ambientCap);
    ScaleColourCapped(material.colours.diffuse, s.diffuse, s.diffuseCap);
    ScaleColourCapped(material.colours.specular, s.specular, s.specularCap);
    ScaleColourCapped(material.ownColour, s.diffuse, s.diffuseCap);
    material.coloursScaled = true;
}

void RestoreMaterialColours(Material_& material) {
    if (!material.coloursScaled) {
        return;
    }
    material.colours = material.savedColours;
    material.ownColour = material.savedOwnColour;
    material.coloursScaled = false;
}

void Object_::ScalePartColours(const ColourScaling& scaling) {
    for (std::uint32_t p = 0; p < model_->PartCount(); ++p) {
        if (Material_* material = EffectiveMaterial(p)) {
            ScaleMaterialColours(*material, scaling);
        }
    }
}

void Object_::RestorePartColours() {
    for (std::uint32_t p = 0; p < model_->PartCount(); ++p) {
        if (Material_* material = EffectiveMaterial(p)) {
            RestoreMaterialColours(*material);
        }
    }
}
