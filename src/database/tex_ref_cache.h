#pragma once
// The texture reference table of the user's write database: which materials (of any database)
// name which texture in which slot, so that a search for materials like a given one reads only
// the candidates' chunks.
//
// tTempTexRefCache holds one row {TexID = texture name, ID, DBID, Use = slot 0, 1 or 2} per
// material slot with a non-empty name, indexed on TexID. It is dropped whenever it may be out
// of date and rebuilt on demand.

#include <vector>

#include "database/database.h"
#include "platform/sql/database.h"

namespace database {

bool HasTexRefTable(sql::Database& db);
// Drops the table and makes it again, empty.
bool RecreateTexRefTable(sql::Database& db);
// A missing table is no error.
void DropTexRefTable(sql::Database& db);

// The materials whose rows name a texture of `reference` in the same slot, ordered by
// database; empty when the reference names no texture.
std::vector<DBObjID> FindTexRefCandidates(sql::Database& db, const MaterialDesc& reference);

// Fills the table while a material tree is walked, and updates it for one saved material.
class CMatCacheCreator final : public CZDBTreeVisitorIF {
  public:
    // `keepRows`: old rows of a material are not deleted first (the table is new).
    CMatCacheCreator(sql::Database& db, CZDBQueryCallbackIF* progress, bool keepRows);

    bool Visit(CZDBDatabase& database, const HierObjInfoItem& item) override;
    // Replaces the rows of `material`; false when the table is missing or a row is refused,
    // in which case the table is as before.
    bool UpdateMaterialTexRefs(const DBObjID& material, const MaterialDesc& description);

  private:
    sql::Database& db_;
    CZDBQueryCallbackIF* progress_;
    bool keepRows_;
    bool open_;
};

}  // namespace database
