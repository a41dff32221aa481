#pragma once
// One database over all databases of the manager. Calls that name an object go to the
// database that owns it; the top folders of all databases are merged into one category per
// root type, and folders below them into one category per GUID, so that any number of files
// shows as a single tree.
//
// A category is seen as a folder id {DBID 0, ID number + 1, Kind 1}; every folder id passed to
// the cache is taken as a category, objects ids pass through to their own database. Category
// numbers stay stable while the cache lives, also when a category is deleted.
//
// New roots of a type go to the type's write target: profile key "CategoryWriteTarget%u"
// (section "DB"), else the user's write database; type 6 follows type 7.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "database/database.h"
#include "platform/sql/database.h"

namespace database {

class CZDBEngineLoaders;
class CZDBManager;

class CZDBCache final : public CZDBDatabase {
  public:
    struct WriteTarget {
        std::uint32_t RootType = 0;
        std::uint32_t DatabaseId = 0;
    };

    CZDBCache();

    // Collects the manager's databases, merges their roots and registers the engine loaders
    // over them (when the engine runs). The manager is not referenced: it detaches the cache
    // before it goes.
    void AttachManager(CZDBManager* manager);
    void DetachManager();

    std::uint32_t AddRef() override { return ++refs_; }
    std::uint32_t Release() override;

    std::string GetLanguageColumn() const override { return {}; }
    std::uint32_t GetDatabaseId() const override { return 0; }

    bool GetCategoryWriteTargets(std::vector<WriteTarget>& out);

    // The texture reference table, kept in the user's write database: whether it exists,
    // building it from the material trees of all databases, updating it for one saved
    // material (or, when that cannot be done, marking it out of date for the next start), and
    // dropping it.
    bool HasTexRefCache();
    bool CreateTexRefCache(CZDBQueryCallbackIF* progress);
    void UpdateMaterialCache(const DBObjID& material, const MaterialDesc& description);
    void DropTexRefCache();
    bool SetCategoryWriteTargets(const std::vector<WriteTarget>& targets);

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
    bool VisitTree(const DBObjID&, CZDBTreeVisitorIF&) override { return false; }
    // Over all databases, through the texture reference table: each result names the folder
    // category of the folder the material was found in. `folder` and `noRecursion` are not
    // used; nothing is found while the table is missing.
    bool FindMaterialsInTree(const DBObjID& folder, const MaterialDesc& reference,
                             List<ObjAndPosInfoItem>& out, bool noPictures, bool stopAtFirst,
                             bool noRecursion, CZDBQueryCallbackIF* progress) override;
    bool FindMatchingMaterials(std::span<const DBObjID>, const MaterialDesc&,
                               List<ObjAndPosInfoItem>&, bool, bool) override {
        return false;
    }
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
    // The database, other than the user's write database, whose encyclopaedia is
    // `encyclopaedia`; null when none is.
    CZDBDatabase* DatabaseOfEncyclopaedia(const sql::Database* encyclopaedia);
    bool GetEncyclopaediaRefs(std::span<const std::uint32_t>, List<DBEncyID>&) override {
        return false;
    }
    // Strings and pictures are reached through the owning databases.
    std::uint32_t FindOrAddString(std::string_view) override { return 0; }
    bool GetStringTextOf(std::uint32_t stringId, std::uint32_t databaseId,
                         std::string& out) override;
    bool GetStringText(std::uint32_t, std::string& out) override {
        out.clear();
        return false;
    }
    bool StringAddUse(std::uint32_t) override { return false; }
    bool StringReleaseUse(std::uint32_t) override { return false; }
    std::uint32_t AddPicture(const image::Bitmap*) override { return 0; }
    bool PictureAddUse(std::uint32_t) override { return false; }
    bool PictureReleaseUse(std::uint32_t) override { return false; }
    // Parses and fills the name from the owning database.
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
    bool GetNameLanguages(List<NameLanguage>&) override { return false; }
    bool Refresh() override { return false; }
    bool HasFlags(std::uint32_t mask) override;

  private:
    // The root types of textures and materials.
    static constexpr std::uint32_t kTextureRoots = 6;
    static constexpr std::uint32_t kMaterialRoots = 7;
    // Set when a material's texture references could not be updated: the next attach to a
    // manager drops the texture reference table.
    static constexpr const char* kMaterialCacheDirty = "MaterialCacheDirty";

    struct Category {
        bool isRoot = false;
        std::uint32_t rootType = 0;  // root categories
        base::Guid guid;             // folder categories
        int parent = -1;             // -2 for a root category, -1 while not known
        std::vector<DBObjID> members;
        bool removed = false;  // deleted; its number is not given again
    };
    struct OpenDatabase {
        CZDBDatabase* database;
        std::uint32_t id;
    };

    ~CZDBCache() override;

    CZDBDatabase* Owner(const DBObjID& id, bool writable);
    DBObjID Local(const DBObjID& id, const CZDBDatabase& owner) const;
    Category* CategoryOf(const DBObjID& id);
    static DBObjID CategoryId(std::size_t number) {
        return {0, static_cast<std::uint32_t>(number + 1), kFolderKind};
    }
    void AddRootMember(const RootInfoItem& root);
    std::size_t FolderCategory(const HierObjInfoItem& folder, int parent);
    std::optional<DBObjID> MemberIn(std::size_t number, std::uint32_t databaseId, bool create);
    std::uint32_t WriteTargetOf(std::uint32_t rootType);
    void SettleWriteTargets();
    bool DeleteCategory(std::size_t number);
    // How a call on a category meets its members.
    enum class MemberRule { kAllMembers, kFirstOpen, kFirstSuccess };
    // `call` on the owner of an object, or on the members of a category.
    bool OnItem(const DBObjID& item, bool writable, MemberRule rule,
                const std::function<bool(CZDBDatabase&, const DBObjID&)>& call);
    // Where new things of a category go: its member folder in the write target of its tree,
    // made along the chain of parents when missing.
    struct WritePlace {
        CZDBDatabase* database;
        DBObjID folder;
        std::size_t category;
    };
    std::optional<WritePlace> WritePlaceIn(const DBObjID& folder);
    bool ItemInfo(const DBObjID& item, HierObjInfoItem& out, bool withPreview);
    std::vector<CZDBDatabase*> AllDatabases() const;
    sql::Database* DefaultSql() const;
    // The category of a folder of one database, when it lies in a tree of the cache.
    std::optional<std::size_t> CategoryOfFolder(CZDBDatabase& owner, const DBObjID& folder);

    std::uint32_t refs_ = 1;
    // The engine's loaders over this cache, while the manager is attached and the engine runs.
    std::unique_ptr<CZDBEngineLoaders> loaders_;
    CZDBManager* manager_ = nullptr;
    CZDBDatabase* default_ = nullptr;
    std::uint32_t defaultId_ = 0;
    std::vector<OpenDatabase> others_;
    std::vector<Category> categories_;
    std::map<std::uint32_t, std::size_t> categoryIndex_;  // root type -> category number
    std::vector<std::uint32_t> rootTypeOrder_;
    std::map<std::uint32_t, std::uint32_t> writeTargets_;  // root type -> database id
    bool targetsSettled_ = false;
};

}  // namespace database
