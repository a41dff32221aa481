#pragma once
// Polygon tessellation: contours with a winding rule become triangles or boundary loops.
//
// Contours are lists of indices into the points; each is closed from its last point to its
// first. Where edges cross or points merge, the tessellator makes a new vertex from up to four
// existing ones; it is numbered after the points (id = points.size() + i for combined[i]) and
// records its sources and weights, so that the caller can blend any per-vertex data. A source
// may be missing (kNoSource) with weight 0. Sources may themselves be combined vertices made
// earlier. Contours of fewer than three points add nothing but do no harm.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mesh {

enum class WindingRule { Odd, NonZero, Positive, Negative, AbsGeqTwo };

inline constexpr std::uint32_t kNoSource = 0xFFFFFFFF;

struct TessPoint {
    double x = 0, y = 0, z = 0;
};

struct CombinedVertex {
    TessPoint position;
    std::array<std::uint32_t, 4> sources{kNoSource, kNoSource, kNoSource, kNoSource};
    std::array<float, 4> weights{0, 0, 0, 0};
};

struct TessellationOptions {
    WindingRule rule = WindingRule::Odd;
    double tolerance = 0;             // how close points may be to be merged
    std::optional<TessPoint> normal;  // the plane's normal; found from the points when absent
    bool boundaryOnly = false;        // loops around the filled region instead of triangles
};

struct Tessellation {
    // Three vertex ids per triangle, in the order the tessellator emits them.
    std::vector<std::uint32_t> triangles;
    // With boundaryOnly: closed loops, counter-clockwise about the normal around filled
    // regions and clockwise around holes.
    std::vector<std::vector<std::uint32_t>> loops;
    std::vector<CombinedVertex> combined;
};

// Fails with a reason for a contour index outside the points, a coordinate that is not finite
// or too large for the tessellator, and any error the tessellator reports.
std::optional<Tessellation> Tessellate(std::span<const TessPoint> points,
                                       std::span<const std::vector<std::uint32_t>> contours,
                                       const TessellationOptions& options,
                                       std::string* error = nullptr);

}  // namespace mesh
