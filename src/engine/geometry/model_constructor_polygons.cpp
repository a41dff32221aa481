// Polygons with holes, concave polygons and indexed meshes.

#include <algorithm>
#include <array>
#include <cstddef>

#include "engine/geometry/model_constructor.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "platform/mesh/tessellator.h"

using base::kInvalidArg;
using base::kOk;

namespace {

constexpr double kTessTolerance = 1e-5;
constexpr std::uint32_t kUnseen = 0xFFFFFFFF;

// Contours are turned off the principal planes before tessellation, so that outlines drawn in
// the xy, yz or zx plane never reach the tessellator edge-on to its projection.
const math::Mat4& TessRotation() {
    static const math::Mat4 rotation = math::RotationAxis({0.73f, 0.61f, 0.33f}, 43.2f);
    return rotation;
}

PositionRecord Copy(const float* p, const float* uv) {
    return {{p[0], p[1], p[2]},
            uv != nullptr ? math::Vec2{uv[0], uv[1]} : math::Vec2{p[0], 1.0f - p[1]}};
}

// The points of all contours, back to back, each taken from `pointAt` by its index.
template <typename PointAt>
std::vector<PositionRecord> ContourCopies(const std::uint32_t* sizes, std::uint32_t contourCount,
                                          const float* uvs, PointAt pointAt) {
    std::size_t total = 0;
    for (std::uint32_t c = 0; c < contourCount; ++c) {
        total += sizes[c];
    }
    std::vector<PositionRecord> copies(total);
    for (std::size_t i = 0; i < total; ++i) {
        const std::array<float, 3> p = pointAt(i);
        copies[i] = Copy(p.data(), uvs != nullptr ? uvs + 2 * i : nullptr);
    }
    return copies;
}

}  // namespace

void ModelConstructor_::AddPolygonWithHoles(const float* points, const std::uint32_t* sizes,
                                            std::uint32_t contourCount, bool orientationGiven,
                                            const float* uvs) {
    if (contourCount == 0 || points == nullptr || sizes == nullptr) {
        return;
    }
    std::vector<PositionRecord> copies =
        ContourCopies(sizes, contourCount, uvs, [points](std::size_t i) {
            return std::array<float, 3>{points[3 * i], points[3 * i + 1], points[3 * i + 2]};
        });
    Tessellate(std::move(copies), sizes, contourCount, orientationGiven);
}

void ModelConstructor_::AddPlanarPolygonWithHoles(const float* points, float z,
                                                  const std::uint32_t* sizes,
                                                  std::uint32_t contourCount, bool orientationGiven,
                                                  const float* uvs) {
    if (contourCount == 0 || points == nullptr || sizes == nullptr) {
        return;
    }
    std::vector<PositionRecord> copies =
        ContourCopies(sizes, contourCount, uvs, [points, z](std::size_t i) {
            return std::array<float, 3>{points[2 * i], points[2 * i + 1], z};
        });
    Tessellate(std::move(copies), sizes, contourCount, orientationGiven);
}

