#pragma once
// Hierarchy nodes over a library database: CHierNodeDB is one folder or object of it,
// CHierNodeConstrDB makes the tree below the database's root of one type. Every operation
// goes to the database; a node's own fields change only after the database stored the change.
//
// A node's key is the object reference text of its record. Its description is the string
// whose id is the 4 bytes of chunk 497. Chunk 0 in the data operations means chunk 1.

#include <memory>
#include <string>
#include <vector>

#include "database/database.h"
#include "database/material_import.h"
#include "database/object_io.h"
#include "hierarchy/hierarchy.h"
#include "hierarchy/node_impl.h"

namespace hierarchy {

class CHierNodeConstrDB;

inline constexpr std::uint32_t kDescriptionChunk = 497;
inline constexpr std::uint32_t kDatabaseNodeType = 4;

class CHierNodeDB final : public CHierNodeImpl {
  public:
    enum Kind { kFolder = 0, kObject = 1 };
    CHierNodeDB(Kind kind, CHierNodeConstrDB* constructor, const database::HierObjInfoItem& record);

    bool CreateChildren(CHierNodeBase& node, CHierNodeConstructorInterface& constructor) override;
    bool CreateItemChildren(CHierNodeBase& node, NodeList& out) override;
    bool HasChildren() override { return true; }
    CHierNodeBase* CreateObjectChild(CHierNodeBase& node, std::string_view name,
                                     std::string_view description, const Picture& preview,
                                     std::uint32_t value,
                                     const std::vector<std::uint8_t>& data) override;
    CHierNodeBase* CreateFolderChild(CHierNodeBase& node, std::string_view name,
                                     const Picture& preview) override;
    // A model is stored as an object blob whose name list holds the references of its
    // materials, imported through the constructor's material importer.
    CHierNodeBase* CreateObjectFromSource(CHierNodeBase& node, CHierNodeSource& source,
                                          bool storeModel) override;
    // Copies chunk 1, the texts and the picture, then every further chunk but the description;
    // a chunk's strings gain one use each, or are mapped when the copy is in another database.
    CHierNodeBase* CopyNodeInto(CHierNodeBase& reference, std::string_view nameFormat,
                                CHierNodeBase* parent) override;
    // A folder child for a folder record, an item child for an object record.
    CHierNodeBase* CreateChildFromRecord(CHierNodeBase& node,
                                         const database::HierObjInfoItem& record);
    CHierNodeBase* FindNodeByKey(CHierNodeBase* node, std::string_view key) override;
    bool GetObjectRef(NodeObjectRef& out) override;
    database::CZDBDatabase* GetDatabase() override;
    void Refresh() override;
    std::string GetKey() override { return key_; }
    bool SetName(std::string_view text) override;
    bool SetDescription(std::string_view text) override;
    bool WriteData(const std::vector<std::uint8_t>& data, std::uint32_t chunk) override;
    bool DeleteData(std::uint32_t chunk) override;
    bool ReadData(std::vector<std::uint8_t>& out, std::uint32_t chunk) override;
    bool HasData(std::uint32_t chunk) override;
    bool GetKeyText(std::string& out) override;
    Picture GetPicture() override;
    bool SetPicture(const Picture& picture) override;
    base::Guid GetGuid() override { return record_.Guid; }
    bool CanWrite() override;
    bool CanWriteNode() override { return CanWrite(); }
    bool DeleteNode(bool flag, CHierNodeInterface* parent) override;
    bool MoveNode(bool flag, CHierNodeInterface* oldParent, CHierNodeInterface* newParent) override;
    CHierNodeConstructorInterface* GetConstructor() override;
    bool IsDatabaseNode() override { return true; }
    bool IsFolderNode() override { return !IsItemNode(); }
    std::uint32_t GetNodeType() override { return kDatabaseNodeType; }
    persistence::CZORULoaderInterface* CreateLoader(std::vector<std::uint8_t>& data,
                                                    std::uint32_t chunk) override;
    void ReleaseLoader() override { loader_.reset(); }
    persistence::CZORUSaverInterface* CreateSaver() override;
    void ReleaseSaver() override { saver_.reset(); }
    bool GetProperties(std::vector<database::DBProps::DBPropertyValue>& out) override;
    bool SetProperties(const std::vector<database::DBProps::DBPropertyValue>& values,
                       bool replace) override;

    const database::HierObjInfoItem& Record() const { return record_; }

  private:
    database::DBObjID Ref() const { return record_.Id(); }
    void LoadDescription();
    CHierNodeBase* ItemFromRecord(CHierNodeBase& node, const database::DBObjID& id);
    // The source's model, else its own bytes, as the object's data chunk; false when a chunk
    // that was to be written could not be.
    bool StoreSourceData(database::CZDBDatabase& db, const database::DBObjID& made,
                         CHierNodeSource& source, const std::string& name);

    // The database that holds the node's object, not the cache in front of it.
    database::CZDBDatabase* Owner();
    void CopyChunks(database::CZDBDatabase& source, database::CZDBDatabase& target,
                    const database::DBObjID& copy, const std::vector<std::uint8_t>& mainData);

    RefPtr<CHierNodeConstrDB> constructor_;
    database::HierObjInfoItem record_;
    std::string key_;
    bool pictureRead_ = false;  // a missing picture is looked up once
    std::unique_ptr<database::CZDBLoader> loader_;
    std::unique_ptr<database::CZDBSaver> saver_;
};

class CHierNodeConstrDB final : public CHierNodeConstrImpl {
  public:
    // Null for a null database. With `createRoot`, a missing root of the type is made.
    static RefPtr<CHierNodeConstrDB> Create(database::CZDBDatabase* database,
                                            std::uint32_t rootType, std::string rootName,
                                            bool createRoot, bool sortChildren = false);

    CHierNodeInterface* GetRootNode() override;
    bool FindObjectsByName(CHierarchy& hierarchy, NodeQuery& query) override;
    bool FindObjectsByKeyword(CHierarchy& hierarchy, NodeQuery& query) override;
    bool GetRootKeyText(std::string& out) override;
    bool IsForDatabase(database::CZDBDatabase* database) override {
        return database == database_.get();
    }
    bool SortChildren() override { return sort_; }

    database::CZDBDatabase* Database() const { return database_.get(); }
    CHierNodeDB* CreateNode(CHierNodeDB::Kind kind, const database::HierObjInfoItem& record);
    // The importer of the materials of stored models (not owned); without one, a helper of
    // the node's own files them in "impMat" and makes the textures root when it is missing.
    void SetMaterialImporter(database::CZDBMatImportHelper* importer) { importer_ = importer; }
    database::CZDBMatImportHelper& MaterialImporter();

  private:
    CHierNodeConstrDB(database::CZDBDatabase* database, std::uint32_t rootType,
                      std::string rootName, bool createRoot, bool sortChildren);
    bool GetNodeInfo(database::HierObjInfoItem& out);
    bool Search(CHierarchy& hierarchy, NodeQuery& query, bool byKeyword);

    database::DBRef<database::CZDBDatabase> database_;
    std::uint32_t rootType_;
    std::string rootName_;
    bool createRoot_;
    bool sort_;
    database::CZDBMatImportHelper* importer_ = nullptr;
    std::unique_ptr<database::CZDBMatImportHelper> ownImporter_;
};

}  // namespace hierarchy
