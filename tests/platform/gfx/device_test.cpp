// The device's basic road: creation, targets, clears, buffers, textures, transforms, a lit
// draw and read-back, checked against pixels worked out by hand.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/gfx/device_fixture.h"
#include "platform/math/matrix.h"

namespace gfx::testing {
namespace {

constexpr Color kBlack = 0xFF000000;
constexpr Color kRed = 0xFFFF0000;

TEST(DriverTest, ReportsOneAdapterOnOneVirtualMonitorAndTruthfulSampleCounts) {
    std::string error;
    auto driver = Driver::Open(&error);
    ASSERT_TRUE(driver) << error;
    ASSERT_EQ(driver->AdapterCount(), 1u);
    ASSERT_EQ(driver->Monitors().size(), 1u);
    EXPECT_EQ(driver->Monitors()[0].rect.left, 0);
    EXPECT_EQ(driver->Monitors()[0].rect.top, 0);
    EXPECT_EQ(driver->Adapter(0).monitor, driver->Monitors()[0].handle);
    // Nine samples exist nowhere, so the answer to the application's first question is no.
    EXPECT_FALSE(driver->CheckMultiSample(0, DeviceType::Hardware, 9));
    EXPECT_TRUE(driver->CheckMultiSample(0, DeviceType::Hardware, 0));
    EXPECT_FALSE(driver->CheckMultiSample(0, DeviceType::Software, 0));
    EXPECT_TRUE(driver->CheckDepthStencilFormat(0, DeviceType::Hardware, Format::D24S8));
}

// A fresh copy of this program, started with ZR_GFX_OPEN_PROBE set, only opens the driver:
// it writes the error to stdout and exits 0 when the driver opened, 3 when it did not.
const bool probeRun = [] {
    if (std::getenv("ZR_GFX_OPEN_PROBE") == nullptr) {
        return false;
    }
    std::string error;
    auto driver = Driver::Open(&error);
    std::fputs(error.c_str(), stdout);
    std::fflush(stdout);
    _exit(driver ? 0 : 3);
}();

// Opening the driver in a child process whose EGL loader finds no vendor at all.
TEST(DriverTest, OpeningWithoutAnyEglDriverFailsWithAnError) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        setenv("ZR_GFX_OPEN_PROBE", "1", 1);
        setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent", 1);
        execl("/proc/self/exe", "probe", static_cast<char*>(nullptr));
        _exit(4);
    }
    close(pipeEnds[1]);
    std::string error(512, '\0');
    const ssize_t got = read(pipeEnds[0], error.data(), error.size());
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_GT(got, 0) << "the failure names no reason";
}

TEST_F(DeviceTest, ClearStaysInTheViewportAndIgnoresWriteMasks) {
    device().Clear({}, clear::kTarget, kBlack, 1, 0);
    device().SetRenderState(RenderState::ColorWriteEnable, 0u);
    device().SetRenderState(RenderState::ZWriteEnable, false);
    ASSERT_EQ(device().SetViewport({8, 4, 16, 8, 0, 1}), base::kOk);
    device().Clear({}, clear::kTarget, kRed, 1, 0);
    const Rect rects[] = {{0, 0, 10, 10}};
    device().SetViewport({0, 0, kSize, kSize, 0, 1});
    device().Clear(rects, clear::kTarget, 0xFF00FF00, 1, 0);
    const image::Bitmap pixels = Read();
    EXPECT_EQ(pixels.at(5, 5), 0xFF00FF00u);  // the rectangle
    EXPECT_EQ(pixels.at(12, 6), kRed);        // the viewport
    EXPECT_EQ(pixels.at(12, 12), kBlack);     // below the viewport
    EXPECT_EQ(pixels.at(30, 6), kBlack);      // right of it
}

TEST_F(DeviceTest, ClearTouchesOnlyTheNamedBuffers) {
    device().Clear({}, clear::kTarget | clear::kDepth | clear::kStencil, kBlack, 0.25f, 7);
    device().Clear({}, clear::kTarget, kRed, 1.0f, 0);
    // Depth is still 0.25: a quad at 0.5 fails LESSEQUAL, one at 0.2 passes.
    device().SetRenderState(RenderState::Lighting, false);
    DrawColorQuad(0xFF0000FF, 0.5f);
    EXPECT_EQ(Read().at(4, 4), kRed);
    DrawColorQuad(0xFF0000FF, 0.2f);
    EXPECT_EQ(Read().at(4, 4), 0xFF0000FFu);
}

