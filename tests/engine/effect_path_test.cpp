#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/geometry/object.h"
#include "engine/render/light.h"
#include "engine/render/scene_effect.h"
#include "geometry_fixtures.h"
#include "platform/gfx/device.h"
#include "platform/math/matrix.h"
#include "render_fixture.h"

namespace {

// An effect that keeps the last value of every parameter and the order of its draw calls.
class RecordingEffect : public SceneEffect {
  public:
    base::HResult SetTechnique(const std::string& name) override {
        calls.push_back("technique " + name);
        return base::kOk;
    }
    base::HResult ValidateTechnique(const std::string& name) override {
        ++validations;
        return name == rejected ? base::kFail : base::kOk;
    }
    void SetInt(const std::string& name, std::int32_t value) override { ints[name] = value; }
    void SetValue(const std::string& name, std::span<const std::uint8_t> bytes) override {
        values[name].assign(bytes.begin(), bytes.end());
    }
    void SetMatrix(const std::string& name, const math::Mat4& m) override { matrices[name] = m; }
    void SetMatrixTranspose(const std::string& name, const math::Mat4& m) override {
        transposed[name] = m;
    }
    void CommitChanges() override { ++commits; }
    void Begin(std::uint32_t* passes) override {
        calls.push_back("begin");
        *passes = passCount;
    }
    void BeginPass(std::uint32_t pass) override { calls.push_back("pass " + std::to_string(pass)); }
    void EndPass() override { calls.push_back("end pass"); }
    void End() override { calls.push_back("end"); }

    template <typename T>
    T ValueAs(const std::string& name) const {
        T out{};
        const auto& bytes = values.at(name);
        EXPECT_EQ(bytes.size(), sizeof out) << name;
        std::memcpy(&out, bytes.data(), std::min(bytes.size(), sizeof out));
        return out;
    }

    std::uint32_t passCount = 1;
    std::string rejected;
    int validations = 0;
    int commits = 0;
    std::vector<std::string> calls;
    std::map<std::string, std::int32_t> ints;
    std::map<std::string, std::vector<std::uint8_t>> values;
    std::map<std::string, math::Mat4> matrices;
    std::map<std::string, math::Mat4> transposed;
};

class OneEffect : public EffectHolder {
  public:
    explicit OneEffect(std::shared_ptr<RecordingEffect> effect) { data_.effect = effect; }
    EffectDeviceData* DeviceData(gfx::Device&) override { return &data_; }

  private:
    EffectDeviceData data_;
};

Light_* MakeLight(gfx::LightType type, float tag) {
    LightDesc desc = DefaultLightDesc();
    desc.light.type = type;
    desc.light.range = tag;
    desc.light.theta = desc.light.phi = 1.0f;
    Light_* light = nullptr;
    EXPECT_EQ(ZVCreateLight(&desc, &light), base::kOk);
    return light;
}

class EffectPath : public RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        effect = std::make_shared<RecordingEffect>();
        SetEngineEffectHolder(std::make_unique<OneEffect>(effect));
        GeometryArrays geometry;
        AddQuad(geometry, 0, 0, 0, nullptr);
        model = std::make_unique<ModelHolder>(std::move(geometry));
        ASSERT_EQ(ZVCreateObject(model->model, &object, nullptr), base::kOk);
        LookFrom({0, 0, 10});
    }
    void TearDown() override {
        SetEngineEffectHolder(nullptr);
        ZVReleaseObject(&object);
        model.reset();
        RenderTest::TearDown();
    }
    std::shared_ptr<RecordingEffect> effect;
    std::unique_ptr<ModelHolder> model;
    Object_* object = nullptr;
};

TEST_F(EffectPath, LightsAreUploadedByKindWithoutGapsAndTransformsByName) {
    // Lights handed over mixed: spot, directional, point, directional, spot, point, directional,
    // spot. The effect sees the three directional ones first, then the points, then the spots.
    std::vector<Light_*> lights;
    const gfx::LightType order[] = {gfx::LightType::Spot,        gfx::LightType::Directional,
                                    gfx::LightType::Point,       gfx::LightType::Directional,
                                    gfx::LightType::Spot,        gfx::LightType::Point,
                                    gfx::LightType::Directional, gfx::LightType::Spot};
    for (int i = 0; i < 8; ++i) {
        lights.push_back(MakeLight(order[i], static_cast<float>(i)));
    }
    params.lightSlotCount = 8;
    // A textured material: its base texture takes stage 0 and the chain ends at stage 1.
    Texture_* texture = nullptr;
    ASSERT_EQ(ZVCreateTextureFromLoaderData(0x00FFFFFF, &texture, nullptr), base::kOk);
    Material_* textured = nullptr;
    ASSERT_EQ(ZVCreateMaterialWithTextures(nullptr, texture, 0, 0, 0, 0, &textured), base::kOk);
    ZVSetObjectMaterial(object, textured);
    Render({object}, lights);
    EXPECT_EQ(effect->ints["iLightNum"], 8);
    EXPECT_EQ(effect->ints["iLightDirNum"], 3);
    EXPECT_EQ(effect->ints["iLightPointSpotIni"], 3);
    EXPECT_EQ(effect->ints["iLightPointNum"], 2);
    EXPECT_EQ(effect->ints["iLightPointSpotNum"], 5);
    // Each upload slot names its light by the range it was given.
    const float expectedRange[] = {1, 3, 6, 2, 5, 0, 4, 7};
    for (int j = 0; j < 8; ++j) {
        const auto attenuation =
            effect->ValueAs<std::array<float, 4>>("lights[" + std::to_string(j) + "].vAttenuation");
        EXPECT_EQ(attenuation[3], expectedRange[j]) << j;
    }
    EXPECT_EQ(effect->ValueAs<std::uint32_t>("lights[5].iType"), 2u);
    const auto spot = effect->ValueAs<std::array<float, 3>>("lights[5].vSpot");
    EXPECT_NEAR(spot[0], std::cos(0.5f), 1e-6f);

    gfx::Device& device = *CurrentRoot()->devices().mainGfxDevice();
    const math::Mat4 view = device.GetTransform(gfx::TransformState::View);
    const math::Mat4 projection = device.GetTransform(gfx::TransformState::Projection);
    EXPECT_EQ(effect->transposed["matWorld"], object->world());
    EXPECT_EQ(effect->transposed["matWorldViewProj"], object->world() * view * projection);
    EXPECT_GT(effect->commits, 0);
    EXPECT_EQ(effect->ints["UseBackFace"], 0);
    EXPECT_EQ(effect->ints["iTexTrafNum"], 1);
    EXPECT_EQ(effect->ints["textrafs[0].iSource"], 0);
    EXPECT_EQ(effect->values.count("Material"), 1u);
    ZVReleaseMaterial(&textured);
    ZVReleaseTexture(&texture);
    for (Light_*& light : lights) {
        ZVReleaseLight(&light);
    }
}

