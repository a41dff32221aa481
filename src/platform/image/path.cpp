#include "platform/image/path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace image {

namespace {

constexpr float kDegreesToRadians = std::numbers::pi_v<float> / 180.0f;

// The parameter of the ellipse point that lies on the ray of the geometric angle, unwrapped so
// that it turns as often as the angle does.
double EllipseParameter(double angle, double radiusX, double radiusY) {
    const double principal = std::atan2(std::sin(angle), std::cos(angle));
    const double turns = std::round((angle - principal) / (2 * std::numbers::pi));
    return std::atan2(radiusX * std::sin(angle), radiusY * std::cos(angle)) +
           turns * 2 * std::numbers::pi;
}

// Segments of a cubic Bezier that keep its lines within the flatness (Wang's bound).
int BezierSegmentCount(math::Vec2 p0, math::Vec2 p1, math::Vec2 p2, math::Vec2 p3, float flatness) {
    const float bend = std::max(math::Length(p0 - p1 * 2 + p2), math::Length(p1 - p2 * 2 + p3));
    if (!(bend > 0) || !(flatness > 0)) {
        return 1;
    }
    const float count = std::ceil(std::sqrt(0.75f * bend / flatness));
    return static_cast<int>(std::clamp(count, 1.0f, 1024.0f));
}

math::Vec2 BezierPoint(math::Vec2 p0, math::Vec2 p1, math::Vec2 p2, math::Vec2 p3, float t) {
    const float u = 1 - t;
    return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
}

}  // namespace

Matrix2D Matrix2D::Rotation(float degrees) {
    const float radians = degrees * kDegreesToRadians;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return {c, s, -s, c, 0, 0};
}

std::optional<Matrix2D> Matrix2D::Inverse() const {
    const float det = Determinant();
    if (det == 0 || !std::isfinite(det)) {
        return std::nullopt;
    }
    const float i11 = m22 / det;
    const float i12 = -m12 / det;
    const float i21 = -m21 / det;
    const float i22 = m11 / det;
    return Matrix2D{i11, i12, i21, i22, -(dx * i11 + dy * i21), -(dx * i12 + dy * i22)};
}

void Path::CloseFigure() {
    if (figureOpen_ && !points_.empty()) {
        points_.back().type |= kPathCloseFlag;
    }
    figureOpen_ = false;
}

void Path::BeginSegment(math::Vec2 p) {
    if (!figureOpen_) {
        points_.push_back({p, kPathStart});
        figureOpen_ = true;
    } else if (!(points_.back().point == p)) {
        points_.push_back({p, kPathLine});
    }
}

void Path::AppendBezier(math::Vec2 c1, math::Vec2 c2, math::Vec2 end) {
    points_.push_back({c1, kPathBezier});
    points_.push_back({c2, kPathBezier});
    points_.push_back({end, kPathBezier});
}

void Path::AddLine(math::Vec2 from, math::Vec2 to) {
    BeginSegment(from);
    points_.push_back({to, kPathLine});
}

void Path::AddLines(std::span<const math::Vec2> points) {
    if (points.size() < 2) {
        return;
    }
    BeginSegment(points[0]);
    for (std::size_t i = 1; i < points.size(); ++i) {
        points_.push_back({points[i], kPathLine});
    }
}

void Path::AddBeziers(std::span<const math::Vec2> points) {
    if (points.size() < 4 || (points.size() - 1) % 3 != 0) {
        return;
    }
    BeginSegment(points[0]);
    for (std::size_t i = 1; i + 2 < points.size(); i += 3) {
        AppendBezier(points[i], points[i + 1], points[i + 2]);
    }
}

void Path::AddPolygon(std::span<const math::Vec2> points) {
    if (points.size() < 2) {
        return;
    }
    StartFigure();
    AddLines(points);
    CloseFigure();
}

void Path::AddCurve(std::span<const math::Vec2> points, float tension) {
    const std::size_t n = points.size();
    if (n < 2) {
        return;
    }
    const float k = tension / 3;
    BeginSegment(points[0]);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const math::Vec2 before = points[i == 0 ? 0 : i - 1];
        const math::Vec2 after = points[std::min(i + 2, n - 1)];
        AppendBezier(points[i] + (points[i + 1] - before) * k,
                     points[i + 1] - (after - points[i]) * k, points[i + 1]);
    }
}

