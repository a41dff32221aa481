#pragma once
// A host for the database layer in tests: a profile in memory, a temporary program folder,
// the real empty-database template, and a record of the errors shown to the user.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "database/db_host.h"
#include "database/manager.h"
#include "database/schema.h"
#include "platform/base/text_encoding.h"

namespace database::testing {

class TestHost final : public CZDBHost {
  public:
    TestHost() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = std::filesystem::temp_directory_path() /
                  (std::string("zr_db_") + test->test_suite_name() + "_" + test->name() + "_" +
                   std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        template_ = BuildEmptyDatabaseTemplate().value_or(std::vector<std::uint8_t>{});
    }
    ~TestHost() override { std::filesystem::remove_all(folder_); }

    std::optional<std::string> GetProfileString(std::string_view key) override {
        const auto found = profile.find(Key(key));
        if (found == profile.end()) {
            return std::nullopt;
        }
        return found->second;
    }
    int GetProfileInt(std::string_view key, int fallback) override {
        const auto text = GetProfileString(key);
        return text && !text->empty() ? std::stoi(*text) : fallback;
    }
    void WriteProfileString(std::string_view key, std::string_view value) override {
        profile[Key(key)] = std::string(value);
    }
    void WriteProfileInt(std::string_view key, int value) override {
        profile[Key(key)] = std::to_string(value);
    }
    void DeleteProfileKey(std::string_view key) override { profile.erase(Key(key)); }
    std::string LoadString(std::uint32_t id) override {
        return id == kStrDatabaseOpenError     ? "open error %u"
               : id == kStrDuplicateDatabaseId ? "duplicate %u"
                                               : "";
    }
    void ReportError(std::string_view text) override { errors.emplace_back(text); }
    std::filesystem::path ExecutableFolder() override { return folder_; }
    std::optional<std::span<const std::uint8_t>> FindResource(std::string_view type,
                                                              std::uint32_t id) override {
        if (base::AsciiEqualNoCase(type, kTemplateResourceType) && id == kTemplateResourceId) {
            return std::span<const std::uint8_t>(template_);
        }
        return std::nullopt;
    }

    const std::filesystem::path& folder() const { return folder_; }

    std::map<std::string, std::string> profile;  // keys in lower case
    std::vector<std::string> errors;

  private:
    static std::string Key(std::string_view key) { return base::AsciiLower(key); }

    std::filesystem::path folder_;
    std::vector<std::uint8_t> template_;
};

// The manager as a counted handle.
struct ManagerRef {
    explicit ManagerRef(CZDBHost& host) : manager(CreateZDBManager(host)) {}
    ~ManagerRef() {
        if (manager) {
            manager->Release();
        }
    }
    CZDBManager* operator->() const { return manager; }
    CZDBManager* manager;
};

// A new empty database `file` (id `id`) in the host's folder, listed as the user's write
// database of `manager`.
inline std::filesystem::path AddUserDatabase(TestHost& host, CZDBManager* manager,
                                             const std::string& file, std::uint32_t id) {
    const auto path = host.folder() / file;
    const std::string name = path.stem().string();
    EXPECT_TRUE(manager->CreateEmptyDatabase(path, id, &name, nullptr));
    CZDBManager::DBDescription description;
    EXPECT_TRUE(manager->AddDatabaseFile(path, CZDBManager::kUserWriteDatabase, true, description));
    return path;
}

// The real Jet library beside the repository (or beside the folder of its work trees).
inline std::filesystem::path JetSample() {
    namespace fs = std::filesystem;
    for (const fs::path& candidate :
         {fs::path(ZR_SOURCE_DIR) / ".." / "shared" / "data" / "library-jet.mdb",
          fs::path(ZR_SOURCE_DIR) / ".." / ".." / "shared" / "data" / "library-jet.mdb"}) {
        if (fs::exists(candidate)) {
            return candidate;
        }
    }
    return {};
}

}  // namespace database::testing