void ModelConstructor_::Tessellate(std::vector<PositionRecord> copies, const std::uint32_t* sizes,
                                   std::uint32_t contourCount, bool orientationGiven) {
    if (copies.empty()) {
        return;
    }
    // The first contour's edges decide the group direction: last point to first, then onwards.
    const std::uint32_t firstSize = std::min<std::size_t>(sizes[0], copies.size());
    if (firstSize > 0) {
        PositionRecord previous = Make(copies[firstSize - 1].position, &copies[firstSize - 1].uv.x);
        for (std::uint32_t i = 0; i < firstSize; ++i) {
            const PositionRecord current = Make(copies[i].position, &copies[i].uv.x);
            OfferEdge(previous, current);
            previous = current;
        }
    }

    const math::Mat4& rotation = TessRotation();
    const math::Vec3 origin = copies[0].position;
    std::vector<mesh::TessPoint> turned(copies.size());
    for (std::size_t i = 0; i < copies.size(); ++i) {
        const math::Vec3 p = math::TransformCoord(copies[i].position - origin, rotation);
        turned[i] = {p.x, p.y, p.z};
    }
    const bool several = contourCount > 1;
    std::vector<std::vector<std::uint32_t>> contours;
    std::size_t start = 0;
    for (std::uint32_t c = 0; c < contourCount; start += sizes[c], ++c) {
        const std::uint32_t n = sizes[c];
        if (n < 3 || start + n > copies.size()) {
            continue;
        }
        double sum = c == 0 ? 1.0 : -1.0;
        if (!orientationGiven && several) {
            sum = 0;
            for (std::uint32_t i = 0; i < n; ++i) {
                const mesh::TessPoint& a = turned[start + i];
                const mesh::TessPoint& b = turned[start + (i + 1) % n];
                sum += a.x * b.y - b.x * a.y;
            }
        }
        // The outline runs positive and every hole negative, so that the positive winding rule
        // leaves the holes open.
        const bool reverse = c == 0 ? sum < 0 : sum > 0;
        std::vector<std::uint32_t> contour(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            contour[i] = static_cast<std::uint32_t>(start + (reverse ? n - 1 - i : i));
        }
        contours.push_back(std::move(contour));
    }
    if (contours.empty()) {
        return;
    }
    mesh::TessellationOptions options;
    options.rule = several ? mesh::WindingRule::Positive : mesh::WindingRule::NonZero;
    options.tolerance = kTessTolerance;
    const auto result = mesh::Tessellate(turned, contours, options);
    if (!result) {
        return;
    }
    // New vertices blend all five components of their sources; the tessellator's own position
    // for them is not used, so they stay on the untransformed plane.
    for (const mesh::CombinedVertex& combined : result->combined) {
        PositionRecord v{};
        for (int k = 0; k < 4; ++k) {
            if (combined.sources[k] == mesh::kNoSource) {
                continue;
            }
            const PositionRecord& s = copies[combined.sources[k]];
            const float w = combined.weights[k];
            v.position = v.position + s.position * w;
            v.uv = v.uv + s.uv * w;
        }
        copies.push_back(v);
    }
    const std::vector<std::uint32_t>& ids = result->triangles;
    for (std::size_t i = 0; i + 2 < ids.size(); i += 3) {
        std::array<PositionRecord, 3> corner;
        for (int k = 0; k < 3; ++k) {
            const PositionRecord& source = copies[ids[i + k]];
            corner[k] = Make(source.position, &source.uv.x);
        }
        if (reversed_) {
            std::swap(corner[0], corner[2]);
        }
        raw_.insert(raw_.end(), corner.begin(), corner.end());
        AppendFace();
    }
}

void ModelConstructor_::AppendIndexed(const float* positions, const float* uvs, std::uint32_t index,
                                      std::uint32_t lowest, std::vector<std::uint32_t>& seen) {
    std::uint32_t& slot = seen[index - lowest];
    if (slot != kUnseen) {
        raw_.push_back(raw_[slot]);
        return;
    }
    const float* p = positions + 3 * std::size_t{index};
    slot = static_cast<std::uint32_t>(raw_.size());
    raw_.push_back(
        Make({p[0], p[1], p[2]}, uvs != nullptr ? uvs + 2 * std::size_t{index} : nullptr));
}

namespace {

// The smallest index and the span up to the largest, or nothing when the span is too wide.
bool IndexSpan(const std::uint32_t* indices, std::size_t count, std::uint32_t& lowest,
               std::size_t& span) {
    const auto [low, high] = std::minmax_element(indices, indices + count);
    if (*high - *low > ModelConstructor_::kMaxIndexSpan) {
        return false;
    }
    lowest = *low;
    span = std::size_t{*high} - *low + 1;
    return true;
}

}  // namespace

