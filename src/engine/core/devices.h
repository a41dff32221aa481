#pragma once
// The device layer: the graphics driver, the monitors and adapters, and one device per usable
// adapter (optionally a second, full-screen one). Every device creation, reset and release runs
// on one device thread; other threads hand it one numbered command at a time under a lock and
// wait for its answer on two auto-reset events (request, done).

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/start_params.h"
#include "engine/resources/material_setup.h"
#include "platform/base/result.h"
#include "platform/gfx/device.h"
#include "platform/gfx/driver.h"

class DeviceWindow;

// The engine's record of one device.
struct Device_ {
    std::unique_ptr<gfx::Device> device;  // null once released
    gfx::DeviceType type = gfx::DeviceType::Hardware;
    gfx::PresentParameters presentParameters;  // as last given to create or reset
    std::uint32_t displayWidth = 0;
    std::uint32_t displayHeight = 0;
    unsigned adapter = 0;
    gfx::MultiSample multiSample = 0;  // used at creation
    // The adapter's monitor; a fall-back size and every reset to a window overwrite right and
    // bottom with the back-buffer size.
    gfx::Rect monitorRect;
    // The back buffer must be sized to the window before the next draw.
    bool resetPending = false;
    // How many device lights the last pass on this device enabled, so that the next one can
    // turn off what it does not use.
    std::uint32_t enabledLights = 0;
    // The device's answers for material set-ups.
    DeviceStateRecord setupAnswers;
};

// An event that lets one waiter through per Set and then closes again.
class AutoResetEvent {
  public:
    void Set();
    void Wait();

  private:
    std::mutex mutex_;
    std::condition_variable signalled_;
    bool set_ = false;
};

class CD3DResetThread {
  public:
    enum Command : std::uint32_t {
        kCreateDevice = 0,
        kResetAll = 1,
        kDirectReset = 2,
        kResetToWindow = 3,
        kReleaseAll = 4,
        kQuit = 5,
    };

    struct CreateArguments {
        gfx::Driver* driver = nullptr;
        unsigned adapter = 0;
        gfx::DeviceType type = gfx::DeviceType::Hardware;
        std::uint32_t behaviourFlags = 0;
        gfx::PresentParameters* parameters = nullptr;
        std::unique_ptr<gfx::Device>* device = nullptr;
    };

    // Starts the thread and waits until it is ready.
    explicit CD3DResetThread(std::vector<std::unique_ptr<Device_>>* devices);
    // Sends kQuit and joins the thread.
    ~CD3DResetThread();
    CD3DResetThread(const CD3DResetThread&) = delete;
    CD3DResetThread& operator=(const CD3DResetThread&) = delete;

    base::HResult RequestCreate(const CreateArguments& arguments);
    void RequestResetAll();
    base::HResult RequestDirectReset(Device_* device);
    base::HResult RequestDeviceReset(Device_* device, const DeviceWindow* window);
    void RequestReleaseAll();

    // How many commands the thread has executed; for tests of the protocol.
    std::uint32_t executedCount() const { return executed_; }
    std::thread::id threadId() const { return thread_.get_id(); }

  private:
    struct CommandRecord {
        Device_* target = nullptr;
        const DeviceWindow* window = nullptr;
        const CreateArguments* create = nullptr;
        std::uint32_t code = 0;
        bool resetAll = false;
        base::HResult result = base::kOk;
    };

    base::HResult Request(CommandRecord& record);
    void Run();
    void Execute(CommandRecord& record);
    base::HResult ResetToWindow(Device_& device, const DeviceWindow* window);

    std::vector<std::unique_ptr<Device_>>* devices_;
    std::mutex commandLock_;
    AutoResetEvent request_;
    AutoResetEvent done_;
    CommandRecord* current_ = nullptr;
    std::uint32_t executed_ = 0;
    std::thread thread_;
};

class AllDevices_ {
  public:
    static constexpr std::uint32_t kStatusNoDriver = 0xFFFFFFFF;
    static constexpr std::uint32_t kStatusNoDevice = 0xFFFFFFFE;

    // Opens the driver through `openDriver` (the real one when empty), picks the main adapter
    // and creates the devices.
    explicit AllDevices_(const StartParams& params,
                         std::shared_ptr<gfx::Driver> (*openDriver)() = nullptr);
    virtual ~AllDevices_();
    AllDevices_(const AllDevices_&) = delete;
    AllDevices_& operator=(const AllDevices_&) = delete;

    // Releases the devices on the device thread and the driver; skipped by the destructor
    // when the engine still counts starts.
    void ReleaseDevicesAndDriver();

    std::uint32_t startStatus() const { return startStatus_; }
    bool initialised() const { return initialised_; }
    std::uint32_t mainWidth() const { return mainWidth_; }
    std::uint32_t mainHeight() const { return mainHeight_; }
    std::uint32_t maxTextureWidth() const { return maxTextureWidth_; }
    std::uint32_t maxTextureHeight() const { return maxTextureHeight_; }
    std::uint32_t maxTextureBlendStages() const { return maxTextureBlendStages_; }
    std::uint32_t maxSimultaneousTextures() const { return maxSimultaneousTextures_; }
    std::int32_t lightLimit() const { return lightLimit_; }
    std::uint32_t fullScreenDeviceCount() const { return fullScreenCount_; }
    bool vendorIsNvidiaLike() const { return vendorByte_; }

    Device_* mainDevice() const { return mainDevice_; }
    gfx::Device* mainGfxDevice() const {
        return mainDevice_ != nullptr ? mainDevice_->device.get() : nullptr;
    }
    const std::vector<std::unique_ptr<Device_>>& devices() const { return devices_; }
    gfx::Driver* driver() const { return driver_.get(); }
    const std::vector<gfx::Monitor>& monitors() const { return monitors_; }
    CD3DResetThread& thread() { return *thread_; }

  private:
    struct AdapterRecord;
    void Construct(const StartParams& params, std::shared_ptr<gfx::Driver> (*openDriver)());
    std::vector<AdapterRecord> QualifyAdapters();
    void CreateDevices(const StartParams& params, std::vector<AdapterRecord>& records,
                       const AdapterRecord* main);

    std::uint32_t mainWidth_ = 0;
    std::uint32_t mainHeight_ = 0;
    std::uint32_t maxTextureWidth_ = 0;
    std::uint32_t maxTextureHeight_ = 0;
    std::uint32_t maxTextureBlendStages_ = 0;
    Device_* mainDevice_ = nullptr;
    std::vector<std::unique_ptr<Device_>> devices_;
    std::unique_ptr<CD3DResetThread> thread_;
    bool vendorByte_ = false;
    std::shared_ptr<gfx::Driver> driver_;
    std::uint32_t startStatus_ = kStatusNoDriver;
    bool initialised_ = false;
    std::vector<gfx::Monitor> monitors_;
    std::uint32_t maxSimultaneousTextures_ = 0;
    std::int32_t lightLimit_ = 0;
    std::uint32_t fullScreenCount_ = 0;
    gfx::MultiSample multiSample_ = 0;
    bool released_ = false;
};
