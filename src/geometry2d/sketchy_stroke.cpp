#include "geometry2d/sketchy_stroke.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "geometry2d/plane_geometry.h"
#include "geometry2d/poly2d.h"
#include "platform/base/random.h"

namespace geometry2d {

namespace {

constexpr float kPenUnitsPerDrawingUnit = 1000;
constexpr float kFlatness = 0.01f;
constexpr float kMinPieceFraction = 0.01f;
constexpr float kMaxSegmentLength = 100000;
constexpr float kMaxMitreLength = 100;
constexpr float kClosedDistance = 0.00001f;
// A piece is never shorter than this many device units.
constexpr float kMinPieceDeviceLength = 2.0f;
// Nor so short that a figure would hold more pieces than this.
constexpr double kMaxPiecesPerFigure = 1e6;
constexpr float kOvershootScale = 0.3f;

math::Vec2 LeftNormal(math::Vec2 from, math::Vec2 to) {
    const math::Vec2 d = math::Normalize(to - from);
    return {-d.y, d.x};
}

math::Vec2 Lerp(math::Vec2 a, math::Vec2 b, float t) {
    return a + (b - a) * t;
}

// The generator's seed from a coordinate, as its integer part of ten-thousandths wraps.
std::uint32_t CoordinateSeed(float coordinate) {
    const double scaled = double{coordinate} * 10000;
    if (!std::isfinite(scaled)) {
        return 0;
    }
    const double limited = std::clamp(scaled, -9.0e18, 9.0e18);
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(limited));
}

// How far an end of a hand-drawn figure overshoots, from the end's coordinates alone.
float OvershootAt(math::Vec2 end, float p1, float pieceLength) {
    base::SeedRand15(CoordinateSeed(end.x));
    const std::uint32_t first = static_cast<std::uint32_t>(base::Rand15());
    base::SeedRand15(first * CoordinateSeed(end.y));
    const float r = static_cast<float>(base::Rand15());
    return r / base::kRand15Max * p1 * pieceLength * kOvershootScale;
}

image::Pen ExtraPen(const persistence::LinePattern& pattern, std::size_t index) {
    image::Pen pen;
    pen.colour = pattern.penColors[index];
    pen.width = pattern.penWidths[index] * kPenUnitsPerDrawingUnit;
    return pen;
}

// Cuts a figure into pieces of one period and hands them on, knowing only at the end which
// piece is the last.
class PieceCutter {
  public:
    PieceCutter(image::Canvas& canvas, const PiecePens& pens,
                const std::vector<LineComponent>& components, bool singlePen, float pieceLength,
                bool closed, std::optional<math::Vec2> join)
        : canvas_(canvas),
          pens_(pens),
          components_(components),
          singlePen_(singlePen),
          pieceLength_(pieceLength),
          closed_(closed),
          join_(join),
          visible_(VisibleArea(canvas, pens, components, pieceLength)) {}

    void Cut(std::span<const math::Vec2> points) {
        std::vector<math::Vec2> piece{points[0]};
        float length = 0;  // of the piece so far
        for (std::size_t i = 1; i < points.size(); ++i) {
            const math::Vec2 from = points[i - 1];
            const float segment = math::Length(points[i] - from);
            if (segment > kMaxSegmentLength) {
                Flush(false);
                return;  // nothing more of this figure
            }
            if (segment < FLT_MIN) {
                continue;
            }
            float used = 0;
            while (length + (segment - used) >= pieceLength_) {
                const float next = used + (pieceLength_ - length);
                if (!(next > used)) {
                    break;  // the piece is below the float step here: no further cuts
                }
                used = next;
                const math::Vec2 cut = Lerp(from, points[i], used / segment);
                piece.push_back(cut);
                Complete(std::move(piece), 1);
                piece = {cut};
                length = 0;
            }
            length += segment - used;
            piece.push_back(points[i]);
        }
        const float fraction = length / pieceLength_;
        if (piece.size() >= 2 && fraction >= kMinPieceFraction) {
            Complete(std::move(piece), fraction);
        }
        Flush(true);
    }

  private:
    void Complete(std::vector<math::Vec2> piece, float fraction) {
        Flush(false);
        pending_ = std::move(piece);
        pendingFraction_ = fraction;
    }

