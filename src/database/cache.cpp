#include "database/cache.h"

#include <set>

#include "database/database_impl.h"
#include "database/engine_loaders.h"
#include "database/manager.h"
#include "database/tex_ref_cache.h"
#include "database/value_encoding.h"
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

constexpr std::uint32_t kTextureRoots = 6;
constexpr std::uint32_t kMaterialRoots = 7;
constexpr const char* kMaterialCacheDirty = "MaterialCacheDirty";

}  // namespace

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

// --- write targets ---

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

// --- folders ---

bool CZDBCache::AddRoot(DBObjID& out, std::uint32_t type, std::string_view name,
                        const image::Bitmap* preview, const base::Guid* guid) {
    const std::uint32_t targetId = WriteTargetOf(type);
    CZDBDatabase* target = Owner({targetId, 0, kFolderKind}, false);
    if (target == nullptr) {
        return false;
    }
    DBObjID made;
    if (!target->AddRoot(made, type, name, preview, guid)) {
        return false;
    }
    AddRootMember({made.DBID, made.ID, kFolderKind, type});
    out = CategoryId(categoryIndex_[type]);
    return true;
}

std::optional<CZDBCache::WritePlace> CZDBCache::WritePlaceIn(const DBObjID& folder) {
    if (CategoryOf(folder) == nullptr) {
        return std::nullopt;
    }
    const std::size_t number = folder.ID - 1;
    // The write target is that of the tree's root type.
    std::size_t top = number;
    for (std::set<std::size_t> seen; categories_[top].parent >= 0 && seen.insert(top).second;) {
        top = static_cast<std::size_t>(categories_[top].parent);
    }
    if (!categories_[top].isRoot) {
        return std::nullopt;
    }
    const std::uint32_t targetId = WriteTargetOf(categories_[top].rootType);
    const auto member = MemberIn(number, targetId, true);
    CZDBDatabase* target = Owner({targetId, 0, kFolderKind}, false);
    if (!member || target == nullptr) {
        return std::nullopt;
    }
    return WritePlace{target, *member, number};
}

bool CZDBCache::AddHierNode(DBObjID& out, const DBObjID& parent, std::string_view name,
                            const image::Bitmap* preview, const base::Guid* guid) {
    const auto place = WritePlaceIn(parent);
    if (!place) {
        return false;
    }
    HierObjInfoItem folder;
    folder.Guid = guid ? *guid : base::Guid::Create();
    DBObjID made;
    if (!place->database->AddHierNode(made, place->folder, name, preview, &folder.Guid)) {
        return false;
    }
    folder.DBID = made.DBID;
    folder.ID = made.ID;
    folder.Kind = kFolderKind;
    out = CategoryId(FolderCategory(folder, static_cast<int>(place->category)));
    return true;
}

bool CZDBCache::AddObjectLinked(DBObjID& out, const DBObjID& folder, std::string_view name,
                                const image::Bitmap* preview, const base::Guid* guid) {
    const auto place = WritePlaceIn(folder);
    return place && place->database->AddObjectLinked(out, place->folder, name, preview, guid);
}

bool CZDBCache::GetRoots(List<RootInfoItem>& out) {
    out.Clear();
    for (const std::uint32_t type : rootTypeOrder_) {
        const auto found = categoryIndex_.find(type);
        if (found != categoryIndex_.end() && !categories_[found->second].removed) {
            out.Append({0, static_cast<std::uint32_t>(found->second + 1), kFolderKind, type});
        }
    }
    return out.GetCount() > 0;
}

bool CZDBCache::GetNodeChildren(const DBObjID& folder, List<HierObjInfoItem>& out,
                                bool noPictures) {
    if (CategoryOf(folder) == nullptr) {
        return false;
    }
    const std::size_t number = folder.ID - 1;
    std::set<std::size_t> reported;
    const std::vector<DBObjID> members = categories_[number].members;
    for (const DBObjID& member : members) {
        CZDBDatabase* owner = Owner(member, false);
        if (owner == nullptr) {
            continue;
        }
        base::zoruVector<HierObjInfoItem> children;
        owner->GetNodeChildren(member, children, noPictures);
        for (HierObjInfoItem child : children) {
            const std::size_t category = FolderCategory(child, static_cast<int>(number));
            if (!reported.insert(category).second) {
                continue;  // the same folder of another database
            }
            child.DBID = 0;
            child.ID = static_cast<std::uint32_t>(category + 1);
            out.Append(child);
        }
    }
    return !reported.empty();
}

