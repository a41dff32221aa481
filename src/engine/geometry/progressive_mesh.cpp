#include "engine/geometry/progressive_mesh.h"

#include "engine/geometry/model.h"

namespace {

constexpr std::uint32_t kNone = PmFace::kNone;

// Wedge flags of a split record.
enum SplitFlag : std::uint32_t {
    kNewNeighbour = 0x1,
    kNewTarget = 0x2,
    kNewSource = 0x4,
    kNeighbourFromFan = 0x8,
    kNewRightNeighbour = 0x10,
    kNewRightSource = 0x20,
    kRightSide = 0x40,
    kNewRightTarget = 0x80,
    kRightNeighbourFromFan = 0x100,
};

std::uint32_t Next(std::uint32_t corner) {
    return (corner + 1) % 3;
}
std::uint32_t Previous(std::uint32_t corner) {
    return (corner + 2) % 3;
}

// Whether every index of the base mesh names something that exists: the splits walk the faces
// and wedges by these indices.
bool BaseIsConsistent(const ProgressiveMesh::Base& base) {
    for (const PmWedge& wedge : base.wedges) {
        if (wedge.position >= base.positions.size()) {
            return false;
        }
    }
    for (const PmFace& face : base.faces) {
        for (std::uint32_t k = 0; k < 3; ++k) {
            if (face.wedge[k] >= base.wedges.size() ||
                (face.neighbour[k] != kNone && face.neighbour[k] >= base.faces.size())) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

ProgressiveMesh::ProgressiveMesh(Model_* owner, Base base, std::vector<VertexSplit> splits,
                                 std::uint32_t wedgeCapacity, std::uint32_t faceCapacity)
    : owner_(owner),
      base_(std::move(base)),
      splits_(std::move(splits)),
      wedgeCapacity_(
          std::max<std::uint32_t>(wedgeCapacity, static_cast<std::uint32_t>(base_.wedges.size()))),
      faceCapacity_(
          std::max<std::uint32_t>(faceCapacity, static_cast<std::uint32_t>(base_.faces.size()))),
      wedges_(base_.wedges),
      faces_(base_.faces),
      positions_(base_.positions),
      target_(static_cast<std::uint32_t>(base_.positions.size())) {
    // A base that names missing faces, wedges or positions is never refined.
    if (!BaseIsConsistent(base_)) {
        splits_.clear();
    }
}

bool ProgressiveMesh::WalkFanCcw(std::uint32_t& face, std::uint32_t& corner, std::uint32_t pivotA,
                                 std::uint32_t pivotB, bool& ok) const {
    const std::uint32_t g = faces_[face].neighbour[Previous(corner)];
    if (g == kNone || g >= faces_.size()) {
        return false;
    }
    for (std::uint32_t pivot : {pivotA, pivotB}) {
        for (std::uint32_t k = 0; k < 3; ++k) {
            if (faces_[g].neighbour[k] == face && wedges_[faces_[g].wedge[k]].position == pivot) {
                face = g;
                corner = k;
                return true;
            }
        }
    }
    ok = false;
    return false;
}

bool ProgressiveMesh::WalkFanCw(std::uint32_t& face, std::uint32_t& corner, std::uint32_t pivotA,
                                std::uint32_t pivotB, bool& ok) const {
    const std::uint32_t g = faces_[face].neighbour[corner];
    if (g == kNone || g >= faces_.size()) {
        return false;
    }
    for (std::uint32_t pivot : {pivotA, pivotB}) {
        for (std::uint32_t k = 0; k < 3; ++k) {
            if (faces_[g].neighbour[k] == face &&
                wedges_[faces_[g].wedge[Next(k)]].position == pivot) {
                face = g;
                corner = Next(k);
                return true;
            }
        }
    }
    ok = false;
    return false;
}

bool ProgressiveMesh::ApplySplit(const VertexSplit& split) {
    const std::uint32_t flags = split.Flags();
    const auto has = [flags](std::uint32_t bits) { return (flags & bits) == bits; };
    const std::int32_t fan = split.fanCount;
    std::size_t block = 0;
    bool ok = true;
    auto newWedge = [&]() -> std::uint32_t {
        if (wedges_.size() >= wedgeCapacity_) {
            ok = false;
            return 0;
        }
        wedges_.push_back({});
        return static_cast<std::uint32_t>(wedges_.size() - 1);
    };
    auto nextBlock = [&]() -> std::array<float, 5> {
        if (block >= split.wedgeDeltas.size()) {
            ok = false;
            return {};
        }
        return split.wedgeDeltas[block++];
    };
    auto wedgeFromBlock = [&]() -> std::uint32_t {
        const std::uint32_t w = newWedge();
        const auto values = nextBlock();
        if (ok) {
            wedges_[w].normal = {values[0], values[1], values[2]};
            wedges_[w].uv = {values[3], values[4]};
        }
        return w;
    };

    // 1. The face, its corner and the wedges around it.
    const std::uint32_t f = split.face;
    const std::uint32_t c = split.Corner();
    if (f >= faces_.size() || c > 2) {
        return false;
    }
    const std::uint32_t c2 = fan >= 0 ? Next(c) : Previous(c);
    const std::uint32_t ws = faces_[f].wedge[c];
    const std::uint32_t s = wedges_[ws].position;
    const std::uint32_t t = static_cast<std::uint32_t>(positions_.size());
    const std::uint32_t wl = faces_[f].wedge[c2];
    const std::uint32_t leftPosition = wedges_[wl].position;

    // 2. One step clockwise.
    std::uint32_t b = 0;
    std::uint32_t bFace = kNone;
    std::uint32_t wq = ws;
    if (fan >= 0) {
        std::uint32_t face = f, corner = c;
        if (WalkFanCw(face, corner, s, s, ok)) {
            bFace = face;
            b = corner;
            wq = faces_[bFace].wedge[b];
        } else if (!ok) {
            return false;
        }
    }
    // 3. The fan counter-clockwise to the second cut edge.
    std::uint32_t pFace = f, p = c, gFace = f, g = c;
    std::uint32_t wv = ws, wg = wq;
    if (fan > 0) {
        for (std::int32_t step = 0; step < fan; ++step) {
            pFace = gFace;
            p = g;
            if (!WalkFanCcw(gFace, g, s, s, ok)) {
                return false;
            }
        }
        wv = faces_[pFace].wedge[p];
        wg = faces_[gFace].wedge[g];
    }
    // 4. Left source wedge and the split delta.
    std::uint32_t wsl = ws;
    if (has(kRightSide | kNewSource) || has(kNewRightSource | kNewSource)) {
        wsl = wedgeFromBlock();
    } else if ((flags & kNewSource) != 0 && fan <= 0) {
        return false;
    }
    const auto d = nextBlock();
    if (!ok) {
        return false;
    }
    // 5. Left target wedge.
    std::uint32_t wtl = kNone;
    if (has(kRightSide | kNewTarget) || has(kNewRightTarget | kNewTarget)) {
        wtl = newWedge();
    } else if ((flags & kNewTarget) == 0) {
        wtl = fan >= 0 && (wq == ws || wq == wv) ? newWedge() : wq;
    } else if (fan <= 0) {
        return false;  // settled with the right side only
    }
    // 6. Left neighbour wedge.
    std::uint32_t wn = wl;
    if (has(kNeighbourFromFan | kNewNeighbour)) {
        wn = wedgeFromBlock();
    } else if ((flags & kNeighbourFromFan) != 0 && fan >= 0 && bFace != kNone) {
        wn = faces_[bFace].wedge[Previous(b)];
    }
    if (!ok) {
        return false;
    }
    auto addValues = [&](std::uint32_t to, std::uint32_t from, const std::array<float, 5>& delta,
                         float sign) {
        wedges_[to].normal = wedges_[from].normal + math::Vec3{delta[0], delta[1], delta[2]} * sign;
        wedges_[to].uv = wedges_[from].uv + math::Vec2{delta[3], delta[4]} * sign;
    };
    // Moves the corners of the fan from the old position to the new one.
    auto moveCorner = [&](std::uint32_t face, std::uint32_t corner, std::uint32_t from,
                          std::uint32_t to) {
        std::uint32_t& w = faces_[face].wedge[corner];
        if (w == from) {
            w = to;
        } else {
            wedges_[w].position = t;
        }
    };

    if (fan <= 0) {
        // 7. One new face.
        if (faces_.size() >= faceCapacity_) {
            return false;
        }
        addValues(wtl, wsl, d, 1);
        addValues(wsl, wsl, d, -1);
        wedges_[wsl].position = s;
        wedges_[wtl].position = t;
        wedges_[wn].position = leftPosition;
        PmFace added;
        added.wedge = {wsl, wtl, wn};
        added.attribute = (split.code & VertexSplit::kFirstTakesStartAttribute) != 0
                              ? faces_[f].attribute
                              : split.firstAttribute;
        const std::uint32_t n = static_cast<std::uint32_t>(faces_.size());
        std::uint32_t walkFace = 0, walkCorner = 0;
        if (fan == 0) {
            added.neighbour = {kNone, faces_[f].neighbour[c], f};
            faces_.push_back(added);
            if (bFace != kNone) {
                faces_[bFace].neighbour[Previous(b)] = n;
            }
            const std::uint32_t across = faces_[n].neighbour[1];
            if (across != kNone) {
                for (std::uint32_t k = 0; k < 3; ++k) {
                    if (faces_[across].neighbour[k] == f) {
                        faces_[across].neighbour[k] = n;
                    }
                }
            }
            faces_[f].neighbour[c] = n;
            walkFace = n;
            walkCorner = 1;
            // The new face's own corner already holds the target wedge.
            if (!WalkFanCw(walkFace, walkCorner, t, s, ok)) {
                walkFace = kNone;
            }
        } else {
            added.neighbour = {kNone, f, kNone};
            faces_.push_back(added);
            faces_[f].neighbour[Previous(c)] = n;
            walkFace = f;
            walkCorner = c;
        }
        for (std::size_t guard = 0; walkFace != kNone && guard < faces_.size(); ++guard) {
            moveCorner(walkFace, walkCorner, wsl, wtl);
            if (!WalkFanCw(walkFace, walkCorner, s, t, ok)) {
                break;
            }
            if (walkFace == n) {
                break;
            }
        }
        if (!ok) {
            return false;
        }
    } else {
        // 8. Two new faces.
        if (faces_.size() + 2 > faceCapacity_ || bFace == kNone) {
            return false;
        }
        const std::uint32_t wr0 = faces_[gFace].wedge[Next(g)];
        const std::uint32_t rightPosition = wedges_[wr0].position;
        std::uint32_t wsr = wsl;
        if (has(kRightSide | kNewRightSource)) {
            wsr = wedgeFromBlock();
        } else if ((flags & kRightSide) == 0) {
            if ((flags & kNewSource) != 0 && (flags & kNewRightSource) == 0) {
                wsl = wsr = wv;
            }
        } else {
            wsr = wv;
        }
        const auto dr = (flags & kRightSide) != 0 ? nextBlock() : d;
        std::uint32_t wtr = wtl;
        if (has(kNewRightTarget | kRightSide)) {
            wtr = newWedge();
        } else if ((flags & kRightSide) == 0) {
            wtr = wtl;
            if ((flags & kNewRightTarget) == 0 && (flags & kNewTarget) != 0) {
                wtl = wtr = (wg == wv || wg == ws) ? newWedge() : wg;
            }
        } else {
            wtr = (wg == wv || wg == ws) ? newWedge() : wg;
        }
        std::uint32_t wr = wr0;
        if (has(kRightNeighbourFromFan | kNewRightNeighbour)) {
            wr = wedgeFromBlock();
        } else if ((flags & kRightNeighbourFromFan) != 0) {
            wr = faces_[pFace].wedge[Previous(p)];
        }
        if (!ok || wtl == kNone) {
            return false;
        }
        addValues(wtl, wsl, d, 1);
        addValues(wsl, wsl, d, -1);
        if (wsr != wsl) {
            if (wtr == wtl) {
                return false;
            }
            addValues(wtr, wsr, dr, 1);
            addValues(wsr, wsr, dr, -1);
        }
        wedges_[wsl].position = s;
        wedges_[wsr].position = s;
        wedges_[wtl].position = t;
        wedges_[wtr].position = t;
        wedges_[wn].position = leftPosition;
        wedges_[wr].position = rightPosition;
        const std::uint32_t fa = static_cast<std::uint32_t>(faces_.size());
        const std::uint32_t fb = fa + 1;
        PmFace faceA;
        faceA.wedge = {wtr, wsr, wr};
        faceA.neighbour = {fb, pFace, gFace};
        faceA.attribute = (split.code & VertexSplit::kSecondTakesFanAttribute) != 0
                              ? faces_[gFace].attribute
                              : split.secondAttribute;
        PmFace faceB;
        faceB.wedge = {wsl, wtl, wn};
        faceB.neighbour = {fa, bFace, f};
        faceB.attribute = (split.code & VertexSplit::kFirstTakesStartAttribute) != 0
                              ? faces_[f].attribute
                              : split.firstAttribute;
        faces_.push_back(faceA);
        faces_.push_back(faceB);
        faces_[f].neighbour[c] = fb;
        faces_[gFace].neighbour[g] = fa;
        faces_[bFace].neighbour[Previous(b)] = fb;
        faces_[pFace].neighbour[Previous(p)] = fa;
        std::uint32_t walkFace = gFace, walkCorner = g;
        for (std::size_t guard = 0; guard <= faces_.size(); ++guard) {
            std::uint32_t& w = faces_[walkFace].wedge[walkCorner];
            if (w == wsl) {
                w = wtl;
            } else if (w == wsr) {
                w = wtr;
            } else {
                wedges_[w].position = t;
            }
            if (!WalkFanCcw(walkFace, walkCorner, s, t, ok)) {
                return false;
            }
            if (walkFace == fb) {
                break;
            }
        }
    }
    // 9. The two positions.
    positions_.push_back(positions_[s] + split.delta);
    positions_[s] -= split.delta;
    ++applied_;
    return true;
}

void ProgressiveMesh::Refine(std::uint32_t target) {
    if (target == target_ || splits_.empty()) {
        return;
    }
    if (target < target_) {
        wedges_ = base_.wedges;
        faces_ = base_.faces;
        positions_ = base_.positions;
        applied_ = 0;
    }
    target_ = target;
    while (applied_ < splits_.size() && positions_.size() < target) {
        // A split that fails half-way must not leave its changes behind.
        const auto wedges = wedges_;
        const auto faces = faces_;
        if (!ApplySplit(splits_[applied_])) {
            wedges_ = wedges;
            faces_ = faces;
            return;  // the previous mesh stays
        }
    }
    Rebuild();
}

void ProgressiveMesh::Rebuild() {
    chunk_.reset();
    gfx::Device* device = EngineMainDevice();
    base::HResult hr = base::kOk;
    auto mesh = DeviceMesh::Create(device, faceCount(), wedgeCount(), kModelFvf,
                                   mesh_options::kManaged, &hr);
    if (mesh == nullptr) {
        return;
    }
    {
        BufferLock vertices(*mesh->vertexBuffer());
        BufferLock indices(*mesh->indexBuffer());
        if (!vertices.locked() || !indices.locked()) {
            return;
        }
        auto* out = reinterpret_cast<ModelVertex*>(vertices.bytes().data());
        for (std::size_t w = 0; w < wedges_.size(); ++w) {
            const PmWedge& wedge = wedges_[w];
            const math::Vec3 position =
                wedge.position < positions_.size() ? positions_[wedge.position] : math::Vec3{};
            out[w] = ModelVertex{position, wedge.normal, wedge.uv, {}};
        }
        auto* index = reinterpret_cast<std::uint16_t*>(indices.bytes().data());
        for (std::size_t face = 0; face < faces_.size(); ++face) {
            for (std::size_t k = 0; k < 3; ++k) {
                index[face * 3 + k] = static_cast<std::uint16_t>(faces_[face].wedge[k]);
            }
            mesh->attributes()[face] = faces_[face].attribute;
        }
    }
    std::vector<std::uint32_t> adjacency;
    for (const PmFace& face : faces_) {
        adjacency.insert(adjacency.end(), face.neighbour.begin(), face.neighbour.end());
    }
    chunk_ = BuildMeshChunk(owner_, std::move(mesh), adjacency, true, {}, 0, false);
}
