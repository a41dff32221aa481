#include "engine/core/engine_memory.h"
#include "engine/zv_api.h"

base::HResult ZVFreeString(char** text) {
    engine_memory::FreeAndNull(text);
    return base::kOk;
}

base::HResult ZVFreeArray(std::uint8_t** array) {
    engine_memory::FreeAndNull(array);
    return base::kOk;
}
