#pragma once
// The graphics driver: which adapters and monitors there are, what they can do, and the
// devices made on them. This is the seam between the engine and OpenGL.
//
// `Driver::Open` opens OpenGL 3.3 core through EGL's surfaceless platform (no display needed;
// a GPU where there is one, Mesa's software driver otherwise) and reports one adapter and one
// virtual monitor at (0, 0) in window-local coordinates. Without any EGL driver it fails with
// an error text.
//
// Tests script the driver: replace the adapter and monitor lists (every scripted adapter
// draws through the same real OpenGL), and set the hooks of `FaultScript` to make device
// creation or reset fail, devices lost, or validation reject a stage set-up.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/types.h"

namespace gfx {

class Device;
namespace gl {
class Display;
}

// Device capabilities, as far as callers read them.
struct Caps {
    static constexpr std::uint32_t kHardwareTransformAndLight = 0x10000;

    DeviceType deviceType = DeviceType::Hardware;
    std::uint32_t devCaps = kHardwareTransformAndLight;
    std::uint32_t maxTextureWidth = 0;
    std::uint32_t maxTextureHeight = 0;
    std::uint32_t maxTextureBlendStages = 8;
    std::uint32_t maxSimultaneousTextures = 8;
    std::uint32_t maxActiveLights = 8;
    std::uint32_t maxUserClipPlanes = 8;
    std::uint32_t maxPrimitiveCount = 0xFFFFFF;
    std::uint32_t maxVertexIndex = 0xFFFFFF;
};

struct DisplayMode {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t refreshRate = 60;
    Format format = Format::A8R8G8B8;
};

struct Monitor {
    Rect rect;  // in the same window-local coordinates as back buffers
    std::uint32_t handle = 0;
};

struct AdapterInfo {
    std::string description;
    std::uint32_t vendorId = 0;
    std::uint32_t deviceId = 0;
    DisplayMode mode;
    std::uint32_t monitor = 0;              // handle of the adapter's monitor
    std::vector<DeviceType> deviceTypes;    // the kinds of device it can make
    std::vector<Format> depthFormats;       // depth-stencil formats it offers
    std::vector<MultiSample> multiSamples;  // sample counts it offers exactly, besides 0
    Caps caps;
};

// Faults a test can script; an empty hook never fires.
struct FaultScript {
    // Answers device creation before anything is made; a failure is returned to the caller.
    std::function<base::HResult(unsigned adapter, const PresentParameters&)> create;
    // Answers a reset before it is done; a failure leaves the device needing a reset.
    std::function<base::HResult(const Device&, const PresentParameters&)> reset;
    // The cooperative level of a device: kOk, kDeviceLost or kDeviceNotReset.
    std::function<base::HResult(const Device&)> cooperativeLevel;
    // Given the device's own verdict on its current stage set-up, the verdict to report.
    std::function<base::HResult(const Device&, base::HResult own)> validate;
};

class Driver : public std::enable_shared_from_this<Driver> {
  public:
    // Opens the real driver; on failure returns null and says why in `error`.
    static std::shared_ptr<Driver> Open(std::string* error);
    ~Driver();

    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    unsigned AdapterCount() const { return static_cast<unsigned>(adapters_.size()); }
    // Index below AdapterCount().
    const AdapterInfo& Adapter(unsigned index) const { return adapters_[index]; }
    const std::vector<Monitor>& Monitors() const { return monitors_; }

    bool CheckDeviceType(unsigned adapter, DeviceType type, Format displayFormat,
                         Format backBufferFormat, bool windowed) const;
    bool CheckDepthStencilFormat(unsigned adapter, DeviceType type, Format depthFormat) const;
    // True only for 0 and for sample counts the adapter offers exactly.
    bool CheckMultiSample(unsigned adapter, DeviceType type, MultiSample samples) const;
    base::HResult GetDeviceCaps(unsigned adapter, DeviceType type, Caps* caps) const;

    // Records the parameters and makes a context for the device; GL objects are made later on
    // the thread that draws. Zero back-buffer sizes become 1. Fails with kInvalidArg for a bad
    // adapter or kNotAvailable for a type, format or sample count the adapter does not offer.
    base::HResult CreateDevice(unsigned adapter, DeviceType type, std::uint32_t behaviourFlags,
                               PresentParameters& parameters, std::unique_ptr<Device>* device);

    // Scripting.
    void SetAdapters(std::vector<AdapterInfo> adapters) { adapters_ = std::move(adapters); }
    void SetMonitors(std::vector<Monitor> monitors) { monitors_ = std::move(monitors); }
    FaultScript& Script() { return script_; }
    const FaultScript& Script() const { return script_; }

    // What the real OpenGL offers; scripted adapters are built from it.
    const AdapterInfo& RealAdapter() const { return real_; }

  private:
    Driver() = default;

    std::shared_ptr<gl::Display> display_;
    AdapterInfo real_;
    std::vector<AdapterInfo> adapters_;
    std::vector<Monitor> monitors_;
    FaultScript script_;
};

}  // namespace gfx
