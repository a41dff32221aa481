#include "database/schema.h"

#include "platform/sql/database.h"

namespace database {
namespace {

constexpr const char* kSchema[] = {
    "CREATE TABLE tInfo (DBID INTEGER, Name INTEGER, Flags INTEGER, Icon INTEGER, "
    "Encyclopaedia TEXT COLLATE ZRNOCASE)",
    "CREATE TABLE tStrings (ID INTEGER, use INTEGER)",
    "CREATE TABLE tPic (ID INTEGER, use INTEGER, Pic BLOB)",
    "CREATE TABLE tRoots (RootID INTEGER, Type INTEGER)",
    "CREATE TABLE tHier (ID INTEGER, Parent INTEGER, Name INTEGER, Preview INTEGER, "
    "GUID TEXT COLLATE ZRNOCASE)",
    "CREATE TABLE tObj (ID INTEGER, Name INTEGER, Preview INTEGER, ParentID INTEGER, "
    "GUID TEXT COLLATE ZRNOCASE, Threshold FLOAT, Tag INTEGER, EncycRef INTEGER)",
    "CREATE TABLE tObjHierLink (Obj INTEGER, Parent INTEGER)",
    "CREATE TABLE tChunks (ID INTEGER, ChunkID INTEGER, Data BLOB)",
    "CREATE TABLE tChunkStrRef (ObjID INTEGER, ChunkID INTEGER, StringID INTEGER)",
    "CREATE TABLE tKeywords (ObjID INTEGER, StrID INTEGER)",
    "CREATE INDEX ixStringsID ON tStrings (ID)",
    "CREATE INDEX ixPicID ON tPic (ID)",
    "CREATE INDEX ixRootsRootID ON tRoots (RootID)",
    "CREATE INDEX ixHierID ON tHier (ID)",
    "CREATE INDEX ixHierParent ON tHier (Parent)",
    "CREATE INDEX ixHierGUID ON tHier (GUID)",
    "CREATE INDEX ixObjID ON tObj (ID)",
    "CREATE INDEX ixObjParentID ON tObj (ParentID)",
    "CREATE INDEX ixObjGUID ON tObj (GUID)",
    "CREATE INDEX ixObjEncycRef ON tObj (EncycRef)",
    "CREATE INDEX ixLinkObj ON tObjHierLink (Obj)",
    "CREATE INDEX ixLinkParent ON tObjHierLink (Parent)",
    "CREATE INDEX ixChunksID ON tChunks (ID, ChunkID)",
    "CREATE INDEX ixChunkStrRefObjID ON tChunkStrRef (ObjID, ChunkID)",
    "CREATE INDEX ixKeywordsObjID ON tKeywords (ObjID)",
};

}  // namespace

std::optional<std::vector<std::uint8_t>> BuildEmptyDatabaseTemplate() {
    auto db = sql::Database::OpenInMemory();
    if (!db) {
        return std::nullopt;
    }
    for (const char* statement : kSchema) {
        if (!db->Execute(statement)) {
            return std::nullopt;
        }
    }
    return db->Serialize();
}

}  // namespace database
