#pragma once
// The empty database that new files are made from.

#include <cstdint>
#include <optional>
#include <vector>

namespace database {

// The bytes of an empty database file with the library tables: tInfo, tStrings (ID and use;
// language columns are added when a database is made), tPic, tRoots, tHier, tObj,
// tObjHierLink, tChunks, tChunkStrRef and tKeywords, their look-up columns indexed. The
// property tables and tForeignStrChunkRef are made on demand. The resource module holds these
// bytes as the template resource.
std::optional<std::vector<std::uint8_t>> BuildEmptyDatabaseTemplate();

}  // namespace database