TEST_F(DeviceTest, DepthRunsFromZeroToOneAndScreenYGrowsDownwards) {
    device().Clear({}, clear::kTarget | clear::kDepth, kBlack, 1, 0);
    device().SetRenderState(RenderState::Lighting, false);
    // Top half red at depth 0.9, then a full green quad at depth 0.95 and a blue one at 0.
    DrawColorQuad(kRed, 0.9f, -1, 1, 1, 0);
    DrawColorQuad(0xFF00FF00, 0.95f);
    DrawColorQuad(0xFF0000FF, 0.0f, -1, 0, 1, -1);
    const image::Bitmap pixels = Read();
    DumpPng(pixels, "depth");
    EXPECT_EQ(pixels.at(16, 4), kRed);
    EXPECT_EQ(pixels.at(16, 28), 0xFF0000FFu);
}

// A perspective projection whose clip z runs from 0 at the near plane to w at the far one.
TEST_F(DeviceTest, PerspectiveDepthKeepsTheNearerSurface) {
    const float n = 1, f = 10;
    math::Mat4 projection;
    projection[2][2] = f / (f - n);
    projection[2][3] = 1;
    projection[3][2] = -n * f / (f - n);
    projection[3][3] = 0;
    device().SetTransform(TransformState::Projection, projection);
    device().SetRenderState(RenderState::Lighting, false);
    device().Clear({}, clear::kTarget | clear::kDepth, kBlack, 1, 0);
    // A near red quad covering the left half of the view at z 2, then a far blue one over all
    // of it at z 8, then a blue one behind the far plane.
    DrawFan<ColorVertex>({{-2, 2, 2, kRed}, {0, 2, 2, kRed}, {0, -2, 2, kRed}, {-2, -2, 2, kRed}},
                         kColorFvf);
    DrawFan<ColorVertex>({{-8, 8, 8, 0xFF0000FF},
                          {8, 8, 8, 0xFF0000FF},
                          {8, -8, 8, 0xFF0000FF},
                          {-8, -8, 8, 0xFF0000FF}},
                         kColorFvf);
    DrawFan<ColorVertex>({{-20, 20, 12, 0xFF00FF00},
                          {20, 20, 12, 0xFF00FF00},
                          {20, -20, 12, 0xFF00FF00},
                          {-20, -20, 12, 0xFF00FF00}},
                         kColorFvf);
    const image::Bitmap pixels = Read();
    DumpPng(pixels, "perspective");
    EXPECT_EQ(pixels.at(8, 16), kRed);
    EXPECT_EQ(pixels.at(24, 16), 0xFF0000FFu);
}

TEST_F(DeviceTest, CullModesNameScreenWinding) {
    device().SetRenderState(RenderState::Lighting, false);
    struct Case {
        Cull cull;
        bool clockwiseDrawn;
        bool counterClockwiseDrawn;
    };
    for (const Case& c : {Case{Cull::None, true, true}, Case{Cull::CounterClockwise, true, false},
                          Case{Cull::Clockwise, false, true}}) {
        device().Clear({}, clear::kTarget | clear::kDepth, kBlack, 1, 0);
        device().SetRenderState(RenderState::CullMode, c.cull);
        // Left half clockwise on screen, right half counter-clockwise.
        DrawFan<ColorVertex>(
            {{-1, 1, 0.5f, kRed}, {0, 1, 0.5f, kRed}, {0, -1, 0.5f, kRed}, {-1, -1, 0.5f, kRed}},
            kColorFvf);
        DrawFan<ColorVertex>(
            {{0, 1, 0.5f, kRed}, {0, -1, 0.5f, kRed}, {1, -1, 0.5f, kRed}, {1, 1, 0.5f, kRed}},
            kColorFvf);
        const image::Bitmap pixels = Read();
        EXPECT_EQ(pixels.at(8, 16) == kRed, c.clockwiseDrawn) << static_cast<int>(c.cull);
        EXPECT_EQ(pixels.at(24, 16) == kRed, c.counterClockwiseDrawn) << static_cast<int>(c.cull);
    }
}

