#pragma once
// The curve and arc elements of 2D drawings, drawn with a pen or added to a path. Their float
// geometry is multiplied by the drawing's scale factor on the way.

#include <cstdint>
#include <vector>

#include "platform/image/canvas.h"
#include "platform/image/path.h"
#include "platform/math/types.h"

namespace geometry2d {

enum class CurveKind : std::uint32_t {
    kStraight = 0,  // a polyline, or a polygon when closed
    kCardinal = 1,  // a cardinal spline of the element's tension
    kSmooth = 2,    // a cardinal spline of tension 0.5
};

struct CurveElement {
    std::vector<math::Vec2> points;
    CurveKind kind = CurveKind::kCardinal;
    float tension = 0.5f;
    bool closed = false;

    // Point i; with `wrap`, i is taken modulo the count. Null outside the points.
    const math::Vec2* GetCurvePoint(std::int64_t i, bool wrap) const;
    bool IsClosedCurve() const { return closed && points.size() >= 3; }
    float EffectiveTension() const { return kind == CurveKind::kSmooth ? 0.5f : tension; }

    void AddToPath(image::Path& path, float scale) const;
    image::Status Draw(image::Canvas& canvas, const image::Pen& pen, float scale) const;
};

// An arc of an ellipse turned about its centre. Angles are in radians, measured like the canvas's
// arcs (clockwise on a y-down canvas).
struct ArcElement {
    math::Vec2 centre;
    float radiusX = 0;
    float radiusY = 0;  // ignored for a circle, which takes radiusX for both
    bool circle = false;
    float startAngle = 0;
    float sweepAngle = 0;
    bool fullEllipse = false;  // then the whole ellipse, whatever the start and sweep
    float rotation = 0;

    void AddToPath(image::Path& path, float scale) const;
    // Draws through the canvas's world transform, which is the same again afterwards.
    image::Status Draw(image::Canvas& canvas, const image::Pen& pen, float scale) const;

  private:
    // The arc about the origin, unturned, with scaled radii.
    image::Path LocalPath(float scale) const;
};

}  // namespace geometry2d
