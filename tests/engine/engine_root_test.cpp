#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <set>

#include "engine/core/device_window.h"
#include "engine/core/fpu_control.h"
#include "engine/resources/material.h"
#include "engine/zv_api.h"
#include "engine_fixture.h"

namespace {

TEST(EngineRoot, StartsAreCountedAndTheLastStopDestroysTheEngine) {
    Material_* material = nullptr;
    EXPECT_EQ(ZVCreateMaterial(1, 0, 0, 1, &material), base::kFail);  // not started
    EXPECT_EQ(ZVReleaseMaterial(nullptr), base::kFail);               // the start test comes first

    EXPECT_EQ(ZVStart(nullptr), base::kOk);
    StartParams params;
    ZVInitStartParams(&params);
    params.multisampleType = 4;  // ignored: the engine already runs
    EXPECT_EQ(ZVStart(&params), base::kOk);
    EXPECT_EQ(ZVCreateMaterial(1, 0, 0, 1, &material), base::kOk);
    EXPECT_EQ(ZVReleaseMaterial(&material), base::kOk);
    EXPECT_EQ(material, nullptr);

    EXPECT_EQ(ZVStop(), base::kOk);
    EXPECT_NE(CurrentRoot(), nullptr);
    EXPECT_EQ(ZVStop(), base::kOk);
    EXPECT_EQ(CurrentRoot(), nullptr);
    EXPECT_EQ(ZVStop(), base::kFail);
}

TEST(EngineRoot, AStartWithoutADriverStillCountsAndEverythingFails) {
    SetDriverFactoryForTests([]() -> std::shared_ptr<gfx::Driver> { return nullptr; });
    EXPECT_EQ(static_cast<std::uint32_t>(ZVStart(nullptr)), AllDevices_::kStatusNoDriver);
    SetDriverFactoryForTests(nullptr);
    Material_* material = nullptr;
    std::uint32_t width = 0;
    EXPECT_EQ(ZVCreateMaterial(1, 0, 0, 1, &material), base::kFail);
    EXPECT_EQ(ZVGetDeviceInfo(nullptr, &width), base::kFail);
    EXPECT_EQ(ZVStop(), base::kOk);
    EXPECT_EQ(ZVStop(), base::kFail);
}

TEST_F(EngineTest, ReleaseAndAddRefFollowOneContract) {
    Material_* none = nullptr;
    EXPECT_EQ(ZVReleaseMaterial(nullptr), base::kInvalidArg);
    EXPECT_EQ(ZVReleaseMaterial(&none), base::kOk);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(ZVMaterialAddRef(nullptr), base::kOk);
    EXPECT_EQ(ZVTextureAddRef(nullptr), base::kOk);
    Texture_* noTexture = nullptr;
    EXPECT_EQ(ZVReleaseTexture(&noTexture), base::kOk);
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    EXPECT_EQ(ZVGetDeviceInfo(&width, nullptr), base::kInvalidArg);
    EXPECT_EQ(ZVGetDeviceInfo(&width, &height), base::kOk);
    EXPECT_GT(width, 0u);
    EXPECT_GT(height, 0u);
    std::uint8_t option = 1;
    EXPECT_EQ(ZVSwapGlobalOption(&option), base::kOk);
    EXPECT_EQ(option, 0);
    ZVSwapGlobalOption(&option);
    EXPECT_EQ(ZVSetEngineOption(5, 1), base::kInvalidArg);
    EXPECT_EQ(ZVSetEngineOption(0, 0), base::kOk);
}

TEST(AlignedMatrix, EveryBlockIsAlignedAndFreedWhole) {
    std::vector<math::Mat4*> blocks;
    for (int i = 0; i < 64; ++i) {
        blocks.push_back(i % 2 == 0 ? AllocAlignedMatrix() : AllocAlignedMatrixArray(3));
        ASSERT_NE(blocks.back(), nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(blocks.back()) % 16, 0u);
        EXPECT_EQ(*blocks.back(), math::Mat4::Identity());
    }
    for (math::Mat4* block : blocks) {
        FreeAlignedMatrix(block);
    }
    FreeAlignedMatrix(nullptr);
    EXPECT_EQ(AllocAlignedMatrixArray(0), nullptr);
}

// A real driver whose adapter list is replaced by two copies of the real adapter.
std::shared_ptr<gfx::Driver> TwoAdapters() {
    std::string error;
    std::shared_ptr<gfx::Driver> driver = gfx::Driver::Open(&error);
    if (driver == nullptr) {
        return nullptr;
    }
    gfx::AdapterInfo first = driver->RealAdapter();
    first.monitor = 1;
    first.multiSamples = {2, 4};
    gfx::AdapterInfo second = first;
    second.monitor = 2;
    second.multiSamples = {2};
    second.caps.maxSimultaneousTextures = first.caps.maxSimultaneousTextures + 1;
    driver->SetAdapters({first, second});
    driver->SetMonitors({{{0, 0, 1920, 1200}, 1}, {{1920, 0, 3840, 1200}, 2}});
    return driver;
}

// The real adapter with its depth formats replaced: D16 alone has no stencil bits.
std::shared_ptr<gfx::Driver> DepthWithoutStencil() {
    std::string error;
    std::shared_ptr<gfx::Driver> driver = gfx::Driver::Open(&error);
    if (driver == nullptr) {
        return nullptr;
    }
    gfx::AdapterInfo adapter = driver->RealAdapter();
    adapter.depthFormats = {gfx::Format::D16};
    driver->SetAdapters({adapter});
    return driver;
}

// Planar shadows are drawn through the stencil buffer: a device whose depth surface has none
// cannot draw them, and says so before shadows are switched on.
TEST(DeviceLayer, ShadowsAreDrawableOnlyWithStencilBits) {
    bool usable = true;
    EXPECT_EQ(ZVCanDrawShadows(&usable), base::kFail) << "no engine";
    for (const bool withStencil : {true, false}) {
        SetDriverFactoryForTests(withStencil ? nullptr : DepthWithoutStencil);
        ASSERT_EQ(ZVStart(nullptr), base::kOk);
        SetDriverFactoryForTests(nullptr);
        EXPECT_EQ(ZVCanDrawShadows(nullptr), base::kInvalidArg);
        ASSERT_EQ(ZVCanDrawShadows(&usable), base::kOk);
        EXPECT_EQ(usable, withStencil);
        EXPECT_EQ(ZVStop(), base::kOk);
    }
}

TEST(FpuControl, TheGuardMasksAndRoundsToNearestThenRestoresTheCallersMode) {
    std::feclearexcept(FE_ALL_EXCEPT);
    std::fesetround(FE_TOWARDZERO);
    feenableexcept(FE_DIVBYZERO);
    int insideRounding = 0;
    int insideTraps = -1;
    double quotient = 0;
    bool flagged = false;
    {
        const FpuControlGuard guard;
        insideRounding = std::fegetround();
        insideTraps = fegetexcept();
        volatile double zero = 0;
        quotient = 1.0 / zero;  // masked now: infinity, not a trap
        flagged = std::fetestexcept(FE_DIVBYZERO) != 0;
    }
    const int rounding = std::fegetround();
    const int traps = fegetexcept();
    const bool flagLeaked = std::fetestexcept(FE_DIVBYZERO) != 0;
    fedisableexcept(FE_ALL_EXCEPT);
    std::fesetround(FE_TONEAREST);

    EXPECT_EQ(insideRounding, FE_TONEAREST);
    EXPECT_EQ(insideTraps, 0);
    EXPECT_TRUE(std::isinf(quotient));
    EXPECT_TRUE(flagged);
    EXPECT_EQ(rounding, FE_TOWARDZERO);
    EXPECT_EQ(traps, FE_DIVBYZERO);
    EXPECT_FALSE(flagLeaked);  // the caller's flags are its own again
}

TEST(DeviceLayer, CreatesOneDevicePerAdapterAndPassOnTheDeviceThread) {
    SetDriverFactoryForTests(TwoAdapters);
    StartParams params;
    params.fullScreenDevicesToo = 1;
    params.multisampleType = 4;  // offered by the first adapter only: lowered to 2
    ASSERT_EQ(ZVStart(&params), base::kOk);
    SetDriverFactoryForTests(nullptr);
    AllDevices_& devices = CurrentRoot()->devices();
    ASSERT_EQ(devices.devices().size(), 4u);
    const unsigned adapters[] = {0, 1, 0, 1};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(devices.devices()[i]->adapter, adapters[i]) << i;
        EXPECT_EQ(devices.devices()[i]->presentParameters.windowed, i < 2) << i;
    }
    EXPECT_EQ(devices.fullScreenDeviceCount(), 2u);
    // More simultaneous textures make the second adapter the main one.
    EXPECT_EQ(devices.mainDevice(), devices.devices()[1].get());
    EXPECT_EQ(devices.devices()[0]->multiSample, 2u);
    EXPECT_EQ(devices.devices()[2]->multiSample, 0u);

