#include "platform/mesh/adjacency.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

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

struct ExactHash {
    std::size_t operator()(ExactKey k) const { return Mix(Mix(Mix(0, k.x), k.y), k.z); }
};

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

std::vector<std::uint32_t> ExactRepresentatives(std::span<const math::Vec3> positions) {
    const std::size_t count = positions.size();
    std::vector<std::uint32_t> reps(count);
    std::unordered_map<ExactKey, std::uint32_t, ExactHash> first;
    first.reserve(count);
    for (std::uint32_t v = 0; v < count; ++v) {
        const math::Vec3 p = positions[v];
        reps[v] = first.try_emplace(ExactKey{Bits(p.x), Bits(p.y), Bits(p.z)}, v).first->second;
    }
    return reps;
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
    // waits, or waits itself; so only one direction of a group ever has edges waiting.
    struct Edge {
        std::uint64_t points;  // lower point in the high word
        std::uint32_t slot;
        bool forward;  // runs from the lower point to the higher one
    };
    std::vector<Edge> edges;
    edges.reserve(faceCount * 3);
    for (std::uint32_t face = 0; face < faceCount; ++face) {
        for (std::uint32_t k = 0; k < 3; ++k) {
            const std::uint32_t a = reps[indices[face * 3 + k]];
            const std::uint32_t b = reps[indices[face * 3 + (k + 1) % 3]];
            if (a != b) {
                const std::uint64_t low = std::min(a, b);
                const std::uint64_t high = std::max(a, b);
                edges.push_back({(low << 32) | high, face * 3 + k, a < b});
            }
        }
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& x, const Edge& y) {
        return x.points != y.points ? x.points < y.points : x.slot < y.slot;
    });

    std::vector<std::uint32_t> waiting;
    for (std::size_t begin = 0; begin < edges.size();) {
        std::size_t end = begin;
        while (end < edges.size() && edges[end].points == edges[begin].points) {
            ++end;
        }
        waiting.clear();
        std::size_t next = 0;
        bool waitingForward = false;
        for (std::size_t e = begin; e < end; ++e) {
            const Edge& edge = edges[e];
            if (next < waiting.size() && waitingForward != edge.forward) {
                const std::uint32_t other = waiting[next++];
                adjacency[edge.slot] = other / 3;
                adjacency[other] = edge.slot / 3;
                continue;
            }
            if (next == waiting.size()) {
                waiting.clear();
                next = 0;
                waitingForward = edge.forward;
            }
            waiting.push_back(edge.slot);
        }
        begin = end;
    }
    return adjacency;
}

}  // namespace mesh