void ModelConstructor_::AddMesh(const float* positions, const std::uint32_t* indices,
                                std::uint32_t count, const float* uvs) {
    if (count == 0 || positions == nullptr || indices == nullptr) {
        return;
    }
    std::uint32_t lowest = 0;
    std::size_t span = 0;
    if (!IndexSpan(indices, 3 * std::size_t{count}, lowest, span)) {
        return;
    }
    std::vector<std::uint32_t> seen(span, kUnseen);
    static constexpr int kForward[3] = {0, 1, 2};
    static constexpr int kBackward[3] = {2, 1, 0};
    const int* order = reversed_ ? kBackward : kForward;
    for (std::uint32_t t = 0; t < count; ++t) {
        const std::size_t first = raw_.size();
        for (int k = 0; k < 3; ++k) {
            AppendIndexed(positions, uvs, indices[3 * std::size_t{t} + order[k]], lowest, seen);
        }
        OfferEdge(raw_[first], raw_[first + 1]);
        OfferEdge(raw_[first + 1], raw_[first + 2]);
        OfferEdge(raw_[first + 2], raw_[first]);
        AppendFace();
    }
}

void ModelConstructor_::AddQuadMesh(const float* positions, const std::uint32_t* indices,
                                    std::uint32_t count, const float* uvs) {
    if (count == 0 || positions == nullptr || indices == nullptr) {
        return;
    }
    std::uint32_t lowest = 0;
    std::size_t span = 0;
    if (!IndexSpan(indices, 4 * std::size_t{count}, lowest, span)) {
        return;
    }
    std::vector<std::uint32_t> seen(span, kUnseen);
    static constexpr int kForward[4] = {0, 1, 2, 3};
    static constexpr int kBackward[4] = {3, 2, 1, 0};
    const int* order = reversed_ ? kBackward : kForward;
    for (std::uint32_t q = 0; q < count; ++q) {
        const std::uint32_t* quad = indices + 4 * std::size_t{q};
        const std::size_t first = raw_.size();
        for (int k = 0; k < 3; ++k) {
            AppendIndexed(positions, uvs, quad[order[k]], lowest, seen);
        }
        AppendFace();
        AppendIndexed(positions, uvs, quad[order[3]], lowest, seen);
        // The second triangle: fourth, first and third corner taken.
        raw_.push_back(raw_[first]);
        raw_.push_back(raw_[first + 2]);
        AppendFace();
        const PositionRecord corners[4] = {raw_[first], raw_[first + 1], raw_[first + 2],
                                           raw_[first + 3]};
        for (int k = 0; k < 4; ++k) {
            OfferEdge(corners[k], corners[(k + 1) % 4]);
        }
    }
}

base::HResult ZVModelConstructorAddPolygonWithHoles(ModelConstructor_* constructor,
                                                    const float* points, const std::uint32_t* sizes,
                                                    std::uint32_t contourCount,
                                                    std::uint8_t orientationGiven,
                                                    const float* uvs) {
    if (constructor == nullptr) {
        return kInvalidArg;
    }
    constructor->AddPolygonWithHoles(points, sizes, contourCount, orientationGiven != 0, uvs);
    return kOk;
}

base::HResult ZVModelConstructorAddConcavePolygon(ModelConstructor_* constructor,
                                                  const float* points, std::uint32_t count,
                                                  const float* uvs) {
    if (constructor == nullptr) {
        return kInvalidArg;
    }
    constructor->AddPolygonWithHoles(points, &count, 1, true, uvs);
    return kOk;
}

base::HResult ZVModelConstructorAddMesh(ModelConstructor_* constructor, const float* positions,
                                        const std::uint32_t* indices, std::uint32_t count,
                                        const float* uvs) {
    if (constructor == nullptr) {
        return kInvalidArg;
    }
    constructor->AddMesh(positions, indices, count, uvs);
    return kOk;
}

base::HResult ZVModelConstructorAddMeshEx(ModelConstructor_* constructor, const float* positions,
                                          const std::uint32_t* indices, std::uint32_t count,
                                          const float* uvs) {
    if (constructor == nullptr) {
        return kInvalidArg;
    }
    constructor->AddQuadMesh(positions, indices, count, uvs);
    return kOk;
}
