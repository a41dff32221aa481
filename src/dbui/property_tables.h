#pragma once
// Adds the property tables to a library database that lacks them:
//   kProperties (4):     "tProps" (ID, PropID, strVal, dblVal) and "tPropDefs" (PropID, Name,
//                        GUID, Type); tInfo's Flags gain the bit 4
//   kSubProperties (16): "tSubPropDefs" (ObjID, SubItem, Count) and the column "SubItem" of
//                        "tProps"
// Other bits are ignored. Everything happens in one savepoint: on a failure nothing is left
// behind, and the database's error() tells the user why. What already exists is kept, so a
// second call changes nothing.

#include <cstdint>

namespace sql {
class Database;
}

namespace dbui {

bool CreatePropertyTables(sql::Database& db, std::uint32_t flags);

}  // namespace dbui
