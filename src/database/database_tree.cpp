// Folders, objects and their filing.
#include <set>

#include "database/database_impl.h"
#include "database/record_set.h"
#include "database/value_encoding.h"

namespace database {

namespace {

std::string TableOf(const DBObjID& id) {
    return id.Kind == kFolderKind ? "tHier" : "tObj";
}

sql::Value IdValue(std::uint32_t id) {
    return std::int64_t{id};
}

// Deep enough for any real tree; a deeper one is a cycle left by an older program.
constexpr int kMaxTreeDepth = 4096;

}  // namespace

bool CZDBDatabaseImpl::AddRoot(DBObjID& out, std::uint32_t type, std::string_view name,
                               const image::Bitmap* preview, const base::Guid* guid) {
    if (readOnly_) {
        return false;
    }
    return Changing(false, [&] {
        if (!AddHierNode(out, {id_, 0, kFolderKind}, name, preview, guid)) {
            return false;
        }
        return Exec("INSERT INTO tRoots (RootID, Type) VALUES (?, ?)",
                    {IdValue(out.ID), std::int64_t{type}});
    });
}

bool CZDBDatabaseImpl::AddHierNode(DBObjID& out, const DBObjID& parent, std::string_view name,
                                   const image::Bitmap* preview, const base::Guid* guid) {
    if (!CanChange(parent)) {
        return false;
    }
    return Changing(false, [&] {
        std::uint32_t picture = 0;
        if (preview != nullptr && (picture = AddPicture(preview)) == 0) {
            return false;
        }
        std::uint32_t nameId = 0;
        if (!name.empty() && (nameId = FindOrAddString(name)) == 0) {
            return false;
        }
        const std::uint32_t id = NextId(IdCounters::kFolders);
        const base::Guid key = guid ? *guid : base::Guid::Create();
        if (!Exec("INSERT INTO tHier (ID, Parent, Name, Preview, GUID) VALUES (?, ?, ?, ?, ?)",
                  {IdValue(id), IdValue(parent.ID), IdValue(nameId), IdValue(picture),
                   key.ToString()})) {
            return false;
        }
        out = {id_, id, kFolderKind};
        return true;
    });
}

bool CZDBDatabaseImpl::AddObjectLinked(DBObjID& out, const DBObjID& folder, std::string_view name,
                                       const image::Bitmap* preview, const base::Guid* guid) {
    if (!CanChange(folder)) {
        return false;
    }
    return Changing(false, [&] {
        std::uint32_t picture = 0;
        if (preview != nullptr && (picture = AddPicture(preview)) == 0) {
            return false;
        }
        // An object may have no name.
        const std::uint32_t nameId = name.empty() ? 0 : FindOrAddString(name);
        if (!name.empty() && nameId == 0) {
            return false;
        }
        const std::uint32_t id = NextId(IdCounters::kObjects);
        const base::Guid key = guid ? *guid : base::Guid::Create();
        if (!Exec("INSERT INTO tObj (ID, Name, Preview, GUID) VALUES (?, ?, ?, ?)",
                  {IdValue(id), IdValue(nameId), IdValue(picture), key.ToString()}) ||
            !Exec("INSERT INTO tObjHierLink (Parent, Obj) VALUES (?, ?)",
                  {IdValue(folder.ID), IdValue(id)})) {
            return false;
        }
        out = {id_, id, kObjectKind};
        return true;
    });
}

bool CZDBDatabaseImpl::AddObjectRow(DBObjID& out, const DBObjID& parent,
                                    const sql::Value& threshold, const sql::Value& tag,
                                    std::string_view name, const image::Bitmap* preview,
                                    const base::Guid* guid) {
    if (!HasFlags(kLodAlternatives) || !CanChange(parent)) {
        return false;
    }
    return Changing(false, [&] {
        const std::uint32_t id = NextId(IdCounters::kObjects);
        const std::uint32_t nameId = FindOrAddString(name);
        const std::uint32_t picture = preview ? AddPicture(preview) : 0;
        const base::Guid key = guid ? *guid : base::Guid::Create();
        if (!Exec("INSERT INTO tObj (ID, Name, Preview, ParentID, Threshold, Tag, GUID) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?)",
                  {IdValue(id), IdValue(nameId), IdValue(picture), IdValue(parent.ID), threshold,
                   tag, key.ToString()})) {
            return false;
        }
        out = {id_, id, kObjectKind};
        return true;
    });
}

bool CZDBDatabaseImpl::AddObject(DBObjID& out, const DBObjID& parent, float threshold,
                                 std::string_view name, const image::Bitmap* preview,
                                 const base::Guid* guid) {
    return AddObjectRow(out, parent, static_cast<double>(threshold), sql::Null{}, name, preview,
                        guid);
}

bool CZDBDatabaseImpl::AddObjectTagged(DBObjID& out, const DBObjID& parent, std::int32_t tag,
                                       std::string_view name, const image::Bitmap* preview,
                                       const base::Guid* guid) {
    return AddObjectRow(out, parent, sql::Null{}, std::int64_t{tag}, name, preview, guid);
}

bool CZDBDatabaseImpl::SetThreshold(const DBObjID& object, float threshold) {
    if (!HasFlags(kLodAlternatives) || !CanChange(object)) {
        return false;
    }
    return Changing(false, [&] {
        return Exec("UPDATE tObj SET Threshold=? WHERE ID=?",
                    {static_cast<double>(threshold), IdValue(object.ID)}) &&
               db_->ChangedRows() > 0;
    });
}

bool CZDBDatabaseImpl::DeleteChildObjects(const DBObjID& object) {
    if (!HasFlags(kLodAlternatives) || !CanChange(object)) {
        return false;
    }
    return Changing(true, [&] {
        std::vector<std::uint32_t> children;
        CZDBRecordSet rows(*db_);
        for (rows.Open("SELECT ID FROM tObj WHERE ParentID=?", {IdValue(object.ID)});
             rows.HasRecord(); rows.MoveNext()) {
            children.push_back(static_cast<std::uint32_t>(rows.GetLongField(0)));
        }
        rows.Close();
        for (const std::uint32_t child : children) {
            if (!DeleteObjectRow(child)) {
                return false;
            }
        }
        return true;
    });
}

bool CZDBDatabaseImpl::SetEncycRef(const DBObjID& object, std::uint32_t reference) {
    if (!HasFlags(kEncyclopaedia) || !Mine(object)) {
        return false;
    }
    return Changing(false, [&] {
        return Exec("UPDATE tObj SET EncycRef=? WHERE ID=?",
                    {IdValue(reference), IdValue(object.ID)});
    });
}

std::uint32_t CZDBDatabaseImpl::GetEncycRef(const DBObjID& object) {
    if (!HasFlags(kEncyclopaedia) || !Mine(object)) {
        return 0;
    }
    CZDBRecordSet row(*db_);
    row.Open("SELECT EncycRef FROM tObj WHERE ID=?", {IdValue(object.ID)});
    return static_cast<std::uint32_t>(row.GetLongField(0));
}

bool CZDBDatabaseImpl::SetName(const DBObjID& item, std::string_view name) {
    if (!CanChange(item)) {
        return false;
    }
    const std::string table = TableOf(item);
    return Changing(true, [&] {
        CZDBRecordSet row(*db_);
        row.Open("SELECT Name FROM " + table + " WHERE ID=?", {IdValue(item.ID)});
        if (!row.HasRecord()) {
            return false;
        }
        const auto old = static_cast<std::uint32_t>(row.GetLongField(0));
        row.Close();
        // The new use is taken first, so renaming to the same text keeps the string.
        const std::uint32_t nameId = FindOrAddString(name);
        if (!name.empty() && nameId == 0) {
            return false;
        }
        if (old != 0 && !StringReleaseUse(old)) {
            return false;
        }
        return Exec("UPDATE " + table + " SET Name=? WHERE ID=?",
                    {IdValue(nameId), IdValue(item.ID)});
    });
}

// --- tree ---

bool CZDBDatabaseImpl::GetRoots(List<RootInfoItem>& out) {
    CZDBRecordSet rows(*db_);
    rows.Open("SELECT RootID, Type FROM tRoots");
    if (!rows.HasRecord()) {
        return false;
    }
    out.Clear();
    for (; rows.HasRecord(); rows.MoveNext()) {
        out.Append({id_, static_cast<std::uint32_t>(rows.GetLongField(0)), kFolderKind,
                    static_cast<std::uint32_t>(rows.GetLongField(1))});
    }
    return true;
}

bool CZDBDatabaseImpl::GetNodeChildren(const DBObjID& folder, List<HierObjInfoItem>& out,
                                       bool noPictures) {
    if (!Mine(folder) || column_.empty()) {
        return false;
    }
    CZDBRecordSet rows(*db_);
    if (noPictures) {
        rows.Open("SELECT tHier.ID, tStrings." + Col() +
                      ", tHier.GUID FROM tStrings INNER JOIN tHier ON tStrings.ID = tHier.Name "
                      "WHERE tHier.Parent = ? ORDER BY tHier.rowid",
                  {IdValue(folder.ID)});
    } else {
        rows.Open("SELECT tHier.ID, tStrings." + Col() +
                      ", tHier.GUID, tPic.Pic FROM tStrings INNER JOIN (tPic INNER JOIN tHier ON "
                      "tPic.ID = tHier.Preview) ON tStrings.ID = tHier.Name WHERE tHier.Parent = "
                      "? ORDER BY tHier.rowid",
                  {IdValue(folder.ID)});
        if (!rows.HasRecord()) {
            return GetNodeChildren(folder, out, true);
        }
    }
    bool any = false;
    for (; rows.HasRecord(); rows.MoveNext()) {
        HierObjInfoItem item;
        item.DBID = id_;
        item.ID = static_cast<std::uint32_t>(rows.GetLongField(0));
        item.Kind = kFolderKind;
        rows.GetStringField(1, item.Name);
        rows.GetFieldGuid(2, item.Guid);
        if (!noPictures) {
            item.Picture = rows.GetFieldBitmap(3);
        }
        out.Append(item);
        any = true;
    }
    return any;
}

bool CZDBDatabaseImpl::GetParentNode(const DBObjID& folder, DBObjID& out) {
    if (folder.Kind != kFolderKind || !Mine(folder)) {
        return false;
    }
    CZDBRecordSet row(*db_);
    row.Open("SELECT Parent FROM tHier WHERE ID=?", {IdValue(folder.ID)});
    if (!row.HasRecord()) {
        return false;
    }
    out = {id_, static_cast<std::uint32_t>(row.GetLongField(0)), kFolderKind};
    return true;
}

bool CZDBDatabaseImpl::GetNodePath(const DBObjID& folder, List<DBObjID>& out,
                                   std::uint32_t* rootType) {
    DBObjID current = folder;
    std::set<std::uint32_t> seen = {folder.ID};
    DBObjID parent;
    while (GetParentNode(current, parent) && parent.ID != 0) {
        // A folder met twice is a cycle: the walk ends there.
        if (!seen.insert(parent.ID).second) {
            break;
        }
        out.Append(parent);
        current = parent;
    }
    if (rootType != nullptr) {
        *rootType = static_cast<std::uint32_t>(
            Long("SELECT Type FROM tRoots WHERE RootID=?", {IdValue(current.ID)}).value_or(0));
    }
    return true;
}

bool CZDBDatabaseImpl::MoveNode(const DBObjID& folder, const DBObjID& newParent) {
    if (folder.Kind != kFolderKind || newParent.Kind != kFolderKind || !CanChange(folder) ||
        !Own(newParent)) {
        return false;
    }
    // A folder can't go below itself or its own descendants.
    if (newParent.ID == folder.ID) {
        return false;
    }
    base::zoruVector<DBObjID> ancestors;
    GetNodePath(newParent, ancestors, nullptr);
    for (const DBObjID& ancestor : ancestors) {
        if (ancestor.ID == folder.ID) {
            return false;
        }
    }
    return Changing(false, [&] {
        return Exec("UPDATE tHier SET Parent=? WHERE ID=?",
                    {IdValue(newParent.ID), IdValue(folder.ID)});
    });
}

bool CZDBDatabaseImpl::DeleteRoot(const DBObjID& root) {
    if (readOnly_ || !Mine(root)) {
        return false;
    }
    return Changing(true,
                    [&] { return Exec("DELETE FROM tRoots WHERE RootID=?", {IdValue(root.ID)}); });
}

bool CZDBDatabaseImpl::GetObjectParents(const DBObjID& object, List<DBObjID>& out) {
    if (object.Kind != kObjectKind || !Mine(object)) {
        return false;
    }
    CZDBRecordSet rows(*db_);
    bool any = false;
    for (rows.Open("SELECT Parent FROM tObjHierLink WHERE Obj=?", {IdValue(object.ID)});
         rows.HasRecord(); rows.MoveNext()) {
        out.Append({id_, static_cast<std::uint32_t>(rows.GetLongField(0)), kFolderKind});
        any = true;
    }
    return any;
}

bool CZDBDatabaseImpl::GetItemInfoNoPreview(const DBObjID& item, HierObjInfoItem& out) {
    if (!Mine(item)) {
        return false;
    }
    CZDBRecordSet row(*db_);
    row.Open("SELECT Name, Preview, GUID FROM " + TableOf(item) + " WHERE ID=?",
             {IdValue(item.ID)});
    if (!row.HasRecord()) {
        return false;
    }
    out.DBID = item.DBID;
    out.ID = item.ID;
    out.Kind = item.Kind;
    GetStringText(static_cast<std::uint32_t>(row.GetLongField(0)), out.Name);
    row.GetFieldGuid(2, out.Guid);
    out.Picture = nullptr;
    return true;
}

bool CZDBDatabaseImpl::GetItemInfo(const DBObjID& item, HierObjInfoItem& out) {
    if (!GetItemInfoNoPreview(item, out)) {
        return false;
    }
    std::vector<std::uint8_t> picture;
    if (GetPreviewData(item, picture)) {
        out.Picture = DecodeStoredImage(picture);
    }
    return true;
}

bool CZDBDatabaseImpl::FindByGuid(const base::Guid& guid, DBObjID& out) {
    const std::string text = guid.ToString();
    if (auto id = Long("SELECT ID FROM tObj WHERE GUID=?", {text})) {
        out = {id_, static_cast<std::uint32_t>(*id), kObjectKind};
        return true;
    }
    if (auto id = Long("SELECT ID FROM tHier WHERE GUID=?", {text})) {
        out = {id_, static_cast<std::uint32_t>(*id), kFolderKind};
        return true;
    }
    return false;
}

// --- filing ---

bool CZDBDatabaseImpl::LinkObject(const DBObjID& folder, const DBObjID& object) {
    if (!CanChange(folder) || !Own(object)) {
        return false;
    }
    return Changing(false, [&] {
        return Exec("INSERT INTO tObjHierLink (Parent, Obj) VALUES (?, ?)",
                    {IdValue(folder.ID), IdValue(object.ID)});
    });
}

std::uint32_t CZDBDatabaseImpl::CountLinks(const DBObjID& object) {
    if (!Mine(object)) {
        return 0;
    }
    return static_cast<std::uint32_t>(
        Long("SELECT COUNT(*) FROM tObjHierLink WHERE Obj=?", {IdValue(object.ID)}).value_or(0));
}

bool CZDBDatabaseImpl::RemoveFromFolder(const DBObjID& folder, const DBObjID& object) {
    if (!CanChange(folder) || !Own(object)) {
        return false;
    }
    return Changing(true, [&] {
        if (CountLinks(object) <= 1) {
            return DeleteObject(object);
        }
        return Exec("DELETE FROM tObjHierLink WHERE Obj=? AND Parent=?",
                    {IdValue(object.ID), IdValue(folder.ID)});
    });
}

bool CZDBDatabaseImpl::UnlinkObject(const DBObjID& item, const DBObjID& folder) {
    if (!CanChange(item) || !(folder.DBID == 0 || Own(folder))) {
        return false;
    }
    if (item.Kind == kFolderKind) {
        return DeleteObject(item);
    }
    return Changing(true, [&] {
        if (!Exec("DELETE FROM tObjHierLink WHERE Obj=? AND Parent=?",
                  {IdValue(item.ID), IdValue(folder.ID)})) {
            return false;
        }
        return CountLinks(item) != 0 || DeleteObject(item);
    });
}

bool CZDBDatabaseImpl::Detach(const DBObjID& item) {
    if (!CanChange(item)) {
        return false;
    }
    return Changing(true, [&] {
        if (item.Kind == kFolderKind) {
            return Exec("UPDATE tHier SET Parent=0 WHERE ID=?", {IdValue(item.ID)});
        }
        return Exec("DELETE FROM tObjHierLink WHERE Obj=?", {IdValue(item.ID)});
    });
}

// --- deletion ---

bool CZDBDatabaseImpl::DeleteWritableItem(const DBObjID& item) {
    return IsWritableItem(item) && DeleteObject(item);
}

bool CZDBDatabaseImpl::DeleteObject(const DBObjID& item) {
    if (!CanChange(item)) {
        return false;
    }
    return Changing(true, [&] {
        return item.Kind == kFolderKind ? DeleteFolderTree(item.ID, 0) : DeleteObjectRow(item.ID);
    });
}

bool CZDBDatabaseImpl::DeleteFolderTree(std::uint32_t folder, int depth) {
    if (depth > kMaxTreeDepth) {
        return false;
    }
    base::zoruVector<HierObjInfoItem> objects;
    GetObjectsOfNode({id_, folder, kFolderKind}, objects, true, nullptr);
    // Objects filed here are deleted even when other folders hold them too.
    for (const HierObjInfoItem& object : objects) {
        if (!DeleteObjectRow(object.ID)) {
            return false;
        }
    }
    const std::vector<std::uint32_t> children = SelectIds(
        "SELECT ID FROM tHier WHERE Parent=? AND ID<>?", {IdValue(folder), IdValue(folder)});
    for (const std::uint32_t child : children) {
        if (!DeleteFolderTree(child, depth + 1)) {
            return false;
        }
    }
    CZDBRecordSet row(*db_);
    row.Open("SELECT Name, Preview FROM tHier WHERE ID=?", {IdValue(folder)});
    if (row.HasRecord()) {
        const auto name = static_cast<std::uint32_t>(row.GetLongField(0));
        const auto picture = static_cast<std::uint32_t>(row.GetLongField(1));
        row.Close();
        if ((name != 0 && !StringReleaseUse(name)) ||
            (picture != 0 && !PictureReleaseUse(picture))) {
            return false;
        }
    }
    return Exec("DELETE FROM tHier WHERE ID=?", {IdValue(folder)});
}

bool CZDBDatabaseImpl::DeleteObjectRow(std::uint32_t object) {
    const sql::Value id = IdValue(object);
    CZDBRecordSet row(*db_);
    row.Open("SELECT Name, Preview FROM tObj WHERE ID=?", {id});
    if (!row.HasRecord()) {
        // Already gone (filed twice in a deleted tree): only stray links are left.
        return Exec("DELETE FROM tObjHierLink WHERE Obj=?", {id});
    }
    const auto name = static_cast<std::uint32_t>(row.GetLongField(0));
    const auto picture = static_cast<std::uint32_t>(row.GetLongField(1));
    row.Close();
    if (!Exec("DELETE FROM tObjHierLink WHERE Obj=?", {id}) ||
        !ReleaseChunkStrings("ObjID=?", {id}) || !Exec("DELETE FROM tChunks WHERE ID=?", {id}) ||
        !DeleteKeywordsAndProperties(id)) {
        return false;
    }
    // Alternatives are collected before their parent row goes.
    const std::vector<std::uint32_t> alternatives =
        SelectIds("SELECT ID FROM tObj WHERE ParentID=? AND ID<>?", {id, id});
    if ((name != 0 && !StringReleaseUse(name)) || (picture != 0 && !PictureReleaseUse(picture)) ||
        !Exec("DELETE FROM tObj WHERE ID=?", {id})) {
        return false;
    }
    for (const std::uint32_t alternative : alternatives) {
        if (!DeleteObjectRow(alternative)) {
            return false;
        }
    }
    return true;
}

// Keywords and properties belong to the object and go with it.
bool CZDBDatabaseImpl::DeleteKeywordsAndProperties(const sql::Value& id) {
    bool anyKeyword = false;
    if (!ReleaseSelectedStrings("SELECT StrID FROM tKeywords WHERE ObjID=?", {id}, &anyKeyword) ||
        (anyKeyword && !Exec("DELETE FROM tKeywords WHERE ObjID=?", {id}))) {
        return false;
    }
    if (!db_->TableExists("tProps")) {
        return true;
    }
    if (!ReleaseSelectedStrings("SELECT strVal FROM tProps WHERE ID=?", {id}) ||
        !Exec("DELETE FROM tProps WHERE ID=?", {id})) {
        return false;
    }
    return !db_->TableExists("tSubPropDefs") ||
           Exec("DELETE FROM tSubPropDefs WHERE ObjID=?", {id});
}

std::vector<std::uint32_t> CZDBDatabaseImpl::SelectIds(const std::string& query,
                                                       const std::vector<sql::Value>& args) {
    std::vector<std::uint32_t> ids;
    CZDBRecordSet rows(*db_);
    for (rows.Open(query, args); rows.HasRecord(); rows.MoveNext()) {
        ids.push_back(static_cast<std::uint32_t>(rows.GetLongField(0)));
    }
    return ids;
}

bool CZDBDatabaseImpl::ReleaseSelectedStrings(const std::string& query,
                                              const std::vector<sql::Value>& args, bool* any) {
    const std::vector<std::uint32_t> strings = SelectIds(query, args);
    if (any != nullptr) {
        *any = !strings.empty();
    }
    for (const std::uint32_t text : strings) {
        if (text != 0 && !StringReleaseUse(text)) {
            return false;
        }
    }
    return true;
}

}  // namespace database
