#include "platform/mesh/adjacency.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "platform/base/first_equal.h"

namespace mesh {

namespace {

struct ExactKey {
    std::uint32_t x, y, z;
    friend bool operator==(ExactKey, ExactKey) = default;
};

struct CellKey {
    std::int64_t x, y, z;
    friend bool operator==(CellKey, CellKey) = default;
};

std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

struct CellHash {
    std::size_t operator()(CellKey k) const {
        return Mix(Mix(Mix(0, static_cast<std::uint64_t>(k.x)), static_cast<std::uint64_t>(k.y)),
                   static_cast<std::uint64_t>(k.z));
    }
};

std::uint32_t Bits(float f) {
    f += 0.0f;  // -0 and +0 are one point
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

std::uint64_t HashKey(ExactKey k) {
    std::uint64_t h = k.x * 0x9E3779B97F4A7C15ull;
    h ^= k.y * 0xC2B2AE3D27D4EB4Full;
    h ^= k.z * 0x165667B19E3779F9ull;
    return h ^ (h >> 31);
}

// The first vertex at each point.
std::vector<std::uint32_t> ExactRepresentatives(std::span<const math::Vec3> positions) {
    const std::size_t count = positions.size();
    std::vector<ExactKey> keys(count);
    for (std::size_t v = 0; v < count; ++v) {
        const math::Vec3 p = positions[v];
        keys[v] = {Bits(p.x), Bits(p.y), Bits(p.z)};
    }
    return base::FirstEqualItems(
        count, [&](std::uint32_t v) { return HashKey(keys[v]); },
        [&](std::uint32_t a, std::uint32_t b) { return keys[a] == keys[b]; });
}

// Points are binned into cubes of the epsilon's size; a vertex looks for a representative in
// its own cube and the 26 around it.
std::vector<std::uint32_t> NearRepresentatives(std::span<const math::Vec3> positions,
                                               float epsilon) {
    const std::size_t count = positions.size();
    std::vector<std::uint32_t> reps(count);
    std::unordered_map<CellKey, std::vector<std::uint32_t>, CellHash> cells;
    cells.reserve(count);
    const auto cellOf = [&](float c) {
        const double cell = std::floor(static_cast<double>(c) / epsilon);
        // Far-off or broken coordinates share a few cells; they still compare exactly.
        if (!std::isfinite(cell)) {
            return std::int64_t{0};
        }
        return static_cast<std::int64_t>(std::clamp(cell, -4.0e18, 4.0e18));
    };
    for (std::uint32_t v = 0; v < count; ++v) {
        const math::Vec3 p = positions[v];
        const CellKey home{cellOf(p.x), cellOf(p.y), cellOf(p.z)};
        reps[v] = v;
        bool found = false;
        for (int dx = -1; dx <= 1 && !found; ++dx) {
            for (int dy = -1; dy <= 1 && !found; ++dy) {
                for (int dz = -1; dz <= 1 && !found; ++dz) {
                    const auto it = cells.find({home.x + dx, home.y + dy, home.z + dz});
                    if (it == cells.end()) {
                        continue;
                    }
                    for (std::uint32_t r : it->second) {
                        const math::Vec3 q = positions[r];
                        if (std::fabs(p.x - q.x) <= epsilon && std::fabs(p.y - q.y) <= epsilon &&
                            std::fabs(p.z - q.z) <= epsilon) {
                            reps[v] = std::min(reps[v], r);
                            found = true;
                        }
                    }
                }
            }
        }
        if (!found) {
            cells[home].push_back(v);
        }
    }
    return reps;
}

std::vector<math::Vec3> PositionsOf(const Mesh& mesh) {
    std::vector<math::Vec3> positions(mesh.VertexCount());
    for (std::size_t v = 0; v < positions.size(); ++v) {
        positions[v] = mesh.Position(v);
    }
    return positions;
}

}  // namespace

std::vector<std::uint32_t> PointRepresentatives(std::span<const math::Vec3> positions,
                                                float epsilon) {
    return epsilon > 0 && std::isfinite(epsilon) ? NearRepresentatives(positions, epsilon)
                                                 : ExactRepresentatives(positions);
}

std::vector<std::uint32_t> PointRepresentatives(const Mesh& mesh, float epsilon) {
    if (!IsValid(mesh)) {
        return {};
    }
    return PointRepresentatives(PositionsOf(mesh), epsilon);
}

std::vector<std::uint32_t> GenerateAdjacency(const Mesh& mesh, float epsilon) {
    if (!IsValid(mesh)) {
        return {};
    }
    const std::vector<std::uint32_t> indices(mesh.indices.begin(), mesh.indices.end());
    return GenerateAdjacency(PositionsOf(mesh), indices, epsilon);
}

std::vector<std::uint32_t> GenerateAdjacency(std::span<const math::Vec3> positions,
                                             std::span<const std::uint32_t> indices,
                                             float epsilon) {
    if (indices.size() % 3 != 0 ||
        std::any_of(indices.begin(), indices.end(),
                    [&](std::uint32_t i) { return i >= positions.size(); })) {
        return {};
    }
    const std::vector<std::uint32_t> reps = PointRepresentatives(positions, epsilon);
    const std::size_t faceCount = indices.size() / 3;
    std::vector<std::uint32_t> adjacency(faceCount * 3, kNoFace);

    // Every directed edge, grouped by the points it joins and in face order within a group.
    // Walking a group in that order, an edge pairs with the earliest opposite edge that still
    // waits, or waits itself; so only one direction of a group ever has edges waiting. The edges
    // are bucketed by their lower point (in face order, as they come) and each small bucket is
    // then sorted by the higher point.
    struct Edge {
        std::uint32_t high;
        std::uint32_t slot;
        bool forward;  // runs from the lower point to the higher one
    };
    std::vector<std::uint32_t> bucketStart(positions.size() + 1, 0);
    for (std::size_t corner = 0; corner < indices.size(); ++corner) {
        const std::uint32_t a = reps[indices[corner]];
        const std::uint32_t b = reps[indices[corner % 3 == 2 ? corner - 2 : corner + 1]];
        if (a != b) {
            ++bucketStart[std::min(a, b) + 1];
        }
    }
    for (std::size_t p = 1; p < bucketStart.size(); ++p) {
        bucketStart[p] += bucketStart[p - 1];
    }
    std::vector<Edge> edges(bucketStart.back());
    std::vector<std::uint32_t> filled(bucketStart.begin(), bucketStart.end() - 1);
    for (std::size_t corner = 0; corner < indices.size(); ++corner) {
        const std::uint32_t a = reps[indices[corner]];
        const std::uint32_t b = reps[indices[corner % 3 == 2 ? corner - 2 : corner + 1]];
        if (a != b) {
            edges[filled[std::min(a, b)]++] = {std::max(a, b), static_cast<std::uint32_t>(corner),
                                               a < b};
        }
    }
    filled = {};

    std::vector<std::uint32_t> waiting;
    for (std::size_t point = 0; point + 1 < bucketStart.size(); ++point) {
        const auto bucketBegin = edges.begin() + bucketStart[point];
        const auto bucketEnd = edges.begin() + bucketStart[point + 1];
        std::sort(bucketBegin, bucketEnd, [](const Edge& x, const Edge& y) {
            return x.high != y.high ? x.high < y.high : x.slot < y.slot;
        });
        for (auto begin = bucketBegin; begin != bucketEnd;) {
            auto end = begin;
            while (end != bucketEnd && end->high == begin->high) {
                ++end;
            }
            waiting.clear();
            std::size_t next = 0;
            bool waitingForward = false;
            for (auto edge = begin; edge != end; ++edge) {
                if (next < waiting.size() && waitingForward != edge->forward) {
                    const std::uint32_t other = waiting[next++];
                    adjacency[edge->slot] = other / 3;
                    adjacency[other] = edge->slot / 3;
                    continue;
                }
                if (next == waiting.size()) {
                    waiting.clear();
                    next = 0;
                    waitingForward = edge->forward;
                }
                waiting.push_back(edge->slot);
            }
            begin = end;
        }
    }
    return adjacency;
}

}  // namespace mesh
