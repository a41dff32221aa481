#include "geometry2d/poly2d.h"

#include <algorithm>
#include <cmath>

#include "geometry2d/point_array_pool.h"
#include "platform/math/vector.h"

namespace geometry2d {

namespace {

// The reference point of the containment test lies outside the bounds by these multiples of
// their diagonal; the odd factors keep its ray off the vertices of ordinary drawings.
constexpr double kOutsideFactorX = 1.133249044418335;
constexpr double kOutsideFactorY = 1.2932469844818115;

// Mitres longer than this, relative to the offset, fall back to the edge normal.
constexpr float kMaxMitre = 100;

math::Vec2 Transformed(const math::Mat4* transform, math::Vec2 p) {
    return transform ? math::TransformCoord(p, *transform) : p;
}

bool BoxMeetsBox(const Box2& a, const Box2& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
}

}  // namespace

bool CPoly2DBase::SetClosed(bool closed) {
    if (closed_ == closed) {
        return false;
    }
    closed_ = closed;
    Invalidate();
    return true;
}

#define POLY_TEMPLATE \
    template <class Point, math::Vec2 (*Get)(const Point&), void (*Set)(Point&, math::Vec2)>
#define POLY CPoly2DTemplate<Point, Get, Set>

POLY_TEMPLATE
POLY::CPoly2DTemplate(std::span<const Point> points, bool copy) : CPoly2DBase(true) {
    if (copy) {
        own_.assign(points.begin(), points.end());
    } else {
        view_ = points;
        owns_ = false;
    }
}

POLY_TEMPLATE
std::vector<Point>& POLY::Mutable() {
    if (!owns_) {
        own_.assign(view_.begin(), view_.end());
        view_ = {};
        owns_ = true;
    }
    Invalidate();
    return own_;
}

POLY_TEMPLATE
std::size_t POLY::EdgeCount() const {
    const std::size_t n = GetPointCount();
    if (n < 2) {
        return 0;
    }
    return IsClosedPolygon() ? n : n - 1;
}

POLY_TEMPLATE
bool POLY::IsNearSegment(const math::Mat4* transform, math::Vec2 p, std::size_t edge,
                         float tolerance, EdgeHit* hit) const {
    const std::size_t n = GetPointCount();
    if (edge >= n || n < 2) {
        return false;
    }
    const math::Vec2 a = Transformed(transform, GetPoint(edge));
    const math::Vec2 b = Transformed(transform, GetPoint((edge + 1) % n));
    const SegmentDistance d = DistancePointSegment(p, a, b);
    if (hit) {
        *hit = {d.distance, d.position};
    }
    const float length = math::Length(b - a);
    const float along = d.position * length;
    return d.distance <= tolerance && along >= -tolerance && along <= length + tolerance;
}

POLY_TEMPLATE
bool POLY::IsInside(math::Vec2 p) const {
    const std::size_t n = GetPointCount();
    if (n < 3) {
        return false;
    }
    const Box2 box = *GetBoundingBox(nullptr);
    if (p.x < box.min.x || p.x > box.max.x || p.y < box.min.y || p.y > box.max.y) {
        return false;
    }
    const float diagonal = math::Length(box.max - box.min);
    if (diagonal == 0) {
        return false;
    }
    const math::Vec2 outside{static_cast<float>(box.max.x - diagonal * kOutsideFactorX),
                             static_cast<float>(box.max.y - diagonal * kOutsideFactorY)};
    const math::Vec2 ray = p - outside;
    int winding = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const math::Vec2 a = GetPoint(i);
        const math::Vec2 b = GetPoint((i + 1) % n);
        if (IntersectSegments(outside, p, a, b, 0)) {
            winding += Cross2D(b - a, ray) > 0 ? 1 : -1;
        }
    }
    return winding != 0;
}

POLY_TEMPLATE
bool POLY::HitTest(const math::Mat4* transform, math::Vec2 p, float tolerance) const {
    const std::size_t n = GetPointCount();
    if (n == 0) {
        return false;
    }
    if (n == 1) {
        return math::Length(Transformed(transform, GetPoint(0)) - p) <= tolerance;
    }
    for (std::size_t i = 0; i < EdgeCount(); ++i) {
        if (IsNearSegment(transform, p, i, tolerance, nullptr)) {
            return true;
        }
    }
    return false;
}

POLY_TEMPLATE
bool POLY::UpdateNearestDistance(const math::Mat4* transform, math::Vec2 p, float& distance) const {
    const std::size_t n = GetPointCount();
    float best = distance;
    if (n == 1) {
        best = std::min(best, math::Length(Transformed(transform, GetPoint(0)) - p));
    }
    for (std::size_t i = 0; i < EdgeCount(); ++i) {
        const math::Vec2 a = Transformed(transform, GetPoint(i));
        const math::Vec2 b = Transformed(transform, GetPoint((i + 1) % n));
        best = std::min(best, DistancePointSegment(p, a, b).distance);
    }
    if (best < distance) {
        distance = best;
        return true;
    }
    return false;
}

