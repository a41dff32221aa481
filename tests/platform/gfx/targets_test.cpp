// Render targets, read-back, multisampling, resets, scripted faults and the device thread.

#include <chrono>
#include <thread>

#include "platform/gfx/device_fixture.h"

namespace gfx::testing {
namespace {

constexpr Color kBlack = 0xFF000000;
constexpr Color kRed = 0xFFFF0000;
constexpr Color kBlue = 0xFF0000FF;

class TargetTest : public DeviceTest {
  protected:
    void SetUp() override {
        DeviceTest::SetUp();
        device().SetRenderState(RenderState::Lighting, false);
        device().SetTextureStageState(0, StageState::ColorOp, TextureOp::Disable);
    }
};

TEST_F(TargetTest, RenderToTextureWithItsOwnDepthThenSampleIt) {
    std::shared_ptr<Texture> texture;
    ASSERT_EQ(device().CreateTexture(16, 16, 1, usage::kRenderTarget, Format::A8R8G8B8,
                                     Pool::Default, &texture),
              base::kOk);
    auto backBuffer = device().GetRenderTarget();
    ASSERT_EQ(device().SetRenderTarget(texture->GetSurfaceLevel(0)), base::kOk);
    EXPECT_EQ(device().GetViewport().width, 16u);
    // The back buffer's depth buffer is larger; drawing into the texture still tests depth.
    device().Clear({}, clear::kTarget | clear::kDepth, kBlack, 1, 0);
    DrawColorQuad(kRed, 0.3f, -1, 1, 0, -1);  // left half, near
    DrawColorQuad(kBlue, 0.6f);               // everywhere, farther
    // Reading the texture back: rows from the top, B, G, R, A.
    LockedRect locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, lock::kReadOnly), base::kOk);
    const auto* row = static_cast<const Color*>(locked.bits);
    EXPECT_EQ(row[2], kRed);
    EXPECT_EQ(row[12], kBlue);
    texture->UnlockRect(0);

    // Now draw the texture onto the back buffer.
    device().SetRenderTarget(backBuffer);
    device().Clear({}, clear::kTarget | clear::kDepth, kBlack, 1, 0);
    device().SetTexture(0, texture);
    device().SetTextureStageState(0, StageState::ColorOp, TextureOp::SelectArg1);
    DrawFan<TexturedVertex>({{-1, 1, 0.5f, 0, 0, 0},
                             {1, 1, 0.5f, 0, 1, 0},
                             {1, -1, 0.5f, 0, 1, 1},
                             {-1, -1, 0.5f, 0, 0, 1}},
                            kTexturedFvf);
    const image::Bitmap pixels = Read();
    EXPECT_EQ(pixels.at(4, 4), kRed);
    EXPECT_EQ(pixels.at(28, 28), kBlue);
}

TEST_F(TargetTest, LockableOffScreenTargetReadsBackTrueAlpha) {
    std::shared_ptr<Surface> target, depth;
    ASSERT_EQ(device().CreateRenderTarget(8, 4, Format::A8R8G8B8, 0, true, &target), base::kOk);
    ASSERT_EQ(device().CreateDepthStencilSurface(8, 4, Format::D24S8, 0, &depth), base::kOk);
    device().SetRenderTarget(target);
    device().SetDepthStencilSurface(depth);
    device().Clear({}, clear::kTarget | clear::kDepth, 0x20102030, 1, 0);
    DrawColorQuad(0x80FF0000, 0.5f, -1, 1, 0, -1);
    LockedRect locked;
    ASSERT_EQ(target->LockRect(&locked), base::kOk);
    EXPECT_EQ(locked.pitch, 32);
    const auto* pixels = static_cast<const Color*>(locked.bits);
    EXPECT_EQ(pixels[0], 0x80FF0000u);
    EXPECT_EQ(pixels[3 * 8 + 7], 0x20102030u);
    target->UnlockRect();
    // Depth surfaces and targets not made lockable cannot be locked.
    EXPECT_EQ(depth->LockRect(&locked), kInvalidCall);
    std::shared_ptr<Surface> hidden;
    device().CreateRenderTarget(8, 4, Format::A8R8G8B8, 0, false, &hidden);
    EXPECT_EQ(hidden->LockRect(&locked), kInvalidCall);
}

