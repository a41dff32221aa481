#pragma once
// A 2D canvas over a bitmap: paths stroked with pens and filled with colours, in world units
// that the canvas's world transform maps onto pixels.
//
// Pens keep the numbering of the stored line styles: caps, joins, alignments and dash styles are
// the values that files carry. The start and the end of an open figure take their own caps; dash
// ends are flat. A pen that is 0 wide, or thinner than one pixel after the world transform, draws
// a hairline of exactly one pixel. Dash lengths are multiples of the pen width.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/image/bitmap.h"
#include "platform/image/path.h"

namespace image {

enum class LineCap : std::uint32_t {
    kFlat = 0,
    kSquare = 1,
    kRound = 2,
    kTriangle = 3,
    kNoAnchor = 0x10,
    kSquareAnchor = 0x11,
    kRoundAnchor = 0x12,
    kDiamondAnchor = 0x13,
    kArrowAnchor = 0x14,
};

enum class LineJoin : std::uint32_t { kMiter = 0, kBevel = 1, kRound = 2, kMiterClipped = 3 };

// Inset strokes of closed figures lie inside the figure; open figures are always centred.
enum class PenAlignment : std::uint32_t { kCenter = 0, kInset = 1 };

enum class DashStyle : std::uint32_t {
    kSolid = 0,
    kDash = 1,
    kDot = 2,
    kDashDot = 3,
    kDashDotDot = 4,
    kCustom = 5,
};

enum class SmoothingMode : std::int32_t {
    kDefault = 0,
    kHighSpeed = 1,
    kHighQuality = 2,
    kNone = 3,
    kAntiAlias = 4,
    kAntiAlias8x8 = 5,
};

// Outcome of a drawing call, numbered as stored statuses are.
enum class Status : std::int32_t { kOk = 0, kGenericError = 1, kInvalidParameter = 2 };

// Anything but the default, high-speed and none modes smooths edges.
constexpr bool IsAntiAliased(SmoothingMode mode) {
    return mode != SmoothingMode::kDefault && mode != SmoothingMode::kHighSpeed &&
           mode != SmoothingMode::kNone;
}

struct Pen {
    Argb colour = 0xFF000000;
    float width = 1;  // world units
    LineCap startCap = LineCap::kFlat;
    LineCap endCap = LineCap::kFlat;
    LineJoin join = LineJoin::kMiter;
    float miterLimit = 10;
    PenAlignment alignment = PenAlignment::kCenter;
    DashStyle dashStyle = DashStyle::kSolid;
    std::vector<float> dashPattern;   // kCustom: on, off, on, ... lengths in pen widths
    Status lastStatus = Status::kOk;  // the last failed set-up step, kept as the pen's state

    // A custom pattern needs an even number of lengths, all above 0; anything else is refused
    // (kInvalidParameter, remembered in lastStatus) and leaves the pen as it was.
    Status SetDashPattern(std::vector<float> pattern);
    // The dash lengths in pen widths of the pen's style; empty when solid.
    std::vector<float> EffectiveDashPattern() const;
};

// An axis-aligned rectangle in world units.
struct RectF {
    float x = 0, y = 0, width = 0, height = 0;
};

class Canvas {
  public:
    // Paints into the bitmap, which must outlive the canvas. The world transform starts as the
    // identity: one world unit is one pixel, y pointing down.
    explicit Canvas(Bitmap& target);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    const Matrix2D& WorldTransform() const { return world_; }
    void SetWorldTransform(const Matrix2D& world) { world_ = world; }
    // Both apply the step before the current transform, as drawing code nests them.
    void TranslateTransform(float dx, float dy);
    void RotateTransform(float degrees);

    SmoothingMode Smoothing() const { return smoothing_; }
    void SetSmoothing(SmoothingMode mode) { smoothing_ = mode; }

    // Limits drawing to a rectangle of pixels; none clears the limit.
    void SetClipPixels(std::optional<RectF> pixels) { clipPixels_ = pixels; }
    // The bounds of the drawable area in world units: the bitmap, or the clip rectangle in it,
    // mapped back through the world transform. Empty for a singular transform.
    RectF ClipBounds() const;

    void Clear(Argb colour);
    Status DrawPath(const Pen& pen, const Path& path);
    // Fills the figures of the path, all taken as closed, by the alternate rule (or winding).
    Status FillPath(Argb colour, const Path& path, bool winding = false);

  private:
    struct Painter;

    Bitmap& target_;
    std::unique_ptr<Painter> painter_;
    Matrix2D world_;
    SmoothingMode smoothing_ = SmoothingMode::kDefault;
    std::optional<RectF> clipPixels_;
};

}  // namespace image
