#include "engine_client/view_fitting.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine_root.h"
#include "engine/geometry/object_queries.h"
#include "engine/geometry/parallel_jobs.h"
#include "engine_client/simple_view.h"

namespace zoruvis {

namespace {

constexpr int kCentringPasses = 4;
constexpr float kCentredTolerance = 0.0001f;
// The projected vertices end at this fraction beyond the largest coordinate.
constexpr float kFitMargin = 1.075f;

constexpr std::size_t kProjectedRun = 65536;

// The box of points [begin, end) projected by `m`, folded in order from the first; `sawNaN`
// (when given) is set when a projected coordinate is NaN.
Box3 FoldProjected(const std::vector<math::Vec3>& points, std::size_t begin, std::size_t end,
                   const math::Mat4& m, std::uint8_t* sawNaN) {
    Box3 folded;
    bool nan = false;
    for (std::size_t i = begin; i < end; ++i) {
        const math::Vec3 p = math::TransformCoord(points[i], m);
        nan = nan || std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z);
        if (i == begin) {
            folded.min = folded.max = p;
        }
        folded.min = math::Minimize(folded.min, p);
        folded.max = math::Maximize(folded.max, p);
    }
    if (sawNaN != nullptr) {
        *sawNaN = nan ? 1 : 0;
    }
    return folded;
}

bool ProjectedBox(View_* view, const std::vector<math::Vec3>& points, Box3* box) {
    math::Mat4 m;
    if (base::Failed(ZVGetViewProjectionMatrix(view, &m))) {
        return false;
    }
    // Folded as the box of the projected points would be, without a copy of them, in runs
    // side by side: a large scene has millions. Joining the runs' boxes in order gives the same
    // box, bit for bit (of equal coordinates the later one is kept, as the fold keeps it); a
    // point that projects to NaN resets a fold, so such points are folded again in one run.
    const std::size_t runs = (points.size() + kProjectedRun - 1) / kProjectedRun;
    std::vector<Box3> boxes(runs);
    std::vector<std::uint8_t> unordered(runs, 0);
    RunJobs(runs, [&](std::size_t r) {
        const std::size_t end = std::min(points.size(), (r + 1) * kProjectedRun);
        boxes[r] = FoldProjected(points, r * kProjectedRun, end, m, &unordered[r]);
    });
    if (std::find(unordered.begin(), unordered.end(), 1) != unordered.end()) {
        *box = FoldProjected(points, 0, points.size(), m, nullptr);
        return true;
    }
    Box3 joined;
    for (std::size_t r = 0; r < runs; ++r) {
        if (r == 0) {
            joined = boxes[r];
        }
        joined.min = math::Minimize(joined.min, boxes[r].min);
        joined.max = math::Maximize(joined.max, boxes[r].max);
    }
    *box = joined;
    return true;
}

bool IsCentred(math::Vec3 c) {
    return std::fabs(c.x) <= kCentredTolerance && std::fabs(c.y) <= kCentredTolerance;
}

}  // namespace

bool FitViewToObjects(const zvhViewWrapper& view, std::uint32_t count, Object_* const* objects,
                      const math::Vec3* direction) {
    if (count == 0 || objects == nullptr) {
        return false;
    }
    if (StartedRoot() == nullptr) {
        return false;
    }
    // Every object's vertices go straight into the one list: a large scene has millions, and a
    // list of each object's copied over one at a time would fault in its pages twice.
    std::vector<math::Vec3> vertices;
    CollectObjectsVertices({objects, count}, vertices);
    return FitViewToPoints(view, vertices, direction);
}

bool FitViewToPoints(const zvhViewWrapper& view, const std::vector<math::Vec3>& points,
                     const math::Vec3* direction) {
    if (points.empty() || !view.IsValid()) {
        return false;
    }
    const Box3 world = BoxOfPoints(points);
    if (!FitViewToBox(view, world, world, direction)) {
        return false;
    }
    Box3 projected;
    if (!ProjectedBox(view.Get(), points, &projected)) {
        return false;
    }
    math::Vec3 c = BoxCentre(projected);
    for (int pass = 0; pass < kCentringPasses && !IsCentred(c); ++pass) {
        math::Vec3 eye;
        math::Vec3 target;
        math::Mat4 inverse;
        if (base::Failed(ZVGetViewCamera(view.Get(), &eye, &target, nullptr)) ||
            base::Failed(ZVGetInverseViewProjectionMatrix(view.Get(), &inverse))) {
            return false;
        }
        // Moving eye and target sideways by p - q brings the projected centre onto the axis.
        const math::Vec3 p = math::TransformCoord(c, inverse);
        const math::Vec3 shift = p - ClosestPointOnLine(p, eye, target);
        eye += shift;
        target += shift;
        ZVSetViewCamera(view.Get(), &eye, &target, nullptr);
        if (!ProjectedBox(view.Get(), points, &projected)) {
            return false;
        }
        c = BoxCentre(projected);
    }
    const float reach = std::max({std::fabs(projected.min.x), std::fabs(projected.min.y),
                                  std::fabs(projected.max.x), std::fabs(projected.max.y)});
    return ZoomView(view, world, kFitMargin * reach);
}

bool FitViewToBox(const zvhViewWrapper& view, const Box3& centreBox, const Box3& depthBox,
                  const math::Vec3* direction) {
    if (!view.IsValid()) {
        return false;
    }
    zvSimpleView simple(&view);
    simple.FitToBox(centreBox, depthBox, direction);
    ViewDesc& desc = simple.desc();
    desc.up = {0, 0, 1};
    ClampNearFar(math::Length(desc.target - desc.eye), desc.nearPlane, desc.farPlane);
    return WriteViewDesc(view.Get(), desc);
}

bool ZoomView(const zvhViewWrapper& view, const Box3& box, float f) {
    if (f == 0) {
        return false;
    }
    if (f == 1) {
        return true;
    }
    ViewDesc desc;
    if (!ReadViewDesc(view.Get(), &desc)) {
        return false;
    }
    return ZoomDesc(desc, box, f) && WriteViewDesc(view.Get(), desc);
}

}  // namespace zoruvis
