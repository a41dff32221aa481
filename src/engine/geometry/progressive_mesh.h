#pragma once
// A progressive mesh: a coarse base mesh and an ordered list of vertex splits. Each split turns
// one position into two and adds one face (at an open boundary, or on the clockwise side) or two
// faces (inside the surface), so applying the first k splits gives a finer mesh. Refining to a
// number of positions applies splits (or restarts from the base and applies them), then rebuilds
// a device mesh and hands it to the chunk factory, which cleans it and computes its normals.

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/geometry/apx_mesh.h"

// A corner's attributes: which position it sits on, its normal and texture coordinates.
struct PmWedge {
    std::uint32_t position = 0;
    math::Vec3 normal;
    math::Vec2 uv;
};

struct PmFace {
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;
    std::array<std::uint32_t, 3> wedge{};
    // The face across the edge from corner k to corner k + 1, or kNone.
    std::array<std::uint32_t, 3> neighbour{kNone, kNone, kNone};
    std::uint32_t attribute = 0;
};

struct VertexSplit {
    // Code bits: corner (0-1), nine wedge flags (2-10), attribute sources (11, 12).
    static constexpr std::uint16_t kFirstTakesStartAttribute = 0x800;
    static constexpr std::uint16_t kSecondTakesFanAttribute = 0x1000;

    std::uint16_t face = 0;  // holds the position to split
    // > 0: counter-clockwise steps to the second cut edge (two new faces); 0: one new face on
    // the clockwise side; < 0: one new face at an open boundary.
    std::int16_t fanCount = 0;
    std::uint16_t code = 0;
    std::uint32_t firstAttribute = 0;
    std::uint32_t secondAttribute = 0;
    math::Vec3 delta;
    // Blocks of normal x, y, z, u, v, consumed in order.
    std::vector<std::array<float, 5>> wedgeDeltas;

    std::uint32_t Corner() const { return code & 0x3u; }
    std::uint32_t Flags() const { return (code >> 2) & 0x1FFu; }
};

class ProgressiveMesh {
  public:
    struct Base {
        std::vector<PmWedge> wedges;
        std::vector<PmFace> faces;
        std::vector<math::Vec3> positions;
    };
    // The capacities bound what the splits may add; they are at least the base sizes. A base
    // whose indices name missing faces, wedges or positions keeps no splits.
    ProgressiveMesh(Model_* owner, Base base, std::vector<VertexSplit> splits,
                    std::uint32_t wedgeCapacity, std::uint32_t faceCapacity);

    // Applies or undoes splits until the mesh has `target` positions (or the splits run out),
    // then rebuilds the mesh. Nothing when the target is the current one or there are no splits.
    void Refine(std::uint32_t target);

    std::uint32_t positionCount() const { return static_cast<std::uint32_t>(positions_.size()); }
    std::uint32_t faceCount() const { return static_cast<std::uint32_t>(faces_.size()); }
    std::uint32_t wedgeCount() const { return static_cast<std::uint32_t>(wedges_.size()); }
    std::uint32_t appliedSplits() const { return applied_; }
    std::uint32_t baseFaceCount() const { return static_cast<std::uint32_t>(base_.faces.size()); }
    std::uint32_t baseWedgeCount() const { return static_cast<std::uint32_t>(base_.wedges.size()); }
    std::uint32_t faceCapacity() const { return faceCapacity_; }
    std::uint32_t wedgeCapacity() const { return wedgeCapacity_; }
    const std::vector<PmFace>& faces() const { return faces_; }
    const std::vector<PmWedge>& wedges() const { return wedges_; }
    const std::vector<math::Vec3>& positions() const { return positions_; }
    // The chunk built from the current mesh; null before the first rebuild or after a failed one.
    APXMesh_* chunk() const { return chunk_.get(); }

    // One step around the position of (face, corner): counter-clockwise over the edge before
    // the corner, clockwise over the edge after it. False at a boundary; `ok` is cleared when a
    // neighbour does not link back.
    bool WalkFanCcw(std::uint32_t& face, std::uint32_t& corner, std::uint32_t pivotA,
                    std::uint32_t pivotB, bool& ok) const;
    bool WalkFanCw(std::uint32_t& face, std::uint32_t& corner, std::uint32_t pivotA,
                   std::uint32_t pivotB, bool& ok) const;

  private:
    struct SplitPlan;
    struct RightWedges;
    // The records a split changed, with their values before it, and the sizes before it: enough
    // to undo a split that fails half-way at the cost of what it changed.
    struct UndoLog {
        std::size_t wedgeCount = 0;
        std::size_t faceCount = 0;
        std::vector<std::pair<std::uint32_t, PmWedge>> wedges;
        std::vector<std::pair<std::uint32_t, PmFace>> faces;
    };

    // Applies one split, or changes nothing and returns false when its records do not fit the
    // mesh. The steps: find the fan around the source position, choose the wedges of the new
    // faces, add one face (boundary, clockwise side) or two (inside), then move the positions.
    bool ApplySplit(const VertexSplit& split);
    bool LocateFan(SplitPlan& plan) const;
    bool ChooseLeftWedges(SplitPlan& plan);
    bool AddOneFace(SplitPlan& plan);
    bool ChooseRightWedges(SplitPlan& plan, RightWedges& right);
    bool AddTwoFaces(SplitPlan& plan);

    // A new wedge, or wedge 0 with `plan.ok` cleared when the capacity is reached.
    std::uint32_t NewWedge(SplitPlan& plan);
    // The next wedge delta block, or zeros with `plan.ok` cleared when none is left.
    std::array<float, 5> NextDelta(SplitPlan& plan) const;
    // A new wedge holding the next delta block as its normal and texture coordinates.
    std::uint32_t WedgeFromDelta(SplitPlan& plan);
    // The target takes the source's normal and texture coordinates plus the delta, the source
    // keeps its own minus the delta.
    void MoveWedgesApart(std::uint32_t source, std::uint32_t target,
                         const std::array<float, 5>& delta);
    // A fan corner on the wedge `from` takes the wedge `to`; any other wedge moves to the target.
    void MoveCorner(const SplitPlan& plan, std::uint32_t face, std::uint32_t corner,
                    std::uint32_t from, std::uint32_t to);
    std::uint32_t FirstAttribute(const SplitPlan& plan) const;

    // Every change to an existing wedge or face goes through these, which log it for Undo().
    void BeginUndo();
    PmWedge& ChangeWedge(std::uint32_t wedge);
    PmFace& ChangeFace(std::uint32_t face);
    void Undo();

    void Rebuild();

    Model_* owner_;
    Base base_;
    std::vector<VertexSplit> splits_;
    std::uint32_t wedgeCapacity_;
    std::uint32_t faceCapacity_;
    std::vector<PmWedge> wedges_;
    std::vector<PmFace> faces_;
    std::vector<math::Vec3> positions_;
    std::uint32_t applied_ = 0;
    std::uint32_t target_ = 0;
    UndoLog undo_;
    std::unique_ptr<APXMesh_> chunk_;
};
