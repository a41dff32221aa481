#include "engine_client/scene_to_bitmap.h"

#include <algorithm>
#include <cstdlib>

#include "engine_client/back_buffer_window.h"
#include "engine_client/simple_view.h"
#include "platform/image/transform.h"
#include "platform/ui/window.h"

namespace zoruvis {

namespace {

constexpr float kStartProgress = 0.05f;

// The window rows of a tile: the window's slice from pixel (x, y) of size (pw, ph) in an image
// of w x h pixels. Rows count from the top, the window's y from the bottom.
void SliceWindow(ViewDesc& desc, const float whole[4], std::uint32_t w, std::uint32_t h,
                 std::uint32_t x, std::uint32_t y, std::uint32_t pw, std::uint32_t ph) {
    const float left = whole[0];
    const float right = whole[1];
    const float top = whole[2];
    const float bottom = whole[3];
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    desc.window[0] = left + static_cast<float>(x) * (right - left) / fw;
    desc.window[1] = left + static_cast<float>(x + pw) * (right - left) / fw;
    desc.window[2] = bottom + static_cast<float>(h - y) * (top - bottom) / fh;
    desc.window[3] = bottom + static_cast<float>(h - y - ph) * (top - bottom) / fh;
}

}  // namespace

CZVSceneToBitmap::CZVSceneToBitmap(CZVSceneDrawerUserInterface* user, const ZVRenderParams& params,
                                   image::Bitmap* target, Progress progress)
    : CZVSceneDrawer(user, params), target_(target), progress_(std::move(progress)) {}

CZVSceneToBitmap::~CZVSceneToBitmap() = default;

bool CZVSceneToBitmap::PrepareOversampling(std::int32_t factor) {
    if (target_ == nullptr || target_->empty() || factor < 1) {
        oversampled_.reset();
        return false;
    }
    oversampled_ = std::make_unique<image::Bitmap>(
        image::Resize(*target_, target_->width * factor, target_->height * factor));
    if (oversampled_->empty()) {
        oversampled_.reset();
        return false;
    }
    return true;
}

void CZVSceneToBitmap::ReportProgress(float amount) {
    progressTotal_ += amount;
    if (progress_ && !progress_(progressTotal_)) {
        cancelled_ = true;
    }
}

bool CZVSceneToBitmap::RenderToImage(image::Bitmap* into, const gfx::Rect* rect) {
    ReportProgress(kStartProgress);
    const ui::WaitCursor wait;
    // Where the finished picture goes: the call's rectangle, else the whole target.
    image::Bitmap* destination = target_;
    std::int32_t originX = 0;
    std::int32_t originY = 0;
    std::int32_t width = target_ != nullptr ? target_->width : 0;
    std::int32_t height = target_ != nullptr ? target_->height : 0;
    if (into != nullptr && rect != nullptr) {
        destination = into;
        originX = rect->left;
        originY = std::min(rect->top, rect->bottom);
        width = rect->width();
        height = std::abs(rect->height());
    }
    if (destination == nullptr || width <= 0 || height <= 0) {
        return false;
    }
    image::Bitmap rendered;
    image::Bitmap* picture = oversampled_.get();
    if (picture == nullptr) {
        rendered = image::Bitmap(width, height);
        picture = &rendered;
    }

    std::uint32_t maxWidth = 0;
    std::uint32_t maxHeight = 0;
    if (base::Failed(ZVGetDeviceInfo(&maxWidth, &maxHeight))) {
        return false;
    }
    if (maxPassWidth_ != 0 && maxPassHeight_ != 0) {
        maxWidth = std::min(maxWidth, maxPassWidth_);
        maxHeight = std::min(maxHeight, maxPassHeight_);
    }
    const bool tiled = static_cast<std::uint32_t>(picture->width) > maxWidth ||
                       static_cast<std::uint32_t>(picture->height) > maxHeight;
    if (!cancelled_) {
        const bool drawn =
            tiled ? RenderTiles(*picture, maxWidth, maxHeight) : RenderOnePass(*picture);
        if (!drawn) {
            cancelled_ = true;
        }
    }
    if (cancelled_) {
        return false;
    }
    ReportProgress(1.0f - progressTotal_);
    if (picture != &rendered) {
        rendered = image::Resize(*picture, width, height);
        if (rendered.empty()) {
            cancelled_ = true;
            return false;
        }
    }
    CopyPixels(*destination, rendered, originX, originY);
    return !cancelled_;
}

bool CZVSceneToBitmap::RenderOnePass(image::Bitmap& picture) {
    ViewDesc desc;
    if (!ReadViewDesc(view_.Get(), &desc)) {
        return false;
    }
    CBackBWnd window(picture.width, picture.height);
    const zvhViewWrapper view = MakeView(desc);
    // Expanding keeps everything the drawer's view shows inside the picture.
    if (!view.IsValid() || !AdaptViewToBackBuffer(view, window.GetBackBuffer(), 2)) {
        return false;
    }
    const bool drawn = DrawPass(window, view.Get(), picture, 0, 0);
    if (drawn) {
        ReportProgress(passShare_);
    }
    return drawn;
}

bool CZVSceneToBitmap::RenderTiles(image::Bitmap& picture, std::uint32_t maxWidth,
                                   std::uint32_t maxHeight) {
    const auto w = static_cast<std::uint32_t>(picture.width);
    const auto h = static_cast<std::uint32_t>(picture.height);
    if (maxWidth == 0 || maxHeight == 0) {
        return false;
    }
    ViewDesc desc;
    if (!ReadViewDesc(view_.Get(), &desc)) {
        return false;
    }
    const zvhViewWrapper view = MakeView(desc);
    if (!SetViewWindowAspect(view, static_cast<float>(w) / static_cast<float>(h), true) ||
        !ReadViewDesc(view.Get(), &desc)) {
        return false;
    }
    float whole[4];
    std::copy(desc.window, desc.window + 4, whole);
    const std::uint32_t rows = (h + maxHeight - 1) / maxHeight;
    const std::uint32_t columns = (w + maxWidth - 1) / maxWidth;
    passShare_ /= static_cast<float>(rows * columns);
    CBackBWnd window(static_cast<std::int32_t>(maxWidth), static_cast<std::int32_t>(maxHeight));
    for (std::uint32_t y = 0; y < h && !cancelled_; y += maxHeight) {
        for (std::uint32_t x = 0; x < w && !cancelled_; x += maxWidth) {
            const std::uint32_t pw = std::min(maxWidth, w - x);
            const std::uint32_t ph = std::min(maxHeight, h - y);
            window.Resize(static_cast<std::int32_t>(pw), static_cast<std::int32_t>(ph));
            SliceWindow(desc, whole, w, h, x, y, pw, ph);
            if (!WriteViewDesc(view.Get(), desc) ||
                !DrawPass(window, view.Get(), picture, static_cast<std::int32_t>(x),
                          static_cast<std::int32_t>(y))) {
                return false;
            }
            ReportProgress(passShare_);
        }
    }
    return true;
}

bool CZVSceneToBitmap::DrawPass(CBackBWnd& window, View_* view, image::Bitmap& picture,
                                std::int32_t x, std::int32_t y) {
    if (window.GetBackBuffer() == nullptr) {
        return false;
    }
    params_.backBuffer = window.GetBackBuffer();
    params_.view = view;
    const std::uint32_t presented = window.presentCount();
    const bool drawn = Draw();
    params_.backBuffer = nullptr;
    params_.view = view_.Get();
    // A render that showed nothing has drawn nothing.
    if (!drawn || window.presentCount() == presented) {
        return false;
    }
    CopyPixels(picture, window.picture(), x, y);
    return true;
}

}  // namespace zoruvis
