// Flat regions from scattered points: the points are joined by a Delaunay triangulation, whose
// inner triangles are added as they are; the triangles along its hull are clipped by the
// region's outline first.

#include <algorithm>
#include <array>
#include <deque>
#include <vector>

#include "engine/geometry/delaunay.h"
#include "engine/geometry/model_constructor.h"
#include "engine/geometry/profile_mesh.h"

using base::kFail;
using base::kInvalidArg;
using base::kOk;

namespace {

constexpr float kClipTolerance = -1e-5f;

using Pair = std::array<float, 2>;

// Texture pairs made where hull triangles and the outline cross. A deque keeps every pair in
// place as more are added, so the addresses handed out stay good.
struct PairBuffer {
    std::deque<Pair> pairs;
};

void InterpolatePairs(const CombineBlock* block, std::uintptr_t* out) {
    auto* buffer = reinterpret_cast<PairBuffer*>(block->userWord);
    const auto* a = reinterpret_cast<const float*>(block->vertexData0);
    const auto* b = reinterpret_cast<const float*>(block->vertexData1);
    if (buffer == nullptr || a == nullptr || b == nullptr) {
        *out = 0;
        return;
    }
    buffer->pairs.push_back({block->weight0 * a[0] + block->weight1 * b[0],
                             block->weight0 * a[1] + block->weight1 * b[1]});
    *out = reinterpret_cast<std::uintptr_t>(buffer->pairs.back().data());
}

// One single-contour record over the given points, each vertex carrying its pair's address.
struct ContourRecord {
    std::vector<float> points;
    std::vector<std::uintptr_t> vertexData;
    std::uint32_t count = 0;
    GeometryPart record;

    void Add(float x, float y, const Pair* uv) {
        points.insert(points.end(), {x, y});
        vertexData.push_back(
            reinterpret_cast<std::uintptr_t>(uv != nullptr ? uv->data() : nullptr));
    }
    const GeometryPart& Seal(PairBuffer& buffer) {
        count = static_cast<std::uint32_t>(vertexData.size());
        record.points = points.data();
        record.contourCount = 1;
        record.pointCounts = &count;
        record.vertexData = vertexData.data();
        record.userWord = reinterpret_cast<std::uintptr_t>(&buffer);
        return record;
    }
};

// The pair at p taken along the nearest outline edge.
Pair AlongOutline(const float* points, const std::vector<Pair>& pairs, float x, float y) {
    const auto n = static_cast<std::uint32_t>(pairs.size());
    Pair best{0, 0};
    float bestDistance = 1e30f;
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t j = (i + 1) % n;
        const float ax = points[2 * i], ay = points[2 * i + 1];
        const float dx = points[2 * j] - ax, dy = points[2 * j + 1] - ay;
        const float length2 = dx * dx + dy * dy;
        const float t =
            length2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / length2, 0.0f, 1.0f) : 0;
        const float ex = ax + t * dx - x, ey = ay + t * dy - y;
        const float distance = ex * ex + ey * ey;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = {(1 - t) * pairs[i][0] + t * pairs[j][0],
                    (1 - t) * pairs[i][1] + t * pairs[j][1]};
        }
    }
    return best;
}

double Orient(const float* a, const float* b, const float* c) {
    return (static_cast<double>(b[0]) - a[0]) * (static_cast<double>(c[1]) - a[1]) -
           (static_cast<double>(b[1]) - a[1]) * (static_cast<double>(c[0]) - a[0]);
}

bool Cross(const float* p, const float* q, const float* a, const float* b) {
    const double s1 = Orient(p, q, a), s2 = Orient(p, q, b);
    const double s3 = Orient(a, b, p), s4 = Orient(a, b, q);
    return ((s1 > 0 && s2 < 0) || (s1 < 0 && s2 > 0)) && ((s3 > 0 && s4 < 0) || (s3 < 0 && s4 > 0));
}

// Whether a triangle of the point set lies inside the outline: its centre does, and no outline
// edge crosses one of its edges. Outline points are points of the set and so never lie inside
// a triangle of it.
bool InsideOutline(const float* outline, std::uint32_t n, const float (&corner)[3][2]) {
    const float centre[2] = {(corner[0][0] + corner[1][0] + corner[2][0]) / 3,
                             (corner[0][1] + corner[1][1] + corner[2][1]) / 3};
    bool inside = false;
    for (std::uint32_t i = 0, j = n - 1; i < n; j = i++) {
        const float* a = outline + 2 * i;
        const float* b = outline + 2 * j;
        if ((a[1] > centre[1]) != (b[1] > centre[1]) &&
            centre[0] < a[0] + (b[0] - a[0]) * (centre[1] - a[1]) / (b[1] - a[1])) {
            inside = !inside;
        }
        for (int k = 0; k < 3; ++k) {
            if (Cross(corner[k], corner[(k + 1) % 3], a, b)) {
                return false;
            }
        }
    }
    return inside;
}

}  // namespace

