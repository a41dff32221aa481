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
    const std::uint32_t neighbourFace = faces_[face].neighbour[Previous(corner)];
    if (neighbourFace == kNone || neighbourFace >= faces_.size()) {
        return false;
    }
    for (std::uint32_t pivot : {pivotA, pivotB}) {
        for (std::uint32_t sharedSide = 0; sharedSide < 3; ++sharedSide) {
            if (faces_[neighbourFace].neighbour[sharedSide] == face &&
                wedges_[faces_[neighbourFace].wedge[sharedSide]].position == pivot) {
                face = neighbourFace;
                corner = sharedSide;
                return true;
            }
        }
    }
    ok = false;
    return false;
}

bool ProgressiveMesh::WalkFanCw(std::uint32_t& face, std::uint32_t& corner, std::uint32_t pivotA,
                                std::uint32_t pivotB, bool& ok) const {
    const std::uint32_t neighbourFace = faces_[face].neighbour[corner];
    if (neighbourFace == kNone || neighbourFace >= faces_.size()) {
        return false;
    }
    for (std::uint32_t pivot : {pivotA, pivotB}) {
        for (std::uint32_t sharedSide = 0; sharedSide < 3; ++sharedSide) {
            if (faces_[neighbourFace].neighbour[sharedSide] == face &&
                wedges_[faces_[neighbourFace].wedge[Next(sharedSide)]].position == pivot) {
                face = neighbourFace;
                corner = Next(sharedSide);
                return true;
            }
        }
    }
    ok = false;
    return false;
}

// The places a split works on. Faces and corners lie around the source position; wedges are
// indices into the wedge array. The split reads its wedge deltas in order, from `nextDelta`.
struct ProgressiveMesh::SplitPlan {
    explicit SplitPlan(const VertexSplit& vertexSplit)
        : split(vertexSplit), flags(vertexSplit.Flags()), fan(vertexSplit.fanCount) {}
    bool Has(std::uint32_t bits) const { return (flags & bits) == bits; }

    const VertexSplit& split;
    const std::uint32_t flags;
    const std::int32_t fan;
    std::size_t nextDelta = 0;
    // Cleared when a wedge or a delta runs out or the fan does not link back.
    bool ok = true;

    std::uint32_t startFace = 0;
    std::uint32_t startCorner = 0;
    std::uint32_t source = 0;  // the position that is split
    std::uint32_t target = 0;  // the position the split adds
    std::uint32_t sourceWedge = 0;
    // The far end of the first cut edge.
    std::uint32_t leftWedge = 0;
    std::uint32_t leftPosition = 0;
    // The face one step clockwise, across the edge after the start corner (fan >= 0).
    std::uint32_t clockwiseFace = kNone;
    std::uint32_t clockwiseCorner = 0;
    std::uint32_t clockwiseWedge = 0;
    // The fan's last face before the second cut edge, and the face beyond it (fan > 0).
    std::uint32_t fanFace = 0;
    std::uint32_t fanCorner = 0;
    std::uint32_t fanWedge = 0;
    std::uint32_t beyondFace = 0;
    std::uint32_t beyondCorner = 0;
    std::uint32_t beyondWedge = 0;
    // The wedges of the new face on the first cut edge, and the delta between source and target.
    std::uint32_t leftSource = 0;
    std::uint32_t leftTarget = kNone;
    std::uint32_t leftNeighbour = 0;
    std::array<float, 5> leftDelta{};
};

// The wedges of the second new face, on the second cut edge.
struct ProgressiveMesh::RightWedges {
    std::uint32_t source = 0;
    std::uint32_t target = 0;
    std::uint32_t neighbour = 0;
    std::uint32_t position = 0;  // the neighbour's position
    std::array<float, 5> delta{};
};

bool ProgressiveMesh::ApplySplit(const VertexSplit& split) {
    BeginUndo();
    SplitPlan plan(split);
    const bool applied = LocateFan(plan) && ChooseLeftWedges(plan) &&
                         (plan.fan <= 0 ? AddOneFace(plan) : AddTwoFaces(plan));
    if (!applied) {
        Undo();  // a split that fails half-way leaves nothing behind
        return false;
    }
    positions_.push_back(positions_[plan.source] + split.delta);
    positions_[plan.source] -= split.delta;
    ++applied_;
    return true;
}

