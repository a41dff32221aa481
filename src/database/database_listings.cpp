// Listings, searches, keywords and properties.
#include <cmath>
#include <map>
#include <set>

#include "database/database_impl.h"
#include "database/record_set.h"

namespace database {

namespace {

sql::Value IdValue(std::uint32_t id) {
    return std::int64_t{id};
}

// The object columns of every listing; the name comes from the language column, and an object
// without a name is listed with an empty one.
std::string ObjectListing(const std::string& column, bool withPictures, const std::string& from,
                          const std::string& where) {
    std::string text = "SELECT tObj.ID, tStrings." + column + ", tObj.GUID";
    text += withPictures ? ", tPic.Pic" : ", NULL";
    text += " FROM " + from + " LEFT JOIN tStrings ON tStrings.ID = tObj.Name";
    if (withPictures) {
        text += " INNER JOIN tPic ON tPic.ID = tObj.Preview";
    }
    return text + " WHERE " + where;
}

}  // namespace

bool CZDBDatabaseImpl::ListObjects(CZDBRecordSet& rows, List<HierObjInfoItem>& out,
                                   bool withPictures, CZDBQueryCallbackIF* progress) {
    if (!rows.HasRecord()) {
        return false;
    }
    for (; rows.HasRecord(); rows.MoveNext()) {
        if (progress != nullptr && !progress->Continue()) {
            return false;
        }
        HierObjInfoItem item;
        item.DBID = id_;
        item.ID = static_cast<std::uint32_t>(rows.GetLongField(0));
        item.Kind = kObjectKind;
        rows.GetStringField(1, item.Name);
        rows.GetFieldGuid(2, item.Guid);
        if (withPictures) {
            item.Picture = rows.GetFieldBitmap(3);
        }
        out.Append(item);
    }
    return true;
}

bool CZDBDatabaseImpl::GetObjectsOfNode(const DBObjID& folder, List<HierObjInfoItem>& out,
                                        bool noPictures, CZDBQueryCallbackIF* progress) {
    if (!Mine(folder) || column_.empty()) {
        return false;
    }
    CZDBRecordSet rows(*db_);
    rows.Open(ObjectListing(Col(), !noPictures,
                            "tObjHierLink INNER JOIN tObj ON tObj.ID = tObjHierLink.Obj",
                            "tObjHierLink.Parent=? ORDER BY tObjHierLink.rowid"),
              {IdValue(folder.ID)});
    return ListObjects(rows, out, !noPictures, progress);
}

bool CZDBDatabaseImpl::FilterToRootType(List<HierObjInfoItem>& found, std::size_t from,
                                        std::uint32_t rootType) {
    // Folder id -> inside the searched tree. Seeded with the first root of the type only.
    std::map<std::uint32_t, bool> inside;
    base::zoruVector<RootInfoItem> roots;
    GetRoots(roots);
    for (const RootInfoItem& root : roots) {
        if (root.Type == rootType) {
            inside[root.ID] = true;
            break;
        }
    }
    auto decide = [&](std::uint32_t folder) {
        std::vector<std::uint32_t> passed;
        std::set<std::uint32_t> seen;
        std::uint32_t current = folder;
        bool answer = false;
        for (;;) {
            if (auto known = inside.find(current); known != inside.end()) {
                answer = known->second;
                break;
            }
            if (!seen.insert(current).second) {
                break;  // a cycle: outside
            }
            passed.push_back(current);
            DBObjID parent;
            if (!GetParentNode({id_, current, kFolderKind}, parent)) {
                return false;  // a failed step decides nothing for later objects
            }
            if (parent.ID == 0) {
                break;
            }
            current = parent.ID;
        }
        for (const std::uint32_t folderId : passed) {
            inside[folderId] = answer;
        }
        return answer;
    };
    std::vector<HierObjInfoItem> kept;
    for (std::uint32_t i = static_cast<std::uint32_t>(from); i < found.GetCount(); ++i) {
        const HierObjInfoItem& item = *found.GetAt(i);
        bool keep = false;
        CZDBRecordSet rows(*db_);
        for (rows.Open("SELECT Parent FROM tObjHierLink WHERE Obj=?", {IdValue(item.ID)});
             rows.HasRecord() && !keep; rows.MoveNext()) {
            keep = decide(static_cast<std::uint32_t>(rows.GetLongField(0)));
        }
        if (keep) {
            kept.push_back(item);
        }
    }
    // Put the kept ones back in place of all found in this search.
    std::vector<HierObjInfoItem> before;
    for (std::uint32_t i = 0; i < from; ++i) {
        before.push_back(*found.GetAt(i));
    }
    found.Clear();
    for (const HierObjInfoItem& item : before) {
        found.Append(item);
    }
    for (const HierObjInfoItem& item : kept) {
        found.Append(item);
    }
    return !kept.empty();
}

bool CZDBDatabaseImpl::FindObjectsByName(std::string_view pattern, List<HierObjInfoItem>& out,
                                         std::uint32_t rootType, bool noPictures,
                                         CZDBQueryCallbackIF* progress) {
    if (column_.empty()) {
        return false;
    }
    const std::uint32_t from = out.GetCount();
    CZDBRecordSet rows(*db_);
    rows.Open(ObjectListing(Col(), !noPictures, "tObj",
                            "tStrings." + Col() + " LIKE ? ORDER BY tObj.rowid"),
              {std::string(pattern)});
    if (!ListObjects(rows, out, !noPictures, progress)) {
        return false;
    }
    return FilterToRootType(out, from, rootType);
}

bool CZDBDatabaseImpl::FindObjectsByKeyword(std::string_view pattern, List<HierObjInfoItem>& out,
                                            std::uint32_t rootType, bool noPictures,
                                            CZDBQueryCallbackIF* progress) {
    if (!HasFlags(kKeywords) || column_.empty()) {
        return false;
    }
    const std::uint32_t from = out.GetCount();
    CZDBRecordSet rows(*db_);
    rows.Open(ObjectListing(Col(), !noPictures, "tObj",
                            "tObj.ID IN (SELECT ObjID FROM tKeywords INNER JOIN tStrings ON "
                            "tStrings.ID = tKeywords.StrID WHERE tStrings." +
                                Col() + " LIKE ?) ORDER BY tObj.rowid"),
              {std::string(pattern)});
    if (!ListObjects(rows, out, !noPictures, progress)) {
        return false;
    }
    return FilterToRootType(out, from, rootType);
}

bool CZDBDatabaseImpl::VisitTree(const DBObjID& folder, CZDBTreeVisitorIF& visitor) {
    std::set<std::uint32_t> visited;
    std::vector<std::uint32_t> pending = {folder.ID};
    // Depth first, each folder once, so a cycle left in a file cannot loop.
    auto walk = [&](auto& self, std::uint32_t current) -> bool {
        if (!visited.insert(current).second) {
            return true;
        }
        base::zoruVector<HierObjInfoItem> objects;
        GetObjectsOfNode({id_, current, kFolderKind}, objects, true, nullptr);
        for (const HierObjInfoItem& object : objects) {
            if (!visitor.Visit(*this, object)) {
                return false;
            }
        }
        base::zoruVector<HierObjInfoItem> children;
        GetNodeChildren({id_, current, kFolderKind}, children, true);
        for (const HierObjInfoItem& child : children) {
            if (!self(self, child.ID)) {
                return false;
            }
        }
        return true;
    };
    return walk(walk, folder.ID);
}

// --- keywords ---

bool CZDBDatabaseImpl::GetKeywords(const DBObjID& object, List<std::string>& out) {
    if (!HasFlags(kKeywords) || !Mine(object) || column_.empty()) {
        return false;
    }
    CZDBRecordSet rows(*db_);
    for (rows.Open("SELECT tStrings." + Col() +
                       " FROM tKeywords INNER JOIN tStrings ON tKeywords.StrID = tStrings.ID "
                       "WHERE tKeywords.ObjID=? ORDER BY tKeywords.rowid",
                   {IdValue(object.ID)});
         rows.HasRecord(); rows.MoveNext()) {
        std::string text;
        rows.GetStringField(0, text);
        out.Append(text);
    }
    return true;
}

bool CZDBDatabaseImpl::SetKeywords(const DBObjID& object, const List<std::string>& keywords) {
    if (!HasFlags(kKeywords) || !Mine(object) || readOnly_) {
        return false;
    }
    return Changing(true, [&] {
        // New uses first, so a keyword that stays keeps its string.
        std::vector<std::uint32_t> added;
        for (std::uint32_t i = 0; i < keywords.GetCount(); ++i) {
            const std::uint32_t text = FindOrAddString(*keywords.GetAt(i));
            if (text != 0) {
                added.push_back(text);
            }
        }
        std::vector<std::uint32_t> old;
        {
            CZDBRecordSet rows(*db_);
            for (rows.Open("SELECT StrID FROM tKeywords WHERE ObjID=?", {IdValue(object.ID)});
                 rows.HasRecord(); rows.MoveNext()) {
                old.push_back(static_cast<std::uint32_t>(rows.GetLongField(0)));
            }
        }
        for (const std::uint32_t text : old) {
            if (!StringReleaseUse(text)) {
                return false;
            }
        }
        if (!Exec("DELETE FROM tKeywords WHERE ObjID=?", {IdValue(object.ID)})) {
            return false;
        }
        for (const std::uint32_t text : added) {
            if (!Exec("INSERT INTO tKeywords (StrID, ObjID) VALUES (?, ?)",
                      {IdValue(text), IdValue(object.ID)})) {
                return false;
            }
        }
        return true;
    });
}

// --- properties ---

// A definition without a name is one all the same: the property's values are stored by it.
bool CZDBDatabaseImpl::GetPropertyDefinitions(List<DBProps::DBPropertyHeader>& out) {
    if (!HasFlags(kProperties) || column_.empty()) {
        return false;
    }
    const std::uint32_t before = out.GetCount();
    CZDBRecordSet rows(*db_);
    for (rows.Open("SELECT tStrings." + Col() +
                   ", tPropDefs.GUID, tPropDefs.Type FROM tPropDefs LEFT JOIN tStrings ON "
                   "tPropDefs.Name = tStrings.ID");
         rows.HasRecord(); rows.MoveNext()) {
        DBProps::DBPropertyHeader header;
        rows.GetStringField(0, header.Name);
        rows.GetFieldGuid(1, header.PropGuid);
        header.Type = static_cast<std::uint32_t>(rows.GetLongField(2));
        out.Append(header);
    }
    return out.GetCount() > before;
}

bool CZDBDatabaseImpl::ReadPropertyRows(CZDBRecordSet& rows, bool withSubItem,
                                        List<DBProps::DBPropertyValue>& out) {
    bool any = false;
    for (; rows.HasRecord(); rows.MoveNext()) {
        DBProps::DBPropertyValue value;
        value.Type = static_cast<std::uint32_t>(rows.GetLongField(0));
        rows.GetFieldGuid(1, value.PropGuid);
        rows.GetStringField(2, value.PropName);
        rows.GetStringField(3, value.StrVal);
        value.SubItem = withSubItem ? static_cast<std::uint32_t>(rows.GetLongField(5)) : 0;
        if (value.Type == DBProps::kNumberProperty) {
            value.DblVal = rows.GetDoubleField(4, true);
            // A number without a value but with a text is a text property.
            if (std::isnan(value.DblVal) && !value.StrVal.empty()) {
                value.Type = DBProps::kTextProperty;
            }
        }
        out.Append(value);
        any = true;
    }
    return any;
}

namespace {

std::string PropertyQuery(const std::string& column, const std::string& extraColumns,
                          const std::string& where) {
    return "SELECT tPropDefs.Type, tPropDefs.GUID, tStrings." + column +
           " AS PropName, tStrings1." + column + " AS strVal, tProps.dblVal" + extraColumns +
           " FROM ((tProps INNER JOIN tPropDefs ON tProps.PropID = tPropDefs.PropID) LEFT JOIN "
           "tStrings ON tPropDefs.Name = tStrings.ID) LEFT JOIN tStrings AS tStrings1 ON "
           "tProps.strVal = tStrings1.ID WHERE " +
           where;
}

}  // namespace

bool CZDBDatabaseImpl::GetProperties(std::uint32_t databaseId, std::uint32_t object,
                                     std::uint32_t subItem, List<DBProps::DBPropertyValue>& out) {
    if (!HasFlags(kProperties) || subItem != 0 || !Mine({databaseId, object, 0}) ||
        column_.empty()) {
        return false;
    }
    const std::string suffix = HasFlags(kSubProperties) ? " AND tProps.SubItem IS NULL" : "";
    CZDBRecordSet rows(*db_);
    rows.Open(PropertyQuery(Col(), "", "tProps.ID=?" + suffix + " ORDER BY tProps.rowid"),
              {IdValue(object)});
    return ReadPropertyRows(rows, false, out);
}

bool CZDBDatabaseImpl::GetSubProperties(std::uint32_t databaseId, std::uint32_t object,
                                        std::uint32_t subItem,
                                        List<DBProps::DBSupPropHeader>& headers,
                                        List<DBProps::DBPropertyValue>& values) {
    if (!HasFlags(kProperties) || !HasFlags(kSubProperties) || subItem != 0 ||
        !Mine({databaseId, object, 0}) || column_.empty()) {
        return false;
    }
    {
        CZDBRecordSet rows(*db_);
        rows.Open("SELECT SubItem, Count FROM tSubPropDefs WHERE ObjID=?", {IdValue(object)});
        if (!rows.HasRecord()) {
            return false;
        }
        for (; rows.HasRecord(); rows.MoveNext()) {
            headers.Append({static_cast<std::uint32_t>(rows.GetLongField(0)),
                            static_cast<std::uint32_t>(rows.GetLongField(1))});
        }
    }
    CZDBRecordSet rows(*db_);
    rows.Open(PropertyQuery(Col(), ", tProps.SubItem",
                            "tProps.ID=? AND tProps.SubItem IS NOT NULL ORDER BY tProps.SubItem, "
                            "tProps.rowid"),
              {IdValue(object)});
    return ReadPropertyRows(rows, true, values);
}

bool CZDBDatabaseImpl::WritePropertyRows(std::uint32_t object,
                                         const List<DBProps::DBPropertyValue>& values,
                                         bool withSubItem) {
    struct Definition {
        std::int64_t id;
        std::uint32_t type;
    };
    std::map<base::Guid, Definition> definitions;
    {
        CZDBRecordSet rows(*db_);
        for (rows.Open("SELECT PropID, Type, GUID FROM tPropDefs"); rows.HasRecord();
             rows.MoveNext()) {
            base::Guid guid;
            rows.GetFieldGuid(2, guid);
            definitions[guid] = {rows.GetLongField(0),
                                 static_cast<std::uint32_t>(rows.GetLongField(1))};
        }
    }
    if (definitions.empty()) {
        return false;
    }
    for (std::uint32_t i = 0; i < values.GetCount(); ++i) {
        const DBProps::DBPropertyValue& value = *values.GetAt(i);
        const auto definition = definitions.find(value.PropGuid);
        if (definition == definitions.end()) {
            continue;  // a property this database does not define
        }
        sql::Value number = sql::Null{};
        sql::Value text = sql::Null{};
        if (definition->second.type == DBProps::kNumberProperty) {
            number = value.DblVal;
        } else {
            text = IdValue(FindOrAddString(value.StrVal));
        }
        // Without sub-properties the table need not have their column.
        const bool ok =
            withSubItem || HasFlags(kSubProperties)
                ? Exec(
                      "INSERT INTO tProps (ID, PropID, strVal, dblVal, SubItem) VALUES (?, ?, ?, "
                      "?, "
                      "?)",
                      {IdValue(object), definition->second.id, text, number,
                       withSubItem ? IdValue(value.SubItem) : sql::Value(sql::Null{})})
                : Exec("INSERT INTO tProps (ID, PropID, strVal, dblVal) VALUES (?, ?, ?, ?)",
                       {IdValue(object), definition->second.id, text, number});
        if (!ok) {
            return false;
        }
    }
    return true;
}

bool CZDBDatabaseImpl::SetProperties(std::uint32_t databaseId, std::uint32_t object,
                                     std::uint32_t subItem,
                                     const List<DBProps::DBPropertyValue>& values) {
    if (!HasFlags(kProperties) || subItem != 0 || !Mine({databaseId, object, 0}) || readOnly_) {
        return false;
    }
    const std::string suffix = HasFlags(kSubProperties) ? " AND SubItem IS NULL" : "";
    return Changing(true, [&] {
        std::vector<std::uint32_t> old;
        {
            CZDBRecordSet rows(*db_);
            for (rows.Open("SELECT strVal FROM tProps WHERE ID=?" + suffix, {IdValue(object)});
                 rows.HasRecord(); rows.MoveNext()) {
                old.push_back(static_cast<std::uint32_t>(rows.GetLongField(0)));
            }
        }
        for (const std::uint32_t text : old) {
            if (text != 0 && !StringReleaseUse(text)) {
                return false;
            }
        }
        return Exec("DELETE FROM tProps WHERE ID=?" + suffix, {IdValue(object)}) &&
               WritePropertyRows(object, values, false);
    });
}

bool CZDBDatabaseImpl::SetSubProperties(std::uint32_t databaseId, std::uint32_t object,
                                        std::uint32_t subItem,
                                        const List<DBProps::DBSupPropHeader>& headers,
                                        const List<DBProps::DBPropertyValue>& values) {
    if (!HasFlags(kProperties) || subItem != 0 || !Mine({databaseId, object, 0}) || readOnly_) {
        return false;
    }
    return Changing(true, [&] {
        std::vector<std::uint32_t> old;
        {
            CZDBRecordSet rows(*db_);
            for (rows.Open("SELECT strVal FROM tProps WHERE ID=? AND SubItem IS NOT NULL",
                           {IdValue(object)});
                 rows.HasRecord(); rows.MoveNext()) {
                old.push_back(static_cast<std::uint32_t>(rows.GetLongField(0)));
            }
        }
        for (const std::uint32_t text : old) {
            if (text != 0 && !StringReleaseUse(text)) {
                return false;
            }
        }
        if (!Exec("DELETE FROM tSubPropDefs WHERE ObjID=?", {IdValue(object)}) ||
            !Exec("DELETE FROM tProps WHERE ID=? AND SubItem IS NOT NULL", {IdValue(object)}) ||
            !WritePropertyRows(object, values, true)) {
            return false;
        }
        for (std::uint32_t i = 0; i < headers.GetCount(); ++i) {
            const DBProps::DBSupPropHeader& header = *headers.GetAt(i);
            if (!Exec("INSERT INTO tSubPropDefs (ObjID, SubItem, Count) VALUES (?, ?, ?)",
                      {IdValue(object), IdValue(header.SubItem), IdValue(header.Count)})) {
                return false;
            }
        }
        return true;
    });
}

// --- encyclopaedia ---

bool CZDBDatabaseImpl::GetEncyclopaediaRefs(std::span<const std::uint32_t> references,
                                            List<DBEncyID>& out) {
    if (references.empty()) {
        return false;
    }
    std::string marks;
    std::vector<sql::Value> args;
    for (const std::uint32_t reference : references) {
        marks += marks.empty() ? "?" : ", ?";
        args.push_back(IdValue(reference));
    }
    CZDBRecordSet rows(*db_);
    rows.Open("SELECT DISTINCT ID, EncycRef FROM tObj WHERE EncycRef IN (" + marks + ")" +
                  (HasFlags(kLodAlternatives) ? " AND ParentID IS NULL" : ""),
              args);
    bool any = false;
    for (; rows.HasRecord(); rows.MoveNext()) {
        out.Append({id_, static_cast<std::uint32_t>(rows.GetLongField(0)), kObjectKind,
                    static_cast<std::uint32_t>(rows.GetLongField(1))});
        any = true;
    }
    return any;
}

std::optional<RootInfoItem> RootOfType(CZDBDatabase& db, std::uint32_t type) {
    base::zoruVector<RootInfoItem> roots;
    db.GetRoots(roots);
    for (const RootInfoItem& root : roots) {
        if (root.Type == type) {
            return root;
        }
    }
    return std::nullopt;
}

}  // namespace database
