#pragma once
// A loader: the callbacks through which the registry asks an application or the engine itself
// for the bytes behind a name. Results of the read callback are the values below; any other value
// is an error code, and the last one is what the caller sees when no loader succeeds.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/loaders/loaded_part.h"

inline constexpr int kLoaderLoaded = 0;
inline constexpr int kLoaderMadePart = 1;     // the data output is a finished LoadedPart_
inline constexpr int kLoaderNotMine = -3;     // not handled; the next loader is asked
inline constexpr int kLoaderNotFound = -1;    // also: no loader answered
inline constexpr int kLoaderReadFailed = -2;  // the file opened but could not be read whole

struct LoaderRequestStruct_TYP {
    const char* name;  // as the caller gave it, not upper-cased
    void* userData;
};

// A level of detail or an alternative of a named resource, as a loader reports it.
struct LoaderLODStruct_TYP {
    std::string name;
    float value = 0;
};
struct LoaderAlternativeStruct_TYP {
    std::string name;
    float value = 0;
};

using LoaderReadFn = int (*)(const LoaderRequestStruct_TYP* request, void** data,
                             std::uint32_t* size, std::uintptr_t* loaderName,
                             std::uintptr_t* loaderValue);
using LoaderFreeFn = void (*)(void* userData, void* data, std::uintptr_t loaderName,
                              std::uintptr_t loaderValue, LoadedPart_* part);
using LoaderReleaseNameFn = void (*)(void* userData, Loader_* loader, const char* resolvedName);
using LoaderLodLevelsFn = int (*)(void* userData, const char* name,
                                  std::vector<LoaderLODStruct_TYP>* levels);
using LoaderAlternativesFn = int (*)(void* userData, const char* name,
                                     std::vector<LoaderAlternativeStruct_TYP>* alternatives);

struct LoaderDescStruct_TYP {
    LoaderReadFn read = nullptr;  // required
    LoaderFreeFn free = nullptr;  // required
    LoaderReleaseNameFn releaseName = nullptr;
    void* userData = nullptr;
    LoaderLodLevelsFn getLodLevels = nullptr;
    LoaderAlternativesFn getAlternatives = nullptr;
};

class Loader_ {
  public:
    Loader_(std::uint32_t kind, const LoaderDescStruct_TYP& desc) : kind_(kind), desc_(desc) {}
    virtual ~Loader_() = default;

    std::uint32_t kind() const { return kind_; }
    const LoaderDescStruct_TYP& desc() const { return desc_; }

  private:
    std::uint32_t kind_;
    LoaderDescStruct_TYP desc_;
};
