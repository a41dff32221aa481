#include "engine/geometry/vertex_weld.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <unordered_map>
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
// mostly lie in its own cell, else in one neighbour along an axis, so that a value is mostly
// filed under one cell and at most under eight.
using Cell = std::array<std::int32_t, 3>;
constexpr double kCellWidth = 16.0 * kWeldTolerance;
// The search reaches this much further than the tolerance, for the rounding of the comparison.
constexpr double kSearchReach = kWeldTolerance * 1.001;

// Coordinates too large (beyond some 300 km) or not finite for a cell number share the
// outermost cells; they are still compared exactly, so this only costs time. The outermost
// numbers stay one short of the type's range, so that a search can step past them.
std::int32_t CellNumber(double coordinate) {
    constexpr double kLimit = 2147483646.0;
    // Any order-keeping map of coordinates to cells serves the search: a product is cheaper than
    // a quotient and keeps the order as well.
    const double cell = std::floor(coordinate * (1.0 / kCellWidth));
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

bool IsFinite(const PositionRecord& v) {
    return std::isfinite(v.position.x) && std::isfinite(v.position.y) &&
           std::isfinite(v.position.z) && std::isfinite(v.uv.x) && std::isfinite(v.uv.y);
}

VertexBits BitsOf(const PositionRecord& v) {
    return {std::bit_cast<std::uint32_t>(v.position.x), std::bit_cast<std::uint32_t>(v.position.y),
            std::bit_cast<std::uint32_t>(v.position.z), std::bit_cast<std::uint32_t>(v.uv.x),
            std::bit_cast<std::uint32_t>(v.uv.y)};
}

// One listed value filed under one cell within its reach: under 31 bits of the cell's hash, which
// tell cells apart but for a rare pair that then only costs a comparison. Files are sorted by the
// leading bits of those, and a file holds the entries of a few cells.
struct Filed {
    std::uint32_t listed;
    std::uint32_t cell;  // with kOwnCell for the value's own cell
};
constexpr std::uint32_t kOwnCell = 0x80000000u;
constexpr int kCellBits = 31;

std::uint32_t CellKey(const Cell& cell) {
    return static_cast<std::uint32_t>(CellHash{}(cell) >> (64 - kCellBits));
}

std::uint32_t CellOfEntry(Filed f) {
    return f.cell & ~kOwnCell;
}

// Files a finite value under each cell within its reach.
void FileValue(const PositionRecord& v, std::uint32_t listed, std::vector<Filed>& files) {
    const auto xs = CellSpan(v.position.x);
    const auto ys = CellSpan(v.position.y);
    const auto zs = CellSpan(v.position.z);
    const Cell own = CellOf(v.position);
    const std::size_t first = files.size();
    for (std::int32_t x = xs[0]; x <= xs[1]; ++x) {
        for (std::int32_t y = ys[0]; y <= ys[1]; ++y) {
            for (std::int32_t z = zs[0]; z <= zs[1]; ++z) {
                const Cell cell{x, y, z};
                const std::uint32_t key = CellKey(cell);
                const std::uint32_t ownFlag = SameKey(cell, own) ? kOwnCell : 0;
                const auto it = std::find_if(files.begin() + first, files.end(),
                                             [key](Filed f) { return CellOfEntry(f) == key; });
                if (it == files.end()) {
                    files.push_back({listed, key | ownFlag});
                } else {
                    it->cell |= ownFlag;
                }
            }
        }
    }
}

constexpr std::uint32_t kUndecided = UINT32_MAX;
constexpr std::uint32_t kWelded = UINT32_MAX - 1;

bool SameDomainAndRun(const ConstructedFace& a, const ConstructedFace& b) {
    return a.material == b.material && a.texGenGroup == b.texGenGroup && a.subGroup == b.subGroup;
}

// The triangles in welding order: by `order`, or each in its place where that is empty.
struct TriangleOrder {
    std::vector<std::uint32_t> order;
    std::size_t operator[](std::size_t k) const { return order.empty() ? k : order[k]; }
};

// What a weld works in besides its result. Each thread keeps its own for its next weld, so that
// welding large meshes does not fault in fresh pages for all of it every time; one grown beyond
// kKeptScratchBytes is given back.
struct WeldScratch {
    std::vector<PositionRecord> values;  // the distinct values of a domain
    std::vector<Filed> files;            // their entries under the cells within their reach
    std::vector<Filed> sorted;           // room for sorting those
    std::vector<std::uint32_t> decided;  // by value: kWelded, or the value it welds to

    std::size_t Bytes() const {
        return values.capacity() * sizeof(PositionRecord) +
               (files.capacity() + sorted.capacity()) * sizeof(Filed) +
               decided.capacity() * sizeof(std::uint32_t);
    }
};
constexpr std::size_t kKeptScratchBytes = std::size_t{64} << 20;

// Files every finite value under each cell within its reach, in listed order.
void FileValues(const std::vector<PositionRecord>& values, std::vector<Filed>& files) {
    files.clear();
    files.reserve(values.size() * 2);  // most values lie in one cell, some in two
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (IsFinite(values[i])) {
            FileValue(values[i], static_cast<std::uint32_t>(i), files);
        }
    }
}