TEST_F(TargetTest, PresentHandsOverTheSourceRectangle) {
    device().Clear({}, clear::kTarget, kBlack, 1, 0);
    const Rect corner[] = {{4, 2, 8, 6}};
    device().Clear(corner, clear::kTarget, kRed, 1, 0);
    CaptureTarget target;
    const Rect source = {4, 2, 12, 6};
    const Rect destination = {100, 50, 108, 54};
    ASSERT_EQ(device().Present(&source, &destination, &target), base::kOk);
    EXPECT_EQ(target.destination, destination);
    ASSERT_EQ(target.pixels.width, 8);
    ASSERT_EQ(target.pixels.height, 4);
    EXPECT_EQ(target.pixels.at(0, 0), kRed);
    EXPECT_EQ(target.pixels.at(3, 3), kRed);
    EXPECT_EQ(target.pixels.at(4, 0), kBlack);
    EXPECT_EQ(device().Present(nullptr, nullptr, nullptr), base::kInvalidArg);
}

// A driver that offers multisampling; the tests are skipped where it offers none.
class MultisampleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        driver = Driver::Open(&error);
        ASSERT_TRUE(driver) << error;
        if (driver->Adapter(0).multiSamples.empty()) {
            GTEST_SKIP() << "the driver offers no multisampling";
        }
        samples = driver->Adapter(0).multiSamples.back();
    }
    std::shared_ptr<Driver> driver;
    MultiSample samples = 0;
};

// The back buffer may be multisampled; presenting resolves it. Off-screen targets made
// without samples give the exact pixels that picking needs.
TEST_F(MultisampleTest, BackBufferIsResolvedAndPickingTargetsStayExact) {
    PresentParameters parameters;
    parameters.backBufferWidth = 32;
    parameters.backBufferHeight = 32;
    parameters.multiSampleType = samples;
    std::unique_ptr<Device> device;
    ASSERT_EQ(driver->CreateDevice(0, DeviceType::Hardware, 0, parameters, &device), base::kOk);
    device->SetRenderState(RenderState::Lighting, false);
    device->SetTextureStageState(0, StageState::ColorOp, TextureOp::Disable);
    device->SetRenderState(RenderState::CullMode, Cull::None);
    auto draw = [&] {
        device->Clear({}, clear::kTarget | clear::kDepth, kBlack, 1, 0);
        // A triangle whose slanted edge crosses pixels.
        const ColorVertex tri[3] = {{-1, 1, 0.5f, kRed}, {1, 1, 0.5f, kRed}, {-1, -1, 0.5f, kRed}};
        std::shared_ptr<VertexBuffer> vb;
        device->CreateVertexBuffer(sizeof(tri), 0, kColorFvf, Pool::Managed, &vb);
        void* data = nullptr;
        vb->Lock(0, 0, &data);
        std::memcpy(data, tri, sizeof(tri));
        vb->Unlock();
        device->SetFvf(kColorFvf);
        device->SetStreamSource(vb, 0, sizeof(ColorVertex));
        ASSERT_EQ(device->DrawPrimitive(PrimitiveType::TriangleList, 0, 1), base::kOk);
    };
    auto countMixed = [](const std::uint8_t* rows, std::size_t pitch) {
        int mixed = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                Color c;
                std::memcpy(&c, rows + pitch * y + 4 * x, 4);
                mixed += c != kRed && c != kBlack;
            }
        }
        return mixed;
    };
    draw();
    CaptureTarget presented;
    ASSERT_EQ(device->Present(nullptr, nullptr, &presented), base::kOk);
    EXPECT_GT(
        countMixed(reinterpret_cast<const std::uint8_t*>(presented.pixels.pixels.data()), 32 * 4),
        0)
        << "the edge is smoothed";

    // A texture target keeps the multisampled depth buffer set; it draws with its own.
    std::shared_ptr<Texture> texture;
    ASSERT_EQ(device->CreateTexture(32, 32, 1, usage::kRenderTarget, Format::A8R8G8B8,
                                    Pool::Default, &texture),
              base::kOk);
    device->SetRenderTarget(texture->GetSurfaceLevel(0));
    draw();
    {
        LockedRect locked;
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, lock::kReadOnly), base::kOk);
        EXPECT_EQ(static_cast<const Color*>(locked.bits)[0], kRed);
        EXPECT_EQ(static_cast<const Color*>(locked.bits)[32 * 32 - 1], kBlack);
        texture->UnlockRect(0);
    }

    std::shared_ptr<Surface> target, depth;
    ASSERT_EQ(device->CreateRenderTarget(32, 32, Format::A8R8G8B8, 0, true, &target), base::kOk);
    ASSERT_EQ(device->CreateDepthStencilSurface(32, 32, Format::D24S8, 0, &depth), base::kOk);
    device->SetRenderTarget(target);
    device->SetDepthStencilSurface(depth);
    draw();
    LockedRect locked;
    ASSERT_EQ(target->LockRect(&locked), base::kOk);
    EXPECT_EQ(countMixed(static_cast<const std::uint8_t*>(locked.bits),
                         static_cast<std::size_t>(locked.pitch)),
              0);
    target->UnlockRect();
}

