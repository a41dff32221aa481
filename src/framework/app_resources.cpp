// Materials and models that string resources name, and the application's default materials.

#include "database/cache.h"
#include "database/manager.h"
#include "framework/app.h"
#include "platform/ui/resources.h"

namespace framework {

namespace {

// Holds a reference to the databases' cache for as long as it lives, so that the database
// loaders the engine calls while reading a file find it.
class CacheHold {
  public:
    explicit CacheHold(database::CZDBManager* manager)
        : cache_(manager != nullptr ? manager->GetCache() : nullptr) {}
    ~CacheHold() {
        if (cache_ != nullptr) {
            cache_->Release();
        }
    }
    CacheHold(const CacheHold&) = delete;
    CacheHold& operator=(const CacheHold&) = delete;

  private:
    database::CZDBCache* cache_;
};

constexpr std::uint32_t kAlternativeMaterialOffset = 200;
constexpr std::uint32_t kAlternativeModelOffset = 50;

}  // namespace

void CZFWinAppImpl::ClearLookupCache() {
    materialCache_.reset();
}

bool CZFWinAppImpl::LoadMaterialResource(std::uint32_t stringId,
                                         zoruvis::zvhMaterialWrapper& material) {
    if (!AllowsResourceContent()) {
        return false;
    }
    if (materialCache_) {
        const auto found = materialCache_->find(stringId);
        if (found != materialCache_->end()) {
            if (!found->second.IsValid()) {
                return false;
            }
            material = found->second;
            return true;
        }
    }
    const std::string path = ui::Resources::Get().Text(TranslateArgument(stringId));
    if (path.empty()) {
        return false;
    }
    if (CachesResourceMaterials() && !materialCache_) {
        materialCache_ = std::make_unique<std::map<std::uint32_t, zoruvis::zvhMaterialWrapper>>();
    }
    const CacheHold hold(databaseManager_);
    Material_* loaded = nullptr;
    if (ZVCreateMaterialFromFile(path.c_str(), &loaded) != base::kOk || loaded == nullptr) {
        if (materialCache_) {
            (*materialCache_)[stringId] = zoruvis::zvhMaterialWrapper();
        }
        return false;
    }
    material.Attach(loaded, false);
    if (materialCache_) {
        (*materialCache_)[stringId] = material;
    }
    return true;
}

bool CZFWinAppImpl::GetResourceMaterial(std::uint32_t stringId,
                                        zoruvis::zvhMaterialWrapper& material) {
    if (!AllowsResourceContent()) {
        return false;
    }
    const std::uint32_t alternative = stringId + kAlternativeMaterialOffset;
    if (CachesAlternativeMaterials() &&
        !ui::Resources::Get().Text(TranslateArgument(alternative)).empty() &&
        LoadMaterialResource(alternative, material)) {
        return true;
    }
    return LoadMaterialResource(stringId, material);
}

bool CZFWinAppImpl::LoadModelResource(std::uint32_t stringId, zoruvis::zvhModelWrapper& model) {
    const std::string path = ui::Resources::Get().Text(TranslateArgument(stringId));
    if (path.empty()) {
        return false;
    }
    const CacheHold hold(databaseManager_);
    Model_* loaded = nullptr;
    if (ZVLoadModel(path.c_str(), &loaded) != base::kOk || loaded == nullptr) {
        return false;
    }
    model.Attach(loaded, false);
    return true;
}

bool CZFWinAppImpl::GetResourceModel(std::uint32_t stringId, zoruvis::zvhModelWrapper& model) {
    if (UsesAlternativeModels() && LoadModelResource(stringId + kAlternativeModelOffset, model)) {
        return true;
    }
    return LoadModelResource(stringId, model);
}

Material_* CZFWinAppImpl::DefaultMaterial(zoruvis::zvhMaterialWrapper& slot, float r, float g,
                                          float b, float a) {
    if (!slot.IsValid()) {
        slot = zoruvis::zvhMaterialWrapper(r, g, b, a);
    }
    return slot.Get();
}

Material_* CZFWinAppImpl::GetDefaultGreyMaterial() {
    return DefaultMaterial(greyMaterial_, 0.66f, 0.66f, 0.66f, 1.0f);
}

Material_* CZFWinAppImpl::GetTranslucentWhiteMaterial() {
    return DefaultMaterial(translucentWhiteMaterial_, 1.0f, 1.0f, 1.0f, 0.5f);
}

Material_* CZFWinAppImpl::GetRedMaterial() {
    return DefaultMaterial(redMaterial_, 1.0f, 0.0f, 0.0f, 1.0f);
}

void CZFWinAppImpl::ReleaseDefaultMaterials() {
    greyMaterial_.Release();
    translucentWhiteMaterial_.Release();
    redMaterial_.Release();
    materialCache_.reset();
}

void* ZFFilterHierarchyNode(void* node, std::intptr_t a, std::intptr_t b) {
    CZFWinAppImpl* app = ZFGetApp();
    return app != nullptr ? app->FilterHierarchyNode(node, a, b) : node;
}

}  // namespace framework
