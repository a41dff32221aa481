#include "database/profile_host.h"

#include "database/schema.h"

namespace database {
namespace {
constexpr std::string_view kSection = "DB";
}

bool AddDatabaseTemplate(base::ResourceModule& module) {
    const auto bytes = BuildEmptyDatabaseTemplate();
    if (!bytes) {
        return false;
    }
    module.AddCopy(kTemplateResourceType, kTemplateResourceId, *bytes);
    return true;
}

CZDBProfileHost::CZDBProfileHost(base::Profile& profile, std::filesystem::path executableFolder,
                                 std::vector<const base::ResourceModule*> modules,
                                 StringLoader strings, ErrorReporter reportError)
    : profile_(profile),
      executableFolder_(std::move(executableFolder)),
      modules_(std::move(modules)),
      strings_(std::move(strings)),
      reportError_(std::move(reportError)) {}

std::optional<std::string> CZDBProfileHost::GetProfileString(std::string_view key) {
    return profile_.GetString(kSection, key);
}

int CZDBProfileHost::GetProfileInt(std::string_view key, int fallback) {
    return profile_.GetInt(kSection, key, fallback);
}

void CZDBProfileHost::WriteProfileString(std::string_view key, std::string_view value) {
    profile_.SetString(kSection, key, value);
}

void CZDBProfileHost::WriteProfileInt(std::string_view key, int value) {
    profile_.SetInt(kSection, key, value);
}

void CZDBProfileHost::DeleteProfileKey(std::string_view key) {
    profile_.DeleteKey(kSection, key);
}

std::optional<std::span<const std::uint8_t>> CZDBProfileHost::FindResource(std::string_view type,
                                                                           std::uint32_t id) {
    const auto found = base::FindResource(modules_, type, id);
    if (!found) {
        return std::nullopt;
    }
    return found->bytes;
}

}  // namespace database
