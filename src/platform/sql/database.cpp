#include "platform/sql/database.h"

#include <sqlite3.h>

#include <fstream>

#include "platform/sql/jet_import.h"
#include "platform/sql/text_rules.h"

namespace sql {
namespace {

std::function<bool(std::string_view)>& FaultHook() {
    static std::function<bool(std::string_view)> hook;
    return hook;
}

constexpr const char* kInjectedFault = "the statement was refused (injected fault)";

// SQL text as the database is given it: the older "DELETE * FROM" form is read as "DELETE FROM".
std::string Normalise(std::string_view text) {
    std::string out(text);
    constexpr std::string_view kOld = "DELETE * FROM";
    if (out.size() >= kOld.size()) {
        bool same = true;
        for (std::size_t i = 0; i < kOld.size(); ++i) {
            const char c = out[i];
            const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
            if (upper != kOld[i]) {
                same = false;
                break;
            }
        }
        if (same) {
            out.replace(0, kOld.size(), "DELETE FROM");
        }
    }
    return out;
}

int CollateNoCase(void*, int lengthA, const void* a, int lengthB, const void* b) {
    return CompareNoCase(
        std::string_view(static_cast<const char*>(a), static_cast<std::size_t>(lengthA)),
        std::string_view(static_cast<const char*>(b), static_cast<std::size_t>(lengthB)));
}

std::string_view TextArg(sqlite3_value* value) {
    const auto* text = sqlite3_value_text(value);
    if (text == nullptr) {
        return {};
    }
    return {reinterpret_cast<const char*>(text),
            static_cast<std::size_t>(sqlite3_value_bytes(value))};
}

// like(pattern, text): SQLite passes the pattern first.
void LikeFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (argc < 2 || sqlite3_value_type(argv[0]) == SQLITE_NULL ||
        sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    sqlite3_result_int(context, MatchesPattern(TextArg(argv[1]), TextArg(argv[0])) ? 1 : 0);
}

bool BindAll(sqlite3_stmt* stmt, const std::vector<Value>& args) {
    int index = 1;
    for (const Value& arg : args) {
        int rc = SQLITE_OK;
        if (std::holds_alternative<Null>(arg)) {
            rc = sqlite3_bind_null(stmt, index);
        } else if (const auto* n = std::get_if<std::int64_t>(&arg)) {
            rc = sqlite3_bind_int64(stmt, index, *n);
        } else if (const auto* d = std::get_if<double>(&arg)) {
            rc = sqlite3_bind_double(stmt, index, *d);
        } else if (const auto* s = std::get_if<std::string>(&arg)) {
            rc = sqlite3_bind_text64(stmt, index, s->data(), s->size(), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
        } else if (const auto* b = std::get_if<Blob>(&arg)) {
            rc = sqlite3_bind_blob64(stmt, index,
                                     b->empty() ? "" : static_cast<const void*>(b->data()),
                                     b->size(), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) {
            return false;
        }
        ++index;
    }
    return true;
}

}  // namespace

// --- Statement ---

Statement::~Statement() {
    if (stmt_ != nullptr) {
        db_->Recycle(stmt_, reusable_);
    }
}

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_),
      stmt_(other.stmt_),
      declared_(std::move(other.declared_)),
      reusable_(other.reusable_),
      failed_(other.failed_) {
    other.stmt_ = nullptr;
    other.declared_.clear();
}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        if (stmt_ != nullptr) {
            db_->Recycle(stmt_, reusable_);
        }
        db_ = other.db_;
        declared_ = std::move(other.declared_);
        reusable_ = other.reusable_;
        stmt_ = other.stmt_;
        failed_ = other.failed_;
        other.stmt_ = nullptr;
        other.declared_.clear();
    }
    return *this;
}

bool Statement::Step() {
    if (stmt_ == nullptr || failed_) {
        return false;
    }
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc != SQLITE_DONE) {
        failed_ = true;
        db_->TakeError();
    }
    return false;
}

int Statement::ColumnCount() const {
    return stmt_ ? sqlite3_column_count(stmt_) : 0;
}

std::string Statement::ColumnName(int column) const {
    const char* name = stmt_ ? sqlite3_column_name(stmt_, column) : nullptr;
    return name ? name : "";
}

namespace {

FieldType DeclaredType(const char* declared) {
    const std::string_view type(declared != nullptr ? declared : "");
    if (type == "INTEGER") {
        return FieldType::Long;
    }
    if (type == "FLOAT") {
        return FieldType::Single;
    }
    if (type == "DOUBLE") {
        return FieldType::Double;
    }
    if (type == "TEXT") {
        return FieldType::Text;
    }
    if (type == "BLOB") {
        return FieldType::Binary;
    }
    return FieldType::Null;
}

}  // namespace