bool ProgressiveMesh::LocateFan(SplitPlan& plan) const {
    const std::uint32_t face = plan.split.face;
    const std::uint32_t corner = plan.split.Corner();
    if (face >= faces_.size() || corner > 2) {
        return false;
    }
    plan.startFace = face;
    plan.startCorner = corner;
    plan.sourceWedge = faces_[face].wedge[corner];
    plan.source = wedges_[plan.sourceWedge].position;
    plan.target = static_cast<std::uint32_t>(positions_.size());
    plan.leftWedge = faces_[face].wedge[plan.fan >= 0 ? Next(corner) : Previous(corner)];
    plan.leftPosition = wedges_[plan.leftWedge].position;

    plan.clockwiseWedge = plan.sourceWedge;
    if (plan.fan >= 0) {
        std::uint32_t walkFace = face, walkCorner = corner;
        if (WalkFanCw(walkFace, walkCorner, plan.source, plan.source, plan.ok)) {
            plan.clockwiseFace = walkFace;
            plan.clockwiseCorner = walkCorner;
            plan.clockwiseWedge = faces_[walkFace].wedge[walkCorner];
        } else if (!plan.ok) {
            return false;
        }
    }

    plan.fanFace = plan.beyondFace = face;
    plan.fanCorner = plan.beyondCorner = corner;
    plan.fanWedge = plan.sourceWedge;
    plan.beyondWedge = plan.clockwiseWedge;
    if (plan.fan > 0) {
        for (std::int32_t step = 0; step < plan.fan; ++step) {
            plan.fanFace = plan.beyondFace;
            plan.fanCorner = plan.beyondCorner;
            if (!WalkFanCcw(plan.beyondFace, plan.beyondCorner, plan.source, plan.source,
                            plan.ok)) {
                return false;
            }
        }
        plan.fanWedge = faces_[plan.fanFace].wedge[plan.fanCorner];
        plan.beyondWedge = faces_[plan.beyondFace].wedge[plan.beyondCorner];
    }
    return true;
}

bool ProgressiveMesh::ChooseLeftWedges(SplitPlan& plan) {
    plan.leftSource = plan.sourceWedge;
    if (plan.Has(kRightSide | kNewSource) || plan.Has(kNewRightSource | kNewSource)) {
        plan.leftSource = WedgeFromDelta(plan);
    } else if (plan.Has(kNewSource) && plan.fan <= 0) {
        return false;
    }
    plan.leftDelta = NextDelta(plan);
    if (!plan.ok) {
        return false;
    }

    if (plan.Has(kRightSide | kNewTarget) || plan.Has(kNewRightTarget | kNewTarget)) {
        plan.leftTarget = NewWedge(plan);
    } else if (!plan.Has(kNewTarget)) {
        const bool shared =
            plan.clockwiseWedge == plan.sourceWedge || plan.clockwiseWedge == plan.fanWedge;
        plan.leftTarget = plan.fan >= 0 && shared ? NewWedge(plan) : plan.clockwiseWedge;
    } else if (plan.fan <= 0) {
        return false;  // settled with the right side only
    }

    plan.leftNeighbour = plan.leftWedge;
    if (plan.Has(kNeighbourFromFan | kNewNeighbour)) {
        plan.leftNeighbour = WedgeFromDelta(plan);
    } else if (plan.Has(kNeighbourFromFan) && plan.fan >= 0 && plan.clockwiseFace != kNone) {
        plan.leftNeighbour = faces_[plan.clockwiseFace].wedge[Previous(plan.clockwiseCorner)];
    }
    return plan.ok;
}

bool ProgressiveMesh::AddOneFace(SplitPlan& plan) {
    if (faces_.size() >= faceCapacity_) {
        return false;
    }
    MoveWedgesApart(plan.leftSource, plan.leftTarget, plan.leftDelta);
    ChangeWedge(plan.leftSource).position = plan.source;
    ChangeWedge(plan.leftTarget).position = plan.target;
    ChangeWedge(plan.leftNeighbour).position = plan.leftPosition;

    const std::uint32_t face = plan.startFace;
    const std::uint32_t corner = plan.startCorner;
    PmFace added;
    added.wedge = {plan.leftSource, plan.leftTarget, plan.leftNeighbour};
    added.attribute = FirstAttribute(plan);
    const std::uint32_t addedFace = static_cast<std::uint32_t>(faces_.size());
    std::uint32_t walkFace = face, walkCorner = corner;
    if (plan.fan == 0) {
        // On the clockwise side: the new face takes the start face's place beside its neighbour.
        added.neighbour = {kNone, faces_[face].neighbour[corner], face};
        faces_.push_back(added);
        if (plan.clockwiseFace != kNone) {
            ChangeFace(plan.clockwiseFace).neighbour[Previous(plan.clockwiseCorner)] = addedFace;
        }
        const std::uint32_t across = added.neighbour[1];
        if (across != kNone) {
            for (std::uint32_t k = 0; k < 3; ++k) {
                if (faces_[across].neighbour[k] == face) {
                    ChangeFace(across).neighbour[k] = addedFace;
                }
            }
        }
        ChangeFace(face).neighbour[corner] = addedFace;
        walkFace = addedFace;
        walkCorner = 1;
        // The new face's own corner already holds the target wedge.
        if (!WalkFanCw(walkFace, walkCorner, plan.target, plan.source, plan.ok)) {
            walkFace = kNone;
        }
    } else {
        // At an open boundary: the new face lies across the edge before the start corner.
        added.neighbour = {kNone, face, kNone};
        faces_.push_back(added);
        ChangeFace(face).neighbour[Previous(corner)] = addedFace;
    }
    // The corners of the fan clockwise from there move to the new position.
    for (std::size_t guard = 0; walkFace != kNone && guard < faces_.size(); ++guard) {
        MoveCorner(plan, walkFace, walkCorner, plan.leftSource, plan.leftTarget);
        if (!WalkFanCw(walkFace, walkCorner, plan.source, plan.target, plan.ok) ||
            walkFace == addedFace) {
            break;
        }
    }
    return plan.ok;
}

