#include "dbui/export_choices.h"

#include <algorithm>
#include <filesystem>

#include "platform/base/text_encoding.h"

namespace dbui {

namespace {

bool IsListed(std::string_view path,
              const std::vector<database::CZDBManager::DBDescription>& listed) {
    std::error_code ec;
    const std::string full =
        std::filesystem::absolute(std::filesystem::path(path), ec).lexically_normal().string();
    return std::any_of(listed.begin(), listed.end(), [&](const auto& description) {
        return base::AsciiEqualNoCase(description.Path, full) ||
               base::AsciiEqualNoCase(description.Path, path);
    });
}

bool FileExists(std::string_view path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(path), ec);
}

bool IsUserDatabaseId(std::uint32_t id) {
    return id >= kFirstUserDatabaseId && id <= kLastUserDatabaseId;
}

std::string PreviewLine(const ExportSettings& settings, const ExportSettings::EntryPreview& entry,
                        const std::string& item) {
    switch (settings.placement) {
        case ExportPlacement::kTargetRoot:
            return "\\" + item;
        case ExportPlacement::kSelectedFolder:
            return "\\" + entry.entryName + "\\" + item;
        case ExportPlacement::kTypedFolder:
            break;
    }
    return settings.targetFolderText + "\\" + item;
}

}  // namespace

TargetVerdict CheckExportTarget(std::string_view newPath, std::string_view existingPath,
                                const std::vector<database::CZDBManager::DBDescription>& listed) {
    if (!newPath.empty()) {
        if (IsListed(newPath, listed)) {
            return TargetVerdict::kListed;
        }
        return FileExists(newPath) ? TargetVerdict::kAskToReplace : TargetVerdict::kAccepted;
    }
    if (existingPath.empty() || !FileExists(existingPath)) {
        return TargetVerdict::kMissing;
    }
    return IsListed(existingPath, listed) ? TargetVerdict::kListed : TargetVerdict::kAccepted;
}

bool IsFreeUserDatabaseId(std::uint32_t id, const std::vector<std::uint32_t>& idsInUse) {
    return IsUserDatabaseId(id) &&
           std::find(idsInUse.begin(), idsInUse.end(), id) == idsInUse.end();
}

std::optional<std::uint32_t> ProposeNewDatabaseId(std::optional<std::uint32_t> lastUsed,
                                                  const std::vector<std::uint32_t>& idsInUse) {
    std::uint32_t id =
        lastUsed && *lastUsed >= kFirstUserDatabaseId ? *lastUsed + 1 : kFirstUserDatabaseId;
    for (; id <= kLastUserDatabaseId; ++id) {
        if (IsFreeUserDatabaseId(id, idsInUse)) {
            return id;
        }
    }
    return std::nullopt;
}

std::vector<std::uint32_t> DefaultKeptDatabases(
    const std::vector<database::CZDBManager::DBDescription>& listed) {
    std::vector<std::uint32_t> kept;
    for (const auto& description : listed) {
        if ((description.Mode & database::CZDBManager::kUserWriteDatabase) == 0 &&
            !IsUserDatabaseId(description.DBID)) {
            kept.push_back(description.DBID);
        }
    }
    return kept;
}

std::string TargetPathPreview(const ExportSettings& settings) {
    std::string text;
    for (const ExportSettings::EntryPreview& entry : settings.entryPreviews) {
        for (const std::string& item : entry.itemNames) {
            if (!text.empty()) {
                text += "\r\n";
            }
            text += PreviewLine(settings, entry, item);
        }
    }
    return text;
}

}  // namespace dbui
