#include "platform/mesh/optimize.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <numeric>
#include <span>

namespace mesh {

namespace {

std::vector<std::uint32_t> SortFacesByAttribute(const Mesh& mesh) {
    std::vector<std::uint32_t> order(mesh.FaceCount());
    std::iota(order.begin(), order.end(), 0);
    if (std::is_sorted(mesh.attributes.begin(), mesh.attributes.end())) {
        return order;
    }
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return mesh.attributes[a] < mesh.attributes[b];
    });
    return order;
}

// A triangle's key, the same for each rotation of its corners (which keeps its winding).
std::uint64_t TriangleKey(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    while (a > b || a > c) {
        const std::uint32_t first = a;
        a = b;
        b = c;
        c = first;
    }
    return (static_cast<std::uint64_t>(a) << 32) | (static_cast<std::uint64_t>(b) << 16) | c;
}

// The faces of a run by triangle key, through an open-addressed table of the distinct keys;
// each key leads to its faces, the last of the run first.
class FaceFinder {
  public:
    FaceFinder(const Mesh& mesh, std::span<const std::uint32_t> faces)
        : faces_(faces.begin(), faces.end()), previous_(faces.size(), kNone) {
        int bits = 4;
        while ((std::size_t{1} << bits) < 2 * faces.size()) {
            ++bits;
        }
        shift_ = 64 - bits;
        mask_ = (std::size_t{1} << bits) - 1;
        slots_.assign(mask_ + 1, Slot{});
        for (std::uint32_t i = 0; i < faces_.size(); ++i) {
            const std::uint32_t f = faces_[i];
            const std::uint64_t key =
                TriangleKey(mesh.Index(f, 0), mesh.Index(f, 1), mesh.Index(f, 2));
            Slot& slot = slots_[SlotOf(key)];
            slot.used = true;
            slot.key = key;
            previous_[i] = slot.last;
            slot.last = i;
        }
    }

    // The last face of the run with the key that is not taken yet, or kNoFace.
    std::uint32_t Take(std::uint64_t key) {
        Slot& slot = slots_[SlotOf(key)];
        if (!slot.used || slot.last == kNone) {
            return kNoFace;
        }
        const std::uint32_t i = slot.last;
        slot.last = previous_[i];
        return faces_[i];
    }

  private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;
    struct Slot {
        std::uint64_t key = 0;
        std::uint32_t last = kNone;
        bool used = false;
    };

    // The slot that holds the key, or the free one where it belongs; the table is never full.
    std::size_t SlotOf(std::uint64_t key) const {
        std::size_t at = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
        while (slots_[at].used && slots_[at].key != key) {
            at = (at + 1) & mask_;
        }
        return at;
    }

    std::vector<std::uint32_t> faces_;
    std::vector<std::uint32_t> previous_;  // the run's earlier face with the same key
    std::vector<Slot> slots_;
    int shift_ = 60;
    std::size_t mask_ = 15;
};

// Runs of equal attributes are put in cache order in jobs of at least this many faces, so that
// small runs do not each take a thread.
constexpr std::size_t kCacheBatchFaces = 8192;

// Reorders the faces of one run of equal attributes for the vertex cache; `source` and
// `optimised` are working space.
void OrderRunForCache(const Mesh& mesh, std::span<std::uint32_t> run,
                      std::vector<unsigned int>& source, std::vector<unsigned int>& optimised) {
    source.clear();
    for (const std::uint32_t face : run) {
        for (int k = 0; k < 3; ++k) {
            source.push_back(mesh.Index(face, k));
        }
    }
    optimised.resize(source.size());
    meshopt_optimizeVertexCache(optimised.data(), source.data(), source.size(), mesh.VertexCount());

    // The optimiser hands back triangles, not face numbers: find each one's face again.
    // Equal triangles are interchangeable; the last of them in the run is taken first.
    FaceFinder finder(mesh, run);
    std::vector<std::uint32_t> faces;
    faces.reserve(run.size());
    for (std::size_t t = 0; t < run.size(); ++t) {
        const std::uint32_t face =
            finder.Take(TriangleKey(optimised[t * 3], optimised[t * 3 + 1], optimised[t * 3 + 2]));
        if (face == kNoFace) {
            return;  // not the same triangles: keep the run as it was
        }
        faces.push_back(face);
    }
    std::copy(faces.begin(), faces.end(), run.begin());
}

// Reorders each run of equal attributes in `order` for the vertex cache.
void OrderRunsForCache(const Mesh& mesh, std::vector<std::uint32_t>& order,
                       const SideBySide& sideBySide) {
    // The runs, and the batches of runs that are one job each.
    std::vector<std::size_t> runStarts;
    std::vector<std::size_t> batchStarts;
    std::size_t batchFaces = kCacheBatchFaces;
    for (std::size_t start = 0; start < order.size();) {
        std::size_t end = start;
        while (end < order.size() && mesh.attributes[order[end]] == mesh.attributes[order[start]]) {
            ++end;
        }
        if (batchFaces >= kCacheBatchFaces) {
            batchStarts.push_back(runStarts.size());
            batchFaces = 0;
        }
        runStarts.push_back(start);
        batchFaces += end - start;
        start = end;
    }
    runStarts.push_back(order.size());
    batchStarts.push_back(runStarts.size() - 1);
    const auto orderBatch = [&](std::size_t b) {
        std::vector<unsigned int> source;
        std::vector<unsigned int> optimised;
        for (std::size_t r = batchStarts[b]; r < batchStarts[b + 1]; ++r) {
            OrderRunForCache(
                mesh, std::span(order).subspan(runStarts[r], runStarts[r + 1] - runStarts[r]),
                source, optimised);
        }
    };
    const std::size_t batches = batchStarts.size() - 1;
    if (sideBySide && batches > 1) {
        sideBySide(batches, orderBatch);
    } else {
        for (std::size_t b = 0; b < batches; ++b) {
            orderBatch(b);
        }
    }
}

