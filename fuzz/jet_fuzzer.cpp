// Jet files opened as databases, and every table read back.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "memory_file.h"
#include "platform/sql/database.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const MemoryFile file(data, size);
    if (!file.ok()) {
        return 0;
    }
    if (!sql::Database::IsJetFile(file.path())) {
        return 0;
    }
    std::string error;
    auto db = sql::Database::Open(file.path(), {.readOnly = true}, &error);
    if (!db) {
        return 0;
    }
    std::vector<std::string> names;
    auto tables = db->Query("SELECT name FROM sqlite_master WHERE type = 'table'");
    while (tables.Step()) {
        names.push_back(tables.GetText(0).value_or(""));
    }
    for (const std::string& name : names) {
        auto rows = db->Query("SELECT * FROM \"" + name + "\"");
        while (rows.Step()) {
        }
    }
    return 0;
}
