#pragma once
// The interface through which all other code reads and writes one object database, or all of
// them at once through the cache. A database is counted: AddRef and Release, destroyed at
// zero; `DBRef` holds one reference.
//
// Ids: a DBObjID names an object (Kind 0, a tObj row) or a folder (Kind 1, a tHier row) of the
// database DBID; a DBID of 0 in a query means "this database". Operations that change data
// refuse (false or 0, nothing changes) on a read-only database and for ids of another
// database. Lists are appended to; only GetRoots empties its list first. A failing statement
// reads as "nothing found"; an operation that changes several tables changes all or nothing.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "database/db_records.h"
#include "engine/resources/material_desc.h"
#include "platform/base/zoru_vector.h"

namespace database {

template <typename T>
using List = base::IzoruVector<T>;

class CZDBDatabase {
  public:
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

    virtual std::string GetLanguageColumn() const = 0;
    // The id of the database ("DBID" of tInfo); 0 for the cache.
    virtual std::uint32_t GetDatabaseId() const = 0;

    // Folders and objects.
    virtual bool AddRoot(DBObjID& out, std::uint32_t type, std::string_view name,
                         const image::Bitmap* preview, const base::Guid* guid) = 0;
    virtual bool AddHierNode(DBObjID& out, const DBObjID& parent, std::string_view name,
                             const image::Bitmap* preview, const base::Guid* guid) = 0;
    virtual bool AddObjectLinked(DBObjID& out, const DBObjID& folder, std::string_view name,
                                 const image::Bitmap* preview, const base::Guid* guid) = 0;
    virtual bool AddObject(DBObjID& out, const DBObjID& parent, float threshold,
                           std::string_view name, const image::Bitmap* preview,
                           const base::Guid* guid) = 0;
    virtual bool AddObjectTagged(DBObjID& out, const DBObjID& parent, std::int32_t tag,
                                 std::string_view name, const image::Bitmap* preview,
                                 const base::Guid* guid) = 0;
    virtual bool DeleteChildObjects(const DBObjID& object) = 0;
    virtual bool SetThreshold(const DBObjID& object, float threshold) = 0;

    // Chunks of object data.
    virtual bool WriteChunkImage(const DBObjID& object, std::uint32_t chunk,
                                 const image::Bitmap& picture, bool lossless) = 0;
    virtual bool WriteChunk(const DBObjID& object, std::uint32_t chunk,
                            std::span<const std::uint8_t> data) = 0;
    // Each non-zero id takes over one use of its string that the caller holds.
    virtual bool WriteChunkWithStrings(const DBObjID& object, std::uint32_t chunk,
                                       std::span<const std::uint8_t> data,
                                       std::span<const std::uint32_t> stringIds) = 0;
    virtual bool DeleteChunk(const DBObjID& object, std::uint32_t chunk) = 0;

    virtual bool SetEncycRef(const DBObjID& object, std::uint32_t reference) = 0;
    virtual std::uint32_t GetEncycRef(const DBObjID& object) = 0;

    // Previews of objects and folders; the data is an encoded image file.
    virtual bool SetPreviewImage(const DBObjID& item, const image::Bitmap& picture) = 0;
    virtual bool GetPreviewData(const DBObjID& item, std::vector<std::uint8_t>& out) = 0;
    virtual bool SetPreviewData(const DBObjID& item, std::span<const std::uint8_t> data) = 0;

    // Filing and deletion.
    virtual bool DeleteRoot(const DBObjID& root) = 0;
    virtual bool DeleteObject(const DBObjID& item) = 0;
    virtual bool UnlinkObject(const DBObjID& item, const DBObjID& folder) = 0;
    virtual bool LinkObject(const DBObjID& folder, const DBObjID& object) = 0;
    virtual bool RemoveFromFolder(const DBObjID& folder, const DBObjID& object) = 0;
    virtual std::uint32_t CountLinks(const DBObjID& object) = 0;
    virtual bool Detach(const DBObjID& item) = 0;
    virtual bool IsWritableItem(const DBObjID& item) = 0;
    virtual bool DeleteWritableItem(const DBObjID& item) = 0;
    virtual bool SetName(const DBObjID& item, std::string_view name) = 0;

    // The tree.
    virtual bool GetRoots(List<RootInfoItem>& out) = 0;
    virtual bool GetNodeChildren(const DBObjID& folder, List<HierObjInfoItem>& out,
                                 bool noPictures) = 0;
    virtual bool GetParentNode(const DBObjID& folder, DBObjID& out) = 0;
    // The ancestors, nearest first; `rootType` (when given) receives the type of the top.
    virtual bool GetNodePath(const DBObjID& folder, List<DBObjID>& out,
                             std::uint32_t* rootType) = 0;
    virtual bool MoveNode(const DBObjID& folder, const DBObjID& newParent) = 0;
    virtual bool GetObjectParents(const DBObjID& object, List<DBObjID>& out) = 0;
    virtual bool GetObjectsOfNode(const DBObjID& folder, List<HierObjInfoItem>& out,
                                  bool noPictures, CZDBQueryCallbackIF* progress) = 0;
    // The pattern takes the wildcards of platform/sql/text_rules.h.
    virtual bool FindObjectsByName(std::string_view pattern, List<HierObjInfoItem>& out,
                                   std::uint32_t rootType, bool noPictures,
                                   CZDBQueryCallbackIF* progress) = 0;
    virtual bool VisitTree(const DBObjID& folder, CZDBTreeVisitorIF& visitor) = 0;
    // Materials whose texture names of the base, bump and reflection slots equal those of
    // `reference`, found in `folder` (and below it unless `noRecursion`), or among
    // `candidates`. A candidate filed in no folder is not reported.
    virtual bool FindMaterialsInTree(const DBObjID& folder, const MaterialDesc& reference,
                                     List<ObjAndPosInfoItem>& out, bool noPictures,
                                     bool stopAtFirst, bool noRecursion,
                                     CZDBQueryCallbackIF* progress) = 0;
    virtual bool FindMatchingMaterials(std::span<const DBObjID> candidates,
                                       const MaterialDesc& reference, List<ObjAndPosInfoItem>& out,
                                       bool noPictures, bool stopAtFirst) = 0;
    virtual bool GetItemInfo(const DBObjID& item, HierObjInfoItem& out) = 0;
    virtual bool GetItemInfoNoPreview(const DBObjID& item, HierObjInfoItem& out) = 0;
    virtual bool FindByGuid(const base::Guid& guid, DBObjID& out) = 0;

