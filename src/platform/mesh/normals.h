#pragma once
// Vertex normals from the faces around each vertex.
//
// A face's normal is (p1 - p0) x (p2 - p0), normalised: for the engine's clockwise front faces
// it points towards the viewer. Each vertex gets the normalised sum of the normals of the faces
// that use it, each weighted by the face's angle at that corner. Only faces that use the vertex
// itself count: vertices at the same point stay apart, so duplicated vertices keep hard edges.
// Degenerate faces add nothing; a vertex without a usable face gets the zero normal.

#include <vector>

#include "platform/math/types.h"
#include "platform/mesh/mesh.h"

namespace mesh {

// The unit normal of a triangle, or zero for a degenerate one.
math::Vec3 FaceNormal(math::Vec3 p0, math::Vec3 p1, math::Vec3 p2);

// The normal of every vertex, as ComputeNormals sets it, without writing it into the mesh.
// Empty when the mesh is invalid.
std::vector<math::Vec3> VertexNormals(const Mesh& mesh);

// False, with the mesh unchanged, when it is invalid or its layout has no normals.
bool ComputeNormals(Mesh& mesh);

}  // namespace mesh
