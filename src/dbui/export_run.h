#pragma once
// Copies chosen folders of a source database (the cache of all open ones, usually) into
// another database, existing or new: the folder tree under each selected entry, every object
// with its preview, chunks, keywords and (for a new target) its properties, and the textures
// and materials that exported objects name, filed once each under the target's "Import"
// roots, and the models that exported models refer to, under its root of hidden objects.
// References into the kept databases stay as they are; the model a material names is never
// copied.
//
// Entry i of the selection is a folder key; it is exported relative to entry i of the
// context, the root it was chosen under. The run stops at the first entry that fails; an
// object that could not be copied, or whose referenced objects could not be, fails its entry
// and leaves no copy behind. An object the target holds already (by its GUID) is linked, and
// counts as copied only when the target's copy holds what the source holds.
// Deleting the sources after the export happens only when every entry succeeded, something was
// exported, and everything that the deletion would remove has a copy in the target; it goes through
// the database that owns the folders, never through the cache.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace database {
class CZDBDatabase;
class CZDBManager;
}  // namespace database

namespace dbui {

// User databases: new export targets take their ids from this range, and the default choice
// of kept databases leaves it out.
inline constexpr std::uint32_t kFirstUserDatabaseId = 90000;
inline constexpr std::uint32_t kLastUserDatabaseId = 99999;

enum class ExportPlacement : std::uint32_t {
    kTargetRoot = 0,      // objects and folders land in the target's root
    kSelectedFolder = 1,  // under a folder named like the selected one
    kTypedFolder = 2,     // under the backslash-separated folder path typed by the user
};

struct ExportSettings {
    struct EntryPreview {
        std::string entryName;
        std::vector<std::string> itemNames;
    };

    std::string targetPath;
    std::string newDatabaseName;
    std::vector<EntryPreview> entryPreviews;
    std::string targetFolderText;
    ExportPlacement placement = ExportPlacement::kSelectedFolder;
    std::uint32_t newDatabaseId = kFirstUserDatabaseId;
    // References into these databases are kept and their objects not copied.
    std::vector<std::uint32_t> chosenDatabases;
    bool copyReferencedObjects = true;
    bool keepReferences = true;
    bool createNewDatabase = true;
    // The user agreed to replace the file at the target path with a new database.
    bool replaceExistingFile = false;
    bool deleteAfterExport = false;
    // Set by the run.
    bool propertyDefinitionsCopied = false;
    std::uint32_t targetDatabaseId = 0;
};

// Why the exported folders stay after an export that was to delete them.
enum class DeletionRefusal {
    kNothingExported,  // the folders hold no object
    kFiledElsewhere,   // an exported object is filed in a folder that stays, too
    kCopyIncomplete,   // the target's copy of an object lacks what the source holds
    kDataStays,        // keywords, properties, sub-positions or alternatives would be lost
    kNoSingleOwner,    // folders chosen across all databases: none of them owns the folder
};

// What the run needs of the application; tests hand in their own.
class ExportHost {
  public:
    virtual database::CZDBManager* Manager() = 0;
    // "LastUserDBIdUsed" of the profile section "UserDBs".
    virtual std::optional<std::uint32_t> LastUserDatabaseId() = 0;
    virtual void RememberLastUserDatabaseId(std::uint32_t id) = 0;
    // Whether databases added at run time are opened for writing their encyclopaedia.
    virtual bool AllowDatabaseWrite() = 0;
    virtual void ReportTargetRefused(std::string_view reason) = 0;
    // `objectName` names the object that keeps the folders, where one does.
    virtual void ReportDeletionRefused(DeletionRefusal why, std::string_view objectName) = 0;
    virtual void ReportExported(std::uint32_t objectCount) = 0;
    // An exported material names a model in a database that is not kept; the name stays, as
    // the model is never copied with a material. Asked once a run at most.
    virtual void ReportMaterialModelKept() = 0;
    // The number of objects exported so far; the first call shows the progress.
    virtual void ShowProgress(std::uint32_t exportedCount) = 0;
    virtual void EndProgress() = 0;

  protected:
    ~ExportHost() = default;
};

// The message that tells the user why the folders stay.
std::string DeletionRefusalText(DeletionRefusal why, std::string_view objectName);

// The reference texts of the model references (extended ones first) in a stored container;
// false for an empty buffer or one that does not load.
bool ReadModelReferenceIds(std::span<const std::uint8_t> buffer, std::vector<std::string>& out);

// The database whose folder keys carry `databaseId`: the source itself, or one of the
// databases it spans (a folder key of the cache of all databases is no key of its members).
database::CZDBDatabase* FolderDatabase(database::CZDBDatabase& source, std::uint32_t databaseId);

bool RunDatabaseExport(ExportHost& host, database::CZDBDatabase* source, ExportSettings& settings,
                       const std::vector<std::string>& selection,
                       const std::vector<std::string>& context);

// The same over the application's database manager, profile and message boxes.
bool RunDatabaseExport(database::CZDBDatabase* source, ExportSettings& settings,
                       const std::vector<std::string>& selection,
                       const std::vector<std::string>& context);

}  // namespace dbui
