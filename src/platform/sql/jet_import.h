#pragma once
// Copies every user table of a Jet file into a SQLite database, keeping the column order and
// mapping the column types onto the declared types of database.h. A file that brings the reader
// down fails with an error instead. Internal to platform/sql.

#include <filesystem>
#include <string>

namespace sql {

class Database;

bool ImportJetFile(const std::filesystem::path& path, Database& target, std::string* error);

}  // namespace sql