// A multisampled device has the driver's programs for its first clear and resolve compiled on
// a thread of its own once it is made. Whether the device is first used at once, on another
// thread than the one that made it, or only once that work is surely done, or never, it draws
// the same picture as GL's starting state gives: a clear cut to part of the target, a slanted
// edge that is smoothed, and nothing outside.
TEST_F(MultisampleTest, FirstUseDrawsTheSameWhenEverItComes) {
    const auto make = [&](std::uint32_t width, std::uint32_t height) {
        PresentParameters parameters;
        parameters.backBufferWidth = width;
        parameters.backBufferHeight = height;
        parameters.multiSampleType = samples;
        parameters.enableAutoDepthStencil = true;
        parameters.autoDepthStencilFormat = Format::D24S8;
        std::unique_ptr<Device> device;
        // Made on a thread of its own, as the engine makes its devices.
        std::thread([&] {
            EXPECT_EQ(driver->CreateDevice(0, DeviceType::Hardware, 0, parameters, &device),
                      base::kOk);
        }).join();
        return device;
    };
    const auto picture = [](Device& device) {
        device.SetRenderState(RenderState::Lighting, false);
        device.SetTextureStageState(0, StageState::ColorOp, TextureOp::Disable);
        device.SetRenderState(RenderState::CullMode, Cull::None);
        const Rect part[1] = {{2, 3, 20, 17}};
        EXPECT_EQ(device.SetViewport({0, 0, 24, 20, 0, 1}), base::kOk);
        device.Clear({}, clear::kTarget | clear::kDepth, kBlack, 1, 0);
        device.Clear(part, clear::kTarget | clear::kDepth, kBlue, 0.3f, 0);
        const ColorVertex tri[3] = {{-1, 1, 0.5f, kRed}, {1, 1, 0.5f, kRed}, {-1, -1, 0.5f, kRed}};
        std::shared_ptr<VertexBuffer> vb;
        device.CreateVertexBuffer(sizeof(tri), 0, kColorFvf, Pool::Managed, &vb);
        void* data = nullptr;
        vb->Lock(0, 0, &data);
        std::memcpy(data, tri, sizeof(tri));
        vb->Unlock();
        device.SetFvf(kColorFvf);
        device.SetStreamSource(vb, 0, sizeof(ColorVertex));
        EXPECT_EQ(device.DrawPrimitive(PrimitiveType::TriangleList, 0, 1), base::kOk);
        const Rect all = {0, 0, 24, 20};
        CaptureTarget presented;
        EXPECT_EQ(device.Present(&all, nullptr, &presented), base::kOk);
        return presented.pixels;
    };
    // Never used: made and let go at once.
    make(24, 20).reset();
    // Extents of both kinds: the storage's first extents, and powers of two.
    for (const auto& [width, height] : {std::pair{300u, 200u}, std::pair{32u, 64u}}) {
        SCOPED_TRACE(width);
        auto atOnce = make(width, height);
        const image::Bitmap first = picture(*atOnce);
        auto later = make(width, height);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const image::Bitmap second = picture(*later);
        int smoothed = 0;
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 24; ++x) {
                ASSERT_EQ(first.at(x, y), second.at(x, y)) << x << ", " << y;
                const Color c = first.at(x, y);
                smoothed += c != kRed && c != kBlack && c != kBlue;
            }
        }
        EXPECT_GT(smoothed, 0) << "the edge is smoothed";
        // In the part its nearer depth keeps the triangle out; outside it, the triangle is
        // drawn over black.
        EXPECT_EQ(first.at(5, 5), kBlue);
        EXPECT_EQ(first.at(18, 15), kBlue);
        EXPECT_EQ(first.at(1, 2), kRed);
        EXPECT_EQ(first.at(18, 1), kRed);
        EXPECT_EQ(first.at(22, 18), kBlack);
    }
}

