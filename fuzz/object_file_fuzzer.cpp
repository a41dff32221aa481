// Object files of every format through the engine's one entry for them: recognised by content,
// read, and built into a model, or refused with an error.

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/loaders/object_loader.h"
#include "engine/zv_api.h"
#include "fuzz_engine.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_engine::g_input = std::span<const std::uint8_t>(data, size);
    Model_* model = nullptr;
    if (base::Succeeded(LoadObjectFile(fuzz_engine::kObjectName, {.useCache = false}, &model))) {
        ZVReleaseModel(&model);
    }
    return 0;
}
