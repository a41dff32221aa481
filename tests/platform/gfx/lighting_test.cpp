// Per-vertex lighting, fog and shading modes against colours worked out by hand. The quad
// lies at depth 0.5 with identity transforms, facing the viewer (normal (0, 0, -1)); its
// corners (+-0.6, +-0.8) are all 1 from its centre, so a light on the axis through the centre
// lights every corner alike and the quad comes out in one colour.

#include <cmath>

#include "platform/gfx/device_fixture.h"

namespace gfx::testing {
namespace {

class LightingTest : public DeviceTest {
  protected:
    void SetUp() override {
        DeviceTest::SetUp();
        device().Clear({}, clear::kTarget | clear::kDepth, 0xFF000000, 1, 0);
        Material material;
        material.diffuse = {1, 1, 1, 1};
        material.ambient = {1, 1, 1, 1};
        material.specular = {0.4f, 0.4f, 0.4f, 1};
        material.power = 10;
        device().SetMaterial(material);
    }
    void DrawQuad() {
        device().Clear({}, clear::kTarget | clear::kDepth, 0xFF000000, 1, 0);
        DrawFan<LitVertex>({{-0.6f, 0.8f, 0.5f, 0, 0, -1},
                            {0.6f, 0.8f, 0.5f, 0, 0, -1},
                            {0.6f, -0.8f, 0.5f, 0, 0, -1},
                            {-0.6f, -0.8f, 0.5f, 0, 0, -1}},
                           kLitFvf);
    }
    Color Centre() { return Read().at(16, 16); }