    // Commands run on the device thread, one at a time.
    const std::uint32_t before = devices.thread().executedCount();
    EXPECT_EQ(ZVResetDevices(), base::kOk);
    EXPECT_EQ(devices.thread().executedCount(), before + 1);
    EXPECT_NE(devices.thread().threadId(), std::this_thread::get_id());
    for (const auto& device : devices.devices()) {
        EXPECT_TRUE(device->resetPending);
    }
    // A window that reports a collapsed client area still gets a 1 x 1 back buffer.
    struct Collapsed : DeviceWindow {
        bool ClientRectOnScreen(gfx::Rect* rect) const override {
            *rect = {10, 10, 10, 10};
            return true;
        }
        void ShowPixels(const gfx::Rect&, const image::Bitmap&) override {}
    } collapsed;
    EXPECT_EQ(devices.thread().RequestDeviceReset(devices.mainDevice(), &collapsed), base::kOk);
    EXPECT_EQ(devices.mainDevice()->presentParameters.backBufferWidth, 1u);
    EXPECT_EQ(ZVStop(), base::kOk);
}

TEST(DeviceLayer, AMinimalBackBufferIsStoredAsZeroAndWaitsForItsWindow) {
    StartParams params;
    params.minimalBackBuffer = 1;
    ASSERT_EQ(ZVStart(&params), base::kOk);
    for (const auto& device : CurrentRoot()->devices().devices()) {
        EXPECT_EQ(device->presentParameters.backBufferWidth, 0u);
        EXPECT_EQ(device->presentParameters.backBufferHeight, 0u);
        EXPECT_TRUE(device->resetPending);
    }
    EXPECT_EQ(ZVStop(), base::kOk);
}

}  // namespace