POLY_TEMPLATE
int POLY::FindNearestPoint(math::Vec2 p, float maxDistance) const {
    const float limit = maxDistance * maxDistance;
    int found = -1;
    float best = 0;
    for (std::size_t i = 0; i < GetPointCount(); ++i) {
        const float d = Distance2Squared(p, GetPoint(i));
        if (d <= limit && (found < 0 || d < best)) {
            found = static_cast<int>(i);
            best = d;
        }
    }
    return found;
}

POLY_TEMPLATE
std::optional<NearestEdge> POLY::FindNearestEdge(math::Vec2 p, float tolerance) const {
    const std::size_t n = GetPointCount();
    std::optional<NearestEdge> best;
    for (std::size_t i = 0; i < EdgeCount(); ++i) {
        const SegmentDistance d = DistancePointSegment(p, GetPoint(i), GetPoint((i + 1) % n));
        if (d.distance <= tolerance && (!best || d.distance < best->distance)) {
            best = NearestEdge{static_cast<int>(i), d.distance, d.foot, d.position};
        }
    }
    return best;
}

POLY_TEMPLATE
HitCode POLY::HitTestCode(math::Vec2 p, float tolerance, int* index) const {
    const auto bounds = GetBoundingBox(nullptr);
    const Box2 probe{{p.x - tolerance, p.y - tolerance}, {p.x + tolerance, p.y + tolerance}};
    if (!bounds || !BoxMeetsBox(*bounds, probe)) {
        return HitCode::kNone;
    }
    if (const int vertex = FindNearestPoint(p, tolerance); vertex >= 0) {
        if (index) {
            *index = vertex;
        }
        return HitCode::kVertex;
    }
    if (IsInside(p)) {
        return HitCode::kInside;
    }
    if (const auto edge = FindNearestEdge(p, tolerance)) {
        if (index) {
            *index = edge->index;
        }
        return HitCode::kEdge;
    }
    return HitCode::kNone;
}

POLY_TEMPLATE
float POLY::GetLength() const {
    if (!cacheValid_) {
        cachedLength_ = GetLengthUpTo(GetPointCount());
        cachedOpenLength_ = GetLengthUpTo(GetPointCount() > 0 ? GetPointCount() - 1 : 0);
        cacheValid_ = true;
    }
    return cachedLength_;
}

POLY_TEMPLATE
float POLY::GetOpenLength() const {
    GetLength();
    return cachedOpenLength_;
}

POLY_TEMPLATE
float POLY::GetLengthUpTo(std::size_t n) const {
    const std::size_t count = GetPointCount();
    if (count < 2 || n == 0) {
        return 0;
    }
    float length = 0;
    for (std::size_t i = 0; i < std::min(n, count - 1); ++i) {
        length += GetEdgeLength(i);
    }
    if (IsClosedPolygon() && n >= count) {
        length += GetEdgeLength(count - 1);
    }
    return length;
}

POLY_TEMPLATE
float POLY::GetEdgeLength(std::size_t i) const {
    const std::size_t n = GetPointCount();
    if (i >= n) {
        return 0;
    }
    return math::Length(GetPoint((i + 1) % n) - GetPoint(i));
}

POLY_TEMPLATE
bool POLY::GetOrientedBounds(const math::Mat4* transform, math::Vec2 direction,
                             Box2* bounds) const {
    const math::Vec2 along = math::Normalize(direction);
    if (GetPointCount() == 0 || (along.x == 0 && along.y == 0) || !bounds) {
        return false;
    }
    const math::Vec2 across{-along.y, along.x};
    for (std::size_t i = 0; i < GetPointCount(); ++i) {
        const math::Vec2 q = Transformed(transform, GetPoint(i));
        const math::Vec2 local{math::Dot(q, along), math::Dot(q, across)};
        if (i == 0) {
            *bounds = {local, local};
        }
        bounds->min = {std::min(bounds->min.x, local.x), std::min(bounds->min.y, local.y)};
        bounds->max = {std::max(bounds->max.x, local.x), std::max(bounds->max.y, local.y)};
    }
    return true;
}

