#include "engine/loaders/all_loaders.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/base/text_encoding.h"

namespace {

void EraseValue(auto& list, const auto& value) {
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

AllLoaders_* g_currentLoaders = nullptr;

}  // namespace

AllLoaders_* CurrentLoaders() {
    return g_currentLoaders;
}

void SetCurrentLoaders(AllLoaders_* loaders) {
    g_currentLoaders = loaders;
}

AllLoaders_::~AllLoaders_() {
    TearDown();
}

void AllLoaders_::TearDown() {
    keeping_ = false;
    EvictAllParked();
    for (std::uint32_t kind : {kKindObjectFile, kKindMaterial}) {
        for (;;) {
            auto found = std::find_if(cache_.begin(), cache_.end(),
                                      [kind](auto* block) { return block->kind == kind; });
            if (found == cache_.end()) {
                break;
            }
            ReleaseLoadedData(*found);
        }
    }
    while (!cache_.empty()) {
        ReleaseLoadedData(cache_.front());
    }
    for (Loader_* loader : loaders_) {
        delete loader;
    }
    loaders_.clear();
}

Loader_* AllLoaders_::CreateLoader(std::uint32_t kind, const LoaderDescStruct_TYP& desc,
                                   bool priority) {
    auto* loader = new Loader_(kind, desc);
    if (priority) {
        loaders_.insert(loaders_.begin(), loader);
    } else {
        loaders_.push_back(loader);
    }
    return loader;
}

base::HResult AllLoaders_::ReleaseLoader(Loader_* loader) {
    EvictParkedIf([](const LoadedDataStruct_TYP& block,
                     const void* context) { return block.loader == context; },
                  loader);
    for (LoadedDataStruct_TYP* block : cache_) {
        if (block->loader != loader) {
            continue;
        }
        if (block->aside.holds()) {
            // The bytes were given back when they were set aside, and go as they would have
            // gone in memory; the name is still the loader's own.
            block->aside.Reset();
            block->readBack.reset();
            block->data = nullptr;
            if (block->loaderName != 0) {
                loader->desc().free(loader->desc().userData, nullptr, block->loaderName,
                                    block->loaderValue, nullptr);
            }
            block->loaderName = 0;
            block->loaderValue = 0;
        } else if (block->data != nullptr && !block->engineOwned) {
            loader->desc().free(loader->desc().userData, block->data, block->loaderName,
                                block->loaderValue, nullptr);
            block->data = nullptr;
            block->loaderName = 0;
            block->loaderValue = 0;
        }
        block->loader = nullptr;
    }
    const bool registered = std::find(loaders_.begin(), loaders_.end(), loader) != loaders_.end();
    EraseValue(loaders_, loader);
    delete loader;
    return registered ? base::kOk : base::kFail;
}

int AllLoaders_::Load(std::uint32_t kind, std::string_view name, bool useCache,
                      LoadedDataStruct_TYP** block, LoadedPart_** madePart) {
    *block = nullptr;
    if (madePart != nullptr) {
        *madePart = nullptr;
    }
    if (name.empty()) {
        return kLoaderNotFound;
    }
    const std::string upper = base::AsciiUpper(name);
    if (useCache) {
        for (LoadedDataStruct_TYP* cached : cache_) {
            if (cached->kind != kind || cached->IsStale() || cached->part == nullptr) {
                continue;
            }
            if (cached->resolvedName != upper && cached->requestName != upper) {
                continue;
            }
            if (cached->part->refCount_ == 0) {
                Unpark(cached->part);
            }
            ++cached->part->refCount_;
            *block = cached;
            return kLoaderLoaded;
        }
    }
    const std::string requested(name);
    int lastError = kLoaderNotFound;
    for (Loader_* loader : std::vector<Loader_*>(loaders_)) {
        if (loader->kind() != kind) {
            continue;
        }
        const LoaderRequestStruct_TYP request{requested.c_str(), loader->desc().userData};
        void* data = nullptr;
        std::uint32_t size = 0;
        std::uintptr_t loaderName = 0;
        std::uintptr_t loaderValue = 0;
        const int result = loader->desc().read(&request, &data, &size, &loaderName, &loaderValue);
        if (result == kLoaderMadePart) {
            if (madePart != nullptr) {
                *madePart = static_cast<LoadedPart_*>(data);
            }
            return kLoaderMadePart;
        }
        if (result == kLoaderNotMine) {
            continue;
        }
        if (result != kLoaderLoaded) {
            lastError = result;
            continue;
        }
        auto* made = new LoadedDataStruct_TYP;
        made->kind = kind;
        made->flags =
            useCache ? 0 : (LoadedDataStruct_TYP::kStale | LoadedDataStruct_TYP::kPrivate);
        made->data = size == 0 ? nullptr : static_cast<std::uint8_t*>(data);
        made->size = size;
        made->loader = loader;
        made->requestName = upper;
        if (loaderName != 0) {
            made->resolvedName = base::AsciiUpper(reinterpret_cast<const char*>(loaderName));
        }
        made->loaderName = loaderName;
        made->loaderValue = loaderValue;
        if (size == 0 && data != nullptr) {
            // The loader handed a buffer without content: give it back at once.
            loader->desc().free(loader->desc().userData, data, 0, 0, nullptr);
        }
        if (useCache) {
            cache_.push_back(made);
        }
        *block = made;
        return kLoaderLoaded;
    }
    return lastError;
}

LoadedDataStruct_TYP* AllLoaders_::CreateLoadedData(std::uint32_t size, const void* data,
                                                    std::uint32_t kind, std::string_view name) {
    auto* block = new LoadedDataStruct_TYP;
    block->kind = kind;
    block->size = size;
    if (data != nullptr && size != 0) {
        block->data = new std::uint8_t[size];
        std::memcpy(block->data, data, size);
    }
    block->engineOwned = true;
    block->resolvedName = base::AsciiUpper(name);
    cache_.push_back(block);
    return block;
}

void AllLoaders_::SetBytesAside(LoadedDataStruct_TYP* block) {
    if (!keepsFileData() || block == nullptr || block->data == nullptr || block->engineOwned ||
        block->loader == nullptr || block->aside.holds() || block->size < kLeastBytesSetAside) {
        return;
    }
    if (scratch_ == nullptr && !scratchFailed_) {
        std::error_code error;
        const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
        scratch_ = error ? nullptr : base::ScratchFile::Make(folder);
        scratchFailed_ = scratch_ == nullptr;
    }
    if (scratch_ == nullptr) {
        return;
    }
    const auto offset = scratch_->Keep({block->data, block->size});
    if (!offset) {
        return;
    }
    block->aside = AsideBytes(scratch_, *offset, block->size);
    // The bytes go back to the loader now, as for a block of no bytes: its name later.
    block->loader->desc().free(block->loader->desc().userData, block->data, 0, 0, nullptr);
    block->data = nullptr;
}

void AllLoaders_::FreeBlockData(LoadedDataStruct_TYP* block, LoadedPart_* part) {
    if (block->aside.holds()) {
        // The loader has had its bytes back; what is left is the copy and the loader's name.
        block->aside.Reset();
        block->readBack.reset();
        block->data = nullptr;
    }
    if (block->data != nullptr) {
        if (block->engineOwned) {
            delete[] block->data;
        } else if (block->loader != nullptr) {
            block->loader->desc().free(block->loader->desc().userData, block->data,
                                       block->loaderName, block->loaderValue, part);
        }
    } else if (!block->engineOwned && block->loader != nullptr && block->loaderName != 0) {
        // Bytes of size 0 were given back at load time; the loader's name is still its own.
        block->loader->desc().free(block->loader->desc().userData, nullptr, block->loaderName,
                                   block->loaderValue, part);
    }
    block->data = nullptr;
    block->loaderName = 0;
    block->loaderValue = 0;
}

void AllLoaders_::FreeLoadedData(LoadedDataStruct_TYP* block, LoadedPart_* part) {
    if (block == nullptr) {
        return;
    }
    if (!keepsFileData()) {
        FreeBlockData(block, part);
    }
    block->part = part;
}

void AllLoaders_::DestroyBlock(LoadedDataStruct_TYP* block) {
    LoadedPart_* part = block->part;
    block->part = nullptr;
    if (part != nullptr) {
        part->loadedData_ = nullptr;
        delete part;
    }
    delete block;
}

base::HResult AllLoaders_::ReleaseLoadedData(LoadedDataStruct_TYP* block) {
    if (block == nullptr) {
        return base::kInvalidArg;
    }
    if (block->IsPrivate()) {
        if (block->engineOwned) {
            delete[] block->data;
            block->data = nullptr;
        } else {
            FreeBlockData(block, block->part);
        }
        DestroyBlock(block);
        return base::kOk;
    }
    auto found = std::find(cache_.begin(), cache_.end(), block);
    if (found == cache_.end()) {
        return base::kFail;
    }
    FreeBlockData(block, block->part);
    if (block->loader != nullptr && block->loader->desc().releaseName != nullptr) {
        block->loader->desc().releaseName(block->loader->desc().userData, block->loader,
                                          block->resolvedName.c_str());
    }
    cache_.erase(found);
    DestroyBlock(block);
    return base::kOk;
}

namespace {

// Asks each loader of the kind that has the callback, in list order: the first 0 wins, "not
// mine" is ignored, otherwise the last error (or "not found") is the answer.
template <typename Entry, typename Callback>
int AskLoaders(const std::vector<Loader_*>& loaders, std::uint32_t kind, std::string_view name,
               std::vector<Entry>& entries, Callback LoaderDescStruct_TYP::*callback) {
    const std::string text(name);
    int lastError = kLoaderNotFound;
    for (Loader_* loader : loaders) {
        const Callback ask = loader->desc().*callback;
        if (loader->kind() != kind || ask == nullptr) {
            continue;
        }
        entries.clear();
        const int result = ask(loader->desc().userData, text.c_str(), &entries);
        if (result == kLoaderLoaded) {
            return result;
        }
        if (result != kLoaderNotMine) {
            lastError = result;
        }
    }
    return lastError;
}

}  // namespace

int AllLoaders_::GetLodLevels(std::uint32_t kind, std::string_view name,
                              std::vector<LoaderLODStruct_TYP>& levels) {
    return AskLoaders(loaders_, kind, name, levels, &LoaderDescStruct_TYP::getLodLevels);
}

int AllLoaders_::LoadWithLoader(std::uint32_t kind, std::string_view name,
                                std::vector<LoaderAlternativeStruct_TYP>& alternatives) {
    return AskLoaders(loaders_, kind, name, alternatives, &LoaderDescStruct_TYP::getAlternatives);
}

void AllLoaders_::RemoveFromLoadCache(std::uint32_t kind) {
    EvictParkedIf(
        [](const LoadedDataStruct_TYP& block, const void* context) {
            return block.kind == *static_cast<const std::uint32_t*>(context);
        },
        &kind);
    for (LoadedDataStruct_TYP* block : cache_) {
        if (block->kind == kind) {
            block->flags |= LoadedDataStruct_TYP::kStale;
        }
    }
}

void AllLoaders_::Park(LoadedPart_* part) {
    part->ReleaseDeviceObjects();
    if (!keeping_) {
        return;
    }
    const std::uint32_t size = part->loadedData_->size;
    while (!parked_.empty() && std::uint64_t{parkedBytes_} + size > budget_) {
        LoadedPart_* oldest = parked_.front();
        parked_.erase(parked_.begin());
        parkedBytes_ -= oldest->loadedData_->size;
        ReleaseLoadedData(oldest->loadedData_);
    }
    parked_.push_back(part);
    parkedBytes_ += size;
}

void AllLoaders_::Unpark(LoadedPart_* part) {
    auto found = std::find(parked_.begin(), parked_.end(), part);
    if (found != parked_.end()) {
        parked_.erase(found);
        parkedBytes_ -= part->loadedData_->size;
    }
}

void AllLoaders_::EvictParkedIf(bool (*matches)(const LoadedDataStruct_TYP&, const void*),
                                const void* context) {
    for (std::size_t i = 0; i < parked_.size();) {
        LoadedPart_* part = parked_[i];
        if (!matches(*part->loadedData_, context)) {
            ++i;
            continue;
        }
        parked_.erase(parked_.begin() + static_cast<std::ptrdiff_t>(i));
        parkedBytes_ -= part->loadedData_->size;
        ReleaseLoadedData(part->loadedData_);
    }
}

void AllLoaders_::EvictAllParked() {
    EvictParkedIf([](const LoadedDataStruct_TYP&, const void*) { return true; }, nullptr);
    parkedBytes_ = 0;
}

bool AllLoaders_::SetOption(std::uint32_t index, std::uint8_t value) {
    if (index >= kOptionCount) {
        return false;
    }
    options_[index] = value;
    return true;
}
