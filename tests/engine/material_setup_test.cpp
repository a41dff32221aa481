#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/core/device_window.h"
#include "engine/resources/material.h"
#include "engine/resources/material_setup.h"
#include "engine/resources/texture.h"
#include "engine_fixture.h"
#include "picture_dump.h"
#include "platform/gfx/device.h"
#include "platform/image/codec.h"

namespace {

constexpr int kSize = 32;

// The model vertex: position, normal, two texture coordinate sets.
struct ModelVertex {
    float x, y, z, nx, ny, nz, u0, v0, u1, v1;
};
constexpr std::uint32_t kModelFvf = gfx::fvf::kXyz | gfx::fvf::kNormal | gfx::fvf::kTex2;

struct Capture : DeviceWindow {
    bool ClientRectOnScreen(gfx::Rect* rect) const override {
        *rect = {0, 0, kSize, kSize};
        return true;
    }
    void ShowPixels(const gfx::Rect&, const image::Bitmap& shown) override { pixels = shown; }
    image::Bitmap pixels;
};

class MaterialSetup : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        Device_* main = root().devices().mainDevice();
        ASSERT_EQ(root().devices().thread().RequestDeviceReset(main, &window), base::kOk);
        device = main->device.get();
    }

    Texture_* Colour(std::uint32_t bgr) {
        Texture_* texture = nullptr;
        EXPECT_EQ(ZVCreateTextureFromLoaderData(bgr, &texture, nullptr), base::kOk);
        return texture;
    }

    // Draws a quad facing the viewer, lit by a white light from the front.
    image::Bitmap Draw(Material_& material, MaterialSetupContext& context) {
        device->BeginScene();
        device->Clear({}, gfx::clear::kTarget | gfx::clear::kDepth, 0xFF000000, 1, 0);
        device->SetRenderState(gfx::RenderState::CullMode, gfx::Cull::None);
        device->SetRenderState(gfx::RenderState::Lighting, 1u);
        gfx::Light light;
        light.type = gfx::LightType::Directional;
        light.diffuse = {1, 1, 1, 1};
        light.direction = {0, 0, 1};
        device->SetLight(0, light);
        device->LightEnable(0, true);
        context.device = device;
        device->SetFvf(kModelFvf);
        EXPECT_EQ(ApplyMaterialFixedFunction(material, context), 1);
        const ModelVertex quad[] = {{-1, 1, 0.5f, 0, 0, -1, 0, 0, 0, 0},
                                    {1, 1, 0.5f, 0, 0, -1, 1, 0, 1, 0},
                                    {1, -1, 0.5f, 0, 0, -1, 1, 1, 1, 1},
                                    {-1, -1, 0.5f, 0, 0, -1, 0, 1, 0, 1}};
        std::shared_ptr<gfx::VertexBuffer> buffer;
        device->CreateVertexBuffer(sizeof quad, 0, kModelFvf, gfx::Pool::Managed, &buffer);
        void* data = nullptr;
        buffer->Lock(0, 0, &data);
        std::memcpy(data, quad, sizeof quad);
        buffer->Unlock();
        device->SetFvf(kModelFvf);
        device->SetStreamSource(buffer, 0, sizeof(ModelVertex));
        EXPECT_EQ(device->DrawPrimitive(gfx::PrimitiveType::TriangleFan, 0, 2), base::kOk);
        device->EndScene();
        device->Present(nullptr, nullptr, &window);
        return window.pixels;
    }

    Capture window;
    gfx::Device* device = nullptr;
};

bool Near(image::Argb actual, int r, int g, int b, int tolerance = 2) {
    return std::abs(image::RedOf(actual) - r) <= tolerance &&
           std::abs(image::GreenOf(actual) - g) <= tolerance &&
           std::abs(image::BlueOf(actual) - b) <= tolerance;
}

TEST_F(MaterialSetup, AReflectionIsBlendedOrAddedByItsStrength) {
    struct Case {
        bool additive;
        float strength;
        int r, g, b;
        std::uint32_t key;
    };
    // A strength beyond 1 counts as 1: the reflection alone, or added in full.
    for (const Case& c :
         {Case{false, 0.25f, 191, 0, 64, 0x03}, Case{true, 0.25f, 255, 0, 63, 0x0B},
          Case{false, 1.5f, 0, 0, 255, 0x03}, Case{true, 1.5f, 255, 0, 255, 0x0B}}) {
        SCOPED_TRACE(c.strength);
        Texture_* red = Colour(0x0000FF);
        Texture_* blue = Colour(0xFF0000);
        Material_* material = nullptr;
        ASSERT_EQ(ZVCreateMaterial(1, 1, 1, 1, &material), base::kOk);
        material->SetBaseTexture(red, false);
        material->SetReflectionMap(blue, true, false);
        material->reflectionStrength = c.strength;
        if (c.additive) {
            material->flags |= material_flag::kAdditiveReflection;
        }
        DeviceStateRecord states;
        MaterialSetupContext context;
        context.states = &states;
        const image::Bitmap pixels = Draw(*material, context);
        DumpPicture(pixels, c.additive ? "reflection_additive" : "reflection_blended");
        ASSERT_FALSE(pixels.empty());
        EXPECT_TRUE(Near(pixels.at(16, 16), c.r, c.g, c.b)) << std::hex << pixels.at(16, 16);
        EXPECT_TRUE(context.complete);
        EXPECT_TRUE(states.entries[c.key].valid);
        EXPECT_EQ(context.stageIndices[0], 1);  // the base texture's stage
        ZVReleaseMaterial(&material);
        ZVReleaseTexture(&red);
        ZVReleaseTexture(&blue);
    }
}

