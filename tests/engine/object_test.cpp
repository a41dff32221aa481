#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "engine/geometry/material_template.h"
#include "engine/geometry/mirror_planes.h"
#include "engine/render/light.h"
#include "engine/render/light_buffer.h"
#include "engine/render/render_api.h"
#include "engine/resources/material.h"
#include "engine/resources/texture.h"
#include "engine/zv_api.h"
#include "geometry_fixtures.h"
#include "platform/math/matrix.h"

namespace {

using ObjectTest = EngineTest;

constexpr float kHalfTurn = 3.1415927f;

bool Near(const math::Mat4& a, const math::Mat4& b) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            if (std::fabs(a.m[i][j] - b.m[i][j]) > 1e-5f) {
                return false;
            }
        }
    }
    return true;
}

TEST_F(ObjectTest, PlacementIsKeptApartFromTheHalfTurnOfARotatedModel) {
    GeometryArrays geometry;
    AddQuad(geometry, 0, 0, 0, nullptr);
    ModelBuildOptions options;
    options.rotate = true;
    ModelHolder held(std::move(geometry), std::move(options));
    const math::Mat4 placement = math::Translation({1, 2, 3});
    Object_* object = nullptr;
    ASSERT_EQ(ZVCreateObject(held.model, &object, &placement), base::kOk);
    EXPECT_TRUE(Near(object->world(), math::RotationZ(kHalfTurn) * placement));
    math::Mat4 back;
    ASSERT_EQ(ZVGetObjectTransform(object, &back), base::kOk);
    EXPECT_TRUE(Near(back, placement));
    math::Vec3 low, high;
    ASSERT_EQ(ZVGetObjectBoundingBox(object, &low, &high), base::kOk);
    EXPECT_NEAR(low.x, 0, 1e-5);
    EXPECT_NEAR(high.y, 3, 1e-5);

    // Without a placement: the half-turn alone, with its own inverse.
    object->SetTransform(nullptr, false);
    EXPECT_TRUE(Near(object->world(), math::RotationZ(kHalfTurn)));
    EXPECT_TRUE(Near(object->inverseWorld(), math::RotationZ(-kHalfTurn)));
    EXPECT_NEAR(object->determinant(), 1.0f, 1e-6);
    // The raw form skips the turn.
    ASSERT_EQ(ZVSetObjectTransformRaw(object, &placement), base::kOk);
    EXPECT_EQ(object->world(), placement);
    ZVReleaseObject(&object);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(held.model->objectCount, 0u);
}

TEST_F(ObjectTest, PlacementsThatScaleBeyondTheLimitResetToIdentity) {
    GeometryArrays geometry;
    AddQuad(geometry, 0, 0, 0, nullptr);
    ModelHolder held(std::move(geometry));
    struct Case {
        float scale;
        bool kept;
    };
    for (const Case c : {Case{5000, true}, Case{20000, false}}) {
        const math::Mat4 placement = math::Scaling({c.scale, c.scale, c.scale});
        Object_ object(held.model, &placement, nullptr, false);
        EXPECT_EQ(object.world() == placement, c.kept) << c.scale;
        EXPECT_EQ(object.world() == math::Mat4{}, !c.kept) << c.scale;
    }
}

// A part's new material makes the baked light buffers and the captured impostor atlas stale:
// every way of changing a part's material drops them.
TEST_F(ObjectTest, ChangingAPartsMaterialDropsItsBakedAndCapturedPictures) {
    GeometryArrays geometry;
    AddQuad(geometry, 0, 0, 0, nullptr);
    ModelHolder held(std::move(geometry));
    Material_* glass = nullptr;
    ASSERT_EQ(ZVCreateMaterial(1, 1, 1, 0.5f, &glass), base::kOk);
    Object_* object = nullptr;
    ASSERT_EQ(ZVCreateObject(held.model, &object, nullptr), base::kOk);
    const std::function<void()> changes[] = {
        [&] { EXPECT_EQ(object->ApplyPartMaterial(glass, 0), base::kOk); },
        [&] { EXPECT_EQ(object->ApplyMaterialToPartList(glass, {0}), base::kOk); },
        [&] { object->SetPartMaterialDesc(object->EffectiveMaterial(0), glass); },
        [&] { EXPECT_EQ(ZVSetObjectMaterial(object, glass), base::kOk); },
    };
    for (std::size_t k = 0; k < std::size(changes); ++k) {
        SCOPED_TRACE(k);
        object->lightBufs.resize(held.model->PartCount());
        object->lightBufs[0] = std::make_unique<LightBuf>();
        ASSERT_EQ(ZVCreateTextureFromLoaderData(0x00FF00FF, &object->impostorAtlas, nullptr),
                  base::kOk);
        object->atlasKey = 0;
        changes[k]();
        EXPECT_TRUE(object->lightBufs.empty() || object->lightBufs[0] == nullptr);
        EXPECT_EQ(object->impostorAtlas, nullptr);
        EXPECT_EQ(object->atlasKey, 0xFFFFFFFFu);
    }
    ZVReleaseObject(&object);
    ZVReleaseMaterial(&glass);
}

