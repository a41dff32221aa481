#include "engine/resources/device_data.h"

void DeviceSpecificDataHandler_::ClearAll() {
    blocks_.clear();
    main_.reset();
    lastUsed_ = nullptr;
}

void DeviceSpecificDataHandler_::ReleaseDeviceData() {
    blocks_.clear();
    lastUsed_ = nullptr;
}

DeviceSpecificDataContainer_* DeviceSpecificDataHandler_::GetDeviceData(gfx::Device* device,
                                                                        std::uint32_t a,
                                                                        std::uint32_t b) {
    DeviceSpecificDataContainer_* found = nullptr;
    if (device == MainDevice() && main_ != nullptr) {
        found = main_.get();
    } else if (lastUsed_ != nullptr && lastUsed_->device() == device) {
        found = lastUsed_;
    } else {
        for (const auto& block : blocks_) {
            if (block->device() == device) {
                found = block.get();
                break;
            }
        }
        if (found == nullptr) {
            auto made = CreateDeviceData(device);
            if (made == nullptr) {
                return nullptr;
            }
            found = made.get();
            blocks_.push_back(std::move(made));
        }
    }
    lastUsed_ = found;
    found->Prepare(a, b);
    return found;
}

void DeviceSpecificDataHandler_::VisitBlocks(
    const std::function<void(DeviceSpecificDataContainer_*)>& visit) {
    if (main_ != nullptr) {
        visit(main_.get());
    }
    for (const auto& block : blocks_) {
        visit(block.get());
    }
}
