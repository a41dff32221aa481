#pragma once
// Vector paths of the 2D drawing: figures of straight and cubic Bezier segments in world units,
// with the affine transform that maps them onto a canvas.
//
// A path is a list of points, each with a type: a figure starts with a start point and goes on
// with line points or with Bezier points in groups of three (two control points and an end point).
// The close flag on a figure's last point joins it back to its first. Segments added to an open
// figure continue it with a connecting line from its last point; polygons, closed curves and
// ellipses always form figures of their own.
//
// Arcs take angles in degrees, measured clockwise on a y-down canvas (from +x towards +y), and
// geometric: the angle is that of the ray from the centre, also on ellipses. Cardinal splines
// become cubic Beziers when they are added.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/math/types.h"

namespace image {

// The affine transform of row vectors: (x, y) -> (x m11 + y m21 + dx, x m12 + y m22 + dy).
struct Matrix2D {
    float m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;

    static Matrix2D Translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static Matrix2D Scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Turns +x towards +y by the angle in degrees (clockwise on a y-down canvas).
    static Matrix2D Rotation(float degrees);

    math::Vec2 Apply(math::Vec2 p) const {
        return {p.x * m11 + p.y * m21 + dx, p.x * m12 + p.y * m22 + dy};
    }
    math::Vec2 ApplyToVector(math::Vec2 v) const {
        return {v.x * m11 + v.y * m21, v.x * m12 + v.y * m22};
    }
    float Determinant() const { return m11 * m22 - m12 * m21; }
    // None for a singular matrix.
    std::optional<Matrix2D> Inverse() const;

    // a * b applies a first, then b.
    friend Matrix2D operator*(const Matrix2D& a, const Matrix2D& b) {
        return {a.m11 * b.m11 + a.m12 * b.m21,      a.m11 * b.m12 + a.m12 * b.m22,
                a.m21 * b.m11 + a.m22 * b.m21,      a.m21 * b.m12 + a.m22 * b.m22,
                a.dx * b.m11 + a.dy * b.m21 + b.dx, a.dx * b.m12 + a.dy * b.m22 + b.dy};
    }
    friend bool operator==(const Matrix2D&, const Matrix2D&) = default;
};

// Point types; the low three bits hold the kind, the high bit closes the figure.
enum PathPointType : std::uint8_t {
    kPathStart = 0,
    kPathLine = 1,
    kPathBezier = 3,
    kPathKindMask = 0x07,
    kPathCloseFlag = 0x80,
};

struct PathPoint {
    math::Vec2 point;
    std::uint8_t type = kPathStart;
};

class Path {
  public:
    // The next segment starts a new figure.
    void StartFigure() { figureOpen_ = false; }
    // Closes the current figure; the next segment starts a new one.
    void CloseFigure();

    void AddLine(math::Vec2 from, math::Vec2 to);
    // A polyline through the points; a single point adds nothing.
    void AddLines(std::span<const math::Vec2> points);
    // 1 + 3k points: a start and k groups of (control, control, end). Other counts add nothing.
    void AddBeziers(std::span<const math::Vec2> points);
    // A closed figure of its own; fewer than two points add nothing.
    void AddPolygon(std::span<const math::Vec2> points);
    // A cardinal spline through the points (0 tension: straight; 0.5: the usual smooth curve).
    void AddCurve(std::span<const math::Vec2> points, float tension);
    // A closed cardinal spline through at least three points, as a figure of its own.
    void AddClosedCurve(std::span<const math::Vec2> points, float tension);
    // The arc of the ellipse with these radii about the centre; a sweep of 360 degrees or more
    // gives the whole ellipse. Zero radii add nothing.
    void AddArc(math::Vec2 centre, float radiusX, float radiusY, float startDegrees,
                float sweepDegrees);
    void AddEllipse(math::Vec2 centre, float radiusX, float radiusY);

    // The figures of the other path; with `connect`, its first figure continues the open one.
    void AddPath(const Path& other, bool connect);

    void Transform(const Matrix2D& matrix);
    // The same figures with every Bezier replaced by lines that stay within the flatness of it;
    // the matrix, when given, is applied first.
    Path Flattened(float flatness, const Matrix2D* matrix = nullptr) const;

    std::span<const PathPoint> Points() const { return points_; }
    bool Empty() const { return points_.empty(); }

  private:
    // The first point of a new segment: a figure start, or a connection to the open figure.
    void BeginSegment(math::Vec2 p);
    void AppendBezier(math::Vec2 c1, math::Vec2 c2, math::Vec2 end);

    std::vector<PathPoint> points_;
    bool figureOpen_ = false;
};

}  // namespace image
