#include "platform/sql/jet_import.h"

#include <mdbtools.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/base/background_thread.h"
#include "platform/sql/database.h"

namespace sql {
namespace {

struct HandleCloser {
    void operator()(MdbHandle* handle) const { mdb_close(handle); }
};
struct TableFreer {
    void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};

enum class Kind { Long, Single, Double, Text, Binary };

Kind KindOf(int columnType) {
    switch (columnType) {
        case MDB_BOOL:
        case MDB_BYTE:
        case MDB_INT:
        case MDB_LONGINT:
            return Kind::Long;
        case MDB_FLOAT:
            return Kind::Single;
        case MDB_DOUBLE:
            return Kind::Double;
        case MDB_OLE:
            return Kind::Binary;
        default:
            return Kind::Text;
    }
}

const char* DeclaredType(Kind kind) {
    switch (kind) {
        case Kind::Long:
            return "INTEGER";
        case Kind::Single:
            return "FLOAT";
        case Kind::Double:
            return "DOUBLE";
        case Kind::Binary:
            return "BLOB";
        case Kind::Text:
            break;
    }
    return "TEXT COLLATE ZRNOCASE";
}

struct BoundColumn {
    MdbColumn* column = nullptr;
    Kind kind = Kind::Text;
    std::vector<char> buffer;
    int length = 0;
};

// A long value, read piece by piece along its chain of pages. The long values of a file hold
// no more bytes than the file does, so `budget` starts at the file's size and each value spends
// from it: a damaged chain that runs in a loop ends there instead of filling the memory.
std::optional<Value> ReadLongValue(MdbHandle* mdb, BoundColumn& bound, std::uintmax_t& budget) {
    MdbColumn* column = bound.column;
    char header[MDB_MEMO_OVERHEAD];
    std::memcpy(header, bound.buffer.data(), sizeof header);
    Blob bytes;
    std::size_t piece = mdb_ole_read(mdb, column, header, bound.buffer.size());
    while (piece > 0) {
        if (piece > bound.buffer.size() || piece > budget) {
            return std::nullopt;
        }
        budget -= piece;
        bytes.insert(bytes.end(), bound.buffer.data(), bound.buffer.data() + piece);
        piece = mdb_ole_read_next(mdb, column, header);
    }
    return bytes;
}

// The value of a bound column of the current row, read from the row's bytes for numbers (so
// no locale is involved) and from the bound text for the rest. Nothing for a long value that
// holds more than is left of `budget`.
std::optional<Value> ReadValue(MdbHandle* mdb, BoundColumn& bound, std::uintmax_t& budget) {
    MdbColumn* column = bound.column;
    if (bound.kind == Kind::Binary) {
        if (bound.length == 0) {
            return Null{};
        }
        return ReadLongValue(mdb, bound, budget);
    }
    if (column->cur_value_len == 0) {
        return Null{};
    }
    const int start = column->cur_value_start;
    switch (bound.kind) {
        case Kind::Long:
            switch (column->col_type) {
                case MDB_BOOL:
                    return std::int64_t{1};
                case MDB_BYTE:
                    return std::int64_t{mdb_get_byte(mdb->pg_buf, start)};
                case MDB_INT:
                    return std::int64_t{
                        static_cast<std::int16_t>(mdb_get_int16(mdb->pg_buf, start))};
                default:
                    return std::int64_t{
                        static_cast<std::int32_t>(mdb_get_int32(mdb->pg_buf, start))};
            }
        case Kind::Single:
            return static_cast<double>(mdb_get_single(mdb->pg_buf, start));
        case Kind::Double:
            return mdb_get_double(mdb->pg_buf, start);
        default:
            return std::string(bound.buffer.data(),
                               static_cast<std::size_t>(std::max(bound.length, 0)));
    }
}

bool CopyTable(MdbHandle* mdb, MdbCatalogEntry* entry, Database& target, std::uintmax_t& budget,
               std::string* error) {
    std::unique_ptr<MdbTableDef, TableFreer> table(mdb_read_table(entry));
    if (!table) {
        *error = std::string("cannot read the table ") + entry->object_name;
        return false;
    }
    mdb_read_columns(table.get());
    mdb_rewind_table(table.get());

    std::vector<BoundColumn> columns(table->num_cols);
    std::string create = "CREATE TABLE " + Database::QuoteIdentifier(entry->object_name) + " (";
    std::string insert =
        "INSERT INTO " + Database::QuoteIdentifier(entry->object_name) + " VALUES (";
    for (unsigned i = 0; i < table->num_cols; ++i) {
        auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        BoundColumn& bound = columns[i];
        bound.column = column;
        bound.kind = KindOf(column->col_type);
        bound.buffer.assign(MDB_BIND_SIZE, 0);
        mdb_bind_column(table.get(), static_cast<int>(i) + 1, bound.buffer.data(), &bound.length);
        create += (i ? ", " : "") + Database::QuoteIdentifier(column->name) + " " +
                  DeclaredType(bound.kind);
        insert += i ? ", ?" : "?";
    }
    create += ")";
    insert += ")";
    if (!target.Execute(create)) {
        *error = target.error();
        return false;
    }
    // Look-ups go by ids and GUIDs: index them as a new database does.
    for (const BoundColumn& bound : columns) {
        const std::string name = bound.column->name;
        if (bound.kind != Kind::Long && name != "GUID") {
            continue;
        }
        const std::string index = std::string("ix_") + entry->object_name + "_" + name;
        if (!target.Execute("CREATE INDEX " + Database::QuoteIdentifier(index) + " ON " +
                            Database::QuoteIdentifier(entry->object_name) + " (" +
                            Database::QuoteIdentifier(name) + ")")) {
            *error = target.error();
            return false;
        }
    }
    while (mdb_fetch_row(table.get())) {
        std::vector<Value> row;
        row.reserve(columns.size());
        for (BoundColumn& bound : columns) {
            std::optional<Value> value = ReadValue(mdb, bound, budget);
            if (!value) {
                *error = std::string("the Jet file is damaged: a long value of the table ") +
                         entry->object_name + " holds more bytes than the file";
                return false;
            }
            row.push_back(std::move(*value));
        }
        if (!target.Execute(insert, row)) {
            *error = target.error();
            return false;
        }
    }
    return true;
}

bool ImportTables(const std::filesystem::path& path, Database& target, std::string* error) {
    std::string scratch;
    std::string& why = error ? *error : scratch;
    std::unique_ptr<MdbHandle, HandleCloser> mdb(mdb_open(path.c_str(), MDB_NOFLAGS));
    if (!mdb) {
        why = "cannot read the Jet file " + path.string();
        return false;
    }
    if (mdb_read_catalog(mdb.get(), MDB_TABLE) == nullptr) {
        why = "the Jet file has no readable catalogue: " + path.string();
        return false;
    }
    if (!target.Execute("BEGIN")) {
        why = target.error();
        return false;
    }
    std::error_code sizeError;
    std::uintmax_t budget = std::filesystem::file_size(path, sizeError);
    if (sizeError) {
        budget = 0;
    }
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type != MDB_TABLE || mdb_is_system_table(entry)) {
            continue;
        }
        if (!CopyTable(mdb.get(), entry, target, budget, &why)) {
            target.Execute("ROLLBACK");
            return false;
        }
    }
    return target.Execute("COMMIT");
}

// The Jet reader trusts the page pointers of the file, and a damaged file can make it read
// past its buffers or loop for ever. A child process reads every table once first: true when
// it came to an end of its own, whether it read the file or found a fault it reports.
bool ReadsSafely(const std::filesystem::path& path) {
    const pid_t child = base::Fork();
    if (child < 0) {
        return false;
    }
    if (child == 0) {
        for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
            std::signal(sig, SIG_DFL);
        }
        constexpr rlim_t kCpuSeconds = 120;
        const rlimit cpu{kCpuSeconds, kCpuSeconds};
        ::setrlimit(RLIMIT_CPU, &cpu);
        std::unique_ptr<Database> scratch = Database::OpenInMemory();
        const bool ok = scratch && ImportTables(path, *scratch, nullptr);
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return WIFEXITED(status);
}

}  // namespace

bool ImportJetFile(const std::filesystem::path& path, Database& target, std::string* error) {
    if (!ReadsSafely(path)) {
        if (error != nullptr) {
            *error = "the Jet file is damaged: " + path.string();
        }
        return false;
    }
    return ImportTables(path, target, error);
}

}  // namespace sql