bool ProgressiveMesh::ChooseRightWedges(SplitPlan& plan, RightWedges& right) {
    const std::uint32_t beyondNeighbour = faces_[plan.beyondFace].wedge[Next(plan.beyondCorner)];
    right.position = wedges_[beyondNeighbour].position;
    const bool rightSide = plan.Has(kRightSide);

    right.source = plan.leftSource;
    if (plan.Has(kRightSide | kNewRightSource)) {
        right.source = WedgeFromDelta(plan);
    } else if (rightSide) {
        right.source = plan.fanWedge;
    } else if (plan.Has(kNewSource) && !plan.Has(kNewRightSource)) {
        plan.leftSource = right.source = plan.fanWedge;
    }
    right.delta = rightSide ? NextDelta(plan) : plan.leftDelta;

    const bool beyondShared =
        plan.beyondWedge == plan.fanWedge || plan.beyondWedge == plan.sourceWedge;
    right.target = plan.leftTarget;
    if (plan.Has(kNewRightTarget | kRightSide)) {
        right.target = NewWedge(plan);
    } else if (rightSide) {
        right.target = beyondShared ? NewWedge(plan) : plan.beyondWedge;
    } else if (!plan.Has(kNewRightTarget) && plan.Has(kNewTarget)) {
        plan.leftTarget = right.target = beyondShared ? NewWedge(plan) : plan.beyondWedge;
    }

    right.neighbour = beyondNeighbour;
    if (plan.Has(kRightNeighbourFromFan | kNewRightNeighbour)) {
        right.neighbour = WedgeFromDelta(plan);
    } else if (plan.Has(kRightNeighbourFromFan)) {
        right.neighbour = faces_[plan.fanFace].wedge[Previous(plan.fanCorner)];
    }
    return plan.ok && plan.leftTarget != kNone;
}

bool ProgressiveMesh::AddTwoFaces(SplitPlan& plan) {
    if (faces_.size() + 2 > faceCapacity_ || plan.clockwiseFace == kNone) {
        return false;
    }
    RightWedges right;
    if (!ChooseRightWedges(plan, right)) {
        return false;
    }
    MoveWedgesApart(plan.leftSource, plan.leftTarget, plan.leftDelta);
    if (right.source != plan.leftSource) {
        if (right.target == plan.leftTarget) {
            return false;
        }
        MoveWedgesApart(right.source, right.target, right.delta);
    }
    ChangeWedge(plan.leftSource).position = plan.source;
    ChangeWedge(right.source).position = plan.source;
    ChangeWedge(plan.leftTarget).position = plan.target;
    ChangeWedge(right.target).position = plan.target;
    ChangeWedge(plan.leftNeighbour).position = plan.leftPosition;
    ChangeWedge(right.neighbour).position = right.position;

    // The right face on the second cut edge, the left one on the first, each beside the other.
    const std::uint32_t rightFace = static_cast<std::uint32_t>(faces_.size());
    const std::uint32_t leftFace = rightFace + 1;
    PmFace rightAdded;
    rightAdded.wedge = {right.target, right.source, right.neighbour};
    rightAdded.neighbour = {leftFace, plan.fanFace, plan.beyondFace};
    rightAdded.attribute = (plan.split.code & VertexSplit::kSecondTakesFanAttribute) != 0
                               ? faces_[plan.beyondFace].attribute
                               : plan.split.secondAttribute;
    PmFace leftAdded;
    leftAdded.wedge = {plan.leftSource, plan.leftTarget, plan.leftNeighbour};
    leftAdded.neighbour = {rightFace, plan.clockwiseFace, plan.startFace};
    leftAdded.attribute = FirstAttribute(plan);
    faces_.push_back(rightAdded);
    faces_.push_back(leftAdded);
    ChangeFace(plan.startFace).neighbour[plan.startCorner] = leftFace;
    ChangeFace(plan.beyondFace).neighbour[plan.beyondCorner] = rightFace;
    ChangeFace(plan.clockwiseFace).neighbour[Previous(plan.clockwiseCorner)] = leftFace;
    ChangeFace(plan.fanFace).neighbour[Previous(plan.fanCorner)] = rightFace;

    // The corners of the fan counter-clockwise from the second cut edge move to the new position.
    std::uint32_t walkFace = plan.beyondFace, walkCorner = plan.beyondCorner;
    for (std::size_t guard = 0; guard <= faces_.size(); ++guard) {
        const std::uint32_t wedge = faces_[walkFace].wedge[walkCorner];
        if (wedge == plan.leftSource) {
            ChangeFace(walkFace).wedge[walkCorner] = plan.leftTarget;
        } else if (wedge == right.source) {
            ChangeFace(walkFace).wedge[walkCorner] = right.target;
        } else {
            ChangeWedge(wedge).position = plan.target;
        }
        if (!WalkFanCcw(walkFace, walkCorner, plan.source, plan.target, plan.ok)) {
            return false;
        }
        if (walkFace == leftFace) {
            break;
        }
    }
    return true;
}