TEST_F(ObjectTest, ClonesShareOverridesAndCloneAgainOnlyWhereTheyHaveNone) {
    Material_* red = nullptr;
    Material_* blue = nullptr;
    ASSERT_EQ(ZVCreateMaterial(1, 0, 0, 1, &red), base::kOk);
    ASSERT_EQ(ZVCreateMaterial(0, 0, 1, 1, &blue), base::kOk);
    blue->templateRules.emplace();
    blue->templateRules->fill(kRuleTake);
    GeometryArrays geometry;
    AddQuad(geometry, 0, 0, 0, red);
    AddQuad(geometry, 3, 0, 0, red);
    ModelHolder held(std::move(geometry));
    Object_* object = nullptr;
    ASSERT_EQ(ZVCreateObject(held.model, &object, nullptr), base::kOk);
    ASSERT_EQ(ZVSetObjectPartMaterial(object, 0, blue), base::kOk);
    Material_* own = object->overrides()[0];
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, blue);  // a private clone carrying the template
    EXPECT_EQ(own->colours.diffuse.b, 1.0f);
    EXPECT_EQ(ZVSetObjectPartMaterial(object, 2, blue), base::kFail);

    Object_* clone = nullptr;
    ASSERT_EQ(ZVCloneObject(&clone, object), base::kOk);
    EXPECT_EQ(clone->overrides()[0], own);
    EXPECT_EQ(clone->overrides()[1], nullptr);
    std::uint8_t isModels = 0;
    Material_* got = nullptr;
    ASSERT_EQ(ZVGetObjectPartMaterial(clone, 1, &got, &isModels), base::kOk);
    EXPECT_EQ(got, red);
    EXPECT_EQ(isModels, 1);
    ZVReleaseMaterial(&got);

    // ZVSetObjectMaterial gives every part a clone of its own.
    ASSERT_EQ(ZVSetObjectMaterial(clone, blue), base::kOk);
    EXPECT_NE(clone->overrides()[0], own);
    EXPECT_NE(clone->overrides()[0], clone->overrides()[1]);
    EXPECT_EQ(object->overrides()[0], own);

    ZVReleaseObject(&clone);
    ZVReleaseObject(&object);
    ZVReleaseMaterial(&red);
    ZVReleaseMaterial(&blue);
}

TEST_F(ObjectTest, ClonesHoldTheSourcesLightsAndSettingOneReleasesTheLightItReplaces) {
    GeometryArrays geometry;
    AddQuad(geometry, 0, 0, 0, nullptr);
    ModelBuildOptions options;
    options.lights.push_back({{0, 0, -1}, {0, 0, 2}, {0, 0}});
    options.lights.push_back({{0, 0, -1}, {1, 0, 2}, {0, 0}});
    ModelHolder held(std::move(geometry), std::move(options));
    LightDesc desc;
    ZVInitLightDesc(&desc);
    Light_* first = nullptr;
    Light_* second = nullptr;
    ASSERT_EQ(ZVCreateLight(&desc, &first), base::kOk);
    ASSERT_EQ(ZVCreateLight(&desc, &second), base::kOk);
    Object_* object = nullptr;
    ASSERT_EQ(ZVCreateObject(held.model, &object, nullptr), base::kOk);
    ASSERT_EQ(ZVSetObjectLight(object, 1, first), base::kOk);
    EXPECT_EQ(ZVSetObjectLight(object, 2, first), base::kFail);

    Object_* clone = nullptr;
    ASSERT_EQ(ZVCloneObject(&clone, object), base::kOk);
    ZVReleaseObject(&object);
    Light_* got = nullptr;
    ASSERT_EQ(ZVGetObjectLight(clone, 1, &got), base::kOk);
    EXPECT_EQ(got, first);
    ZVReleaseLight(&got);
    ASSERT_EQ(ZVGetObjectLight(clone, 0, &got), base::kOk);
    EXPECT_EQ(got, nullptr);

    // The clone's reference on the first light goes when the second takes its slot.
    ASSERT_EQ(ZVSetObjectLight(clone, 1, second), base::kOk);
    first->AddRef();
    EXPECT_EQ(first->Release(), 1u);
    ZVReleaseObject(&clone);
    second->AddRef();
    EXPECT_EQ(second->Release(), 1u);
    ZVReleaseLight(&first);
    ZVReleaseLight(&second);
}

