#pragma once
// The materials of one procedural construction: equal requests get the same engine material
// instead of a new one each time. Lookups are linear in the order of the first requests; the
// cache keeps every material it handed out alive until it is destroyed. A creation that fails
// is remembered too, so an equal request answers the same empty wrapper.

#include <array>
#include <cstdint>
#include <vector>

#include "engine_client/handles.h"

namespace zoruvis {

class CzoruVisMaterials {
  public:
    CzoruVisMaterials() = default;
    virtual ~CzoruVisMaterials() = default;
    CzoruVisMaterials(const CzoruVisMaterials&) = delete;
    CzoruVisMaterials& operator=(const CzoruVisMaterials&) = delete;

    // Colours compare as floats, so a NaN component never matches and makes a new material.
    zvhMaterialWrapper GetColorMaterial(float r, float g, float b, float a);
    // A request without colours never matches one with them.
    zvhMaterialWrapper GetMaterialByRef(const MaterialColours* colours, Texture_* texture);
    zvhMaterialWrapper GetTexturedMaterial(const MaterialColours* colours, Texture_* texture,
                                           std::uint8_t keepColour, std::uint8_t twoSided,
                                           std::uint8_t alphaTest, std::uint8_t environment);

  private:
    struct ColourEntry {
        zvhMaterialWrapper material;
        std::array<float, 4> rgba;
    };
    struct ReferenceKey {
        MaterialColours colours;
        Texture_* texture = nullptr;
        bool noMaterial = true;
        bool operator==(const ReferenceKey& other) const;
    };
    struct ReferenceEntry {
        zvhMaterialWrapper material;
        ReferenceKey key;
    };
    struct TexturedEntry {
        zvhMaterialWrapper material;
        ReferenceKey key;
        std::array<std::uint8_t, 4> options;
    };
    static ReferenceKey MakeKey(const MaterialColours* colours, Texture_* texture);

    std::vector<ColourEntry> colours_;
    std::vector<ReferenceEntry> references_;
    std::vector<TexturedEntry> textured_;
};

}  // namespace zoruvis
