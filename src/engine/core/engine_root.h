#pragma once
// The engine root: all engine state hangs off one AllGlobals_, made by the first ZVStart and
// destroyed by the ZVStop that matches the last start. Every API function reaches the engine
// through CurrentRoot().

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/devices.h"
#include "engine/core/start_params.h"
#include "engine/loaders/all_loaders.h"
#include "engine/loaders/builtin_file_loader.h"

class CTexEffect;
class Material_;
class Texture_;

// Called for every texture and material made from loaded data: (the loader's first word, the
// resource kind, the name it was loaded under, the loader's second word, the new part).
using PartCreatedCallback = void (*)(std::uintptr_t loaderName, std::uint32_t kind,
                                     const char* name, std::uintptr_t loaderValue,
                                     LoadedPart_* part);

// One built-in loader per resource kind 0 to 3, with its search path.
struct LoaderSlot {
    Loader_* loader = nullptr;
    SearchPathStruct_TYP searchPath;
    std::optional<std::string> lastPath;  // directory of the last file loaded (materials)
};

class AllGlobals_ {
  public:
    static constexpr std::uint32_t kFilterLinear = 2;

    AllGlobals_(const StartParams& params, std::shared_ptr<gfx::Driver> (*openDriver)());
    virtual ~AllGlobals_();
    AllGlobals_(const AllGlobals_&) = delete;
    AllGlobals_& operator=(const AllGlobals_&) = delete;

    AllDevices_& devices() { return *devices_; }
    AllLoaders_& loaders() { return *loaders_; }
    AllLoaders_* loadersOrNull() { return loaders_.get(); }
    bool engineStarted() const { return engineStarted_; }
    std::uint32_t startResult() const;

    std::uint32_t startCount = 0;
    std::array<LoaderSlot, 4> slots;  // by resource kind 0 to 3
    std::vector<std::unique_ptr<CTexEffect>> texEffects;
    std::vector<Texture_*> glowImages;
    std::vector<Texture_*> flareImages;
    Material_* defaultMaterial = nullptr;
    std::uint32_t magFilter = kFilterLinear;
    std::uint32_t minFilter = kFilterLinear;
    PartCreatedCallback creationCallback = nullptr;
    // Loads a model by file name for the materials that refer to one; set by the model unit.
    LoadedPart_* (*loadModelByName)(const std::string& name) = nullptr;
    // Held by scene rendering around its device work.
    std::recursive_mutex renderLock;

    // Registers the built-in loader of a kind when its slot is still empty.
    void RegisterBuiltinLoader(std::uint32_t kind);
    void UnregisterBuiltinLoader(std::uint32_t kind);

    // The engine's default material, made on first use.
    Material_* GetDefaultMaterial();

  private:
    std::unique_ptr<AllDevices_> devices_;
    std::unique_ptr<AllLoaders_> loaders_;
    bool engineStarted_ = false;
};

AllGlobals_* CurrentRoot();

// Records a part just made from a block in it (its file bytes are freed unless kept) and tells
// the creation callback. Null data or no engine: nothing happens.
void RecordPartMadeFromBlock(LoadedDataStruct_TYP* loadedData, LoadedPart_* part);
// The root when it is there and started, else null: the test every API function makes first.
AllGlobals_* StartedRoot();

// For tests: the driver that the next first start opens (null restores the real one).
void SetDriverFactoryForTests(std::shared_ptr<gfx::Driver> (*openDriver)());
