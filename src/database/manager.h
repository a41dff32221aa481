#pragma once
// The database manager: knows every object and material database the program uses, builds
// their list from the profile (section "DB"), hands out databases and the one cache over all
// of them, makes new empty databases and writes the list back to the profile when it goes.
//
// Profile keys: "Path%d" (listed read-only) or "WritablePath%d" up to "MaxIndex",
// "Directory%d" (every *.mdb of the folder), "UserWriteDB" (the user's own database, opened
// last), "ReplaceDBScratchScheduled". Entries keep the order in which files were opened.
//
// Counted: CreateZDBManager hands out one reference; every database holds one too.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "database/database.h"
#include "database/db_host.h"
#include "platform/base/zoru_vector.h"

namespace sql {
class Database;
}

namespace database {

class CZDBCache;

class CZDBManager {
  public:
    struct DBDescription {
        std::string Path;  // the full path of the file
        std::string Name;  // in the manager's language, or why the file could not be opened
        std::uint32_t DBID = 0;
        std::uint32_t Mode = 0;   // DBMode bits
        std::uint32_t Flags = 0;  // tInfo's Flags; kEncyclopaedia cleared when writing is off
        std::uint32_t Valid = 0;  // 1 once filled from tInfo
    };
    enum DBMode : std::uint32_t {
        kReadOnlyListing = 1,
        kUserWriteDatabase = 2,
        kNotInNumberedKey = 0x80000000u,  // set by ListDatabases
    };

    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

    // `missing` receives the paths that cannot be opened.
    virtual bool OpenAllDatabases(std::vector<std::string>& missing, bool allowWrite) = 0;
    virtual void CloseAllDatabases() = 0;
    virtual bool SetLanguage(std::uint16_t language) = 0;
    virtual std::string GetLocaleColumnName(std::uint16_t language) = 0;
    virtual std::uint16_t GetLanguage() const = 0;
    virtual bool ListDatabases(std::vector<DBDescription>& out) = 0;
    // The ids of every database the manager holds, hidden ones included.
    virtual std::vector<std::uint32_t> HeldDatabaseIds() = 0;
    virtual bool HasDatabaseWithFlags(std::uint32_t mask) = 0;
    virtual bool HasDatabase(std::uint32_t databaseId, std::uint32_t mask) = 0;
    // The encyclopaedia of a database with flag kEncyclopaedia, or null; `folder` receives the
    // database file's folder.
    virtual sql::Database* GetEncyclopaedia(std::uint32_t databaseId, std::string& folder) = 0;
    virtual bool AddDatabaseFile(const std::filesystem::path& path, std::uint32_t mode,
                                 bool allowWrite, DBDescription& out) = 0;
    virtual bool HideDatabase(std::uint32_t databaseId) = 0;
    virtual bool RemovePathFromProfile(std::string_view path) = 0;
    // A new handle (one reference, the caller's) or null.
    virtual CZDBDatabase* GetDatabase(std::uint32_t databaseId, bool readOnly) = 0;
    // Registers engine loaders over the newest handle of the database, while that handle
    // lives; false when the database has no handle or the engine does not run.
    virtual bool RegisterEngineLoaders(std::uint32_t databaseId) = 0;
    // The cache, referenced for the caller; null while no database is listed.
    virtual CZDBCache* GetCache() = 0;
    virtual bool CreateEmptyDatabase(const std::filesystem::path& path, std::uint32_t databaseId,
                                     const std::string* name, const image::Bitmap* icon) = 0;
    virtual void EnableIdRenumbering() = 0;
    virtual void EnableDirectoryPaths() = 0;
    virtual bool IsKnownDatabaseId(std::uint32_t databaseId) = 0;
    virtual void SetKnownDatabaseIds(const base::IzoruVector<std::uint32_t>& ids) = 0;
    virtual bool ScratchFileExists() = 0;
    virtual bool ScheduleScratchReplacement() = 0;
    virtual void EnumerateDirectory(const std::filesystem::path& folder, bool writable,
                                    bool allowWrite) = 0;
    // The files of the last EnumerateDirectory that could not be read as databases (damaged,
    // or not a library at all), each with its path and, in Name, why. They are left as they are.
    virtual std::vector<DBDescription> UnreadableInDirectory() const = 0;
    // Bit 0: do not write the profile when the manager goes.
    virtual void SuppressProfileUpdate(std::uint32_t options) = 0;
    virtual std::uint16_t GetLanguageOfColumn(std::string_view column) = 0;

    virtual CZDBHost& Host() = 0;

  protected:
    virtual ~CZDBManager() = default;
};

// The host must outlive the manager.
CZDBManager* CreateZDBManager(CZDBHost& host);

// Error codes of a file that cannot be listed (shown through string resource 56091).
enum DBOpenError : std::uint32_t {
    kNoInfoRow = 1001,
    kInfoUnreadable = 1002,
    kInfoNotOneRow = 1003,
    kReservedDatabaseId = 1004,
    kNoLanguageColumn = 1005,
};

// Substitute ids given to databases whose id is already taken, when renumbering is enabled.
inline constexpr std::uint32_t kFirstSubstituteId = 0x37000000u;

inline constexpr const char* kScratchFileName = "dbScratch.org";

// The encyclopaedia that the database file names in tInfo, a name relative to the file's
// folder made full; nothing when the file cannot be read or names none.
std::optional<std::filesystem::path> EncyclopaediaPathOf(const std::filesystem::path& database);

}  // namespace database
