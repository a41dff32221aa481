#include "database/hier_node_db.h"

#include <algorithm>
#include <cstring>

#include "database/value_encoding.h"
#include "engine/zv_api.h"
#include "platform/base/format.h"

namespace hierarchy {

using database::DBObjID;
using database::HierObjInfoItem;

namespace {

std::uint32_t DataChunk(std::uint32_t chunk) {
    return chunk == 0 ? 1 : chunk;
}

}  // namespace

CHierNodeDB::CHierNodeDB(Kind kind, CHierNodeConstrDB* constructor, const HierObjInfoItem& record)
    : CHierNodeImpl(kind == kObject, record.Name, record.Name),
      constructor_(constructor),
      record_(record),
      key_(database::FormatDBObjectReference(record)) {
    LoadDescription();
}

database::CZDBDatabase* CHierNodeDB::GetDatabase() {
    return constructor_ ? constructor_->Database() : nullptr;
}

CHierNodeConstructorInterface* CHierNodeDB::GetConstructor() {
    return constructor_.get();
}

void CHierNodeDB::LoadDescription() {
    database::CZDBDatabase* db = GetDatabase();
    std::vector<std::uint8_t> data;
    if (db == nullptr || !db->ReadChunk(Ref(), kDescriptionChunk, data) || data.size() != 4) {
        return;
    }
    std::uint32_t stringId = 0;
    std::memcpy(&stringId, data.data(), 4);
    std::string text;
    if (db->GetStringTextOf(stringId, record_.DBID, text)) {
        SetTexts(GetDisplayText(), text);
    }
}

bool CHierNodeDB::CreateChildren(CHierNodeBase& node, CHierNodeConstructorInterface&) {
    database::CZDBDatabase* db = GetDatabase();
    base::zoruVector<HierObjInfoItem> children;
    if (db == nullptr || !db->GetNodeChildren(Ref(), children, true)) {
        return false;
    }
    for (const HierObjInfoItem& child : children) {
        node.CreateChildBase(constructor_->CreateNode(kFolder, child));
    }
    return true;
}

bool CHierNodeDB::CreateItemChildren(CHierNodeBase& node, NodeList& out) {
    database::CZDBDatabase* db = GetDatabase();
    base::zoruVector<HierObjInfoItem> objects;
    // Listed without pictures, so that objects without one are there too; each node reads its
    // picture when it is first asked for.
    if (db == nullptr || !db->GetObjectsOfNode(Ref(), objects, true, nullptr)) {
        return false;
    }
    for (const HierObjInfoItem& object : objects) {
        out.emplace_back(new CHierNodeBase(node.GetHierarchy(), &node,
                                           constructor_->CreateNode(kObject, object)));
    }
    return true;
}

CHierNodeBase* CHierNodeDB::ItemFromRecord(CHierNodeBase& node, const DBObjID& id) {
    HierObjInfoItem record;
    if (!GetDatabase()->GetItemInfo(id, record)) {
        return nullptr;
    }
    // The new item joins the folder's item list when that is built; otherwise building it now
    // reads the new object with the others. Either way the list holds the node returned.
    const RefPtr<CHierNodeBase> made(
        new CHierNodeBase(node.GetHierarchy(), &node, constructor_->CreateNode(kObject, record)));
    NodeList items;
    node.GetFilteredChildren(items);
    for (const auto& item : items) {
        NodeObjectRef ref;
        if (item->GetObjectRef(ref) && ref.id == id.ID && ref.databaseId == id.DBID &&
            !ref.isFolder) {
            return item.get();
        }
    }
    return nullptr;
}

CHierNodeBase* CHierNodeDB::CreateObjectChild(CHierNodeBase& node, std::string_view name,
                                              std::string_view description, const Picture& preview,
                                              std::uint32_t,
                                              const std::vector<std::uint8_t>& data) {
    database::CZDBDatabase* db = GetDatabase();
    if (db == nullptr || name.empty() || !preview) {
        return nullptr;
    }
    DBObjID made;
    if (!db->AddObjectLinked(made, Ref(), name, preview.get(), nullptr)) {
        return nullptr;
    }
    if (!data.empty()) {
        db->WriteChunk(made, 1, data);
    }
    if (!description.empty()) {
        if (database::CZDBDatabase* owner = db->GetDatabaseById(made.DBID)) {
            const std::uint32_t text = owner->FindOrAddString(description);
            std::uint8_t bytes[4];
            std::memcpy(bytes, &text, 4);
            const std::uint32_t strings[] = {text};
            owner->WriteChunkWithStrings(made, kDescriptionChunk, bytes, strings);
        }
    }
    return ItemFromRecord(node, made);
}

CHierNodeBase* CHierNodeDB::CreateFolderChild(CHierNodeBase& node, std::string_view name,
                                              const Picture& preview) {
    database::CZDBDatabase* db = GetDatabase();
    if (db == nullptr || name.empty() || !preview) {
        return nullptr;
    }
    // The folder's children are read before the new one is stored: read afterwards, they would
    // hold it a second time.
    node.EnsureChildrenLoaded();
    DBObjID made;
    HierObjInfoItem record;
    if (!db->AddHierNode(made, Ref(), name, preview.get(), nullptr) ||
        !db->GetItemInfo(made, record)) {
        return nullptr;
    }
    return node.CreateChildBase(constructor_->CreateNode(kFolder, record));
}

database::CZDBDatabase* CHierNodeDB::Owner() {
    database::CZDBDatabase* db = GetDatabase();
    return db ? db->GetDatabaseById(record_.DBID) : nullptr;
}

CHierNodeBase* CHierNodeDB::CreateChildFromRecord(CHierNodeBase& node,
                                                  const HierObjInfoItem& record) {
    return node.CreateChildBase(
        constructor_->CreateNode(record.Kind == database::kObjectKind ? kObject : kFolder, record));
}

bool CHierNodeDB::StoreSourceData(database::CZDBDatabase& db, const DBObjID& made,
                                  CHierNodeSource& source, const std::string& name) {
    bool storedModel = false;
    bool modelFailed = false;
    if (Model_* model = source.GetModel()) {
        std::vector<std::string> materials;
        constructor_->MaterialImporter().ImportMaterial(db, model, name, materials);
        const std::vector<char> names = database::JoinStringList(materials);
        std::uint8_t* blob = nullptr;
        std::uint32_t size = 0;
        if (ZVSaveModelToBlob(model, materials.empty() ? nullptr : names.data(), &blob, &size) ==
                base::kOk &&
            blob != nullptr) {
            storedModel = db.WriteChunk(made, 1, {blob, size});
        }
        ZVFreeBuffer(&blob);
        modelFailed = !storedModel;
    }
    std::vector<std::uint8_t> own;
    if ((!storedModel || source.StoresOwnData()) && source.GetData(own) && !own.empty()) {
        return db.WriteChunk(made, 1, own);
    }
    return !modelFailed;
}

CHierNodeBase* CHierNodeDB::CreateObjectFromSource(CHierNodeBase& node, CHierNodeSource& source,
                                                   bool storeModel) {
    database::CZDBDatabase* db = GetDatabase();
    if (db == nullptr) {
        return nullptr;
    }
    const std::string name = source.GetName();
    const Picture preview = source.GetPreview();
    DBObjID made;
    if (!db->AddObjectLinked(made, Ref(), name, preview.get(), nullptr)) {
        return nullptr;
    }
    // An object whose data could not be stored is not left behind as an empty one.
    if (storeModel && !StoreSourceData(*db, made, source, name)) {
        db->DeleteObject(made);
        return nullptr;
    }
    return ItemFromRecord(node, made);
}

CHierNodeBase* CHierNodeDB::CopyNodeInto(CHierNodeBase& reference, std::string_view nameFormat,
                                         CHierNodeBase* parent) {
    CHierNodeBase* target = parent != nullptr ? parent : reference.GetParent();
    database::CZDBDatabase* source = Owner();
    std::vector<std::uint8_t> data;
    if (target == nullptr || source == nullptr || !IsItemNode() || !ReadData(data, 0)) {
        return nullptr;
    }
    const std::string name = base::Format(nameFormat, GetDisplayText());
    CHierNodeBase* copy =
        target->Impl().CreateObjectChild(*target, name, GetSecondText(), GetPicture(), 0, data);
    NodeObjectRef made;
    if (copy == nullptr || !copy->GetObjectRef(made)) {
        return copy;
    }
    database::CZDBDatabase* targetDb = copy->Impl().GetDatabase();
    database::CZDBDatabase* owner = targetDb ? targetDb->GetDatabaseById(made.databaseId) : nullptr;
    if (owner != nullptr) {
        CopyChunks(*source, *owner, {made.databaseId, made.id, database::kObjectKind}, data);
    }
    return copy;
}

void CHierNodeDB::CopyChunks(database::CZDBDatabase& source, database::CZDBDatabase& target,
                             const DBObjID& copy, const std::vector<std::uint8_t>& mainData) {
    // Chunk 1, which the copy was made with, is written again with the strings it uses, so
    // that they outlive the object copied.
    base::zoruVector<database::ObjChunkData> chunks;
    chunks.push_back({1, mainData});
    source.GetAllChunks(Ref(), chunks);
    for (const database::ObjChunkData& chunk : chunks) {
        if (chunk.ChunkID == kDescriptionChunk) {
            continue;  // the copy has its own
        }
        base::zoruVector<database::ObjChunkStrings> strings;
        source.GetChunkStrings(Ref(), chunk.ChunkID, strings);
        // The ids are the file's own unless the object was itself copied from another file.
        const bool ownIds =
            &source == &target &&
            std::all_of(strings.begin(), strings.end(), [&](const auto& entry) {
                std::string text;
                return source.GetStringText(entry.StringID, text) && text == entry.Text;
            });
        if (strings.empty()) {
            if (chunk.ChunkID != 1) {
                target.WriteChunk(copy, chunk.ChunkID, chunk.Data);
            }
        } else if (ownIds) {
            // The ids inside the chunk hold here too; each recorded row holds one more use.
            std::vector<std::uint32_t> ids;
            for (const database::ObjChunkStrings& text : strings) {
                if (source.StringAddUse(text.StringID)) {
                    ids.push_back(text.StringID);
                }
            }
            if (!target.WriteChunkWithStrings(copy, chunk.ChunkID, chunk.Data, ids)) {
                for (const std::uint32_t id : ids) {
                    source.StringReleaseUse(id);
                }
            }
        } else if (target.WriteChunk(copy, chunk.ChunkID, chunk.Data)) {
            // The ids inside the chunk are not this file's: map them to texts here.
            target.SetForeignStringRefs(copy, chunk.ChunkID, strings);
        }
    }
}

persistence::CZORULoaderInterface* CHierNodeDB::CreateLoader(std::vector<std::uint8_t>& data,
                                                             std::uint32_t chunk) {
    database::CZDBDatabase* db = GetDatabase();
    if (db == nullptr || !ReadData(data, chunk)) {
        return nullptr;
    }
    loader_ = std::make_unique<database::CZDBLoader>(*db, Ref());
    return loader_.get();
}

persistence::CZORUSaverInterface* CHierNodeDB::CreateSaver() {
    database::CZDBDatabase* db = GetDatabase();
    if (db == nullptr) {
        return nullptr;
    }
    saver_ = std::make_unique<database::CZDBSaver>(*db, Ref());
    return saver_.get();
}

bool CHierNodeDB::GetProperties(std::vector<database::DBProps::DBPropertyValue>& out) {
    database::CZDBDatabase* db = GetDatabase();
    base::zoruVector<database::DBProps::DBPropertyValue> values;
    if (db == nullptr || !db->GetProperties(record_.DBID, record_.ID, 0, values)) {
        return false;
    }
    out.insert(out.end(), values.begin(), values.end());
    return true;
}

bool CHierNodeDB::SetProperties(const std::vector<database::DBProps::DBPropertyValue>& values,
                                bool replace) {
    database::CZDBDatabase* db = GetDatabase();
    if (db == nullptr || !CanWrite()) {
        return false;
    }
    base::zoruVector<database::DBProps::DBPropertyValue> stored;
    if (!replace) {
        db->GetProperties(record_.DBID, record_.ID, 0, stored);
    }
    for (const database::DBProps::DBPropertyValue& value : values) {
        auto same = std::find_if(stored.begin(), stored.end(), [&](const auto& current) {
            return current.PropGuid == value.PropGuid;
        });
        if (replace || same == stored.end()) {
            stored.push_back(value);
        } else {
            same->StrVal = value.StrVal;
            same->DblVal = value.DblVal;
        }
    }
    return db->SetProperties(record_.DBID, record_.ID, 0, stored);
}

CHierNodeBase* CHierNodeDB::FindNodeByKey(CHierNodeBase* node, std::string_view key) {
    database::CZDBDatabase* db = GetDatabase();
    if (node == nullptr || db == nullptr || node->GetHierarchy() == nullptr) {
        return nullptr;
    }
    HierObjInfoItem wanted;
    if (!database::ParseObjectReference(key, wanted)) {
        return CHierNodeImpl::FindNodeByKey(node, key);
    }
    DBObjID id = wanted.Id();
    if (!wanted.Guid.IsNull() && !db->FindByGuid(wanted.Guid, id)) {
        return nullptr;
    }
    // The folders that hold it, found in the loaded tree by their ancestor chains.
    base::zoruVector<DBObjID> folders;
    if (id.Kind == database::kFolderKind) {
        folders.push_back(id);
    } else {
        db->GetObjectParents(id, folders);
    }
    CHierNodeBase* root = node->GetHierarchy()->GetRoot();
    for (const DBObjID& folder : folders) {
        base::zoruVector<DBObjID> chain;
        db->GetNodePath(folder, chain, nullptr);
        std::vector<DBObjID> down(chain.rbegin(), chain.rend());
        down.push_back(folder);
        CHierNodeBase* current = root;
        for (const DBObjID& step : down) {
            NodeObjectRef ref;
            if (current->GetObjectRef(ref) && ref.id == step.ID && ref.isFolder) {
                continue;  // the root itself
            }
            CHierNodeBase* next = nullptr;
            for (const auto& child : current->GetChildren()) {
                if (child->GetObjectRef(ref) && ref.id == step.ID && ref.isFolder &&
                    ref.databaseId == step.DBID) {
                    next = child.get();
                    break;
                }
            }
            if (next == nullptr) {
                current = nullptr;
                break;
            }
            current = next;
        }
        if (current == nullptr) {
            continue;
        }
        if (id.Kind == database::kFolderKind) {
            return current;
        }
        NodeList items;
        current->GetFilteredChildren(items);
        for (const auto& item : items) {
            NodeObjectRef ref;
            if (item->GetObjectRef(ref) && ref.id == id.ID && !ref.isFolder) {
                return item.get();
            }
        }
    }
    return nullptr;
}

bool CHierNodeDB::GetObjectRef(NodeObjectRef& out) {
    out = {record_.DBID, record_.ID, record_.Kind};
    return true;
}

void CHierNodeDB::Refresh() {
    database::CZDBDatabase* db = GetDatabase();
    HierObjInfoItem fresh;
    if (db == nullptr || !db->GetItemInfo(Ref(), fresh)) {
        return;
    }
    record_.Name = fresh.Name;
    record_.Guid = fresh.Guid;
    record_.Picture = fresh.Picture;
    SetTexts(record_.Name, GetSecondText());
    LoadDescription();
}

bool CHierNodeDB::SetName(std::string_view text) {
    if (text == record_.Name) {
        return true;
    }
    database::CZDBDatabase* db = GetDatabase();
    if (db == nullptr || !db->SetName(Ref(), text)) {
        return false;
    }
    record_.Name = std::string(text);
    SetTexts(record_.Name, GetSecondText());
    return true;
}

bool CHierNodeDB::SetDescription(std::string_view text) {
    if (text == GetSecondText()) {
        return true;
    }
    database::CZDBDatabase* db = GetDatabase();
    database::CZDBDatabase* owner = db ? db->GetDatabaseById(record_.DBID) : nullptr;
    if (owner == nullptr || !owner->IsWritableItem(Ref())) {
        return false;
    }
    const std::uint32_t id = owner->FindOrAddString(text);
    std::uint8_t bytes[4];
    std::memcpy(bytes, &id, 4);
    const std::uint32_t strings[] = {id};
    if (!owner->WriteChunkWithStrings(Ref(), kDescriptionChunk, bytes, strings)) {
        if (id != 0) {
            owner->StringReleaseUse(id);
        }
        return false;
    }
    SetTexts(GetDisplayText(), text);
    return true;
}

bool CHierNodeDB::WriteData(const std::vector<std::uint8_t>& data, std::uint32_t chunk) {
    database::CZDBDatabase* db = GetDatabase();
    if (db == nullptr || data.empty() || !db->WriteChunk(Ref(), DataChunk(chunk), data)) {
        return false;
    }
    if (chunk == 0) {
        Refresh();
    }
    return true;
}

bool CHierNodeDB::DeleteData(std::uint32_t chunk) {
    database::CZDBDatabase* db = GetDatabase();
    return db && db->DeleteChunk(Ref(), DataChunk(chunk));
}

bool CHierNodeDB::ReadData(std::vector<std::uint8_t>& out, std::uint32_t chunk) {
    database::CZDBDatabase* db = GetDatabase();
    if (db == nullptr || !db->ReadChunk(Ref(), DataChunk(chunk), out) || out.empty()) {
        out.clear();
        return false;
    }
    return true;
}

bool CHierNodeDB::HasData(std::uint32_t chunk) {
    database::CZDBDatabase* db = GetDatabase();
    return db && db->HasChunk(Ref(), DataChunk(chunk));
}

bool CHierNodeDB::GetKeyText(std::string& out) {
    out = key_;
    return !out.empty();
}

Picture CHierNodeDB::GetPicture() {
    if (NameResourceID() != 0) {
        return CHierNodeImpl::GetPicture();
    }
    database::CZDBDatabase* db = GetDatabase();
    std::vector<std::uint8_t> data;
    if (!record_.Picture && !pictureRead_ && db != nullptr && db->GetPreviewData(Ref(), data)) {
        record_.Picture = database::DecodeStoredImage(data);
    }
    pictureRead_ = true;
    return record_.Picture;
}

bool CHierNodeDB::SetPicture(const Picture& picture) {
    database::CZDBDatabase* db = GetDatabase();
    if (!picture || db == nullptr || !db->SetPreviewImage(Ref(), *picture)) {
        return false;
    }
    record_.Picture = picture;
    ForgetThumbnail();
    return true;
}

bool CHierNodeDB::CanWrite() {
    database::CZDBDatabase* db = GetDatabase();
    return db && db->IsWritableItem(Ref());
}

bool CHierNodeDB::DeleteNode(bool flag, CHierNodeInterface* parent) {
    if (!flag) {
        return true;
    }
    database::CZDBDatabase* db = GetDatabase();
    if (db == nullptr) {
        return false;
    }
    NodeObjectRef ref;
    if (parent != nullptr && parent->GetObjectRef(ref)) {
        return db->UnlinkObject(Ref(), {ref.databaseId, ref.id, ref.isFolder});
    }
    return db->DeleteObject(Ref());
}

bool CHierNodeDB::MoveNode(bool flag, CHierNodeInterface* oldParent,
                           CHierNodeInterface* newParent) {
    if (oldParent == nullptr || newParent == nullptr) {
        return false;
    }
    if (!flag) {
        return true;
    }
    database::CZDBDatabase* db = GetDatabase();
    NodeObjectRef to;
    if (db == nullptr || !newParent->GetObjectRef(to)) {
        return false;
    }
    const DBObjID target = {to.databaseId, to.id, to.isFolder};
    if (!IsItemNode()) {
        return db->MoveNode(Ref(), target);
    }
    NodeObjectRef from;
    if (!oldParent->GetObjectRef(from)) {
        return false;
    }
    const DBObjID source = {from.databaseId, from.id, from.isFolder};
    base::zoruVector<DBObjID> folders;
    db->GetObjectParents(Ref(), folders);
    const bool alreadyThere = std::any_of(folders.begin(), folders.end(), [&](const DBObjID& f) {
        return f.ID == target.ID && f.DBID == target.DBID;
    });
    if (alreadyThere) {
        return db->RemoveFromFolder(source, Ref());
    }
    if (!db->LinkObject(target, Ref())) {
        return false;
    }
    if (db->RemoveFromFolder(source, Ref())) {
        return true;
    }
    // Filed in both folders now, so taking the new link away again only unfiles it there.
    db->RemoveFromFolder(target, Ref());
    return false;
}

// --- constructor ---

RefPtr<CHierNodeConstrDB> CHierNodeConstrDB::Create(database::CZDBDatabase* database,
                                                    std::uint32_t rootType, std::string rootName,
                                                    bool createRoot, bool sortChildren) {
    if (database == nullptr) {
        return {};
    }
    return RefPtr<CHierNodeConstrDB>(
        new CHierNodeConstrDB(database, rootType, std::move(rootName), createRoot, sortChildren));
}

CHierNodeConstrDB::CHierNodeConstrDB(database::CZDBDatabase* database, std::uint32_t rootType,
                                     std::string rootName, bool createRoot, bool sortChildren)
    : database_(database),
      rootType_(rootType),
      rootName_(std::move(rootName)),
      createRoot_(createRoot),
      sort_(sortChildren) {}

database::CZDBMatImportHelper& CHierNodeConstrDB::MaterialImporter() {
    if (importer_ != nullptr) {
        return *importer_;
    }
    if (!ownImporter_) {
        ownImporter_ = std::make_unique<database::CZDBMatImportHelper>(0, 0);
        ownImporter_->SetMayCreateTexturesRoot(true);
    }
    return *ownImporter_;
}

CHierNodeDB* CHierNodeConstrDB::CreateNode(CHierNodeDB::Kind kind, const HierObjInfoItem& record) {
    return new CHierNodeDB(kind, this, record);
}

bool CHierNodeConstrDB::GetNodeInfo(HierObjInfoItem& out) {
    base::zoruVector<database::RootInfoItem> roots;
    database_->GetRoots(roots);
    bool found = false;
    for (const auto& root : roots) {
        if (root.Type == rootType_) {
            out.DBID = root.DBID;
            out.ID = root.ID;
            out.Kind = root.Kind;
            found = true;
            break;
        }
    }
    if (!found) {
        DBObjID made;
        if (!createRoot_ || !database_->AddRoot(made, rootType_, rootName_, nullptr, nullptr)) {
            return false;
        }
        out.DBID = made.DBID;
        out.ID = made.ID;
        out.Kind = made.Kind;
    }
    out.Guid = {};
    out.Name = rootName_;
    out.Picture = nullptr;
    return true;
}

CHierNodeInterface* CHierNodeConstrDB::GetRootNode() {
    HierObjInfoItem record;
    if (!GetNodeInfo(record)) {
        return nullptr;
    }
    return CreateNode(CHierNodeDB::kFolder, record);
}

bool CHierNodeConstrDB::GetRootKeyText(std::string& out) {
    HierObjInfoItem record;
    if (!GetNodeInfo(record)) {
        return false;
    }
    out = database::FormatDBObjectReference(record);
    return true;
}

namespace {

// Asks the query's own callback before each match.
class CGNMOClientDB final : public database::CZDBQueryCallbackIF {
  public:
    CGNMOClientDB(const NodeQuery& query, const base::zoruVector<HierObjInfoItem>& found)
        : query_(query), found_(found) {}
    bool Continue() override { return !query_.proceed || query_.proceed(query_, found_.size()); }

