#pragma once
// The material description: the one fixed-layout record in which a material travels between the
// engine and the rest of the program. Plain data; its only owned members are its five names,
// each absent or present (an empty name is present).

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/resources/colour_words.h"
#include "platform/math/types.h"

// The four colours and the specular power of the fixed-function pipeline.
struct MaterialColours {
    ColourF diffuse, ambient, specular, emissive;
    float power = 0;
    friend constexpr bool operator==(const MaterialColours&, const MaterialColours&) = default;
};

// Texture address modes as the device and the stored records number them.
enum TextureAddress : std::uint32_t {
    kAddressWrap = 1,
    kAddressMirror = 2,
    kAddressClamp = 3,
    kAddressBorder = 4,
    kAddressMirrorOnce = 5,
};

// Places one texture: a texture-coordinate transform (row vectors; a non-zero element in row 1,
// column 4 marks a projected transform), its sampling, and an optional texture animation.
struct TexTransformBlock {
    math::Mat4 matrix;
    std::uint32_t addressU = 0;  // 0 is taken as wrap
    std::uint32_t addressV = 0;
    std::uint32_t borderColour = 0;  // A8R8G8B8, used with kAddressBorder
    bool pointFilter = false;
    bool animated = false;
    std::uint32_t effectIndex = 0;
    std::array<float, 3> effectParams{};
    std::array<std::uint8_t, 3> effectOptions{};
    float speed = 0;  // effect cycles per second
    bool pingPong = false;

    bool IsProjected() const { return matrix.m[0][3] != 0.0f; }
    friend bool operator==(const TexTransformBlock&, const TexTransformBlock&) = default;
};

// Groups of settings that a template material carries over onto a part's material.
inline constexpr std::size_t kTemplateRuleCount = 21;
enum TemplateRuleValue : std::int32_t {
    kRuleTake = 0,
    kRuleTakeWhereTargetHasNone = 2,
    kRuleTakeWhereTargetHasOne = 3,
    kRuleTakeWhereTargetHasBaseTexture = 4,
    kRuleMapsFollowEachOther = 5,
};

struct MaterialDesc {
    MaterialColours colours;  // diffuse is the material's own colour
    std::optional<std::string> name;
    std::optional<std::string> baseTextureName;
    std::optional<std::string> bumpSourceName;
    std::optional<std::string> reflectionMapName;
    std::optional<std::string> modelName;
    float reflectionStrength = 0;
    float bumpStrength = 0;
    bool keepColourUnderTexture = false;
    bool alphaTest = false;
    bool twoSided = false;  // drawn from both sides, without back-face culling
    bool hasTemplateRules = false;
    bool bumpFromBaseTexture = false;
    bool hasBaseTransform = false;
    bool hasBumpTransform = false;
    bool hasReflectionTransform = false;
    bool hasObjectTransform = false;
    bool additiveReflection = false;
    std::array<std::int32_t, kTemplateRuleCount> templateRules{};
    TexTransformBlock baseTransform;
    TexTransformBlock bumpTransform;
    TexTransformBlock reflectionTransform;
    TexTransformBlock objectTransform;
    bool optionByte = false;       // carried to and from the material; nothing here reads it
    bool environmentMode = false;  // the base texture name is a reflection image
    bool transparent = false;
    float transparency = 0;  // 0 opaque to 1 invisible
    bool layered = false;
    bool layerMultiplies = false;
    bool overlayByReflection = false;
    bool noDefault = false;
    bool tileRelief = false;     // tiles stand out along the surface normal by tileReliefHeight
    float tileReliefHeight = 0;  // used with tileRelief
    bool tilesFollowBaseTransform = false;  // the base texture transform places the tiles
};

// The description's option bytes that are carried as the same bit in the material's flag word
// and in the blob's flag word.
struct DescFlagBit {
    std::uint32_t bit;
    bool MaterialDesc::*field;
};
inline constexpr DescFlagBit kSharedFlagBits[] = {
    {0x1, &MaterialDesc::keepColourUnderTexture},
    {0x2, &MaterialDesc::alphaTest},
    {0x4, &MaterialDesc::twoSided},
    {0x8, &MaterialDesc::bumpFromBaseTexture},
    {0x100, &MaterialDesc::additiveReflection},
    {0x10000, &MaterialDesc::transparent},
    {0x20000, &MaterialDesc::layered},
    {0x40000, &MaterialDesc::layerMultiplies},
    {0x80000, &MaterialDesc::overlayByReflection},
    {0x200000, &MaterialDesc::tilesFollowBaseTransform},
    {0x400000, &MaterialDesc::tileRelief},
};

// Everything zero, the matrices included: the state of a cleared record.
MaterialDesc ZeroedMaterialDesc();
// Zeroed, then identity matrices and wrap addressing in the base, bump and reflection blocks
// (the object texture block keeps 0 and 0).
void InitMaterialDesc(MaterialDesc& desc);
// A cleared block as blobs give it when absent: identity, wrap and wrap.
TexTransformBlock InitialisedTransformBlock();

// The description comparison: fields 17 and 28 to 34 do not take part; names ignore case.
bool MaterialDescsEqual(const MaterialDesc& a, const MaterialDesc& b);