    // Draws the piece held back, now that it is known whether it is the figure's last.
    void Flush(bool last) {
        if (pending_.empty()) {
            return;
        }
        if (!MayShow(pending_)) {
            pending_.clear();
            first_ = false;
            return;
        }
        PieceEnds ends;
        ends.keepStartCap = first_ && !closed_;
        ends.keepEndCap = last && !closed_;
        if (closed_ && first_) {
            ends.startJoin = join_;
        }
        if (closed_ && last) {
            ends.endJoin = join_;
        }
        RenderStrokePiece(canvas_, pending_, pendingFraction_, ends, pens_, components_,
                          singlePen_);
        pending_.clear();
        first_ = false;
    }

    image::Canvas& canvas_;
    const PiecePens& pens_;
    const std::vector<LineComponent>& components_;
    bool singlePen_;
    float pieceLength_;
    bool closed_;
    std::optional<math::Vec2> join_;
    // The canvas's clip bounds grown by the farthest that a component may reach from the line.
    static Box2 VisibleArea(const image::Canvas& canvas, const PiecePens& pens,
                            const std::vector<LineComponent>& components, float pieceLength) {
        float reach = pieceLength;
        for (const LineComponent& c : components) {
            reach = std::max({reach, std::abs(c.startOffset), std::abs(c.endOffset),
                              std::abs(c.shift) + std::abs(c.startOffset)});
        }
        for (const auto& pen : pens) {
            reach += pen ? pen->width * 2 : 0;
        }
        const image::RectF clip = canvas.ClipBounds();
        return {{clip.x - reach, clip.y - reach},
                {clip.x + clip.width + reach, clip.y + clip.height + reach}};
    }

    bool MayShow(const std::vector<math::Vec2>& piece) const {
        math::Vec2 low = piece[0], high = piece[0];
        for (math::Vec2 p : piece) {
            low = {std::min(low.x, p.x), std::min(low.y, p.y)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y)};
        }
        return low.x <= visible_.max.x && high.x >= visible_.min.x && low.y <= visible_.max.y &&
               high.y >= visible_.min.y;
    }

    std::vector<math::Vec2> pending_;
    float pendingFraction_ = 0;
    bool first_ = true;
    Box2 visible_;
};

std::vector<StrokePoint> BuildStrokePoints(std::span<const math::Vec2> points, float fraction,
                                           const PieceEnds& ends) {
    std::vector<StrokePoint> records(points.size());
    float total = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0) {
            total += math::Length(points[i] - points[i - 1]);
        }
        records[i].point = points[i];
        records[i].length = total;
    }
    if (!(total > 0)) {
        return {};
    }
    const std::size_t last = points.size() - 1;
    for (std::size_t i = 0; i < points.size(); ++i) {
        StrokePoint& record = records[i];
        record.t = record.length / total * fraction;
        if (i == 0) {
            record.normal = ends.startJoin.value_or(LeftNormal(points[0], points[1]));
        } else if (i == last) {
            record.normal = ends.endJoin.value_or(LeftNormal(points[last - 1], points[last]));
        } else {
            record.normal = MitreVector(points[i - 1], points[i], points[i + 1]);
        }
    }
    return records;
}

// A point at position t on the segment from record i to record i + 1: the record itself at its
// exact position, else interpolated with the normalised blend of the two normals.
struct PointOnPiece {
    math::Vec2 point;
    math::Vec2 normal;
    math::Vec2 segmentNormal;  // the unit left normal of the segment
    float length = 0;
};

PointOnPiece Interpolate(std::span<const StrokePoint> records, std::size_t i, float t) {
    const std::size_t j = std::min(i + 1, records.size() - 1);
    if (i == j) {
        i = j - 1;  // the last record: measure on the segment that ends there
    }
    const StrokePoint& a = records[i];
    const StrokePoint& b = records[j];
    const math::Vec2 segmentNormal = LeftNormal(a.point, b.point);
    if (t <= a.t) {
        return {a.point, a.normal, segmentNormal, a.length};
    }
    if (t >= b.t) {
        return {b.point, b.normal, segmentNormal, b.length};
    }
    const float s = (t - a.t) / (b.t - a.t);
    return {Lerp(a.point, b.point, s), math::Normalize(Lerp(a.normal, b.normal, s)), segmentNormal,
            a.length + (b.length - a.length) * s};
}

