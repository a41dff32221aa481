#include "engine/resources/material_setup.h"

#include <algorithm>
#include <span>

#include "engine/core/engine_root.h"
#include "engine/render/scene_effect.h"
#include "engine/resources/colour_words.h"
#include "engine/resources/material.h"
#include "engine/resources/tex_effects.h"
#include "engine/resources/tex_stage_transform.h"
#include "engine/resources/texture.h"
#include "platform/gfx/device.h"

namespace flag = material_flag;
using gfx::StageState;
using gfx::TextureArg;
using gfx::TextureOp;

namespace {

// Bits of a configuration key.
constexpr std::uint32_t kKeyBase = 0x1;
constexpr std::uint32_t kKeyReflection = 0x2;
constexpr std::uint32_t kKeyBump = 0x4;
constexpr std::uint32_t kKeyVariant = 0x8;  // additive reflection; layered: the layer multiplies
constexpr std::uint32_t kKeyLight = 0x10;
constexpr std::uint32_t kKeyRecord = 0x20;
constexpr std::uint32_t kKeyLayered = 0x40;

enum class Tex : std::uint8_t { None, Base, Reflection, Bump, Layer, Light };
enum class Coords : std::uint8_t {
    Keep,
    Set0,
    Set1,            // the second set, clamped
    Base,            // Tb: camera-space position for a projected base transform, else set 0
    Reflection,      // camera-space reflection vector, three components
    ReflectionKeep,  // the same, keeping the transform's flags
    Overlay,         // Tb, or the reflection vector with flag bit 19
};
enum class Xform : std::uint8_t {
    None,
    Base,
    BaseHereAndThreeOn,  // one call for this stage and the one three further
    Bump,
    BumpHereAndNext,
    BumpStage,      // the bump transform, or the base transform with the bump made from it
    BumpStageOnly,  // the bump transform alone
    Reflection,
    Identity,
};

struct Op {
    TextureOp op = static_cast<TextureOp>(0);  // 0: not set
    TextureArg arg1 = TextureArg::Current;
    TextureArg arg2 = TextureArg::Current;
    TextureArg arg0 = TextureArg::Current;  // MULTIPLYADD only
};
constexpr Op Modulate(TextureArg a, TextureArg b) {
    return {TextureOp::Modulate, a, b};
}
constexpr Op Select1(TextureArg a) {
    return {TextureOp::SelectArg1, a};
}
constexpr Op BlendFactor(TextureArg a, TextureArg b) {
    return {TextureOp::BlendFactorAlpha, a, b};
}
constexpr Op BlendTexture(TextureArg a, TextureArg b) {
    return {TextureOp::BlendTextureAlpha, a, b};
}
constexpr Op BlendCurrent(TextureArg a, TextureArg b) {
    return {TextureOp::BlendCurrentAlpha, a, b};
}
// arg1 x arg2 + arg0
constexpr Op MultiplyAdd(TextureArg a0, TextureArg a1, TextureArg a2) {
    return {TextureOp::MultiplyAdd, a1, a2, a0};
}
constexpr Op kBumpEnvMap{TextureOp::BumpEnvMap, TextureArg::Texture, TextureArg::Current};

// How a row sets its alpha.
enum class AlphaKind : std::uint8_t {
    None,
    Op,
    // ALPHAARG1 = the argument, then with a render record MODULATE with TEMP, else SELECTARG1.
    End,
    // The base colour operation of configuration 0x01.
    BaseColour,
};

// When a row is part of the configuration.
enum When : std::uint8_t {
    kAlways = 0,
    kIfLight = 1,
    kIfNoLight = 2,
    kIfRecord = 4,
    kIfNoRecord = 8,
    kIfFillPass = 16,
    kIfReflection = 32,
};

struct Row {
    std::uint8_t when = kAlways;
    Tex tex = Tex::None;
    Coords coords = Coords::Keep;
    Xform xform = Xform::None;
    Op colour;   // the additive variant's, or the only one
    Op blended;  // the blended variant's, on the reflection blend stage
    AlphaKind alphaKind = AlphaKind::None;
    Op alpha;                 // for AlphaKind::Op; arg1 for AlphaKind::End
    bool baseColour = false;  // the colour operation is the base colour operation
};

constexpr TextureArg T = TextureArg::Texture;
constexpr TextureArg C = TextureArg::Current;
constexpr TextureArg D = TextureArg::Diffuse;
constexpr TextureArg F = TextureArg::TFactor;
constexpr TextureArg M = TextureArg::Temp;

constexpr Row BumpRow{kAlways, Tex::Bump, Coords::Set0, Xform::BumpStage, kBumpEnvMap};
constexpr Row LightModulate(std::uint8_t when, Op alpha) {
    return {when,           Tex::Light, Coords::Set1,  Xform::Identity,
            Modulate(C, T), {},         AlphaKind::Op, alpha};
}
constexpr Row EndAlpha(Row row, TextureArg arg) {
    row.alphaKind = AlphaKind::End;
    row.alpha = {TextureOp::SelectArg1, arg};
    return row;
}
constexpr Row WithAlpha(Row row, Op alpha) {
    row.alphaKind = AlphaKind::Op;
    row.alpha = alpha;
    return row;
}

// Configurations 0x17 and 0x07.
constexpr Row kBaseReflectionBump[] = {
    BumpRow,
    {kAlways, Tex::Reflection, Coords::Reflection, Xform::Reflection, Select1(T)},
    EndAlpha(
        {kAlways, Tex::Base, Coords::Base, Xform::Base, MultiplyAdd(T, F, C), BlendFactor(T, C)},
        T),
    LightModulate(kIfLight, Modulate(D, C)),
    WithAlpha({kIfNoLight, Tex::None, Coords::Keep, Xform::None, Modulate(C, D)}, Modulate(C, D)),
};
// Configurations 0x13 and 0x03.
constexpr Row kBaseReflection[] = {
    {kAlways, Tex::Reflection, Coords::ReflectionKeep, Xform::Reflection, Select1(T)},
    EndAlpha(
        {kAlways, Tex::Base, Coords::Base, Xform::Base, MultiplyAdd(T, F, C), BlendFactor(T, C)},
        T),
    LightModulate(kIfLight, Modulate(C, D)),
    WithAlpha({kIfNoLight, Tex::None, Coords::Keep, Xform::None, Modulate(C, D)}, Modulate(C, D)),
};
// Configurations 0x15 and 0x05.
constexpr Row kBaseBump[] = {
    BumpRow,
    EndAlpha({kIfLight, Tex::Base, Coords::Base, Xform::Base, Select1(T)}, T),
    LightModulate(kIfLight, Modulate(C, D)),
    WithAlpha({kIfNoLight, Tex::Base, Coords::Base, Xform::Base, Modulate(T, D)}, Modulate(T, D)),
    WithAlpha({kIfNoLight | kIfRecord, Tex::None, Coords::Keep, Xform::None, Select1(C)},
              Modulate(C, M)),
};
// Configuration 0x11.
constexpr Row kBaseLight[] = {
    WithAlpha({kAlways, Tex::Base, Coords::Base, Xform::Base, Select1(T)}, Modulate(T, D)),
    EndAlpha({kAlways, Tex::Light, Coords::Set1, Xform::Identity, Modulate(C, T)}, C),
    WithAlpha({kIfFillPass, Tex::None, Coords::Keep, Xform::None, BlendFactor(C, D)}, Select1(C)),
};
// Configuration 0x01.
constexpr Row kBase[] = {
    {kAlways, Tex::Base, Coords::Base, Xform::Base, {}, {}, AlphaKind::Op, Modulate(T, D), true},
    WithAlpha({kIfRecord, Tex::None, Coords::Keep, Xform::None, Select1(C)}, Modulate(C, M)),
};
// Configurations 0x16 and 0x06.
constexpr Row kReflectionBump[] = {
    {kAlways, Tex::Bump, Coords::Set0, Xform::BumpStageOnly, kBumpEnvMap},
    {kIfLight, Tex::Reflection, Coords::Reflection, Xform::Reflection, Select1(T)},
    {kIfLight, Tex::Light, Coords::Set1, Xform::Identity, Modulate(T, C)},
    EndAlpha({kIfLight, Tex::Light, Coords::Set1, Xform::Identity, MultiplyAdd(T, F, C),
              BlendFactor(C, T)},
             D),
    {kIfNoLight, Tex::Reflection, Coords::Reflection, Xform::Reflection, Modulate(D, T)},
    EndAlpha(
        {kIfNoLight, Tex::None, Coords::Keep, Xform::None, MultiplyAdd(D, F, C), BlendFactor(C, D)},
        D),
};
// Configurations 0x12 and 0x02.
constexpr Row kReflection[] = {
    {kIfLight, Tex::Reflection, Coords::Reflection, Xform::Reflection, Select1(T)},
    {kIfLight, Tex::Light, Coords::Set1, Xform::Identity, Modulate(C, T)},
    EndAlpha({kIfLight, Tex::Light, Coords::Set1, Xform::Identity, MultiplyAdd(T, F, C),
              BlendFactor(C, T)},
             D),
    {kIfNoLight, Tex::Reflection, Coords::Reflection, Xform::Reflection, Modulate(D, T)},
    EndAlpha(
        {kIfNoLight, Tex::None, Coords::Keep, Xform::None, MultiplyAdd(D, F, C), BlendFactor(C, D)},
        D),
};
// Configuration 0x10.
constexpr Row kLight[] = {
    WithAlpha({kIfNoRecord, Tex::Light, Coords::Set1, Xform::Identity, Select1(T)}, Select1(D)),
    WithAlpha({kIfRecord, Tex::Light, Coords::Set1, Xform::Identity, Modulate(T, D)},
              Modulate(D, M)),
};
// Layered configurations whose layer multiplies the base (flag bit 18).
constexpr Row kLayerMultiplies[] = {
    {kAlways, Tex::Layer, Coords::Base, Xform::Bump, BlendFactor(T, F)},
    EndAlpha({kAlways, Tex::Base, Coords::Base, Xform::Base, Modulate(T, C)}, T),
    LightModulate(kIfLight, Modulate(D, C)),
    WithAlpha({kIfNoLight, Tex::None, Coords::Set0, Xform::None, Modulate(D, C)}, Modulate(D, C)),
    WithAlpha(
        {kIfReflection, Tex::Reflection, Coords::Overlay, Xform::Reflection, BlendTexture(T, C)},
        Select1(C)),
};
// Layered configurations whose layer is painted over the base by its alpha.
constexpr Row kLayerPainted[] = {
    {kIfLight, Tex::Base, Coords::Base, Xform::BaseHereAndThreeOn, Select1(T)},
    {kIfNoLight, Tex::Base, Coords::Base, Xform::BaseHereAndThreeOn, Modulate(T, D)},
    WithAlpha({kAlways, Tex::Layer, Coords::Base, Xform::BumpHereAndNext, Select1(C)},
              Modulate(T, F)),
    EndAlpha({kAlways, Tex::Layer, Coords::Base, Xform::None, BlendCurrent(T, C)}, D),
    WithAlpha({kAlways, Tex::Base, Coords::Base, Xform::None, Select1(C)}, Modulate(C, T)),
    WithAlpha({kIfLight, Tex::Light, Coords::Set1, Xform::Identity, Modulate(T, C)}, Select1(C)),
    WithAlpha(
        {kIfReflection, Tex::Reflection, Coords::Overlay, Xform::Reflection, BlendTexture(T, C)},
        Select1(C)),
};

enum class Condition : std::uint8_t { None, Layered, NotLayered, NoBump, LayeredNoReflection };

struct Configuration {
    std::uint32_t key;  // without the variant and record bits
    Condition condition;
    std::span<const Row> rows;
    bool reflectionVariants;             // additive and blended variants, with the reduced check
    std::array<std::int8_t, 4> indices;  // first base, second base, first light, second light
};

constexpr std::uint32_t kBRBL = kKeyBase | kKeyReflection | kKeyBump | kKeyLight;
constexpr Configuration kChain[] = {
    {kBRBL | kKeyLayered, Condition::Layered, {}, false, {-1, -1, -1, -1}},
    {kBRBL, Condition::NotLayered, kBaseReflectionBump, true, {-1, -1, 3, -1}},
    {kKeyBase | kKeyReflection | kKeyLight,
     Condition::NoBump,
     kBaseReflection,
     true,
     {1, -1, 2, -1}},
    {kKeyBase | kKeyBump | kKeyLight | kKeyLayered,
     Condition::LayeredNoReflection,
     {},
     false,
     {-1, -1, -1, -1}},
    {kKeyBase | kKeyBump | kKeyLight, Condition::None, kBaseBump, false, {-1, -1, 2, -1}},
    {kKeyBase | kKeyLight, Condition::None, kBaseLight, false, {0, -1, 1, -1}},
    {kKeyReflection | kKeyBump | kKeyLight, Condition::None, kReflectionBump, true, {-1, -1, 2, 3}},
    {kKeyReflection | kKeyLight, Condition::None, kReflection, true, {-1, -1, 1, 2}},
    {kKeyLight, Condition::None, kLight, false, {-1, -1, 0, -1}},
    {kKeyBase | kKeyReflection | kKeyBump | kKeyLayered,
     Condition::Layered,
     {},
     false,
     {-1, -1, -1, -1}},
    {kKeyBase | kKeyReflection | kKeyBump,
     Condition::NotLayered,
     kBaseReflectionBump,
     true,
     {-1, -1, -1, -1}},
    {kKeyBase | kKeyReflection, Condition::NoBump, kBaseReflection, true, {1, -1, -1, -1}},
    {kKeyBase | kKeyBump | kKeyLayered,
     Condition::LayeredNoReflection,
     {},
     false,
     {-1, -1, -1, -1}},
    {kKeyBase | kKeyBump, Condition::None, kBaseBump, false, {-1, -1, -1, -1}},
    {kKeyBase, Condition::None, kBase, false, {0, -1, -1, -1}},
    {kKeyReflection | kKeyBump, Condition::None, kReflectionBump, true, {-1, -1, -1, -1}},
    {kKeyReflection, Condition::None, kReflection, true, {-1, -1, -1, -1}},
};

// The textures taking part, on the context's device.
struct Present {
    std::shared_ptr<gfx::Texture> base, reflection, bump, light;
    bool record = false;
    bool additive = false;

