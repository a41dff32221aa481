// Writing a loaded model as an object container, at a tenth of the triangles and in full, so
// that the two show how the cost grows: the chunk codec, the geometry block and the container
// records. The argument is the grid size, as for loading.

#include <benchmark/benchmark.h>

#include <string>

#include "database/p3d/container_format.h"
#include "database/p3d/object_writer.h"
#include "engine/zv_api.h"
#include "generated_models.h"

namespace {

constexpr int kMeshes = 49;

void BM_WriteE3d_Zenor(benchmark::State& state) {
    const int cells = static_cast<int>(state.range(0));
    if (ZVStart(nullptr) != base::kOk) {
        state.SkipWithError("the engine did not start");
        return;
    }
    Model_* model = nullptr;
    Object_* object = nullptr;
    if (ZVLoadModel(bench::GridFile3ds(kMeshes, cells).c_str(), &model) != base::kOk ||
        ZVCreateObject(model, &object, nullptr) != base::kOk) {
        state.SkipWithError("the model did not load");
    } else {
        Object_* const objects[] = {object};
        std::size_t written = 0;
        for (auto _ : state) {
            std::string error;
            auto bytes = database::p3d::WriteObjects(
                objects, nullptr, database::p3d::kObjectContainerType, nullptr, &error);
            if (!bytes) {
                state.SkipWithError(error.c_str());
                break;
            }
            written = bytes->size();
        }
        state.counters["bytes"] = static_cast<double>(written);
        state.counters["triangles"] = static_cast<double>(bench::GridTriangles(kMeshes, cells));
    }
    ZVReleaseObject(&object);
    ZVReleaseModel(&model);
    ZVStop();
}

BENCHMARK(BM_WriteE3d_Zenor)->Arg(32)->Arg(101)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