std::uint32_t ProgressiveMesh::NewWedge(SplitPlan& plan) {
    if (wedges_.size() >= wedgeCapacity_) {
        plan.ok = false;
        return 0;
    }
    wedges_.push_back({});
    return static_cast<std::uint32_t>(wedges_.size() - 1);
}

std::array<float, 5> ProgressiveMesh::NextDelta(SplitPlan& plan) const {
    if (plan.nextDelta >= plan.split.wedgeDeltas.size()) {
        plan.ok = false;
        return {};
    }
    return plan.split.wedgeDeltas[plan.nextDelta++];
}

std::uint32_t ProgressiveMesh::WedgeFromDelta(SplitPlan& plan) {
    const std::uint32_t wedge = NewWedge(plan);
    const std::array<float, 5> values = NextDelta(plan);
    if (plan.ok) {
        wedges_[wedge].normal = {values[0], values[1], values[2]};
        wedges_[wedge].uv = {values[3], values[4]};
    }
    return wedge;
}

void ProgressiveMesh::MoveWedgesApart(std::uint32_t source, std::uint32_t target,
                                      const std::array<float, 5>& delta) {
    const math::Vec3 normalDelta{delta[0], delta[1], delta[2]};
    const math::Vec2 uvDelta{delta[3], delta[4]};
    // The target first: it starts from the source's values before they move.
    PmWedge& moved = ChangeWedge(target);
    moved.normal = wedges_[source].normal + normalDelta;
    moved.uv = wedges_[source].uv + uvDelta;
    PmWedge& kept = ChangeWedge(source);
    kept.normal = kept.normal - normalDelta;
    kept.uv = kept.uv - uvDelta;
}

void ProgressiveMesh::MoveCorner(const SplitPlan& plan, std::uint32_t face, std::uint32_t corner,
                                 std::uint32_t from, std::uint32_t to) {
    const std::uint32_t wedge = faces_[face].wedge[corner];
    if (wedge == from) {
        ChangeFace(face).wedge[corner] = to;
    } else {
        ChangeWedge(wedge).position = plan.target;
    }
}

std::uint32_t ProgressiveMesh::FirstAttribute(const SplitPlan& plan) const {
    return (plan.split.code & VertexSplit::kFirstTakesStartAttribute) != 0
               ? faces_[plan.startFace].attribute
               : plan.split.firstAttribute;
}

void ProgressiveMesh::BeginUndo() {
    undo_.wedgeCount = wedges_.size();
    undo_.faceCount = faces_.size();
    undo_.wedges.clear();
    undo_.faces.clear();
}

PmWedge& ProgressiveMesh::ChangeWedge(std::uint32_t wedge) {
    if (wedge < undo_.wedgeCount) {
        undo_.wedges.emplace_back(wedge, wedges_[wedge]);
    }
    return wedges_[wedge];
}

PmFace& ProgressiveMesh::ChangeFace(std::uint32_t face) {
    if (face < undo_.faceCount) {
        undo_.faces.emplace_back(face, faces_[face]);
    }
    return faces_[face];
}

void ProgressiveMesh::Undo() {
    // Backwards, so that a record changed twice gets its first value back.
    for (auto it = undo_.wedges.rbegin(); it != undo_.wedges.rend(); ++it) {
        wedges_[it->first] = it->second;
    }
    for (auto it = undo_.faces.rbegin(); it != undo_.faces.rend(); ++it) {
        faces_[it->first] = it->second;
    }
    wedges_.resize(undo_.wedgeCount);
    faces_.resize(undo_.faceCount);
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
        if (!ApplySplit(splits_[applied_])) {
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
