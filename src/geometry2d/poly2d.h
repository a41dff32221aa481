#pragma once
// 2D polygons: a list of points with a closed flag, for symbol outlines, plan contours, point
// markers of line styles and previews; measured, hit-tested, edited and drawn on a canvas.
//
// A polygon counts as closed (IsClosedPolygon) only with its flag set and three points or more;
// two closed points are a line. Operations on empty polygons answer false, -1 or nothing; index
// arguments at or beyond the count are refused by the setters and do nothing elsewhere. Every
// change of the points drops the cached measures. Transforms are row-vector 4x4 matrices applied
// to (x, y, 0, 1); a null transform is the identity.

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "geometry2d/plane_geometry.h"
#include "platform/image/canvas.h"
#include "platform/image/path.h"
#include "platform/math/types.h"

namespace geometry2d {

enum class HitCode : int { kNone = 0, kInside = 1, kEdge = 2, kVertex = 3 };

struct EdgeHit {
    float distance = 0;
    float position = 0;  // of the foot point along the edge: 0 at its start, 1 at its end
};

struct NearestEdge {
    int index = -1;
    float distance = 0;
    math::Vec2 foot;
    float position = 0;
};

// The operations of a polygon that do not depend on how its points are stored.
class CPoly2DBase {
  public:
    explicit CPoly2DBase(bool closed) : closed_(closed) {}
    virtual ~CPoly2DBase() = default;

    virtual std::size_t GetPointCount() const = 0;
    virtual math::Vec2 GetPoint(std::size_t i) const = 0;

    // Edge i joins point i to point i + 1 (the last edge wraps to point 0), both transformed.
    // True when the point lies within the tolerance of the edge and its foot point within the
    // edge extended by the tolerance at both ends.
    virtual bool IsNearSegment(const math::Mat4* transform, math::Vec2 p, std::size_t edge,
                               float tolerance, EdgeHit* hit) const = 0;
    // Non-zero winding containment; false for fewer than three points or outside the bounds.
    virtual bool IsInside(math::Vec2 p) const = 0;
    // One point: within the tolerance of it; more: near an edge (the closing one only when the
    // polygon is closed).
    virtual bool HitTest(const math::Mat4* transform, math::Vec2 p, float tolerance) const = 0;
    // Lowers `distance` to the smallest edge (or single point) distance below it; true if it did.
    virtual bool UpdateNearestDistance(const math::Mat4* transform, math::Vec2 p,
                                       float& distance) const = 0;
    // The first of the nearest points within the distance, or -1.
    virtual int FindNearestPoint(math::Vec2 p, float maxDistance) const = 0;
    // The first of the nearest edges within the tolerance; none for fewer than two points.
    virtual std::optional<NearestEdge> FindNearestEdge(math::Vec2 p, float tolerance) const = 0;
    // kNone outside the bounds grown by the tolerance; else a vertex (with its index), the
    // inside, an edge (with its index) or kNone, in that order of preference.
    virtual HitCode HitTestCode(math::Vec2 p, float tolerance, int* index) const = 0;

    virtual float GetLength() const = 0;
    // Edges 0 to n - 1 (at most the open ones), and the closing edge once n reaches the count.
    virtual float GetLengthUpTo(std::size_t n) const = 0;
    virtual float GetEdgeLength(std::size_t i) const = 0;
    bool IsQuad() const { return GetPointCount() == 4; }

    // Minimum and maximum of the transformed points measured along the direction (x) and its
    // left normal (y); false for no points or a zero direction.
    virtual bool GetOrientedBounds(const math::Mat4* transform, math::Vec2 direction,
                                   Box2* bounds) const = 0;
    virtual std::optional<Box2> GetBoundingBox(const math::Mat4* transform) const = 0;

    virtual void SetPoints(std::span<const math::Vec2> points) = 0;
    // False when i is not below the count; an equal point changes nothing and answers true.
    virtual bool SetPoint(std::size_t i, math::Vec2 p) = 0;
    virtual bool AddPoint(math::Vec2 p) = 0;
    // Before index i; an index at or past the count appends.
    virtual bool InsertPoint(std::size_t i, math::Vec2 p) = 0;
    virtual bool RemovePoint(std::size_t i) = 0;
    virtual void SwapPoints(std::size_t i, std::size_t j) = 0;
    virtual void Clear() = 0;

    bool IsClosedPolygon() const { return closed_ && GetPointCount() >= 3; }
    // True when the flag changed.
    bool SetClosed(bool closed);

    // Drops the cached measures; every change of the points calls it.
    void Invalidate() const {
        cacheValid_ = false;
        cachedLength_ = 0;
        cachedOpenLength_ = 0;
    }

    // Fills a closed polygon; draws nothing otherwise.
    virtual image::Status Fill(image::Canvas& canvas, image::Argb colour, float scale) const = 0;
    // Outlines as a closed figure or as a polyline.
    virtual image::Status Draw(image::Canvas& canvas, const image::Pen& pen, float scale) const = 0;
    virtual void AddToPath(image::Path& path, float scale) const = 0;

  protected:
    bool closed_;
    mutable bool cacheValid_ = false;
    mutable float cachedLength_ = 0;
    mutable float cachedOpenLength_ = 0;
};

inline math::Vec2 Get2DVec2(const math::Vec2& p) {
    return p;
}
inline void Set2DVec2(math::Vec2& p, math::Vec2 value) {
    p = value;
}

// A polygon over an array of points of any type that reads and writes as a 2D vector. The array is
// the polygon's own, or a caller's that it wraps without copying (read only: the polygon copies it
// before the first change, so the caller's array is never written and must outlive only the
// unchanged wrapper).
template <class Point, math::Vec2 (*Get)(const Point&), void (*Set)(Point&, math::Vec2)>
class CPoly2DTemplate : public CPoly2DBase {
  public:
    CPoly2DTemplate() : CPoly2DBase(true) {}
    CPoly2DTemplate(std::span<const Point> points, bool copy);
    explicit CPoly2DTemplate(std::vector<Point> points)
        : CPoly2DBase(true), own_(std::move(points)) {}