void Path::AddClosedCurve(std::span<const math::Vec2> points, float tension) {
    const std::size_t n = points.size();
    if (n < 3) {
        return;
    }
    const float k = tension / 3;
    StartFigure();
    BeginSegment(points[0]);
    for (std::size_t i = 0; i < n; ++i) {
        const math::Vec2 before = points[(i + n - 1) % n];
        const math::Vec2 next = points[(i + 1) % n];
        const math::Vec2 after = points[(i + 2) % n];
        AppendBezier(points[i] + (next - before) * k, next - (after - points[i]) * k, next);
    }
    CloseFigure();
}

void Path::AddArc(math::Vec2 centre, float radiusX, float radiusY, float startDegrees,
                  float sweepDegrees) {
    if (!(radiusX > 0) || !(radiusY > 0) || !std::isfinite(startDegrees) ||
        !std::isfinite(sweepDegrees)) {
        return;
    }
    // Whole turns of the start change nothing, but would cost the sweep its precision.
    const double start = std::fmod(double{startDegrees}, 360.0) * std::numbers::pi / 180;
    const double t0 = EllipseParameter(start, radiusX, radiusY);
    double t1 = 0;
    if (std::abs(sweepDegrees) >= 360) {
        t1 = t0 + std::copysign(2 * std::numbers::pi, sweepDegrees);
    } else {
        t1 = EllipseParameter(start + double{sweepDegrees} * std::numbers::pi / 180, radiusX,
                              radiusY);
    }
    auto at = [&](double t) {
        return math::Vec2{centre.x + radiusX * static_cast<float>(std::cos(t)),
                          centre.y + radiusY * static_cast<float>(std::sin(t))};
    };
    auto tangent = [&](double t) {
        return math::Vec2{-radiusX * static_cast<float>(std::sin(t)),
                          radiusY * static_cast<float>(std::cos(t))};
    };
    BeginSegment(at(t0));
    // Quarter turns at most per Bezier keep the approximation within 0.03% of the radius.
    const int pieces =
        std::max(1, static_cast<int>(std::ceil(std::abs(t1 - t0) / (std::numbers::pi / 2) - 1e-9)));
    const double step = (t1 - t0) / pieces;
    const float k = static_cast<float>(4.0 / 3.0 * std::tan(step / 4));
    for (int i = 0; i < pieces; ++i) {
        const double a = t0 + step * i;
        const double b = i + 1 == pieces ? t1 : a + step;
        AppendBezier(at(a) + tangent(a) * k, at(b) - tangent(b) * k, at(b));
    }
}

void Path::AddEllipse(math::Vec2 centre, float radiusX, float radiusY) {
    if (!(radiusX > 0) || !(radiusY > 0)) {
        return;
    }
    StartFigure();
    AddArc(centre, radiusX, radiusY, 0, 360);
    CloseFigure();
}

void Path::AddPath(const Path& other, bool connect) {
    if (other.Empty()) {
        return;
    }
    std::size_t first = 0;
    if (connect && figureOpen_) {
        BeginSegment(other.points_[0].point);
        first = 1;
    } else {
        StartFigure();
    }
    points_.insert(points_.end(), other.points_.begin() + static_cast<std::ptrdiff_t>(first),
                   other.points_.end());
    figureOpen_ = other.figureOpen_;
}

void Path::Transform(const Matrix2D& matrix) {
    for (PathPoint& p : points_) {
        p.point = matrix.Apply(p.point);
    }
}

Path Path::Flattened(float flatness, const Matrix2D* matrix) const {
    Path flat;
    flat.points_.reserve(points_.size());
    auto mapped = [&](std::size_t i) {
        return matrix ? matrix->Apply(points_[i].point) : points_[i].point;
    };
    for (std::size_t i = 0; i < points_.size(); ++i) {
        const std::uint8_t kind = points_[i].type & kPathKindMask;
        if (kind == kPathBezier && i + 2 < points_.size() && i > 0) {
            const math::Vec2 p0 = flat.points_.back().point;
            const math::Vec2 p1 = mapped(i), p2 = mapped(i + 1), p3 = mapped(i + 2);
            const int count = BezierSegmentCount(p0, p1, p2, p3, flatness);
            for (int s = 1; s < count; ++s) {
                flat.points_.push_back(
                    {BezierPoint(p0, p1, p2, p3, static_cast<float>(s) / count), kPathLine});
            }
            const std::uint8_t close = points_[i + 2].type & kPathCloseFlag;
            flat.points_.push_back({p3, static_cast<std::uint8_t>(kPathLine | close)});
            i += 2;
            continue;
        }
        const std::uint8_t type =
            kind == kPathStart
                ? points_[i].type
                : static_cast<std::uint8_t>(kPathLine | (points_[i].type & kPathCloseFlag));
        flat.points_.push_back({mapped(i), type});
    }
    flat.figureOpen_ = figureOpen_;
    return flat;
}

}  // namespace image
