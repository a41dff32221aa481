#pragma once
// The ordinary host of the database layer: the "DB" section of a profile, string resources and
// the template resource from resource modules searched in order, and a reporter for errors.

#include <functional>
#include <string>
#include <vector>

#include "database/db_host.h"
#include "platform/base/profile.h"
#include "platform/base/resources.h"

namespace database {

// Adds the empty-database template to a module as the resource ("RAW", 4901). False when the
// template cannot be made.
bool AddDatabaseTemplate(base::ResourceModule& module);

class CZDBProfileHost final : public CZDBHost {
  public:
    using StringLoader = std::function<std::string(std::uint32_t id)>;
    using ErrorReporter = std::function<void(std::string_view text)>;

    // All must outlive the host. `modules` are searched in order; null entries are skipped.
    CZDBProfileHost(base::Profile& profile, std::filesystem::path executableFolder,
                    std::vector<const base::ResourceModule*> modules, StringLoader strings,
                    ErrorReporter reportError);

    std::optional<std::string> GetProfileString(std::string_view key) override;
    int GetProfileInt(std::string_view key, int fallback) override;
    void WriteProfileString(std::string_view key, std::string_view value) override;
    void WriteProfileInt(std::string_view key, int value) override;
    void DeleteProfileKey(std::string_view key) override;
    std::string LoadString(std::uint32_t id) override { return strings_ ? strings_(id) : ""; }
    void ReportError(std::string_view text) override {
        if (reportError_) {
            reportError_(text);
        }
    }
    std::filesystem::path ExecutableFolder() override { return executableFolder_; }
    std::optional<std::span<const std::uint8_t>> FindResource(std::string_view type,
                                                              std::uint32_t id) override;

  private:
    base::Profile& profile_;
    std::filesystem::path executableFolder_;
    std::vector<const base::ResourceModule*> modules_;
    StringLoader strings_;
    ErrorReporter reportError_;
};

}  // namespace database