TEST_F(ObjectTest, ReflectionAndShadowRecordsAreOnePerPartAndRestoreThePart) {
    GeometryArrays geometry;
    AddQuad(geometry, 0, 0, 0, nullptr);
    ModelHolder held(std::move(geometry));
    Object_* object = nullptr;
    ASSERT_EQ(ZVCreateObject(held.model, &object, nullptr), base::kOk);
    const math::Plane floor{0, 0, 1, 0};
    const math::Plane wall{1, 0, 0, 0};
    EXPECT_EQ(ZVAddObjectReflection(object, 7, 1, &floor), base::kOk);  // any part id
    EXPECT_EQ(ZVAddObjectReflection(object, 7, 2, &wall), base::kOk);
    ASSERT_EQ(object->reflections().size(), 1u);
    EXPECT_EQ(object->reflections()[0].value, 2u);
    const float shadow[4] = {0, 0, 1, 0};
    EXPECT_EQ(ZVAddObjectShadow(object, 1, 0, shadow, 1), base::kFail);  // part count is 1
    EXPECT_EQ(ZVAddObjectShadow(object, 0, 5, shadow, 1), base::kOk);
    EXPECT_EQ(ZVAddObjectReflectionAtFace(object, 0, 1), base::kOk);
    EXPECT_EQ(ZVAddObjectReflectionAtFace(object, 0, 2), base::kFail);

    PartRecord& part = held.model->parts()[0];
    part.kind = 0x5000;
    object->ApplyPartRecords(true);
    EXPECT_EQ(part.kind, kRecordCategory);
    EXPECT_TRUE(part.mirror);
    EXPECT_TRUE(part.shadowRecord);
    object->RestorePartRecords(true);
    EXPECT_EQ(part.kind, 0x5000u);
    EXPECT_FALSE(part.mirror);

    std::uint32_t count = 0;
    std::uint32_t* parts = nullptr;
    std::uint32_t* values = nullptr;
    std::uint8_t* flags = nullptr;
    ASSERT_EQ(ZVGetObjectShadows(object, &count, &parts, &values, &flags), base::kOk);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(values[0], 5u);
    EXPECT_EQ(flags[0], 1);
    ZVFreeShadowLists(&parts, &values, &flags);
    EXPECT_EQ(ZVRemoveObjectReflection(object, 7), base::kOk);
    EXPECT_EQ(ZVRemoveObjectReflection(object, 7), base::kFail);
    ZVReleaseObject(&object);
}

TEST_F(ObjectTest, PartPlanesAreFittedToTheLargestFace) {
    GeometryArrays geometry;
    AddQuad(geometry, 0, 0, 3, nullptr);
    // A box corner: two faces at right angles.
    geometry.positions.push_back({{0, 0, 0}, {}});
    geometry.positions.push_back({{4, 0, 0}, {}});
    geometry.positions.push_back({{0, 4, 0}, {}});
    geometry.positions.push_back({{0, 0, 1}, {}});
    geometry.indices.insert(geometry.indices.end(), {4, 6, 5, 4, 7, 6});
    PartRecord bent;
    bent.firstFace = 2;
    bent.faceCount = 2;
    geometry.parts.push_back(bent);
    ModelHolder held(std::move(geometry));
    FitMirrorPlane(*held.model, 0, 0x2000, true);
    FitMirrorPlane(*held.model, 1, 0, false);
    const PartRecord& flat = held.model->parts()[0];
    EXPECT_TRUE(flat.planar);
    EXPECT_TRUE(flat.mirror);
    EXPECT_EQ(flat.kind, 0x2000u);
    EXPECT_FLOAT_EQ(flat.partPlane.d / flat.partPlane.c, -3.0f);
    EXPECT_FALSE(held.model->parts()[1].planar);
    EXPECT_FLOAT_EQ(std::fabs(held.model->parts()[1].partPlane.c), 1.0f);

    // The plane through the corners of the face the fit chose, in their order.
    math::Plane plane;
    std::array<math::Vec3, 3> corners;
    ASSERT_TRUE(held.model->GetPartPlaneFromPoints(1, 0, false, &plane, &corners));
    EXPECT_EQ(corners[0], (math::Vec3{0, 0, 0}));
    EXPECT_EQ(corners[1], (math::Vec3{0, 4, 0}));
    EXPECT_EQ(corners[2], (math::Vec3{4, 0, 0}));
    EXPECT_FLOAT_EQ(plane.c, -1.0f);
    EXPECT_FLOAT_EQ(plane.d, 0.0f);
    EXPECT_FALSE(held.model->GetPartPlaneFromPoints(2, 0, false, &plane));

    PlaneSettings settings;
    settings.partPlane = {0, 2, 0, 1};
    settings.planar = 1;
    ASSERT_EQ(ZVSetModelPartMirror(held.model, 0, 7, &settings), base::kOk);
    EXPECT_EQ(flat.normal, (math::Vec3{0, 1, 0}));
    EXPECT_EQ(flat.tangent, (math::Vec3{-1, 0, 0}));
    EXPECT_FALSE(flat.mirror);
}