    std::uint32_t Key(bool layered, bool multiplies) const {
        std::uint32_t key = 0;
        key |= base ? kKeyBase : 0;
        key |= reflection ? kKeyReflection : 0;
        key |= bump ? kKeyBump : 0;
        key |= light ? kKeyLight : 0;
        key |= record ? kKeyRecord : 0;
        key |= layered ? kKeyLayered : 0;
        key |= (layered ? multiplies : additive) ? kKeyVariant : 0;
        return key;
    }
};

std::shared_ptr<gfx::Texture> OnDevice(Texture_* texture, gfx::Device* device) {
    return texture != nullptr ? texture->DeviceTexture(device) : nullptr;
}

// The alternative of a texture that the frame's variant key chooses, or the texture itself.
Texture_* ChooseAlternative(Texture_* texture, const SetupDrawContext& draw) {
    if (texture == nullptr || texture->alternatives.empty()) {
        return texture;
    }
    const std::uint32_t key = draw.variantKey;
    for (const auto& [alternative, value] : texture->alternatives) {
        if (static_cast<std::uint32_t>(value) == key) {
            return alternative;
        }
    }
    for (std::uint32_t mask : draw.variantMasks) {
        for (const auto& [alternative, value] : texture->alternatives) {
            if ((static_cast<std::uint32_t>(value) & mask) == (key & mask)) {
                return alternative;
            }
        }
    }
    return texture;
}

void ApplyObjectTint(MaterialColours& c, const SetupObject* object) {
    if (object == nullptr) {
        return;
    }
    if (object->tint) {
        c.diffuse.r = 0.5f * c.diffuse.r + 0.5f * object->tintColour.r;
        c.diffuse.g = 0.5f * c.diffuse.g + 0.5f * object->tintColour.g;
        c.diffuse.b = 0.5f * c.diffuse.b + 0.5f * object->tintColour.b;
        c.diffuse.a = std::max(c.diffuse.a, 0.7f);
        c.ambient = c.specular = c.emissive = {};
    }
    if (object->alphaOverride) {
        c.diffuse.a *= object->alphaFactor;
    }
}

gfx::Material ToDevice(const MaterialColours& c) {
    const auto value = [](const ColourF& f) { return gfx::ColorValue{f.r, f.g, f.b, f.a}; };
    return {value(c.diffuse), value(c.ambient), value(c.specular), value(c.emissive), c.power};
}

class Setup {
  public:
    Setup(Material_& material, MaterialSetupContext& context, const SetupRenderRecord* record)
        : m_(material), ctx_(context), device_(*context.device), record_(record) {}