TEST_F(DeviceTest, DirectionalLightByHand) {
    device().Clear({}, clear::kTarget | clear::kDepth, kBlack, 1, 0);
    Material material;
    material.diffuse = {0.6f, 0.2f, 1.0f, 1.0f};
    material.ambient = {1, 1, 1, 1};
    device().SetMaterial(material);
    device().SetRenderState(RenderState::Ambient, 0xFF333333u);  // 0.2
    Light light;
    light.type = LightType::Directional;
    light.diffuse = {1, 1, 1, 1};
    light.direction = {0, 0, 1};  // away from the viewer, onto the quad's front
    device().SetLight(0, light);
    device().LightEnable(0, true);
    DrawFan<LitVertex>({{-1, 1, 0.5f, 0, 0, -1},
                        {1, 1, 0.5f, 0, 0, -1},
                        {1, -1, 0.5f, 0, 0, -1},
                        {-1, -1, 0.5f, 0, 0, -1}},
                       kLitFvf);
    // 0.2 ambient + 0.6 / 0.2 / 1.0 diffuse: (0.8, 0.4, 1.0).
    EXPECT_TRUE(NearColor(Read().at(16, 16), 0xFFCC66FF));
}

TEST_F(DeviceTest, TexturedQuadModulatesTheDiffuseColour) {
    device().Clear({}, clear::kTarget | clear::kDepth, kBlack, 1, 0);
    device().SetRenderState(RenderState::Lighting, false);
    auto texture = MakeTexture(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    device().SetTexture(0, texture);
    const Color half = 0xFF808080;
    DrawFan<TexturedVertex>({{-1, 1, 0.5f, half, 0, 0},
                             {1, 1, 0.5f, half, 1, 0},
                             {1, -1, 0.5f, half, 1, 1},
                             {-1, -1, 0.5f, half, 0, 1}},
                            kTexturedFvf);
    const image::Bitmap pixels = Read();
    DumpPng(pixels, "textured");
    EXPECT_TRUE(NearColor(pixels.at(4, 4), 0xFF800000));
    EXPECT_TRUE(NearColor(pixels.at(28, 4), 0xFF008000));
    EXPECT_TRUE(NearColor(pixels.at(4, 28), 0xFF000080));
    EXPECT_TRUE(NearColor(pixels.at(28, 28), 0xFF808080));
}

// A quad from (-0.5, -0.5) to (w - 0.5, h - 0.5) in pixels samples each texel at its centre,
// so even bilinear filtering copies the texture exactly.
TEST_F(DeviceTest, PreTransformedQuadCopiesTexelsOneToOne) {
    std::vector<Color> texels(kSize * kSize);
    for (std::uint32_t i = 0; i < texels.size(); ++i) {
        texels[i] = 0xFF000000 | (i * 2654435761u & 0xFFFFFF);
    }
    auto texture = MakeTexture(kSize, kSize, texels);
    device().SetTexture(0, texture);
    device().SetSamplerState(0, SamplerState::MagFilter, TextureFilter::Linear);
    device().SetSamplerState(0, SamplerState::MinFilter, TextureFilter::Linear);
    device().SetTextureStageState(0, StageState::ColorOp, TextureOp::SelectArg1);
    const float e = static_cast<float>(kSize) - 0.5f;
    DrawFan<ScreenVertex>({{-0.5f, -0.5f, 0, 1, kBlack, 0, 0},
                           {e, -0.5f, 0, 1, kBlack, 1, 0},
                           {e, e, 0, 1, kBlack, 1, 1},
                           {-0.5f, e, 0, 1, kBlack, 0, 1}},
                          kScreenFvf);
    const image::Bitmap pixels = Read();
    ASSERT_EQ(pixels.pixels.size(), texels.size());
    EXPECT_TRUE(pixels.pixels == texels);
}

TEST_F(DeviceTest, IndexedDrawReadsIndicesFromTheirCpuCopy) {
    device().Clear({}, clear::kTarget | clear::kDepth, kBlack, 1, 0);
    device().SetRenderState(RenderState::Lighting, false);
    auto vertices = Buffer<ColorVertex>({{-1, 1, 0.5f, kRed},
                                         {1, 1, 0.5f, kRed},
                                         {1, -1, 0.5f, kRed},
                                         {-1, -1, 0.5f, kRed},
                                         {9, 9, 9, 0}},
                                        kColorFvf);
    std::shared_ptr<IndexBuffer> indices;
    ASSERT_EQ(device().CreateIndexBuffer(12, 0, Format::Index16, Pool::Managed, &indices),
              base::kOk);
    void* data = nullptr;
    ASSERT_EQ(indices->Lock(0, 0, &data), base::kOk);
    const std::uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
    std::memcpy(data, quad, sizeof(quad));
    indices->Unlock();
    device().SetFvf(kColorFvf);
    device().SetStreamSource(vertices, 0, sizeof(ColorVertex));
    device().SetIndices(indices);
    // Only the first triangle (upper right half).
    ASSERT_EQ(device().DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 0, 1), base::kOk);
    image::Bitmap pixels = Read();
    EXPECT_EQ(pixels.at(28, 4), kRed);
    EXPECT_EQ(pixels.at(4, 28), kBlack);
    // Once drawn, the bytes read back are still those written, through a read-only lock too.
    EXPECT_EQ(std::memcmp(indices->Bytes().data(), quad, sizeof(quad)), 0);
    ASSERT_EQ(indices->Lock(0, 0, &data, lock::kReadOnly), base::kOk);
    EXPECT_EQ(std::memcmp(data, quad, sizeof(quad)), 0);
    indices->Unlock();
    // Rewriting the indices through a lock is seen by the next draw.
    ASSERT_EQ(indices->Lock(6, 6, &data), base::kOk);
    const std::uint16_t second[3] = {0, 2, 3};
    std::memcpy(data, second, sizeof(second));
    indices->Unlock();
    ASSERT_EQ(device().DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 3, 1), base::kOk);
    EXPECT_EQ(Read().at(4, 28), kRed);
    EXPECT_EQ(std::memcmp(indices->Bytes().data() + 6, second, 6), 0);
}