POLY_TEMPLATE
std::optional<Box2> POLY::GetBoundingBox(const math::Mat4* transform) const {
    if (GetPointCount() == 0) {
        return std::nullopt;
    }
    Box2 box;
    for (std::size_t i = 0; i < GetPointCount(); ++i) {
        const math::Vec2 q = Transformed(transform, GetPoint(i));
        if (i == 0) {
            box = {q, q};
        }
        box.min = {std::min(box.min.x, q.x), std::min(box.min.y, q.y)};
        box.max = {std::max(box.max.x, q.x), std::max(box.max.y, q.y)};
    }
    return box;
}

POLY_TEMPLATE
void POLY::SetPoints(std::span<const math::Vec2> points) {
    std::vector<Point>& own = Mutable();
    own.resize(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        Set(own[i], points[i]);
    }
}

POLY_TEMPLATE
bool POLY::SetPoint(std::size_t i, math::Vec2 p) {
    if (i >= GetPointCount()) {
        return false;
    }
    if (GetPoint(i) == p) {
        return true;
    }
    Set(Mutable()[i], p);
    return true;
}

POLY_TEMPLATE
bool POLY::AddPoint(math::Vec2 p) {
    Point point{};
    Set(point, p);
    Mutable().push_back(point);
    return true;
}

POLY_TEMPLATE
bool POLY::InsertPoint(std::size_t i, math::Vec2 p) {
    Point point{};
    Set(point, p);
    std::vector<Point>& own = Mutable();
    own.insert(own.begin() + static_cast<std::ptrdiff_t>(std::min(i, own.size())), point);
    return true;
}

POLY_TEMPLATE
bool POLY::RemovePoint(std::size_t i) {
    if (i >= GetPointCount()) {
        return false;
    }
    std::vector<Point>& own = Mutable();
    own.erase(own.begin() + static_cast<std::ptrdiff_t>(i));
    return true;
}

POLY_TEMPLATE
void POLY::SwapPoints(std::size_t i, std::size_t j) {
    if (i >= GetPointCount() || j >= GetPointCount()) {
        return;
    }
    std::vector<Point>& own = Mutable();
    std::swap(own[i], own[j]);
}

POLY_TEMPLATE
void POLY::Clear() {
    Mutable().clear();
}

POLY_TEMPLATE
bool POLY::AddPointIfNew(math::Vec2 p) {
    const std::size_t n = GetPointCount();
    if (n > 0 && GetPoint(n - 1) == p) {
        return false;
    }
    return AddPoint(p);
}

POLY_TEMPLATE
bool POLY::AddPointIfNewOrFirst(math::Vec2 p) {
    if (GetPointCount() > 0 && GetPoint(0) == p) {
        return false;
    }
    return AddPointIfNew(p);
}

POLY_TEMPLATE
bool POLY::AddPoints(std::span<const math::Vec2> points) {
    std::vector<Point>& own = Mutable();
    own.reserve(own.size() + points.size());
    for (math::Vec2 p : points) {
        Point point{};
        Set(point, p);
        own.push_back(point);
    }
    return true;
}

POLY_TEMPLATE
void POLY::Reserve(std::size_t capacity) {
    Mutable().reserve(capacity);
}

POLY_TEMPLATE
void POLY::TransformPoint(std::size_t i, const math::Mat4& matrix) {
    if (i < GetPointCount()) {
        Set(Mutable()[i], math::TransformCoord(GetPoint(i), matrix));
    }
}

POLY_TEMPLATE
void POLY::MultiplyPoint(std::size_t i, math::Vec2 factors) {
    if (i < GetPointCount()) {
        const math::Vec2 p = GetPoint(i);
        Set(Mutable()[i], {p.x * factors.x, p.y * factors.y});
    }
}

POLY_TEMPLATE
void POLY::OffsetPoint(std::size_t i, math::Vec2 offset) {
    if (i < GetPointCount()) {
        Set(Mutable()[i], GetPoint(i) + offset);
    }
}

POLY_TEMPLATE
void POLY::ScalePoint(std::size_t i, float factor) {
    if (i < GetPointCount()) {
        Set(Mutable()[i], GetPoint(i) * factor);
    }
}

POLY_TEMPLATE
void POLY::SignByContainment(math::Vec2 p, float& value) const {
    value = IsInside(p) ? -std::abs(value) : std::abs(value);
}

POLY_TEMPLATE
math::Vec2 POLY::EdgeVector(std::size_t i) const {
    const std::size_t n = GetPointCount();
    if (i >= n) {
        return {};
    }
    return GetPoint((i + 1) % n) - GetPoint(i);
}

POLY_TEMPLATE
math::Vec2 POLY::ReverseEdgeVector(std::size_t i) const {
    return math::Vec2{} - EdgeVector(i);
}

POLY_TEMPLATE
math::Vec2 POLY::LeftNormal(std::size_t i) const {
    const math::Vec2 e = math::Normalize(EdgeVector(i));
    return {-e.y, e.x};
}