// Lists the values of the raw vertices of triangles `first` to `end` in welding order in `values`,
// in order of first appearance, and appends the listed number of each raw vertex to `listed`.
// Values seen lately (the corners of a triangle soup repeat within a few rows of triangles) are
// recognised from a small table of exact bits, whose size does not grow with the mesh; a value seen
// again after it left the table is listed once more, and welds to what its first listing welds to.
//
// With `sameAs`, each triangle's face must weld in the domain of `*sameAs` and lie in its run;
// returns false at the first that does not.
bool ListValues(const std::vector<PositionRecord>& raw, const std::vector<ConstructedFace>& faces,
                const TriangleOrder& triangles, std::size_t first, std::size_t end,
                const ConstructedFace* sameAs, std::vector<PositionRecord>& values,
                std::vector<std::uint32_t>& listed) {
    struct RecentValue {
        VertexBits bits{};
        std::uint32_t listed = kUndecided;
        bool Holds(const VertexBits& other) const {
            return listed != kUndecided && SameKey(bits, other);
        }
    };
    // Two values of a kind: the one listed last, and the one before it.
    using RecentPair = std::array<RecentValue, 2>;
    constexpr std::size_t kMostRecent = std::size_t{1} << 12;
    const std::size_t corners = (end - first) * 3;
    std::vector<RecentPair> recent(
        std::bit_ceil(std::clamp<std::size_t>(corners / 2, 16, kMostRecent)));
    values.clear();
    for (std::size_t k = first; k < end; ++k) {
        const std::size_t t = triangles[k];
        if (sameAs != nullptr && !SameDomainAndRun(faces[t], *sameAs)) {
            return false;
        }
        for (std::size_t corner = 0; corner < 3; ++corner) {
            const PositionRecord& v = raw[t * 3 + corner];
            // Only finite values enter the table, so a value found there is finite.
            const VertexBits bits = BitsOf(v);
            RecentPair& seen = recent[VertexBitsHash{}(bits) & (recent.size() - 1)];
            if (seen[0].Holds(bits)) {
                listed.push_back(seen[0].listed);
                continue;
            }
            if (seen[1].Holds(bits)) {
                listed.push_back(seen[1].listed);
                continue;
            }
            const auto next = static_cast<std::uint32_t>(values.size());
            values.push_back(v);  // NaN lies within no tolerance, not even of itself
            listed.push_back(next);
            if (IsFinite(v)) {
                seen[1] = seen[0];
                seen[0] = {bits, next};
            }
        }
    }
    return true;
}

// Sorts by the leading `fileBits` of the cell, keeping the listed order within a file: a few
// passes of counting by digits, each as stable as the one before.
void SortByFile(std::vector<Filed>& files, std::vector<Filed>& sorted, int fileBits) {
    const int passes = (fileBits + 10) / 11;
    const int digitBits = (fileBits + passes - 1) / passes;
    const std::uint32_t digitMask = (1u << digitBits) - 1;
    const int lowest = kCellBits - fileBits;
    std::vector<std::vector<std::uint32_t>> starts(passes,
                                                   std::vector<std::uint32_t>(digitMask + 1));
    for (const Filed f : files) {
        for (int pass = 0; pass < passes; ++pass) {
            ++starts[pass][(CellOfEntry(f) >> (lowest + pass * digitBits)) & digitMask];
        }
    }
    sorted.resize(files.size());
    for (int pass = 0; pass < passes; ++pass) {
        std::vector<std::uint32_t>& next = starts[pass];
        std::exclusive_scan(next.begin(), next.end(), next.begin(), 0u);
        const int shift = lowest + pass * digitBits;
        for (const Filed f : files) {
            sorted[next[(CellOfEntry(f) >> shift) & digitMask]++] = f;
        }
        files.swap(sorted);
    }
}