  private:
    const NodeQuery& query_;
    const base::zoruVector<HierObjInfoItem>& found_;
};

}  // namespace

bool CHierNodeConstrDB::Search(CHierarchy& hierarchy, NodeQuery& query, bool byKeyword) {
    base::zoruVector<HierObjInfoItem> found;
    CGNMOClientDB client(query, found);
    database::CZDBQueryCallbackIF* progress = query.proceed ? &client : nullptr;
    if (byKeyword) {
        database_->FindObjectsByKeyword(query.pattern, found, rootType_, !query.withPictures,
                                        progress);
    } else {
        database_->FindObjectsByName(query.pattern, found, rootType_, !query.withPictures,
                                     progress);
    }
    for (const HierObjInfoItem& record : found) {
        query.results.emplace_back(
            new CHierNodeBase(&hierarchy, nullptr, CreateNode(CHierNodeDB::kObject, record)));
    }
    return !found.empty();
}

bool CHierNodeConstrDB::FindObjectsByName(CHierarchy& hierarchy, NodeQuery& query) {
    return Search(hierarchy, query, false);
}

bool CHierNodeConstrDB::FindObjectsByKeyword(CHierarchy& hierarchy, NodeQuery& query) {
    return Search(hierarchy, query, true);
}

}  // namespace hierarchy
