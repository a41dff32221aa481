#pragma once
// The key text of a database item, as the tree hands it to the database commands.

#include <string>

#include "database/db_records.h"
#include "database/value_encoding.h"

namespace dbui::testing {

inline std::string KeyOf(const database::DBObjID& item) {
    database::HierObjInfoItem info;
    info.DBID = item.DBID;
    info.ID = item.ID;
    return database::FormatDBObjectReference(info);
}

}  // namespace dbui::testing
