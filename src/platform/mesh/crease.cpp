#include "platform/mesh/crease.h"

#include <cmath>
#include <cstring>
#include <numeric>
#include <unordered_map>

#include "platform/mesh/adjacency.h"
#include "platform/mesh/normals.h"
#include "platform/mesh/union_find.h"

namespace mesh {

namespace {

// Often enough for a window that is painted between the reports, seldom enough to cost nothing.
constexpr std::size_t kItemsBetweenReports = 1u << 16;

std::uint64_t TexKey(math::Vec2 t) {
    std::uint32_t u, v;
    t.x += 0.0f;
    t.y += 0.0f;
    std::memcpy(&u, &t.x, sizeof u);
    std::memcpy(&v, &t.y, sizeof v);
    return (static_cast<std::uint64_t>(u) << 32) | v;
}

struct GroupKey {
    std::uint32_t group;
    std::uint64_t tex;
    friend bool operator==(GroupKey, GroupKey) = default;
};

struct GroupHash {
    std::size_t operator()(GroupKey k) const {
        return std::hash<std::uint64_t>()(k.tex * 0x9E3779B97F4A7C15ull ^ k.group);
    }
};

}  // namespace

std::optional<CreaseSharing> ShareVerticesWithinCrease(
    std::span<const math::Vec3> positions, std::span<const math::Vec2> texCoords,
    std::span<const std::uint32_t> indices, float angle,
    const std::function<bool(float done)>& progress) {
    if (std::isnan(angle) || (!texCoords.empty() && texCoords.size() != positions.size())) {
        return std::nullopt;
    }
    const auto told = [&progress](float done) { return !progress || progress(done); };
    // Item `item` of `count` of the pass from `from` to `to`, told every few thousand items.
    const auto toldWithin = [&told](float from, float to, std::size_t item, std::size_t count) {
        return item % kItemsBetweenReports != 0 ||
               told(from + (to - from) * static_cast<float>(item) / static_cast<float>(count));
    };
    if (!told(0.0f)) {
        return std::nullopt;
    }
    const std::vector<std::uint32_t> adjacency = GenerateAdjacency(positions, indices, 0.0f);
    if (adjacency.size() != indices.size() || !told(0.3f)) {
        return std::nullopt;
    }
    const std::vector<std::uint32_t> points = PointRepresentatives(positions, 0.0f);
    if (!told(0.45f)) {
        return std::nullopt;
    }
    const std::size_t faceCount = indices.size() / 3;
    std::vector<math::Vec3> normals(faceCount);
    for (std::size_t f = 0; f < faceCount; ++f) {
        if (!toldWithin(0.45f, 0.5f, f, faceCount)) {
            return std::nullopt;
        }
        normals[f] = FaceNormal(positions[indices[f * 3]], positions[indices[f * 3 + 1]],
                                positions[indices[f * 3 + 2]]);
    }
    const float threshold = std::cos(angle);

    // Corners (3 * face + k) joined across the edges through their point.
    UnionFind groups(indices.size());
    for (std::uint32_t face = 0; face < faceCount; ++face) {
        if (!toldWithin(0.5f, 0.8f, face, faceCount)) {
            return std::nullopt;
        }
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t corner = face * 3 + static_cast<std::uint32_t>(k);
            const std::uint32_t point = points[indices[corner]];
            for (int edge : {k, (k + 2) % 3}) {
                const std::uint32_t other = adjacency[face * 3 + edge];
                if (other == kNoFace || math::Dot(normals[face], normals[other]) < threshold) {
                    continue;
                }
                for (std::uint32_t j = 0; j < 3; ++j) {
                    if (points[indices[other * 3 + j]] == point) {
                        groups.Join(corner, other * 3 + j);
                    }
                }
            }
        }
    }

    CreaseSharing out;
    out.indices.resize(indices.size());
    std::unordered_map<GroupKey, std::uint32_t, GroupHash> vertexOf;
    vertexOf.reserve(indices.size());
    for (std::uint32_t corner = 0; corner < indices.size(); ++corner) {
        if (!toldWithin(0.8f, 1.0f, corner, indices.size())) {
            return std::nullopt;
        }
        const std::uint32_t source = indices[corner];
        const GroupKey key{groups.Find(corner), texCoords.empty() ? 0 : TexKey(texCoords[source])};
        const auto [it, added] =
            vertexOf.try_emplace(key, static_cast<std::uint32_t>(out.vertexSource.size()));
        if (added) {
            out.vertexSource.push_back(source);
        }
        out.indices[corner] = it->second;
    }
    return told(1.0f) ? std::optional<CreaseSharing>(std::move(out)) : std::nullopt;
}

}  // namespace mesh
