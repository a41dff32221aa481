#pragma once
// What a device holds: its identity, its recorded state and its OpenGL side.

#include <memory>

#include "platform/gfx/backend.h"
#include "platform/gfx/device.h"
#include "platform/gfx/device_state.h"

namespace gfx {

struct Device::Impl {
    std::shared_ptr<Driver> driver;
    unsigned adapter = 0;
    DeviceType type = DeviceType::Hardware;
    std::uint32_t behaviour = 0;
    PresentParameters parameters;
    Caps caps;
    gl::Limits limits;

    std::shared_ptr<detail::Core> core;
    std::unique_ptr<detail::Backend> backend;
    Statistics statistics;
    detail::DeviceState state;
    std::shared_ptr<Surface> backBuffer;
    std::shared_ptr<Surface> autoDepthStencil;
    bool inScene = false;

    // Makes the back buffer and its depth buffer for the present parameters, and points the
    // state at them with a viewport over the whole back buffer.
    void MakeBackBuffer();
};

}  // namespace gfx
