#include "engine_client/view_fitting.h"

#include <algorithm>
#include <cmath>

#include "engine_client/simple_view.h"
#include "platform/base/zoru_vector.h"

namespace zoruvis {

namespace {

constexpr int kCentringPasses = 4;
constexpr float kCentredTolerance = 0.0001f;
// The projected vertices end at this fraction beyond the largest coordinate.
constexpr float kFitMargin = 1.075f;

bool ProjectedBox(View_* view, const std::vector<math::Vec3>& points, Box3* box) {
    math::Mat4 m;
    if (base::Failed(ZVGetViewProjectionMatrix(view, &m))) {
        return false;
    }
    // Folded point by point as the box of the projected points would be, without a copy of
    // them: a large scene has millions.
    Box3 folded;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const math::Vec3 p = math::TransformCoord(points[i], m);
        if (i == 0) {
            folded.min = folded.max = p;
        }
        folded.min = math::Minimize(folded.min, p);
        folded.max = math::Maximize(folded.max, p);
    }
    *box = folded;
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
    base::zoruVector<math::Vec3> vertices;
    for (std::uint32_t i = 0; i < count; ++i) {
        ZVGetObjectVertices(objects[i], &vertices);
    }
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
