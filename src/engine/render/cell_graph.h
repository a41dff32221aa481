#pragma once
// Cells joined by portals, and the culling that marks the objects a view can see through them:
// the walk starts in the start cell with the view's frustum and enters each neighbour through
// each open portal with the frustum narrowed to that portal.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/math/types.h"

class Object_;
class View_;

namespace portal_marker {
inline constexpr std::uint8_t kOneWay = 0;  // out of the first cell only from its negative side
inline constexpr std::uint8_t kClosed = 1;
inline constexpr std::uint8_t kOpen = 2;
}  // namespace portal_marker

struct CellPortal {
    std::uint8_t marker = portal_marker::kOpen;
    math::Plane plane;
    std::vector<math::Vec3> vertices;  // a convex polygon in the plane
};

struct Cell;
struct CellConnection {
    Cell* from = nullptr;
    Cell* to = nullptr;
    std::vector<CellPortal> portals;
};

struct Cell {
    bool visited = false;
    std::vector<Object_*> objects;  // not counted
    std::vector<CellConnection*> connections;
};

class CellGraph_ {
  public:
    Cell& AddCell();
    // Joins two cells of this graph by the portals (the connection lists in both cells).
    CellConnection& Connect(Cell& from, Cell& to, std::vector<CellPortal> portals);
    void SetStartCell(Cell& cell) { start_ = &cell; }
    Cell* startCell() const { return start_; }

  private:
    std::vector<std::unique_ptr<Cell>> cells_;
    std::vector<std::unique_ptr<CellConnection>> connections_;
    Cell* start_ = nullptr;
};

// Clears the visible flag of every object of the list and sets it again for those that the view
// sees through the graph's cells; objects in no reached cell stay hidden.
void CullObjectsToView(CellGraph_& graph, View_& view, std::span<Object_* const> objects);

// One step of the walk: `frustum` holds near, far, then the side planes (all facing inwards).
void CullCellObjects(Cell& cell, View_& view, const std::vector<math::Plane>& frustum,
                     std::span<Object_* const> objects);
