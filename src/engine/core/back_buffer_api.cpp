#include "engine/core/back_buffer.h"
#include "engine/core/engine_root.h"
#include "engine/zv_api.h"

namespace {

base::HResult Created(BackBuffer_* made, std::int32_t status, BackBuffer_** out,
                      std::int32_t* statusOut) {
    if (statusOut != nullptr) {
        *statusOut = status;
    }
    if (status != kBackBufferCreated) {
        delete made;
        return base::kFail;
    }
    *out = made;
    return base::kOk;
}

}  // namespace

base::HResult ZVCreateBackBuffer(const DeviceWindow* window, BackBuffer_** backBuffer,
                                 std::int32_t* status) {
    if (StartedRoot() == nullptr) {
        return base::kFail;
    }
    if (backBuffer == nullptr) {
        return base::kInvalidArg;
    }
    *backBuffer = nullptr;
    std::int32_t result = kBackBufferCreated;
    auto* made = new BackBuffer_(window, &result);
    return Created(made, result, backBuffer, status);
}

base::HResult ZVCreateBackBufferOnAdapter(const DeviceWindow* window, std::uint32_t monitor,
                                          BackBuffer_** backBuffer, std::int32_t* status) {
    if (StartedRoot() == nullptr) {
        return base::kFail;
    }
    if (backBuffer == nullptr) {
        return base::kInvalidArg;
    }
    *backBuffer = nullptr;
    std::int32_t result = kBackBufferCreated;
    auto* made = new BackBuffer_(window, monitor, &result);
    return Created(made, result, backBuffer, status);
}

base::HResult ZVBackBufferAddRef(BackBuffer_* backBuffer) {
    if (StartedRoot() == nullptr) {
        return base::kFail;
    }
    if (backBuffer != nullptr) {
        ++backBuffer->refCount;
    }
    return base::kOk;
}

base::HResult ZVReleaseBackBuffer(BackBuffer_** backBuffer) {
    if (StartedRoot() == nullptr) {
        return base::kFail;
    }
    if (backBuffer == nullptr) {
        return base::kInvalidArg;
    }
    if (*backBuffer != nullptr && --(*backBuffer)->refCount <= 0) {
        delete *backBuffer;
    }
    *backBuffer = nullptr;
    return base::kOk;
}

base::HResult ZVGetBackBufferSize(BackBuffer_* backBuffer, std::uint32_t* width,
                                  std::uint32_t* height) {
    if (StartedRoot() == nullptr) {
        return base::kFail;
    }
    if (backBuffer == nullptr || width == nullptr || height == nullptr) {
        return base::kInvalidArg;
    }
    *width = static_cast<std::uint32_t>(std::max(backBuffer->covered.width(), 0));
    *height = static_cast<std::uint32_t>(std::max(backBuffer->covered.height(), 0));
    return base::kOk;
}