// A back buffer's storage is made only as large as the part drawn so far; drawing a larger
// part later keeps every sample, depth and stencil value already there.
TEST(BackBufferStorageTest, GrowingKeepsWhatWasDrawn) {
    std::string error;
    auto driver = Driver::Open(&error);
    ASSERT_TRUE(driver) << error;
    const auto& offered = driver->Adapter(0).multiSamples;
    std::vector<MultiSample> samplings = {0};
    if (!offered.empty()) {
        samplings.push_back(offered.back());
    }
    constexpr Color kGreen = 0xFF00FF00;
    for (const MultiSample sampling : samplings) {
        SCOPED_TRACE(sampling);
        PresentParameters parameters;
        parameters.backBufferWidth = 600;
        parameters.backBufferHeight = 500;
        parameters.multiSampleType = sampling;
        std::unique_ptr<Device> device;
        ASSERT_EQ(driver->CreateDevice(0, DeviceType::Hardware, 0, parameters, &device), base::kOk);
        device->SetRenderState(RenderState::Lighting, false);
        device->SetTextureStageState(0, StageState::ColorOp, TextureOp::Disable);
        device->SetRenderState(RenderState::CullMode, Cull::None);
        const auto draw = [&](const std::vector<ColorVertex>& vertices) {
            std::shared_ptr<VertexBuffer> buffer;
            const auto bytes = static_cast<std::uint32_t>(vertices.size() * sizeof(ColorVertex));
            device->CreateVertexBuffer(bytes, 0, kColorFvf, Pool::Managed, &buffer);
            void* data = nullptr;
            buffer->Lock(0, 0, &data);
            std::memcpy(data, vertices.data(), bytes);
            buffer->Unlock();
            device->SetFvf(kColorFvf);
            device->SetStreamSource(buffer, 0, sizeof(ColorVertex));
            ASSERT_EQ(device->DrawPrimitive(PrimitiveType::TriangleFan, 0,
                                            static_cast<std::uint32_t>(vertices.size() - 2)),
                      base::kOk);
        };
        const auto quad = [](Color color, float z) {
            return std::vector<ColorVertex>{
                {-1, 1, z, color}, {1, 1, z, color}, {1, -1, z, color}, {-1, -1, z, color}};
        };
        const auto present = [&](const Rect& source) {
            CaptureTarget target;
            EXPECT_EQ(device->Present(&source, nullptr, &target), base::kOk);
            return target.pixels;
        };

        // A small corner first: near depth, stencil 7, and a slanted edge nearer still.
        ASSERT_EQ(device->SetViewport({0, 0, 40, 30, 0, 1}), base::kOk);
        device->Clear({}, clear::kTarget | clear::kDepth | clear::kStencil, kBlack, 0.2f, 7);
        draw({{-1, 1, 0.1f, kRed}, {1, 1, 0.1f, kRed}, {-1, -1, 0.1f, kRed}});
        const image::Bitmap corner = present({0, 0, 40, 30});

        // Then all of it, which needs more storage than the corner did.
        ASSERT_EQ(device->SetViewport({0, 0, 600, 500, 0, 1}), base::kOk);
        const Rect outside[2] = {{40, 0, 600, 500}, {0, 30, 40, 500}};
        device->Clear(outside, clear::kTarget | clear::kDepth | clear::kStencil, kBlack, 1, 0);
        draw(quad(kBlue, 0.5f));  // behind the corner's depth
        const image::Bitmap whole = present({0, 0, 600, 500});
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                ASSERT_EQ(whole.at(x, y), corner.at(x, y)) << x << ", " << y;
            }
        }
        EXPECT_EQ(whole.at(599, 499), kBlue);
        EXPECT_EQ(whole.at(41, 10), kBlue);

        // The stencil of the corner came along as well.
        device->SetRenderState(RenderState::StencilEnable, true);
        device->SetRenderState(RenderState::StencilFunc,
                               static_cast<std::uint32_t>(Compare::Equal));
        device->SetRenderState(RenderState::StencilRef, 7);
        device->SetRenderState(RenderState::ZFunc, static_cast<std::uint32_t>(Compare::Always));
        draw(quad(kGreen, 0.5f));
        const image::Bitmap stencilled = present({0, 0, 600, 500});
        EXPECT_EQ(stencilled.at(39, 29), kGreen);
        EXPECT_EQ(stencilled.at(40, 29), kBlue);
        EXPECT_EQ(stencilled.at(39, 30), kBlue);
    }
}

