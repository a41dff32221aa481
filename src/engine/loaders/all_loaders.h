#pragma once
// The registry of loaders, the cache of the blocks they delivered, and the budgeted cache of
// released parts that lets a part whose last user let go be revived without reading it again.
//
// Names are matched upper-cased, byte for byte. The registry has no lock: the engine API is used
// from one thread.

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/loaders/loaded_part.h"
#include "engine/loaders/loader.h"
#include "platform/base/result.h"

class AllLoaders_ {
  public:
    static constexpr std::uint32_t kDefaultBudget = 4 * 1024 * 1024;
    static constexpr std::size_t kOptionCount = 5;
    static constexpr std::size_t kOptionKeepFileData = 0;

    AllLoaders_() = default;
    AllLoaders_(const AllLoaders_&) = delete;
    AllLoaders_& operator=(const AllLoaders_&) = delete;
    // Switches keeping off, evicts every parked part, releases the cached blocks (objects, then
    // materials, then the rest) and deletes every loader.
    virtual ~AllLoaders_();
    // What the destructor does, while the registry is still reachable by the parts it destroys.
    void TearDown();

    // Registers a loader: at the end of the list, or at its front with `priority`.
    Loader_* CreateLoader(std::uint32_t kind, const LoaderDescStruct_TYP& desc, bool priority);
    // Detaches every cached block of the loader, unregisters and deletes it. kFail when it was
    // not registered; it is deleted all the same.
    base::HResult ReleaseLoader(Loader_* loader);

    // 0 with a block (cached or new), 1 with a finished part that a loader made, or an error
    // (kLoaderNotFound for an empty name or when no loader answered). A cached block's part,
    // when it has one, comes back with one more reference.
    int Load(std::uint32_t kind, std::string_view name, bool useCache, LoadedDataStruct_TYP** block,
             LoadedPart_** madePart = nullptr);
    int LoadFile(std::uint32_t kind, std::string_view name, LoadedDataStruct_TYP** block) {
        return Load(kind, name, true, block);
    }

    // A cached block over a copy of bytes in memory, under the upper-cased name.
    LoadedDataStruct_TYP* CreateLoadedData(std::uint32_t size, const void* data, std::uint32_t kind,
                                           std::string_view name);

    // Frees the block's bytes (unless file data is kept) and records the part made from it.
    // A null block is accepted.
    void FreeLoadedData(LoadedDataStruct_TYP* block, LoadedPart_* part);

    // While file data is kept: moves a loader's bytes of the block into the scratch file, once
    // what is made of them no longer reads them. KeptBytes reads them back. Small blocks, and
    // bytes that cannot be written out, stay in memory.
    void SetBytesAside(LoadedDataStruct_TYP* block);
    static constexpr std::uint32_t kLeastBytesSetAside = 1024 * 1024;

    // Hands a block back: it is removed, its part destroyed. kFail for a shared block that is
    // not in the cache.
    base::HResult ReleaseLoadedData(LoadedDataStruct_TYP* block);

    // Levels of detail and alternatives: the first loader of the kind that answers 0 wins.
    int GetLodLevels(std::uint32_t kind, std::string_view name,
                     std::vector<LoaderLODStruct_TYP>& levels);
    int LoadWithLoader(std::uint32_t kind, std::string_view name,
                       std::vector<LoaderAlternativeStruct_TYP>& alternatives);

    // Evicts the parked parts of the kind and makes its cached blocks stale.
    void RemoveFromLoadCache(std::uint32_t kind);

    // The released-part cache.
    void Park(LoadedPart_* part);
    bool keeping() const { return keeping_; }
    void set_keeping(bool keep) { keeping_ = keep; }
    void EvictAllParked();
    std::uint32_t parkedBytes() const { return parkedBytes_; }
    std::size_t parkedCount() const { return parked_.size(); }
    std::uint32_t budget() const { return budget_; }
    void set_budget(std::uint32_t budget) { budget_ = budget; }

    const std::vector<Loader_*>& loaders() const { return loaders_; }
    const std::vector<LoadedDataStruct_TYP*>& cachedBlocks() const { return cache_; }

    bool SetOption(std::uint32_t index, std::uint8_t value);
    bool keepsFileData() const { return options_[kOptionKeepFileData] != 0; }

  private:
    void FreeBlockData(LoadedDataStruct_TYP* block, LoadedPart_* part);
    void DestroyBlock(LoadedDataStruct_TYP* block);
    void EvictParkedIf(bool (*matches)(const LoadedDataStruct_TYP&, const void*),
                       const void* context);
    void Unpark(LoadedPart_* part);

    std::vector<Loader_*> loaders_;
    std::vector<LoadedDataStruct_TYP*> cache_;  // in order of creation
    std::vector<LoadedPart_*> parked_;          // oldest first
    std::uint32_t parkedBytes_ = 0;
    std::uint32_t budget_ = kDefaultBudget;
    bool keeping_ = true;
    std::array<std::uint8_t, kOptionCount> options_{};
    std::shared_ptr<base::ScratchFile> scratch_;  // made when first needed
    bool scratchFailed_ = false;
};

// The registry of the running engine, or null while it is stopped. The engine root installs it.
AllLoaders_* CurrentLoaders();
void SetCurrentLoaders(AllLoaders_* loaders);
