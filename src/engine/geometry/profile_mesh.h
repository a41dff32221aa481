#pragma once
// Planar region clipping: overlays two sets of 2D contour records, keeps the area that lies in
// the region of set A (and, when set B is given, also in the region of set B) and returns it as
// records of one outline followed by its holes.
//
// All points are compared within one tolerance, so near-coincident points weld, points lying on
// an edge split it, and collinear overlaps become one shared edge. Vertices created where edges
// cross or touch get their user data from a combine callback, so that per-vertex attributes such
// as texture coordinates are interpolated along the source edges.

#include <cstdint>

#include "platform/base/result.h"

// One planar shape: contour 0 is the outline, the others are holes in it. Arrays are allocated
// with array new and owned by the record; the user word is carried along, never owned.
struct GeometryPart {
    float* points = nullptr;  // x, y pairs of every contour, back to back
    std::uint32_t contourCount = 0;
    std::uint32_t* pointCounts = nullptr;   // one per contour
    std::uintptr_t* edgeData = nullptr;     // one per point (the edge starting there), or null
    std::uintptr_t* vertexData = nullptr;   // one per point, or null
    std::uintptr_t* contourData = nullptr;  // one per contour, or null
    std::uintptr_t userWord = 0;
};

// What the combine callback learns about a vertex made on a source edge.
struct CombineBlock {
    float x = 0.0f, y = 0.0f;        // the new point
    float weight0 = 0.0f;            // 1 - s
    float weight1 = 0.0f;            // s
    const float* source0 = nullptr;  // the edge's start, in its contour's own order
    const float* source1 = nullptr;  // the contour's next point
    std::uint32_t set = 0;           // 0 for set A, 1 for set B
    std::uint32_t record = 0;
    std::uint32_t contour = 0;
    std::uint32_t local0 = 0, local1 = 0;    // indices within the contour
    std::uint32_t global0 = 0, global1 = 0;  // indices within the record
    std::uintptr_t edgeData = 0;
    std::uintptr_t otherEdgeData = 0;  // of the edge whose end or crossing made the point
    std::uintptr_t vertexData0 = 0, vertexData1 = 0;
    std::uintptr_t contourData = 0;  // 0 when the record has no contour data
    std::uintptr_t userWord = 0;
};

// Writes the vertex data for the new point into `out`.
using CombineCallback = void (*)(const CombineBlock* block, std::uintptr_t* out);

// Clips set A by set B (null or empty set B: A's own union). `tolerance` is absolute when 0 or
// more, else relative to the larger side of set A's outline box. The outputs are cleared first;
// the result is a new array that the caller releases with FreeGeometryParts. kInvalidArg for
// null outputs or an empty set A; otherwise kOk, also for an empty result.
base::HResult BuildProfileMesh(const GeometryPart* setA, std::uint32_t countA,
                               const GeometryPart* setB, std::uint32_t countB,
                               CombineCallback combine, GeometryPart** outParts,
                               std::uint32_t* outCount, float tolerance);

// A deep copy of `count` records (the user word stays shared); null for no records.
GeometryPart* CopyGeometryParts(const GeometryPart* parts, std::uint32_t count);

// Frees every record's arrays and the array itself, and clears the pointer. kFail for a null
// address with a non-zero count, or for a count of 0 (nothing is freed then).
base::HResult FreeGeometryParts(GeometryPart** parts, std::uint32_t count);

// Rectangles are min x, min y, max x, max y. A count of 0 leaves the rectangle unchanged.
void ComputeBounds2D(float rect[4], const float* points, std::uint32_t count);
void ExtendBounds2D(float rect[4], const float* point);
// False when the two rectangles lie more than `t` apart in x or in y.
bool BoundsIntersect2D(const float a[4], const float b[4], float t);