bool CZDBCache::GetParentNode(const DBObjID& folder, DBObjID& out) {
    Category* category = CategoryOf(folder);
    if (category == nullptr) {
        return false;
    }
    if (category->parent == -2) {
        out = {0, 0, kFolderKind};
        return true;
    }
    if (category->parent >= 0) {
        out = CategoryId(static_cast<std::size_t>(category->parent));
        return true;
    }
    // Not met from above yet: ask the first member's database.
    const std::size_t number = folder.ID - 1;
    for (const DBObjID member : category->members) {
        CZDBDatabase* owner = Owner(member, false);
        DBObjID parent;
        if (owner == nullptr || !owner->GetParentNode(member, parent) || parent.ID == 0) {
            continue;
        }
        for (std::size_t n = 0; n < categories_.size(); ++n) {
            const auto& members = categories_[n].members;
            if (!categories_[n].removed &&
                std::find(members.begin(), members.end(), parent) != members.end()) {
                categories_[number].parent = static_cast<int>(n);
                out = CategoryId(n);
                return true;
            }
        }
        HierObjInfoItem info;
        if (owner->GetItemInfoNoPreview(parent, info)) {
            const std::size_t made = FolderCategory(info, -1);
            categories_[number].parent = static_cast<int>(made);
            out = CategoryId(made);
            return true;
        }
    }
    return false;
}

bool CZDBCache::GetNodePath(const DBObjID& folder, List<DBObjID>& out, std::uint32_t* rootType) {
    DBObjID current = folder;
    std::set<std::uint32_t> seen = {folder.ID};
    DBObjID parent;
    while (GetParentNode(current, parent) && parent.ID != 0 && seen.insert(parent.ID).second) {
        out.Append(parent);
        current = parent;
    }
    if (rootType != nullptr) {
        const Category* top = CategoryOf(current);
        *rootType = top && top->isRoot ? top->rootType : 0;
    }
    return true;
}

bool CZDBCache::MoveNode(const DBObjID& folder, const DBObjID& newParent) {
    Category* moved = CategoryOf(folder);
    if (moved == nullptr || CategoryOf(newParent) == nullptr || folder.DBID != 0 ||
        newParent.DBID != 0 || moved->parent < 0) {
        return false;
    }
    const std::size_t number = folder.ID - 1;
    const std::size_t target = newParent.ID - 1;
    // Not below itself or its descendants.
    for (std::size_t n = target, steps = 0; steps <= categories_.size(); ++steps) {
        if (n == number) {
            return false;
        }
        if (categories_[n].parent < 0) {
            break;
        }
        n = static_cast<std::size_t>(categories_[n].parent);
    }
    const std::vector<DBObjID> members = moved->members;
    for (const DBObjID& member : members) {
        CZDBDatabase* owner = Owner(member, true);
        const auto parentMember = MemberIn(target, member.DBID, true);
        if (owner == nullptr || !parentMember || !owner->MoveNode(member, *parentMember)) {
            return false;
        }
    }
    categories_[number].parent = static_cast<int>(target);
    return true;
}

bool CZDBCache::DeleteCategory(std::size_t number) {
    Category& category = categories_[number];
    std::vector<DBObjID> stayed;
    for (const DBObjID& member : category.members) {
        CZDBDatabase* owner = Owner(member, true);
        if (owner == nullptr) {
            stayed.push_back(member);
            continue;
        }
        const DBObjID local = Local(member, *owner);
        if (category.isRoot) {
            owner->DeleteRoot(local);
        }
        if (!owner->DeleteObject(local)) {
            stayed.push_back(member);
        }
    }
    categories_[number].members = stayed;
    if (!stayed.empty()) {
        return false;
    }
    // The numbers of the others stay: the category is only marked.
    std::vector<std::size_t> pending = {number};
    while (!pending.empty()) {
        const std::size_t n = pending.back();
        pending.pop_back();
        if (categories_[n].removed) {
            continue;
        }
        categories_[n].removed = true;
        for (std::size_t child = 0; child < categories_.size(); ++child) {
            if (categories_[child].parent == static_cast<int>(n)) {
                pending.push_back(child);
            }
        }
    }
    if (categories_[number].isRoot) {
        categoryIndex_.erase(categories_[number].rootType);
    }
    return true;
}

