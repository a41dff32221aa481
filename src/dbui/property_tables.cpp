#include "dbui/property_tables.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "database/db_records.h"
#include "platform/sql/database.h"
#include "platform/ui/message_box.h"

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
    // Without "tProps" the new column fails, and says so.
    return EnsureTable(db, kSubPropDefsTable) && EnsureSubItemColumn(db);
}

// The user hears why the tables could not be made, in the database's own words.
bool Refused(const sql::Database& db) {
    if (!db.error().empty()) {
        ui::MessageBox(nullptr, db.error(), ui::kMbOk | ui::kMbIconError);
    }
    return false;
}

}  // namespace

bool CreatePropertyTables(sql::Database& db, std::uint32_t flags) {
    const bool properties = (flags & database::kProperties) != 0;
    const bool subProperties = (flags & database::kSubProperties) != 0;
    if (!properties && !subProperties) {
        return true;
    }
    sql::Savepoint savepoint(db);
    if (!savepoint.ok() || (properties && !AddPropertyTables(db)) ||
        (subProperties && !AddSubPropertyTables(db))) {
        return Refused(db);
    }
    return savepoint.Commit() || Refused(db);
}

}  // namespace dbui
