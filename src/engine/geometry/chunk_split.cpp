#include "engine/geometry/chunk_split.h"

#include <algorithm>
#include <limits>

#include "engine/geometry/parallel_jobs.h"
#include "engine/loaders/loaded_part.h"
#include "engine/resources/material.h"

namespace {

constexpr std::uint32_t kUnassigned = 0xFFFFFFFF;

// A part whose old vertex numbers span more than this is renumbered after the others, through
// one map of all vertices, so that the parts renumbered side by side each hold a small map.
constexpr std::uint64_t kLocalRemapLimit = std::uint64_t{1} << 20;

// Parts are worked on side by side in batches of at least this many faces.
constexpr std::size_t kFaceBatch = std::size_t{1} << 16;

void RunPartJobs(const std::vector<PartRecord>& parts,
                 const std::function<void(std::size_t)>& job) {
    RunJobsInBatches(
        parts.size(), [&](std::size_t p) { return std::size_t{parts[p].faceCount} + 1; },
        kFaceBatch, job);
}

// What renumbering one part gives: the old vertex of each of its new ones, in order.
struct PartRenumbering {
    std::uint32_t low = 0;   // the lowest old vertex number its faces name
    std::uint64_t span = 0;  // how many old numbers lie from there to the highest
    std::vector<std::uint32_t> sources;
    std::vector<std::uint32_t>* remap = nullptr;  // while it is renumbered
    bool copied = false;                          // some old vertex has two new ones

    // A fresh new vertex, copied from `old`; later corners naming `old` take it.
    std::uint32_t Copy(std::uint32_t old) {
        const auto made = static_cast<std::uint32_t>(sources.size());
        copied = true;
        sources.push_back(old);
        (*remap)[old - low] = made;
        return made;
    }
};

struct Span {
    std::uint32_t low = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t high = 0;

    void Add(std::uint32_t index) {
        low = std::min(low, index);
        high = std::max(high, index);
    }
    bool Empty() const { return low > high; }
    std::uint64_t Width() const { return Empty() ? 0 : std::uint64_t{high} - low + 1; }
};

Span FaceSpan(const std::vector<std::uint32_t>& indices, std::size_t face) {
    Span span;
    for (int corner = 0; corner < 3; ++corner) {
        span.Add(indices[face * 3 + static_cast<std::size_t>(corner)]);
    }
    return span;
}

void ReleaseMaterial(Material_* material) {
    if (material != nullptr) {
        LoadedPart_::Release(material);
    }
}

// Gives the lower corner of each pair that lies `vertexLimit` or more apart a fresh copy.
void SeparateFarCorners(const std::uint32_t (&olds)[3], std::uint32_t (&corners)[3],
                        std::uint32_t vertexLimit, PartRenumbering& part) {
    static constexpr int kPairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (const auto& pair : kPairs) {
        int low = -1;
        if (corners[pair[1]] > corners[pair[0]] &&
            corners[pair[1]] - corners[pair[0]] >= vertexLimit) {
            low = pair[0];
        } else if (corners[pair[0]] > corners[pair[1]] &&
                   corners[pair[0]] - corners[pair[1]] >= vertexLimit) {
            low = pair[1];
        }
        if (low >= 0) {
            corners[low] = part.Copy(olds[low]);
        }
    }
}

// Numbers one part's vertices from 0 in the order its corners first name them, writing the new
// numbers of its corners over the old ones in `indices` (a face's old numbers are all read
// before its new ones are written). `remap` covers the old numbers from `part.low` on and holds
// kUnassigned for each; the entries this part set are taken back before it returns.
void RenumberPart(const PartRecord& record, std::uint32_t vertexLimit,
                  std::vector<std::uint32_t>& remap, std::vector<std::uint32_t>& indices,
                  PartRenumbering& part) {
    part.remap = &remap;
    const std::size_t end = std::size_t{record.firstFace} + record.faceCount;
    for (std::size_t face = record.firstFace; face < end; ++face) {
        std::uint32_t olds[3];
        std::uint32_t corners[3];
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t old = indices[face * 3 + static_cast<std::size_t>(k)];
            std::uint32_t& slot = remap[old - part.low];
            if (slot == kUnassigned) {
                slot = static_cast<std::uint32_t>(part.sources.size());
                part.sources.push_back(old);
            }
            olds[k] = old;
            corners[k] = slot;
        }
        // Corners too far apart for one chunk: the lower one moves up by a fresh copy.
        const std::uint32_t lowest = std::min({corners[0], corners[1], corners[2]});
        const std::uint32_t highest = std::max({corners[0], corners[1], corners[2]});
        if (highest - lowest >= vertexLimit) {
            SeparateFarCorners(olds, corners, vertexLimit, part);
        }
        for (int k = 0; k < 3; ++k) {
            indices[face * 3 + static_cast<std::size_t>(k)] = corners[k];
        }
    }
    for (std::uint32_t old : part.sources) {
        remap[old - part.low] = kUnassigned;
    }
    part.remap = nullptr;
}

