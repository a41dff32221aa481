#include "engine/core/engine_memory.h"
#include "engine/core/engine_root.h"
#include "engine/zv_api.h"

base::HResult ZVCreateLoader(std::uint32_t kind, const LoaderDescStruct_TYP* desc,
                             std::uint8_t priority, Loader_** loader) {
    AllGlobals_* root = StartedRoot();
    if (root == nullptr) {
        return base::kFail;
    }
    if (desc == nullptr || desc->read == nullptr || desc->free == nullptr || loader == nullptr) {
        return base::kInvalidArg;
    }
    *loader = root->loaders().CreateLoader(kind, *desc, priority != 0);
    return base::kOk;
}

base::HResult ZVReleaseLoader(Loader_** loader) {
    AllGlobals_* root = StartedRoot();
    if (root == nullptr) {
        return base::kFail;
    }
    if (loader == nullptr) {
        return base::kInvalidArg;
    }
    if (*loader == nullptr) {
        return base::kOk;
    }
    for (LoaderSlot& slot : root->slots) {
        if (slot.loader == *loader) {
            slot.loader = nullptr;  // a built-in loader released by hand
        }
    }
    const base::HResult result = root->loaders().ReleaseLoader(*loader);
    *loader = nullptr;
    return result;
}

base::HResult ZVRemoveFromLoadCache(std::uint32_t kind) {
    AllGlobals_* root = StartedRoot();
    if (root == nullptr) {
        return base::kFail;
    }
    root->loaders().RemoveFromLoadCache(kind);
    return base::kOk;
}

base::HResult ZVSetEngineOption(std::uint32_t index, std::uint8_t value) {
    AllGlobals_* root = StartedRoot();
    if (root == nullptr) {
        return base::kFail;
    }
    return root->loaders().SetOption(index, value) ? base::kOk : base::kInvalidArg;
}

base::HResult ZVGetLoadedPartData(LoadedPart_* part, std::uint32_t* size, const std::uint8_t** data,
                                  const char** resolvedName) {
    if (StartedRoot() == nullptr) {
        return base::kFail;
    }
    if (part == nullptr) {
        return base::kInvalidArg;
    }
    if (size != nullptr) {
        *size = 0;
    }
    if (data != nullptr) {
        *data = nullptr;
    }
    if (resolvedName != nullptr) {
        *resolvedName = nullptr;
    }
    LoadedDataStruct_TYP* block = part->loadedData();
    if (block == nullptr) {
        return base::kOk;
    }
    if (size != nullptr) {
        *size = block->size;
    }
    if (data != nullptr) {
        *data = KeptBytes(*block);
    }
    if (resolvedName != nullptr && !block->resolvedName.empty()) {
        *resolvedName = block->resolvedName.c_str();
    }
    return base::kOk;
}

base::HResult ZVSetLoadedPartName(LoadedPart_* part, const char* name) {
    if (StartedRoot() == nullptr) {
        return base::kFail;
    }
    if (part == nullptr || name == nullptr) {
        return base::kInvalidArg;
    }
    part->SetName(name);
    return base::kOk;
}

base::HResult ZVGetTextureFileName(LoadedPart_* part, char** requestName, char** resolvedName) {
    if (StartedRoot() == nullptr) {
        return base::kFail;
    }
    // Either name may be left out: a caller that needs one asks for that one only.
    if (part == nullptr || (requestName == nullptr && resolvedName == nullptr)) {
        return base::kInvalidArg;
    }
    const auto copyOut = [](char** out, const std::string& name) {
        if (out != nullptr) {
            *out = name.empty() ? nullptr : engine_memory::DuplicateString(name);
        }
    };
    copyOut(requestName, {});
    copyOut(resolvedName, {});
    const LoadedDataStruct_TYP* block = part->loadedData();
    if (block == nullptr) {
        return base::kFail;
    }
    copyOut(requestName, block->requestName);
    copyOut(resolvedName, block->resolvedName);
    return base::kOk;
}

base::HResult ZVFreeTextureFileName(char** requestName, char** resolvedName) {
    engine_memory::FreeAndNull(requestName);
    engine_memory::FreeAndNull(resolvedName);
    return base::kOk;
}

base::HResult ZVSetTextureWriteProtectCallback(PartCreatedCallback callback) {
    AllGlobals_* root = StartedRoot();
    if (root == nullptr) {
        return base::kFail;
    }
    if (root->creationCallback != nullptr && callback != nullptr) {
        return base::kFail;
    }
    root->creationCallback = callback;
    return base::kOk;
}

base::HResult ZVGetPartSourceName(LoadedPart_* part, char** name) {
    if (part == nullptr || name == nullptr || part->loadedData() == nullptr ||
        part->LoadedName().empty()) {
        return base::kFail;
    }
    *name = engine_memory::DuplicateString(part->LoadedName());
    return base::kOk;
}

base::HResult ZVSetPartUserObject(LoadedPart_* part, std::uint32_t key, PartUserObject* object) {
    if (part == nullptr) {
        return base::kInvalidArg;
    }
    part->SetUserObject(key, object);
    return base::kOk;
}

base::HResult ZVGetPartUserObject(LoadedPart_* part, std::uint32_t key, PartUserObject** object) {
    if (part == nullptr || object == nullptr) {
        return base::kInvalidArg;
    }
    *object = part->GetUserObject(key);
    return base::kOk;
}