void ReorderFaces(Mesh& mesh, const std::vector<std::uint32_t>& order,
                  std::vector<std::uint32_t>* adjacency) {
    const std::size_t faceCount = order.size();
    std::vector<std::uint16_t> indices(faceCount * 3);
    std::vector<std::uint32_t> attributes(faceCount);
    std::vector<std::uint32_t> newNumber(faceCount);
    for (std::size_t f = 0; f < faceCount; ++f) {
        newNumber[order[f]] = static_cast<std::uint32_t>(f);
        attributes[f] = mesh.attributes[order[f]];
        for (int k = 0; k < 3; ++k) {
            indices[f * 3 + k] = mesh.indices[order[f] * 3 + k];
        }
    }
    if (adjacency && !adjacency->empty()) {
        std::vector<std::uint32_t> links(faceCount * 3);
        for (std::size_t f = 0; f < faceCount; ++f) {
            for (int k = 0; k < 3; ++k) {
                const std::uint32_t old = (*adjacency)[order[f] * 3 + k];
                links[f * 3 + k] = old == kNoFace ? kNoFace : newNumber[old];
            }
        }
        *adjacency = std::move(links);
    }
    mesh.indices = std::move(indices);
    mesh.attributes = std::move(attributes);
}

// `newIndex` maps old vertices to new ones (kNoFace for dropped ones).
void ReorderVertices(Mesh& mesh, const std::vector<std::uint32_t>& newIndex, std::size_t newCount,
                     std::vector<std::uint32_t>& vertexSource) {
    const std::size_t stride = mesh.layout.Stride();
    std::vector<std::uint8_t> vertices(newCount * stride);
    vertexSource.assign(newCount, 0);
    for (std::size_t v = 0; v < newIndex.size(); ++v) {
        if (newIndex[v] != kNoFace) {
            std::copy_n(mesh.Vertex(v), stride, vertices.data() + newIndex[v] * stride);
            vertexSource[newIndex[v]] = static_cast<std::uint32_t>(v);
        }
    }
    for (auto& index : mesh.indices) {
        index = static_cast<std::uint16_t>(newIndex[index]);
    }
    mesh.vertices = std::move(vertices);
}

}  // namespace

bool Optimize(Mesh& mesh, std::uint32_t flags, std::vector<std::uint32_t>* adjacency,
              OptimizeRemap* remap, const SideBySide& sideBySide) {
    if (!IsValid(mesh) ||
        (adjacency && !adjacency->empty() && adjacency->size() != mesh.FaceCount() * 3)) {
        return false;
    }
    if (adjacency) {
        for (std::uint32_t neighbour : *adjacency) {
            if (neighbour != kNoFace && neighbour >= mesh.FaceCount()) {
                return false;
            }
        }
    }
    const bool cacheOrder = (flags & kOptimizeVertexCache) != 0;
    const bool sort = cacheOrder || (flags & kOptimizeAttributeSort) != 0;
    const bool compact = cacheOrder || (flags & kOptimizeCompact) != 0;

    std::vector<std::uint32_t> order(mesh.FaceCount());
    std::iota(order.begin(), order.end(), 0);
    if (sort) {
        order = SortFacesByAttribute(mesh);
    }
    if (cacheOrder) {
        OrderRunsForCache(mesh, order, sideBySide);
    }
    ReorderFaces(mesh, order, adjacency);

    const std::size_t vertexCount = mesh.VertexCount();
    std::vector<std::uint32_t> vertexSource(vertexCount);
    std::iota(vertexSource.begin(), vertexSource.end(), 0);
    if (cacheOrder) {
        std::vector<unsigned int> indices(mesh.indices.begin(), mesh.indices.end());
        std::vector<unsigned int> newIndex(vertexCount);
        const std::size_t used = meshopt_optimizeVertexFetchRemap(newIndex.data(), indices.data(),
                                                                  indices.size(), vertexCount);
        ReorderVertices(mesh, std::vector<std::uint32_t>(newIndex.begin(), newIndex.end()), used,
                        vertexSource);
    } else if (compact) {
        std::vector<std::uint32_t> newIndex(vertexCount, kNoFace);
        for (std::uint16_t index : mesh.indices) {
            newIndex[index] = 0;
        }
        std::uint32_t next = 0;
        for (auto& entry : newIndex) {
            if (entry != kNoFace) {
                entry = next++;
            }
        }
        ReorderVertices(mesh, newIndex, next, vertexSource);
    }
    ComputeAttributeTable(mesh);
    if (remap) {
        remap->faceSource = std::move(order);
        remap->vertexSource = std::move(vertexSource);
    }
    return true;
}

}  // namespace mesh