// Whether every part's new vertices are its old ones in another order, the parts' runs of old
// numbers already laid end to end in part order: then each part's vertices can be put in their
// new order where they lie, each part on its own.
bool RenumbersInPlace(const std::vector<PartRenumbering>& renumbered,
                      const std::vector<std::uint32_t>& floors, std::size_t vertexCount,
                      std::size_t total, bool anyWide) {
    if (anyWide || total != vertexCount) {
        return false;
    }
    for (std::size_t p = 0; p < renumbered.size(); ++p) {
        const PartRenumbering& part = renumbered[p];
        // Its sources are then each of its span's old numbers once.
        if (part.copied || part.sources.size() != part.span ||
            (!part.sources.empty() && part.low != floors[p])) {
            return false;
        }
    }
    return true;
}

// Puts one part's vertices, which lie from `part.low` on, in their new order where they lie.
template <typename Vertex>
void ReorderInPlace(std::vector<Vertex>& list, const PartRenumbering& part) {
    const auto first = list.begin() + static_cast<std::ptrdiff_t>(part.low);
    const std::vector<Vertex> old(first, first + static_cast<std::ptrdiff_t>(part.span));
    for (std::size_t v = 0; v < part.sources.size(); ++v) {
        list[part.low + v] = old[part.sources[v] - part.low];
    }
}

}  // namespace

void RenumberPartVertices(GeometryArrays& geometry, std::uint32_t vertexLimit) {
    // Each part is renumbered on its own, from 0, side by side; the parts' runs are then laid
    // one after the other in part order and copied into place, side by side again. A part's
    // numbering depends on its own faces only, so this is the order a single pass would give.
    // The parts' faces do not overlap, so each part's corners are renumbered in place.
    const std::vector<PartRecord>& parts = geometry.parts;
    std::vector<PartRenumbering> renumbered(parts.size());
    std::vector<std::uint32_t>& indices = geometry.indices;
    RunPartJobs(parts, [&](std::size_t p) {
        Span span;
        const std::size_t first = std::size_t{parts[p].firstFace} * 3;
        const std::size_t end = first + std::size_t{parts[p].faceCount} * 3;
        for (std::size_t i = first; i < end; ++i) {
            span.Add(geometry.indices[i]);
        }
        renumbered[p].low = span.Empty() ? 0 : span.low;
        renumbered[p].span = span.Width();
        if (renumbered[p].span <= kLocalRemapLimit) {
            std::vector<std::uint32_t> remap(renumbered[p].span, kUnassigned);
            RenumberPart(parts[p], vertexLimit, remap, indices, renumbered[p]);
        }
    });
    std::vector<std::uint32_t> wideRemap;
    bool anyWide = false;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        if (renumbered[p].span > kLocalRemapLimit) {
            anyWide = true;
            if (wideRemap.empty()) {
                wideRemap.assign(geometry.VertexCount(), kUnassigned);
            }
            renumbered[p].low = 0;
            RenumberPart(parts[p], vertexLimit, wideRemap, indices, renumbered[p]);
        }
    }
    std::vector<std::uint32_t> floors(parts.size(), 0);
    std::uint32_t total = 0;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        floors[p] = total;
        total += static_cast<std::uint32_t>(renumbered[p].sources.size());
    }
    const bool fromPositions = geometry.FromPositions();
    const auto offsetIndices = [&](std::size_t p) {
        const std::size_t first = std::size_t{parts[p].firstFace} * 3;
        const std::size_t end = first + std::size_t{parts[p].faceCount} * 3;
        for (std::size_t i = first; i < end; ++i) {
            indices[i] += floors[p];
        }
    };
    // A reader's parts mostly name each of their own vertices, the parts one after the other:
    // their vertices are then put in order where they lie, without a new list.
    if (RenumbersInPlace(renumbered, floors, geometry.VertexCount(), total, anyWide)) {
        RunPartJobs(parts, [&](std::size_t p) {
            if (fromPositions) {
                ReorderInPlace(geometry.positions, renumbered[p]);
            } else {
                ReorderInPlace(geometry.vertices, renumbered[p]);
            }
            offsetIndices(p);
            std::vector<std::uint32_t>().swap(renumbered[p].sources);
        });
        return;
    }
    std::vector<PositionRecord> positions;
    std::vector<ModelVertex> vertices;
    if (fromPositions) {
        ResizeFaultedIn(positions, total);
    } else {
        ResizeFaultedIn(vertices, total);
    }
    RunPartJobs(parts, [&](std::size_t p) {
        const std::vector<std::uint32_t>& sources = renumbered[p].sources;
        for (std::size_t v = 0; v < sources.size(); ++v) {
            if (fromPositions) {
                positions[floors[p] + v] = geometry.positions[sources[v]];
            } else {
                vertices[floors[p] + v] = geometry.vertices[sources[v]];
            }
        }
        offsetIndices(p);
        std::vector<std::uint32_t>().swap(renumbered[p].sources);
    });
    if (fromPositions) {
        geometry.positions = std::move(positions);
    } else {
        geometry.vertices = std::move(vertices);
    }
}