// For each listed value, kWelded when it becomes a welded vertex, else the listed number of the
// welded vertex it welds to: the lowest earlier one within the tolerance.
//
// Taken in listed order, each new value would look up its cells in a table as large as the mesh,
// which misses the caches for every new value of a large mesh. Instead each value is filed under
// every cell within its reach, the files are sorted, and each file is decided on its own in
// listed order: every earlier value within the tolerance of a value is in the file of the
// value's own cell. A visitor from another cell is a candidate whose answer comes from its own
// file; when that file has not come so far yet, it is decided up to the visitor first. That only
// waits on values listed before the visitor, so it ends.
class Decider {
  public:
    // Decides `scratch.values` into `scratch.decided`, working in the rest of `scratch`.
    explicit Decider(WeldScratch& scratch)
        : values_(scratch.values),
          decided_(scratch.decided),
          fileBits_(std::clamp(static_cast<int>(std::bit_width(values_.size())), 8, kCellBits)),
          files_(scratch.files) {
        FileValues(values_, files_);
        decided_.assign(values_.size(), kWelded);
        for (const Filed f : files_) {
            if (f.cell & kOwnCell) {
                decided_[f.listed] = kUndecided;
            }
        }
        SortByFile(files_, scratch.sorted, fileBits_);
    }

    void Decide() {
        for (std::uint32_t start = 0; start < files_.size();) {
            start = DecideFrom(start);
        }
    }

  private:
    // How far a file is decided: the entries before `next` are, and its candidates (the welded
    // values of its own cell and all visitors) are kept at its front, in listed order.
    struct Progress {
        std::uint32_t next = 0;
        std::uint32_t candidatesEnd = 0;
    };
    struct Step {
        std::uint32_t start;  // the file's first entry
        std::uint32_t bound;  // values listed from here on wait
        Progress progress;
        std::uint32_t scan;  // the candidate looked at for the value at `next`
    };
    static constexpr std::uint32_t kDone = UINT32_MAX;

    std::uint32_t FileOf(Filed f) const { return CellOfEntry(f) >> (kCellBits - fileBits_); }
    std::uint32_t FileAt(std::uint32_t entry) const { return FileOf(files_[entry]); }

    // Decides the file starting at `start` in full; returns the start of the next file.
    std::uint32_t DecideFrom(std::uint32_t start) {
        steps_.push_back(Open(start, kUndecided));
        for (;;) {
            Step step = steps_.back();
            const std::uint32_t waitingOn = Advance(step);
            if (waitingOn == kDone) {
                steps_.pop_back();
                if (steps_.empty()) {
                    return step.progress.next;
                }
                partial_[step.start] = step.progress;
            } else {
                steps_.back() = step;
                const std::uint32_t visitor = files_[waitingOn].listed;
                steps_.push_back(Open(OwnFile(visitor), visitor + 1));
            }
        }
    }

    Step Open(std::uint32_t start, std::uint32_t bound) {
        Step step{start, bound, {start, start}, start};
        if (!partial_.empty()) {
            const auto it = partial_.find(start);
            if (it != partial_.end()) {
                step.progress = it->second;
            }
        }
        return step;
    }

    // Decides the step's file up to its bound; returns kDone, or the candidate whose own file
    // must be decided first.
    std::uint32_t Advance(Step& step) {
        Progress& p = step.progress;
        const std::uint32_t file = FileAt(step.start);
        while (p.next < files_.size() && FileAt(p.next) == file &&
               files_[p.next].listed < step.bound) {
            const Filed f = files_[p.next];
            if (!(f.cell & kOwnCell)) {
                files_[p.candidatesEnd++] = f;
                ++p.next;
                continue;
            }
            std::uint32_t answer = kWelded;
            for (; step.scan < p.candidatesEnd; ++step.scan) {
                const Filed c = files_[step.scan];
                if (CellOfEntry(c) != CellOfEntry(f) ||
                    !Within(values_[c.listed], values_[f.listed])) {
                    continue;
                }
                const std::uint32_t d = (c.cell & kOwnCell) ? kWelded : decided_[c.listed];
                if (d == kUndecided) {
                    return step.scan;
                }
                if (d == kWelded) {
                    answer = c.listed;
                    break;
                }
            }
            decided_[f.listed] = answer;
            if (answer == kWelded) {
                files_[p.candidatesEnd++] = f;
            }
            ++p.next;
            step.scan = step.start;
        }
        return kDone;
    }