TEST_F(TargetTest, ResetRemakesTheBackBufferAndRestoresDefaultStates) {
    device().SetRenderState(RenderState::ZFunc, Compare::Always);
    PresentParameters parameters = device().GetPresentParameters();
    parameters.backBufferWidth = 20;
    parameters.backBufferHeight = 0;  // becomes 1
    ASSERT_EQ(device().Reset(parameters), base::kOk);
    EXPECT_EQ(parameters.backBufferHeight, 1u);
    EXPECT_EQ(device().GetBackBuffer()->GetDesc().width, 20u);
    EXPECT_EQ(device().GetViewport().width, 20u);
    EXPECT_EQ(device().GetRenderState(RenderState::ZFunc),
              static_cast<std::uint32_t>(Compare::LessEqual));
    parameters.backBufferHeight = 10;
    ASSERT_EQ(device().Reset(parameters), base::kOk);
    device().Clear({}, clear::kTarget, kRed, 1, 0);
    const image::Bitmap pixels = Read();
    EXPECT_EQ(pixels.width, 20);
    EXPECT_EQ(pixels.at(19, 9), kRed);
}

TEST_F(TargetTest, ScriptedLossResetFailureAndValidation) {
    FaultScript& script = driver_->Script();
    base::HResult level = kDeviceLost;
    script.cooperativeLevel = [&](const Device&) { return level; };
    CaptureTarget target;
    EXPECT_EQ(device().TestCooperativeLevel(), kDeviceLost);
    EXPECT_EQ(device().Present(nullptr, nullptr, &target), kDeviceLost);
    level = kDeviceNotReset;
    script.reset = [](const Device&, const PresentParameters&) { return kDeviceLost; };
    PresentParameters parameters = device().GetPresentParameters();
    EXPECT_EQ(device().Reset(parameters), kDeviceLost);
    script.reset = nullptr;
    EXPECT_EQ(device().Reset(parameters), base::kOk);
    level = base::kOk;
    EXPECT_EQ(device().Present(nullptr, nullptr, &target), base::kOk);

    // Validation: the script sees the device's own verdict and may overrule it.
    base::HResult seen = 1;
    script.validate = [&](const Device&, base::HResult own) {
        seen = own;
        return kTooManyOperations;
    };
    std::uint32_t passes = 7;
    EXPECT_EQ(device().ValidateDevice(&passes), kTooManyOperations);
    EXPECT_EQ(seen, base::kOk);
    EXPECT_EQ(passes, 0u);
}

