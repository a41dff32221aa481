#pragma once
// One database file behind the CZDBDatabase interface. Made only by the manager, which hands
// it out referenced; the last Release closes the file and tells the manager.
//
// Row ids of tStrings, tPic, tObj and tHier are allocated here, never by the file: every
// handle of one file shares one set of counters, and a counter never falls below the table's
// largest id plus 1, so ids stay distinct whichever handle adds a row. Every operation that
// changes data is one savepoint: it changes all its tables or none.

#include <array>
#include <filesystem>
#include <functional>
#include <memory>

#include "database/database.h"
#include "database/db_host.h"
#include "platform/sql/database.h"

namespace database {

class CZDBDatabaseImpl;
class CZDBRecordSet;

// The next ids of one file, shared by its handles.
struct IdCounters {
    enum Table { kStrings, kPictures, kObjects, kFolders, kTableCount };
    std::array<std::uint32_t, kTableCount> next = {};
};

// What a database needs of the manager that made it.
class CZDBDatabaseOwner {
  public:
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;
    virtual CZDBHost& Host() = 0;
    virtual void OnDatabaseReleased(std::uint32_t databaseId, CZDBDatabaseImpl* database) = 0;

  protected:
    virtual ~CZDBDatabaseOwner() = default;
};

class CZDBDatabaseImpl final : public CZDBDatabase {
  public:
    // Opens the file; null (with the reason shown to the user) when it cannot be opened.
    // A file without write permission, and every Jet file, opens read-only.
    static CZDBDatabaseImpl* Create(std::uint32_t databaseId, CZDBDatabaseOwner* owner,
                                    const std::filesystem::path& path, std::uint16_t language,
                                    bool readOnly, std::uint32_t flags,
                                    std::shared_ptr<IdCounters> counters);

    std::uint32_t AddRef() override;
    std::uint32_t Release() override;

    sql::Database& Sql() { return *db_; }
    // The application's services; null for a database made without a manager.
    CZDBHost* Host() { return owner_ != nullptr ? &owner_->Host() : nullptr; }
    bool IsReadOnly() const { return readOnly_; }
    std::uint32_t Flags() const { return flags_; }
    // The file the database was opened from.
    const std::filesystem::path& Path() const { return path_; }

    std::string GetLanguageColumn() const override { return column_; }
    std::uint32_t GetDatabaseId() const override { return id_; }

    bool AddRoot(DBObjID& out, std::uint32_t type, std::string_view name,
                 const image::Bitmap* preview, const base::Guid* guid) override;
    bool AddHierNode(DBObjID& out, const DBObjID& parent, std::string_view name,
                     const image::Bitmap* preview, const base::Guid* guid) override;
    bool AddObjectLinked(DBObjID& out, const DBObjID& folder, std::string_view name,
                         const image::Bitmap* preview, const base::Guid* guid) override;
    bool AddObject(DBObjID& out, const DBObjID& parent, float threshold, std::string_view name,
                   const image::Bitmap* preview, const base::Guid* guid) override;
    bool AddObjectTagged(DBObjID& out, const DBObjID& parent, std::int32_t tag,
                         std::string_view name, const image::Bitmap* preview,
                         const base::Guid* guid) override;
    bool DeleteChildObjects(const DBObjID& object) override;
    bool SetThreshold(const DBObjID& object, float threshold) override;

    bool WriteChunkImage(const DBObjID& object, std::uint32_t chunk, const image::Bitmap& picture,
                         bool lossless) override;
    bool WriteChunk(const DBObjID& object, std::uint32_t chunk,
                    std::span<const std::uint8_t> data) override;
    bool WriteChunkWithStrings(const DBObjID& object, std::uint32_t chunk,
                               std::span<const std::uint8_t> data,
                               std::span<const std::uint32_t> stringIds) override;
    bool DeleteChunk(const DBObjID& object, std::uint32_t chunk) override;

    bool SetEncycRef(const DBObjID& object, std::uint32_t reference) override;
    std::uint32_t GetEncycRef(const DBObjID& object) override;

    bool SetPreviewImage(const DBObjID& item, const image::Bitmap& picture) override;
    bool GetPreviewData(const DBObjID& item, std::vector<std::uint8_t>& out) override;
    bool SetPreviewData(const DBObjID& item, std::span<const std::uint8_t> data) override;

