#include "geometry2d/shape_elements.h"

#include "geometry2d/point_array_pool.h"

namespace geometry2d {

namespace {

// Radians to the degrees that the canvas takes.
constexpr float kDegreesPerRadian = 57.2957763671875f;
constexpr float kFullTurn = 6.2831855f;

}  // namespace

const math::Vec2* CurveElement::GetCurvePoint(std::int64_t i, bool wrap) const {
    const auto count = static_cast<std::int64_t>(points.size());
    if (count == 0) {
        return nullptr;
    }
    if (wrap) {
        i = ((i % count) + count) % count;
    }
    if (i < 0 || i >= count) {
        return nullptr;
    }
    return &points[static_cast<std::size_t>(i)];
}

void CurveElement::AddToPath(image::Path& path, float scale) const {
    const PooledPoints scaled = ScalePointsToPool(points, scale);
    const std::span<const math::Vec2> drawn(scaled.Points());
    const bool closedCurve = IsClosedCurve();
    if (kind == CurveKind::kStraight && closedCurve) {
        path.AddPolygon(drawn);
    } else if (kind == CurveKind::kStraight) {
        path.AddLines(drawn);
    } else if (closedCurve) {
        path.AddClosedCurve(drawn, EffectiveTension());
    } else {
        path.AddCurve(drawn, EffectiveTension());
    }
}

image::Status CurveElement::Draw(image::Canvas& canvas, const image::Pen& pen, float scale) const {
    image::Path path;
    AddToPath(path, scale);
    return canvas.DrawPath(pen, path);
}

image::Path ArcElement::LocalPath(float scale) const {
    const float rx = radiusX * scale;
    const float ry = (circle ? radiusX : radiusY) * scale;
    const float start = fullEllipse ? 0 : startAngle;
    const float sweep = fullEllipse ? kFullTurn : sweepAngle;
    image::Path path;
    path.AddArc({0, 0}, rx, ry, start * kDegreesPerRadian, sweep * kDegreesPerRadian);
    return path;
}

void ArcElement::AddToPath(image::Path& path, float scale) const {
    image::Path arc = LocalPath(scale);
    arc.Transform(image::Matrix2D::Rotation(rotation * kDegreesPerRadian) *
                  image::Matrix2D::Translation(centre.x * scale, centre.y * scale));
    path.AddPath(arc, true);
}

image::Status ArcElement::Draw(image::Canvas& canvas, const image::Pen& pen, float scale) const {
    const image::Matrix2D saved = canvas.WorldTransform();
    canvas.TranslateTransform(centre.x * scale, centre.y * scale);
    canvas.RotateTransform(rotation * kDegreesPerRadian);
    const image::Status status = canvas.DrawPath(pen, LocalPath(scale));
    canvas.SetWorldTransform(saved);
    return status;
}

}  // namespace geometry2d