// A buffer or texture written through a lock after it was drawn from is uploaded again.
TEST_F(DeviceTest, RewrittenVerticesAndTexelsReachTheNextDraw) {
    device().SetRenderState(RenderState::Lighting, false);
    auto texture = MakeTexture(1, 1, {0xFFFFFFFF});
    device().SetTexture(0, texture);
    device().SetTextureStageState(0, StageState::ColorOp, TextureOp::Modulate);
    auto buffer = Buffer<TexturedVertex>({{-1, 1, 0.5f, kRed, 0, 0},
                                          {1, 1, 0.5f, kRed, 1, 0},
                                          {1, -1, 0.5f, kRed, 1, 1},
                                          {-1, -1, 0.5f, kRed, 0, 1}},
                                         kTexturedFvf);
    device().SetFvf(kTexturedFvf);
    device().SetStreamSource(buffer, 0, sizeof(TexturedVertex));
    const auto draw = [&] {
        device().Clear({}, clear::kTarget | clear::kDepth, kBlack, 1, 0);
        EXPECT_EQ(device().DrawPrimitive(PrimitiveType::TriangleFan, 0, 2), base::kOk);
        return Read().at(16, 16);
    };
    EXPECT_EQ(draw(), kRed);

    void* data = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &data), base::kOk);
    auto* vertices = static_cast<TexturedVertex*>(data);
    for (int i = 0; i < 4; ++i) {
        vertices[i].diffuse = 0xFFFFFF00;
    }
    buffer->Unlock();
    EXPECT_EQ(draw(), 0xFFFFFF00u);

    LockedRect locked;
    ASSERT_EQ(texture->LockRect(0, &locked), base::kOk);
    *static_cast<Color*>(locked.bits) = 0xFF00FF00;
    texture->UnlockRect(0);
    EXPECT_EQ(draw(), 0xFF00FF00u);
}