    bool DeleteRoot(const DBObjID& root) override;
    bool DeleteObject(const DBObjID& item) override;
    bool UnlinkObject(const DBObjID& item, const DBObjID& folder) override;
    bool LinkObject(const DBObjID& folder, const DBObjID& object) override;
    bool RemoveFromFolder(const DBObjID& folder, const DBObjID& object) override;
    std::uint32_t CountLinks(const DBObjID& object) override;
    bool Detach(const DBObjID& item) override;
    bool IsWritableItem(const DBObjID& item) override;
    bool DeleteWritableItem(const DBObjID& item) override;
    bool SetName(const DBObjID& item, std::string_view name) override;

    bool GetRoots(List<RootInfoItem>& out) override;
    bool GetNodeChildren(const DBObjID& folder, List<HierObjInfoItem>& out,
                         bool noPictures) override;
    bool GetParentNode(const DBObjID& folder, DBObjID& out) override;
    bool GetNodePath(const DBObjID& folder, List<DBObjID>& out, std::uint32_t* rootType) override;
    bool MoveNode(const DBObjID& folder, const DBObjID& newParent) override;
    bool GetObjectParents(const DBObjID& object, List<DBObjID>& out) override;
    bool GetObjectsOfNode(const DBObjID& folder, List<HierObjInfoItem>& out, bool noPictures,
                          CZDBQueryCallbackIF* progress) override;
    bool FindObjectsByName(std::string_view pattern, List<HierObjInfoItem>& out,
                           std::uint32_t rootType, bool noPictures,
                           CZDBQueryCallbackIF* progress) override;
    bool VisitTree(const DBObjID& folder, CZDBTreeVisitorIF& visitor) override;
    bool FindMaterialsInTree(const DBObjID& folder, const MaterialDesc& reference,
                             List<ObjAndPosInfoItem>& out, bool noPictures, bool stopAtFirst,
                             bool noRecursion, CZDBQueryCallbackIF* progress) override;
    bool FindMatchingMaterials(std::span<const DBObjID> candidates, const MaterialDesc& reference,
                               List<ObjAndPosInfoItem>& out, bool noPictures,
                               bool stopAtFirst) override;
    bool GetItemInfo(const DBObjID& item, HierObjInfoItem& out) override;
    bool GetItemInfoNoPreview(const DBObjID& item, HierObjInfoItem& out) override;
    bool FindByGuid(const base::Guid& guid, DBObjID& out) override;

    bool ReadChunk(const DBObjID& object, std::uint32_t chunk,
                   std::vector<std::uint8_t>& out) override;
    Preview ReadChunkBitmap(const DBObjID& object, std::uint32_t chunk) override;
    bool GetAllChunks(const DBObjID& object, List<ObjChunkData>& out) override;
    bool HasChunk(const DBObjID& object, std::uint32_t chunk) override;
    bool GetLodAlternatives(const DBObjID& object, bool untagged,
                            List<ObjLodAlternativeInfoItem>& out) override;
    bool GetChunkStrings(const DBObjID& object, std::uint32_t chunk,
                         List<ObjChunkStrings>& out) override;
    bool SetForeignStringRefs(const DBObjID& object, std::uint32_t chunk,
                              List<ObjChunkStrings>& refs) override;

    CZDBDatabase* GetDatabaseById(std::uint32_t id) override;
    CZDBDatabase* GetWritableDatabase() override;
    bool GetEncyclopaediaRefs(std::span<const std::uint32_t> references,
                              List<DBEncyID>& out) override;

    std::uint32_t FindOrAddString(std::string_view text) override;
    bool GetStringTextOf(std::uint32_t stringId, std::uint32_t databaseId,
                         std::string& out) override;
    bool GetStringText(std::uint32_t stringId, std::string& out) override;
    bool StringAddUse(std::uint32_t stringId) override;
    bool StringReleaseUse(std::uint32_t stringId) override;
    std::uint32_t AddPicture(const image::Bitmap* picture) override;
    std::uint32_t AddPictureData(std::span<const std::uint8_t> data);
    bool PictureAddUse(std::uint32_t pictureId) override;
    bool PictureReleaseUse(std::uint32_t pictureId) override;

    bool ParseObjectReference(std::string_view text, HierObjInfoItem& out) override;

