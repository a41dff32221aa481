#pragma once
// The stroke renderer behind the patterned and hand-drawn lines: a path is flattened, each of its
// figures is cut into pieces one pattern period long, and every piece is drawn with the
// components of the line type (sub-lines offset across the line, ticks, point symbols), each
// with its own pen.
//
// The hand-drawn look is deterministic along the line; only the overshoot at the ends of an open
// figure draws on the 15-bit generator, seeded from the end's coordinates, so the same line
// overshoots alike every time. Each figure leaves the generator reseeded with a value drawn from
// it. Degenerate input is skipped: pieces under 1% of a period, segments shorter than the
// smallest normal float, everything after a segment longer than 100000, figures whose period is
// not positive.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "geometry2d/line_types.h"
#include "persistence/style_records.h"
#include "platform/image/canvas.h"
#include "platform/image/path.h"

namespace geometry2d {

struct SketchParams {
    std::uint8_t sketchOn = 0;     // draw in the hand-drawn style
    std::uint8_t sketchRoute = 0;  // route the drawing through the stroke renderer as well
    float overshoot = 0;           // replaces p1 of the sketch type
    float strokeLength = 0;        // replaces its pattern length
    float strokeHeight = 0;        // replaces its pattern height
    std::uint8_t keepWidth = 1;    // 0: the pen takes overrideWidth x 1000
    std::uint8_t keepColour = 1;   // 0: the pen takes overrideColour
    float overrideWidth = 0;
    std::uint32_t overrideColour = 0xFF000000;

    bool IsSketchy() const { return sketchOn != 0 || sketchRoute != 0; }
};

// The main pen is the caller's (style colour, width x 1000); its width and caps are the same
// again afterwards.
void DrawSketchyPath(const persistence::zopLine& style, image::Canvas& canvas,
                     const SketchParams* sketch, image::Pen& pen, const image::Path& path);

// One open or closed polyline of a flattened path.
void RenderSketchyStroke(std::span<const math::Vec2> points, image::Canvas& canvas,
                         const persistence::zopLine& style, const image::Pen& mainPen,
                         const std::vector<LineComponent>& components);

// The pens of a piece: index 0 the main pen, then the extra pens (none where disabled).
using PiecePens = std::vector<std::optional<image::Pen>>;

struct PieceEnds {
    bool keepStartCap = false;
    bool keepEndCap = false;
    std::optional<math::Vec2> startJoin;  // replaces the normal at the first point
    std::optional<math::Vec2> endJoin;
};

// One piece of a figure, at most one period long; `fraction` is its length in periods.
void RenderStrokePiece(image::Canvas& canvas, std::span<const math::Vec2> points, float fraction,
                       const PieceEnds& ends, const PiecePens& pens,
                       const std::vector<LineComponent>& components, bool singlePen);

// A point of a piece with the vector along which offsets move it (a unit normal at the ends, a
// mitre inside), its position in periods and its distance from the piece's start.
struct StrokePoint {
    math::Vec2 point;
    math::Vec2 normal;
    float t = 0;
    float length = 0;
};

struct Placement {
    math::Vec2 startPoint, endPoint;
    math::Vec2 startNormal, endNormal;
    std::size_t firstRecord = 0;  // records strictly between the two points
    std::size_t lastRecord = 0;   // one past them
    float startLength = 0, endLength = 0;
    float startOffset = 0, endOffset = 0;  // after swapping and cutting to the piece
    float start = 0, end = 0;
};

// Where the component lies on the piece; none when it does not fall on it.
std::optional<Placement> PlaceComponent(std::span<const StrokePoint> records,
                                        const LineComponent& component, float fraction);

void DrawPointSymbol(image::Canvas& canvas, const LineComponent& component, const image::Pen& pen,
                     math::Vec2 point, math::Vec2 normal);

// The mitre at `at` between the segments from `before` and to `after`: where the two segments,
// each moved by its unit left normal, meet, relative to `at`; the incoming unit normal when they
// do not meet or the mitre is longer than 100.
math::Vec2 MitreVector(math::Vec2 before, math::Vec2 at, math::Vec2 after);

}  // namespace geometry2d