TEST_F(DeviceTest, DrawsThatReachBeyondTheStreamAreRefused) {
    auto vertices =
        Buffer<ColorVertex>({{0, 0, 0, kRed}, {1, 0, 0, kRed}, {0, 1, 0, kRed}}, kColorFvf);
    std::shared_ptr<IndexBuffer> indices;
    ASSERT_EQ(device().CreateIndexBuffer(6, 0, Format::Index16, Pool::Managed, &indices),
              base::kOk);
    void* data = nullptr;
    indices->Lock(0, 0, &data);
    const std::uint16_t tri[3] = {0, 1, 7};
    std::memcpy(data, tri, sizeof(tri));
    indices->Unlock();
    device().SetFvf(kColorFvf);
    device().SetStreamSource(vertices, 0, sizeof(ColorVertex));
    device().SetIndices(indices);
    EXPECT_EQ(device().DrawPrimitive(PrimitiveType::TriangleList, 1, 1), kInvalidCall);
    EXPECT_EQ(device().DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 3, 0, 1),
              kInvalidCall);
    EXPECT_EQ(device().DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 3, 1, 1),
              kInvalidCall);
    EXPECT_EQ(device().DrawPrimitive(PrimitiveType::TriangleList, 0, 1), base::kOk);
    // A negative base vertex is fine while every index plus it stays inside.
    device().SetStreamSource(vertices, 0, sizeof(ColorVertex));
    indices->Lock(0, 0, &data);
    const std::uint16_t shifted[3] = {1, 2, 3};
    std::memcpy(data, shifted, sizeof(shifted));
    indices->Unlock();
    EXPECT_EQ(device().DrawIndexedPrimitive(PrimitiveType::TriangleList, -1, 0, 3, 0, 1),
              base::kOk);
    EXPECT_EQ(device().DrawIndexedPrimitive(PrimitiveType::TriangleList, -2, 0, 3, 0, 1),
              kInvalidCall);
    // A range once found inside is checked again after the indices are written.
    indices->Lock(0, 0, &data);
    const std::uint16_t beyond[3] = {1, 2, 9};
    std::memcpy(data, beyond, sizeof(beyond));
    indices->Unlock();
    EXPECT_EQ(device().DrawIndexedPrimitive(PrimitiveType::TriangleList, -1, 0, 3, 0, 1),
              kInvalidCall);
    // The last vertex must fit whole, however short the stride.
    device().SetStreamSource(vertices, 8, 8);
    EXPECT_EQ(device().DrawPrimitive(PrimitiveType::TriangleList, 1, 1), base::kOk);
    EXPECT_EQ(device().DrawPrimitive(PrimitiveType::TriangleList, 2, 1), kInvalidCall);
}

TEST_F(DeviceTest, TexturesKeepEveryMipLevelWithoutRounding) {
    std::shared_ptr<Texture> texture;
    ASSERT_EQ(device().CreateTexture(5, 3, 0, 0, Format::A8R8G8B8, Pool::Managed, &texture),
              base::kOk);
    ASSERT_EQ(texture->LevelCount(), 3u);
    const std::uint32_t sizes[3][2] = {{5, 3}, {2, 1}, {1, 1}};
    for (std::uint32_t level = 0; level < 3; ++level) {
        SurfaceDesc desc;
        ASSERT_EQ(texture->GetLevelDesc(level, &desc), base::kOk);
        EXPECT_EQ(desc.width, sizes[level][0]);
        EXPECT_EQ(desc.height, sizes[level][1]);
        LockedRect locked;
        ASSERT_EQ(texture->LockRect(level, &locked), base::kOk);
        EXPECT_EQ(locked.pitch, static_cast<std::int32_t>(sizes[level][0] * 4));
        static_cast<std::uint8_t*>(locked.bits)[0] = static_cast<std::uint8_t>(level + 1);
        EXPECT_EQ(texture->LockRect(level, &locked), kInvalidCall);  // locked twice
        texture->UnlockRect(level);
        ASSERT_EQ(texture->LockRect(level, &locked, nullptr, lock::kReadOnly), base::kOk);
        EXPECT_EQ(static_cast<std::uint8_t*>(locked.bits)[0], level + 1);
        texture->UnlockRect(level);
    }
    SurfaceDesc desc;
    EXPECT_EQ(texture->GetLevelDesc(3, &desc), kInvalidCall);
    std::shared_ptr<Texture> palette;
    EXPECT_EQ(device().CreateTexture(4, 4, 1, 0, Format::P8, Pool::Managed, &palette),
              kNotAvailable);
}

