#include "engine/core/devices.h"

#include <algorithm>

#include "engine/core/device_window.h"

namespace {

// Depth-stencil formats in the order they are preferred.
constexpr gfx::Format kDepthFormats[] = {gfx::Format::D24S8, gfx::Format::D24X4S4,
                                         gfx::Format::D15S1, gfx::Format::D32, gfx::Format::D16};
// Device types in the order they are tried.
constexpr gfx::DeviceType kDeviceTypes[] = {gfx::DeviceType::Hardware, gfx::DeviceType::Software,
                                            gfx::DeviceType::Reference};
// Back-buffer sizes tried when the display size fails.
constexpr std::uint32_t kFallbackSizes[][2] = {{1280, 1024}, {1024, 768}, {800, 600}, {640, 480}};
constexpr std::uint32_t kNvidiaVendorId = 0x10DE;
constexpr std::uint32_t kMinimumLightsForHardware = 8;

}  // namespace

void AutoResetEvent::Set() {
    {
        std::lock_guard lock(mutex_);
        set_ = true;
    }
    signalled_.notify_one();
}

void AutoResetEvent::Wait() {
    std::unique_lock lock(mutex_);
    signalled_.wait(lock, [this] { return set_; });
    set_ = false;
}

CD3DResetThread::CD3DResetThread(std::vector<std::unique_ptr<Device_>>* devices)
    : devices_(devices), thread_([this] { Run(); }) {
    done_.Wait();  // the thread announces that it is ready
}

CD3DResetThread::~CD3DResetThread() {
    CommandRecord record;
    record.code = kQuit;
    Request(record);
    thread_.join();
}

base::HResult CD3DResetThread::Request(CommandRecord& record) {
    std::lock_guard lock(commandLock_);
    current_ = &record;
    request_.Set();
    done_.Wait();
    current_ = nullptr;
    return record.result;
}

void CD3DResetThread::Run() {
    done_.Set();
    for (;;) {
        request_.Wait();
        CommandRecord& record = *current_;
        if (record.code == kQuit) {
            done_.Set();
            return;
        }
        Execute(record);
        ++executed_;
        done_.Set();
    }
}

void CD3DResetThread::Execute(CommandRecord& record) {
    switch (record.code) {
        case kCreateDevice: {
            const CreateArguments& a = *record.create;
            record.result = a.driver->CreateDevice(a.adapter, a.type, a.behaviourFlags,
                                                   *a.parameters, a.device);
            break;
        }
        case kResetAll:
            for (auto& device : *devices_) {
                device->resetPending = true;
                if (device->device == nullptr) {
                    continue;
                }
                device->device->TestCooperativeLevel();
                gfx::PresentParameters parameters = device->presentParameters;
                parameters.backBufferWidth = 0;
                parameters.backBufferHeight = 0;
                device->device->Reset(parameters);
            }
            record.result = base::kOk;
            break;
        case kDirectReset:
            record.result = record.target->device != nullptr
                                ? record.target->device->Reset(record.target->presentParameters)
                                : base::kFail;
            break;
        case kResetToWindow:
            record.result = ResetToWindow(*record.target, record.window);
            break;
        case kReleaseAll:
            for (auto& device : *devices_) {
                device->device.reset();
            }
            record.result = base::kOk;
            break;
        default:
            break;
    }
}

base::HResult CD3DResetThread::ResetToWindow(Device_& device, const DeviceWindow* window) {
    std::uint32_t width = device.displayWidth;
    std::uint32_t height = device.displayHeight;
    gfx::Rect client;
    if (window != nullptr && window->ClientRectOnScreen(&client)) {
        width = static_cast<std::uint32_t>(std::max(client.width(), 0));
        height = static_cast<std::uint32_t>(std::max(client.height(), 0));
    }
    // A minimised or collapsed window still gets a back buffer.
    width = std::max<std::uint32_t>(width, 1);
    height = std::max<std::uint32_t>(height, 1);
    const auto tryReset = [&device](std::uint32_t w, std::uint32_t h) {
        device.presentParameters.backBufferWidth = w;
        device.presentParameters.backBufferHeight = h;
        device.monitorRect.right = static_cast<std::int32_t>(w);
        device.monitorRect.bottom = static_cast<std::int32_t>(h);
        return device.device != nullptr && device.device->Reset(device.presentParameters) >= 0;
    };
    if (tryReset(width, height)) {
        return base::kOk;
    }
    for (const auto& size : kFallbackSizes) {
        if (tryReset(size[0], size[1])) {
            return base::kOk;
        }
    }
    return base::kFail;
}

base::HResult CD3DResetThread::RequestCreate(const CreateArguments& arguments) {
    CommandRecord record;
    record.code = kCreateDevice;
    record.create = &arguments;
    return Request(record);
}

void CD3DResetThread::RequestResetAll() {
    CommandRecord record;
    record.code = kResetAll;
    record.resetAll = true;
    Request(record);
}

