// Texture stages, coordinates and addressing, against colours worked out by hand. Every case
// draws one full-target quad of pre-transformed vertices and reads its centre.

#include <cmath>
#include <cstring>

#include "platform/gfx/device_fixture.h"

namespace gfx::testing {
namespace {

// Colour values in fifths, so that products land near whole bytes.
constexpr Color kTexel = 0x99CC3366;    // a 0.6, r 0.8, g 0.2, b 0.4
constexpr Color kDiffuse = 0x663399FF;  // a 0.4, r 0.2, g 0.6, b 1.0
constexpr Color kFactor = 0x33FF6600;   // a 0.2, r 1.0, g 0.4, b 0.0

constexpr auto kTex = TextureArg::Texture;
constexpr auto kDif = TextureArg::Diffuse;
constexpr auto kCur = TextureArg::Current;
constexpr auto kFac = TextureArg::TFactor;
constexpr auto kTmp = TextureArg::Temp;

struct Stage {
    TextureOp colorOp = TextureOp::Disable;
    TextureArg color1 = kTex, color2 = kCur, color0 = kCur;
    TextureOp alphaOp = TextureOp::Disable;
    TextureArg alpha1 = kTex, alpha2 = kCur, alpha0 = kCur;
    TextureArg result = kCur;
};

Stage Same(TextureOp op, TextureArg a1, TextureArg a2, TextureArg a0 = kCur) {
    return {op, a1, a2, a0, op, a1, a2, a0, kCur};
}

class StageTest : public DeviceTest {
  protected:
    void Apply(unsigned index, const Stage& s) {
        device().SetTextureStageState(index, StageState::ColorOp, s.colorOp);
        device().SetTextureStageState(index, StageState::ColorArg1, s.color1);
        device().SetTextureStageState(index, StageState::ColorArg2, s.color2);
        device().SetTextureStageState(index, StageState::ColorArg0, s.color0);
        device().SetTextureStageState(index, StageState::AlphaOp, s.alphaOp);
        device().SetTextureStageState(index, StageState::AlphaArg1, s.alpha1);
        device().SetTextureStageState(index, StageState::AlphaArg2, s.alpha2);
        device().SetTextureStageState(index, StageState::AlphaArg0, s.alpha0);
        device().SetTextureStageState(index, StageState::ResultArg, s.result);
        device().SetTextureStageState(index, StageState::TexCoordIndex, 0u);
    }

    // A quad over the whole target with one texture coordinate everywhere, or the corners'
    // coordinates from (u0, v0) to (u1, v1).
    void DrawScreenQuad(Color diffuse, float u0, float v0, float u1, float v1) {
        const float e = static_cast<float>(kSize) - 0.5f;
        DrawFan<ScreenVertex>({{-0.5f, -0.5f, 0, 1, diffuse, u0, v0},
                               {e, -0.5f, 0, 1, diffuse, u1, v0},
                               {e, e, 0, 1, diffuse, u1, v1},
                               {-0.5f, e, 0, 1, diffuse, u0, v1}},
                              kScreenFvf);
    }

    Color Centre() { return Read().at(kSize / 2, kSize / 2); }