    // A light 0.75 in front of the quad's centre: 1.25 from each corner, N.L = 0.6.
    static Light Near(LightType type) {
        Light light;
        light.type = type;
        light.position = {0, 0, -0.25f};
        light.direction = {0, 0, 1};
        light.range = 10;
        light.attenuation0 = 0.5f;  // attenuation 2
        light.falloff = 1;
        return light;
    }
};

TEST_F(LightingTest, EachLightType) {
    struct Case {
        const char* name;
        Light light;
        Color expected;
    };
    Light point = Near(LightType::Point);
    point.diffuse = {0.5f, 0.5f, 0.5f, 1};  // 0.5 x 0.6 x 2
    Light outOfRange = point;
    outOfRange.range = 1.2f;
    Light spot = Near(LightType::Spot);
    spot.diffuse = {1, 0.5f, 0, 1};  // x 0.6 x 2 x spot 0.5
    spot.theta = 2 * std::acos(0.7f);
    spot.phi = 2 * std::acos(0.5f);  // rho 0.6 lies halfway between the cones
    Light inner = spot;
    inner.theta = 2 * std::acos(0.55f);  // now inside the inner cone: full light
    inner.diffuse = {0.5f, 0.125f, 0, 1};
    Light directional;
    directional.type = LightType::Directional;
    directional.direction = {0, 0.8f, 0.6f};  // N.L = 0.6
    directional.diffuse = {1, 1, 0.5f, 1};
    directional.ambient = {0.2f, 0, 0, 1};
    const Case cases[] = {
        {"point", point, 0xFF999999},
        {"point out of range", outOfRange, 0xFF000000},
        {"spot between its cones", spot, 0xFF994D00},
        {"spot inside its inner cone", inner, 0xFF992600},
        {"directional with ambient", directional, 0xFFCC994D},
    };
    for (const Case& c : cases) {
        device().SetLight(3, c.light);
        device().LightEnable(3, true);
        DrawQuad();
        EXPECT_TRUE(NearColor(Centre(), c.expected)) << c.name;
    }
}

// Lights are given in world space: moving the camera and the world alike changes nothing.
TEST_F(LightingTest, LightsFollowTheViewIntoCameraSpace) {
    math::Mat4 view, world;
    view[3][2] = 1;    // the camera 1 further back
    world[3][2] = -1;  // the quad 1 nearer in the world
    device().SetTransform(TransformState::View, view);
    device().SetTransform(TransformState::World, world);
    Light point = Near(LightType::Point);
    point.position.z -= 1;
    point.diffuse = {0.5f, 0.5f, 0.5f, 1};
    device().SetLight(0, point);
    device().LightEnable(0, true);
    DrawQuad();
    EXPECT_TRUE(NearColor(Centre(), 0xFF999999));
}

TEST_F(LightingTest, SpecularAddsAfterTheStagesAndOnlyWhenEnabled) {
    Light light;
    light.type = LightType::Directional;
    light.direction = {0, 0, 1};
    light.specular = {1, 1, 1, 1};
    light.ambient = {0.2f, 0.2f, 0.2f, 1};
    device().SetLight(0, light);
    device().LightEnable(0, true);
    device().SetRenderState(RenderState::LocalViewer, false);
    DrawQuad();
    EXPECT_TRUE(NearColor(Centre(), 0xFF333333)) << "ambient only";
    // The half vector is the normal: 0.4 x 1^10 more.
    device().SetRenderState(RenderState::SpecularEnable, true);
    DrawQuad();
    EXPECT_TRUE(NearColor(Centre(), 0xFF999999));
    // A black specular material adds nothing, and a coloured one afterwards adds again.
    Material material = device().GetMaterial();
    const Material shiny = material;
    material.specular = {0, 0, 0, 1};
    device().SetMaterial(material);
    DrawQuad();
    EXPECT_TRUE(NearColor(Centre(), 0xFF333333)) << "black specular";
    device().SetMaterial(shiny);
    DrawQuad();
    EXPECT_TRUE(NearColor(Centre(), 0xFF999999)) << "specular again";
}

TEST_F(LightingTest, TwoLightsAddAndDisabledOnesDoNot) {
    Light a;
    a.type = LightType::Directional;
    a.direction = {0, 0, 1};
    a.diffuse = {0.2f, 0, 0, 1};
    Light b = a;
    b.diffuse = {0, 0.4f, 0, 1};
    device().SetLight(1, a);
    device().SetLight(6, b);
    device().LightEnable(1, true);
    device().LightEnable(6, true);
    DrawQuad();
    EXPECT_TRUE(NearColor(Centre(), 0xFF336600));
    device().LightEnable(1, false);
    DrawQuad();
    EXPECT_TRUE(NearColor(Centre(), 0xFF006600));
}

// Eight lights at scattered indices all shine at once; a ninth is refused until one goes out.
TEST_F(LightingTest, EightLightsAtAnyIndices) {
    Light light;
    light.type = LightType::Directional;
    light.direction = {0, 0, 1};
    light.diffuse = {0.1f, 0, 0, 1};
    const std::uint32_t indices[] = {0, 3, 9, 40, 41, 1000, 65535, 4000000000u};
    for (std::uint32_t index : indices) {
        device().SetLight(index, light);
        ASSERT_EQ(device().LightEnable(index, true), base::kOk) << index;
    }
    DrawQuad();
    EXPECT_TRUE(NearColor(Centre(), 0xFFCC0000));
    light.diffuse = {0, 0.1f, 0, 1};
    device().SetLight(7, light);
    EXPECT_EQ(device().LightEnable(7, true), kInvalidCall);
    EXPECT_FALSE(device().GetLightEnable(7));
    ASSERT_EQ(device().LightEnable(40, false), base::kOk);
    ASSERT_EQ(device().LightEnable(7, true), base::kOk);
    DrawQuad();
    EXPECT_TRUE(NearColor(Centre(), 0xFFB31A00));
}

TEST_F(LightingTest, LinearFogBlendsTowardsTheFogColour) {
    device().SetRenderState(RenderState::Lighting, false);
    device().SetRenderState(RenderState::FogEnable, true);
    device().SetRenderState(RenderState::FogColor, 0xFF0000FFu);
    device().SetRenderStateFloat(RenderState::FogStart, 0.25f);
    device().SetRenderStateFloat(RenderState::FogEnd, 0.75f);
    // At distance 0.35: (0.75 - 0.35) / 0.5 = 0.8 of the colour stays.
    for (RenderState mode : {RenderState::FogTableMode, RenderState::FogVertexMode}) {
        device().SetRenderState(RenderState::FogTableMode, FogMode::None);
        device().SetRenderState(RenderState::FogVertexMode, FogMode::None);
        device().SetRenderState(mode, FogMode::Linear);
        device().Clear({}, clear::kTarget | clear::kDepth, 0xFF000000, 1, 0);
        DrawColorQuad(0xFFFF0000, 0.35f);
        EXPECT_TRUE(NearColor(Centre(), 0xFFCC0033)) << static_cast<int>(mode);
    }
    device().SetRenderState(RenderState::FogEnable, false);
    DrawColorQuad(0xFFFF0000, 0.35f);
    EXPECT_EQ(Centre(), 0xFFFF0000u);
}

TEST_F(LightingTest, FlatShadingTakesTheFirstVertexOfEachTriangle) {
    device().SetRenderState(RenderState::Lighting, false);
    device().SetRenderState(RenderState::ShadeMode, ShadeMode::Flat);
    const Color r = 0xFFFF0000, b = 0xFF0000FF;
    // A fan's triangles are (0, 1, 2) and (0, 2, 3); flat shading takes vertex 1, then 2.
    DrawFan<ColorVertex>({{-1, 1, 0.5f, b}, {1, 1, 0.5f, r}, {1, -1, 0.5f, b}, {-1, -1, 0.5f, r}},
                         kColorFvf);
    const image::Bitmap pixels = Read();
    DumpPng(pixels, "flat");
    EXPECT_EQ(pixels.at(28, 4), r);
    EXPECT_EQ(pixels.at(4, 28), b);
}

}  // namespace
}  // namespace gfx::testing
