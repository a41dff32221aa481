#include "dbui/property_tables.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "database/db_records.h"
#include "platform/sql/database.h"

namespace dbui {

namespace {

struct TableDefinition {
    std::string_view name;
    std::string_view columns;
};

constexpr TableDefinition kPropsTable{"tProps",
                                      "ID INTEGER, PropID INTEGER, strVal INTEGER, dblVal DOUBLE"};
constexpr TableDefinition kPropDefsTable{"tPropDefs",
                                         "PropID INTEGER, Name INTEGER, GUID TEXT, Type INTEGER"};
constexpr TableDefinition kSubPropDefsTable{"tSubPropDefs",
                                            "ObjID INTEGER, SubItem INTEGER, Count INTEGER"};

bool EnsureTable(sql::Database& db, const TableDefinition& table) {
    if (db.TableExists(table.name)) {
        return true;
    }
    return db.Execute("CREATE TABLE " + sql::Database::QuoteIdentifier(table.name) + " (" +
                      std::string(table.columns) + ")");
}

bool EnsureSubItemColumn(sql::Database& db) {
    const std::vector<std::string> columns = db.ColumnsOf(kPropsTable.name);
    if (std::find(columns.begin(), columns.end(), "SubItem") != columns.end()) {
        return true;
    }
    return db.Execute("ALTER TABLE tProps ADD COLUMN SubItem INTEGER");
}

bool AddPropertyTables(sql::Database& db) {
    return EnsureTable(db, kPropsTable) && EnsureTable(db, kPropDefsTable) &&
           db.Execute("UPDATE tInfo SET Flags = (COALESCE(Flags, 0) | ?)",
                      {std::int64_t{database::kProperties}}) &&
           db.ChangedRows() == 1;
}

bool AddSubPropertyTables(sql::Database& db) {
    return EnsureTable(db, kSubPropDefsTable) && db.TableExists(kPropsTable.name) &&
           EnsureSubItemColumn(db);
}

}  // namespace

bool CreatePropertyTables(sql::Database& db, std::uint32_t flags) {
    const bool properties = (flags & database::kProperties) != 0;
    const bool subProperties = (flags & database::kSubProperties) != 0;
    if (!properties && !subProperties) {
        return true;
    }
    sql::Savepoint savepoint(db);
    if (!savepoint.ok()) {
        return false;
    }
    if (properties && !AddPropertyTables(db)) {
        return false;
    }
    if (subProperties && !AddSubPropertyTables(db)) {
        return false;
    }
    return savepoint.Commit();
}

}  // namespace dbui
