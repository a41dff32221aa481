// The cache's lifetime, its databases and the categories that join their folders.

#include "database/cache.h"

#include <set>

#include "database/engine_loaders.h"
#include "database/manager.h"
#include "database/tex_ref_cache.h"

namespace database {

CZDBCache::CZDBCache() = default;

CZDBCache::~CZDBCache() {
    DetachManager();
}

std::uint32_t CZDBCache::Release() {
    const std::uint32_t left = --refs_;
    if (left == 0) {
        delete this;
    }
    return left;
}

void CZDBCache::AttachManager(CZDBManager* manager) {
    DetachManager();
    manager_ = manager;
    std::vector<CZDBManager::DBDescription> list;
    manager_->ListDatabases(list);
    for (const auto& description : list) {
        const bool isDefault = (description.Mode & CZDBManager::kUserWriteDatabase) != 0;
        CZDBDatabase* database = manager_->GetDatabase(
            description.DBID,
            !isDefault && (description.Mode & CZDBManager::kReadOnlyListing) != 0);
        if (database == nullptr) {
            continue;
        }
        // The manager may go while the cache lives: the database's reference is given back.
        manager_->Release();
        if (isDefault && default_ == nullptr) {
            default_ = database;
            defaultId_ = description.DBID;
        } else {
            others_.push_back({database, description.DBID});
        }
    }
    for (CZDBDatabase* database : AllDatabases()) {
        base::zoruVector<RootInfoItem> roots;
        database->GetRoots(roots);
        for (const RootInfoItem& root : roots) {
            AddRootMember(root);
        }
    }
    if (manager_->Host().GetProfileInt(kMaterialCacheDirty, 0) == 1) {
        DropTexRefCache();
        manager_->Host().WriteProfileInt(kMaterialCacheDirty, 0);
    }
    loaders_ = std::make_unique<CZDBEngineLoaders>(this, manager_, false);
    if (!loaders_->registered()) {
        loaders_.reset();  // the engine is not running
    }
}

void CZDBCache::DetachManager() {
    if (manager_ == nullptr) {
        return;
    }
    loaders_.reset();
    auto give = [&](CZDBDatabase* database) {
        manager_->AddRef();  // restores the reference given back at attach
        database->Release();
    };
    if (default_ != nullptr) {
        give(default_);
    }
    for (const OpenDatabase& other : others_) {
        give(other.database);
    }
    default_ = nullptr;
    defaultId_ = 0;
    others_.clear();
    manager_ = nullptr;
}

std::vector<CZDBDatabase*> CZDBCache::AllDatabases() const {
    std::vector<CZDBDatabase*> all;
    if (default_ != nullptr) {
        all.push_back(default_);
    }
    for (const OpenDatabase& other : others_) {
        all.push_back(other.database);
    }
    return all;
}

CZDBDatabase* CZDBCache::Owner(const DBObjID& id, bool writable) {
    CZDBDatabase* owner = nullptr;
    for (const OpenDatabase& other : others_) {
        if (other.id == id.DBID) {
            owner = other.database;
        }
    }
    if (owner == nullptr && (id.DBID == 0 || id.DBID == defaultId_)) {
        owner = default_;
    }
    if (owner != nullptr && writable && !owner->IsWritableItem(Local(id, *owner))) {
        return nullptr;
    }
    return owner;
}

DBObjID CZDBCache::Local(const DBObjID& id, const CZDBDatabase& owner) const {
    return {owner.GetDatabaseId(), id.ID, id.Kind};
}

CZDBCache::Category* CZDBCache::CategoryOf(const DBObjID& id) {
    if (id.Kind != kFolderKind || id.ID == 0 || id.ID > categories_.size()) {
        return nullptr;
    }
    Category& category = categories_[id.ID - 1];
    return category.removed ? nullptr : &category;
}

void CZDBCache::AddRootMember(const RootInfoItem& root) {
    auto found = categoryIndex_.find(root.Type);
    if (found == categoryIndex_.end()) {
        Category category;
        category.isRoot = true;
        category.rootType = root.Type;
        category.parent = -2;
        categories_.push_back(category);
        found = categoryIndex_.emplace(root.Type, categories_.size() - 1).first;
        rootTypeOrder_.push_back(root.Type);
    }
    auto& members = categories_[found->second].members;
    const DBObjID member = {root.DBID, root.ID, kFolderKind};
    if (std::find(members.begin(), members.end(), member) == members.end()) {
        members.push_back(member);
    }
}

std::size_t CZDBCache::FolderCategory(const HierObjInfoItem& folder, int parent) {
    const DBObjID member = folder.Id();
    for (std::size_t n = 0; n < categories_.size(); ++n) {
        Category& category = categories_[n];
        if (category.removed || category.isRoot || category.guid != folder.Guid) {
            continue;
        }
        if (std::find(category.members.begin(), category.members.end(), member) ==
            category.members.end()) {
            category.members.push_back(member);
        }
        if (category.parent == -1) {
            category.parent = parent;
        }
        return n;
    }
    Category category;
    category.guid = folder.Guid;
    category.parent = parent;
    category.members.push_back(member);
    // The same folder in the other databases is the same category.
    for (CZDBDatabase* database : AllDatabases()) {
        DBObjID same;
        if (database->GetDatabaseId() != folder.DBID && database->FindByGuid(folder.Guid, same) &&
            same.Kind == kFolderKind) {
            category.members.push_back(same);
        }
    }
    categories_.push_back(category);
    return categories_.size() - 1;
}

std::optional<DBObjID> CZDBCache::MemberIn(std::size_t number, std::uint32_t databaseId,
                                           bool create) {
    Category& category = categories_[number];
    for (const DBObjID& member : category.members) {
        if (member.DBID == databaseId) {
            return member;
        }
    }
    CZDBDatabase* target = Owner({databaseId, 0, kFolderKind}, false);
    if (!create || target == nullptr || category.members.empty()) {
        return std::nullopt;
    }
    // The chain of folders is made in the target, with the names, previews and GUIDs of the
    // members that exist.
    HierObjInfoItem model;
    const DBObjID first = category.members.front();
    CZDBDatabase* firstOwner = Owner(first, false);
    if (firstOwner == nullptr || !firstOwner->GetItemInfo(first, model)) {
        return std::nullopt;
    }
    DBObjID made;
    const image::Bitmap* preview = model.Picture.get();
    if (category.isRoot) {
        if (!target->AddRoot(made, category.rootType, model.Name, preview, nullptr)) {
            return std::nullopt;
        }
    } else {
        if (category.parent < 0) {
            return std::nullopt;
        }
        const auto parent = MemberIn(static_cast<std::size_t>(category.parent), databaseId, true);
        if (!parent || !target->AddHierNode(made, *parent, model.Name, preview, &category.guid)) {
            return std::nullopt;
        }
    }
    categories_[number].members.push_back(made);
    return made;
}

CZDBDatabase* CZDBCache::GetDatabaseById(std::uint32_t id) {
    return Owner({id, 0, 0}, false);
}

CZDBDatabase* CZDBCache::GetWritableDatabase() {
    return default_ && default_->HasFlags(kEncyclopaedia) ? default_ : nullptr;
}

CZDBDatabase* CZDBCache::DatabaseOfEncyclopaedia(const sql::Database* encyclopaedia) {
    if (manager_ == nullptr || encyclopaedia == nullptr) {
        return nullptr;
    }
    for (const OpenDatabase& other : others_) {
        std::string folder;
        if (manager_->GetEncyclopaedia(other.id, folder) == encyclopaedia) {
            return other.database;
        }
    }
    return nullptr;
}

bool CZDBCache::GetStringTextOf(std::uint32_t stringId, std::uint32_t databaseId,
                                std::string& out) {
    CZDBDatabase* owner = Owner({databaseId, 0, 0}, false);
    if (owner == nullptr) {
        out.clear();
        return false;
    }
    return owner->GetStringTextOf(stringId, databaseId, out);
}

bool CZDBCache::HasFlags(std::uint32_t mask) {
    return manager_ && manager_->HasDatabaseWithFlags(mask);
}

bool CZDBCache::GetPropertyDefinitions(List<DBProps::DBPropertyHeader>& out) {
    std::set<base::Guid> seen;
    for (std::uint32_t i = 0; i < out.GetCount(); ++i) {
        seen.insert(out.GetAt(i)->PropGuid);
    }
    bool any = false;
    for (CZDBDatabase* database : AllDatabases()) {
        base::zoruVector<DBProps::DBPropertyHeader> headers;
        database->GetPropertyDefinitions(headers);
        for (const auto& header : headers) {
            if (seen.insert(header.PropGuid).second) {
                out.Append(header);
                any = true;
            }
        }
    }
    return any;
}

}  // namespace database
