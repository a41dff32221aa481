// Loading a 3DS file into a drawable model, beside a general-purpose importer asked for the same
// work: joined vertices, smooth normals and cache order. The argument is the grid size; 49
// meshes of 101 x 101 cells are 999,698 triangles, 49 of 32 x 32 cells a tenth of that.

#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <chrono>
#include <string>
#include <vector>

#include "engine/geometry/geometry_block.h"
#include "engine/geometry/model.h"
#include "engine/geometry/parallel_jobs.h"
#include "engine/loaders/object_loader.h"
#include "engine/zv_api.h"
#include "generated_models.h"

namespace {

constexpr int kMeshes = 49;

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
    state.counters["triangles"] =
        static_cast<double>(bench::GridTriangles(kMeshes, static_cast<int>(state.range(0))));
}

// A model read back from its geometry block, as an object container's model is: decoding the
// chunks, preparing them and smoothing the normals again.
void BM_LoadBlock_Zenor(benchmark::State& state) {
    const int cells = static_cast<int>(state.range(0));
    if (ZVStart(nullptr) != base::kOk) {
        state.SkipWithError("the engine did not start");
        return;
    }
    Model_* source = nullptr;
    std::vector<std::uint8_t> block;
    if (ZVLoadModel(bench::GridFile3ds(kMeshes, cells).c_str(), &source) != base::kOk ||
        geometry_block::EncodeModelGeometry(*source, {}, &block) != base::kOk) {
        state.SkipWithError("the model did not load");
    } else {
        for (auto _ : state) {
            auto* model = new Model_();
            const base::HResult built = model->BuildFromGeometryBlock(block, false);
            LoadedPart_::Release(model);
            if (built != base::kOk) {
                state.SkipWithError("the block did not build");
                break;
            }
        }
        state.counters["triangles"] = static_cast<double>(bench::GridTriangles(kMeshes, cells));
    }
    ZVReleaseModel(&source);
    ZVStop();
}

// A large model read back from its geometry block as a project's is opened, with and without a
// progress (argument 1), which keeps the time of the longest stretch between two of its reports:
// what a window held by the build waits at most to be painted. The argument 0 is the count of
// grids of 101 x 101 cells (245: 5M triangles, 490: 10M); with argument 2 the block is stored
// with a crease angle of 30 degrees, at which it is smoothed again after the build.
void BM_LoadLargeBlock_Zenor(benchmark::State& state) {
    const int meshes = static_cast<int>(state.range(0));
    const bool watched = state.range(1) != 0;
    geometry_block::EncodeOptions options;
    options.creaseAngle = state.range(2) != 0 ? 0.5235988f : 0.0f;
    if (ZVStart(nullptr) != base::kOk) {
        state.SkipWithError("the engine did not start");
        return;
    }
    Model_* source = nullptr;
    std::vector<std::uint8_t> block;
    if (ZVLoadModel(bench::GridFile3ds(meshes, 101).c_str(), &source) != base::kOk ||
        geometry_block::EncodeModelGeometry(*source, options, &block) != base::kOk) {
        state.SkipWithError("the model did not load");
    } else {
        ZVReleaseModel(&source);
        using Clock = std::chrono::steady_clock;
        double longest = 0;
        std::size_t reports = 0;
        for (auto _ : state) {
            Clock::time_point last = Clock::now();
            const BuildProgress progress = [&](float) {
                const Clock::time_point now = Clock::now();
                longest = std::max(longest,
                                   std::chrono::duration<double, std::milli>(now - last).count());
                last = now;
                ++reports;
                return true;
            };
            auto* model = new Model_();
            const base::HResult built =
                model->BuildFromGeometryBlock(block, false, nullptr, watched ? progress : nullptr);
            LoadedPart_::Release(model);
            if (built != base::kOk) {
                state.SkipWithError("the block did not build");
                break;
            }
        }
        state.counters["triangles"] = static_cast<double>(bench::GridTriangles(meshes, 101));
        if (watched) {
            state.counters["longest_silence_ms"] = longest;
            state.counters["reports"] = benchmark::Counter(static_cast<double>(reports),
                                                           benchmark::Counter::kAvgIterations);
        }
    }
    ZVReleaseModel(&source);
    ZVStop();
}

// A benchmark with every chunk prepared on the calling thread, one after the other.
template <void (*Measure)(benchmark::State&)>
void OnOneThread(benchmark::State& state) {
    SetJobThreads(1);
    Measure(state);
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
    state.counters["triangles"] =
        static_cast<double>(bench::GridTriangles(kMeshes, static_cast<int>(state.range(0))));
}

BENCHMARK(BM_Load3ds_Zenor)->Arg(32)->Arg(101)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OnOneThread<BM_Load3ds_Zenor>)
    ->Name("BM_Load3ds_ZenorOneThread")
    ->Arg(32)
    ->Arg(101)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_LoadBlock_Zenor)->Arg(32)->Arg(101)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OnOneThread<BM_LoadBlock_Zenor>)
    ->Name("BM_LoadBlock_ZenorOneThread")
    ->Arg(32)
    ->Arg(101)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_LoadLargeBlock_Zenor)
    ->Args({245, 0, 0})
    ->Args({245, 1, 0})
    ->Args({490, 0, 0})
    ->Args({490, 1, 0})
    ->Args({245, 0, 1})
    ->Args({245, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_Load3ds_Assimp)->Arg(32)->Arg(101)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