    std::size_t GetPointCount() const override { return Points().size(); }
    math::Vec2 GetPoint(std::size_t i) const override { return Get(Points()[i]); }
    std::span<const Point> Points() const { return owns_ ? std::span<const Point>(own_) : view_; }
    bool OwnsPoints() const { return owns_; }

    bool IsNearSegment(const math::Mat4* transform, math::Vec2 p, std::size_t edge, float tolerance,
                       EdgeHit* hit) const override;
    bool IsInside(math::Vec2 p) const override;
    bool HitTest(const math::Mat4* transform, math::Vec2 p, float tolerance) const override;
    bool UpdateNearestDistance(const math::Mat4* transform, math::Vec2 p,
                               float& distance) const override;
    int FindNearestPoint(math::Vec2 p, float maxDistance) const override;
    std::optional<NearestEdge> FindNearestEdge(math::Vec2 p, float tolerance) const override;
    HitCode HitTestCode(math::Vec2 p, float tolerance, int* index) const override;

    float GetLength() const override;
    float GetLengthUpTo(std::size_t n) const override;
    float GetEdgeLength(std::size_t i) const override;
    // The length along the points without the closing edge; 0 below two points.
    float GetOpenLength() const;

    bool GetOrientedBounds(const math::Mat4* transform, math::Vec2 direction,
                           Box2* bounds) const override;
    std::optional<Box2> GetBoundingBox(const math::Mat4* transform) const override;

    void SetPoints(std::span<const math::Vec2> points) override;
    bool SetPoint(std::size_t i, math::Vec2 p) override;
    bool AddPoint(math::Vec2 p) override;
    bool AddPointCopy(const math::Vec2& p) { return AddPoint(p); }
    bool InsertPoint(std::size_t i, math::Vec2 p) override;
    bool RemovePoint(std::size_t i) override;
    void SwapPoints(std::size_t i, std::size_t j) override;
    void Clear() override;
    // Appends unless the point equals the last (or the first) point.
    bool AddPointIfNew(math::Vec2 p);
    bool AddPointIfNewOrFirst(math::Vec2 p);
    bool AddPoints(std::span<const math::Vec2> points);
    // Room for `capacity` points in an array of the polygon's own.
    void Reserve(std::size_t capacity);

    void TransformPoint(std::size_t i, const math::Mat4& matrix);
    // Component by component.
    void MultiplyPoint(std::size_t i, math::Vec2 factors);
    void OffsetPoint(std::size_t i, math::Vec2 offset);
    void ScalePoint(std::size_t i, float factor);

    // Negative magnitude when the point is inside, positive otherwise.
    void SignByContainment(math::Vec2 p, float& value) const;

    // Edge i from point i to the next (wrapping), and its unit normals; zero for no points.
    math::Vec2 EdgeVector(std::size_t i) const;
    math::Vec2 ReverseEdgeVector(std::size_t i) const;
    math::Vec2 LeftNormal(std::size_t i) const;
    math::Vec2 RightNormal(std::size_t i) const;
    // Moves the contour by the distance along its left normals: each point to where the offset
    // edges meet (open ends along their one edge's normal).
    void OffsetContour(float distance);
    // The same into a new polygon, keeping this one.
    CPoly2DTemplate OffsetContourCopy(float distance) const;
    // Calls the visitor with the ends of every edge, the closing edge (last, first) included
    // when the polygon is closed; nothing below two points.
    void VisitEdges(const std::function<void(math::Vec2, math::Vec2)>& visitor) const;

    image::Status Fill(image::Canvas& canvas, image::Argb colour, float scale) const override;
    image::Status Draw(image::Canvas& canvas, const image::Pen& pen, float scale) const override;
    void AddToPath(image::Path& path, float scale) const override;

  protected:
    std::vector<Point>& Mutable();
    std::vector<math::Vec2> ScaledPoints(float scale) const;
    std::size_t EdgeCount() const;

  private:
    std::vector<Point> own_;
    std::span<const Point> view_;
    bool owns_ = true;
};

extern template class CPoly2DTemplate<math::Vec2, &Get2DVec2, &Set2DVec2>;
using CPoly2DVec2 = CPoly2DTemplate<math::Vec2, &Get2DVec2, &Set2DVec2>;

// The polygon of 2D vectors used everywhere; it draws through the process's point-array pool.
class CPoly2D : public CPoly2DVec2 {
  public:
    using CPoly2DVec2::CPoly2DVec2;
    CPoly2D(CPoly2DVec2 other) : CPoly2DVec2(std::move(other)) {}

    image::Status Fill(image::Canvas& canvas, image::Argb colour, float scale) const override;
    image::Status Draw(image::Canvas& canvas, const image::Pen& pen, float scale) const override;
    void AddToPath(image::Path& path, float scale) const override;
};

// A polygon of N points, the outline of a point symbol.
template <std::size_t N>
class CPoly2DN : public CPoly2D {
  public:
    explicit CPoly2DN(const std::array<math::Vec2, N>& points)
        : CPoly2D(std::vector<math::Vec2>(points.begin(), points.end())) {}
};

}  // namespace geometry2d
