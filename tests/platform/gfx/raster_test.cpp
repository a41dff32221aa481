// What happens to a pixel after the stages: alpha test, stencil, clip planes, blending, and
// how primitives are filled.

#include "platform/gfx/device_fixture.h"

namespace gfx::testing {
namespace {

constexpr Color kBlack = 0xFF000000;
constexpr Color kRed = 0xFFFF0000;
constexpr Color kBlue = 0xFF0000FF;

class RasterTest : public DeviceTest {
  protected:
    void SetUp() override {
        DeviceTest::SetUp();
        device().SetRenderState(RenderState::Lighting, false);
        // No stage: colour and alpha are the diffuse colour's.
        device().SetTextureStageState(0, StageState::ColorOp, TextureOp::Disable);
        device().Clear({}, clear::kTarget | clear::kDepth | clear::kStencil, kBlack, 1, 0);
    }
};

// Alpha is compared as the byte it is stored as: the colour-key mark 254 is cut out, 253 and
// 255 are drawn.
TEST_F(RasterTest, AlphaTestCutsOutExactly254) {
    auto texture = MakeTexture(3, 1, {0xFDFF0000, 0xFEFF0000, 0xFFFF0000});
    device().SetTexture(0, texture);
    device().SetTextureStageState(0, StageState::ColorOp, TextureOp::Modulate);
    device().SetTextureStageState(0, StageState::AlphaOp, TextureOp::Modulate);
    device().SetTextureStageState(0, StageState::AlphaArg2, TextureArg::Diffuse);
    device().SetRenderState(RenderState::AlphaTestEnable, true);
    device().SetRenderState(RenderState::AlphaRef, 0xFEu);
    device().SetRenderState(RenderState::AlphaFunc, Compare::NotEqual);
    const Color white = 0xFFFFFFFF;
    DrawFan<TexturedVertex>({{-1, 1, 0.5f, white, 0, 0},
                             {1, 1, 0.5f, white, 1, 0},
                             {1, -1, 0.5f, white, 1, 1},
                             {-1, -1, 0.5f, white, 0, 1}},
                            kTexturedFvf);
    const image::Bitmap pixels = Read();
    EXPECT_EQ(pixels.at(4, 16), 0xFDFF0000u);
    EXPECT_EQ(pixels.at(16, 16), kBlack);
    EXPECT_EQ(pixels.at(28, 16), 0xFFFF0000u);
}

TEST_F(RasterTest, AlphaTestComparesWithEachFunction) {
    struct Case {
        Compare func;
        std::uint32_t ref;
        bool drawn;
    };
    // The quad's alpha is 0x80.
    const Case cases[] = {{Compare::Greater, 0x7F, true},      {Compare::Greater, 0x80, false},
                          {Compare::Less, 0x81, true},         {Compare::Equal, 0x80, true},
                          {Compare::GreaterEqual, 0x80, true}, {Compare::Never, 0, false}};
    device().SetRenderState(RenderState::AlphaTestEnable, true);
    for (const Case& c : cases) {
        device().Clear({}, clear::kTarget | clear::kDepth, kBlack, 1, 0);
        device().SetRenderState(RenderState::AlphaFunc, c.func);
        device().SetRenderState(RenderState::AlphaRef, c.ref);
        DrawColorQuad(0x80FF0000);
        EXPECT_EQ(Read().at(16, 16) == 0x80FF0000, c.drawn)
            << static_cast<int>(c.func) << " " << c.ref;
    }
}

TEST_F(RasterTest, StencilMarksAndThenLimitsDrawing) {
    // Mark the left half with 1 without touching colour or depth.
    device().SetRenderState(RenderState::StencilEnable, true);
    device().SetRenderState(RenderState::StencilFunc, Compare::Always);
    device().SetRenderState(RenderState::StencilRef, 1u);
    device().SetRenderState(RenderState::StencilPass, StencilOp::Replace);
    device().SetRenderState(RenderState::ColorWriteEnable, 0u);
    device().SetRenderState(RenderState::ZWriteEnable, false);
    DrawColorQuad(kRed, 0.5f, -1, 1, 0, -1);
    // Then draw everywhere the stencil equals 1.
    device().SetRenderState(RenderState::ColorWriteEnable, colorwrite::kAll);
    device().SetRenderState(RenderState::StencilFunc, Compare::Equal);
    device().SetRenderState(RenderState::StencilPass, StencilOp::Keep);
    DrawColorQuad(kRed);
    image::Bitmap pixels = Read();
    EXPECT_EQ(pixels.at(8, 16), kRed);
    EXPECT_EQ(pixels.at(24, 16), kBlack);
    // A stencil-limited fill: GREATER with reference 1 paints where the stencil is 0 and sets
    // those pixels to zero.
    device().SetRenderState(RenderState::StencilFunc, Compare::Greater);
    device().SetRenderState(RenderState::StencilPass, StencilOp::Zero);
    DrawColorQuad(kBlue);
    pixels = Read();
    EXPECT_EQ(pixels.at(8, 16), kRed);
    EXPECT_EQ(pixels.at(24, 16), kBlue);
    // With the stencil test off, everything draws.
    device().SetRenderState(RenderState::StencilEnable, false);
    DrawColorQuad(kBlue, 0.4f);
    EXPECT_EQ(Read().at(8, 16), kBlue);
}

// The stencil holds eight bits: from 0xFE, two increments wrap to 0 or stop at 0xFF.
TEST_F(RasterTest, StencilCountsInEightBits) {
    struct Case {
        StencilOp op;
        std::uint32_t after;
    };
    const Case cases[] = {{StencilOp::Increment, 0x00}, {StencilOp::IncrementClamp, 0xFF}};
    for (const Case& c : cases) {
        device().SetRenderState(RenderState::StencilEnable, true);
        device().SetRenderState(RenderState::ZEnable, false);
        device().Clear({}, clear::kTarget | clear::kStencil, kBlack, 1, 0xFE);
        device().SetRenderState(RenderState::ColorWriteEnable, 0u);
        device().SetRenderState(RenderState::StencilFunc, Compare::Always);
        device().SetRenderState(RenderState::StencilPass, c.op);
        DrawColorQuad(kRed);
        DrawColorQuad(kRed);
        device().SetRenderState(RenderState::ColorWriteEnable, colorwrite::kAll);
        device().SetRenderState(RenderState::StencilFunc, Compare::Equal);
        device().SetRenderState(RenderState::StencilPass, StencilOp::Keep);
        device().SetRenderState(RenderState::StencilRef, c.after);
        DrawColorQuad(kRed);
        EXPECT_EQ(Read().at(16, 16), kRed) << static_cast<int>(c.op);
    }
}

TEST_F(RasterTest, ClipPlanesCutInWorldSpace) {
    // The quad is moved right by 0.5 in the world; the plane keeps x >= 0 of the world.
    math::Mat4 world;
    world[3][0] = 0.5f;
    device().SetTransform(TransformState::World, world);
    device().SetClipPlane(2, {1, 0, 0, 0});
    device().SetRenderState(RenderState::ClipPlaneEnable, 1u << 2);
    DrawColorQuad(kRed, 0.5f, -1, 1, 0.5f, -1);  // world x from -0.5 to 1
    const image::Bitmap pixels = Read();
    EXPECT_EQ(pixels.at(12, 16), kBlack);  // world x -0.25
    EXPECT_EQ(pixels.at(20, 16), kRed);    // world x 0.25: kept, though local x is -0.25
    EXPECT_EQ(pixels.at(28, 16), kRed);
    // A plane that is set but not enabled cuts nothing.
    device().SetRenderState(RenderState::ClipPlaneEnable, 0u);
    DrawColorQuad(kRed, 0.5f, -1, 1, 0.5f, -1);
    EXPECT_EQ(Read().at(12, 16), kRed);
}

TEST_F(RasterTest, EightClipPlanesAtOnce) {
    for (std::uint32_t i = 0; i < 8; ++i) {
        device().SetClipPlane(i, {0, 0, 0, 1});  // keeps everything
    }
    device().SetClipPlane(7, {0, -1, 0, 0});  // keeps y <= 0: the lower half
    device().SetRenderState(RenderState::ClipPlaneEnable, 0xFFu);
    DrawColorQuad(kRed);
    const image::Bitmap pixels = Read();
    EXPECT_EQ(pixels.at(16, 8), kBlack);
    EXPECT_EQ(pixels.at(16, 24), kRed);
}

TEST_F(RasterTest, BlendingMixesWithWhatIsThere) {
    DrawColorQuad(kBlue, 0.6f);
    device().SetRenderState(RenderState::AlphaBlendEnable, true);
    device().SetRenderState(RenderState::SrcBlend, Blend::SrcAlpha);
    device().SetRenderState(RenderState::DestBlend, Blend::InvSrcAlpha);
    DrawColorQuad(0x66FF0000, 0.5f);  // alpha 0.4
    // Colour 0.4 red + 0.6 blue; alpha 0.4 x 0.4 + 1 x 0.6.
    EXPECT_TRUE(NearColor(Read().at(16, 16), 0xC3660099));
    device().SetRenderState(RenderState::SrcBlend, Blend::One);
    device().SetRenderState(RenderState::DestBlend, Blend::One);
    DrawColorQuad(0x00330000, 0.4f);
    EXPECT_TRUE(NearColor(Read().at(16, 16), 0xC3990099));
}

TEST_F(RasterTest, WireframeDrawsEdgesOnly) {
    device().SetRenderState(RenderState::FillMode, FillMode::Wireframe);
    DrawColorQuad(kRed, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f);
    const image::Bitmap pixels = Read();
    DumpPng(pixels, "wireframe");
    EXPECT_EQ(pixels.at(20, 12), kBlack);  // inside, off the diagonal of the two triangles
    int lit = 0;
    for (int y = 6; y <= 10; ++y) {
        lit += pixels.at(16, y) == kRed;  // the top edge lies at y 8
    }
    EXPECT_GE(lit, 1);
}

TEST_F(RasterTest, LinesAndStrips) {
    auto buffer = Buffer<ColorVertex>({{-1, 0.5f, 0.5f, kRed},
                                       {1, 0.5f, 0.5f, kRed},
                                       {-1, -0.5f, 0.5f, kBlue},
                                       {1, -0.5f, 0.5f, kBlue},
                                       {0.5f, 1, 0.5f, kBlue}},
                                      kColorFvf);
    device().SetFvf(kColorFvf);
    device().SetStreamSource(buffer, 0, sizeof(ColorVertex));
    ASSERT_EQ(device().DrawPrimitive(PrimitiveType::LineList, 0, 1), base::kOk);
    ASSERT_EQ(device().DrawPrimitive(PrimitiveType::LineStrip, 2, 2), base::kOk);
    const image::Bitmap pixels = Read();
    DumpPng(pixels, "lines");
    auto rowHas = [&](int y, Color c) {
        for (int dy = -1; dy <= 1; ++dy) {
            if (pixels.at(10, y + dy) == c) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(rowHas(8, kRed));
    EXPECT_TRUE(rowHas(24, kBlue));
    EXPECT_EQ(pixels.at(10, 16), kBlack);
}

// `count` copies of the red triangle over the left half of the target.
std::vector<ColorVertex> RedTriangleCopies(std::uint32_t count) {
    std::vector<ColorVertex> copies;
    for (std::uint32_t i = 0; i < count; ++i) {
        copies.push_back({-1, 1, 0.5f, kRed});
        copies.push_back({0, 1, 0.5f, kRed});
        copies.push_back({-1, -1, 0.5f, kRed});
    }
    return copies;
}

// Draws of many triangles reach the driver in several batches, the later ones waiting for the
// earlier: the picture is the same as from one queue.
TEST_F(RasterTest, ManyTrianglesDrawInOrderAcrossBatches) {
    constexpr std::uint32_t kCopies = 70000;
    auto buffer = Buffer<ColorVertex>(RedTriangleCopies(kCopies), kColorFvf);
    device().SetFvf(kColorFvf);
    device().SetStreamSource(buffer, 0, sizeof(ColorVertex));
    for (int draw = 0; draw < 4; ++draw) {
        ASSERT_EQ(device().DrawPrimitive(PrimitiveType::TriangleList, 0, kCopies), base::kOk);
    }
    DrawColorQuad(kBlue, 0.25f, 0, 1, 1, -1);
    const image::Bitmap pixels = Read();
    EXPECT_EQ(pixels.at(2, 2), kRed);
    EXPECT_EQ(pixels.at(24, 16), kBlue);
    EXPECT_EQ(pixels.at(14, 28), kBlack);
}

// A frame's first million and a half primitives reach the driver at once and the rest in
// batches; a read-back ends the frame, and the next one starts at once again. Each frame shows
// what one queue would draw: past the first part by one batch, and by several, the later ones
// waiting for the earlier.
TEST_F(RasterTest, FramesPastWhatGoesAtOnceDrawEveryTriangle) {
    constexpr std::uint32_t kCopies = 70000;
    auto buffer = Buffer<ColorVertex>(RedTriangleCopies(kCopies), kColorFvf);
    // 1.61 and 2.1 million triangles.
    for (const int draws : {23, 30}) {
        SCOPED_TRACE(draws);
        for (int frame = 0; frame < 2; ++frame) {
            device().Clear({}, clear::kTarget | clear::kDepth, kBlack, 1, 0);
            device().SetFvf(kColorFvf);
            device().SetStreamSource(buffer, 0, sizeof(ColorVertex));
            for (int draw = 0; draw < draws; ++draw) {
                ASSERT_EQ(device().DrawPrimitive(PrimitiveType::TriangleList, 0, kCopies),
                          base::kOk);
            }
            DrawColorQuad(kBlue, 0.25f, 0, 1, 1, -1);
            const image::Bitmap pixels = Read();
            EXPECT_EQ(pixels.at(2, 2), kRed) << frame;
            EXPECT_EQ(pixels.at(24, 16), kBlue) << frame;
            EXPECT_EQ(pixels.at(14, 28), kBlack) << frame;
        }
    }
}

}  // namespace
}  // namespace gfx::testing