bool CZDBCache::DeleteRoot(const DBObjID& root) {
    return CategoryOf(root) != nullptr && DeleteCategory(root.ID - 1);
}

bool CZDBCache::DeleteObject(const DBObjID& item) {
    if (item.Kind == kFolderKind) {
        return DeleteRoot(item);
    }
    CZDBDatabase* owner = Owner(item, true);
    return owner && owner->DeleteObject(Local(item, *owner));
}

bool CZDBCache::UnlinkObject(const DBObjID& item, const DBObjID& folder) {
    if (item.Kind == kFolderKind) {
        return DeleteRoot(item);
    }
    CZDBDatabase* owner = Owner(item, true);
    if (owner == nullptr || CategoryOf(folder) == nullptr) {
        return false;
    }
    const auto member = MemberIn(folder.ID - 1, owner->GetDatabaseId(), false);
    return member && owner->UnlinkObject(Local(item, *owner), *member);
}

bool CZDBCache::LinkObject(const DBObjID& folder, const DBObjID& object) {
    CZDBDatabase* owner = Owner(object, true);
    if (owner == nullptr || CategoryOf(folder) == nullptr) {
        return false;
    }
    const auto member = MemberIn(folder.ID - 1, owner->GetDatabaseId(), true);
    return member && owner->LinkObject(*member, Local(object, *owner));
}

bool CZDBCache::RemoveFromFolder(const DBObjID& folder, const DBObjID& object) {
    CZDBDatabase* owner = Owner(object, true);
    if (owner == nullptr || CategoryOf(folder) == nullptr) {
        return false;
    }
    const auto member = MemberIn(folder.ID - 1, owner->GetDatabaseId(), false);
    return member && owner->RemoveFromFolder(*member, Local(object, *owner));
}

bool CZDBCache::OnItem(const DBObjID& item, bool writable, MemberRule rule,
                       const std::function<bool(CZDBDatabase&, const DBObjID&)>& call) {
    if (item.Kind != kFolderKind) {
        CZDBDatabase* owner = Owner(item, writable);
        return owner && call(*owner, Local(item, *owner));
    }
    Category* category = CategoryOf(item);
    if (category == nullptr) {
        return false;
    }
    bool any = false;
    const std::vector<DBObjID> members = category->members;
    for (const DBObjID& member : members) {
        CZDBDatabase* owner = Owner(member, writable);
        if (owner == nullptr) {
            continue;
        }
        const bool done = call(*owner, member);
        any = done || any;
        if (rule == MemberRule::kFirstOpen || (rule == MemberRule::kFirstSuccess && done)) {
            return done;
        }
    }
    return any;
}

bool CZDBCache::IsWritableItem(const DBObjID& item) {
    return OnItem(item, false, MemberRule::kFirstSuccess,
                  [](CZDBDatabase& owner, const DBObjID& id) { return owner.IsWritableItem(id); });
}

bool CZDBCache::DeleteWritableItem(const DBObjID& item) {
    return IsWritableItem(item) && DeleteObject(item);
}

bool CZDBCache::SetName(const DBObjID& item, std::string_view name) {
    return OnItem(item, true, MemberRule::kAllMembers,
                  [&](CZDBDatabase& owner, const DBObjID& id) { return owner.SetName(id, name); });
}

bool CZDBCache::SetPreviewImage(const DBObjID& item, const image::Bitmap& picture) {
    return OnItem(item, true, MemberRule::kAllMembers, [&](CZDBDatabase& owner, const DBObjID& id) {
        return owner.SetPreviewImage(id, picture);
    });
}