    // The first entry of the file of the value's own cell.
    std::uint32_t OwnFile(std::uint32_t listed) const {
        const std::uint32_t file = FileOf({listed, CellKey(CellOf(values_[listed].position))});
        const auto it = std::partition_point(files_.begin(), files_.end(),
                                             [&](Filed e) { return FileOf(e) < file; });
        return static_cast<std::uint32_t>(it - files_.begin());
    }

    const std::vector<PositionRecord>& values_;
    std::vector<std::uint32_t>& decided_;
    int fileBits_;
    std::vector<Filed>& files_;
    std::vector<Step> steps_;
    // Files decided in part, or before their turn, by their first entry.
    std::unordered_map<std::uint32_t, Progress> partial_;
};

// Welds the raw vertices of triangles `first` to `end` in welding order, appending the welded
// vertices and the indices to `out`. With `sameAs`, returns false, having appended only indices,
// at the first triangle whose face does not share the domain and run of `*sameAs`.
bool WeldDomain(const std::vector<PositionRecord>& raw, const std::vector<ConstructedFace>& faces,
                const TriangleOrder& triangles, std::size_t first, std::size_t end,
                const ConstructedFace* sameAs, WeldScratch& scratch, GeometryArrays& out) {
    const std::size_t firstIndex = out.indices.size();
    if (!ListValues(raw, faces, triangles, first, end, sameAs, scratch.values, out.indices)) {
        return false;
    }
    Decider(scratch).Decide();

    // Welded vertices are numbered in listed order; a value welding to an earlier one takes its
    // number, which is known by then.
    std::vector<std::uint32_t>& number = scratch.decided;
    out.positions.reserve(out.positions.size() + static_cast<std::size_t>(std::count(
                                                     number.begin(), number.end(), kWelded)));
    for (std::size_t i = 0; i < number.size(); ++i) {
        if (number[i] == kWelded) {
            number[i] = static_cast<std::uint32_t>(out.positions.size());
            out.positions.push_back(scratch.values[i]);
        } else {
            number[i] = number[number[i]];
        }
    }
    for (auto index = out.indices.begin() + firstIndex; index != out.indices.end(); ++index) {
        *index = number[*index];
    }
    return true;
}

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

    thread_local WeldScratch scratch;
    const std::size_t firstIndex = out.indices.size();
    const auto firstPartFace = static_cast<std::uint32_t>(firstIndex / 3);
    out.indices.reserve(firstIndex + triangles * 3);
    // Geometry of one group, material and sub-group, the usual case, is one domain in order: it
    // is welded so, its faces checked on the way, and welded again by keys at one that differs
    // (the last face is looked at first, which mostly tells at once).
    const bool uniform =
        SameDomainAndRun(faces[triangles - 1], faces[0]) &&
        WeldDomain(raw, faces, TriangleOrder{}, 0, triangles, &faces[0], scratch, out);
    std::vector<FaceKey> keys;  // by triangle, unless all share one
    TriangleOrder order;
    if (!uniform) {
        out.indices.resize(firstIndex);
        std::vector<const Material_*> materials;
        keys.resize(triangles);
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
        if (!std::is_sorted(keys.begin(), keys.end())) {
            order.order.resize(triangles);
            std::iota(order.order.begin(), order.order.end(), 0u);
            std::stable_sort(order.order.begin(), order.order.end(),
                             [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
        }
    }
    const auto keyAt = [&](std::size_t k) { return uniform ? FaceKey{} : keys[order[k]]; };

    for (std::size_t domainStart = 0; !uniform && domainStart < triangles;) {
        const FaceKey key = keyAt(domainStart);
        std::size_t end = domainStart;
        while (end < triangles && keyAt(end) == key) {
            ++end;
        }
        WeldDomain(raw, faces, order, domainStart, end, nullptr, scratch, out);
        domainStart = end;
    }
    if (scratch.Bytes() > kKeptScratchBytes) {
        scratch = WeldScratch{};
    }

    // Runs of one group and material; the sub-group does not split them.
    std::size_t runStart = 0;
    while (runStart < triangles) {
        const FaceKey first = keyAt(runStart);
        std::size_t end = runStart + 1;
        while (end < triangles && keyAt(end).group == first.group &&
               keyAt(end).material == first.material) {
            ++end;
        }
        const ConstructedFace& face = faces[order[runStart]];
        PartRecord part;
        part.firstFace = firstPartFace + static_cast<std::uint32_t>(runStart);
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
