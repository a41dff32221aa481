// The stages of loading a 3DS file into a drawable model, each on its own, at a tenth of the
// triangles and in full (the argument is the grid size, as in the load benchmark): reading the
// file's bytes as the program reads them, parsing its chunks, setting the bytes aside in the
// loaders' scratch file once they are parsed, gathering its meshes into one vertex and index
// list, and building the model (cutting it into chunks, preparing them side by
// side, putting them on the device and the bounds). Ten times the triangles may cost at most
// ten times in every stage.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/geometry/model.h"
#include "engine/loaders/build_3ds.h"
#include "engine/loaders/builtin_file_loader.h"
#include "engine/loaders/import_3ds.h"
#include "engine/loaders/loaded_geometry.h"
#include "engine/loaders/object_loader.h"
#include "engine/zv_api.h"
#include "generated_models.h"
#include "platform/base/file.h"
#include "platform/base/scratch_file.h"

namespace {

constexpr int kMeshes = 49;

enum class Stage { Read, Parse, SetAside, Gather, Build };

void BM_LoadStage_Zenor(benchmark::State& state, Stage stage) {
    const int cells = static_cast<int>(state.range(0));
    const std::string& file = bench::GridFile3ds(kMeshes, cells);
    const auto bytes = base::ReadFileBytes(file);
    if (!bytes || ZVStart(nullptr) != base::kOk) {
        state.SkipWithError("the file could not be read or the engine did not start");
        return;
    }
    // Where the loaders set a parsed file's bytes aside: made once, as the program makes it.
    std::shared_ptr<base::ScratchFile> scratch;
    if (stage == Stage::SetAside &&
        (scratch = base::ScratchFile::Make(std::filesystem::temp_directory_path())) == nullptr) {
        state.SkipWithError("no scratch file could be made");
        ZVStop();
        return;
    }
    tds::ImportRecord record;
    std::string reason;
    if (!tds::Parse3dsData(*bytes, record, &reason)) {
        state.SkipWithError(reason.c_str());
        ZVStop();
        return;
    }
    for (auto _ : state) {
        switch (stage) {
            case Stage::Read: {
                // Read as the program reads an object file, into fresh pages at both sizes: a
                // small buffer would otherwise come back warm from the heap between iterations
                // while a large one is mapped afresh each time.
                state.PauseTiming();
                malloc_trim(0);
                state.ResumeTiming();
                benchmark::DoNotOptimize(ReadWholeFile("", "", file));
                break;
            }
            case Stage::Parse: {
                tds::ImportRecord parsed;
                benchmark::DoNotOptimize(tds::Parse3dsData(*bytes, parsed, &reason));
                break;
            }
            case Stage::SetAside: {
                // Written at the end of the scratch file, as the loaders keep a file's bytes;
                // its disk space is given back between iterations, so each one writes new pages.
                const auto offset = scratch->Keep(*bytes);
                state.PauseTiming();
                if (offset) {
                    scratch->Discard(*offset, bytes->size());
                } else {
                    state.SkipWithError("the bytes could not be written to the scratch file");
                }
                state.ResumeTiming();
                break;
            }
            case Stage::Gather: {
                LoadedGeometry geometry;
                benchmark::DoNotOptimize(tds::Build3dsGeometry(record, geometry, &reason));
                break;
            }
            case Stage::Build: {
                state.PauseTiming();
                LoadedGeometry geometry;
                tds::Build3dsGeometry(record, geometry, &reason);
                auto* model = new Model_();
                state.ResumeTiming();
                const base::HResult built = BuildModelFromLoadedGeometry(geometry, false, *model);
                state.PauseTiming();
                ZVReleaseModel(&model);
                state.ResumeTiming();
                if (base::Failed(built)) {
                    state.SkipWithError("the model was not built");
                }
                break;
            }
        }
    }
    ZVStop();
    state.counters["triangles"] = static_cast<double>(bench::GridTriangles(kMeshes, cells));
}

const bool kRegistered = [] {
    const struct {
        const char* name;
        Stage stage;
    } stages[] = {{"read", Stage::Read},
                  {"parse", Stage::Parse},
                  {"set_aside", Stage::SetAside},
                  {"gather", Stage::Gather},
                  {"build", Stage::Build}};
    for (const auto& [name, stage] : stages) {
        benchmark::RegisterBenchmark((std::string("BM_LoadStage_Zenor/") + name).c_str(),
                                     BM_LoadStage_Zenor, stage)
            ->Arg(32)
            ->Arg(101)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    return true;
}();

}  // namespace
