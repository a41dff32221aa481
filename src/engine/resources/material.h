#pragma once
// The engine's material: colours, up to three textures (base texture, reflection map, bump map),
// a model reference, optional template rules and texture transform blocks, and option flags.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/loaders/loaded_part.h"
#include "engine/resources/material_desc.h"

class Texture_;

// Option bits of Material_::flags.
namespace material_flag {
inline constexpr std::uint32_t kKeepColour = 0x1;
inline constexpr std::uint32_t kAlphaTest = 0x2;  // texels of alpha 0xFE are cut out
inline constexpr std::uint32_t kTwoSided = 0x4;   // drawn from both sides
inline constexpr std::uint32_t kBumpFromBase = 0x8;
inline constexpr std::uint32_t kTemplateRules = 0x10;
inline constexpr std::uint32_t kBaseTransform = 0x20;
inline constexpr std::uint32_t kBumpTransform = 0x40;
inline constexpr std::uint32_t kReflectionTransform = 0x80;
inline constexpr std::uint32_t kAdditiveReflection = 0x100;
inline constexpr std::uint32_t kTransparent = 0x10000;
inline constexpr std::uint32_t kLayered = 0x20000;
inline constexpr std::uint32_t kLayerMultiplies = 0x40000;
inline constexpr std::uint32_t kOverlayByReflection = 0x80000;
inline constexpr std::uint32_t kTilesFollowBaseTransform =
    0x200000;                                           // the base transform places tiles
inline constexpr std::uint32_t kTileRelief = 0x400000;  // tiles raised along the normal
inline constexpr std::uint32_t kObjectTransform = 0x800000;
}  // namespace material_flag

// The texture slots of the material API.
enum MaterialSlot : std::uint32_t {
    kSlotBaseTexture = 0,
    kSlotReflectionMap = 1,
    kSlotBumpMap = 2,
    kSlotBumpSource = 3,
};

class Material_ : public LoadedPart_ {
  public:
    // A material of one colour: diffuse (r, g, b, a), everything else zero; twoSided sets
    // the two-sided flag.
    Material_(float r, float g, float b, float a, bool twoSided);
    // Colours (defaults when null) and textures, each of which gets a reference.
    struct FullArguments {
        const MaterialColours* colours = nullptr;
        Texture_* baseTexture = nullptr;
        Texture_* reflectionMap = nullptr;
        Texture_* bumpMap = nullptr;
        bool keepColour = false;
        bool twoSided = false;
        bool alphaTest = false;
        float reflectionStrength = 1.0f;
        float bumpStrength = 1.0f;
        bool smallTexture = false;
        bool environmentMode = false;
    };
    explicit Material_(const FullArguments& arguments);
    // From a description; with loaded data the block records the material.
    Material_(const MaterialDesc& desc, LoadedDataStruct_TYP* loadedData);
    ~Material_() override;

    void SetDesc(const MaterialDesc& desc);
    MaterialDesc GetDesc() const;
    // Drops textures, model, alternatives, rules, blocks and name; colours and flags stay.
    void Reset();
    Material_* Clone() const;

    void SetBaseTexture(Texture_* texture, bool smallTexture);
    void SetReflectionMap(Texture_* texture, bool setUp, bool keepColour);
    void SetBumpMap(Texture_* texture);
    void SetBumpSource(Texture_* texture);
    Texture_* GetBumpSource() const;

    bool IsSameAs(const Material_& other, bool strict) const;
    // Whether a hit at barycentric (f, g) of a face with texture coordinates t0, t1, t2 falls on
    // a cut-out texel of the base texture.
    bool HitTestTexel(float f, float g, math::Vec2 t0, math::Vec2 t1, math::Vec2 t2) const;

    MaterialColours colours;
    MaterialColours drawColours;  // filled by the fixed-function set-up for each draw
    std::uint32_t flags = 0;
    ColourF ownColour;
    float reflectionStrength = 1.0f;
    float bumpStrength = 1.0f;
    float transparency = 0.5f;
    float tileReliefHeight = 0;
    Texture_* baseTexture = nullptr;
    Texture_* reflectionMap = nullptr;
    Texture_* bumpMap = nullptr;
    LoadedPart_* model = nullptr;
    std::optional<std::array<std::int32_t, kTemplateRuleCount>> templateRules;
    std::optional<TexTransformBlock> baseTransform;
    std::optional<TexTransformBlock> bumpTransform;
    std::optional<TexTransformBlock> reflectionTransform;
    std::optional<TexTransformBlock> objectTransform;
    std::uint32_t startTime = 0;  // milliseconds of the engine clock; the animation time base
    std::optional<std::string> name;
    bool defaultOn = true;
    bool coloursScaled = false;
    // The colours kept while the frame renderer draws them scaled.
    MaterialColours savedColours;
    ColourF savedOwnColour;
    bool optionByte = false;
    bool environmentMode = false;
    std::vector<std::pair<Material_*, float>> alternatives;

  private:
    void SetReflectionTransformForEnvironment();
};

// Coordinates through a texture address mode; `outside` is set for border addressing beyond
// 0 to 1.
float ApplyAddressMode(float x, std::uint32_t mode, bool* outside);

// The process-wide option byte that ZVSwapGlobalOption exchanges.
std::uint8_t& GlobalOptionByte();

// The same for the material search path.
void SetMaterialLoaderPath(const char* directory);
