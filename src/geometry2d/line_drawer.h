#pragma once
// The drawer of every line of the 2D drawings (plans, symbols, previews, the dash-style lists):
// a primitive and a line style go in, pixels come out.
//
// CLineDrawer draws with one plain pen: the style's colour, width (x 1000 world units), caps,
// join and alignment, and line types 1 to 4 as the pen's own dash styles. CLineDrawerEx sends
// the primitive through the patterned stroke renderer when the style needs it (sketching, line
// types above 8, several pens, or a smoothed canvas) and gives types 1 to 8 their measured dash
// patterns otherwise. CSketchyDrawer is the CLineDrawerEx in which CLineDrawer draws when sketch
// parameters ask for the hand-drawn style. Every primitive's coordinates are multiplied by the
// scale factor. Drawers hold nothing but their reference count.

#include <cstdint>
#include <functional>
#include <span>

#include "geometry2d/poly2d.h"
#include "geometry2d/shape_elements.h"
#include "geometry2d/sketchy_stroke.h"
#include "persistence/style_records.h"
#include "platform/image/canvas.h"
#include "platform/image/path.h"

namespace geometry2d {

// A pen of the style's colour and width x 1000, before its set-up.
image::Pen MakeStylePen(const persistence::zopLine& style);
// The style's own pen set-up: dash style (the line type below 5, else solid), caps, join and
// alignment. A value the pen does not know is refused and remembered in its last status.
image::Status ApplyStylePenSetup(image::Pen& pen, const persistence::zopLine& style);

// One contour of a contour set, with an edge code per edge (edge i from point i to the next).
struct Contour {
    std::span<const math::Vec2> points;
    std::span<const std::uint32_t> edgeCodes;  // missing codes count as 0
};

class CLineDrawer {
  public:
    virtual ~CLineDrawer() = default;

    void AddRef() { ++references_; }
    // Destroys the drawer with its last reference.
    void Release();
    static void Destroy(CLineDrawer* drawer) { delete drawer; }

    struct Context {
        image::Canvas& canvas;
        const SketchParams* sketch = nullptr;
        const persistence::zopLine& style;
        float scale = 1;
    };

    // A cubic Bezier: a start and groups of three points.
    image::Status DrawBezier(const Context& context, std::span<const math::Vec2> points);
    image::Status DrawCurve(const Context& context, const CurveElement& curve);
    image::Status DrawShape(const Context& context, const CPoly2DBase& shape);
    // The points as a polygon, closed or open, without copying them.
    image::Status DrawPolygon(const Context& context, std::span<const math::Vec2> points,
                              bool closed);
    image::Status DrawPath(const Context& context, const image::Path& path);
    // Skipped by the stroke renderer where the scaled segment misses the canvas's clip bounds.
    image::Status DrawScaledSegment(const Context& context, math::Vec2 from, math::Vec2 to);
    image::Status DrawLine(const Context& context, math::Vec2 from, math::Vec2 to);
    image::Status DrawPolyline(const Context& context, std::span<const math::Vec2> points);
    // Edge code 0: every contour as a closed polygon, the first in the outer style and the others
    // in the hole style. Another code: only the edges of that code, as single lines, each contour
    // closing from its last point to its first.
    image::Status DrawContourSet(const Context& outer, const persistence::zopLine& holeStyle,
                                 std::span<const Contour> contours, std::uint32_t edgeCode);
    image::Status DrawArc(const Context& context, const ArcElement& arc);

    // Finishes a pen for the style.
    virtual void SetupPen(image::Pen& pen, const persistence::zopLine& style, float scale);

    static bool IsSketchyStyle(const SketchParams* sketch) { return sketch && sketch->IsSketchy(); }

  protected:
    // Draws the primitive's path; `plain`, when given, draws it with a plain pen instead.
    virtual image::Status Render(const Context& context, const image::Path& path,
                                 const std::function<image::Status(const image::Pen&)>* plain);
    image::Status RenderPlain(const Context& context, const image::Path& path,
                              const std::function<image::Status(const image::Pen&)>* plain);
    virtual bool SkipsSegment(const Context&, math::Vec2, math::Vec2) const { return false; }

  private:
    int references_ = 0;
};

class CLineDrawerEx : public CLineDrawer {
  public:
    image::Status DrawLineXY(const Context& context, float x1, float y1, float x2, float y2) {
        return DrawLine(context, {x1, y1}, {x2, y2});
    }

    void SetupPen(image::Pen& pen, const persistence::zopLine& style, float scale) override;

    // Whether the primitive goes through the stroke renderer rather than a plain pen.
    static bool NeedsPathRendering(const image::Canvas& canvas, const SketchParams* sketch,
                                   const persistence::zopLine& style);

  protected:
    image::Status Render(const Context& context, const image::Path& path,
                         const std::function<image::Status(const image::Pen&)>* plain) override;
    bool SkipsSegment(const Context& context, math::Vec2 from, math::Vec2 to) const override;

  private:
    bool renderingPath_ = false;
};

class CSketchyDrawer : public CLineDrawerEx {};

}  // namespace geometry2d