void DrawComponentLine(image::Canvas& canvas, std::span<const StrokePoint> records,
                       const Placement& placed, const image::Pen& pen) {
    std::vector<math::Vec2> line;
    line.push_back(placed.startPoint + placed.startNormal * placed.startOffset);
    const float span = placed.endLength - placed.startLength;
    for (std::size_t i = placed.firstRecord; i < placed.lastRecord; ++i) {
        const float s = span > 0 ? (records[i].length - placed.startLength) / span : 0;
        const float offset = placed.startOffset + (placed.endOffset - placed.startOffset) * s;
        line.push_back(records[i].point + records[i].normal * offset);
    }
    line.push_back(placed.endPoint + placed.endNormal * placed.endOffset);
    image::Path path;
    path.AddLines(line);
    canvas.DrawPath(pen, path);
}

}  // namespace

math::Vec2 MitreVector(math::Vec2 before, math::Vec2 at, math::Vec2 after) {
    const math::Vec2 incoming = LeftNormal(before, at);
    const math::Vec2 outgoing = LeftNormal(at, after);
    const auto meet =
        IntersectLines(before + incoming, at + incoming, at + outgoing, after + outgoing);
    if (meet) {
        const math::Vec2 mitre = meet->point - at;
        if (math::Length(mitre) <= kMaxMitreLength) {
            return mitre;
        }
    }
    return incoming;
}

std::optional<Placement> PlaceComponent(std::span<const StrokePoint> records,
                                        const LineComponent& component, float fraction) {
    if (records.size() < 2) {
        return std::nullopt;
    }
    const bool symbol = component.IsPointSymbol();
    float start = component.start;
    float end = symbol ? component.start : component.end;
    float startOffset = component.startOffset;
    float endOffset = component.endOffset;
    if (!symbol && end < start) {
        std::swap(start, end);
        std::swap(startOffset, endOffset);
    }
    start = std::clamp(start, 0.0f, 1.0f);
    end = std::clamp(end, 0.0f, 1.0f);
    if (start > fraction) {
        return std::nullopt;
    }
    if (end > fraction) {
        if (!symbol) {
            endOffset =
                startOffset + (endOffset - startOffset) * (fraction - start) / (end - start);
        }
        end = fraction;
    }
    const float searchStart = std::min(start, 0.999f);
    const float searchEnd = std::max(end, 0.001f);
    std::optional<std::size_t> first, last;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].t <= searchStart) {
            first = i;
        }
        if (!last && records[i].t >= searchEnd) {
            last = i;
        }
    }
    if (!first || !last || *first > *last) {
        return std::nullopt;
    }
    const PointOnPiece from = Interpolate(records, *first, start);
    const PointOnPiece to = Interpolate(records, *last > 0 ? *last - 1 : 0, end);
    Placement placed;
    placed.startPoint = from.point;
    placed.endPoint = to.point;
    placed.startNormal = symbol ? from.segmentNormal : from.normal;
    placed.endNormal = to.normal;
    placed.firstRecord = *first + 1;
    placed.lastRecord = std::max(*last, *first + 1);
    placed.startLength = from.length;
    placed.endLength = to.length;
    placed.startOffset = startOffset;
    placed.endOffset = endOffset;
    placed.start = start;
    placed.end = end;
    return placed;
}

