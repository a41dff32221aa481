#include "engine_client/loaded_part_names.h"

#include "engine/zv_api.h"

namespace zoruvis {

namespace {

// The engine's copies of both names, freed when they go out of scope, whatever happens between.
struct EngineNameCopies {
    char* requested = nullptr;
    char* resolved = nullptr;

    EngineNameCopies() = default;
    EngineNameCopies(const EngineNameCopies&) = delete;
    EngineNameCopies& operator=(const EngineNameCopies&) = delete;
    ~EngineNameCopies() { ZVFreeTextureFileName(&requested, &resolved); }
};

std::string TextOf(const char* name) {
    return name != nullptr ? std::string(name) : std::string();
}

}  // namespace

std::optional<LoadedPartNames> GetLoadedPartNames(LoadedPart_* part) {
    // Both names are asked for at once: the callers pick the one they want from the pair.
    EngineNameCopies copies;
    if (ZVGetTextureFileName(part, &copies.requested, &copies.resolved) != base::kOk) {
        return std::nullopt;
    }
    return LoadedPartNames{TextOf(copies.requested), TextOf(copies.resolved)};
}

}  // namespace zoruvis
