#pragma once
// Models the benchmarks make for themselves, so that every run measures the same bytes.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

// One point of the rippled grid surface, in file units, with its exact unit normal.
struct GridPoint {
    float x, y, z;
    float nx, ny, nz;
};

// Point (column, row) of grid `mesh` of `cells` x `cells` quads; the grids stand seven to a row.
GridPoint RippledGridPoint(int mesh, int cells, int column, int row);

// The two triangles of cell (column, row), as indices into the grid's points in row order.
std::array<std::uint32_t, 6> GridCellTriangles(int cells, int column, int row);

// A 3DS chunk file of `meshes` meshes, each a rippled grid of `cells` x `cells` quads (two
// triangles each) with one smoothing group and a material of its own. The grids sit side by
// side, so the file's triangles are meshes * cells * cells * 2.
std::vector<std::uint8_t> RippledGrid3ds(int meshes, int cells);

// The triangles of `meshes` grids of `cells` x `cells` quads.
constexpr std::int64_t GridTriangles(int meshes, int cells) {
    return std::int64_t{meshes} * cells * cells * 2;
}

// Writes the bytes to a file in the temporary folder under `name` and returns its path.
std::filesystem::path WriteTemporary(const char* name, const std::vector<std::uint8_t>& bytes);

// The path of the grid file of `meshes` x `cells`, written on first use in each run.
const std::string& GridFile3ds(int meshes, int cells);

}  // namespace bench
