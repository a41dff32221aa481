#pragma once
// What the database layer needs of the application: its profile (section "DB"), its string
// resources, a way to show an error to the user, the program's folder and its resources.
// The manager is handed one; tests hand it a small one of their own.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace database {

class CZDBHost {
  public:
    virtual std::optional<std::string> GetProfileString(std::string_view key) = 0;
    virtual int GetProfileInt(std::string_view key, int fallback) = 0;
    virtual void WriteProfileString(std::string_view key, std::string_view value) = 0;
    virtual void WriteProfileInt(std::string_view key, int value) = 0;
    virtual void DeleteProfileKey(std::string_view key) = 0;

    // The text of a string resource; empty when there is none.
    virtual std::string LoadString(std::uint32_t id) = 0;
    // Shows a database error to the user.
    virtual void ReportError(std::string_view text) = 0;

    virtual std::filesystem::path ExecutableFolder() = 0;
    // A resource of the resource module, such as the empty-database template ("RAW", 4901).
    virtual std::optional<std::span<const std::uint8_t>> FindResource(std::string_view type,
                                                                      std::uint32_t id) = 0;

  protected:
    virtual ~CZDBHost() = default;
};

// String resources of the database layer.
inline constexpr std::uint32_t kStrDatabaseOpenError = 56091;    // "%u": the error code
inline constexpr std::uint32_t kStrDuplicateDatabaseId = 56092;  // "%u": the database id
inline constexpr std::uint32_t kStrDatabaseNameMissing = 56093;

// The resource that holds the empty database new files are made from.
inline constexpr std::string_view kTemplateResourceType = "RAW";
inline constexpr std::uint32_t kTemplateResourceId = 4901;

}  // namespace database