TEST_F(MaterialSetup, ADeviceThatRejectsEverythingStillDrawsAndIsAskedOnce) {
    root().devices().driver()->Script().validate = [](const gfx::Device&, base::HResult) {
        return gfx::kTooManyOperations;
    };
    Texture_* red = Colour(0x0000FF);
    Material_* material = nullptr;
    ZVCreateMaterial(0.2f, 0.4f, 0.6f, 1, &material);
    material->SetBaseTexture(red, false);
    DeviceStateRecord states;
    MaterialSetupContext context;
    context.states = &states;
    const image::Bitmap pixels = Draw(*material, context);
    // No texture stage is left: the lit white diffuse of a textured material.
    EXPECT_TRUE(Near(pixels.at(16, 16), 255, 255, 255)) << std::hex << pixels.at(16, 16);
    EXPECT_FALSE(context.complete);
    const std::uint32_t asked = states.validations;
    Draw(*material, context);
    EXPECT_EQ(states.validations, asked);  // the answers are kept
    EXPECT_FALSE(context.complete);
    root().devices().driver()->Script().validate = nullptr;
    ZVReleaseMaterial(&material);
    ZVReleaseTexture(&red);
}

TEST_F(MaterialSetup, IdentificationPassesDrawTheCodeColourOnly) {
    Material_* material = nullptr;
    ZVCreateMaterial(1, 0, 0, 1, &material);
    MaterialSetupContext context;
    context.passMode = kPassIdentification;
    context.identification = 0xFF123456;
    device->SetRenderState(gfx::RenderState::Lighting, 0u);
    const image::Bitmap pixels = Draw(*material, context);
    EXPECT_TRUE(Near(pixels.at(16, 16), 0x12, 0x34, 0x56, 0));
    ZVReleaseMaterial(&material);
}

// With two blend stages the additive and the blended reflection with a light buffer do not fit;
// the base texture with the light buffer does, and later draws go there at once.
std::shared_ptr<gfx::Driver> TwoStageDriver() {
    std::string error;
    std::shared_ptr<gfx::Driver> driver = gfx::Driver::Open(&error);
    if (driver != nullptr) {
        gfx::AdapterInfo adapter = driver->RealAdapter();
        adapter.caps.maxTextureBlendStages = 2;
        driver->SetAdapters({adapter});
    }
    return driver;
}

TEST(MaterialSetupStageLimit, ConfigurationsBeyondTheStageLimitAreSkippedAndRemembered) {
    SetDriverFactoryForTests(TwoStageDriver);
    ASSERT_EQ(ZVStart(nullptr), base::kOk);
    SetDriverFactoryForTests(nullptr);
    gfx::Device* device = CurrentRoot()->devices().mainGfxDevice();
    Texture_* red = nullptr;
    Texture_* blue = nullptr;
    Texture_* light = nullptr;
    ZVCreateTextureFromLoaderData(0x0000FF, &red, nullptr);
    ZVCreateTextureFromLoaderData(0xFF0000, &blue, nullptr);
    ZVCreateTextureFromLoaderData(0xFFFFFF, &light, nullptr);
    Material_* material = nullptr;
    ZVCreateMaterial(1, 1, 1, 1, &material);
    material->SetBaseTexture(red, false);
    material->SetReflectionMap(blue, true, false);
    material->flags |= material_flag::kAdditiveReflection;

    DeviceStateRecord states;
    MaterialSetupContext context;
    context.device = device;
    context.states = &states;
    context.lightBuffer = light;
    ApplyMaterialFixedFunction(*material, context);
    EXPECT_TRUE(states.entries[0x1B].tried && !states.entries[0x1B].valid);
    EXPECT_TRUE(states.entries[0x13].tried && !states.entries[0x13].valid);
    EXPECT_TRUE(states.entries[0x11].valid);
    EXPECT_EQ(context.stageIndices[0], 0);
    EXPECT_EQ(context.stageIndices[2], 1);
    EXPECT_FALSE(context.complete);
    const std::uint32_t asked = states.validations;
    ApplyMaterialFixedFunction(*material, context);
    EXPECT_EQ(states.validations, asked);
    EXPECT_EQ(context.stageIndices[2], 1);
    EXPECT_FALSE(context.complete);

    ZVReleaseMaterial(&material);
    for (Texture_** texture : {&red, &blue, &light}) {
        ZVReleaseTexture(texture);
    }
    EXPECT_EQ(ZVStop(), base::kOk);
}

}  // namespace
