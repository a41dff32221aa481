// Calls on one object, forwarded to the database that holds it.

#include "database/cache.h"

#include "database/manager.h"

namespace database {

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