    bool GetPropertyDefinitions(List<DBProps::DBPropertyHeader>& out) override;
    bool GetProperties(std::uint32_t databaseId, std::uint32_t object, std::uint32_t subItem,
                       List<DBProps::DBPropertyValue>& out) override;
    bool SetProperties(std::uint32_t databaseId, std::uint32_t object, std::uint32_t subItem,
                       const List<DBProps::DBPropertyValue>& values) override;
    bool GetSubProperties(std::uint32_t databaseId, std::uint32_t object, std::uint32_t subItem,
                          List<DBProps::DBSupPropHeader>& headers,
                          List<DBProps::DBPropertyValue>& values) override;
    bool SetSubProperties(std::uint32_t databaseId, std::uint32_t object, std::uint32_t subItem,
                          const List<DBProps::DBSupPropHeader>& headers,
                          const List<DBProps::DBPropertyValue>& values) override;
    bool GetKeywords(const DBObjID& object, List<std::string>& out) override;
    bool SetKeywords(const DBObjID& object, const List<std::string>& keywords) override;
    bool FindObjectsByKeyword(std::string_view pattern, List<HierObjInfoItem>& out,
                              std::uint32_t rootType, bool noPictures,
                              CZDBQueryCallbackIF* progress) override;
    bool GetNameLanguages(List<NameLanguage>& out) override;
    bool Refresh() override;
    bool HasFlags(std::uint32_t mask) override { return (flags_ & mask) != 0; }

  private:
    CZDBDatabaseImpl(std::uint32_t databaseId, CZDBDatabaseOwner* owner, bool readOnly,
                     std::uint32_t flags, std::shared_ptr<IdCounters> counters);
    ~CZDBDatabaseImpl() override;

    // Runs `change` in one savepoint; false rolls everything back. A statement error inside
    // is shown to the user when `report` is set.
    bool Changing(bool report, const std::function<bool()>& change);
    bool Exec(const std::string& statement, const std::vector<sql::Value>& args = {});
    std::optional<std::int64_t> Long(const std::string& statement,
                                     const std::vector<sql::Value>& args = {});
    std::uint32_t NextId(IdCounters::Table table);
    void EnsureStringIndex();
    void ReadNextIds();

    bool Own(const DBObjID& id) const { return id.DBID == id_; }
    bool Mine(const DBObjID& id) const { return id.DBID == 0 || id.DBID == id_; }
    bool CanChange(const DBObjID& id) const { return !readOnly_ && Own(id); }
    std::string Col() const;  // the quoted language column

    bool ReleaseChunkStrings(const std::string& condition, const std::vector<sql::Value>& args);
    bool SetPreview(const DBObjID& item, const std::vector<std::uint8_t>& encoded);
    bool DeleteFolderTree(std::uint32_t folder, int depth);
    bool DeleteObjectRow(std::uint32_t object);
    bool DeleteKeywordsAndProperties(const sql::Value& id);
    // The first column of every row the query selects, as ids.
    std::vector<std::uint32_t> SelectIds(const std::string& query,
                                         const std::vector<sql::Value>& args);
    // Releases one use of every string the query selects (0 stands for none). `any` tells
    // whether it selected a row. False when a release fails.
    bool ReleaseSelectedStrings(const std::string& query, const std::vector<sql::Value>& args,
                                bool* any = nullptr);
    bool ListObjects(CZDBRecordSet& rows, List<HierObjInfoItem>& out, bool withPictures,
                     CZDBQueryCallbackIF* progress);
    bool FilterToRootType(List<HierObjInfoItem>& found, std::size_t from, std::uint32_t rootType);
    bool ReadPropertyRows(CZDBRecordSet& rows, bool withSubItem,
                          List<DBProps::DBPropertyValue>& out);
    bool WritePropertyRows(std::uint32_t object, const List<DBProps::DBPropertyValue>& values,
                           bool withSubItem);
    bool AddObjectRow(DBObjID& out, const DBObjID& parent, const sql::Value& threshold,
                      const sql::Value& tag, std::string_view name, const image::Bitmap* preview,
                      const base::Guid* guid);

    std::uint32_t refs_ = 1;
    CZDBDatabaseOwner* owner_;
    std::unique_ptr<sql::Database> db_;
    std::filesystem::path path_;
    std::string column_;
    std::uint32_t id_;
    std::shared_ptr<IdCounters> counters_;
    std::uint32_t flags_;
    bool readOnly_;
    bool hasForeignRefs_ = false;
    bool stringIndexChecked_ = false;
    int changeDepth_ = 0;
    bool statementFailed_ = false;
};

}  // namespace database
