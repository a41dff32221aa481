// Calls on one item, answered by the database that holds it or by every member of a category.

#include "database/cache.h"

#include "database/manager.h"
#include "database/value_encoding.h"

namespace database {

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

}  // namespace database
