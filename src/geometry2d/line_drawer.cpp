#include "geometry2d/line_drawer.h"

#include <vector>

#include "geometry2d/line_types.h"
#include "geometry2d/plane_geometry.h"

namespace geometry2d {

namespace {

constexpr float kPenUnitsPerDrawingUnit = 1000;
constexpr std::uint32_t kFirstStyledDashType = 1;
constexpr std::uint32_t kLastStyledDashType = 8;

bool IsKnownCap(std::uint32_t cap) {
    return cap <= 3 || (cap >= 0x10 && cap <= 0x14);
}

std::vector<math::Vec2> Scaled(std::span<const math::Vec2> points, float scale) {
    std::vector<math::Vec2> scaled(points.begin(), points.end());
    for (math::Vec2& p : scaled) {
        p = p * scale;
    }
    return scaled;
}

}  // namespace

image::Pen MakeStylePen(const persistence::zopLine& style) {
    image::Pen pen;
    pen.colour = style.color;
    pen.width = style.width * kPenUnitsPerDrawingUnit;
    return pen;
}

image::Status ApplyStylePenSetup(image::Pen& pen, const persistence::zopLine& style) {
    pen.dashStyle = style.lineType < persistence::kFirstPatternedLineType
                        ? static_cast<image::DashStyle>(style.lineType)
                        : image::DashStyle::kSolid;
    auto refuse = [&pen] { pen.lastStatus = image::Status::kInvalidParameter; };
    if (IsKnownCap(style.startCap) && IsKnownCap(style.endCap)) {
        pen.startCap = static_cast<image::LineCap>(style.startCap);
        pen.endCap = static_cast<image::LineCap>(style.endCap);
    } else {
        refuse();
    }
    if (style.lineJoin <= static_cast<std::uint32_t>(image::LineJoin::kMiterClipped)) {
        pen.join = static_cast<image::LineJoin>(style.lineJoin);
    } else {
        refuse();
    }
    if (style.penAlignment <= static_cast<std::uint32_t>(image::PenAlignment::kInset)) {
        pen.alignment = static_cast<image::PenAlignment>(style.penAlignment);
    } else {
        refuse();
    }
    return pen.lastStatus;
}

void CLineDrawer::Release() {
    if (references_-- == 1) {
        Destroy(this);
    }
}

void CLineDrawer::SetupPen(image::Pen& pen, const persistence::zopLine& style, float) {
    ApplyStylePenSetup(pen, style);
}

image::Status CLineDrawer::RenderPlain(
    const Context& context, const image::Path& path,
    const std::function<image::Status(const image::Pen&)>* plain) {
    image::Pen pen = MakeStylePen(context.style);
    SetupPen(pen, context.style, context.scale);
    return plain ? (*plain)(pen) : context.canvas.DrawPath(pen, path);
}

image::Status CLineDrawer::Render(const Context& context, const image::Path& path,
                                  const std::function<image::Status(const image::Pen&)>* plain) {
    if (IsSketchyStyle(context.sketch)) {
        CSketchyDrawer sketchy;
        CLineDrawer& drawer = sketchy;
        return drawer.Render(context, path, plain);
    }
    return RenderPlain(context, path, plain);
}

image::Status CLineDrawer::DrawBezier(const Context& context, std::span<const math::Vec2> points) {
    image::Path path;
    path.AddBeziers(Scaled(points, context.scale));
    return Render(context, path, nullptr);
}

image::Status CLineDrawer::DrawCurve(const Context& context, const CurveElement& curve) {
    image::Path path;
    curve.AddToPath(path, context.scale);
    return Render(context, path, nullptr);
}

image::Status CLineDrawer::DrawShape(const Context& context, const CPoly2DBase& shape) {
    image::Path path;
    shape.AddToPath(path, context.scale);
    return Render(context, path, nullptr);
}

image::Status CLineDrawer::DrawPolygon(const Context& context, std::span<const math::Vec2> points,
                                       bool closed) {
    CPoly2D polygon(points, false);
    polygon.SetClosed(closed);
    return DrawShape(context, polygon);
}

image::Status CLineDrawer::DrawPath(const Context& context, const image::Path& path) {
    image::Path scaled = path;
    scaled.Transform(image::Matrix2D::Scaling(context.scale, context.scale));
    return Render(context, scaled, nullptr);
}

image::Status CLineDrawer::DrawScaledSegment(const Context& context, math::Vec2 from,
                                             math::Vec2 to) {
    const math::Vec2 a = from * context.scale;
    const math::Vec2 b = to * context.scale;
    if (SkipsSegment(context, a, b)) {
        return image::Status::kOk;
    }
    image::Path path;
    path.AddLine(a, b);
    return Render(context, path, nullptr);
}

image::Status CLineDrawer::DrawLine(const Context& context, math::Vec2 from, math::Vec2 to) {
    image::Path path;
    path.AddLine(from * context.scale, to * context.scale);
    return Render(context, path, nullptr);
}

image::Status CLineDrawer::DrawPolyline(const Context& context,
                                        std::span<const math::Vec2> points) {
    image::Path path;
    path.AddLines(Scaled(points, context.scale));
    return Render(context, path, nullptr);
}

image::Status CLineDrawer::DrawContourSet(const Context& outer,
                                          const persistence::zopLine& holeStyle,
                                          std::span<const Contour> contours,
                                          std::uint32_t edgeCode) {
    image::Status status = image::Status::kOk;
    for (std::size_t c = 0; c < contours.size(); ++c) {
        const Context context{outer.canvas, outer.sketch, c == 0 ? outer.style : holeStyle,
                              outer.scale};
        const std::span<const math::Vec2> points = contours[c].points;
        if (edgeCode == 0) {
            status = DrawPolygon(context, points, true);
            continue;
        }
        const std::size_t n = points.size();
        const std::size_t edges = n >= 3 ? n : (n == 2 ? 1 : 0);
        for (std::size_t e = 0; e < edges; ++e) {
            const std::uint32_t code =
                e < contours[c].edgeCodes.size() ? contours[c].edgeCodes[e] : 0;
            if (code == edgeCode) {
                status = DrawLine(context, points[e], points[(e + 1) % n]);
            }
        }
    }
    return status;
}

image::Status CLineDrawer::DrawArc(const Context& context, const ArcElement& arc) {
    image::Path path;
    arc.AddToPath(path, context.scale);
    const std::function<image::Status(const image::Pen&)> plain = [&](const image::Pen& pen) {
        return arc.Draw(context.canvas, pen, context.scale);
    };
    return Render(context, path, &plain);
}

bool CLineDrawerEx::NeedsPathRendering(const image::Canvas& canvas, const SketchParams* sketch,
                                       const persistence::zopLine& style) {
    if (sketch) {
        return true;
    }
    if (style.lineType == 0) {
        return false;
    }
    return image::IsAntiAliased(canvas.Smoothing()) || style.lineType > kLastStyledDashType ||
           EffectivePattern(style).singlePen == 0;
}

void CLineDrawerEx::SetupPen(image::Pen& pen, const persistence::zopLine& style, float scale) {
    CLineDrawer::SetupPen(pen, style, scale);
    const bool styledDashes = style.lineType >= kFirstStyledDashType &&
                              style.lineType <= kLastStyledDashType && !renderingPath_ &&
                              EffectivePattern(style).singlePen != 0;
    if (!styledDashes) {
        pen.dashStyle = image::DashStyle::kSolid;
        return;
    }
    if (style.width == 0) {
        pen.width = kHairlineWidth;
    }
    const std::vector<float> dashes =
        DashArrayFromIntervals(BuildDashIntervals(style), DashPeriod(style));
    if (dashes.empty() || pen.SetDashPattern(dashes) != image::Status::kOk) {
        pen.dashStyle = image::DashStyle::kSolid;
        return;
    }
    pen.dashStyle = image::DashStyle::kCustom;
}

image::Status CLineDrawerEx::Render(const Context& context, const image::Path& path,
                                    const std::function<image::Status(const image::Pen&)>* plain) {
    if (!NeedsPathRendering(context.canvas, context.sketch, context.style)) {
        return RenderPlain(context, path, plain);
    }
    image::Pen pen = MakeStylePen(context.style);
    renderingPath_ = true;
    SetupPen(pen, context.style, context.scale);
    renderingPath_ = false;
    DrawSketchyPath(context.style, context.canvas, context.sketch, pen, path);
    return pen.lastStatus;
}

bool CLineDrawerEx::SkipsSegment(const Context& context, math::Vec2 from, math::Vec2 to) const {
    if (!NeedsPathRendering(context.canvas, context.sketch, context.style)) {
        return false;
    }
    const image::RectF clip = context.canvas.ClipBounds();
    const Box2 bounds{{clip.x, clip.y}, {clip.x + clip.width, clip.y + clip.height}};
    return !ClipSegmentToRect(from, to, bounds);
}

}  // namespace geometry2d
