#include "database/tex_ref_cache.h"

#include <array>
#include <optional>
#include <string>

#include "engine/resources/material_blob.h"

namespace database {
namespace {

constexpr std::string_view kTable = "tTempTexRefCache";

// The texture names of the base, bump and reflection slots, by slot number.
std::array<const std::optional<std::string>*, 3> TextureSlots(const MaterialDesc& desc) {
    return {&desc.baseTextureName, &desc.bumpSourceName, &desc.reflectionMapName};
}

bool NamesTexture(const std::optional<std::string>* name) {
    return name->has_value() && !(*name)->empty();
}

}  // namespace

bool HasTexRefTable(sql::Database& db) {
    return db.TableExists(kTable);
}

void DropTexRefTable(sql::Database& db) {
    db.Execute("DROP TABLE IF EXISTS tTempTexRefCache");
}

bool RecreateTexRefTable(sql::Database& db) {
    sql::Savepoint change(db);
    DropTexRefTable(db);
    return change.ok() &&
           db.Execute(
               "CREATE TABLE tTempTexRefCache (TexID TEXT, ID INTEGER, DBID INTEGER, "
               "\"Use\" INTEGER)") &&
           db.Execute("CREATE INDEX tTempTexRefCache_TexID_ndx ON tTempTexRefCache (TexID)") &&
           change.Commit();
}

std::vector<DBObjID> FindTexRefCandidates(sql::Database& db, const MaterialDesc& reference) {
    std::string where;
    std::vector<sql::Value> args;
    const auto slots = TextureSlots(reference);
    for (std::size_t slot = 0; slot < slots.size(); ++slot) {
        if (!NamesTexture(slots[slot])) {
            continue;
        }
        where += where.empty() ? "" : " OR ";
        where += "(TexID = ? AND \"Use\" = ?)";
        args.emplace_back(**slots[slot]);
        args.emplace_back(static_cast<std::int64_t>(slot));
    }
    std::vector<DBObjID> found;
    if (where.empty()) {
        return found;
    }
    // A texture matches only in the same slot.
    auto rows = db.Query(
        "SELECT DISTINCT ID, DBID FROM tTempTexRefCache WHERE " + where + " ORDER BY DBID", args);
    while (rows.ok() && rows.Step()) {
        found.push_back({static_cast<std::uint32_t>(rows.GetLong(1).value_or(0)),
                         static_cast<std::uint32_t>(rows.GetLong(0).value_or(0)), kObjectKind});
    }
    return found;
}

CMatCacheCreator::CMatCacheCreator(sql::Database& db, CZDBQueryCallbackIF* progress, bool keepRows)
    : db_(db), progress_(progress), keepRows_(keepRows), open_(HasTexRefTable(db)) {}

bool CMatCacheCreator::Visit(CZDBDatabase& database, const HierObjInfoItem& item) {
    if (progress_ != nullptr && !progress_->Continue()) {
        return false;
    }
    std::vector<std::uint8_t> chunk;
    if (database.ReadChunk(item.Id(), 1, chunk)) {
        if (const auto material = ReadMaterialDescBlob(chunk)) {
            DBObjID id = item.Id();
            id.DBID = id.DBID == 0 ? database.GetDatabaseId() : id.DBID;
            UpdateMaterialTexRefs(id, *material);
        }
    }
    return true;
}

bool CMatCacheCreator::UpdateMaterialTexRefs(const DBObjID& material,
                                             const MaterialDesc& description) {
    if (!open_) {
        return false;
    }
    sql::Savepoint change(db_);
    const sql::Value id = std::int64_t{material.ID};
    const sql::Value databaseId = std::int64_t{material.DBID};
    if (!change.ok() ||
        (!keepRows_ &&
         !db_.Execute("DELETE FROM tTempTexRefCache WHERE DBID=? AND ID=?", {databaseId, id}))) {
        return false;
    }
    const auto slots = TextureSlots(description);
    for (std::size_t slot = 0; slot < slots.size(); ++slot) {
        if (NamesTexture(slots[slot]) &&
            !db_.Execute("INSERT INTO tTempTexRefCache (TexID, ID, DBID, \"Use\") "
                         "VALUES (?, ?, ?, ?)",
                         {**slots[slot], id, databaseId, static_cast<std::int64_t>(slot)})) {
            return false;
        }
    }
    return change.Commit();
}

}  // namespace database
