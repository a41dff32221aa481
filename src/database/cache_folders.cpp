// Folders and categories: adding, listing, moving, deleting, and filing objects in them.

#include "database/cache.h"

#include <set>

#include "database/manager.h"

namespace database {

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

}  // namespace database
