#include "engine/geometry/chunk_split.h"

#include <algorithm>
#include <limits>

#include "engine/loaders/loaded_part.h"
#include "engine/resources/material.h"

namespace {

constexpr std::uint32_t kUnassigned = 0xFFFFFFFF;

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

// Appends a copy of old vertex `from` to the new list and returns its index.
std::uint32_t CopyVertex(const GeometryArrays& geometry, std::uint32_t from,
                         GeometryArrays& renumbered) {
    if (geometry.FromPositions()) {
        renumbered.positions.push_back(geometry.positions[from]);
        return static_cast<std::uint32_t>(renumbered.positions.size() - 1);
    }
    renumbered.vertices.push_back(geometry.vertices[from]);
    return static_cast<std::uint32_t>(renumbered.vertices.size() - 1);
}

void ReleaseMaterial(Material_* material) {
    if (material != nullptr) {
        LoadedPart_::Release(material);
    }
}

// Gives the lower corner of each pair that lies `vertexLimit` or more apart a fresh copy.
void SeparateFarCorners(const GeometryArrays& geometry, const std::uint32_t (&olds)[3],
                        std::uint32_t (&corners)[3], std::uint32_t vertexLimit,
                        std::vector<std::uint32_t>& remap, GeometryArrays& renumbered) {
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
            corners[low] = CopyVertex(geometry, olds[low], renumbered);
            remap[olds[low]] = corners[low];
        }
    }
}

}  // namespace

void RenumberPartVertices(GeometryArrays& geometry, std::uint32_t vertexLimit) {
    std::vector<std::uint32_t> remap(geometry.VertexCount(), kUnassigned);
    GeometryArrays renumbered;
    std::vector<std::uint32_t> indices(geometry.indices.size(), 0);
    if (geometry.FromPositions()) {
        renumbered.positions.reserve(geometry.positions.size());
    } else {
        renumbered.vertices.reserve(geometry.vertices.size());
    }
    auto newCount = [&] {
        return static_cast<std::uint32_t>(geometry.FromPositions() ? renumbered.positions.size()
                                                                   : renumbered.vertices.size());
    };
    for (const PartRecord& part : geometry.parts) {
        const std::uint32_t floor = newCount();
        const std::size_t end = std::size_t{part.firstFace} + part.faceCount;
        for (std::size_t face = part.firstFace; face < end; ++face) {
            std::uint32_t olds[3];
            std::uint32_t corners[3];
            for (int k = 0; k < 3; ++k) {
                const std::uint32_t old = geometry.indices[face * 3 + static_cast<std::size_t>(k)];
                if (remap[old] == kUnassigned || remap[old] < floor) {
                    remap[old] = CopyVertex(geometry, old, renumbered);
                }
                olds[k] = old;
                corners[k] = remap[old];
            }
            // Corners too far apart for one chunk: the lower one moves up by a fresh copy.
            const std::uint32_t lowest = std::min({corners[0], corners[1], corners[2]});
            const std::uint32_t highest = std::max({corners[0], corners[1], corners[2]});
            if (highest - lowest >= vertexLimit) {
                SeparateFarCorners(geometry, olds, corners, vertexLimit, remap, renumbered);
            }
            for (int k = 0; k < 3; ++k) {
                indices[face * 3 + static_cast<std::size_t>(k)] = corners[k];
            }
        }
    }
    if (geometry.FromPositions()) {
        geometry.positions = std::move(renumbered.positions);
    } else {
        geometry.vertices = std::move(renumbered.vertices);
    }
    geometry.indices = std::move(indices);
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
    const bool anyOversized = std::any_of(geometry.parts.begin(), geometry.parts.end(), oversized);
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
    for (std::size_t p = 0; p < parts.size(); ++p) {
        for (std::uint32_t f = 0; f < parts[p].faceCount; ++f) {
            const Span face = FaceSpan(geometry.indices, std::size_t{parts[p].firstFace} + f);
            ranges[p].Add(face.low);
            ranges[p].Add(face.high);
        }
    }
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
    // form one run whatever order the caller's parts had.
    std::vector<std::uint32_t> ordered;
    ordered.reserve(geometry.indices.size());
    std::uint32_t running = 0;
    for (std::size_t c = 0; c < chunks.size(); ++c) {
        ChunkDescriptor& d = chunks[c];
        const std::uint32_t chunkStart = static_cast<std::uint32_t>(ordered.size() / 3);
        for (std::size_t p = 0; p < parts.size(); ++p) {
            if (parts[p].chunkIndex != c) {
                continue;
            }
            const auto begin = geometry.indices.begin() +
                               static_cast<std::ptrdiff_t>(std::size_t{parts[p].firstFace} * 3);
            const std::uint32_t start = static_cast<std::uint32_t>(ordered.size() / 3);
            ordered.insert(
                ordered.end(), begin,
                begin + static_cast<std::ptrdiff_t>(std::size_t{parts[p].faceCount} * 3));
            parts[p].firstFace = start - chunkStart;
            parts[p].runningFace = running;
            running += parts[p].faceCount;
        }
        const std::uint32_t chunkEnd = static_cast<std::uint32_t>(ordered.size() / 3);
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
    geometry.indices = std::move(ordered);
    return true;
}
