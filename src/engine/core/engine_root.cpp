#include "engine/core/engine_root.h"

#include "engine/loaders/object_loader.h"
#include "engine/resources/material.h"
#include "engine/resources/tex_effects.h"
#include "engine/resources/texture.h"
#include "platform/base/text_encoding.h"

namespace {

AllGlobals_* g_currentRoot = nullptr;
std::shared_ptr<gfx::Driver> (*g_driverFactory)() = nullptr;

// Resource units start in this order and shut down in the other order below.
constexpr std::uint32_t kStartOrder[] = {kKindTexture, kKindMaterial, kKindObjectFile,
                                         kKindModelPath};
constexpr std::uint32_t kShutdownOrder[] = {kKindModelPath, kKindTexture, kKindMaterial,
                                            kKindObjectFile};

}  // namespace

AllGlobals_* CurrentRoot() {
    return g_currentRoot;
}

AllGlobals_* StartedRoot() {
    return g_currentRoot != nullptr && g_currentRoot->engineStarted() ? g_currentRoot : nullptr;
}

void RecordPartMadeFromBlock(LoadedDataStruct_TYP* loadedData, LoadedPart_* part) {
    AllGlobals_* root = CurrentRoot();
    if (loadedData == nullptr || root == nullptr) {
        return;
    }
    // The loader's words go to the callback as they were before the bytes were freed.
    const std::uintptr_t loaderName = loadedData->loaderName;
    const std::uintptr_t loaderValue = loadedData->loaderValue;
    root->loaders().FreeLoadedData(loadedData, part);
    if (root->creationCallback != nullptr) {
        const std::string name = part->LoadedName();
        root->creationCallback(loaderName, loadedData->kind, name.c_str(), loaderValue, part);
    }
}

void SetDriverFactoryForTests(std::shared_ptr<gfx::Driver> (*openDriver)()) {
    g_driverFactory = openDriver;
}

AllGlobals_::AllGlobals_(const StartParams& params, std::shared_ptr<gfx::Driver> (*openDriver)())
    : devices_(std::make_unique<AllDevices_>(params, openDriver)),
      loaders_(std::make_unique<AllLoaders_>()),
      engineStarted_(devices_->initialised()) {
    SetCurrentLoaders(loaders_.get());
}

AllGlobals_::~AllGlobals_() {
    loaders_->EvictAllParked();
    loaders_->set_keeping(false);
    LoadedPart_::Release(defaultMaterial);
    defaultMaterial = nullptr;
    for (auto* list : {&glowImages, &flareImages}) {
        for (Texture_*& image : *list) {
            ReleaseTexture(image);
            image = nullptr;
        }
        list->clear();
    }
    for (std::uint32_t kind : kShutdownOrder) {
        UnregisterBuiltinLoader(kind);
    }
    loaders_->TearDown();
    SetCurrentLoaders(nullptr);
    loaders_.reset();
    if (startCount == 0) {
        devices_->ReleaseDevicesAndDriver();
    }
    devices_.reset();
}

std::uint32_t AllGlobals_::startResult() const {
    return devices_->initialised() ? 0u : devices_->startStatus();
}

void AllGlobals_::RegisterBuiltinLoader(std::uint32_t kind) {
    LoaderSlot& slot = slots[kind];
    if (slot.loader != nullptr) {
        return;
    }
    slot.loader = loaders_->CreateLoader(kind, BuiltinFileLoaderDesc(&slot.searchPath), false);
}

void AllGlobals_::UnregisterBuiltinLoader(std::uint32_t kind) {
    LoaderSlot& slot = slots[kind];
    if (slot.loader == nullptr) {
        return;
    }
    slot.searchPath = SearchPathStruct_TYP{};
    slot.lastPath.reset();
    loaders_->ReleaseLoader(slot.loader);
    slot.loader = nullptr;
}

Material_* AllGlobals_::GetDefaultMaterial() {
    if (defaultMaterial == nullptr) {
        defaultMaterial = new Material_(0.5f, 0.5f, 0.5f, 1.0f, false);
    }
    return defaultMaterial;
}

base::HResult ZVInitStartParams(StartParams* params) {
    if (params != nullptr) {
        *params = StartParams{};
    }
    return base::kOk;
}

base::HResult ZVStart(const StartParams* params) {
    const StartParams block = params != nullptr ? *params : StartParams{};
    if (g_currentRoot != nullptr) {
        ++g_currentRoot->startCount;
        return static_cast<base::HResult>(g_currentRoot->startResult());
    }
    g_currentRoot = new AllGlobals_(block, g_driverFactory);
    for (std::uint32_t kind : kStartOrder) {
        g_currentRoot->RegisterBuiltinLoader(kind);
    }
    g_currentRoot->texEffects = RegisterTexEffects();
    g_currentRoot->loadModelByName = &LoadModelForMaterial;
    ++g_currentRoot->startCount;
    return static_cast<base::HResult>(g_currentRoot->startResult());
}

base::HResult ZVStop() {
    if (g_currentRoot == nullptr) {
        return base::kFail;
    }
    if (--g_currentRoot->startCount > 0) {
        return base::kOk;
    }
    g_currentRoot->texEffects.clear();
    delete g_currentRoot;
    g_currentRoot = nullptr;
    return base::kOk;
}