bool SplitOversizedParts(GeometryArrays& geometry, std::uint32_t vertexLimit,
                         std::uint32_t faceLimit) {
    const auto& indices = geometry.indices;
    auto oversized = [&](const PartRecord& part) {
        if (part.faceCount > faceLimit) {
            return true;
        }
        Span span;
        for (std::uint32_t f = 0; f < part.faceCount; ++f) {
            const Span face = FaceSpan(indices, std::size_t{part.firstFace} + f);
            span.Add(face.low);
            span.Add(face.high);
            if (span.Width() > vertexLimit) {
                return true;
            }
        }
        return false;
    };
    // Each part is looked at on its own, side by side.
    std::vector<std::uint8_t> oversizedParts(geometry.parts.size(), 0);
    RunPartJobs(geometry.parts,
                [&](std::size_t p) { oversizedParts[p] = oversized(geometry.parts[p]) ? 1 : 0; });
    const bool anyOversized =
        std::find(oversizedParts.begin(), oversizedParts.end(), 1) != oversizedParts.end();
    const bool anyEmpty = std::any_of(
        geometry.parts.begin(), geometry.parts.end(),
        [](const PartRecord& part) { return part.faceCount == 0 && part.lineCount == 0; });
    if (!anyOversized && !anyEmpty) {
        return true;
    }
    for (const PartRecord& part : geometry.parts) {
        for (std::uint32_t f = 0; f < part.faceCount; ++f) {
            if (FaceSpan(indices, std::size_t{part.firstFace} + f).Width() > vertexLimit) {
                return false;
            }
        }
    }
    std::vector<PartRecord> pieces;
    for (const PartRecord& part : geometry.parts) {
        if (part.faceCount == 0) {
            if (part.lineCount == 0) {
                ReleaseMaterial(part.material);
            } else {
                pieces.push_back(part);  // lines only
            }
            continue;
        }
        PartRecord piece = part;
        std::uint32_t taken = 0;
        Span span;
        for (std::uint32_t f = 0; f < part.faceCount; ++f) {
            const std::uint32_t face = part.firstFace + f;
            Span widened = span;
            const Span own = FaceSpan(indices, face);
            widened.Add(own.low);
            widened.Add(own.high);
            if (taken > 0 && (widened.Width() > vertexLimit || taken >= faceLimit)) {
                piece.faceCount = taken;
                pieces.push_back(piece);
                piece = part;
                piece.firstFace = face;
                piece.faceCount = part.faceCount - f;
                piece.lineCount = 0;  // lines stay with the first piece
                if (piece.material != nullptr) {
                    piece.material->AddRef();
                }
                taken = 0;
                widened = own;
            }
            span = widened;
            ++taken;
        }
        piece.faceCount = taken;
        pieces.push_back(piece);
    }
    geometry.parts = std::move(pieces);
    return true;
}