// A material with every group set, so that each rule shows.
struct TemplateFixture {
    Material_* target = nullptr;
    Material_* source = nullptr;
    Texture_* texture = nullptr;
    Texture_* map = nullptr;

    TemplateFixture() {
        ZVCreateMaterial(0.2f, 0.2f, 0.2f, 1, &target);
        ZVCreateMaterial(0.9f, 0.8f, 0.7f, 0.5f, &source);
        const std::uint32_t pixel = 0xFF808080;
        ZVCreateTextureFromPixels(&pixel, nullptr, 1, 1, nullptr, &texture, nullptr);
        ZVCreateTextureFromPixels(&pixel, nullptr, 1, 1, nullptr, &map, nullptr);
        source->colours.ambient = {0.1f, 0.2f, 0.3f, 1};
        source->colours.specular = {0.4f, 0.4f, 0.4f, 1};
        source->colours.emissive = {0.5f, 0, 0, 1};
        source->colours.power = 12;
        ZVSetMaterialTexture(source, kSlotBaseTexture, texture);
        ZVSetMaterialTexture(source, kSlotBumpMap, map);
        ZVSetMaterialTexture(source, kSlotReflectionMap, map);
        source->baseTransform = TexTransformBlock{};
        source->bumpTransform = TexTransformBlock{};
        source->reflectionTransform = TexTransformBlock{};
        source->reflectionStrength = 0.25f;
        source->bumpStrength = 0.75f;
        source->transparency = 0.6f;
        source->flags |= material_flag::kKeepColour | material_flag::kAlphaTest |
                         material_flag::kTwoSided | material_flag::kTransparent |
                         material_flag::kLayered | material_flag::kLayerMultiplies |
                         material_flag::kOverlayByReflection;
        source->templateRules.emplace();
        source->templateRules->fill(kRuleTake);
    }
    ~TemplateFixture() {
        ZVReleaseMaterial(&target);
        ZVReleaseMaterial(&source);
        ZVReleaseTexture(&texture);
        ZVReleaseTexture(&map);
    }
};

