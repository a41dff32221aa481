#pragma once
// The choices the export wizard checks and proposes, free of any window:
// - the target file: an existing one must exist and be no database the manager lists; a new
//   one must not be a listed database, and an existing file at its path is replaced only when
//   the user agrees;
// - the id of a new database: the last user id plus one, and never an id in use;
// - the default kept databases, and the preview of where the exported entries land.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/manager.h"
#include "dbui/export_run.h"

namespace dbui {

enum class TargetVerdict {
    kAccepted,
    kMissing,       // an existing target that is not there
    kListed,        // one of the manager's databases
    kAskToReplace,  // a new target over a file that exists: the user decides
};

// `newPath` wins when it is not empty. Paths are compared ignoring case.
TargetVerdict CheckExportTarget(std::string_view newPath, std::string_view existingPath,
                                const std::vector<database::CZDBManager::DBDescription>& listed);

// The id after `lastUsed` (none stored: the first user id), moved past every id in use; none
// when the user range is full.
std::optional<std::uint32_t> ProposeNewDatabaseId(std::optional<std::uint32_t> lastUsed,
                                                  const std::vector<std::uint32_t>& idsInUse);
bool IsFreeUserDatabaseId(std::uint32_t id, const std::vector<std::uint32_t>& idsInUse);

// The standard databases: listed, no write target (attribute value 2), outside the user range.
std::vector<std::uint32_t> DefaultKeptDatabases(
    const std::vector<database::CZDBManager::DBDescription>& listed);

// One line per item of every entry preview, joined by CR LF.
std::string TargetPathPreview(const ExportSettings& settings);

}  // namespace dbui