bool AssignChunks(GeometryArrays& geometry, std::uint32_t vertexLimit, std::uint32_t faceLimit,
                  std::vector<ChunkDescriptor>& chunks) {
    RenumberPartVertices(geometry, vertexLimit);
    if (!SplitOversizedParts(geometry, vertexLimit, faceLimit)) {
        return false;
    }
    auto& parts = geometry.parts;
    std::vector<Span> ranges(parts.size());
    RunPartJobs(parts, [&](std::size_t p) {
        const std::size_t first = std::size_t{parts[p].firstFace} * 3;
        const std::size_t end = first + std::size_t{parts[p].faceCount} * 3;
        for (std::size_t i = first; i < end; ++i) {
            ranges[p].Add(geometry.indices[i]);
        }
    });
    // Greedy packing in part order, with the fixed limits of 16-bit chunks.
    std::uint32_t chunk = 0;
    std::uint64_t total = 0;
    Span span;
    bool first = true;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        if (parts[p].faceCount > 0) {
            Span widened = span;
            widened.Add(ranges[p].low);
            widened.Add(ranges[p].high);
            if (first) {
                first = false;
                total = parts[p].faceCount;
                span = ranges[p];
            } else if (total + parts[p].faceCount > kChunkLimit ||
                       widened.Width() >= kChunkLimit + 1) {
                ++chunk;
                total = parts[p].faceCount;
                span = ranges[p];
            } else {
                total += parts[p].faceCount;
                span = widened;
            }
        }
        parts[p].chunkIndex = chunk;
    }
    chunks.assign(std::size_t{chunk} + 1, ChunkDescriptor{});
    for (std::size_t p = 0; p < parts.size(); ++p) {
        ChunkDescriptor& d = chunks[parts[p].chunkIndex];
        d.firstPart = std::min(d.firstPart, static_cast<std::uint32_t>(p));
        d.lastPart = std::max(d.lastPart, static_cast<std::uint32_t>(p));
        if (parts[p].faceCount > 0) {
            d.firstVertex = std::min(d.firstVertex, ranges[p].low);
            d.lastVertex = std::max(d.lastVertex, ranges[p].high);
        }
    }
    // The faces are laid out chunk by chunk, each chunk's parts in order, so every chunk's faces
    // form one run whatever order the caller's parts had. Parts that already lie so, as those
    // of a reader mostly do, keep the index list as it is.
    std::vector<std::uint32_t> sourceFaces(parts.size());
    std::vector<std::uint32_t> placedFaces(parts.size());
    bool inPlace = true;
    std::uint32_t running = 0;
    for (std::size_t c = 0; c < chunks.size(); ++c) {
        ChunkDescriptor& d = chunks[c];
        const std::uint32_t chunkStart = running;
        for (std::size_t p = 0; p < parts.size(); ++p) {
            if (parts[p].chunkIndex != c) {
                continue;
            }
            sourceFaces[p] = parts[p].firstFace;
            placedFaces[p] = running;
            inPlace = inPlace && (parts[p].faceCount == 0 || parts[p].firstFace == running);
            parts[p].firstFace = running - chunkStart;
            parts[p].runningFace = running;
            running += parts[p].faceCount;
        }
        const std::uint32_t chunkEnd = running;
        if (chunkEnd > chunkStart) {
            d.firstFace = chunkStart;
            d.lastFace = chunkEnd - 1;
        } else {
            d.firstFace = chunkStart;
            d.lastFace = chunkStart - 1;  // no faces: FaceCount() is 0
        }
        if (d.firstVertex > d.lastVertex) {
            d.firstVertex = 0;
            d.lastVertex = 0xFFFFFFFF;  // no vertices: VertexCount() is 0
        }
    }
    if (inPlace && std::size_t{running} * 3 == geometry.indices.size()) {
        return true;
    }
    std::vector<std::uint32_t> ordered(std::size_t{running} * 3);
    RunPartJobs(parts, [&](std::size_t p) {
        if (parts[p].faceCount == 0) {
            return;
        }
        const auto from =
            geometry.indices.begin() + static_cast<std::ptrdiff_t>(std::size_t{sourceFaces[p]} * 3);
        std::copy(from, from + static_cast<std::ptrdiff_t>(std::size_t{parts[p].faceCount} * 3),
                  ordered.begin() + static_cast<std::ptrdiff_t>(std::size_t{placedFaces[p]} * 3));
    });
    geometry.indices = std::move(ordered);
    return true;
}
