// Which database each root type is written to, kept in the profile.

#include "database/cache.h"

#include "database/manager.h"
#include "platform/base/format.h"

namespace database {
namespace {

// Root types whose write target is always settled.
std::vector<std::uint32_t> FixedRootTypes() {
    struct Range {
        std::uint32_t first;
        std::uint32_t last;
    };
    // Textures (6) come last: they follow the materials (7) unless they have their own key.
    static constexpr Range kFixed[] = {{1, 1},       {5, 5},       {7, 7},       {4001, 4010},
                                       {4012, 4014}, {4016, 4020}, {4022, 4022}, {4030, 4034},
                                       {4040, 4042}, {4045, 4047}, {4050, 4060}, {6, 6}};
    std::vector<std::uint32_t> types;
    for (const Range& range : kFixed) {
        for (std::uint32_t type = range.first; type <= range.last; ++type) {
            types.push_back(type);
        }
    }
    return types;
}

std::string TargetKey(std::uint32_t type) {
    return base::Format("CategoryWriteTarget%u", type);
}

}  // namespace

void CZDBCache::SettleWriteTargets() {
    if (targetsSettled_ || manager_ == nullptr) {
        return;
    }
    targetsSettled_ = true;
    CZDBHost& host = manager_->Host();
    for (const Category& category : categories_) {
        if (category.isRoot && !category.removed && category.rootType != kTextureRoots) {
            writeTargets_[category.rootType] = static_cast<std::uint32_t>(
                host.GetProfileInt(TargetKey(category.rootType), static_cast<int>(defaultId_)));
        }
    }
    for (const std::uint32_t type : FixedRootTypes()) {
        if (writeTargets_.count(type)) {
            continue;
        }
        std::uint32_t fallback = defaultId_;
        if (type == kTextureRoots && writeTargets_.count(kMaterialRoots)) {
            fallback = writeTargets_[kMaterialRoots];
        }
        writeTargets_[type] = static_cast<std::uint32_t>(
            host.GetProfileInt(TargetKey(type), static_cast<int>(fallback)));
    }
}

std::uint32_t CZDBCache::WriteTargetOf(std::uint32_t rootType) {
    SettleWriteTargets();
    auto found = writeTargets_.find(rootType);
    if ((found == writeTargets_.end() || found->second == 0) && manager_ != nullptr) {
        writeTargets_[rootType] = static_cast<std::uint32_t>(
            manager_->Host().GetProfileInt(TargetKey(rootType), static_cast<int>(defaultId_)));
        found = writeTargets_.find(rootType);
    }
    return found->second;
}

bool CZDBCache::GetCategoryWriteTargets(std::vector<WriteTarget>& out) {
    if (manager_ == nullptr) {
        return false;
    }
    SettleWriteTargets();
    std::vector<CZDBManager::DBDescription> list;
    manager_->ListDatabases(list);
    for (const auto& [type, target] : writeTargets_) {
        if (manager_->IsKnownDatabaseId(type)) {
            continue;
        }
        const bool listed = std::any_of(list.begin(), list.end(),
                                        [id = target](const auto& d) { return d.DBID == id; });
        if (target == defaultId_ || listed) {
            out.push_back({type, target});
        } else {
            manager_->Host().DeleteProfileKey(TargetKey(type));
        }
    }
    return true;
}

bool CZDBCache::SetCategoryWriteTargets(const std::vector<WriteTarget>& targets) {
    if (manager_ == nullptr) {
        return false;
    }
    for (const WriteTarget& target : targets) {
        if (target.DatabaseId == defaultId_) {
            manager_->Host().DeleteProfileKey(TargetKey(target.RootType));
            continue;
        }
        manager_->Host().WriteProfileInt(TargetKey(target.RootType),
                                         static_cast<int>(target.DatabaseId));
        if (Owner({target.DatabaseId, 0, 0}, false) != nullptr) {
            continue;
        }
        CZDBDatabase* database = manager_->GetDatabase(target.DatabaseId, false);
        if (database == nullptr) {
            continue;
        }
        manager_->Release();
        others_.push_back({database, target.DatabaseId});
        auto found = categoryIndex_.find(target.RootType);
        DBObjID made;
        if (found == categoryIndex_.end() || categories_[found->second].members.empty()) {
            database->AddRoot(made, target.RootType, base::Format("[%lu]", target.RootType),
                              nullptr, nullptr);
        } else {
            HierObjInfoItem model;
            const DBObjID first = categories_[found->second].members.front();
            if (CZDBDatabase* owner = Owner(first, false);
                owner && owner->GetItemInfo(first, model)) {
                database->AddRoot(made, target.RootType, model.Name, model.Picture.get(),
                                  &model.Guid);
            }
        }
        base::zoruVector<RootInfoItem> roots;
        database->GetRoots(roots);
        for (const RootInfoItem& root : roots) {
            AddRootMember(root);
        }
    }
    writeTargets_.clear();
    targetsSettled_ = false;
    return true;
}

}  // namespace database
