#include "engine/core/back_buffer.h"

#include <algorithm>

#include "engine/core/device_window.h"
#include "engine/core/engine_root.h"

namespace {

gfx::Rect Intersect(const gfx::Rect& a, const gfx::Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

bool IsEmpty(const gfx::Rect& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

gfx::Rect Moved(const gfx::Rect& r, std::int32_t dx, std::int32_t dy) {
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

}  // namespace

std::vector<gfx::Rect> MergeRectangles(std::vector<gfx::Rect> rects) {
    rects.erase(std::remove_if(rects.begin(), rects.end(), IsEmpty), rects.end());
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < rects.size() && !merged; ++i) {
            for (std::size_t j = i + 1; j < rects.size() && !merged; ++j) {
                gfx::Rect& a = rects[i];
                const gfx::Rect& b = rects[j];
                const bool sideBySide = a.top == b.top && a.bottom == b.bottom &&
                                        (a.right == b.left || b.right == a.left);
                const bool stacked = a.left == b.left && a.right == b.right &&
                                     (a.bottom == b.top || b.bottom == a.top);
                if (sideBySide || stacked) {
                    a = {std::min(a.left, b.left), std::min(a.top, b.top),
                         std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                }
            }
        }
    }
    return rects;
}

BackBufferPart_::BackBufferPart_(Device_* device, const gfx::Rect& tile, BackBuffer_* owner,
                                 std::int32_t originX, std::int32_t originY)
    : device(device),
      owner(owner),
      tile(tile),
      screen(Moved(tile, originX, originY)),
      source{0, 0, tile.width(), tile.height()},
      originX(originX),
      originY(originY) {
    gfx::Rect windowClient;
    client = screen;
    if (owner->window != nullptr && owner->window->ClientRectOnScreen(&windowClient)) {
        client = Moved(screen, -windowClient.left, -windowClient.top);
    }
    viewport = {static_cast<std::uint32_t>(source.left),
                static_cast<std::uint32_t>(source.top),
                static_cast<std::uint32_t>(source.width()),
                static_cast<std::uint32_t>(source.height()),
                0.0f,
                1.0f};
}

BackBuffer_::BackBuffer_(const DeviceWindow* window, std::int32_t* status) : window(window) {
    if (window == nullptr || !window->ClientRectOnScreen(&covered)) {
        *status = kBackBufferNoClientRect;
        return;
    }
    UpdateRegions();
    *status = kBackBufferCreated;
}

BackBuffer_::BackBuffer_(const DeviceWindow* window, std::uint32_t monitor, std::int32_t* status)
    : window(window), monitor(monitor) {
    AllGlobals_* root = CurrentRoot();
    const std::vector<gfx::Monitor>* monitors =
        root != nullptr ? &root->devices().monitors() : nullptr;
    const auto found =
        monitors == nullptr
            ? std::vector<gfx::Monitor>::const_iterator{}
            : std::find_if(monitors->begin(), monitors->end(),
                           [monitor](const gfx::Monitor& m) { return m.handle == monitor; });
    if (monitors == nullptr || found == monitors->end()) {
        *status = kBackBufferUnknownMonitor;
        return;
    }
    covered = found->rect;
    UpdateRegions();
    *status = kBackBufferCreated;
}

void BackBuffer_::AddPart(Device_* device, const gfx::Rect& tile, std::int32_t x, std::int32_t y) {
    parts.push_back(std::make_unique<BackBufferPart_>(device, tile, this, x, y));
}

void BackBuffer_::UpdateRegions() {
    parts.clear();
    AllGlobals_* root = CurrentRoot();
    if (root == nullptr) {
        return;
    }
    AllDevices_& devices = root->devices();
    if (monitor != 0 && devices.driver() != nullptr) {
        for (const auto& device : devices.devices()) {
            if (!device->presentParameters.windowed &&
                devices.driver()->Adapter(device->adapter).monitor == monitor) {
                AddPart(device.get(), device->monitorRect, 0, 0);
                return;
            }
        }
    }
    Device_* main = devices.mainDevice();
    if (main == nullptr) {
        return;
    }
    std::vector<gfx::Rect> region;
    for (const gfx::Monitor& m : devices.monitors()) {
        region.push_back(Intersect(covered, m.rect));
    }
    region = MergeRectangles(std::move(region));
    if (region.empty()) {
        return;
    }
    const gfx::Rect tileRect = main->monitorRect;
    const std::int32_t tileWidth = tileRect.width();
    const std::int32_t tileHeight = tileRect.height();
    if (tileWidth <= 0 || tileHeight <= 0) {
        return;
    }
    gfx::Rect box = region.front();
    for (const gfx::Rect& r : region) {
        box = {std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
               std::max(box.bottom, r.bottom)};
    }
    for (std::int32_t y = box.top; y < box.bottom; y += tileHeight) {
        for (std::int32_t x = box.left; x < box.right; x += tileWidth) {
            std::vector<gfx::Rect> pieces;
            for (const gfx::Rect& r : region) {
                pieces.push_back(Intersect(Moved(r, -x, -y), tileRect));
            }
            for (const gfx::Rect& piece : MergeRectangles(std::move(pieces))) {
                AddPart(main, piece, x, y);
            }
        }
    }
}
