#include "engine_client/material_cache.h"

namespace zoruvis {

bool CzoruVisMaterials::ReferenceKey::operator==(const ReferenceKey& other) const {
    if (noMaterial != other.noMaterial || texture != other.texture) {
        return false;
    }
    // Colours compare as floats: a NaN never matches.
    return noMaterial || colours == other.colours;
}

CzoruVisMaterials::ReferenceKey CzoruVisMaterials::MakeKey(const MaterialColours* colours,
                                                           Texture_* texture) {
    ReferenceKey key;
    key.texture = texture;
    key.noMaterial = colours == nullptr;
    if (colours != nullptr) {
        key.colours = *colours;
    }
    return key;
}

zvhMaterialWrapper CzoruVisMaterials::GetColorMaterial(float r, float g, float b, float a) {
    const std::array<float, 4> rgba{r, g, b, a};
    for (const ColourEntry& entry : colours_) {
        if (entry.rgba[0] == r && entry.rgba[1] == g && entry.rgba[2] == b && entry.rgba[3] == a) {
            return entry.material;
        }
    }
    colours_.push_back({zvhMaterialWrapper(r, g, b, a), rgba});
    return colours_.back().material;
}

zvhMaterialWrapper CzoruVisMaterials::GetMaterialByRef(const MaterialColours* colours,
                                                       Texture_* texture) {
    const ReferenceKey key = MakeKey(colours, texture);
    for (const ReferenceEntry& entry : references_) {
        if (entry.key == key) {
            return entry.material;
        }
    }
    references_.push_back({zvhMaterialWrapper(colours, texture), key});
    return references_.back().material;
}

zvhMaterialWrapper CzoruVisMaterials::GetTexturedMaterial(
    const MaterialColours* colours, Texture_* texture, std::uint8_t keepColour,
    std::uint8_t twoSided, std::uint8_t alphaTest, std::uint8_t environment) {
    const ReferenceKey key = MakeKey(colours, texture);
    const std::array<std::uint8_t, 4> options{keepColour, twoSided, alphaTest, environment};
    for (const TexturedEntry& entry : textured_) {
        if (entry.key == key && entry.options == options) {
            return entry.material;
        }
    }
    textured_.push_back(
        {zvhMaterialWrapper(colours, texture, keepColour, twoSided, alphaTest, environment), key,
         options});
    return textured_.back().material;
}

}  // namespace zoruvis
