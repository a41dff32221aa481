#pragma once
// One statement or table of a database and its current row, with the typed field getters the
// database code reads through. A statement that cannot be opened leaves the record set
// closed: the caller then sees no record, as for an empty result.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "database/db_records.h"
#include "platform/sql/database.h"

namespace database {

class CZDBRecordSet {
  public:
    explicit CZDBRecordSet(sql::Database& db) : db_(db) {}

    // Opens the statement with its '?' arguments and moves to its first row.
    bool Open(std::string_view statement, const std::vector<sql::Value>& args = {});
    // Opens a table for adding rows; HasRecord is then true regardless of position.
    bool OpenTable(std::string_view table);
    void Close();

    bool IsOpen() const { return opened_; }
    bool IsEOF() const { return !opened_ || !onRow_; }
    bool HasRecord() const { return opened_ && (isTable_ || onRow_); }
    void MoveNext();

    // A long field's value, else 0 (null too).
    std::int32_t GetLongField(int index) const;
    // A single (or double) field's value, else NaN when `nanDefault` is set, else 0.
    float GetFloatField(int index, bool nanDefault) const;
    double GetDoubleField(int index, bool nanDefault) const;
    // True and the text when the value is text; else empties `out` and answers false.
    bool GetStringField(int index, std::string& out) const;
    // The decoded long binary; nullopt for a value that is not one.
    std::optional<std::vector<std::uint8_t>> GetFieldBinary(int index) const;
    // The picture decoded from a long binary, or null.
    Preview GetFieldBitmap(int index) const;
    // A non-text value gives the null GUID and true; unreadable text the null GUID and false.
    bool GetFieldGuid(int index, base::Guid& out) const;

    // Adds a row to the opened table; false when the table is not open or the row is refused.
    bool AddNew(const std::vector<std::pair<std::string, sql::Value>>& fields);

  private:
    sql::Database& db_;
    sql::Statement statement_;
    std::string table_;
    bool opened_ = false;
    bool isTable_ = false;
    bool onRow_ = false;
};

}  // namespace database
