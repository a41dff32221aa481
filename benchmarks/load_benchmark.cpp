// Loading a 3DS file into a drawable model, beside a general-purpose importer asked for the same
// work: joined vertices, smooth normals and cache order. The argument is the grid size; 49
// meshes of 101 x 101 cells are 999,698 triangles, 49 of 32 x 32 cells a tenth of that.

#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <assimp/Importer.hpp>
#include <string>

#include "engine/geometry/model.h"
#include "engine/geometry/parallel_jobs.h"
#include "engine/loaders/object_loader.h"
#include "engine/zv_api.h"
#include "generated_models.h"

namespace {

constexpr int kMeshes = 49;

std::int64_t Triangles(int cells) {
    return std::int64_t{kMeshes} * cells * cells * 2;
}

void BM_Load3ds_Zenor(benchmark::State& state) {
    const std::string& file = bench::GridFile3ds(kMeshes, static_cast<int>(state.range(0)));
    if (ZVStart(nullptr) != base::kOk) {
        state.SkipWithError("the engine did not start");
        return;
    }
    ObjectLoadSettings settings;
    settings.useCache = false;
    for (auto _ : state) {
        Model_* model = nullptr;
        if (LoadObjectFile(file.c_str(), settings, &model) != base::kOk) {
            state.SkipWithError("the model did not load");
            break;
        }
        ZVReleaseModel(&model);
    }
    ZVStop();
    state.counters["triangles"] = static_cast<double>(Triangles(static_cast<int>(state.range(0))));
}

// The same load with the chunks prepared one after the other on this thread.
void BM_Load3ds_ZenorOneThread(benchmark::State& state) {
    SetJobThreads(1);
    BM_Load3ds_Zenor(state);
    SetJobThreads(0);
}

void BM_Load3ds_Assimp(benchmark::State& state) {
    const std::string& file = bench::GridFile3ds(kMeshes, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFile(
            file, aiProcess_Triangulate | aiProcess_JoinIdenticalVertices |
                      aiProcess_GenSmoothNormals | aiProcess_ImproveCacheLocality);
        if (scene == nullptr) {
            state.SkipWithError(importer.GetErrorString());
            break;
        }
        benchmark::DoNotOptimize(scene->mNumMeshes);
    }
    state.counters["triangles"] = static_cast<double>(Triangles(static_cast<int>(state.range(0))));
}

BENCHMARK(BM_Load3ds_Zenor)->Arg(32)->Arg(101)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Load3ds_ZenorOneThread)
    ->Arg(32)
    ->Arg(101)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Load3ds_Assimp)->Arg(32)->Arg(101)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
