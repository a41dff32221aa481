// Refining a progressive mesh from its base through 32,000 vertex splits, each one splitting the
// position the previous split added at an open boundary, so that every split changes a few
// records of a mesh that keeps growing. The time covers the splits and the one rebuild of the
// device mesh at the end.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/geometry/progressive_mesh.h"
#include "engine/zv_api.h"

namespace {

constexpr std::uint32_t kSplits = 32000;

ProgressiveMesh::Base OneTriangle() {
    ProgressiveMesh::Base base;
    base.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    for (std::uint32_t position = 0; position < 3; ++position) {
        base.wedges.push_back({position, {0, 0, 1}, {0, 0}});
    }
    PmFace face;
    face.wedge = {0, 1, 2};
    base.faces = {face};
    return base;
}

std::vector<VertexSplit> BoundarySplits() {
    // Corner 0, a new target wedge, the first face taking the start face's attribute.
    constexpr std::uint16_t kCode = (0x82 << 2) | VertexSplit::kFirstTakesStartAttribute;
    std::vector<VertexSplit> splits(kSplits);
    for (VertexSplit& split : splits) {
        split.fanCount = -1;
        split.code = kCode;
        split.delta = {0.0001f, 0, 0};
        split.wedgeDeltas = {{0, 0, 0, 0.001f, 0}};
    }
    return splits;
}

void BM_RefineProgressiveMesh_Zenor(benchmark::State& state) {
    if (ZVStart(nullptr) != base::kOk) {
        state.SkipWithError("the engine did not start");
        return;
    }
    const ProgressiveMesh::Base base = OneTriangle();
    const std::vector<VertexSplit> splits = BoundarySplits();
    std::uint32_t faces = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ProgressiveMesh mesh(nullptr, base, splits, kSplits + 3, kSplits + 1);
        state.ResumeTiming();
        mesh.Refine(kSplits + 3);
        faces = mesh.faceCount();
    }
    if (faces != kSplits + 1) {
        state.SkipWithError("the splits were not all applied");
    }
    state.counters["splits"] = kSplits;
    ZVStop();
}

BENCHMARK(BM_RefineProgressiveMesh_Zenor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
