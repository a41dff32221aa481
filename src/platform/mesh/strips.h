#pragma once
// Triangle strips of one attribute's faces.
//
// A strip of n entries holds n - 2 triangles: entry e >= 2 with the two before it gives
// (e - 2, e - 1, e) for even e and (e - 1, e - 2, e) for odd e, which keeps every face's
// winding. A strip may repeat an index to turn; such entries give no triangle. Together the
// strips hold exactly the attribute's faces.

#include <cstdint>
#include <vector>

#include "platform/mesh/mesh.h"

namespace mesh {

// Empty for an invalid mesh or an attribute no face carries.
std::vector<std::vector<std::uint16_t>> ConvertSubsetToStrips(const Mesh& mesh,
                                                              std::uint32_t attributeId);

}  // namespace mesh
