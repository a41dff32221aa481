#include "engine/geometry/vertex_weld.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <utility>
#include <vector>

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

// A grid of cells sixteen tolerances wide: the values within the tolerance of a coordinate
// mostly lie in its own cell, else in one neighbour along an axis, so that a search mostly
// visits one cell and at most eight.
using Cell = std::array<std::int32_t, 3>;
constexpr double kCellWidth = 16.0 * kWeldTolerance;
// The search reaches this much further than the tolerance, for the rounding of the comparison.
constexpr double kSearchReach = kWeldTolerance * 1.001;

// Coordinates too large (beyond some 300 km) or not finite for a cell number share the
// outermost cells; they are still compared exactly, so this only costs time. The outermost
// numbers stay one short of the type's range, so that a search can step past them.
std::int32_t CellNumber(double coordinate) {
    constexpr double kLimit = 2147483646.0;
    const double cell = std::floor(coordinate / kCellWidth);
    if (!(cell > -kLimit)) {
        return static_cast<std::int32_t>(-kLimit);
    }
    return static_cast<std::int32_t>(std::min(cell, kLimit));
}

Cell CellOf(const math::Vec3& p) {
    return {CellNumber(p.x), CellNumber(p.y), CellNumber(p.z)};
}

// The first and last cell along one axis that values within the tolerance of `coordinate` fall in.
std::array<std::int32_t, 2> CellSpan(float coordinate) {
    const double c = coordinate;
    return {CellNumber(c - kSearchReach), CellNumber(c + kSearchReach)};
}

// Neighbouring cells differ in the low bits of one number only; every bit of each number is
// spread over the whole hash, so that they do not crowd into a few buckets.
std::uint64_t Mix(std::uint64_t h, std::uint64_t value) {
    std::uint64_t z = h ^ (value + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2));
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

struct CellHash {
    std::size_t operator()(const Cell& c) const {
        std::uint64_t h = 0;
        for (const std::int32_t v : c) {
            h = Mix(h, static_cast<std::uint32_t>(v));
        }
        return static_cast<std::size_t>(h);
    }
};

// Keys are a few numbers: compared one by one, which beats a call to compare bytes.
template <typename Key>
bool SameKey(const Key& a, const Key& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

// The exact bits of a vertex's five values.
using VertexBits = std::array<std::uint32_t, 5>;

// Each word weighed by an odd constant of its own, then one round of mixing: the table of
// recent values is asked once per corner, so its hash stays cheap.
struct VertexBitsHash {
    std::size_t operator()(const VertexBits& bits) const {
        constexpr std::array<std::uint64_t, 5> kWeights{
            0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
            0xD6E8FEB86659FD93ull, 0xFF51AFD7ED558CCDull};
        std::uint64_t h = 0;
        for (std::size_t i = 0; i < bits.size(); ++i) {
            h += bits[i] * kWeights[i];
        }
        return static_cast<std::size_t>(Mix(0, h));
    }
};

// The latest welded vertex of each occupied cell, in eight bytes a cell: the cell itself is not
// kept, since it is the cell of that vertex. A cell's slot holds the high half of the cell's hash,
// which both picks its home slot and rules out nearly every other cell without a look at the
// vertices, so that the table stays small enough for the caches of a large mesh (open addressing,
// linear probing, growing at half full).
class CellHeads {
  public:
    explicit CellHeads(const std::vector<PositionRecord>& vertices) : vertices_(vertices) {}

    // The latest welded vertex in `cell`, or null.
    std::uint32_t* Find(const Cell& cell) {
        if (slots_.empty()) {
            return nullptr;
        }
        const std::uint32_t tag = TagOf(cell);
        for (std::size_t i = tag & mask_;; i = (i + 1) & mask_) {
            Slot& slot = slots_[i];
            if (slot.head == kEmpty) {
                return nullptr;
            }
            if (slot.tag == tag && Holds(slot, cell)) {
                return &slot.head;
            }
        }
    }

    // Makes `vertex` the latest of its cell; returns the one it follows, or kEmpty.
    std::uint32_t Push(std::uint32_t vertex) {
        if (2 * (count_ + 1) > slots_.size()) {
            Grow();
        }
        const Cell cell = CellOf(vertices_[vertex].position);
        const std::uint32_t tag = TagOf(cell);
        for (std::size_t i = tag & mask_;; i = (i + 1) & mask_) {
            Slot& slot = slots_[i];
            if (slot.head == kEmpty) {
                slot = {tag, vertex};
                ++count_;
                return kEmpty;
            }
            if (slot.tag == tag && Holds(slot, cell)) {
                return std::exchange(slot.head, vertex);
            }
        }
    }

    static constexpr std::uint32_t kEmpty = UINT32_MAX;

  private:
    struct Slot {
        std::uint32_t tag = 0;
        std::uint32_t head = kEmpty;
    };

    static std::uint32_t TagOf(const Cell& cell) {
        return static_cast<std::uint32_t>(CellHash{}(cell) >> 32);
    }

    bool Holds(const Slot& slot, const Cell& cell) const {
        return SameKey(CellOf(vertices_[slot.head].position), cell);
    }

    void Grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(std::max<std::size_t>(64, old.size() * 2), Slot{});
        mask_ = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (slot.head != kEmpty) {
                std::size_t i = slot.tag & mask_;
                while (slots_[i].head != kEmpty) {
                    i = (i + 1) & mask_;
                }
                slots_[i] = slot;
            }
        }
    }

    const std::vector<PositionRecord>& vertices_;
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t count_ = 0;
};

