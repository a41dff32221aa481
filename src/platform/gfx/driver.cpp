#include "platform/gfx/driver.h"

#include <algorithm>

#include "platform/gfx/device_impl.h"

namespace gfx {
namespace {

// The virtual monitor that back buffers are laid out on.
constexpr std::uint32_t kMonitorWidth = 1920;
constexpr std::uint32_t kMonitorHeight = 1200;
constexpr std::uint32_t kMonitorHandle = 1;

std::uint32_t VendorIdOf(const std::string& vendor) {
    auto has = [&](const char* word) { return vendor.find(word) != std::string::npos; };
    if (has("NVIDIA")) {
        return 0x10DE;
    }
    if (has("AMD") || has("ATI")) {
        return 0x1002;
    }
    if (has("Intel")) {
        return 0x8086;
    }
    return 0;
}

template <typename T>
bool Contains(const std::vector<T>& list, T value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

std::shared_ptr<Driver> Driver::Open(std::string* error) {
    std::string ignored;
    std::string& why = error != nullptr ? *error : ignored;
    auto display = gl::Display::Open(&why);
    if (!display) {
        return nullptr;
    }
    std::shared_ptr<Driver> driver(new Driver);
    driver->display_ = display;
    const gl::Limits& limits = display->GetLimits();

    AdapterInfo& real = driver->real_;
    real.description = limits.renderer;
    real.vendorId = VendorIdOf(limits.vendor);
    real.mode = {kMonitorWidth, kMonitorHeight, 60, Format::A8R8G8B8};
    real.monitor = kMonitorHandle;
    real.deviceTypes = {DeviceType::Hardware};
    real.depthFormats = {Format::D24S8, Format::D24X8, Format::D16};
    real.multiSamples = limits.exactSampleCounts;
    real.caps.maxTextureWidth = limits.maxTextureSize;
    real.caps.maxTextureHeight = limits.maxTextureSize;
    real.caps.maxUserClipPlanes = std::min(limits.maxClipDistances, 8u);

    driver->adapters_ = {real};
    driver->monitors_ = {Monitor{
        {0, 0, static_cast<std::int32_t>(kMonitorWidth), static_cast<std::int32_t>(kMonitorHeight)},
        kMonitorHandle}};
    return driver;
}

Driver::~Driver() = default;

bool Driver::CheckDeviceType(unsigned adapter, DeviceType type, Format displayFormat,
                             Format backBufferFormat, bool windowed) const {
    (void)windowed;
    if (adapter >= adapters_.size() || !Contains(adapters_[adapter].deviceTypes, type)) {
        return false;
    }
    const bool colour =
        backBufferFormat == Format::A8R8G8B8 || backBufferFormat == Format::X8R8G8B8;
    return colour && displayFormat == adapters_[adapter].mode.format;
}

bool Driver::CheckDepthStencilFormat(unsigned adapter, DeviceType type, Format depthFormat) const {
    return adapter < adapters_.size() && Contains(adapters_[adapter].deviceTypes, type) &&
           Contains(adapters_[adapter].depthFormats, depthFormat);
}

bool Driver::CheckMultiSample(unsigned adapter, DeviceType type, MultiSample samples) const {
    if (adapter >= adapters_.size() || !Contains(adapters_[adapter].deviceTypes, type)) {
        return false;
    }
    return samples == 0 || Contains(adapters_[adapter].multiSamples, samples);
}

base::HResult Driver::GetDeviceCaps(unsigned adapter, DeviceType type, Caps* caps) const {
    if (caps == nullptr) {
        return base::kInvalidArg;
    }
    if (adapter >= adapters_.size() || !Contains(adapters_[adapter].deviceTypes, type)) {
        return kNotAvailable;
    }
    *caps = adapters_[adapter].caps;
    caps->deviceType = type;
    return base::kOk;
}

base::HResult Driver::CreateDevice(unsigned adapter, DeviceType type, std::uint32_t behaviourFlags,
                                   PresentParameters& parameters, std::unique_ptr<Device>* device) {
    if (device == nullptr || adapter >= adapters_.size()) {
        return base::kInvalidArg;
    }
    device->reset();
    if (script_.create) {
        const base::HResult hr = script_.create(adapter, parameters);
        if (base::Failed(hr)) {
            return hr;
        }
    }
    const AdapterInfo& info = adapters_[adapter];
    if (!Contains(info.deviceTypes, type) ||
        (parameters.backBufferFormat != Format::A8R8G8B8 &&
         parameters.backBufferFormat != Format::X8R8G8B8) ||
        !CheckMultiSample(adapter, type, parameters.multiSampleType) ||
        (parameters.enableAutoDepthStencil &&
         !CheckDepthStencilFormat(adapter, type, parameters.autoDepthStencilFormat))) {
        return kNotAvailable;
    }
    std::string error;
    auto context = gl::Context::Create(display_, &error);
    if (!context) {
        return kNotAvailable;
    }
    parameters.backBufferWidth = std::max(parameters.backBufferWidth, 1u);
    parameters.backBufferHeight = std::max(parameters.backBufferHeight, 1u);

    auto impl = std::make_unique<Device::Impl>();
    impl->driver = shared_from_this();
    impl->adapter = adapter;
    impl->type = type;
    impl->behaviour = behaviourFlags;
    impl->parameters = parameters;
    impl->caps = info.caps;
    impl->caps.deviceType = type;
    impl->limits = display_->GetLimits();
    impl->core = std::make_shared<detail::Core>();
    impl->core->context = std::move(context);
    impl->backend = std::make_unique<detail::Backend>(*impl->core, impl->limits, impl->statistics);
    impl->core->backend = impl->backend.get();
    impl->MakeBackBuffer();
    if (parameters.multiSampleType >= 2) {
        impl->core->StartFirstUse(parameters.multiSampleType, parameters.backBufferWidth,
                                  parameters.backBufferHeight);
    }
    device->reset(new Device(std::move(impl)));
    return base::kOk;
}

}  // namespace gfx
