// Material searches: materials that use the same texture names as a reference material.
#include <set>

#include "database/database_impl.h"
#include "database/material_match.h"
#include "database/record_set.h"
#include "engine/resources/material_blob.h"

namespace database {

bool SameTextureNames(const MaterialDesc& a, const MaterialDesc& b) {
    return a.baseTextureName == b.baseTextureName && a.bumpSourceName == b.bumpSourceName &&
           a.reflectionMapName == b.reflectionMapName;
}

bool ChunkMatchesTextures(CZDBDatabase& database, const DBObjID& object,
                          const MaterialDesc& reference) {
    std::vector<std::uint8_t> chunk;
    if (!database.ReadChunk(object, 1, chunk)) {
        return false;
    }
    const auto material = ReadMaterialDescBlob(chunk);
    return material && SameTextureNames(*material, reference);
}

bool CZDBDatabaseImpl::FindMaterialsInTree(const DBObjID& folder, const MaterialDesc& reference,
                                           List<ObjAndPosInfoItem>& out, bool noPictures,
                                           bool stopAtFirst, bool noRecursion,
                                           CZDBQueryCallbackIF* progress) {
    // Each folder once, so that a cycle left in a file cannot loop; the flags reach every
    // sub-folder unchanged. Returns false once the search is to end.
    std::set<std::uint32_t> visited;
    auto search = [&](auto& self, std::uint32_t current) -> bool {
        if (!visited.insert(current).second) {
            return true;
        }
        const DBObjID here{id_, current, kFolderKind};
        base::zoruVector<HierObjInfoItem> objects;
        GetObjectsOfNode(here, objects, noPictures, progress);
        for (const HierObjInfoItem& object : objects) {
            if (ChunkMatchesTextures(*this, object.Id(), reference)) {
                out.Append({object, here});
                if (stopAtFirst) {
                    return false;
                }
            }
        }
        if (noRecursion) {
            return true;
        }
        base::zoruVector<HierObjInfoItem> children;
        GetNodeChildren(here, children, true);
        for (const HierObjInfoItem& child : children) {
            if (!self(self, child.ID)) {
                return false;
            }
        }
        return true;
    };
    if (Mine(folder)) {
        search(search, folder.ID);
    }
    return true;
}

bool CZDBDatabaseImpl::FindMatchingMaterials(std::span<const DBObjID> candidates,
                                             const MaterialDesc& reference,
                                             List<ObjAndPosInfoItem>& out, bool noPictures,
                                             bool stopAtFirst) {
    for (const DBObjID& candidate : candidates) {
        if (!Mine(candidate) || !ChunkMatchesTextures(*this, candidate, reference)) {
            continue;
        }
        const auto folder = Long("SELECT Parent FROM tObjHierLink WHERE Obj=? ORDER BY rowid",
                                 {std::int64_t{candidate.ID}});
        if (!folder) {
            continue;
        }
        ObjAndPosInfoItem found;
        const DBObjID object{id_, candidate.ID, kObjectKind};
        const bool known = noPictures ? GetItemInfoNoPreview(object, found.Object)
                                      : GetItemInfo(object, found.Object);
        if (!known) {
            continue;
        }
        found.Object.DBID = candidate.DBID;
        found.Folder = {id_, static_cast<std::uint32_t>(*folder), kFolderKind};
        out.Append(found);
        if (stopAtFirst) {
            break;
        }
    }
    return true;
}

}  // namespace database
