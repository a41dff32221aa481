#include "engine/resources/material.h"

#include <cmath>

#include "engine/core/engine_root.h"
#include "engine/resources/tex_effects.h"
#include "engine/resources/texel_formats.h"
#include "engine/resources/texture.h"
#include "engine/resources/texture_sources.h"
#include "platform/base/clock.h"
#include "platform/base/text_encoding.h"
#include "platform/gfx/device.h"
#include "platform/math/matrix.h"

namespace flag = material_flag;

namespace {

constexpr float kPowerFloor = 1.0f;
constexpr float kPowerForTooSmall = 5.0f;
constexpr std::uint32_t kSmallTextureSide = 8;
constexpr std::uint8_t kCutOutAlpha = 0xFE;

// The default colours of a material made without any.
MaterialColours DefaultColours() {
    MaterialColours c;
    c.diffuse = {0.5f, 0.5f, 0.2f, 1.0f};
    c.ambient = {0.3f, 0.3f, 0.3f, 1.0f};
    c.specular = {0.5f, 0.5f, 0.5f, 1.0f};
    c.emissive = {0, 0, 0, 1.0f};
    c.power = 10.0f;
    return c;
}

float PowerRule(float power) {
    return power != 0 && power < kPowerFloor ? kPowerForTooSmall : power;
}

void WhiteDiffuse(MaterialColours& c) {
    c.diffuse.r = c.diffuse.g = c.diffuse.b = 1.0f;
}

void BlackSpecularAsAmbient(MaterialColours& c) {
    c.specular.r = c.specular.g = c.specular.b = 0;
    c.ambient = c.specular;
}

// The placement of a reflection map over camera-space reflection vectors: shifted by a half,
// then halved, so (x, y) becomes (x / 2 + 1 / 4, y / 2 + 1 / 4). Stored materials rely on it.
TexTransformBlock ReflectionPlacement() {
    TexTransformBlock block;
    block.matrix = math::Translation({0.5f, 0.5f, 0}) * math::Scaling({0.5f, 0.5f, 1});
    block.addressU = kAddressWrap;
    block.addressV = kAddressWrap;
    return block;
}

TexTransformBlock PointSampledIdentity() {
    TexTransformBlock block;
    block.addressU = kAddressWrap;
    block.addressV = kAddressWrap;
    block.pointFilter = true;
    return block;
}

bool IsSmallTexture(const Texture_* texture) {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (texture == nullptr || texture->GetImageSize(&width, &height) < 0) {
        return false;
    }
    return width <= kSmallTextureSide || height <= kSmallTextureSide;
}

std::uint32_t EffectCount() {
    AllGlobals_* root = CurrentRoot();
    return root != nullptr ? static_cast<std::uint32_t>(root->texEffects.size()) : 0;
}

TexTransformBlock SanitisedBlock(const TexTransformBlock& block) {
    TexTransformBlock copy = block;
    if (!copy.animated || copy.effectIndex >= EffectCount()) {
        copy.effectIndex = 0;
    }
    return copy;
}

Texture_* LoadTexture(const std::optional<std::string>& name) {
    Texture_* texture = nullptr;
    if (name) {
        CreateTextureFromFile(*name, nullptr, &texture, true);
    }
    return texture;
}

std::optional<std::string> LoadedNameOf(const LoadedPart_* part) {
    if (part == nullptr || part->loadedData() == nullptr) {
        return std::nullopt;
    }
    return part->LoadedName();
}

// The file a texture was read from, for comparing materials.
std::string SourceNameOf(const Texture_* texture) {
    return texture != nullptr ? texture->LoadedName() : std::string();
}

bool BlocksEqual(const std::optional<TexTransformBlock>& a,
                 const std::optional<TexTransformBlock>& b) {
    if (!a || !b) {
        return !a && !b;
    }
    if (!(a->matrix == b->matrix) || a->addressU != b->addressU || a->addressV != b->addressV) {
        return false;
    }
    const bool border = a->addressU == kAddressBorder || a->addressV == kAddressBorder;
    if (border && a->borderColour != b->borderColour) {
        return false;
    }
    if (a->pointFilter != b->pointFilter || a->animated != b->animated) {
        return false;
    }
    if (!a->animated) {
        return true;
    }
    return a->effectIndex == b->effectIndex && a->effectParams == b->effectParams &&
           a->effectOptions == b->effectOptions && a->speed == b->speed &&
           a->pingPong == b->pingPong;
}

bool RgbEqual(const ColourF& a, const ColourF& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

}  // namespace

std::uint8_t& GlobalOptionByte() {
    static std::uint8_t option = 0;
    return option;
}

Material_::Material_(float r, float g, float b, float a, bool twoSided)
    : flags(twoSided ? flag::kTwoSided : 0), ownColour{r, g, b, a}, startTime(base::NowMs()) {
    colours.diffuse = {r, g, b, a};
}

Material_::Material_(const FullArguments& arguments)
    : reflectionStrength(arguments.reflectionStrength),
      bumpStrength(arguments.bumpStrength),
      baseTexture(AddRefTexture(arguments.baseTexture)),
      reflectionMap(AddRefTexture(arguments.reflectionMap)),
      bumpMap(AddRefTexture(arguments.bumpMap)),
      startTime(base::NowMs()),
      environmentMode(arguments.environmentMode) {
    if (arguments.keepColour) {
        flags |= flag::kKeepColour;
    }
    if (arguments.twoSided) {
        flags |= flag::kTwoSided;
    }
    if (arguments.alphaTest) {
        flags |= flag::kAlphaTest;
    }
    if (arguments.smallTexture && IsSmallTexture(baseTexture)) {
        flags |= flag::kBaseTransform;
        baseTransform = PointSampledIdentity();
    }
    colours = arguments.colours != nullptr ? *arguments.colours : DefaultColours();
    colours.power = PowerRule(colours.power);
    ownColour = colours.diffuse;
    if (baseTexture != nullptr && !arguments.keepColour) {
        WhiteDiffuse(colours);
    }
    if (reflectionMap != nullptr) {
        flags |= flag::kReflectionTransform;
        reflectionTransform = ReflectionPlacement();
    }
}

Material_::Material_(const MaterialDesc& desc, LoadedDataStruct_TYP* loadedData)
    : LoadedPart_(loadedData) {
    SetDesc(desc);
    RecordPartMadeFromBlock(loadedData, this);
}

Material_::~Material_() {
    Reset();
}

void Material_::Reset() {
    for (auto& [alternative, value] : alternatives) {
        LoadedPart_::Release(alternative);
    }
    alternatives.clear();
    ReleaseTexture(baseTexture);
    ReleaseTexture(reflectionMap);
    ReleaseTexture(bumpMap);
    LoadedPart_::Release(model);
    baseTexture = reflectionMap = bumpMap = nullptr;
    model = nullptr;
    templateRules.reset();
    baseTransform.reset();
    bumpTransform.reset();
    reflectionTransform.reset();
    objectTransform.reset();
    name.reset();
}

void Material_::SetReflectionTransformForEnvironment() {
    flags |= flag::kReflectionTransform;
    flags &= ~flag::kAdditiveReflection;
    reflectionTransform = ReflectionPlacement();
}

void Material_::SetDesc(const MaterialDesc& desc) {
    startTime = base::NowMs();
    flags = 0;
    defaultOn = true;
    environmentMode = desc.environmentMode;

    if (environmentMode) {
        reflectionMap = LoadTexture(desc.baseTextureName);
        if (desc.reflectionMapName) {
            ReleaseTexture(reflectionMap);
            reflectionMap = LoadTexture(desc.reflectionMapName);
        }
    } else {
        baseTexture = LoadTexture(desc.baseTextureName);
        reflectionMap = LoadTexture(desc.reflectionMapName);
    }
    if (desc.bumpFromBaseTexture) {
        if (baseTexture != nullptr) {
            CreateBumpMapTexture(baseTexture, gfx::Format::V8U8, &bumpMap);
        }
    } else if (desc.bumpSourceName) {
        Texture_* source = LoadTexture(desc.bumpSourceName);
        if (source != nullptr) {
            CreateBumpMapTexture(source, gfx::Format::V8U8, &bumpMap);
            ReleaseTexture(source);
        }
    }
    AllGlobals_* root = CurrentRoot();
    if (desc.modelName && root != nullptr && root->loadModelByName != nullptr) {
        model = root->loadModelByName(*desc.modelName);
    }

    for (const DescFlagBit& entry : kSharedFlagBits) {
        if (desc.*entry.field) {
            flags |= entry.bit;
        }
    }
    colours = desc.colours;
    colours.power = PowerRule(colours.power);
    reflectionStrength = desc.reflectionStrength;
    bumpStrength = desc.bumpStrength;
    transparency = desc.transparency;
    tileReliefHeight = desc.tileReliefHeight;
    if (desc.hasTemplateRules) {
        flags |= flag::kTemplateRules;
        templateRules = desc.templateRules;
    }
    if (desc.hasBaseTransform) {
        flags |= flag::kBaseTransform;
        baseTransform = SanitisedBlock(desc.baseTransform);
    }
    if (desc.hasBumpTransform && !desc.bumpFromBaseTexture) {
        flags |= flag::kBumpTransform;
        bumpTransform = SanitisedBlock(desc.bumpTransform);
    }
    if (desc.hasReflectionTransform) {
        flags |= flag::kReflectionTransform;
        reflectionTransform = SanitisedBlock(desc.reflectionTransform);
    }
    if (desc.hasObjectTransform) {
        flags |= flag::kObjectTransform;
        objectTransform = SanitisedBlock(desc.objectTransform);
    }
    ownColour = desc.colours.diffuse;
    if (baseTexture != nullptr && !desc.keepColourUnderTexture) {
        WhiteDiffuse(colours);
    }
    if (GlobalOptionByte() == 0 && desc.transparent) {
        colours.diffuse.a = 1.0f;
    }
    if (environmentMode && reflectionMap != nullptr) {
        if (!desc.keepColourUnderTexture) {
            WhiteDiffuse(colours);
            BlackSpecularAsAmbient(colours);
        }
        SetReflectionTransformForEnvironment();
    }
    if (desc.noDefault) {
        defaultOn = false;
    }
    optionByte = desc.optionByte;
}

MaterialDesc Material_::GetDesc() const {
    MaterialDesc desc;
    InitMaterialDesc(desc);
    desc.colours = colours;
    desc.colours.diffuse = ownColour;
    desc.reflectionStrength = reflectionStrength;
    desc.bumpStrength = bumpStrength;
    desc.transparency = transparency;
    desc.tileReliefHeight = tileReliefHeight;
    for (const DescFlagBit& entry : kSharedFlagBits) {
        desc.*entry.field = (flags & entry.bit) != 0;
    }
    desc.hasTemplateRules = templateRules.has_value();
    desc.hasBaseTransform = baseTransform.has_value();
    desc.hasBumpTransform = bumpTransform.has_value();
    desc.hasReflectionTransform = reflectionTransform.has_value();
    desc.hasObjectTransform = objectTransform.has_value();
    desc.baseTextureName = LoadedNameOf(baseTexture);
    desc.reflectionMapName = LoadedNameOf(reflectionMap);
    desc.modelName = LoadedNameOf(model);
    if (!desc.bumpFromBaseTexture && bumpMap != nullptr) {
        const LoadedDataStruct_TYP* block = bumpMap->loadedData();
        desc.bumpSourceName =
            block != nullptr ? LoadedNameOf(bumpMap) : LoadedNameOf(bumpMap->bumpSource);
    }
    desc.name = name;
    if (templateRules) {
        desc.templateRules = *templateRules;
    }
    if (baseTransform) {
        desc.baseTransform = *baseTransform;
    }
    if (bumpTransform) {
        desc.bumpTransform = *bumpTransform;
    }
    if (reflectionTransform) {
        desc.reflectionTransform = *reflectionTransform;
    }
    if (objectTransform) {
        desc.objectTransform = *objectTransform;
    }
    desc.environmentMode = environmentMode;
    desc.optionByte = optionByte;
    desc.noDefault = !defaultOn;
    return desc;
}

Material_* Material_::Clone() const {
    const MaterialDesc desc = GetDesc();
    auto* clone = new Material_(desc, nullptr);
    clone->colours.diffuse = colours.diffuse;
    // A texture without a file name cannot be reloaded: share it.
    if (baseTexture != nullptr && clone->baseTexture == nullptr) {
        clone->baseTexture = AddRefTexture(baseTexture);
    }
    if (reflectionMap != nullptr && clone->reflectionMap == nullptr) {
        clone->reflectionMap = AddRefTexture(reflectionMap);
    }
    if (bumpMap != nullptr && clone->bumpMap == nullptr) {
        clone->bumpMap = AddRefTexture(bumpMap);
    }
    if (model != nullptr && clone->model == nullptr) {
        model->AddRef();
        clone->model = model;
    }
    return clone;
}

void Material_::SetBaseTexture(Texture_* texture, bool smallTexture) {
    Texture_* old = baseTexture;
    baseTexture = AddRefTexture(texture);
    ReleaseTexture(old);
    if (texture == nullptr) {
        colours.diffuse = ownColour;
        return;
    }
    if (flags & flag::kKeepColour) {
        colours.diffuse = ownColour;
    } else {
        WhiteDiffuse(colours);
    }
    if (smallTexture) {
        colours.specular.r = colours.specular.g = colours.specular.b = 0;
        if (IsSmallTexture(texture)) {
            flags |= flag::kBaseTransform;
            baseTransform = PointSampledIdentity();
        }
    }
}

void Material_::SetReflectionMap(Texture_* texture, bool setUp, bool keepColour) {
    Texture_* old = reflectionMap;
    reflectionMap = AddRefTexture(texture);
    ReleaseTexture(old);
    if (texture == nullptr || !setUp) {
        return;
    }
    if (!keepColour) {
        WhiteDiffuse(colours);
        BlackSpecularAsAmbient(colours);
    }
    SetReflectionTransformForEnvironment();
}

void Material_::SetBumpMap(Texture_* texture) {
    Texture_* old = bumpMap;
    bumpMap = AddRefTexture(texture);
    ReleaseTexture(old);
}

void Material_::SetBumpSource(Texture_* texture) {
    Texture_* old = bumpMap;
    bumpMap = nullptr;
    ReleaseTexture(old);
    if (texture != nullptr) {
        CreateBumpMapTexture(texture, gfx::Format::V8U8, &bumpMap);
    }
}

Texture_* Material_::GetBumpSource() const {
    return bumpMap != nullptr ? bumpMap->bumpSource : nullptr;
}

bool Material_::IsSameAs(const Material_& other, bool strict) const {
    if (this == &other) {
        return true;
    }
    if (flags != other.flags) {
        return false;
    }
    const MaterialColours& a = colours;
    const MaterialColours& b = other.colours;
    if (!(a.diffuse == b.diffuse) || !RgbEqual(a.ambient, b.ambient) ||
        !RgbEqual(a.specular, b.specular) || !RgbEqual(a.emissive, b.emissive) ||
        a.power != b.power) {
        return false;
    }
    if (model != nullptr) {
        return false;  // a material with a model is never the same as another
    }
    // A texture never equals its absence, nor do two different nameless textures.
    const auto sameTexture = [](const Texture_* x, const Texture_* y) {
        if (x == y) {
            return true;
        }
        if (x == nullptr || y == nullptr) {
            return false;
        }
        const std::string nameX = SourceNameOf(x);
        return !nameX.empty() && base::AsciiEqualNoCase(nameX, SourceNameOf(y));
    };
    if (baseTexture != nullptr || other.baseTexture != nullptr) {
        const bool different = baseTexture != other.baseTexture;
        if (different && !sameTexture(baseTexture, other.baseTexture)) {
            return false;
        }
        if ((different || strict) && (flags & flag::kBaseTransform) &&
            !BlocksEqual(baseTransform, other.baseTransform)) {
            return false;
        }
    }
    if (bumpMap != nullptr || other.bumpMap != nullptr) {
        if (bumpStrength != other.bumpStrength) {
            return false;
        }
        if (bumpMap != other.bumpMap &&
            ((flags & flag::kLayered) || !(flags & flag::kBumpFromBase))) {
            // A bump map made from an image is named by that image.
            const auto named = [](const Texture_* t) {
                return t != nullptr && t->loadedData() == nullptr && t->bumpSource != nullptr
                           ? t->bumpSource
                           : t;
            };
            if (!sameTexture(named(bumpMap), named(other.bumpMap))) {
                return false;
            }
        }
        if ((flags & flag::kBumpTransform) && !BlocksEqual(bumpTransform, other.bumpTransform)) {
            return false;
        }
    }
    if (reflectionMap != nullptr || other.reflectionMap != nullptr) {
        if (!(flags & flag::kLayered) && reflectionStrength != other.reflectionStrength) {
            return false;
        }
        if (!sameTexture(reflectionMap, other.reflectionMap)) {
            return false;
        }
        if ((flags & flag::kReflectionTransform) &&
            !BlocksEqual(reflectionTransform, other.reflectionTransform)) {
            return false;
        }
    }
    if ((flags & flag::kTransparent) && transparency != other.transparency) {
        return false;
    }
    return true;
}

float ApplyAddressMode(float x, std::uint32_t mode, bool* outside) {
    switch (mode) {
        case kAddressWrap:
            return x - std::floor(x);
        case kAddressMirror: {
            const float r = 2.0f * (x / 2.0f - std::floor(x / 2.0f));
            return r <= 1.0f ? r : 2.0f - r;
        }
        case kAddressClamp:
            return x < 0 ? 0 : (x < 1 ? x : 1);
        case kAddressBorder:
            if (x < 0 || x >= 1) {
                *outside = true;
            }
            return x;
        case kAddressMirrorOnce:
            return x >= -1 && x < 1 ? std::fabs(x) : 1;
        default:
            return 0;
    }
}

bool Material_::HitTestTexel(float f, float g, math::Vec2 t0, math::Vec2 t1, math::Vec2 t2) const {
    if (baseTexture == nullptr || !(flags & flag::kAlphaTest)) {
        return false;
    }
    Texture_* texture = baseTexture;
    std::shared_ptr<gfx::Texture> device = texture->DeviceTexture();
    if (device == nullptr) {
        return false;
    }
    const gfx::Format format = device->GetFormat();
    if (format != gfx::Format::A8R8G8B8 && format != gfx::Format::X8R8G8B8) {
        return false;
    }
    math::Vec2 uv{t0.x + f * (t1.x - t0.x) + g * (t2.x - t0.x),
                  t0.y + f * (t1.y - t0.y) + g * (t2.y - t0.y)};
    std::uint32_t addressU = kAddressWrap;
    std::uint32_t addressV = kAddressWrap;
    std::uint32_t border = 0;
    if (baseTransform) {
        const math::Vec3 p = math::TransformCoord({uv.x, uv.y, 0}, baseTransform->matrix);
        uv = {p.x, p.y};
        addressU = baseTransform->addressU;
        addressV = baseTransform->addressV;
        border = baseTransform->borderColour;
    }
    bool outside = false;
    const float u = ApplyAddressMode(uv.x, addressU, &outside);
    const float v = ApplyAddressMode(uv.y, addressV, &outside);
    if (outside) {
        return (border >> 24) == kCutOutAlpha;
    }
    gfx::SurfaceDesc desc;
    device->GetLevelDesc(0, &desc);
    const auto texelIndex = [](float coordinate, std::uint32_t size) {
        const auto index = static_cast<std::int64_t>(coordinate * static_cast<float>(size));
        return static_cast<std::uint32_t>(
            std::clamp<std::int64_t>(index, 0, static_cast<std::int64_t>(size) - 1));
    };
    const std::uint32_t column = texelIndex(u, desc.width);
    const std::uint32_t row = texelIndex(v, desc.height);
    gfx::LockedRect locked;
    if (device->LockRect(0, &locked, nullptr, gfx::lock::kReadOnly) < 0) {
        return false;
    }
    const std::uint8_t alpha = static_cast<const std::uint8_t*>(
        locked.bits)[static_cast<std::ptrdiff_t>(row) * locked.pitch + column * 4 + 3];
    device->UnlockRect(0);
    return alpha == kCutOutAlpha;
}
