#include "engine/geometry/vertex_weld.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <unordered_map>

#include "engine/resources/material.h"

namespace {

// What separates welding domains and part runs; materials count in order of first use, so the
// result never depends on where materials happen to live in memory.
struct FaceKey {
    std::uint32_t group = 0;
    std::uint32_t material = 0;
    std::uint32_t subGroup = 0;
    friend bool operator==(const FaceKey&, const FaceKey&) = default;
    friend auto operator<=>(const FaceKey&, const FaceKey&) = default;
};

bool Within(const PositionRecord& a, const PositionRecord& b) {
    const float e = kWeldTolerance;
    return std::fabs(a.position.x - b.position.x) <= e &&
           std::fabs(a.position.y - b.position.y) <= e &&
           std::fabs(a.position.z - b.position.z) <= e && std::fabs(a.uv.x - b.uv.x) <= e &&
           std::fabs(a.uv.y - b.uv.y) <= e;
}

// A grid of cells one tolerance wide, so that vertices within the tolerance of each other lie in
// the same or in neighbouring cells.
using Cell = std::array<std::int64_t, 3>;

// Coordinates too large (or not finite) for a cell number share the outermost cells; they are
// still compared exactly, so this only costs time.
std::int64_t CellNumber(float coordinate) {
    constexpr double kLimit = 4.0e18;
    const double cell = std::floor(static_cast<double>(coordinate) / kWeldTolerance);
    if (!(cell > -kLimit)) {
        return static_cast<std::int64_t>(-kLimit);
    }
    return static_cast<std::int64_t>(std::min(cell, kLimit));
}

Cell CellOf(const math::Vec3& p) {
    return {CellNumber(p.x), CellNumber(p.y), CellNumber(p.z)};
}

struct CellHash {
    std::size_t operator()(const Cell& c) const {
        std::uint64_t h = 1469598103934665603ull;
        for (const std::int64_t v : c) {
            h = (h ^ static_cast<std::uint64_t>(v)) * 1099511628211ull;
        }
        return static_cast<std::size_t>(h);
    }
};

// Welds the raw vertices of one domain; returns the welded number of each, in `map`.
class DomainWelder {
  public:
    explicit DomainWelder(std::vector<PositionRecord>& out) : out_(out) {}

    std::uint32_t Add(const PositionRecord& v) {
        const Cell c = CellOf(v.position);
        std::uint32_t best = UINT32_MAX;
        for (std::int64_t dx = -1; dx <= 1; ++dx) {
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                for (std::int64_t dz = -1; dz <= 1; ++dz) {
                    const auto it = cells_.find({c[0] + dx, c[1] + dy, c[2] + dz});
                    if (it == cells_.end()) {
                        continue;
                    }
                    for (const std::uint32_t w : it->second) {
                        if (w < best && Within(out_[w], v)) {
                            best = w;
                        }
                    }
                }
            }
        }
        if (best != UINT32_MAX) {
            return best;
        }
        const auto index = static_cast<std::uint32_t>(out_.size());
        out_.push_back(v);
        cells_[c].push_back(index);
        return index;
    }

  private:
    std::vector<PositionRecord>& out_;
    std::unordered_map<Cell, std::vector<std::uint32_t>, CellHash> cells_;
};

// Fills the part's planes and normal when all its non-degenerate triangles share one plane.
void FitPlane(PartRecord& part, const GeometryArrays& out) {
    bool haveReference = false;
    math::Vec3 reference;
    math::Vec3 origin;
    for (std::uint32_t f = 0; f < part.faceCount; ++f) {
        const std::size_t i = (std::size_t{part.firstFace} + f) * 3;
        const math::Vec3 a = out.positions[out.indices[i]].position;
        const math::Vec3 b = out.positions[out.indices[i + 1]].position;
        const math::Vec3 c = out.positions[out.indices[i + 2]].position;
        math::Vec3 n = math::Cross(b - a, c - a);
        if (math::Length(n) <= 1e-6f) {
            continue;
        }
        n = math::Normalize(n);
        if (!haveReference) {
            haveReference = true;
            reference = n;
            origin = a;
        } else if (math::Dot(n, reference) < 0.9999f) {
            return;
        }
    }
    if (!haveReference) {
        return;
    }
    const math::Plane plane{reference.x, reference.y, reference.z, -math::Dot(reference, origin)};
    if (!part.texGenPlane1Given) {
        part.partPlane = plane;
        part.texGenPlane1Given = true;
    }
    if (!part.texGenPlane2Given) {
        part.mirrorPlane = plane;
        part.texGenPlane2Given = true;
    }
    part.normal = reference;
    part.planar = true;
}

}  // namespace

void WeldConstructedGeometry(const std::vector<PositionRecord>& raw,
                             const std::vector<ConstructedFace>& faces,
                             const std::vector<math::Vec3>& groupDirections, GeometryArrays& out) {
    const std::size_t triangles = std::min(raw.size() / 3, faces.size());
    if (raw.size() < 3 || triangles == 0) {
        return;
    }

    std::vector<const Material_*> materials;
    std::vector<FaceKey> keys(triangles);
    for (std::size_t t = 0; t < triangles; ++t) {
        const ConstructedFace& face = faces[t];
        auto it = std::find(materials.begin(), materials.end(), face.material);
        if (it == materials.end()) {
            materials.push_back(face.material);
            it = materials.end() - 1;
        }
        keys[t] = {face.texGenGroup, static_cast<std::uint32_t>(it - materials.begin()),
                   face.subGroup};
    }

    std::vector<std::uint32_t> order(triangles);
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });

    const auto firstFace = static_cast<std::uint32_t>(out.indices.size() / 3);
    out.indices.reserve(out.indices.size() + triangles * 3);
    std::size_t domainStart = 0;
    while (domainStart < order.size()) {
        const FaceKey key = keys[order[domainStart]];
        DomainWelder welder(out.positions);
        std::size_t end = domainStart;
        for (; end < order.size() && keys[order[end]] == key; ++end) {
            const std::size_t t = order[end];
            for (std::size_t corner = 0; corner < 3; ++corner) {
                out.indices.push_back(welder.Add(raw[t * 3 + corner]));
            }
        }
        domainStart = end;
    }

    // Runs of one group and material; the sub-group does not split them.
    std::size_t runStart = 0;
    while (runStart < order.size()) {
        const FaceKey& first = keys[order[runStart]];
        std::size_t end = runStart + 1;
        while (end < order.size() && keys[order[end]].group == first.group &&
               keys[order[end]].material == first.material) {
            ++end;
        }
        const ConstructedFace& face = faces[order[runStart]];
        PartRecord part;
        part.firstFace = firstFace + static_cast<std::uint32_t>(runStart);
        part.faceCount = static_cast<std::uint32_t>(end - runStart);
        part.material = face.material;
        if (part.material != nullptr) {
            part.material->AddRef();
        }
        part.texGenMode = face.texGenMode;
        part.texGenParameter = face.texGenParameter;
        part.texGenGroup = face.texGenGroup;
        part.groupId = PartRecord::kNoGroup;
        part.subGroupId = PartRecord::kNoGroup;
        if (face.texGenGroup < groupDirections.size()) {
            part.tangent = math::Normalize(groupDirections[face.texGenGroup]);
        }
        part.partPlane = face.plane1;
        part.mirrorPlane = face.plane2;
        part.texGenPlane1Given = face.plane1Given;
        part.texGenPlane2Given = face.plane2Given;
        FitPlane(part, out);
        out.parts.push_back(part);
        runStart = end;
    }
}