void DrawPointSymbol(image::Canvas& canvas, const LineComponent& component, const image::Pen& pen,
                     math::Vec2 point, math::Vec2 normal) {
    const float across = component.startOffset;
    const float along = component.endOffset;
    const math::Vec2 n = math::Normalize(normal);
    const math::Vec2 d{n.y, -n.x};  // along the line
    // A four-point outline in the line's frame: u along, v across.
    auto outline = [&](math::Vec2 centre, std::array<math::Vec2, 4> local) {
        std::array<math::Vec2, 4> corners;
        for (std::size_t i = 0; i < 4; ++i) {
            corners[i] = centre + d * local[i].x + n * local[i].y;
        }
        return CPoly2DN<4>(corners);
    };
    const float u = along / 2, v = across / 2;
    switch (static_cast<PointSymbol>(static_cast<int>(component.end))) {
        case PointSymbol::kFilledEllipse:
        case PointSymbol::kOutlinedEllipse: {
            image::Path ellipse;
            ellipse.AddEllipse(point, across / 2, along / 2);
            if (component.end > -1.5f) {
                canvas.FillPath(pen.colour, ellipse);
            } else {
                canvas.DrawPath(pen, ellipse);
            }
            break;
        }
        case PointSymbol::kFilledBar:
            outline(point, {{{-u, -v}, {u, -v}, {u, v}, {-u, v}}}).Fill(canvas, pen.colour, 1);
            break;
        case PointSymbol::kShiftedBar:
            outline(point + n * component.shift, {{{-u, -v}, {u, -v}, {u, v}, {-u, v}}})
                .Fill(canvas, pen.colour, 1);
            break;
        case PointSymbol::kFilledDiamond:
            outline(point, {{{-u, 0}, {0, -v}, {u, 0}, {0, v}}}).Fill(canvas, pen.colour, 1);
            break;
        case PointSymbol::kOutlinedDiamond:
            outline(point, {{{-u, 0}, {0, -v}, {u, 0}, {0, v}}}).Draw(canvas, pen, 1);
            break;
        case PointSymbol::kOutlinedSquare:
            outline(point, {{{-u, -v}, {u, -v}, {u, v}, {-u, v}}}).Draw(canvas, pen, 1);
            break;
        case PointSymbol::kFilledKite:
            outline(point, {{{-u, 0}, {0, -v * 0.3f}, {u, 0}, {0, across}}})
                .Fill(canvas, pen.colour, 1);
            break;
        case PointSymbol::kOutlinedKite:
            outline(point, {{{-u, 0}, {0, -v * 0.3f}, {u, 0}, {0, across}}}).Draw(canvas, pen, 1);
            break;
    }
}

void RenderStrokePiece(image::Canvas& canvas, std::span<const math::Vec2> points, float fraction,
                       const PieceEnds& ends, const PiecePens& pens,
                       const std::vector<LineComponent>& components, bool singlePen) {
    if (fraction < kMinPieceFraction || points.size() < 2) {
        return;
    }
    const std::vector<StrokePoint> records = BuildStrokePoints(points, fraction, ends);
    if (records.empty()) {
        return;
    }
    const image::Pen& mainPen = *pens[0];
    for (const LineComponent& component : components) {
        const std::size_t index = singlePen ? 0 : component.pen;
        if (index >= pens.size() || !pens[index]) {
            continue;
        }
        const auto placed = PlaceComponent(records, component, fraction);
        if (!placed) {
            continue;
        }
        image::Pen pen = *pens[index];
        if (component.IsPointSymbol()) {
            DrawPointSymbol(canvas, component, pen, placed->startPoint, placed->startNormal);
            continue;
        }
        const bool atStart = placed->start == 0 && ends.keepStartCap;
        const bool atEnd = placed->end == fraction && ends.keepEndCap;
        pen.startCap = atStart ? mainPen.startCap : image::LineCap::kFlat;
        pen.endCap = atEnd ? mainPen.endCap : image::LineCap::kFlat;
        DrawComponentLine(canvas, records, *placed, pen);
    }
}