FieldType Statement::Declared(int column) const {
    // Read once per statement: every field of every row asks.
    if (declared_.empty()) {
        const int count = ColumnCount();
        declared_.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            declared_.push_back(DeclaredType(sqlite3_column_decltype(stmt_, i)));
        }
    }
    const auto index = static_cast<std::size_t>(column);
    const FieldType type = index < declared_.size()
                               ? declared_[index]
                               : DeclaredType(sqlite3_column_decltype(stmt_, column));
    if (type != FieldType::Null) {
        return type;
    }
    switch (sqlite3_column_type(stmt_, column)) {
        case SQLITE_INTEGER:
            return FieldType::Long;
        case SQLITE_FLOAT:
            return FieldType::Double;
        case SQLITE_TEXT:
            return FieldType::Text;
        case SQLITE_BLOB:
            return FieldType::Binary;
        default:
            return FieldType::Null;
    }
}

FieldType Statement::TypeOf(int column) const {
    if (stmt_ == nullptr || column < 0 || column >= ColumnCount() ||
        sqlite3_column_type(stmt_, column) == SQLITE_NULL) {
        return FieldType::Null;
    }
    return Declared(column);
}

std::optional<std::int64_t> Statement::GetLong(int column) const {
    if (TypeOf(column) != FieldType::Long) {
        return std::nullopt;
    }
    return sqlite3_column_int64(stmt_, column);
}

std::optional<float> Statement::GetSingle(int column) const {
    if (TypeOf(column) != FieldType::Single) {
        return std::nullopt;
    }
    return static_cast<float>(sqlite3_column_double(stmt_, column));
}

std::optional<double> Statement::GetDouble(int column) const {
    if (TypeOf(column) != FieldType::Double) {
        return std::nullopt;
    }
    return sqlite3_column_double(stmt_, column);
}

std::optional<std::string> Statement::GetText(int column) const {
    if (TypeOf(column) != FieldType::Text) {
        return std::nullopt;
    }
    const auto* text = sqlite3_column_text(stmt_, column);
    const int size = sqlite3_column_bytes(stmt_, column);
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
}

std::optional<Blob> Statement::GetBlob(int column) const {
    if (TypeOf(column) != FieldType::Binary) {
        return std::nullopt;
    }
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, column));
    const int size = sqlite3_column_bytes(stmt_, column);
    return Blob(data, data + size);
}

// --- Database ---

Database::Database(sqlite3* handle) : handle_(handle) {}

Database::~Database() {
    for (const auto& [text, stmt] : cache_) {
        sqlite3_finalize(stmt);
    }
    sqlite3_close_v2(handle_);
}

void Database::Recycle(sqlite3_stmt* stmt, bool reusable) {
    // Statements whose text carries values (lists of ids, say) would fill the cache with
    // statements that never come again; past the limit they are simply finalized.
    constexpr std::size_t kCacheLimit = 128;
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (reusable && cache_.size() < kCacheLimit) {
        if (cache_.try_emplace(sqlite3_sql(stmt), stmt).second) {
            return;
        }
    }
    sqlite3_finalize(stmt);
}

bool Database::Configure() {
    int enabled = 0;
    sqlite3_db_config(handle_, SQLITE_DBCONFIG_DQS_DML, 0, &enabled);
    sqlite3_db_config(handle_, SQLITE_DBCONFIG_DQS_DDL, 0, &enabled);
    sqlite3_busy_timeout(handle_, 10000);
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    return sqlite3_create_collation(handle_, "ZRNOCASE", SQLITE_UTF8, nullptr, CollateNoCase) ==
               SQLITE_OK &&
           sqlite3_create_function(handle_, "like", 2, flags, nullptr, LikeFunction, nullptr,
                                   nullptr) == SQLITE_OK &&
           sqlite3_create_function(handle_, "like", 3, flags, nullptr, LikeFunction, nullptr,
                                   nullptr) == SQLITE_OK;
}

void Database::TakeError() {
    error_ = sqlite3_errmsg(handle_);
}

bool Database::IsJetFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    char header[20] = {};
    if (!in.read(header, sizeof header)) {
        return false;
    }
    const std::string_view magic(header + 4, 15);
    return magic == "Standard Jet DB" || magic == "Standard ACE DB";
}

std::unique_ptr<Database> Database::OpenInMemory() {
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(":memory:", &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        sqlite3_close_v2(handle);
        return nullptr;
    }
    std::unique_ptr<Database> db(new Database(handle));
    if (!db->Configure()) {
        return nullptr;
    }
    return db;
}

