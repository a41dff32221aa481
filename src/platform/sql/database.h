#pragma once
// A database file: SQLite for the files this program makes, and the older Jet files read
// through mdbtools.
//
// A Jet file is recognised by its magic and copied, table by table with its column order and
// types, into a database in memory that refuses every change: the file itself is never
// written. Statements see both kinds the same way:
// - values are bound, never spliced into the text; double-quoted string literals are refused;
// - "DELETE * FROM" is read as "DELETE FROM";
// - text comparison and LIKE ignore case (umlauts too) and LIKE takes the wildcards of
//   text_rules.h;
// - a field's type is that of its declared column (see FieldType); expressions such as COUNT
//   and MAX give longs.
// Errors never throw: a failing call answers false (or an empty statement) and leaves its text
// in error().
//
// Prepared statements are kept by their text and handed out again, reset, once the statement
// that used one is gone: callers repeat the same few statements with new values, and preparing
// costs more than running most of them.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sql {

using Blob = std::vector<std::uint8_t>;
struct Null {};
// A value bound to a statement's '?'.
using Value = std::variant<Null, std::int64_t, double, std::string, Blob>;

// Declared column types: "INTEGER" Long, "FLOAT" Single, "DOUBLE" Double, "TEXT" Text and
// "BLOB" Binary. A field without a declared type takes the type of its value.
enum class FieldType { Null, Long, Single, Double, Text, Binary };

class Database;

// A prepared statement and its current row. Move-only; the database must outlive it.
class Statement {
  public:
    Statement() = default;
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr; }

    // Runs to the next row: true while there is one. A failure ends the rows and is kept in
    // the database's error().
    bool Step();
    bool failed() const { return failed_; }

    int ColumnCount() const;
    std::string ColumnName(int column) const;
    // The type of the current row's field: Null for a null value, else by declared type.
    FieldType TypeOf(int column) const;

    std::optional<std::int64_t> GetLong(int column) const;
    std::optional<float> GetSingle(int column) const;
    std::optional<double> GetDouble(int column) const;
    std::optional<std::string> GetText(int column) const;
    std::optional<Blob> GetBlob(int column) const;

  private:
    friend class Database;
    Statement(Database* db, sqlite3_stmt* stmt, bool reusable)
        : db_(db), stmt_(stmt), reusable_(reusable) {}
    FieldType Declared(int column) const;

    Database* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    // Declared types by column, read at the first field access; Null where none is declared.
    mutable std::vector<FieldType> declared_;
    bool reusable_ = false;  // kept for the next use of its text
    bool failed_ = false;
};

struct OpenOptions {
    bool readOnly = false;
    // Create the SQLite file when it is missing.
    bool create = false;
};

class Database {
  public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens a SQLite or Jet file. Null with a message in `error` when it cannot be opened or
    // when a SQLite file fails its quick integrity check; such a file is left as it is.
    static std::unique_ptr<Database> Open(const std::filesystem::path& path,
                                          const OpenOptions& options, std::string* error);
    // An empty writable database in memory.
    static std::unique_ptr<Database> OpenInMemory();

    // True when the first bytes of the file are those of a Jet database.
    static bool IsJetFile(const std::filesystem::path& path);

    bool readOnly() const { return readOnly_; }
    bool isJet() const { return jet_; }
    const std::string& error() const { return error_; }

    // The number of prepared statements kept for reuse.
    std::size_t CachedStatementCount() const { return cache_.size(); }

    // Runs one statement to its end.
    bool Execute(std::string_view text, const std::vector<Value>& args = {});
    // A statement with its arguments bound, ready for Step; not ok() on error.
    Statement Query(std::string_view text, const std::vector<Value>& args = {});
    // The first field of the first row, when there is one and it is a long.
    std::optional<std::int64_t> QueryLong(std::string_view text,
                                          const std::vector<Value>& args = {});

    bool TableExists(std::string_view table);
    // Column names of a table in table order; empty when it does not exist.
    std::vector<std::string> ColumnsOf(std::string_view table);
    // Identifiers go into statements only quoted, through this.
    static std::string QuoteIdentifier(std::string_view name);

    // The number of rows the last statement changed.
    std::int64_t ChangedRows() const;

    // The first problem that a quick integrity check finds, or nothing for a sound database.
    std::optional<std::string> FirstDamage();

    // The bytes of a whole database file holding what this database holds.
    std::optional<Blob> Serialize();

  private:
    friend class Statement;
    friend class Savepoint;
    explicit Database(sqlite3* handle);
    bool Configure();
    void SetError(std::string text) { error_ = std::move(text); }
    void TakeError();
    // Keeps a reusable statement for the next use of its text; finalizes any other.
    void Recycle(sqlite3_stmt* stmt, bool reusable);

    sqlite3* handle_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> cache_;  // idle statements by text
    bool readOnly_ = false;
    bool jet_ = false;
    std::string error_;
};

// One operation's changes: kept by Commit, undone when the object goes without it.
// Savepoints nest; only the outermost one makes the changes durable.
class Savepoint {
  public:
    explicit Savepoint(Database& db);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

    bool ok() const { return open_; }
    bool Commit();

  private:
    Database& db_;
    bool open_ = false;
};

// While alive, every statement for which `fails` answers true fails as if the database had
// refused it. For tests of the failure paths of the layers above.
class ScopedStatementFault {
  public:
    explicit ScopedStatementFault(std::function<bool(std::string_view statement)> fails);
    ~ScopedStatementFault();
    ScopedStatementFault(const ScopedStatementFault&) = delete;
    ScopedStatementFault& operator=(const ScopedStatementFault&) = delete;

  private:
    std::function<bool(std::string_view)> previous_;
};

}  // namespace sql