TEST(DriverScriptTest, ScriptedAdaptersAndCreationFailures) {
    std::string error;
    auto driver = Driver::Open(&error);
    ASSERT_TRUE(driver) << error;
    AdapterInfo second = driver->RealAdapter();
    second.multiSamples = {2};
    second.caps.maxSimultaneousTextures = 4;
    driver->SetAdapters({driver->RealAdapter(), second});
    ASSERT_EQ(driver->AdapterCount(), 2u);
    EXPECT_TRUE(driver->CheckMultiSample(1, DeviceType::Hardware, 2));
    EXPECT_FALSE(driver->CheckMultiSample(1, DeviceType::Hardware, 4));
    Caps caps;
    ASSERT_EQ(driver->GetDeviceCaps(1, DeviceType::Hardware, &caps), base::kOk);
    EXPECT_EQ(caps.maxSimultaneousTextures, 4u);

    std::vector<std::uint32_t> widths;
    driver->Script().create = [&](unsigned, const PresentParameters& p) {
        widths.push_back(p.backBufferWidth);
        return p.backBufferWidth > 800 ? kOutOfVideoMemory : base::kOk;
    };
    PresentParameters parameters;
    parameters.backBufferWidth = 1280;
    parameters.backBufferHeight = 1024;
    std::unique_ptr<Device> device;
    EXPECT_EQ(driver->CreateDevice(1, DeviceType::Hardware, 0, parameters, &device),
              kOutOfVideoMemory);
    EXPECT_FALSE(device);
    parameters.backBufferWidth = 640;
    EXPECT_EQ(driver->CreateDevice(1, DeviceType::Hardware, 0, parameters, &device), base::kOk);
    EXPECT_EQ(device->AdapterIndex(), 1u);
    EXPECT_EQ(widths, (std::vector<std::uint32_t>{1280, 640}));
    parameters.multiSampleType = 4;
    EXPECT_EQ(driver->CreateDevice(1, DeviceType::Hardware, 0, parameters, &device), kNotAvailable);
    EXPECT_EQ(driver->CreateDevice(2, DeviceType::Hardware, 0, parameters, &device),
              base::kInvalidArg);
}

// Creation and reset on the device thread record parameters; the drawing thread makes the GL
// objects and draws.
TEST(DeviceThreadTest, CreatedAndResetOnOneThreadDrawnOnAnother) {
    std::string error;
    auto driver = Driver::Open(&error);
    ASSERT_TRUE(driver) << error;
    std::unique_ptr<Device> device;
    std::thread deviceThread([&] {
        PresentParameters parameters;
        parameters.backBufferWidth = 8;
        parameters.backBufferHeight = 8;
        driver->CreateDevice(0, DeviceType::Hardware, behaviour::kMultithreaded, parameters,
                             &device);
    });
    deviceThread.join();
    ASSERT_TRUE(device);
    device->Clear({}, clear::kTarget, kRed, 1, 0);
    std::thread resetThread([&] {
        PresentParameters parameters = device->GetPresentParameters();
        parameters.backBufferWidth = 12;
        EXPECT_EQ(device->Reset(parameters), base::kOk);
    });
    resetThread.join();
    device->Clear({}, clear::kTarget, kBlue, 1, 0);
    CaptureTarget target;
    ASSERT_EQ(device->Present(nullptr, nullptr, &target), base::kOk);
    EXPECT_EQ(target.pixels.width, 12);
    EXPECT_EQ(target.pixels.at(11, 7), kBlue);
}