bool IsFinite(const PositionRecord& v) {
    return std::isfinite(v.position.x) && std::isfinite(v.position.y) &&
           std::isfinite(v.position.z) && std::isfinite(v.uv.x) && std::isfinite(v.uv.y);
}

VertexBits BitsOf(const PositionRecord& v) {
    return {std::bit_cast<std::uint32_t>(v.position.x), std::bit_cast<std::uint32_t>(v.position.y),
            std::bit_cast<std::uint32_t>(v.position.z), std::bit_cast<std::uint32_t>(v.uv.x),
            std::bit_cast<std::uint32_t>(v.uv.y)};
}

// Welds the raw vertices of one domain; returns the welded number of each.
//
// A raw vertex welds to the lowest welded vertex within the tolerance. Welded vertices are only
// ever added with higher numbers, so the answer for one value never changes once found: values
// seen lately (the corners of a triangle soup repeat within a few rows of triangles) are
// answered from a small table of exact bits, whose size does not grow with the mesh.
class DomainWelder {
  public:
    // `rawCount` is the number of raw vertices the domain will be given.
    DomainWelder(std::vector<PositionRecord>& out, std::size_t rawCount)
        : out_(out),
          firstInCell_(out),
          recent_(std::bit_ceil(std::clamp<std::size_t>(rawCount, 16, kMostRecent))) {}

    std::uint32_t Add(const PositionRecord& v) {
        if (!IsFinite(v)) {
            return Search(v);  // NaN lies within no tolerance, not even of itself
        }
        const VertexBits bits = BitsOf(v);
        RecentAnswer& recent = recent_[VertexBitsHash{}(bits) & (recent_.size() - 1)];
        if (!recent.used || !SameKey(recent.bits, bits)) {
            recent = {bits, Search(v), true};
        }
        return recent.welded;
    }

  private:
    std::uint32_t Search(const PositionRecord& v) {
        const auto xs = CellSpan(v.position.x);
        const auto ys = CellSpan(v.position.y);
        const auto zs = CellSpan(v.position.z);
        std::uint32_t best = UINT32_MAX;
        for (std::int32_t x = xs[0]; x <= xs[1]; ++x) {
            for (std::int32_t y = ys[0]; y <= ys[1]; ++y) {
                for (std::int32_t z = zs[0]; z <= zs[1]; ++z) {
                    const std::uint32_t* first = firstInCell_.Find({x, y, z});
                    if (first == nullptr) {
                        continue;
                    }
                    for (std::uint32_t w = *first; w != kEndOfCell; w = nextInCell_[w - base_]) {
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
        nextInCell_.push_back(firstInCell_.Push(index));
        return index;
    }

    static constexpr std::uint32_t kEndOfCell = CellHeads::kEmpty;
    std::vector<PositionRecord>& out_;
    const std::uint32_t base_ = static_cast<std::uint32_t>(out_.size());
    // Each cell's welded vertices as a list: the latest added, then each one's predecessor.
    CellHeads firstInCell_;
    std::vector<std::uint32_t> nextInCell_;  // by welded number less base_
    struct RecentAnswer {
        VertexBits bits{};
        std::uint32_t welded = 0;
        bool used = false;
    };
    static constexpr std::size_t kMostRecent = std::size_t{1} << 13;
    std::vector<RecentAnswer> recent_;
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
    // Geometry of one group and material, the usual case, is in order already.
    const auto byKey = [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; };
    if (!std::is_sorted(order.begin(), order.end(), byKey)) {
        std::stable_sort(order.begin(), order.end(), byKey);
    }

    const auto firstFace = static_cast<std::uint32_t>(out.indices.size() / 3);
    out.indices.reserve(out.indices.size() + triangles * 3);
    std::size_t domainStart = 0;
    while (domainStart < order.size()) {
        const FaceKey key = keys[order[domainStart]];
        std::size_t end = domainStart;
        while (end < order.size() && keys[order[end]] == key) {
            ++end;
        }
        DomainWelder welder(out.positions, (end - domainStart) * 3);
        for (std::size_t k = domainStart; k < end; ++k) {
            const std::size_t t = order[k];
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
