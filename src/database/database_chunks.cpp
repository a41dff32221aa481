// Chunks of object data and the strings they refer to.
#include "database/database_impl.h"
#include "database/record_set.h"
#include "database/value_encoding.h"

namespace database {

namespace {
sql::Value IdValue(std::uint32_t id) {
    return std::int64_t{id};
}
}  // namespace

bool CZDBDatabaseImpl::ReleaseChunkStrings(const std::string& condition,
                                           const std::vector<sql::Value>& args) {
    auto releaseAll = [&](const std::string& select, const std::string& table) {
        bool any = false;
        return ReleaseSelectedStrings(select + " FROM " + table + " WHERE " + condition, args,
                                      &any) &&
               (!any || Exec("DELETE FROM " + table + " WHERE " + condition, args));
    };
    if (hasForeignRefs_ && !releaseAll("SELECT NewStrID", "tForeignStrChunkRef")) {
        return false;
    }
    return releaseAll("SELECT StringID", "tChunkStrRef");
}

bool CZDBDatabaseImpl::WriteChunk(const DBObjID& object, std::uint32_t chunk,
                                  std::span<const std::uint8_t> data) {
    if (object.Kind != kObjectKind || !CanChange(object)) {
        return false;
    }
    const std::vector<sql::Value> key = {IdValue(object.ID), IdValue(chunk)};
    return Changing(true, [&] {
        if (!ReleaseChunkStrings("ObjID=? AND ChunkID=?", key)) {
            return false;
        }
        const auto count =
            Long("SELECT COUNT(*) FROM tChunks WHERE ID=? AND ChunkID=?", key).value_or(0);
        const std::vector<std::uint8_t> value = EncodeLongBinary(data);
        if (count >= 1) {
            return Exec("UPDATE tChunks SET Data=? WHERE ID=? AND ChunkID=?",
                        {value, key[0], key[1]});
        }
        return Exec("INSERT INTO tChunks (ID, ChunkID, Data) VALUES (?, ?, ?)",
                    {key[0], key[1], value});
    });
}

bool CZDBDatabaseImpl::WriteChunkImage(const DBObjID& object, std::uint32_t chunk,
                                       const image::Bitmap& picture, bool lossless) {
    const auto encoded =
        EncodeStoredImage(picture, lossless ? StoredImageFormat::Png : StoredImageFormat::Jpeg);
    return encoded && WriteChunk(object, chunk, *encoded);
}

bool CZDBDatabaseImpl::WriteChunkWithStrings(const DBObjID& object, std::uint32_t chunk,
                                             std::span<const std::uint8_t> data,
                                             std::span<const std::uint32_t> stringIds) {
    if (object.Kind != kObjectKind || !CanChange(object)) {
        return false;
    }
    return Changing(true, [&] {
        if (!WriteChunk(object, chunk, data)) {
            return false;
        }
        for (const std::uint32_t text : stringIds) {
            if (text != 0 &&
                !Exec("INSERT INTO tChunkStrRef (ObjID, ChunkID, StringID) VALUES (?, ?, ?)",
                      {IdValue(object.ID), IdValue(chunk), IdValue(text)})) {
                return false;
            }
        }
        return true;
    });
}

bool CZDBDatabaseImpl::DeleteChunk(const DBObjID& object, std::uint32_t chunk) {
    if (object.Kind != kObjectKind || !CanChange(object)) {
        return false;
    }
    const std::vector<sql::Value> key = {IdValue(object.ID), IdValue(chunk)};
    return Changing(true, [&] {
        return ReleaseChunkStrings("ObjID=? AND ChunkID=?", key) &&
               Exec("DELETE FROM tChunks WHERE ID=? AND ChunkID=?", key);
    });
}

bool CZDBDatabaseImpl::ReadChunk(const DBObjID& object, std::uint32_t chunk,
                                 std::vector<std::uint8_t>& out) {
    out.clear();
    if (object.Kind != kObjectKind || !Mine(object)) {
        return false;
    }
    CZDBRecordSet row(*db_);
    row.Open("SELECT Data FROM tChunks WHERE ID=? AND ChunkID=?",
             {IdValue(object.ID), IdValue(chunk)});
    auto data = row.GetFieldBinary(0);
    if (!data) {
        return false;
    }
    out = std::move(*data);
    return true;
}

Preview CZDBDatabaseImpl::ReadChunkBitmap(const DBObjID& object, std::uint32_t chunk) {
    std::vector<std::uint8_t> data;
    return ReadChunk(object, chunk, data) ? DecodeStoredImage(data) : nullptr;
}

bool CZDBDatabaseImpl::GetAllChunks(const DBObjID& object, List<ObjChunkData>& out) {
    if (!Mine(object)) {
        return false;
    }
    CZDBRecordSet rows(*db_);
    rows.Open("SELECT ChunkID, Data FROM tChunks WHERE ID=?", {IdValue(object.ID)});
    if (!rows.HasRecord()) {
        return false;
    }
    for (; rows.HasRecord(); rows.MoveNext()) {
        const auto chunk = static_cast<std::uint32_t>(rows.GetLongField(0));
        if (chunk <= 1) {
            continue;  // chunk 1 is the object's main data, read on its own
        }
        if (auto data = rows.GetFieldBinary(1)) {
            out.Append({chunk, std::move(*data)});
        }
    }
    return true;
}

bool CZDBDatabaseImpl::HasChunk(const DBObjID& object, std::uint32_t chunk) {
    if (!Mine(object)) {
        return false;
    }
    return Long("SELECT COUNT(*) FROM tChunks WHERE ID=? AND ChunkID=?",
                {IdValue(object.ID), IdValue(chunk)})
               .value_or(0) > 0;
}

bool CZDBDatabaseImpl::GetLodAlternatives(const DBObjID& object, bool untagged,
                                          List<ObjLodAlternativeInfoItem>& out) {
    if (object.Kind != kObjectKind || !Mine(object)) {
        return false;
    }
    CZDBRecordSet rows(*db_);
    rows.Open(std::string("SELECT ID, GUID, Tag, Threshold FROM tObj WHERE ") +
                  (untagged ? "Tag IS NULL" : "Tag IS NOT NULL") + " AND ParentID=?",
              {IdValue(object.ID)});
    bool any = false;
    for (; rows.HasRecord(); rows.MoveNext()) {
        ObjLodAlternativeInfoItem item;
        item.DBID = object.DBID;
        item.Kind = object.Kind;
        item.ID = static_cast<std::uint32_t>(rows.GetLongField(0));
        rows.GetFieldGuid(1, item.Guid);
        item.Tag = rows.GetLongField(2);
        item.Threshold = rows.GetFloatField(3, false);
        out.Append(item);
        any = true;
    }
    return any;
}

bool CZDBDatabaseImpl::GetChunkStrings(const DBObjID& object, std::uint32_t chunk,
                                       List<ObjChunkStrings>& out) {
    if (!Mine(object)) {
        return false;
    }
    if (hasForeignRefs_) {
        CZDBRecordSet rows(*db_);
        rows.Open(
            "SELECT OrigStrID, NewStrID FROM tForeignStrChunkRef WHERE ObjID=? AND "
            "ChunkID=?",
            {IdValue(object.ID), IdValue(chunk)});
        if (rows.HasRecord()) {
            for (; rows.HasRecord(); rows.MoveNext()) {
                ObjChunkStrings entry;
                entry.StringID = static_cast<std::uint32_t>(rows.GetLongField(0));
                GetStringText(static_cast<std::uint32_t>(rows.GetLongField(1)), entry.Text);
                out.Append(entry);
            }
            return true;
        }
    }
    if (column_.empty()) {
        return false;
    }
    const std::uint32_t before = out.GetCount();
    CZDBRecordSet rows(*db_);
    for (rows.Open("SELECT tChunkStrRef.StringID, tStrings." + Col() +
                       " FROM tStrings INNER JOIN tChunkStrRef ON tStrings.ID = "
                       "tChunkStrRef.StringID WHERE tChunkStrRef.ObjID=?",
                   {IdValue(object.ID)});
         rows.HasRecord(); rows.MoveNext()) {
        ObjChunkStrings entry;
        entry.StringID = static_cast<std::uint32_t>(rows.GetLongField(0));
        rows.GetStringField(1, entry.Text);
        out.Append(entry);
    }
    return out.GetCount() > before;
}

bool CZDBDatabaseImpl::SetForeignStringRefs(const DBObjID& object, std::uint32_t chunk,
                                            List<ObjChunkStrings>& refs) {
    if (!CanChange(object)) {
        return false;
    }
    const bool ok = Changing(true, [&] {
        if (!hasForeignRefs_) {
            if (!Exec("CREATE TABLE tForeignStrChunkRef (ObjID INTEGER, ChunkID INTEGER, "
                      "OrigStrID INTEGER, NewStrID INTEGER)") ||
                !Exec("CREATE INDEX ObjID ON tForeignStrChunkRef (ObjID)") ||
                !Exec("CREATE INDEX ChunkID ON tForeignStrChunkRef (ChunkID)")) {
                return false;
            }
        }
        for (std::uint32_t i = 0; i < refs.GetCount(); ++i) {
            const ObjChunkStrings& entry = *refs.GetAt(i);
            const std::uint32_t text = FindOrAddString(entry.Text);
            if (!Exec(
                    "INSERT INTO tForeignStrChunkRef (ObjID, ChunkID, OrigStrID, NewStrID) "
                    "VALUES (?, ?, ?, ?)",
                    {IdValue(object.ID), IdValue(chunk), IdValue(entry.StringID), IdValue(text)})) {
                return false;
            }
        }
        return true;
    });
    hasForeignRefs_ = db_->TableExists("tForeignStrChunkRef");
    return ok;
}

}  // namespace database