std::unique_ptr<Database> Database::Open(const std::filesystem::path& path,
                                         const OpenOptions& options, std::string* error) {
    auto fail = [&](std::string text) -> std::unique_ptr<Database> {
        if (error) {
            *error = std::move(text);
        }
        return nullptr;
    };
    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    if (exists && IsJetFile(path)) {
        auto db = OpenInMemory();
        if (!db) {
            return fail("no memory for the database");
        }
        std::string why;
        if (!ImportJetFile(path, *db, &why)) {
            return fail(why);
        }
        db->Execute("PRAGMA query_only=ON");
        db->readOnly_ = true;
        db->jet_ = true;
        return db;
    }
    if (!exists && !options.create) {
        return fail("the file does not exist: " + path.string());
    }
    int flags = options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (options.create && !options.readOnly) {
        flags |= SQLITE_OPEN_CREATE;
    }
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(path.c_str(), &handle, flags, nullptr) != SQLITE_OK) {
        std::string why = handle ? sqlite3_errmsg(handle) : "cannot open the database";
        sqlite3_close_v2(handle);
        return fail(why);
    }
    std::unique_ptr<Database> db(new Database(handle));
    if (!db->Configure()) {
        return fail("cannot set up the database");
    }
    db->readOnly_ = options.readOnly || sqlite3_db_readonly(handle, "main") == 1;
    // A file that is not a database shows here, at the first read.
    if (!db->Query("SELECT COUNT(*) FROM sqlite_master").Step()) {
        return fail(db->error().empty()
                        ? "not a database file"
                        : "the database is damaged or not a database: " + db->error());
    }
    // Damage inside a file (a cut, overwritten pages) shows only where it is read; it is found
    // at the door instead, before anything relies on the file or writes to it.
    if (auto damage = db->FirstDamage()) {
        return fail("the database is damaged: " + *damage);
    }
    return db;
}

std::optional<std::string> Database::FirstDamage() {
    Statement check = Query("PRAGMA quick_check(1)");
    if (!check.Step()) {
        return error().empty() ? std::string("its pages cannot be read") : error();
    }
    std::optional<std::string> verdict = check.GetText(0);
    if (verdict && *verdict == "ok") {
        return std::nullopt;
    }
    return verdict.value_or("its pages do not hold together");
}

Statement Database::Query(std::string_view text, const std::vector<Value>& args) {
    const std::string statement = Normalise(text);
    if (FaultHook() && FaultHook()(statement)) {
        SetError(kInjectedFault);
        return {};
    }
    sqlite3_stmt* stmt = nullptr;
    // A kept statement is taken out of the cache while it is in use, so that the same text
    // can be open twice at once.
    if (const auto kept = cache_.find(statement); kept != cache_.end()) {
        stmt = kept->second;
        cache_.erase(kept);
    } else if (sqlite3_prepare_v3(handle_, statement.c_str(), static_cast<int>(statement.size()),
                                  SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK ||
               stmt == nullptr) {
        TakeError();
        sqlite3_finalize(stmt);
        return {};
    }
    // Only a statement prepared from the whole text is found again by it.
    const bool reusable = statement == sqlite3_sql(stmt);
    if (!BindAll(stmt, args)) {
        TakeError();
        Recycle(stmt, reusable);
        return {};
    }
    return Statement(this, stmt, reusable);
}

bool Database::Execute(std::string_view text, const std::vector<Value>& args) {
    Statement statement = Query(text, args);
    if (!statement.ok()) {
        return false;
    }
    while (statement.Step()) {
    }
    return !statement.failed();
}

std::optional<std::int64_t> Database::QueryLong(std::string_view text,
                                                const std::vector<Value>& args) {
    Statement statement = Query(text, args);
    if (!statement.Step()) {
        return std::nullopt;
    }
    return statement.GetLong(0);
}

std::string Database::QuoteIdentifier(std::string_view name) {
    std::string out = "\"";
    for (const char c : name) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    out += '"';
    return out;
}

bool Database::TableExists(std::string_view table) {
    Statement statement =
        Query("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?", {std::string(table)});
    return statement.Step();
}

std::vector<std::string> Database::ColumnsOf(std::string_view table) {
    std::vector<std::string> columns;
    Statement statement =
        Query("SELECT name FROM pragma_table_info(?) ORDER BY cid", {std::string(table)});
    while (statement.Step()) {
        if (auto name = statement.GetText(0)) {
            columns.push_back(*name);
        }
    }
    return columns;
}

std::int64_t Database::ChangedRows() const {
    return sqlite3_changes64(handle_);
}

std::optional<Blob> Database::Serialize() {
    sqlite3_int64 size = 0;
    unsigned char* data = sqlite3_serialize(handle_, "main", &size, 0);
    if (data == nullptr) {
        return std::nullopt;
    }
    Blob bytes(data, data + size);
    sqlite3_free(data);
    return bytes;
}

// --- Savepoint ---

Savepoint::Savepoint(Database& db) : db_(db) {
    open_ = db_.Execute("SAVEPOINT zr_operation");
}

Savepoint::~Savepoint() {
    if (open_) {
        const std::string kept = db_.error();
        db_.Execute("ROLLBACK TO zr_operation");
        db_.Execute("RELEASE zr_operation");
        db_.SetError(kept);
    }
}

bool Savepoint::Commit() {
    if (!open_) {
        return false;
    }
    if (!db_.Execute("RELEASE zr_operation")) {
        return false;
    }
    open_ = false;
    return true;
}

// --- faults ---

ScopedStatementFault::ScopedStatementFault(std::function<bool(std::string_view)> fails)
    : previous_(std::move(FaultHook())) {
    FaultHook() = std::move(fails);
}

ScopedStatementFault::~ScopedStatementFault() {
    FaultHook() = std::move(previous_);
}

}  // namespace sql
