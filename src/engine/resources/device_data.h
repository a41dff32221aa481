#pragma once
// Per-device data of a resource that needs device objects on several devices: one block for the
// main device, made with the resource, and one more for each other device that draws it, made
// on first use.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace gfx {
class Device;
}

class DeviceSpecificDataContainer_ {
  public:
    explicit DeviceSpecificDataContainer_(gfx::Device* device) : device_(device) {}
    virtual ~DeviceSpecificDataContainer_() = default;
    // Called on every lookup.
    virtual void Prepare(std::uint32_t a, std::uint32_t b) = 0;
    gfx::Device* device() const { return device_; }

  private:
    gfx::Device* device_;
};

class DeviceSpecificDataHandler_ {
  public:
    DeviceSpecificDataHandler_() = default;
    virtual ~DeviceSpecificDataHandler_() = default;
    DeviceSpecificDataHandler_(const DeviceSpecificDataHandler_&) = delete;
    DeviceSpecificDataHandler_& operator=(const DeviceSpecificDataHandler_&) = delete;

    // Deletes every block, the main one included.
    virtual void ClearAll();
    // Deletes the blocks of the other devices; the main block stays.
    virtual void ReleaseDeviceData();
    virtual std::unique_ptr<DeviceSpecificDataContainer_> CreateDeviceData(gfx::Device* device) = 0;

    // The block for `device` (the main device's is the main block), made on first use.
    DeviceSpecificDataContainer_* GetDeviceData(gfx::Device* device, std::uint32_t a = 0,
                                                std::uint32_t b = 0);

    std::size_t otherBlockCount() const { return blocks_.size(); }
    // Visits the main block (when there is one), then every other block.
    void VisitBlocks(const std::function<void(DeviceSpecificDataContainer_*)>& visit);

  protected:
    void SetMainBlock(std::unique_ptr<DeviceSpecificDataContainer_> block) {
        main_ = std::move(block);
    }
    DeviceSpecificDataContainer_* mainBlock() const { return main_.get(); }
    // The device that the main block belongs to.
    virtual gfx::Device* MainDevice() const = 0;

  private:
    std::unique_ptr<DeviceSpecificDataContainer_> main_;
    std::vector<std::unique_ptr<DeviceSpecificDataContainer_>> blocks_;
    DeviceSpecificDataContainer_* lastUsed_ = nullptr;
};