// Two devices (one per scripted adapter) each draw with their own context, in turns.
TEST(DeviceThreadTest, TwoDevicesDrawInTurns) {
    std::string error;
    auto driver = Driver::Open(&error);
    ASSERT_TRUE(driver) << error;
    driver->SetAdapters({driver->RealAdapter(), driver->RealAdapter()});
    std::unique_ptr<Device> devices[2];
    for (unsigned i = 0; i < 2; ++i) {
        PresentParameters parameters;
        parameters.backBufferWidth = 4;
        parameters.backBufferHeight = 4;
        ASSERT_EQ(driver->CreateDevice(i, DeviceType::Hardware, 0, parameters, &devices[i]),
                  base::kOk);
    }
    devices[0]->Clear({}, clear::kTarget, kRed, 1, 0);
    devices[1]->Clear({}, clear::kTarget, kBlue, 1, 0);
    CaptureTarget first, second;
    ASSERT_EQ(devices[0]->Present(nullptr, nullptr, &first), base::kOk);
    ASSERT_EQ(devices[1]->Present(nullptr, nullptr, &second), base::kOk);
    EXPECT_EQ(first.pixels.at(1, 1), kRed);
    EXPECT_EQ(second.pixels.at(1, 1), kBlue);
}

TEST(DeviceLifetimeTest, ResourcesOutliveTheirDevice) {
    std::string error;
    auto driver = Driver::Open(&error);
    ASSERT_TRUE(driver) << error;
    PresentParameters parameters;
    std::unique_ptr<Device> device;
    ASSERT_EQ(driver->CreateDevice(0, DeviceType::Hardware, 0, parameters, &device), base::kOk);
    std::shared_ptr<Texture> texture;
    device->CreateTexture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Managed, &texture);
    device->SetTexture(0, texture);
    device->Clear({}, clear::kTarget, kRed, 1, 0);
    // A drawn buffer's bytes may be the driver's storage; they come back when the device goes.
    const std::vector<ColorVertex> triangle = {
        {-1, 1, 0.5f, kRed}, {1, 1, 0.5f, kRed}, {1, -1, 0.5f, kRed}};
    std::shared_ptr<VertexBuffer> buffer;
    ASSERT_EQ(
        device->CreateVertexBuffer(sizeof(ColorVertex) * 3, 0, kColorFvf, Pool::Managed, &buffer),
        base::kOk);
    void* data = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &data), base::kOk);
    std::memcpy(data, triangle.data(), sizeof(ColorVertex) * 3);
    buffer->Unlock();
    device->SetRenderState(RenderState::Lighting, false);
    device->SetFvf(kColorFvf);
    device->SetStreamSource(buffer, 0, sizeof(ColorVertex));
    ASSERT_EQ(device->DrawPrimitive(PrimitiveType::TriangleList, 0, 1), base::kOk);
    device.reset();
    LockedRect locked;
    EXPECT_EQ(texture->LockRect(0, &locked), base::kOk);
    texture->UnlockRect(0);
    ASSERT_EQ(buffer->Bytes().size(), sizeof(ColorVertex) * 3);
    EXPECT_EQ(std::memcmp(buffer->Bytes().data(), triangle.data(), sizeof(ColorVertex) * 3), 0);
    ASSERT_EQ(buffer->Lock(0, 0, &data), base::kOk);
    static_cast<ColorVertex*>(data)->diffuse = kBlue;
    buffer->Unlock();
    EXPECT_EQ(reinterpret_cast<const ColorVertex*>(buffer->Bytes().data())->diffuse, kBlue);
}

}  // namespace
}  // namespace gfx::testing
