#pragma once
// Temporary scaling of the colours that parts are drawn with: each colour is multiplied by a
// factor, but no further than its largest channel reaching the cap. The material keeps the
// colours it had until they are restored.

class Material_;
struct ColourF;

// (factor, cap) for ambient, diffuse (also the own colour) and specular.
struct ColourScaling {
    float ambient = 1, ambientCap = 1;
    float diffuse = 1, diffuseCap = 1;
    float specular = 1, specularCap = 1;
    friend bool operator==(const ColourScaling&, const ColourScaling&) = default;
};

void ScaleColourCapped(ColourF& colour, float factor, float cap);
// Nothing when the material is already scaled.
void ScaleMaterialColours(Material_& material, const ColourScaling& scaling);
void RestoreMaterialColours(Material_& material);