TEST_F(DeviceTest, RedundantStateNeverReachesGl) {
    device().SetRenderState(RenderState::Lighting, false);
    device().SetRenderState(RenderState::AlphaBlendEnable, true);
    device().SetRenderState(RenderState::SrcBlend, Blend::SrcAlpha);
    DrawColorQuad(kRed);
    const auto before = device().GetStatistics();
    // The same states again, and the same draw from a new buffer of the same layout.
    device().SetRenderState(RenderState::Lighting, false);
    device().SetRenderState(RenderState::AlphaBlendEnable, true);
    device().SetRenderState(RenderState::SrcBlend, Blend::SrcAlpha);
    DrawColorQuad(kRed);
    const auto after = device().GetStatistics();
    EXPECT_EQ(after.draws, before.draws + 1);
    EXPECT_EQ(after.programsBuilt, before.programsBuilt);
    // Only the new buffer's binding and its attribute pointers.
    EXPECT_LE(after.glStateCalls - before.glStateCalls, 4u);
}

// Each program holds the world transform it was last drawn with: objects that move while the
// draws switch between two programs must each land where their own transform puts them.
TEST_F(DeviceTest, MovedObjectsLandInPlaceWhileProgramsAlternate) {
    device().Clear({}, clear::kTarget | clear::kDepth, kBlack, 1, 0);
    device().SetRenderState(RenderState::Lighting, false);
    device().SetTexture(0, MakeTexture(1, 1, {0xFFFFFFFF}));
    // The top-left and the bottom-left quarter, drawn plain or through the white texture.
    const auto plain = [this](Color color, float top) {
        DrawColorQuad(color, 0.5f, -1, top, 0, top - 1);
    };
    const auto textured = [this](Color color, float top) {
        DrawFan<TexturedVertex>({{-1, top, 0.5f, color, 0, 0},
                                 {0, top, 0.5f, color, 1, 0},
                                 {0, top - 1, 0.5f, color, 1, 1},
                                 {-1, top - 1, 0.5f, color, 0, 1}},
                                kTexturedFvf);
    };
    const math::Mat4 right = math::Translation({1, 0, 0});
    plain(kRed, 1);
    device().SetTransform(TransformState::World, right);
    textured(0xFF00FF00, 1);
    plain(0xFF0000FF, 0);
    device().SetTransform(TransformState::World, math::Mat4{});
    textured(0xFFFFFF00, 0);
    const image::Bitmap pixels = Read();
    DumpPng(pixels, "alternating_programs");
    EXPECT_EQ(pixels.at(8, 8), kRed);
    EXPECT_EQ(pixels.at(24, 8), 0xFF00FF00u);
    EXPECT_EQ(pixels.at(24, 24), 0xFF0000FFu);
    EXPECT_EQ(pixels.at(8, 24), 0xFFFFFF00u);
}

TEST_F(DeviceTest, StateGettersReturnWhatWasSet) {
    math::Mat4 world;
    world[3][0] = 2;
    device().SetTransform(TransformState::World, world);
    EXPECT_EQ(device().GetTransform(TransformState::World)[3][0], 2);
    device().SetRenderStateFloat(RenderState::FogStart, 2.5f);
    EXPECT_EQ(device().GetRenderStateFloat(RenderState::FogStart), 2.5f);
    EXPECT_EQ(device().GetRenderState(RenderState::ClipPlaneEnable), 0u);
    device().SetRenderState(RenderState::ClipPlaneEnable, 5u);
    EXPECT_EQ(device().GetRenderState(RenderState::ClipPlaneEnable), 5u);
    EXPECT_EQ(device().GetRenderState(RenderState::Lighting), 1u);
    device().SetTextureStageState(1, StageState::ColorOp, TextureOp::Modulate);
    EXPECT_EQ(device().GetTextureStageState(1, StageState::ColorOp),
              static_cast<std::uint32_t>(TextureOp::Modulate));
    EXPECT_EQ(device().GetSamplerState(3, SamplerState::AddressU),
              static_cast<std::uint32_t>(TextureAddress::Wrap));
    Light light;
    light.type = LightType::Point;
    light.range = 7;
    ASSERT_EQ(device().SetLight(12, light), base::kOk);
    Light read;
    ASSERT_EQ(device().GetLight(12, &read), base::kOk);
    EXPECT_EQ(read.range, 7);
    EXPECT_EQ(device().GetLight(3, &read), kInvalidCall);
    // Eight lights at any index; a ninth cannot be enabled.
    for (std::uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(device().LightEnable(i * 10, true), base::kOk);
    }
    EXPECT_EQ(device().LightEnable(99, true), kInvalidCall);
    EXPECT_TRUE(device().GetLightEnable(70));
    EXPECT_FALSE(device().GetLightEnable(99));
}

}  // namespace
}  // namespace gfx::testing