TEST_F(ObjectTest, EveryTemplateRuleCarriesItsGroup) {
    using Check = bool (*)(const Material_&, const Material_&);
    struct Rule {
        int index;
        Check carried;
    };
    const Rule rules[] = {
        {kRuleAmbient, [](const Material_& t,
                          const Material_& s) { return t.colours.ambient == s.colours.ambient; }},
        {kRuleOwnColour,
         [](const Material_& t, const Material_& s) { return t.ownColour.r == s.ownColour.r; }},
        {kRuleAlpha,
         [](const Material_& t, const Material_& s) { return t.ownColour.a == s.ownColour.a; }},
        {kRuleSpecular,
         [](const Material_& t, const Material_& s) {
             return t.colours.specular == s.colours.specular;
         }},
        {kRuleEmissive,
         [](const Material_& t, const Material_& s) {
             return t.colours.emissive == s.colours.emissive;
         }},
        {kRulePower,
         [](const Material_& t, const Material_& s) { return t.colours.power == s.colours.power; }},
        {kRuleBaseTexture,
         [](const Material_& t, const Material_& s) { return t.baseTexture == s.baseTexture; }},
        {kRuleBumpMap,
         [](const Material_& t, const Material_& s) { return t.bumpMap == s.bumpMap; }},
        {kRuleReflectionMap,
         [](const Material_& t, const Material_& s) { return t.reflectionMap == s.reflectionMap; }},
        {kRuleBaseTransform,
         [](const Material_& t, const Material_&) { return t.baseTransform.has_value(); }},
        {kRuleBumpTransform,
         [](const Material_& t, const Material_&) { return t.bumpTransform.has_value(); }},
        {kRuleReflectionTransform,
         [](const Material_& t, const Material_&) { return t.reflectionTransform.has_value(); }},
        {kRuleReflectionStrength,
         [](const Material_& t, const Material_& s) {
             return t.reflectionStrength == s.reflectionStrength;
         }},
        {kRuleBumpStrength,
         [](const Material_& t, const Material_& s) { return t.bumpStrength == s.bumpStrength; }},
        {kRuleKeepColour,
         [](const Material_& t, const Material_&) {
             return (t.flags & material_flag::kKeepColour) != 0;
         }},
        {kRuleAlphaTest,
         [](const Material_& t, const Material_&) {
             return (t.flags & material_flag::kAlphaTest) != 0;
         }},
        {kRuleTwoSided, [](const Material_& t,
                           const Material_&) { return (t.flags & material_flag::kTwoSided) != 0; }},
        {kRuleTransparency,
         [](const Material_& t, const Material_& s) {
             return t.transparency == s.transparency && (t.flags & material_flag::kTransparent);
         }},
        {kRuleLayered, [](const Material_& t,
                          const Material_&) { return (t.flags & material_flag::kLayered) != 0; }},
        {kRuleLayerMultiplies,
         [](const Material_& t, const Material_&) {
             return (t.flags & material_flag::kLayerMultiplies) != 0;
         }},
        {kRuleOverlay,
         [](const Material_& t, const Material_&) {
             return (t.flags & material_flag::kOverlayByReflection) != 0;
         }},
    };
    ASSERT_EQ(std::size(rules), kTemplateRuleCount);
    for (const Rule& rule : rules) {
        // With every rule at 0 the group is carried; with its rule at 9 alone it is not.
        for (int value : {0, 9}) {
            TemplateFixture f;
            (*f.source->templateRules)[static_cast<std::size_t>(rule.index)] = value;
            if (value == 9) {
                f.source->templateRules->fill(9);
            }
            Material_* slot = f.target->Clone();
            ApplyMaterialTemplate(slot, f.source);
            EXPECT_EQ(rule.carried(*slot, *f.source), value == 0) << "rule " << rule.index;
            LoadedPart_::Release(slot);
        }
    }
}

TEST_F(ObjectTest, TemplateRulesThatDependOnTheTarget) {
    TemplateFixture f;
    Texture_* own = nullptr;
    const std::uint32_t pixel = 0xFF00FF00;
    ZVCreateTextureFromPixels(&pixel, nullptr, 1, 1, nullptr, &own, nullptr);
    ZVSetMaterialTexture(f.target, kSlotBaseTexture, own);
    auto& rules = *f.source->templateRules;
    rules[kRuleBaseTexture] = kRuleTakeWhereTargetHasNone;
    rules[kRuleBumpMap] = kRuleMapsFollowEachOther;
    rules[kRuleReflectionMap] = kRuleMapsFollowEachOther;
    rules[kRuleLayered] = kRuleTake;
    rules[kRuleTransparency] = 9;
    f.source->flags &= ~material_flag::kTransparent;
    Material_* slot = f.target->Clone();
    ApplyMaterialTemplate(slot, f.source);
    EXPECT_EQ(slot->baseTexture, own);  // it had one
    EXPECT_EQ(slot->bumpMap, f.map);    // both maps follow each other
    EXPECT_EQ(slot->reflectionMap, f.map);
    EXPECT_NE(slot->flags & material_flag::kLayered, 0u);
    EXPECT_EQ(slot->flags & material_flag::kTransparent, 0u);
    // Under a base texture without kept colour the material draws white.
    slot->flags &= ~material_flag::kKeepColour;
    rules.fill(9);
    ApplyMaterialTemplate(slot, f.source);
    EXPECT_EQ(slot->colours.diffuse.r, 1.0f);
    LoadedPart_::Release(slot);
    // An empty slot takes the template; a template without rules replaces the target.
    Material_* empty = nullptr;
    ApplyMaterialTemplate(empty, f.source);
    EXPECT_EQ(empty, f.source);
    LoadedPart_::Release(empty);
    ZVReleaseTexture(&own);
}