base::HResult CD3DResetThread::RequestDirectReset(Device_* device) {
    CommandRecord record;
    record.code = kDirectReset;
    record.target = device;
    return Request(record);
}

base::HResult CD3DResetThread::RequestDeviceReset(Device_* device, const DeviceWindow* window) {
    CommandRecord record;
    record.code = kResetToWindow;
    record.target = device;
    record.window = window;
    return Request(record);
}

void CD3DResetThread::RequestReleaseAll() {
    CommandRecord record;
    record.code = kReleaseAll;
    Request(record);
}

struct AllDevices_::AdapterRecord {
    unsigned adapter = 0;
    gfx::DisplayMode mode;
    gfx::Rect monitorRect;
    gfx::Format depthFormat = gfx::Format::D24S8;
    gfx::DeviceType type = gfx::DeviceType::Hardware;
    gfx::Caps caps;
};

AllDevices_::AllDevices_(const StartParams& params, std::shared_ptr<gfx::Driver> (*openDriver)()) {
    thread_ = std::make_unique<CD3DResetThread>(&devices_);
    Construct(params, openDriver);
}

AllDevices_::~AllDevices_() {
    thread_.reset();  // stops the device thread; the devices stay unless released before
}

void AllDevices_::ReleaseDevicesAndDriver() {
    if (released_) {
        return;
    }
    released_ = true;
    thread_->RequestReleaseAll();
    mainDevice_ = nullptr;
    devices_.clear();
    driver_.reset();
}

void AllDevices_::Construct(const StartParams& params,
                            std::shared_ptr<gfx::Driver> (*openDriver)()) {
    if (openDriver != nullptr) {
        driver_ = openDriver();
    } else {
        std::string error;
        driver_ = gfx::Driver::Open(&error);
    }
    if (driver_ == nullptr) {
        return;
    }
    startStatus_ = kStatusNoDevice;
    if (driver_->AdapterCount() == 0) {
        return;
    }
    monitors_ = driver_->Monitors();

    std::vector<AdapterRecord> records = QualifyAdapters();
    if (records.empty()) {
        return;
    }
    // The main adapter: prefer hardware, then A8R8G8B8, then X8R8G8B8 displays, then more
    // simultaneous textures; ties keep the earlier adapter.
    const AdapterRecord* best = &records.front();
    for (const AdapterRecord& record : records) {
        const bool hardware =
            record.type == gfx::DeviceType::Hardware && best->type != gfx::DeviceType::Hardware;
        const bool argb = record.mode.format == gfx::Format::A8R8G8B8 &&
                          best->mode.format != gfx::Format::A8R8G8B8;
        const bool xrgb = record.mode.format == gfx::Format::X8R8G8B8 &&
                          best->mode.format != gfx::Format::X8R8G8B8;
        const bool moreTextures =
            record.caps.maxSimultaneousTextures > best->caps.maxSimultaneousTextures;
        if (&record != best && (hardware || argb || xrgb || moreTextures)) {
            best = &record;
        }
    }

    // One multisample type for all devices: lowered per adapter until it is offered; 2 that
    // fails becomes 0, never 1.
    multiSample_ = params.multisampleType;
    for (const AdapterRecord& record : records) {
        while (multiSample_ != 0 && !driver_->CheckMultiSample(
                                        record.adapter, gfx::DeviceType::Hardware, multiSample_)) {
            multiSample_ = multiSample_ == 2 ? 0 : multiSample_ - 1;
        }
    }
    CreateDevices(params, records, best);
}

std::vector<AllDevices_::AdapterRecord> AllDevices_::QualifyAdapters() {
    std::vector<AdapterRecord> records;
    for (unsigned adapter = 0; adapter < driver_->AdapterCount(); ++adapter) {
        const gfx::AdapterInfo& info = driver_->Adapter(adapter);
        AdapterRecord record;
        record.adapter = adapter;
        record.mode = info.mode;
        for (const gfx::Monitor& monitor : monitors_) {
            if (monitor.handle == info.monitor) {
                record.monitorRect = monitor.rect;
                break;
            }
        }
        bool qualified = false;
        for (gfx::DeviceType type : kDeviceTypes) {
            if (!driver_->CheckDeviceType(adapter, type, info.mode.format, info.mode.format,
                                          true) ||
                driver_->GetDeviceCaps(adapter, type, &record.caps) < 0) {
                continue;
            }
            const auto depth = std::find_if(
                std::begin(kDepthFormats), std::end(kDepthFormats), [&](gfx::Format format) {
                    return driver_->CheckDepthStencilFormat(adapter, type, format);
                });
            if (depth == std::end(kDepthFormats)) {
                continue;
            }
            record.type = type;
            record.depthFormat = *depth;
            qualified = true;
            break;
        }
        if (!qualified) {
            continue;
        }
        maxTextureWidth_ = std::max(maxTextureWidth_, record.caps.maxTextureWidth);
        maxTextureHeight_ = std::max(maxTextureHeight_, record.caps.maxTextureHeight);
        maxTextureBlendStages_ =
            std::max(maxTextureBlendStages_, record.caps.maxTextureBlendStages);
        records.push_back(record);
    }
    return records;
}