    virtual bool ReadChunk(const DBObjID& object, std::uint32_t chunk,
                           std::vector<std::uint8_t>& out) = 0;
    virtual Preview ReadChunkBitmap(const DBObjID& object, std::uint32_t chunk) = 0;
    // Every chunk but chunk 1, the object's main data.
    virtual bool GetAllChunks(const DBObjID& object, List<ObjChunkData>& out) = 0;
    virtual bool HasChunk(const DBObjID& object, std::uint32_t chunk) = 0;
    virtual bool GetLodAlternatives(const DBObjID& object, bool untagged,
                                    List<ObjLodAlternativeInfoItem>& out) = 0;
    virtual bool GetChunkStrings(const DBObjID& object, std::uint32_t chunk,
                                 List<ObjChunkStrings>& out) = 0;
    virtual bool SetForeignStringRefs(const DBObjID& object, std::uint32_t chunk,
                                      List<ObjChunkStrings>& refs) = 0;

    // This database when `id` is its own (or 0 for the cache's default), else null.
    virtual CZDBDatabase* GetDatabaseById(std::uint32_t id) = 0;
    virtual CZDBDatabase* GetWritableDatabase() = 0;
    virtual bool GetEncyclopaediaRefs(std::span<const std::uint32_t> references,
                                      List<DBEncyID>& out) = 0;

    // Use-counted strings and pictures. FindOrAddString gives 0 for an empty text.
    virtual std::uint32_t FindOrAddString(std::string_view text) = 0;
    virtual bool GetStringTextOf(std::uint32_t stringId, std::uint32_t databaseId,
                                 std::string& out) = 0;
    virtual bool GetStringText(std::uint32_t stringId, std::string& out) = 0;
    virtual bool StringAddUse(std::uint32_t stringId) = 0;
    virtual bool StringReleaseUse(std::uint32_t stringId) = 0;
    virtual std::uint32_t AddPicture(const image::Bitmap* picture) = 0;
    virtual bool PictureAddUse(std::uint32_t pictureId) = 0;
    virtual bool PictureReleaseUse(std::uint32_t pictureId) = 0;

    virtual bool ParseObjectReference(std::string_view text, HierObjInfoItem& out) = 0;

    // Properties and keywords (feature flags 4, 16 and 8).
    virtual bool GetPropertyDefinitions(List<DBProps::DBPropertyHeader>& out) = 0;
    virtual bool GetProperties(std::uint32_t databaseId, std::uint32_t object,
                               std::uint32_t subItem, List<DBProps::DBPropertyValue>& out) = 0;
    virtual bool SetProperties(std::uint32_t databaseId, std::uint32_t object,
                               std::uint32_t subItem,
                               const List<DBProps::DBPropertyValue>& values) = 0;
    virtual bool GetSubProperties(std::uint32_t databaseId, std::uint32_t object,
                                  std::uint32_t subItem, List<DBProps::DBSupPropHeader>& headers,
                                  List<DBProps::DBPropertyValue>& values) = 0;
    virtual bool SetSubProperties(std::uint32_t databaseId, std::uint32_t object,
                                  std::uint32_t subItem,
                                  const List<DBProps::DBSupPropHeader>& headers,
                                  const List<DBProps::DBPropertyValue>& values) = 0;
    virtual bool GetKeywords(const DBObjID& object, List<std::string>& out) = 0;
    virtual bool SetKeywords(const DBObjID& object, const List<std::string>& keywords) = 0;
    virtual bool FindObjectsByKeyword(std::string_view pattern, List<HierObjInfoItem>& out,
                                      std::uint32_t rootType, bool noPictures,
                                      CZDBQueryCallbackIF* progress) = 0;
    virtual bool GetNameLanguages(List<NameLanguage>& out) = 0;
    virtual bool Refresh() = 0;
    virtual bool HasFlags(std::uint32_t mask) = 0;

  protected:
    virtual ~CZDBDatabase() = default;
};

// The first root of the database whose tree is of `type`.
std::optional<RootInfoItem> RootOfType(CZDBDatabase& db, std::uint32_t type);

// One counted reference to a database (or any object with AddRef and Release).
template <typename T>
class DBRef {
  public:
    DBRef() = default;
    // Takes over a reference the caller already holds.
    static DBRef Adopt(T* object) {
        DBRef ref;
        ref.object_ = object;
        return ref;
    }
    // Takes a reference of its own.
    explicit DBRef(T* object) : object_(object) {
        if (object_) {
            object_->AddRef();
        }
    }
    DBRef(const DBRef& other) : DBRef(other.object_) {}
    DBRef(DBRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    DBRef& operator=(DBRef other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~DBRef() {
        if (object_) {
            object_->Release();
        }
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    void reset() { DBRef().swap(*this); }
    void swap(DBRef& other) noexcept { std::swap(object_, other.object_); }

  private:
    T* object_ = nullptr;
};

}  // namespace database