POLY_TEMPLATE
math::Vec2 POLY::RightNormal(std::size_t i) const {
    const math::Vec2 e = math::Normalize(EdgeVector(i));
    return {e.y, -e.x};
}

POLY_TEMPLATE
void POLY::OffsetContour(float distance) {
    const std::size_t n = GetPointCount();
    if (n < 2) {
        return;
    }
    const bool closed = IsClosedPolygon();
    std::vector<math::Vec2> moved(n);
    for (std::size_t i = 0; i < n; ++i) {
        const bool hasIncoming = closed || i > 0;
        const bool hasOutgoing = closed || i + 1 < n;
        const std::size_t in = (i + n - 1) % n;
        const math::Vec2 p = GetPoint(i);
        if (!hasIncoming || !hasOutgoing) {
            moved[i] = p + LeftNormal(hasOutgoing ? i : in) * distance;
            continue;
        }
        const math::Vec2 inNormal = LeftNormal(in) * distance;
        const math::Vec2 outNormal = LeftNormal(i) * distance;
        const auto meet = IntersectLines(GetPoint(in) + inNormal, p + inNormal, p + outNormal,
                                         GetPoint((i + 1) % n) + outNormal);
        const bool usable = meet && math::Length(meet->point - p) <= kMaxMitre * std::abs(distance);
        moved[i] = usable ? meet->point : p + inNormal;
    }
    SetPoints(moved);
}

POLY_TEMPLATE
POLY POLY::OffsetContourCopy(float distance) const {
    CPoly2DTemplate copy(Points(), true);
    copy.closed_ = closed_;
    copy.OffsetContour(distance);
    return copy;
}

POLY_TEMPLATE
void POLY::VisitEdges(const std::function<void(math::Vec2, math::Vec2)>& visitor) const {
    const std::size_t n = GetPointCount();
    for (std::size_t i = 0; i < EdgeCount(); ++i) {
        visitor(GetPoint(i), GetPoint((i + 1) % n));
    }
}

POLY_TEMPLATE
std::vector<math::Vec2> POLY::ScaledPoints(float scale) const {
    std::vector<math::Vec2> points(GetPointCount());
    for (std::size_t i = 0; i < points.size(); ++i) {
        points[i] = GetPoint(i) * scale;
    }
    return points;
}

POLY_TEMPLATE
image::Status POLY::Fill(image::Canvas& canvas, image::Argb colour, float scale) const {
    if (!IsClosedPolygon()) {
        return image::Status::kOk;
    }
    image::Path path;
    path.AddPolygon(ScaledPoints(scale));
    return canvas.FillPath(colour, path);
}

POLY_TEMPLATE
image::Status POLY::Draw(image::Canvas& canvas, const image::Pen& pen, float scale) const {
    image::Path path;
    AddToPath(path, scale);
    return canvas.DrawPath(pen, path);
}

POLY_TEMPLATE
void POLY::AddToPath(image::Path& path, float scale) const {
    const std::vector<math::Vec2> points = ScaledPoints(scale);
    if (IsClosedPolygon()) {
        path.AddPolygon(points);
    } else {
        path.AddLines(points);
    }
}

#undef POLY
#undef POLY_TEMPLATE

template class CPoly2DTemplate<math::Vec2, &Get2DVec2, &Set2DVec2>;

namespace {

// The polygon's points as they are drawn: in place at scale 1, else scaled into a pool array.
template <class Draw>
auto WithDrawnPoints(const CPoly2D& polygon, float scale, Draw draw) {
    if (scale == 1) {
        return draw(polygon.Points());
    }
    const PooledPoints scaled = ScalePointsToPool(polygon.Points(), scale);
    return draw(std::span<const math::Vec2>(scaled.Points()));
}

}  // namespace

image::Status CPoly2D::Fill(image::Canvas& canvas, image::Argb colour, float scale) const {
    if (!IsClosedPolygon()) {
        return image::Status::kOk;
    }
    return WithDrawnPoints(*this, scale, [&](std::span<const math::Vec2> points) {
        image::Path path;
        path.AddPolygon(points);
        return canvas.FillPath(colour, path);
    });
}

image::Status CPoly2D::Draw(image::Canvas& canvas, const image::Pen& pen, float scale) const {
    image::Path path;
    AddToPath(path, scale);
    return canvas.DrawPath(pen, path);
}

void CPoly2D::AddToPath(image::Path& path, float scale) const {
    WithDrawnPoints(*this, scale, [&](std::span<const math::Vec2> points) {
        if (IsClosedPolygon()) {
            path.AddPolygon(points);
        } else {
            path.AddLines(points);
        }
        return 0;
    });
}

}  // namespace geometry2d
