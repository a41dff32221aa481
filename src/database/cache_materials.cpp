// The texture reference table of the default database, and material searches.

#include "database/cache.h"

#include "database/database_impl.h"
#include "database/manager.h"
#include "database/tex_ref_cache.h"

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