void AllDevices_::CreateDevices(const StartParams& params, std::vector<AdapterRecord>& records,
                                const AdapterRecord* main) {
    const unsigned adapterCount = driver_->AdapterCount();
    const unsigned passes = params.fullScreenDevicesToo ? 2 : 1;
    const unsigned mainAdapter = main->adapter;
    for (unsigned i = 0; i < adapterCount * passes; ++i) {
        const unsigned adapter = i < adapterCount ? i : i - adapterCount;
        const bool fullScreenPass = i >= adapterCount;
        auto record = std::find_if(records.begin(), records.end(),
                                   [adapter](const auto& r) { return r.adapter == adapter; });
        if (record == records.end()) {
            continue;
        }
        const gfx::Caps& caps = record->caps;
        const bool hardwareLighting = (caps.devCaps & gfx::Caps::kHardwareTransformAndLight) &&
                                      caps.maxActiveLights >= kMinimumLightsForHardware;
        std::uint32_t behaviour = hardwareLighting ? gfx::behaviour::kMixedVertexProcessing
                                                   : gfx::behaviour::kSoftwareVertexProcessing;
        if (params.preserveFloatingPoint) {
            behaviour |= gfx::behaviour::kFpuPreserve;
        }
        behaviour |= gfx::behaviour::kMultithreaded;
        if (driver_->Adapter(adapter).vendorId == kNvidiaVendorId) {
            vendorByte_ = true;
        }

        gfx::PresentParameters parameters;
        parameters.backBufferCount = 1;
        parameters.swapEffect = 1;
        parameters.enableAutoDepthStencil = true;
        parameters.flags = 0;
        parameters.multiSampleQuality = 0;
        parameters.backBufferFormat = record->mode.format;
        parameters.autoDepthStencilFormat = record->depthFormat;
        parameters.windowed = !fullScreenPass;
        parameters.presentationInterval = fullScreenPass ? 1 : 0;
        parameters.multiSampleType = fullScreenPass ? 0 : multiSample_;

        const std::uint32_t displayWidth = record->mode.width;
        const std::uint32_t displayHeight = record->mode.height;
        std::unique_ptr<gfx::Device> device;
        CD3DResetThread::CreateArguments arguments{driver_.get(), adapter,     record->type,
                                                   behaviour,     &parameters, &device};
        const auto create = [&](std::uint32_t width, std::uint32_t height) {
            parameters.backBufferWidth = width;
            parameters.backBufferHeight = height;
            return thread_->RequestCreate(arguments) >= 0;
        };
        bool created = false;
        if (params.minimalBackBuffer) {
            if (!create(1, 1)) {
                return;  // the status stays "no device"
            }
            parameters.backBufferWidth = 0;
            parameters.backBufferHeight = 0;
            created = true;
        } else {
            created = create(record->mode.width, record->mode.height) ||
                      create(record->mode.width, record->mode.height);
            if (!created && multiSample_ != 0) {
                multiSample_ = 0;
                parameters.multiSampleType = 0;
                created = create(record->mode.width, record->mode.height);
            }
            for (const auto& size : kFallbackSizes) {
                if (created) {
                    break;
                }
                record->mode.width = size[0];
                record->mode.height = size[1];
                record->monitorRect.right = static_cast<std::int32_t>(size[0]);
                record->monitorRect.bottom = static_cast<std::int32_t>(size[1]);
                created = create(size[0], size[1]);
            }
            if (!created) {
                if (!create(1, 1)) {
                    return;
                }
                parameters.backBufferWidth = 0;
                parameters.backBufferHeight = 0;
            }
        }

        auto made = std::make_unique<Device_>();
        made->device = std::move(device);
        made->type = record->type;
        made->presentParameters = parameters;
        made->displayWidth = displayWidth;
        made->displayHeight = displayHeight;
        made->adapter = adapter;
        made->multiSample = parameters.multiSampleType;
        made->monitorRect = record->monitorRect;
        made->resetPending = parameters.backBufferWidth == 0 || parameters.backBufferHeight == 0;
        Device_* stored = made.get();
        devices_.push_back(std::move(made));
        if (!fullScreenPass && adapter == mainAdapter) {
            mainDevice_ = stored;
            mainWidth_ = record->mode.width;
            mainHeight_ = record->mode.height;
            maxSimultaneousTextures_ = caps.maxSimultaneousTextures;
            lightLimit_ = hardwareLighting ? static_cast<std::int32_t>(caps.maxActiveLights) : -1;
        } else if (fullScreenPass) {
            ++fullScreenCount_;
        }
    }
    startStatus_ = 0;
    initialised_ = true;
}