bool CZDBCache::GetPreviewData(const DBObjID& item, std::vector<std::uint8_t>& out) {
    return OnItem(item, false, MemberRule::kFirstOpen, [&](CZDBDatabase& owner, const DBObjID& id) {
        return owner.GetPreviewData(id, out);
    });
}

bool CZDBCache::SetPreviewData(const DBObjID& item, std::span<const std::uint8_t> data) {
    return OnItem(item, true, MemberRule::kFirstOpen, [&](CZDBDatabase& owner, const DBObjID& id) {
        return owner.SetPreviewData(id, data);
    });
}

bool CZDBCache::GetObjectParents(const DBObjID& object, List<DBObjID>& out) {
    CZDBDatabase* owner = Owner(object, false);
    if (owner == nullptr) {
        return false;
    }
    base::zoruVector<DBObjID> folders;
    if (!owner->GetObjectParents(Local(object, *owner), folders)) {
        return false;
    }
    for (const DBObjID& folder : folders) {
        HierObjInfoItem info;
        if (owner->GetItemInfoNoPreview(folder, info)) {
            std::size_t found = categories_.size();
            for (std::size_t n = 0; n < categories_.size(); ++n) {
                const auto& members = categories_[n].members;
                if (!categories_[n].removed &&
                    std::find(members.begin(), members.end(), folder) != members.end()) {
                    found = n;
                    break;
                }
            }
            if (found == categories_.size()) {
                found = FolderCategory(info, -1);
            }
            out.Append(CategoryId(found));
        }
    }
    return out.GetCount() > 0;
}

bool CZDBCache::GetObjectsOfNode(const DBObjID& folder, List<HierObjInfoItem>& out, bool noPictures,
                                 CZDBQueryCallbackIF* progress) {
    Category* category = CategoryOf(folder);
    if (category == nullptr) {
        return false;
    }
    const std::uint32_t before = out.GetCount();
    for (const DBObjID& member : category->members) {
        if (CZDBDatabase* owner = Owner(member, false)) {
            owner->GetObjectsOfNode(member, out, noPictures, progress);
        }
    }
    return out.GetCount() > before;
}

bool CZDBCache::FindObjectsByName(std::string_view pattern, List<HierObjInfoItem>& out,
                                  std::uint32_t rootType, bool noPictures,
                                  CZDBQueryCallbackIF* progress) {
    // The user's own database is searched too, first.
    bool any = false;
    for (CZDBDatabase* database : AllDatabases()) {
        any = database->FindObjectsByName(pattern, out, rootType, noPictures, progress) || any;
    }
    return any;
}

bool CZDBCache::FindObjectsByKeyword(std::string_view pattern, List<HierObjInfoItem>& out,
                                     std::uint32_t rootType, bool noPictures,
                                     CZDBQueryCallbackIF* progress) {
    const auto found = categoryIndex_.find(rootType);
    if (found == categoryIndex_.end() || manager_ == nullptr) {
        return false;
    }
    bool any = false;
    for (const DBObjID& member : categories_[found->second].members) {
        CZDBDatabase* owner = Owner(member, false);
        if (owner && manager_->HasDatabase(owner->GetDatabaseId(), kKeywords)) {
            any = owner->FindObjectsByKeyword(pattern, out, rootType, noPictures, progress) || any;
        }
    }
    return any;
}

bool CZDBCache::ItemInfo(const DBObjID& item, HierObjInfoItem& out, bool withPreview) {
    const bool found =
        OnItem(item, false, MemberRule::kFirstSuccess, [&](CZDBDatabase& owner, const DBObjID& id) {
            return withPreview ? owner.GetItemInfo(id, out) : owner.GetItemInfoNoPreview(id, out);
        });
    if (found && item.Kind == kFolderKind) {
        out.DBID = 0;  // answered for the category
        out.ID = item.ID;
    }
    return found;
}

bool CZDBCache::GetItemInfo(const DBObjID& item, HierObjInfoItem& out) {
    return ItemInfo(item, out, true);
}

