#pragma once
// A back buffer binds a window (or a whole monitor) to the engine's devices. It covers the
// window's client area, in screen coordinates, with parts: each a rectangle that one device
// renders into its own back buffer and then presents into the matching rectangle of the window.
// A window larger than the main device's back buffer is split into tiles of that size; the part
// of a window outside every monitor gets no part and is not drawn.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/types.h"

class BackBuffer_;
class DeviceWindow;
namespace gfx {
class Texture;
}
struct Device_;

class BackBufferPart_ {
  public:
    BackBufferPart_(Device_* device, const gfx::Rect& tile, BackBuffer_* owner,
                    std::int32_t originX, std::int32_t originY);
    virtual ~BackBufferPart_() = default;

    Device_* device;
    BackBuffer_* owner;
    gfx::Rect tile;    // in the device's back-buffer coordinates of the tile
    gfx::Rect screen;  // the tile moved by its origin
    gfx::Rect source;  // (0, 0, tile width, tile height) in the device's back buffer
    gfx::Rect client;  // the screen rectangle in the window's client coordinates
    std::int32_t originX;
    std::int32_t originY;
    gfx::Viewport viewport;
    bool busy = false;  // set by the frame renderer while it works on the part
    // What lies behind the frame's see-through mirrors, laid over the part's final mirror pass;
    // kept until the next mirrored frame.
    std::shared_ptr<gfx::Texture> seeThrough;
};

// Creation statuses.
inline constexpr std::int32_t kBackBufferCreated = 0;
inline constexpr std::int32_t kBackBufferUnknownMonitor = -3;
inline constexpr std::int32_t kBackBufferNoClientRect = -8;

class BackBuffer_ {
  public:
    // Bound to the window's client area; `status` tells whether it could be read.
    BackBuffer_(const DeviceWindow* window, std::int32_t* status);
    // Bound to a monitor: its full-screen device when there is one, else tiled as a window.
    BackBuffer_(const DeviceWindow* window, std::uint32_t monitor, std::int32_t* status);
    virtual ~BackBuffer_() = default;
    BackBuffer_(const BackBuffer_&) = delete;
    BackBuffer_& operator=(const BackBuffer_&) = delete;

    // Rebuilds the parts from the covered rectangle.
    void UpdateRegions();

    std::int32_t refCount = 1;
    const DeviceWindow* window;
    std::uint32_t monitor = 0;  // 0 for a window-bound back buffer
    gfx::Rect covered;
    std::vector<std::unique_ptr<BackBufferPart_>> parts;

  private:
    void AddPart(Device_* device, const gfx::Rect& tile, std::int32_t x, std::int32_t y);
};

// The union of rectangles as few rectangles as merging neighbours of the same span gives.
std::vector<gfx::Rect> MergeRectangles(std::vector<gfx::Rect> rects);
