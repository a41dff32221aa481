#include "engine/loaders/loaded_part.h"

#include "engine/loaders/all_loaders.h"
#include "platform/base/text_encoding.h"

const std::uint8_t* KeptBytes(LoadedDataStruct_TYP& block) {
    if (block.data == nullptr && block.aside.holds()) {
        auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(block.size);
        if (block.aside.Read(bytes.get())) {
            block.readBack = std::move(bytes);
            block.data = block.readBack.get();
        }
    }
    return block.data;
}

LoadedPart_::~LoadedPart_() {
    if (loadedData_ != nullptr && loadedData_->IsPrivate() && loadedData_->part == this) {
        if (loadedData_->engineOwned) {
            delete[] loadedData_->data;
        }
        delete loadedData_;
    }
    for (auto& [key, object] : userObjects_) {
        if (object != nullptr) {
            object->Release();
        }
    }
}

std::int32_t LoadedPart_::Release(LoadedPart_* part) {
    if (part == nullptr) {
        return 0;
    }
    if (--part->refCount_ > 0) {
        return part->refCount_;
    }
    part->refCount_ = 0;
    LoadedDataStruct_TYP* block = part->loadedData_;
    AllLoaders_* loaders = CurrentLoaders();
    if (block != nullptr && loaders != nullptr) {
        if (block->part != part) {
            // The block was built into another part; this one only borrowed its name.
            part->loadedData_ = nullptr;
        } else if (!block->IsStale()) {
            if (loaders->keeping()) {
                loaders->Park(part);
            } else {
                loaders->ReleaseLoadedData(block);
            }
            return 0;
        } else if (!block->IsPrivate()) {
            loaders->ReleaseLoadedData(block);
            return 0;
        }
    }
    delete part;  // a private block goes with it
    return 0;
}

void LoadedPart_::SetName(std::string_view name) {
    if (loadedData_ == nullptr) {
        loadedData_ = new LoadedDataStruct_TYP;
        loadedData_->flags = LoadedDataStruct_TYP::kStale | LoadedDataStruct_TYP::kPrivate;
        loadedData_->kind = kKindTexture;
        loadedData_->part = this;
    }
    loadedData_->resolvedName = base::AsciiUpper(name);
}

std::string LoadedPart_::LoadedName() const {
    if (loadedData_ == nullptr) {
        return {};
    }
    return loadedData_->resolvedName.empty() ? loadedData_->requestName : loadedData_->resolvedName;
}

void LoadedPart_::SetUserObject(std::uint32_t key, PartUserObject* object) {
    if (object != nullptr) {
        object->AddRef();
    }
    PartUserObject*& slot = userObjects_[key];
    if (slot != nullptr) {
        slot->Release();
    }
    slot = object;
}

PartUserObject* LoadedPart_::GetUserObject(std::uint32_t key) const {
    auto found = userObjects_.find(key);
    return found == userObjects_.end() ? nullptr : found->second;
}