bool CZDBCache::GetItemInfoNoPreview(const DBObjID& item, HierObjInfoItem& out) {
    return ItemInfo(item, out, false);
}

bool CZDBCache::FindByGuid(const base::Guid& guid, DBObjID& out) {
    for (std::size_t n = 0; n < categories_.size(); ++n) {
        const Category& category = categories_[n];
        if (category.removed) {
            continue;
        }
        if (!category.isRoot && category.guid == guid) {
            out = CategoryId(n);
            return true;
        }
        if (category.isRoot) {
            for (const DBObjID& member : category.members) {
                HierObjInfoItem info;
                CZDBDatabase* owner = Owner(member, false);
                if (owner && owner->GetItemInfoNoPreview(member, info) && info.Guid == guid) {
                    out = CategoryId(n);
                    return true;
                }
            }
        }
    }
    for (CZDBDatabase* database : AllDatabases()) {
        if (database->FindByGuid(guid, out)) {
            return true;
        }
    }
    return false;
}

bool CZDBCache::ParseObjectReference(std::string_view text, HierObjInfoItem& out) {
    if (!database::ParseObjectReference(text, out)) {
        return false;
    }
    HierObjInfoItem info;
    CZDBDatabase* owner = Owner(out.Id(), false);
    if (owner == nullptr || !owner->GetItemInfoNoPreview(Local(out.Id(), *owner), info)) {
        return false;
    }
    out.Name = info.Name;
    return true;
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

// --- calls forwarded to the database of the object ---

#define ZR_FORWARD_OBJECT(call, writable)          \
    CZDBDatabase* owner = Owner(object, writable); \
    if (owner == nullptr) {                        \
        return {};                                 \
    }                                              \
    const DBObjID local = Local(object, *owner);   \
    return owner->call

bool CZDBCache::AddObject(DBObjID& out, const DBObjID& object, float threshold,
                          std::string_view name, const image::Bitmap* preview,
                          const base::Guid* guid) {
    ZR_FORWARD_OBJECT(AddObject(out, local, threshold, name, preview, guid), true);
}
bool CZDBCache::AddObjectTagged(DBObjID& out, const DBObjID& object, std::int32_t tag,
                                std::string_view name, const image::Bitmap* preview,
                                const base::Guid* guid) {
    ZR_FORWARD_OBJECT(AddObjectTagged(out, local, tag, name, preview, guid), true);
}
bool CZDBCache::DeleteChildObjects(const DBObjID& object) {
    ZR_FORWARD_OBJECT(DeleteChildObjects(local), true);
}
bool CZDBCache::SetThreshold(const DBObjID& object, float threshold) {
    ZR_FORWARD_OBJECT(SetThreshold(local, threshold), true);
}
bool CZDBCache::WriteChunkImage(const DBObjID& object, std::uint32_t chunk,
                                const image::Bitmap& picture, bool lossless) {
    ZR_FORWARD_OBJECT(WriteChunkImage(local, chunk, picture, lossless), true);
}
bool CZDBCache::WriteChunk(const DBObjID& object, std::uint32_t chunk,
                           std::span<const std::uint8_t> data) {
    ZR_FORWARD_OBJECT(WriteChunk(local, chunk, data), true);
}
bool CZDBCache::WriteChunkWithStrings(const DBObjID& object, std::uint32_t chunk,
                                      std::span<const std::uint8_t> data,
                                      std::span<const std::uint32_t> stringIds) {
    ZR_FORWARD_OBJECT(WriteChunkWithStrings(local, chunk, data, stringIds), true);
}
bool CZDBCache::DeleteChunk(const DBObjID& object, std::uint32_t chunk) {
    ZR_FORWARD_OBJECT(DeleteChunk(local, chunk), true);
}
bool CZDBCache::SetEncycRef(const DBObjID& object, std::uint32_t reference) {
    ZR_FORWARD_OBJECT(SetEncycRef(local, reference), true);
}
std::uint32_t CZDBCache::GetEncycRef(const DBObjID& object) {
    if (manager_ == nullptr || !manager_->HasDatabase(object.DBID, kEncyclopaedia)) {
        return 0;
    }
    ZR_FORWARD_OBJECT(GetEncycRef(local), false);
}
std::uint32_t CZDBCache::CountLinks(const DBObjID& object) {
    ZR_FORWARD_OBJECT(CountLinks(local), false);
}
bool CZDBCache::Detach(const DBObjID& object) {
    ZR_FORWARD_OBJECT(Detach(local), true);
}
bool CZDBCache::ReadChunk(const DBObjID& object, std::uint32_t chunk,
                          std::vector<std::uint8_t>& out) {
    ZR_FORWARD_OBJECT(ReadChunk(local, chunk, out), false);
}
Preview CZDBCache::ReadChunkBitmap(const DBObjID& object, std::uint32_t chunk) {
    ZR_FORWARD_OBJECT(ReadChunkBitmap(local, chunk), false);
}
bool CZDBCache::GetAllChunks(const DBObjID& object, List<ObjChunkData>& out) {
    ZR_FORWARD_OBJECT(GetAllChunks(local, out), false);
}
bool CZDBCache::HasChunk(const DBObjID& object, std::uint32_t chunk) {
    ZR_FORWARD_OBJECT(HasChunk(local, chunk), false);
}
bool CZDBCache::GetLodAlternatives(const DBObjID& object, bool untagged,
                                   List<ObjLodAlternativeInfoItem>& out) {
    ZR_FORWARD_OBJECT(GetLodAlternatives(local, untagged, out), false);
}
bool CZDBCache::GetChunkStrings(const DBObjID& object, std::uint32_t chunk,
                                List<ObjChunkStrings>& out) {
    ZR_FORWARD_OBJECT(GetChunkStrings(local, chunk, out), false);
}
bool CZDBCache::SetForeignStringRefs(const DBObjID& object, std::uint32_t chunk,
                                     List<ObjChunkStrings>& refs) {
    ZR_FORWARD_OBJECT(SetForeignStringRefs(local, chunk, refs), true);
}
bool CZDBCache::GetKeywords(const DBObjID& object, List<std::string>& out) {
    ZR_FORWARD_OBJECT(GetKeywords(local, out), false);
}
bool CZDBCache::SetKeywords(const DBObjID& object, const List<std::string>& keywords) {
    ZR_FORWARD_OBJECT(SetKeywords(local, keywords), true);
}

#undef ZR_FORWARD_OBJECT

bool CZDBCache::GetProperties(std::uint32_t databaseId, std::uint32_t object, std::uint32_t subItem,
                              List<DBProps::DBPropertyValue>& out) {
    CZDBDatabase* owner = Owner({databaseId, object, 0}, false);
    return owner && owner->GetProperties(owner->GetDatabaseId(), object, subItem, out);
}
bool CZDBCache::SetProperties(std::uint32_t databaseId, std::uint32_t object, std::uint32_t subItem,
                              const List<DBProps::DBPropertyValue>& values) {
    CZDBDatabase* owner = Owner({databaseId, object, 0}, true);
    return owner && owner->SetProperties(owner->GetDatabaseId(), object, subItem, values);
}
bool CZDBCache::GetSubProperties(std::uint32_t databaseId, std::uint32_t object,
                                 std::uint32_t subItem, List<DBProps::DBSupPropHeader>& headers,
                                 List<DBProps::DBPropertyValue>& values) {
    CZDBDatabase* owner = Owner({databaseId, object, 0}, false);
    return owner &&
           owner->GetSubProperties(owner->GetDatabaseId(), object, subItem, headers, values);
}
bool CZDBCache::SetSubProperties(std::uint32_t databaseId, std::uint32_t object,
                                 std::uint32_t subItem,
                                 const List<DBProps::DBSupPropHeader>& headers,
                                 const List<DBProps::DBPropertyValue>& values) {
    CZDBDatabase* owner = Owner({databaseId, object, 0}, true);
    return owner &&
           owner->SetSubProperties(owner->GetDatabaseId(), object, subItem, headers, values);
}

}  // namespace database

