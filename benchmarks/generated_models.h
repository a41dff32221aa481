#pragma once
// Models the benchmarks make for themselves, so that every run measures the same bytes.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace bench {

// A 3DS chunk file of `meshes` meshes, each a rippled grid of `cells` x `cells` quads (two
// triangles each) with one smoothing group and a material of its own. The grids sit side by
// side, so the file's triangles are meshes * cells * cells * 2.
std::vector<std::uint8_t> RippledGrid3ds(int meshes, int cells);

// Writes the bytes to a file in the temporary folder under `name` and returns its path.
std::filesystem::path WriteTemporary(const char* name, const std::vector<std::uint8_t>& bytes);

}  // namespace bench