    int Run();

  private:
    bool ChainWalk();
    bool TryConfiguration(const Configuration& configuration, bool additive);
    bool EmitRows(const Configuration& configuration, std::span<const Row> rows, bool additive,
                  bool hasBase, std::uint32_t key, std::uint32_t* lastStage);
    void EmitRow(std::uint32_t stage, std::uint32_t rowIndex, const Row& row, bool additive);
    void SetOp(std::uint32_t stage, bool colour, const Op& op);
    void ApplyBlock(Xform xform, std::uint32_t stage);
    bool Validate(std::uint32_t key, std::uint32_t lastStage);
    bool Holds(const Configuration& configuration) const;
    std::span<const Row> LayeredRows() const {
        return multiplies_ ? std::span<const Row>(kLayerMultiplies)
                           : std::span<const Row>(kLayerPainted);
    }
    bool RowApplies(const Row& row) const;
    void ConfigurationNone();
    void Prune();
    void WriteIndices(const Configuration& configuration);

    Material_& m_;
    MaterialSetupContext& ctx_;
    gfx::Device& device_;
    const SetupRenderRecord* record_;
    Present present_;
    MaterialColours work_;
    TexTransformBlock* baseBlock_ = nullptr;
    std::uint32_t tb_ = 0;
    std::uint32_t s_ = 0;
    bool layered_ = false;
    bool multiplies_ = false;
    TextureOp baseColourOp_ = TextureOp::Modulate;
    std::uint32_t stageLimit_ = gfx::kMaxTextureStages;
    const CTexEffect* effect0_ = nullptr;
    bool configurationLight_ = false;  // the configuration being built draws the light buffer
};

int Setup::Run() {
    ctx_.stageIndices = {-1, -1, -1, -1};
    const std::int32_t mode = ctx_.passMode;
    if (mode == kPassIdentification || mode == kPassIdentificationOpaque) {
        device_.SetTextureStageState(0, StageState::TextureTransformFlags, gfx::ttff::kDisable);
        device_.SetRenderState(gfx::RenderState::TextureFactor, ctx_.identification);
        device_.SetSamplerState(0, gfx::SamplerState::AddressU, gfx::TextureAddress::Clamp);
        device_.SetSamplerState(0, gfx::SamplerState::AddressV, gfx::TextureAddress::Clamp);
        device_.SetTextureStageState(0, StageState::TexCoordIndex, 0u);
        device_.SetTextureStageState(0, StageState::ColorArg1, TextureArg::TFactor);
        device_.SetTextureStageState(0, StageState::AlphaArg1, TextureArg::TFactor);
        device_.SetTextureStageState(0, StageState::ColorOp, TextureOp::SelectArg1);
        device_.SetTextureStageState(0, StageState::AlphaOp, TextureOp::SelectArg1);
        device_.SetTextureStageState(1, StageState::ColorOp, TextureOp::Disable);
        return 1;
    }
    AllGlobals_* root = CurrentRoot();
    if (root != nullptr) {
        stageLimit_ = std::max<std::uint32_t>(root->devices().maxTextureBlendStages(), 1);
        if (!root->texEffects.empty()) {
            effect0_ = root->texEffects[0].get();
        }
    }
    work_ = m_.colours;
    baseBlock_ = ctx_.instance || !m_.baseTransform ? nullptr : &*m_.baseTransform;
    layered_ = (m_.flags & flag::kLayered) != 0;
    multiplies_ = (m_.flags & flag::kLayerMultiplies) != 0;

    Texture_* base = m_.baseTexture;
    Texture_* reflection = m_.reflectionMap;
    Texture_* bump = m_.bumpMap;
    if (ctx_.draw != nullptr && ctx_.draw->variantKey != 0) {
        base = ChooseAlternative(base, *ctx_.draw);
        reflection = ChooseAlternative(reflection, *ctx_.draw);
        bump = ChooseAlternative(bump, *ctx_.draw);
    }
    gfx::Device* device = &device_;
    const bool texturedMode = mode == kPassNormal || mode == kPassBaseOnly ||
                              mode == kPassWeighted || mode == kPassFlat ||
                              mode == kPassStencilWrite || mode == kPassReflections ||
                              mode == kPassFillColour;
    if (texturedMode) {
        const bool opaqueWeighted =
            mode == kPassWeighted && work_.diffuse.a == 1.0f && !(m_.flags & flag::kAlphaTest);
        if (!opaqueWeighted) {
            present_.base = OnDevice(base, device);
        }
        if (mode == kPassNormal || mode == kPassFlat || mode == kPassReflections ||
            mode == kPassFillColour) {
            present_.reflection = OnDevice(reflection, device);
            Texture_* layer = layered_ && bump != nullptr && bump->bumpSource != nullptr
                                  ? bump->bumpSource
                                  : bump;
            present_.bump = OnDevice(layer, device);
        }
        if (mode != kPassWeighted) {
            present_.light = OnDevice(ctx_.lightBuffer, device);
        }
    } else if (mode == kPassLightBufferOnly) {
        present_.light = OnDevice(ctx_.lightBuffer, device);
    }
    if (ctx_.draw != nullptr && ctx_.draw->averageColour && base != nullptr &&
        (mode == kPassAverageColour || mode == kPassFlatAverageColour)) {
        work_.diffuse = base->GetAverageColor();
    }
    if (layered_) {
        if (present_.reflection && !present_.bump) {
            present_.reflection.reset();
        }
        if (present_.bump && !present_.base) {
            present_.bump.reset();
        }
    }
    device_.SetRenderState(gfx::RenderState::ShadeMode,
                           mode == kPassFlat || mode == kPassFlatAverageColour
                               ? gfx::ShadeMode::Flat
                               : gfx::ShadeMode::Gouraud);
    if (ctx_.seeThrough && (m_.flags & flag::kTransparent)) {
        work_.diffuse.a = 1.0f - m_.transparency;
    }

    MaterialColours& drawn = m_.drawColours;
    if (mode == kPassWeighted) {
        drawn = MaterialColours{};
        const float w = ctx_.draw != nullptr ? ctx_.draw->weight : 1.0f;
        if (work_.diffuse.a != 1.0f) {
            drawn.ambient = work_.diffuse;
            drawn.diffuse.a = work_.diffuse.a * w;
        } else {
            drawn.diffuse.a = 1.0f;
        }
        if (ctx_.draw != nullptr) {
            drawn.ambient.r += 1.0f - w;
            drawn.ambient.g += 1.0f - w;
            drawn.ambient.b += 1.0f - w;
        }
    } else if (mode == kPassFillColour) {
        const gfx::Color fill = ctx_.draw != nullptr ? ctx_.draw->fillColour : 0;
        device_.SetRenderState(gfx::RenderState::TextureFactor, fill);
        const ColourF c = ColorToFloat4(fill);
        drawn = work_;
        for (ColourF* colour : {&drawn.diffuse, &drawn.ambient, &drawn.specular}) {
            colour->r = c.a * colour->r + (1.0f - c.a) * c.r;
            colour->g = c.a * colour->g + (1.0f - c.a) * c.g;
            colour->b = c.a * colour->b + (1.0f - c.a) * c.b;
        }
        ApplyObjectTint(drawn, ctx_.object);
        present_.bump.reset();
        present_.reflection.reset();
    } else if (!present_.light) {
        drawn = work_;
        ApplyObjectTint(drawn, ctx_.object);
    } else {
        drawn = work_;
        drawn.diffuse.r = drawn.diffuse.g = drawn.diffuse.b = 0;
        drawn.ambient.r = drawn.ambient.g = drawn.ambient.b = 0;
        if (record_ != nullptr && record_->material != nullptr &&
            record_->material->baseTexture == nullptr) {
            drawn = record_->material->colours;
        }
    }
    device_.SetMaterial(ToDevice(drawn));
    baseColourOp_ = mode == kPassFillColour ? TextureOp::BlendFactorAlpha : TextureOp::Modulate;
    device_.SetRenderState(gfx::RenderState::AlphaTestEnable,
                           (m_.flags & flag::kAlphaTest) ? 1u : 0u);
    const bool projectedBase = m_.baseTransform && m_.baseTransform->IsProjected();
    tb_ = projectedBase ? gfx::texcoord::kCameraSpacePosition : 0u;
    ctx_.complete = true;
    present_.additive = (m_.flags & flag::kAdditiveReflection) && present_.reflection;

    if (record_ != nullptr) {
        present_.record = true;
        device_.SetTexture(0, record_->mask);
        device_.SetTextureStageState(0, StageState::TextureTransformFlags, gfx::ttff::kCount2);
        math::Mat4 placement;
        placement.m[0][0] = record_->maskPlacement[0];
        placement.m[1][1] = record_->maskPlacement[1];
        placement.m[2][0] = placement.m[3][0] = record_->maskPlacement[2];
        placement.m[2][1] = placement.m[3][1] = record_->maskPlacement[3];
        device_.SetTransform(gfx::TextureTransform(0), placement);
        device_.SetRenderState(gfx::RenderState::AlphaBlendEnable, 1u);
        device_.SetRenderState(gfx::RenderState::SrcBlend, gfx::Blend::SrcAlpha);
        device_.SetRenderState(gfx::RenderState::DestBlend, gfx::Blend::InvSrcAlpha);
        device_.SetSamplerState(0, gfx::SamplerState::AddressU, gfx::TextureAddress::Border);
        device_.SetSamplerState(0, gfx::SamplerState::AddressV, gfx::TextureAddress::Border);
        device_.SetSamplerState(0, gfx::SamplerState::BorderColor, 0u);
        device_.SetSamplerState(0, gfx::SamplerState::MagFilter,
                                root != nullptr ? root->magFilter : AllGlobals_::kFilterLinear);
        device_.SetTextureStageState(0, StageState::AlphaArg1, TextureArg::Texture);
        device_.SetTextureStageState(0, StageState::AlphaOp, TextureOp::SelectArg1);
        device_.SetTextureStageState(0, StageState::ResultArg, TextureArg::Temp);
        device_.SetTextureStageState(0, StageState::ColorArg1, TextureArg::Diffuse);
        device_.SetTextureStageState(0, StageState::ColorOp, TextureOp::SelectArg1);
        s_ = 1;
    }
    device_.SetTextureStageState(s_, StageState::ResultArg, TextureArg::Current);
    Prune();
    if (!ChainWalk()) {
        ConfigurationNone();
    }
    return 1;
}

void Setup::Prune() {
    if (ctx_.states == nullptr) {
        return;
    }
    for (;;) {
        const std::uint32_t key = present_.Key(layered_, multiplies_);
        const DeviceStateRecord::Entry& entry = ctx_.states->entries[key];
        if (!entry.tried || entry.valid) {
            return;
        }
        ctx_.complete = false;
        if (present_.additive && !layered_) {
            present_.additive = false;
        } else if (present_.bump) {
            present_.bump.reset();
        } else if (present_.reflection) {
            present_.reflection.reset();
            present_.additive = false;
        } else if (present_.light) {
            present_.light.reset();
        } else if (present_.record) {
            present_.record = false;
            s_ = 0;
        } else if (present_.base) {
            present_.base.reset();
        } else {
            return;
        }
    }
}

bool Setup::Holds(const Configuration& configuration) const {
    const std::uint32_t need = configuration.key & ~kKeyLayered;
    const std::uint32_t have =
        present_.Key(false, false) & (kKeyBase | kKeyReflection | kKeyBump | kKeyLight);
    if ((need & have) != need) {
        return false;
    }
    switch (configuration.condition) {
        case Condition::Layered:
            return layered_;
        case Condition::NotLayered:
            return !layered_;
        case Condition::NoBump:
            return !present_.bump;
        case Condition::LayeredNoReflection:
            return layered_ && !present_.reflection;
        case Condition::None:
            return true;
    }
    return true;
}

bool Setup::RowApplies(const Row& row) const {
    const bool light = configurationLight_;
    if ((row.when & kIfLight) && !light) {
        return false;
    }
    if ((row.when & kIfNoLight) && light) {
        return false;
    }
    if ((row.when & kIfRecord) && !present_.record) {
        return false;
    }
    if ((row.when & kIfNoRecord) && present_.record) {
        return false;
    }
    if ((row.when & kIfFillPass) && ctx_.passMode != kPassFillColour) {
        return false;
    }
    if ((row.when & kIfReflection) && !present_.reflection) {
        return false;
    }
    return true;
}

bool Setup::ChainWalk() {
    for (const Configuration& configuration : kChain) {
        if (!Holds(configuration)) {
            continue;
        }
        if (configuration.reflectionVariants && present_.additive &&
            TryConfiguration(configuration, true)) {
            return true;
        }
        if (TryConfiguration(configuration, false)) {
            return true;
        }
    }
    return false;
}

bool Setup::TryConfiguration(const Configuration& configuration, bool additive) {
    std::uint32_t key = configuration.key | (present_.record ? kKeyRecord : 0);
    if (configuration.condition == Condition::Layered ||
        configuration.condition == Condition::LayeredNoReflection) {
        key |= multiplies_ ? kKeyVariant : 0;
    } else if (additive) {
        key |= kKeyVariant;
    }
    const std::span<const Row> rows =
        configuration.rows.empty() ? LayeredRows() : configuration.rows;
    configurationLight_ = (configuration.key & kKeyLight) != 0;
    std::uint32_t lastStage = s_;
    const bool hasBase = (configuration.key & kKeyBase) != 0;
    if (!EmitRows(configuration, rows, additive, hasBase, key, &lastStage)) {
        return false;
    }
    if (!Validate(key, lastStage)) {
        return false;
    }
    WriteIndices(configuration);
    return true;
}

bool Setup::EmitRows(const Configuration& configuration, std::span<const Row> rows, bool additive,
                     bool hasBase, std::uint32_t key, std::uint32_t* lastStage) {
    const float rs = m_.reflectionStrength;
    if (configuration.reflectionVariants) {
        if (additive) {
            const std::uint32_t v = ChannelByte(rs);
            device_.SetRenderState(gfx::RenderState::TextureFactor, v << 24 | v << 16 | v << 8 | v);
        } else {
            const float f = hasBase ? 1.0f - rs : rs;
            device_.SetRenderState(gfx::RenderState::TextureFactor, ChannelByte(f) << 24);
        }
    } else if (configuration.rows.empty()) {
        const std::uint32_t alpha = ChannelByte(m_.bumpStrength) << 24;
        device_.SetRenderState(gfx::RenderState::TextureFactor,
                               multiplies_ ? alpha | 0xFFFFFFu : alpha);
    }
    std::uint32_t stage = s_;
    for (std::uint32_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        if (!RowApplies(row)) {
            continue;
        }
        EmitRow(stage, stage - s_, row, additive);
        const bool blendStage = row.blended.op != static_cast<TextureOp>(0);
        if (blendStage && configuration.reflectionVariants && !additive) {
            DeviceStateRecord::Entry* entry =
                ctx_.states != nullptr ? &ctx_.states->entries[key] : nullptr;
            if (entry != nullptr && !entry->reducedTried) {
                entry->reducedTried = true;
                device_.SetTextureStageState(stage + 1, StageState::ColorOp, TextureOp::Disable);
                std::uint32_t passes = 0;
                ++ctx_.states->validations;
                entry->reducedValid = device_.ValidateDevice(&passes) == base::kOk;
            }
            const bool reducedValid = entry == nullptr || entry->reducedValid;
            const std::uint32_t factor = device_.GetRenderState(gfx::RenderState::TextureFactor);
            ctx_.complete = reducedValid || factor == 0xFF000000u;
            if (!reducedValid) {
                if (hasBase) {
                    SetOp(stage, true, {TextureOp::SelectArg1, row.blended.arg1});
                } else {
                    // The blend stage goes: the closing stage moves onto it.
                    device_.SetTextureStageState(stage, StageState::ColorOp, TextureOp::Disable);
                    *lastStage = stage - 1;
                    return true;
                }
            }
        }
        *lastStage = stage;
        ++stage;
    }
    device_.SetTextureStageState(stage, StageState::ColorOp, TextureOp::Disable);
    return true;
}

void Setup::SetOp(std::uint32_t stage, bool colour, const Op& op) {
    const StageState opState = colour ? StageState::ColorOp : StageState::AlphaOp;
    const StageState arg1 = colour ? StageState::ColorArg1 : StageState::AlphaArg1;
    const StageState arg2 = colour ? StageState::ColorArg2 : StageState::AlphaArg2;
    const StageState arg0 = colour ? StageState::ColorArg0 : StageState::AlphaArg0;
    device_.SetTextureStageState(stage, arg1, op.arg1);
    if (op.op != TextureOp::SelectArg1) {
        device_.SetTextureStageState(stage, arg2, op.arg2);
    }
    if (op.op == TextureOp::MultiplyAdd) {
        device_.SetTextureStageState(stage, arg0, op.arg0);
    }
    device_.SetTextureStageState(stage, opState, op.op);
}

void Setup::ApplyBlock(Xform xform, std::uint32_t stage) {
    if (effect0_ == nullptr) {
        return;
    }
    AllGlobals_* root = CurrentRoot();
    const auto effectFor = [&](const TexTransformBlock* block) -> const CTexEffect& {
        if (block != nullptr && block->animated && root != nullptr &&
            block->effectIndex < root->texEffects.size()) {
            return *root->texEffects[block->effectIndex];
        }
        return *effect0_;
    };
    const math::Mat4 projector =
        ctx_.object != nullptr ? ctx_.object->inversePlacement : math::Mat4::Identity();
    bool* animating = ctx_.draw != nullptr ? ctx_.draw->animationRunning : nullptr;
    const auto apply = [&](TexTransformBlock* block, bool pointSampling, std::uint32_t a,
                           std::uint32_t b) {
        ApplyTexTransformBlock(effectFor(block), pointSampling, projector, device_, m_.startTime,
                               block, animating, s_, a, b);
    };
    const std::uint32_t offset = stage - s_;
    TexTransformBlock* bumpBlock = m_.bumpTransform ? &*m_.bumpTransform : nullptr;
    TexTransformBlock* reflectionBlock =
        m_.reflectionTransform ? &*m_.reflectionTransform : nullptr;
    const bool alphaTest = (m_.flags & flag::kAlphaTest) != 0;
    switch (xform) {
        case Xform::Base:
            apply(baseBlock_, alphaTest, offset, offset);
            break;
        case Xform::BaseHereAndThreeOn:
            apply(baseBlock_, alphaTest, offset, offset + 3);
            break;
        case Xform::Bump:
        case Xform::BumpStageOnly:
            apply(bumpBlock, false, offset, offset);
            break;
        case Xform::BumpHereAndNext:
            apply(bumpBlock, false, offset, offset + 1);
            break;
        case Xform::BumpStage:
            if (m_.flags & flag::kBumpFromBase) {
                apply(baseBlock_, alphaTest, offset, offset + 1);
            } else {
                apply(bumpBlock, false, offset, offset);
            }
            break;
        case Xform::Reflection:
            apply(reflectionBlock, false, offset, offset);
            break;
        case Xform::Identity:
            device_.SetTransform(gfx::TextureTransform(stage), math::Mat4::Identity());
            device_.SetTextureStageState(stage, StageState::TextureTransformFlags,
                                         gfx::ttff::kCount2);
            break;
        case Xform::None:
            break;
    }
}

void Setup::EmitRow(std::uint32_t stage, std::uint32_t, const Row& row, bool additive) {
    switch (row.tex) {
        case Tex::Base:
            device_.SetTexture(stage, present_.base);
            break;
        case Tex::Reflection:
            device_.SetTexture(stage, present_.reflection);
            break;
        case Tex::Bump:
        case Tex::Layer:
            device_.SetTexture(stage, present_.bump);
            break;
        case Tex::Light:
            device_.SetTexture(stage, present_.light);
            break;
        case Tex::None:
            break;
    }
    ApplyBlock(row.xform, stage);
    const std::uint32_t reflectionCoords = gfx::texcoord::kCameraSpaceReflectionVector | stage;
    switch (row.coords) {
        case Coords::Set0:
            device_.SetTextureStageState(stage, StageState::TexCoordIndex, 0u);
            break;
        case Coords::Set1:
            device_.SetTextureStageState(stage, StageState::TexCoordIndex, 1u);
            device_.SetSamplerState(stage, gfx::SamplerState::AddressU, gfx::TextureAddress::Clamp);
            device_.SetSamplerState(stage, gfx::SamplerState::AddressV, gfx::TextureAddress::Clamp);
            break;
        case Coords::Base:
            device_.SetTextureStageState(stage, StageState::TexCoordIndex, tb_);
            break;
        case Coords::Reflection:
            device_.SetTextureStageState(stage, StageState::TexCoordIndex, reflectionCoords);
            device_.SetTextureStageState(stage, StageState::TextureTransformFlags,
                                         gfx::ttff::kCount3);
            break;
        case Coords::ReflectionKeep:
            device_.SetTextureStageState(stage, StageState::TexCoordIndex, reflectionCoords);
            break;
        case Coords::Overlay:
            if (m_.flags & flag::kOverlayByReflection) {
                device_.SetTextureStageState(stage, StageState::TexCoordIndex, reflectionCoords);
                device_.SetTextureStageState(stage, StageState::TextureTransformFlags,
                                             gfx::ttff::kCount3);
            } else {
                device_.SetTextureStageState(stage, StageState::TexCoordIndex, tb_);
            }
            break;
        case Coords::Keep:
            break;
    }
    if (row.colour.op == TextureOp::BumpEnvMap) {
        device_.SetTextureStageState(stage, StageState::TexCoordIndex, 0u);
        device_.SetTextureStageStateFloat(stage, StageState::BumpEnvMat00, m_.bumpStrength);
        device_.SetTextureStageStateFloat(stage, StageState::BumpEnvMat10, m_.bumpStrength);
    }
    Op colour = row.blended.op != static_cast<TextureOp>(0) && !additive ? row.blended : row.colour;
    if (row.baseColour) {
        const bool selectDiffuse = ctx_.passMode == kPassWeighted && work_.diffuse.a == 1.0f &&
                                   (m_.flags & flag::kAlphaTest);
        colour = {selectDiffuse ? TextureOp::SelectArg2 : baseColourOp_, TextureArg::Texture,
                  TextureArg::Diffuse};
    }
    SetOp(stage, true, colour);
    switch (row.alphaKind) {
        case AlphaKind::Op:
            SetOp(stage, false, row.alpha);
            break;
        case AlphaKind::End:
            device_.SetTextureStageState(stage, StageState::AlphaArg1, row.alpha.arg1);
            if (present_.record) {
                device_.SetTextureStageState(stage, StageState::AlphaArg2, TextureArg::Temp);
                device_.SetTextureStageState(stage, StageState::AlphaOp, TextureOp::Modulate);
            } else {
                device_.SetTextureStageState(stage, StageState::AlphaOp, TextureOp::SelectArg1);
            }
            break;
        case AlphaKind::BaseColour:
        case AlphaKind::None:
            break;
    }
}

bool Setup::Validate(std::uint32_t key, std::uint32_t lastStage) {
    if (ctx_.states == nullptr) {
        return true;
    }
    DeviceStateRecord::Entry& entry = ctx_.states->entries[key];
    if (!entry.tried) {
        entry.tried = true;
        std::uint32_t passes = 0;
        ++ctx_.states->validations;
        entry.valid = device_.ValidateDevice(&passes) == base::kOk && lastStage < stageLimit_;
        entry.result = 1;
    }
    if (!entry.valid) {
        ctx_.complete = false;
    }
    return entry.valid;
}

void Setup::WriteIndices(const Configuration& configuration) {
    const bool light = configurationLight_;
    for (std::size_t i = 0; i < 4; ++i) {
        const std::int8_t index = configuration.indices[i];
        if (index >= 0 && (i < 2 || light)) {
            ctx_.stageIndices[i] = static_cast<std::int32_t>(s_) + index;
        }
    }
    if (configuration.rows.empty()) {
        const bool multiply = multiplies_;
        ctx_.stageIndices[0] = static_cast<std::int32_t>(s_) + (multiply ? 1 : 0);
        if (!multiply) {
            ctx_.stageIndices[1] = static_cast<std::int32_t>(s_) + 3;
        }
        if (light) {
            ctx_.stageIndices[2] = static_cast<std::int32_t>(s_) + (multiply ? 2 : 4);
        }
    }
}

void Setup::ConfigurationNone() {
    const std::uint32_t key = present_.record ? kKeyRecord : 0;
    if (present_.record) {
        device_.SetTextureStageState(s_, StageState::TexCoordIndex, 0u);
        device_.SetTextureStageState(s_, StageState::TextureTransformFlags, gfx::ttff::kDisable);
        SetOp(s_, true, Select1(TextureArg::Diffuse));
        SetOp(s_, false, Modulate(TextureArg::Diffuse, TextureArg::Temp));
        device_.SetTextureStageState(s_ + 1, StageState::ColorOp, TextureOp::Disable);
    } else if (ctx_.passMode == kPassLightBufferOnly) {
        device_.SetTextureStageState(s_, StageState::TexCoordIndex, 0u);
        device_.SetTextureStageState(s_, StageState::TextureTransformFlags, gfx::ttff::kDisable);
        device_.SetRenderState(gfx::RenderState::TextureFactor, 0xFFFFFFFFu);
        SetOp(s_, true, Select1(TextureArg::TFactor));
        SetOp(s_, false, Select1(TextureArg::TFactor));
        device_.SetTextureStageState(s_ + 1, StageState::ColorOp, TextureOp::Disable);
    } else {
        device_.SetTextureStageState(s_, StageState::ColorOp, TextureOp::Disable);
    }
    // Drawable whatever the answer; a known rejection only says that something is missing.
    Validate(key, 0);
}

}  // namespace

int ApplyMaterialFixedFunction(Material_& material, MaterialSetupContext& context,
                               const SetupRenderRecord* record) {
    if (context.device == nullptr) {
        return 1;
    }
    Setup setup(material, context, record);
    const int passes = setup.Run();
    SetTexTrafParams(context);
    return passes;
}
