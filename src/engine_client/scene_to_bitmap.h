#pragma once
// Renders a drawer's scene off-screen into a picture: in one pass when the picture fits the
// device's back buffer, else in tiles of that size whose views are slices of one window, so
// the parts join without seams. With oversampling the scene is rendered at a multiple of the
// picture's size and scaled down into it. A progress callback hears of each pass and may cancel;
// a cancelled render draws nothing more and answers false.

#include <cstdint>
#include <functional>
#include <memory>

#include "engine_client/scene_drawer.h"
#include "platform/image/bitmap.h"

namespace zoruvis {

class CBackBWnd;

class CZVSceneToBitmap : public CZVSceneDrawer {
  public:
    // Answers whether to go on.
    using Progress = std::function<bool(float total)>;

    // The target, when given, must outlive the drawer.
    CZVSceneToBitmap(CZVSceneDrawerUserInterface* user, const ZVRenderParams& params,
                     image::Bitmap* target, Progress progress);
    ~CZVSceneToBitmap() override;

    // Renders at `factor` times the target's size from now on; false without a target or for a
    // factor below 1.
    bool PrepareOversampling(std::int32_t factor);
    // Renders into the target, or, when `into` and `rect` are given, into that rectangle of
    // `into` (a negative height counts as its absolute value; the rectangle's position only
    // places the copy). False when there is nothing to render into, when a pass fails or when
    // the render was cancelled.
    bool RenderToImage(image::Bitmap* into = nullptr, const gfx::Rect* rect = nullptr);
    bool WasCancelled() const { return cancelled_; }

    // The largest pass, normally the device's back buffer; tests shrink it to see tiling.
    void SetMaximumPassSize(std::uint32_t width, std::uint32_t height) {
        maxPassWidth_ = width;
        maxPassHeight_ = height;
    }

  private:
    void ReportProgress(float amount);
    bool RenderOnePass(image::Bitmap& picture);
    bool RenderTiles(image::Bitmap& picture, std::uint32_t maxWidth, std::uint32_t maxHeight);
    // Draws with the window's back buffer and the view, and copies what the window shows into
    // the picture at (x, y).
    bool DrawPass(CBackBWnd& window, View_* view, image::Bitmap& picture, std::int32_t x,
                  std::int32_t y);

    image::Bitmap* target_;
    std::unique_ptr<image::Bitmap> oversampled_;
    Progress progress_;
    float progressTotal_ = 0;
    float passShare_ = 0.9f;
    std::uint32_t maxPassWidth_ = 0;
    std::uint32_t maxPassHeight_ = 0;
    bool cancelled_ = false;
};

}  // namespace zoruvis