TEST_F(ObjectTest, GrowthScalesAboutTheModelsLowestLevel) {
    ModelHolder held(Cube());
    Object_* object = nullptr;
    const math::Mat4 placement = math::Translation({10, 0, 0});
    ASSERT_EQ(ZVCreateObject(held.model, &object, &placement), base::kOk);
    held.model->growth = {true, 0, {0.5f, 0.5f, 0.5f}, 10, {1, 1, 1}};
    struct Case {
        float time;
        float scale;
    };
    for (const Case c : {Case{5, 0.75f}, Case{20, 1.0f}, Case{-1, 0.5f}}) {
        object->UpdateGrowthTransform(c.time);
        math::Vec3 low, high;
        object->UpdateBoundingBox();
        object->GetBoundingBox(&low, &high);
        EXPECT_FLOAT_EQ(low.z, -1.0f) << c.time;
        EXPECT_FLOAT_EQ(high.z - low.z, 2 * c.scale) << c.time;
        EXPECT_FLOAT_EQ((low.x + high.x) / 2, 10.0f) << c.time;
        math::Mat4 back;
        ZVGetObjectTransform(object, &back);
        EXPECT_TRUE(Near(back, placement));
    }
    ZVReleaseObject(&object);
}

// A clone stands where its source stands and reports the source's placement, so that reading
// it back and setting it leaves it there: for a model turned by half a turn, a grown one and
// one that is both.
TEST_F(ObjectTest, AClonesPlacementReadBackAndSetLeavesItWhereItWas) {
    const math::Mat4 placement = math::RotationZ(0.5f) * math::Translation({3, 1, 0});
    struct Case {
        bool rotated;
        bool grown;
    };
    for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << "rotated " << c.rotated << ", grown " << c.grown);
        ModelBuildOptions options;
        options.rotate = c.rotated;
        ModelHolder held(Cube(), std::move(options));
        if (c.grown) {
            held.model->growth = {true, 0, {0.5f, 0.5f, 0.5f}, 10, {1, 1, 1}};
        }
        Object_* source = nullptr;
        ASSERT_EQ(ZVCreateObject(held.model, &source, &placement), base::kOk);
        source->UpdateGrowthTransform(5);
        Object_* clone = nullptr;
        ASSERT_EQ(ZVCloneObject(&clone, source), base::kOk);
        EXPECT_TRUE(Near(clone->world(), source->world()));
        math::Mat4 back;
        ASSERT_EQ(ZVGetObjectTransform(clone, &back), base::kOk);
        EXPECT_TRUE(Near(back, placement));
        ASSERT_EQ(ZVSetObjectTransform(clone, &back), base::kOk);
        EXPECT_TRUE(Near(clone->world(), source->world()));
        ZVReleaseObject(&clone);
        ZVReleaseObject(&source);
    }
}

TEST_F(ObjectTest, UserGeometryIsCopiedAndGoesWithClones) {
    ModelHolder model(Cube());
    ASSERT_EQ(model.result, base::kOk);
    Object_* object = nullptr;
    ASSERT_EQ(ZVCreateObject(model.model, &object, nullptr), base::kOk);
    float points[] = {0, 0, 1, 0, 1, 1};
    std::uint32_t counts[] = {3};
    GeometryPart part;
    part.points = points;
    part.contourCount = 1;
    part.pointCounts = counts;
    const math::Mat4 matrix = math::Translation({1, 2, 3});
    object->SetUserData(&part, &matrix, 1);
    points[0] = 9;  // the object keeps its own copy
    ASSERT_NE(object->userParts(), nullptr);
    EXPECT_EQ(object->userParts()[0].points[0], 0.0f);
    Object_* clone = nullptr;
    ASSERT_EQ(ZVCloneObject(&clone, object), base::kOk);
    ASSERT_EQ(clone->userMatrices().size(), 1u);
    EXPECT_EQ(clone->userMatrices()[0].m[3][1], 2.0f);
    EXPECT_NE(clone->userParts(), object->userParts());
    object->SetUserData(nullptr, nullptr, 0);
    EXPECT_EQ(object->userParts(), nullptr);
    EXPECT_TRUE(object->userMatrices().empty());
    ZVReleaseObject(&clone);
    ZVReleaseObject(&object);
}

}  // namespace