TEST_F(EffectPath, StagesReachTheEffectBySourceAndTransformKindAndLeaveTheDeviceToIt) {
    // A base texture reads set 0 through a two-component transform in one stage; a reflection
    // map reads the camera-space reflection vector through a three-component one, and a second
    // stage blends it with the surface.
    struct Case {
        std::uint8_t environment;
        std::int32_t stages;
        std::int32_t source;
        std::int32_t kind;
    };
    for (const Case& c : {Case{0, 1, 0, 1}, Case{1, 2, 2, 2}}) {
        Texture_* texture = nullptr;
        ASSERT_EQ(ZVCreateTextureFromLoaderData(0x00FFFFFF, &texture, nullptr), base::kOk);
        Material_* material = nullptr;
        ASSERT_EQ(ZVCreateMaterialWithTextures(nullptr, texture, 0, 0, 0, c.environment, &material),
                  base::kOk);
        ZVSetObjectMaterial(object, material);
        effect->ints.clear();
        const int commitsBefore = effect->commits;
        Render({object});
        EXPECT_EQ(effect->ints["iTexTrafNum"], c.stages) << int{c.environment};
        EXPECT_EQ(effect->ints["textrafs[0].iSource"], c.source) << int{c.environment};
        EXPECT_EQ(effect->ints["textrafs[0].iTrafType"], c.kind) << int{c.environment};
        EXPECT_GT(effect->commits, commitsBefore);
        // The shader applies the transform now: the stage keeps only the projected bit and
        // reads its own coordinate set.
        gfx::Device& device = *CurrentRoot()->devices().mainGfxDevice();
        EXPECT_EQ(device.GetTextureStageState(0, gfx::StageState::TextureTransformFlags), 0u);
        EXPECT_EQ(device.GetTextureStageState(0, gfx::StageState::TexCoordIndex), 0u);
        ZVReleaseMaterial(&material);
        ZVReleaseTexture(&texture);
    }
}

TEST_F(EffectPath, TheTechniqueFollowsLightingAndItsFirstVerdictStands) {
    effect->passCount = 2;
    params.headlight = 1;
    Render({object});
    ASSERT_FALSE(effect->calls.empty());
    EXPECT_EQ(effect->calls.front(), std::string("technique ") + kLitTechnique);
    // One part, drawn in each of the effect's passes.
    const std::vector<std::string> drawn(effect->calls.begin() + 1, effect->calls.end());
    EXPECT_EQ(drawn, (std::vector<std::string>{"begin", "pass 0", "end pass", "pass 1", "end pass",
                                               "end"}));
    // A rejected technique is not set again, whichever name is asked for next.
    SetEngineEffectHolder(std::make_unique<OneEffect>(effect));
    effect->rejected = kLitTechnique;
    effect->calls.clear();
    Render({object});
    Render({object});
    EXPECT_EQ(effect->validations, 2);
    EXPECT_EQ(effect->calls.front(), std::string("technique ") + kLitTechnique);
    EXPECT_EQ(std::count(effect->calls.begin(), effect->calls.end(),
                         std::string("technique ") + kLitTechnique),
              1);
}

TEST_F(EffectPath, WithoutAHolderOnlyTheWorldTransformIsSet) {
    SetEngineEffectHolder(nullptr);
    const math::Mat4 placement = math::Translation({0.25f, 0, 0});
    ZVSetObjectTransform(object, &placement);
    params.headlight = 1;
    const image::Bitmap shown = Render({object});
    EXPECT_TRUE(effect->calls.empty());
    EXPECT_TRUE(effect->ints.empty());
    EXPECT_EQ(CurrentRoot()->devices().mainGfxDevice()->GetTransform(gfx::TransformState::World),
              object->world());
    EXPECT_NE(PixelAt(shown, kWidth / 2, kHeight / 2), (Rgb{58, 110, 165}));
}

}  // namespace
