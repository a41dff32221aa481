#pragma once
// A started engine for fuzz entry points whose readers build models, materials and textures.
// Object files are served from the fuzz input under one name; every other name a reader asks
// for (textures, materials, model paths, side data) is not found, so that no input reaches the
// disk and every run sees the same world.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "engine/loaders/loaded_part.h"
#include "engine/loaders/loader.h"
#include "engine/zv_api.h"

namespace fuzz_engine {

// The object file's name; the leading '*' keeps the loader from searching a folder.
inline constexpr char kObjectName[] = "*FUZZ-INPUT";

inline std::span<const std::uint8_t> g_input;

inline int ServeInput(const LoaderRequestStruct_TYP* request, void** data, std::uint32_t* size,
                      std::uintptr_t*, std::uintptr_t*) {
    if (std::strcmp(request->name, kObjectName) != 0) {
        return kLoaderNotFound;
    }
    void* copy = std::malloc(g_input.empty() ? 1 : g_input.size());
    if (!g_input.empty()) {
        std::memcpy(copy, g_input.data(), g_input.size());
    }
    *data = copy;
    *size = static_cast<std::uint32_t>(g_input.size());
    return kLoaderLoaded;
}

inline int FindNothing(const LoaderRequestStruct_TYP*, void**, std::uint32_t*, std::uintptr_t*,
                       std::uintptr_t*) {
    return kLoaderNotFound;
}

inline void FreeCopy(void*, void* data, std::uintptr_t, std::uintptr_t, LoadedPart_*) {
    std::free(data);
}

// Starts the engine and puts the fuzz loaders in front of the engine's own; aborts when no
// device starts, as nothing could be read then.
inline void Start() {
    if (ZVStart(nullptr) != base::kOk) {
        std::abort();
    }
    for (std::uint32_t kind :
         {kKindTexture, kKindMaterial, kKindObjectFile, kKindModelPath, kKindContainerData}) {
        LoaderDescStruct_TYP desc;
        desc.read = kind == kKindObjectFile ? ServeInput : FindNothing;
        desc.free = FreeCopy;
        Loader_* loader = nullptr;
        if (ZVCreateLoader(kind, &desc, 1, &loader) != base::kOk) {
            std::abort();
        }
    }
}

}  // namespace fuzz_engine
