// How smoothing, welding and the geometry codec grow with the triangles: each runs on the grid
// meshes at a tenth of the triangles (32 x 32 cells) and in full (101 x 101 cells), and ten times
// the triangles may cost at most twelve times the time. Smoothing rebuilds the loaded 49-mesh
// model; welding joins a soup of three vertices per triangle of the 49 meshes; the codec encodes
// and decodes one mesh, since one chunk holds at most 65,536 vertices.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/geometry/chunk_codec.h"
#include "engine/geometry/geometry_arrays.h"
#include "engine/geometry/vertex_weld.h"
#include "engine/zv_api.h"
#include "generated_models.h"
#include "platform/mesh/mesh.h"

namespace {

constexpr int kMeshes = 49;

double Triangles(int meshes, int cells) {
    return static_cast<double>(bench::GridTriangles(meshes, cells));
}

void BM_Smooth_Zenor(benchmark::State& state) {
    const int cells = static_cast<int>(state.range(0));
    if (ZVStart(nullptr) != base::kOk) {
        state.SkipWithError("the engine did not start");
        return;
    }
    Model_* model = nullptr;
    if (ZVLoadModel(bench::GridFile3ds(kMeshes, cells).c_str(), &model) != base::kOk) {
        state.SkipWithError("the model did not load");
    } else {
        for (auto _ : state) {
            Model_* smoothed = nullptr;
            if (ZVSmoothModel(model, 0.5f, &smoothed) != base::kOk) {
                state.SkipWithError("the model was not smoothed");
                break;
            }
            ZVReleaseModel(&smoothed);
        }
    }
    ZVReleaseModel(&model);
    ZVStop();
    state.counters["triangles"] = Triangles(kMeshes, cells);
}

// Every triangle of the grid meshes with three vertices of its own: all of one part, or each
// grid in one of seven sub-groups, out of their order, so that the weld sorts its faces by part.
void WeldGrids(benchmark::State& state, bool groupedGrids) {
    const int cells = static_cast<int>(state.range(0));
    std::vector<PositionRecord> raw;
    for (int grid = 0; grid < kMeshes; ++grid) {
        for (int row = 0; row < cells; ++row) {
            for (int column = 0; column < cells; ++column) {
                const auto triangles = bench::GridCellTriangles(cells, column, row);
                for (std::uint32_t index : triangles) {
                    const auto side = static_cast<std::uint32_t>(cells + 1);
                    const bench::GridPoint p =
                        bench::RippledGridPoint(grid, cells, static_cast<int>(index % side),
                                                static_cast<int>(index / side));
                    raw.push_back({{p.x, p.y, p.z}, {p.x, p.y}});
                }
            }
        }
    }
    std::vector<ConstructedFace> faces(raw.size() / 3);
    const auto gridFaces = static_cast<std::size_t>(bench::GridTriangles(1, cells));
    for (std::size_t t = 0; groupedGrids && t < faces.size(); ++t) {
        faces[t].subGroup = static_cast<std::uint32_t>(t / gridFaces * 5 % 7);
    }
    const std::vector<math::Vec3> groupDirections;
    std::size_t welded = 0;
    for (auto _ : state) {
        GeometryArrays out;
        WeldConstructedGeometry(raw, faces, groupDirections, out);
        welded = out.positions.size();
        benchmark::DoNotOptimize(out.indices.data());
    }
    state.counters["triangles"] = Triangles(kMeshes, cells);
    state.counters["vertices"] = static_cast<double>(welded);
}

void BM_Weld_Zenor(benchmark::State& state) {
    WeldGrids(state, false);
}
void BM_WeldParts_Zenor(benchmark::State& state) {
    WeldGrids(state, true);
}

// One grid mesh in the engine's vertex layout, as the model holds it before it is written.
mesh::Mesh GridMesh(int cells) {
    const int side = cells + 1;
    mesh::Mesh grid(mesh::VertexLayout{mesh::kModelVertexFlags},
                    static_cast<std::size_t>(side * side),
                    static_cast<std::size_t>(bench::GridTriangles(1, cells)));
    for (int row = 0; row < side; ++row) {
        for (int column = 0; column < side; ++column) {
            const bench::GridPoint p = bench::RippledGridPoint(0, cells, column, row);
            const auto v = static_cast<std::size_t>(row * side + column);
            grid.SetPosition(v, {p.x, p.y, p.z});
            grid.SetNormal(v, {p.nx, p.ny, p.nz});
            grid.SetTexCoord(v, 0, {p.x, p.y});
        }
    }
    std::size_t corner = 0;
    for (int row = 0; row < cells; ++row) {
        for (int column = 0; column < cells; ++column) {
            for (std::uint32_t index : bench::GridCellTriangles(cells, column, row)) {
                grid.indices[corner++] = static_cast<std::uint16_t>(index);
            }
        }
    }
    mesh::ComputeAttributeTable(grid);
    return grid;
}

constexpr std::array<chunk_codec::SubsetInput, 1> kOneSubset{{{0, false, {}}}};

void BM_EncodeChunk_Zenor(benchmark::State& state) {
    const int cells = static_cast<int>(state.range(0));
    const mesh::Mesh grid = GridMesh(cells);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto encoded = chunk_codec::EncodeMeshChunk(grid, kOneSubset, {}, true);
        if (!encoded) {
            state.SkipWithError("the mesh was not encoded");
            break;
        }
        bytes = encoded->stream.size();
    }
    state.counters["triangles"] = Triangles(1, cells);
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_DecodeChunk_Zenor(benchmark::State& state) {
    const int cells = static_cast<int>(state.range(0));
    const auto encoded = chunk_codec::EncodeMeshChunk(GridMesh(cells), kOneSubset, {}, true);
    if (!encoded) {
        state.SkipWithError("the mesh was not encoded");
        return;
    }
    for (auto _ : state) {
        std::uint32_t partCounter = 0;
        std::string error;
        const auto decoded = chunk_codec::DecodeMeshChunk(
            encoded->stream, chunk_codec::kStreamVersion, partCounter, nullptr, &error);
        if (!decoded) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(decoded->mesh->vertices.data());
    }
    state.counters["triangles"] = Triangles(1, cells);
}

BENCHMARK(BM_Smooth_Zenor)->Arg(32)->Arg(101)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Weld_Zenor)->Arg(32)->Arg(101)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WeldParts_Zenor)->Arg(32)->Arg(101)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EncodeChunk_Zenor)->Arg(32)->Arg(101)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeChunk_Zenor)->Arg(32)->Arg(101)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