// --- texture reference table ---

namespace database {

sql::Database* CZDBCache::DefaultSql() const {
    auto* impl = dynamic_cast<CZDBDatabaseImpl*>(default_);
    return impl != nullptr && !impl->IsReadOnly() ? &impl->Sql() : nullptr;
}

bool CZDBCache::HasTexRefCache() {
    sql::Database* db = DefaultSql();
    return db != nullptr && HasTexRefTable(*db);
}

void CZDBCache::DropTexRefCache() {
    if (sql::Database* db = DefaultSql()) {
        DropTexRefTable(*db);
    }
}

bool CZDBCache::CreateTexRefCache(CZDBQueryCallbackIF* progress) {
    sql::Database* db = DefaultSql();
    if (db == nullptr || !RecreateTexRefTable(*db)) {
        return false;
    }
    const auto materials = categoryIndex_.find(kMaterialRoots);
    if (materials == categoryIndex_.end() || categories_[materials->second].removed) {
        return true;
    }
    CMatCacheCreator creator(*db, progress, true);
    const std::vector<DBObjID> members = categories_[materials->second].members;
    for (const DBObjID& member : members) {
        CZDBDatabase* database = GetDatabaseById(member.DBID);
        if (database != nullptr && !database->VisitTree(member, creator)) {
            break;
        }
    }
    return true;
}

void CZDBCache::UpdateMaterialCache(const DBObjID& material, const MaterialDesc& description) {
    sql::Database* db = DefaultSql();
    const bool updated = db != nullptr && CMatCacheCreator(*db, nullptr, false)
                                              .UpdateMaterialTexRefs(
                                                  {material.DBID == 0 ? defaultId_ : material.DBID,
                                                   material.ID, kObjectKind},
                                                  description);
    if (!updated && manager_ != nullptr) {
        manager_->Host().WriteProfileInt(kMaterialCacheDirty, 1);
    }
}

std::optional<std::size_t> CZDBCache::CategoryOfFolder(CZDBDatabase& owner, const DBObjID& folder) {
    for (std::size_t n = 0; n < categories_.size(); ++n) {
        const auto& members = categories_[n].members;
        if (!categories_[n].removed &&
            std::find(members.begin(), members.end(), folder) != members.end()) {
            return n;
        }
    }
    HierObjInfoItem info;
    if (!owner.GetItemInfoNoPreview(folder, info)) {
        return std::nullopt;
    }
    info.DBID = folder.DBID;
    const std::size_t made = FolderCategory(info, -1);
    // Only folders below a root of the cache count.
    base::zoruVector<DBObjID> path;
    std::uint32_t rootType = 0;
    GetNodePath(CategoryId(made), path, &rootType);
    if (rootType == 0) {
        return std::nullopt;
    }
    return made;
}

bool CZDBCache::FindMaterialsInTree(const DBObjID&, const MaterialDesc& reference,
                                    List<ObjAndPosInfoItem>& out, bool noPictures, bool stopAtFirst,
                                    bool, CZDBQueryCallbackIF*) {
    sql::Database* db = DefaultSql();
    if (db == nullptr || !HasTexRefTable(*db)) {
        return false;
    }
    const std::vector<DBObjID> candidates = FindTexRefCandidates(*db, reference);
    const std::uint32_t before = out.GetCount();
    // Candidates come ordered by database: each run of one database is asked at once.
    for (std::size_t first = 0; first < candidates.size();) {
        std::size_t end = first;
        while (end < candidates.size() && candidates[end].DBID == candidates[first].DBID) {
            ++end;
        }
        CZDBDatabase* database = GetDatabaseById(candidates[first].DBID);
        base::zoruVector<ObjAndPosInfoItem> found;
        if (database != nullptr) {
            database->FindMatchingMaterials(std::span(candidates).subspan(first, end - first),
                                            reference, found, noPictures, false);
        }
        for (ObjAndPosInfoItem item : found) {
            const auto category = CategoryOfFolder(*database, item.Folder);
            if (!category) {
                continue;
            }
            item.Folder = CategoryId(*category);
            out.Append(item);
            if (stopAtFirst) {
                return true;
            }
        }
        first = end;
    }
    return out.GetCount() > before;
}

}  // namespace database