void ModelConstructor_::AddRegion(const float* points, std::uint32_t count,
                                  std::uint32_t outlineCount, const float* uvs) {
    if (count < 3) {
        return;
    }
    float bounds[4] = {1e20f, 1e20f, -1e20f, -1e20f};
    ComputeBounds2D(bounds, points, count);
    const float w = bounds[2] - bounds[0];
    const float h = bounds[3] - bounds[1];
    // Points on one line along an axis (or not finite) enclose nothing.
    if (!(w > 0) || !(h > 0)) {
        return;
    }
    const geometry::Site2 corner{static_cast<double>(bounds[0]) - w,
                                 static_cast<double>(bounds[1]) - h};
    geometry::DelaunayTriangulation triangulation(corner, {corner.x + 5.0 * w, corner.y},
                                                  {corner.x, corner.y + 5.0 * h});
    // Site pairs by site number; the enclosing corners have none.
    std::vector<Pair> pairs(3, Pair{0, 0});
    pairs.reserve(3 + count);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (triangulation.Insert({points[2 * i], points[2 * i + 1]})) {
            pairs.push_back(uvs != nullptr ? Pair{uvs[2 * i], uvs[2 * i + 1]} : Pair{0, 0});
        }
    }
    // The outline's pairs, kept apart: dropped repeats still belong to it.
    std::vector<Pair> outlinePairs(outlineCount);
    for (std::uint32_t i = 0; i < outlineCount; ++i) {
        outlinePairs[i] = uvs != nullptr ? Pair{uvs[2 * i], uvs[2 * i + 1]} : Pair{0, 0};
    }

    const auto& sites = triangulation.sites();
    for (const std::vector<std::uint32_t>& face : triangulation.Faces()) {
        if (face.size() < 3) {
            continue;
        }
        const bool onHull =
            std::any_of(face.begin(), face.end(), [](std::uint32_t s) { return s < 3; });
        // Triangles inside the points' hull but reaching past a concave outline are clipped
        // like those along the hull.
        bool inside = !onHull;
        if (inside && outlineCount >= 3 && face.size() == 3) {
            float corner[3][2];
            for (int k = 0; k < 3; ++k) {
                corner[k][0] = static_cast<float>(sites[face[k]].x);
                corner[k][1] = static_cast<float>(sites[face[k]].y);
            }
            inside = InsideOutline(points, outlineCount, corner);
        }
        if (inside) {
            std::vector<float> corners;
            std::vector<float> cornerPairs;
            for (std::uint32_t s : face) {
                corners.insert(corners.end(), {static_cast<float>(sites[s].x),
                                               static_cast<float>(sites[s].y), 0.0f});
                cornerPairs.insert(cornerPairs.end(), pairs[s].begin(), pairs[s].end());
            }
            AddFan(corners.data(), static_cast<std::uint32_t>(face.size()), cornerPairs.data());
            continue;
        }
        PairBuffer buffer;
        ContourRecord hull;
        // The enclosing triangle's corners are no points of the region, and their pairs must not
        // bleed into it: points made on edges to them take their pair from the outline instead.
        for (std::uint32_t s : face) {
            hull.Add(static_cast<float>(sites[s].x), static_cast<float>(sites[s].y),
                     s < 3 ? nullptr : &pairs[s]);
        }
        ContourRecord outline;
        for (std::uint32_t i = 0; i < outlineCount; ++i) {
            outline.Add(points[2 * i], points[2 * i + 1], &outlinePairs[i]);
        }
        const GeometryPart& a = hull.Seal(buffer);
        const GeometryPart& b = outline.Seal(buffer);
        GeometryPart* clipped = nullptr;
        std::uint32_t clippedCount = 0;
        BuildProfileMesh(&a, 1, &b, 1, &InterpolatePairs, &clipped, &clippedCount, kClipTolerance);
        for (std::uint32_t r = 0; r < clippedCount; ++r) {
            const GeometryPart& part = clipped[r];
            std::uint32_t total = 0;
            for (std::uint32_t c = 0; c < part.contourCount; ++c) {
                total += part.pointCounts[c];
            }
            std::vector<float> partPairs(2 * std::size_t{total}, 0.0f);
            for (std::uint32_t i = 0; i < total; ++i) {
                const auto* uv = reinterpret_cast<const float*>(part.vertexData[i]);
                const Pair pair = uv != nullptr
                                      ? Pair{uv[0], uv[1]}
                                      : AlongOutline(points, outlinePairs, part.points[2 * i],
                                                     part.points[2 * i + 1]);
                partPairs[2 * i] = pair[0];
                partPairs[2 * i + 1] = pair[1];
            }
            AddPlanarPolygonWithHoles(part.points, 0.0f, part.pointCounts, part.contourCount, true,
                                      partPairs.data());
        }
        if (clippedCount > 0) {
            FreeGeometryParts(&clipped, clippedCount);
        }
    }
}

base::HResult ZVModelConstructorAddRegion(ModelConstructor_* constructor, const float* points,
                                          std::uint32_t count, std::uint32_t outlineCount,
                                          const float* uvs) {
    if (constructor == nullptr || points == nullptr) {
        return kInvalidArg;
    }
    if (outlineCount > count) {
        return kFail;
    }
    constructor->AddRegion(points, count, outlineCount, uvs);
    return kOk;
}
