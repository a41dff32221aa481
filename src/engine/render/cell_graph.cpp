#include "engine/render/cell_graph.h"

#include <algorithm>

#include "engine/geometry/object.h"
#include "engine/render/view.h"
#include "platform/math/plane.h"

namespace {

bool BoxOutsidePlane(const math::Vec3& min, const math::Vec3& max, const math::Plane& plane) {
    for (int k = 0; k < 8; ++k) {
        const math::Vec3 corner{(k & 1) != 0 ? max.x : min.x, (k & 2) != 0 ? max.y : min.y,
                                (k & 4) != 0 ? max.z : min.z};
        if (math::DotCoord(plane, corner) >= 0) {
            return false;
        }
    }
    return true;
}

bool InList(std::span<Object_* const> objects, const Object_* object) {
    return std::find(objects.begin(), objects.end(), object) != objects.end();
}

// The frustum through a portal: the near and far planes, then one plane through the eye and
// each edge of the portal that is not wholly outside one of the current side planes.
std::vector<math::Plane> NarrowFrustum(const std::vector<math::Plane>& frustum,
                                       const CellPortal& portal, math::Vec3 eye) {
    std::vector<math::Plane> narrowed(frustum.begin(), frustum.begin() + 2);
    const std::size_t count = portal.vertices.size();
    if (count == 0) {
        return narrowed;
    }
    math::Vec3 centre;
    for (const math::Vec3& v : portal.vertices) {
        centre += v;
    }
    centre = centre * (1.0f / static_cast<float>(count));
    for (std::size_t i = 0; i < count; ++i) {
        const math::Vec3& a = portal.vertices[i];
        const math::Vec3& b = portal.vertices[(i + 1) % count];
        const bool outside =
            std::any_of(frustum.begin() + 2, frustum.end(), [&](const math::Plane& side) {
                return math::DotCoord(side, a) < 0 && math::DotCoord(side, b) < 0;
            });
        if (outside) {
            continue;
        }
        math::Plane plane = math::PlaneFromPoints(eye, a, b);
        if (math::DotCoord(plane, centre) < 0) {
            plane = {-plane.a, -plane.b, -plane.c, -plane.d};
        }
        narrowed.push_back(plane);
    }
    return narrowed;
}

}  // namespace

Cell& CellGraph_::AddCell() {
    cells_.push_back(std::make_unique<Cell>());
    if (start_ == nullptr) {
        start_ = cells_.back().get();
    }
    return *cells_.back();
}

CellConnection& CellGraph_::Connect(Cell& from, Cell& to, std::vector<CellPortal> portals) {
    auto connection = std::make_unique<CellConnection>();
    connection->from = &from;
    connection->to = &to;
    connection->portals = std::move(portals);
    from.connections.push_back(connection.get());
    to.connections.push_back(connection.get());
    connections_.push_back(std::move(connection));
    return *connections_.back();
}

void CullObjectsToView(CellGraph_& graph, View_& view, std::span<Object_* const> objects) {
    for (Object_* object : objects) {
        if (object != nullptr) {
            object->visible = false;
        }
    }
    std::vector<math::Plane> frustum;
    view.GetFrustumPlanes(frustum);
    if (graph.startCell() != nullptr && frustum.size() >= 2) {
        CullCellObjects(*graph.startCell(), view, frustum, objects);
    }
}

void CullCellObjects(Cell& cell, View_& view, const std::vector<math::Plane>& frustum,
                     std::span<Object_* const> objects) {
    if (cell.visited || frustum.size() <= 2) {
        return;
    }
    cell.visited = true;
    for (Object_* object : cell.objects) {
        if (object == nullptr || object->visible || !InList(objects, object)) {
            continue;
        }
        math::Vec3 min;
        math::Vec3 max;
        object->GetBoundingBox(&min, &max);
        const bool outside = std::any_of(frustum.begin(), frustum.end(), [&](const auto& plane) {
            return BoxOutsidePlane(min, max, plane);
        });
        object->visible = !outside;
    }
    math::Vec3 eye;
    view.GetCamera(&eye, nullptr, nullptr);
    for (CellConnection* connection : cell.connections) {
        Cell* other = connection->from == &cell ? connection->to : connection->from;
        for (const CellPortal& portal : connection->portals) {
            if (portal.marker == portal_marker::kClosed) {
                continue;
            }
            const float side = math::DotCoord(portal.plane, eye);
            if (portal.marker == portal_marker::kOneWay && connection->from == &cell && side >= 0) {
                continue;
            }
            if (other != nullptr) {
                CullCellObjects(*other, view, NarrowFrustum(frustum, portal, eye), objects);
            }
        }
    }
    cell.visited = false;
}