void RenderSketchyStroke(std::span<const math::Vec2> figure, image::Canvas& canvas,
                         const persistence::zopLine& style, const image::Pen& mainPen,
                         const std::vector<LineComponent>& components) {
    const persistence::LinePattern& pattern = style.pattern;
    const bool singlePen = pattern.singlePen != 0;
    PiecePens pens{mainPen};
    if (!singlePen) {
        std::uint32_t highest = 0;
        for (const LineComponent& component : components) {
            highest = std::max(highest, component.pen);
        }
        for (std::uint32_t i = 1; i <= std::min<std::uint32_t>(highest, 4); ++i) {
            pens.push_back(pattern.penEnabled[i - 1] ? std::optional(ExtraPen(pattern, i - 1))
                                                     : std::nullopt);
        }
    }
    const std::size_t n = figure.size();
    if (n < 2) {
        return;
    }
    float pieceLength = pattern.length * kPenUnitsPerDrawingUnit;
    const math::Vec2 device = canvas.WorldTransform().ApplyToVector({pieceLength, 0});
    const float deviceLength = math::Length(device);
    if (deviceLength < kMinPieceDeviceLength) {
        pieceLength *= kMinPieceDeviceLength / deviceLength;
    }
    if (!(pieceLength > 0) || !std::isfinite(pieceLength)) {
        return;
    }
    const int carriedOn = base::Rand15();
    std::vector<math::Vec2> points(figure.begin(), figure.end());
    const bool closed = n > 2 && math::Length(points[n - 1] - points[0]) < kClosedDistance;
    // Only open figures have ends to overshoot.
    const bool sketched = style.lineType == 34 || style.lineType == 35;
    if (sketched && !closed) {
        const float p1 = pattern.shape[0];
        const math::Vec2 back = math::Normalize(points[1] - points[0]);
        points[0] = points[0] - back * OvershootAt(points[0], p1, pieceLength);
        const math::Vec2 forward = math::Normalize(points[n - 1] - points[n - 2]);
        points[n - 1] = points[n - 1] + forward * OvershootAt(points[n - 1], p1, pieceLength);
    }
    std::optional<math::Vec2> join;
    if (closed) {
        join = MitreVector(points[n - 2], points[0], points[1]);
    }
    double total = 0;  // of what will be drawn: up to a segment beyond the limit
    for (std::size_t i = 1; i < n; ++i) {
        const float segment = math::Length(points[i] - points[i - 1]);
        if (segment > kMaxSegmentLength) {
            break;
        }
        total += segment;
    }
    pieceLength = std::max(pieceLength, static_cast<float>(total / kMaxPiecesPerFigure));
    PieceCutter(canvas, pens, components, singlePen, pieceLength, closed, join).Cut(points);
    base::SeedRand15(static_cast<std::uint32_t>(carriedOn));
}

void DrawSketchyPath(const persistence::zopLine& lineStyle, image::Canvas& canvas,
                     const SketchParams* sketch, image::Pen& pen, const image::Path& path) {
    persistence::zopLine style = lineStyle;
    style.pattern = EffectivePattern(style);
    const float savedWidth = pen.width;
    const image::Argb savedColour = pen.colour;
    if (sketch) {
        if (sketch->keepWidth == 0) {
            pen.width = sketch->overrideWidth * kPenUnitsPerDrawingUnit;
        }
        if (sketch->keepColour == 0) {
            pen.colour = sketch->overrideColour;
        }
        if (sketch->sketchOn != 0) {
            style.lineType = kSketchLineType;
            LoadLineTypeDefaults(kSketchLineType, style.pattern);
            style.pattern.shape[0] = sketch->overshoot;
            style.pattern.length = sketch->strokeLength;
            style.pattern.height = sketch->strokeHeight;
        }
    }
    const image::Path flat = path.Flattened(kFlatness);
    const std::vector<LineComponent> components = BuildLineComponents(style);
    if (pen.width == 0) {
        const image::Matrix2D& world = canvas.WorldTransform();
        const float unit = math::Length(world.Apply({1, 0}) - world.Apply({0, 0}));
        if (unit > 0) {
            pen.width = 1 / unit;  // one device unit
        }
    }
    std::vector<math::Vec2> figure;
    const auto points = flat.Points();
    for (std::size_t i = 0; i < points.size(); ++i) {
        if ((points[i].type & image::kPathKindMask) == image::kPathStart && !figure.empty()) {
            RenderSketchyStroke(figure, canvas, style, pen, components);
            figure.clear();
        }
        figure.push_back(points[i].point);
        if ((points[i].type & image::kPathCloseFlag) && !figure.empty()) {
            figure.push_back(figure.front());
        }
    }
    if (!figure.empty()) {
        RenderSketchyStroke(figure, canvas, style, pen, components);
    }
    // The hairline width and the sketch overrides belong to this drawing only.
    pen.width = savedWidth;
    pen.colour = savedColour;
}

}  // namespace geometry2d