    // A 2 x 1 texture: red on the left, green on the right.
    std::shared_ptr<Texture> RedGreen() { return MakeTexture(2, 1, {0xFFFF0000, 0xFF00FF00}); }
};

TEST_F(StageTest, EachOperationAndArgument) {
    struct Case {
        const char* name;
        std::vector<Stage> stages;
        Color expected;
    };
    const Case cases[] = {
        {"select texture", {Same(TextureOp::SelectArg1, kTex, kDif)}, kTexel},
        {"select diffuse as argument 2", {Same(TextureOp::SelectArg2, kTex, kDif)}, kDiffuse},
        {"select factor", {Same(TextureOp::SelectArg1, kFac, kDif)}, kFactor},
        {"modulate", {Same(TextureOp::Modulate, kTex, kDif)}, 0x3D291F66},
        {"multiply-add: factor + texture x diffuse",
         {Same(TextureOp::MultiplyAdd, kTex, kDif, kFac)},
         0x70FF8566},
        {"blend by the factor's alpha",
         {Same(TextureOp::BlendFactorAlpha, kTex, kDif)},
         0x705285E0},
        {"blend by the texture's alpha",
         {Same(TextureOp::BlendTextureAlpha, kTex, kDif)},
         0x858F5CA3},
        {"blend by current alpha (the diffuse in stage 0)",
         {Same(TextureOp::BlendCurrentAlpha, kTex, kDif)},
         0x7A7070C2},
        {"stage 0 disabled draws the diffuse colour", {Stage{}}, kDiffuse},
        {"alpha disabled passes the diffuse alpha",
         {Stage{TextureOp::SelectArg1, kTex, kCur, kCur, TextureOp::Disable}},
         0x66CC3366},
        {"current in stage 1 is what stage 0 made",
         {Same(TextureOp::SelectArg1, kTex, kDif), Same(TextureOp::Modulate, kCur, kDif)},
         0x3D291F66},
        {"stage 0 into temp, stage 1 reads it",
         {Stage{TextureOp::SelectArg1, kTex, kCur, kCur, TextureOp::SelectArg1, kTex, kCur, kCur,
                kTmp},
          Same(TextureOp::Modulate, kTmp, kFac)},
         0x1FCC1400},
        {"temp is left alone by a stage that writes current",
         {Same(TextureOp::SelectArg1, kTex, kDif), Same(TextureOp::SelectArg1, kTmp, kDif)},
         0x00000000},
        {"the last stage writes current even when it names temp",
         {Stage{TextureOp::SelectArg1, kTex, kCur, kCur, TextureOp::SelectArg1, kTex, kCur, kCur,
                kTmp}},
         kTexel},
    };
    auto texture = MakeTexture(1, 1, {kTexel});
    for (const Case& c : cases) {
        for (unsigned i = 0; i < kMaxTextureStages; ++i) {
            Apply(i, Stage{});
            device().SetTexture(i, texture);
        }
        for (unsigned i = 0; i < c.stages.size(); ++i) {
            Apply(i, c.stages[i]);
        }
        device().SetRenderState(RenderState::TextureFactor, kFactor);
        DrawScreenQuad(kDiffuse, 0.5f, 0.5f, 0.5f, 0.5f);
        EXPECT_TRUE(NearColor(Centre(), c.expected)) << c.name;
        std::uint32_t passes = 0;
        EXPECT_EQ(device().ValidateDevice(&passes), base::kOk) << c.name;
        EXPECT_EQ(passes, 1u);
    }
}

// Both textures are new, so both are uploaded during the same draw.
TEST_F(StageTest, EachStageSamplesItsOwnTexture) {
    device().SetTexture(0, MakeTexture(1, 1, {0xFFFF0000}));
    device().SetTexture(1, MakeTexture(1, 1, {0xFF808080}));
    Apply(0, Same(TextureOp::SelectArg1, kTex, kCur));
    Apply(1, Same(TextureOp::Modulate, kTex, kCur));
    DrawScreenQuad(kDiffuse, 0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_TRUE(NearColor(Centre(), 0xFF800000));
}

// A 4 x 4 texture drawn onto 2 x 2 pixels is read from its 2 x 2 level.
TEST_F(StageTest, MinifiedTexturesReadTheirSmallerLevels) {
    std::shared_ptr<Texture> texture;
    ASSERT_EQ(device().CreateTexture(4, 4, 0, 0, Format::A8R8G8B8, Pool::Managed, &texture),
              base::kOk);
    const Color colours[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    for (std::uint32_t level = 0; level < texture->LevelCount(); ++level) {
        LockedRect locked;
        texture->LockRect(level, &locked);
        SurfaceDesc desc;
        texture->GetLevelDesc(level, &desc);
        for (std::uint32_t i = 0; i < desc.width * desc.height; ++i) {
            static_cast<Color*>(locked.bits)[i] = colours[level];
        }
        texture->UnlockRect(level);
    }
    device().SetTexture(0, texture);
    device().SetSamplerState(0, SamplerState::MipFilter, TextureFilter::Point);
    Apply(0, Same(TextureOp::SelectArg1, kTex, kCur));
    DrawFan<ScreenVertex>({{-0.5f, -0.5f, 0, 1, kDiffuse, 0, 0},
                           {1.5f, -0.5f, 0, 1, kDiffuse, 1, 0},
                           {1.5f, 1.5f, 0, 1, kDiffuse, 1, 1},
                           {-0.5f, 1.5f, 0, 1, kDiffuse, 0, 1}},
                          kScreenFvf);
    EXPECT_EQ(Read().at(0, 0), colours[1]);
    device().SetSamplerState(0, SamplerState::MipFilter, TextureFilter::None);
    DrawFan<ScreenVertex>({{-0.5f, -0.5f, 0, 1, kDiffuse, 0, 0},
                           {1.5f, -0.5f, 0, 1, kDiffuse, 1, 0},
                           {1.5f, 1.5f, 0, 1, kDiffuse, 1, 1},
                           {-0.5f, 1.5f, 0, 1, kDiffuse, 0, 1}},
                          kScreenFvf);
    EXPECT_EQ(Read().at(0, 0), colours[0]);
}

// The bump stage's (du, dv) moves the next stage's coordinates by its 2 x 2 matrix, in each
// bump format: here du is full scale and dv zero.
TEST_F(StageTest, BumpMappingPerturbsTheNextStage) {
    struct Case {
        Format format;
        std::vector<std::uint8_t> texel;
    };
    const Case cases[] = {
        {Format::V8U8, {127, 0}},
        {Format::L6V5U5, {15, 0}},  // u = 15 in bits 0-4
        {Format::X8L8V8U8, {127, 0, 127, 0}},
    };
    device().SetTexture(1, RedGreen());
    Apply(0, Stage{TextureOp::BumpEnvMap, kTex, kCur});
    Apply(1, Same(TextureOp::SelectArg1, kTex, kCur));
    for (const Case& c : cases) {
        std::shared_ptr<Texture> bump;
        ASSERT_EQ(device().CreateTexture(1, 1, 1, 0, c.format, Pool::Managed, &bump), base::kOk);
        LockedRect locked;
        bump->LockRect(0, &locked);
        std::memcpy(locked.bits, c.texel.data(), c.texel.size());
        bump->UnlockRect(0);
        device().SetTexture(0, bump);
        device().SetTextureStageStateFloat(0, StageState::BumpEnvMat00, 0.5f);
        DrawScreenQuad(kDiffuse, 0.25f, 0.5f, 0.25f, 0.5f);
        EXPECT_TRUE(NearColor(Centre(), 0xFF00FF00))
            << "u 0.25 + 0.5 x 1 lands on green, format " << static_cast<int>(c.format);
        device().SetTextureStageStateFloat(0, StageState::BumpEnvMat00, 0.0f);
        DrawScreenQuad(kDiffuse, 0.25f, 0.5f, 0.25f, 0.5f);
        EXPECT_TRUE(NearColor(Centre(), 0xFFFF0000));
    }
    EXPECT_EQ(device().ValidateDevice(nullptr), base::kOk);
}

TEST_F(StageTest, ColourFormatsSampleAsTheirChannelsSay) {
    struct Case {
        Format format;
        std::vector<std::uint8_t> texel;  // as it lies in memory
        Color expected;
    };
    const Case cases[] = {
        {Format::A8R8G8B8, {0x00, 0x00, 0xFF, 0x80}, 0x80FF0000},
        {Format::X8R8G8B8, {0x00, 0x00, 0xFF, 0x00}, 0xFFFF0000},
        {Format::R8G8B8, {0xFF, 0x00, 0x00}, 0xFF0000FF},
        {Format::R5G6B5, {0xE0, 0x07}, 0xFF00FF00},
        {Format::A1R5G5B5, {0x00, 0x7C}, 0x00FF0000},
        {Format::X1R5G5B5, {0x1F, 0x00}, 0xFF0000FF},
    };
    Apply(0, Same(TextureOp::SelectArg1, kTex, kCur));
    for (const Case& c : cases) {
        std::shared_ptr<Texture> texture;
        ASSERT_EQ(device().CreateTexture(1, 1, 1, 0, c.format, Pool::Managed, &texture), base::kOk);
        LockedRect locked;
        texture->LockRect(0, &locked);
        ASSERT_EQ(static_cast<std::size_t>(locked.pitch), c.texel.size());
        std::memcpy(locked.bits, c.texel.data(), c.texel.size());
        texture->UnlockRect(0);
        device().SetTexture(0, texture);
        DrawScreenQuad(kDiffuse, 0.5f, 0.5f, 0.5f, 0.5f);
        EXPECT_TRUE(NearColor(Centre(), c.expected)) << static_cast<int>(c.format);
    }
}

TEST_F(StageTest, ValidationNamesUnsupportedSetUps) {
    Apply(0, Same(TextureOp::SelectArg1, kTex, kCur));
    device().SetTextureStageState(0, StageState::ColorOp, 7u);  // an operation not offered
    EXPECT_EQ(device().ValidateDevice(nullptr), kUnsupportedColorOperation);
    Apply(0, Same(TextureOp::SelectArg1, kTex, kCur));
    device().SetTextureStageState(0, StageState::AlphaArg1, 4u);  // the specular colour
    EXPECT_EQ(device().ValidateDevice(nullptr), kUnsupportedAlphaArg);
    Apply(0, Same(TextureOp::SelectArg1, kTex, kCur));
    device().SetTextureStageState(0, StageState::AlphaOp, TextureOp::BumpEnvMap);
    EXPECT_EQ(device().ValidateDevice(nullptr), kUnsupportedAlphaOperation);
}

TEST_F(StageTest, AddressModesAndBorderColour) {
    device().SetTexture(0, RedGreen());
    Apply(0, Same(TextureOp::SelectArg1, kTex, kCur));
    device().SetSamplerState(0, SamplerState::BorderColor, 0xFF0000FFu);
    struct Case {
        TextureAddress mode;
        float u;
        Color expected;
    };
    const Case cases[] = {
        {TextureAddress::Wrap, 1.25f, 0xFFFF0000},
        {TextureAddress::Mirror, 1.25f, 0xFF00FF00},
        {TextureAddress::Clamp, 1.25f, 0xFF00FF00},
        {TextureAddress::Clamp, -0.75f, 0xFFFF0000},
        {TextureAddress::Border, 1.25f, 0xFF0000FF},
        {TextureAddress::MirrorOnce, -0.75f, 0xFF00FF00},
        {TextureAddress::MirrorOnce, 1.25f, 0xFF00FF00},
    };
    for (const Case& c : cases) {
        device().SetSamplerState(0, SamplerState::AddressU, c.mode);
        DrawScreenQuad(kDiffuse, c.u, 0.5f, c.u, 0.5f);
        EXPECT_TRUE(NearColor(Centre(), c.expected))
            << "mode " << static_cast<int>(c.mode) << " u " << c.u;
    }
}

class CoordinateTest : public DeviceTest {
  protected:
    void SetUp() override {
        DeviceTest::SetUp();
        device().SetRenderState(RenderState::Lighting, false);
        device().SetTexture(0, MakeTexture(2, 1, {0xFFFF0000, 0xFF00FF00}));
        device().SetTextureStageState(0, StageState::ColorOp, TextureOp::SelectArg1);
        device().SetTextureStageState(0, StageState::AlphaOp, TextureOp::SelectArg1);
    }
    // A full-target quad with one coordinate (u, v) everywhere and a camera-facing normal.
    void Draw(float u, float v) {
        struct Vertex {
            float x, y, z, nx, ny, nz, u, v;
        };
        device().Clear({}, clear::kTarget | clear::kDepth, 0xFF000000, 1, 0);
        DrawFan<Vertex>({{-1, 1, 0.5f, 0, 0, -1, u, v},
                         {1, 1, 0.5f, 0, 0, -1, u, v},
                         {1, -1, 0.5f, 0, 0, -1, u, v},
                         {-1, -1, 0.5f, 0, 0, -1, u, v}},
                        fvf::kXyz | fvf::kNormal | fvf::kTex1);
    }
    Color At(int x) { return Read().at(x, kSize / 2); }
};

// A two-component coordinate enters the texture matrix as (u, v, 1, 0): the third row moves
// it, the fourth does not.
TEST_F(CoordinateTest, TwoComponentCoordinatesEnterTheMatrixAsUV10) {
    device().SetTextureStageState(0, StageState::TextureTransformFlags, ttff::kCount2);
    math::Mat4 m;
    m[2][0] = 0.5f;
    device().SetTransform(TextureTransform(0), m);
    Draw(0.25f, 0.5f);
    EXPECT_EQ(At(16), 0xFF00FF00u);
    m = {};
    m[3][0] = 0.5f;
    device().SetTransform(TextureTransform(0), m);
    Draw(0.25f, 0.5f);
    EXPECT_EQ(At(16), 0xFFFF0000u);
}

// A stage reads the coordinate set it names: set 0 lies on the left texel, set 1 on the right.
TEST_F(CoordinateTest, StagesReadTheSetTheyName) {
    struct Vertex {
        float x, y, z, u0, v0, u1, v1;
    };
    for (std::uint32_t set : {0u, 1u}) {
        device().SetTextureStageState(0, StageState::TexCoordIndex, set);
        device().Clear({}, clear::kTarget | clear::kDepth, 0xFF000000, 1, 0);
        DrawFan<Vertex>({{-1, 1, 0.5f, 0.25f, 0.5f, 0.75f, 0.5f},
                         {1, 1, 0.5f, 0.25f, 0.5f, 0.75f, 0.5f},
                         {1, -1, 0.5f, 0.25f, 0.5f, 0.75f, 0.5f},
                         {-1, -1, 0.5f, 0.25f, 0.5f, 0.75f, 0.5f}},
                        fvf::kXyz | fvf::kTex2);
        EXPECT_EQ(At(16), set == 0 ? 0xFFFF0000u : 0xFF00FF00u) << "set " << set;
    }
}

TEST_F(CoordinateTest, ProjectedCoordinatesAreDividedByTheirLastComponent) {
    device().SetTextureStageState(0, StageState::TextureTransformFlags,
                                  ttff::kCount3 | ttff::kProjected);
    math::Mat4 m;
    m[2][2] = 2.0f;  // the third component (1 for a 2D coordinate) becomes 2
    device().SetTransform(TextureTransform(0), m);
    Draw(0.75f, 0.5f);
    EXPECT_EQ(At(16), 0xFFFF0000u) << "u 0.75 / 2 is on the left";
}

// Generated coordinates enter as (x, y, z, 1) in camera space.
TEST_F(CoordinateTest, CameraSpacePositionMapsTheScreenOntoTheTexture) {
    device().SetTextureStageState(0, StageState::TexCoordIndex, texcoord::kCameraSpacePosition);
    device().SetTextureStageState(0, StageState::TextureTransformFlags, ttff::kCount2);
    math::Mat4 m;
    m[0][0] = 0.5f;
    m[3][0] = 0.5f;
    device().SetTransform(TextureTransform(0), m);
    Draw(0, 0);
    const image::Bitmap pixels = Read();
    EXPECT_EQ(pixels.at(4, 16), 0xFFFF0000u);
    EXPECT_EQ(pixels.at(28, 16), 0xFF00FF00u);
}

TEST_F(CoordinateTest, ReflectionVectorOfAFacingQuadPointsBack) {
    device().SetRenderState(RenderState::LocalViewer, false);
    device().SetTextureStageState(0, StageState::TexCoordIndex,
                                  texcoord::kCameraSpaceReflectionVector);
    device().SetTextureStageState(0, StageState::TextureTransformFlags, ttff::kCount3);
    // u = 0.5 - 0.25 z: the reflection (0, 0, -1) gives 0.75, its opposite 0.25.
    math::Mat4 m;
    m[0][0] = 0;
    m[2][0] = -0.25f;
    m[3][0] = 0.5f;
    device().SetTransform(TextureTransform(0), m);
    Draw(0, 0);
    EXPECT_EQ(At(16), 0xFF00FF00u);
}

}  // namespace
}  // namespace gfx::testing
