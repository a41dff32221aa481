#pragma once
// Where a presented frame goes. The device draws only into framebuffer objects; presenting
// reads a rectangle of the back buffer and hands the pixels to a target, which a window of the
// user interface implements. So any number of windows, shown or hidden, share one device and
// all its resources.

#include "platform/gfx/types.h"
#include "platform/image/bitmap.h"

namespace gfx {

class PresentTarget {
  public:
    virtual ~PresentTarget() = default;
    // `pixels` (rows from the top, straight alpha) belong at `destination`, in the target's
    // client coordinates; a destination of another size than the pixels asks for scaling.
    virtual void ShowPixels(const Rect& destination, const image::Bitmap& pixels) = 0;
};

}  // namespace gfx
