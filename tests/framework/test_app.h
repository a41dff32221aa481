#pragma once
// A small framework application for tests: its program file lives in a folder of the test's
// own, its user speaks the language the test says, and its capability table is a set.

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "framework/app.h"
#include "platform/base/temp_folder.h"
#include "platform/ui/resources.h"
#include "platform/ui/ui_test_app.h"

namespace framework::testing {

class TestApp : public CZFWinAppImpl {
  public:
    explicit TestApp(std::filesystem::path folder, std::string baseName = "zenortest")
        : folder_(std::move(folder)), baseName_(std::move(baseName)) {}

    std::string GetCompanyName() override { return "zoruware"; }
    std::string GetProductText() override { return "Test"; }
    std::filesystem::path GetExecutablePath() override { return folder_ / baseName_; }
    std::uint16_t UserDefaultLanguageId() override { return userLanguage; }
    bool IsFeatureAvailable(std::uint32_t id) override { return features.count(id) != 0; }
    bool HasBehaviour(std::uint32_t id) override {
        return behaviours.count(id) != 0 || CZFWinAppImpl::HasBehaviour(id);
    }
    void ReportStartUpError(const std::string& text) override { errors.push_back(text); }
    bool GetAddOnToolbar(std::uint32_t& toolbarId, std::uint32_t& smallestPlacement) override {
        if (!addOnToolbar) {
            return false;
        }
        toolbarId = *addOnToolbar;
        smallestPlacement = addOnSmallestPlacement;
        return true;
    }
    // The plug-ins' answer when the test gives one.
    bool PluginBroadcast(std::uint32_t code, std::intptr_t argument) override {
        return plugins ? plugins(code, argument) : CZFWinAppImpl::PluginBroadcast(code, argument);
    }
    void DisplayHelp(const HelpRequest& request) override { help.push_back(request); }
    // A real quit would end every later test's event handling.
    void RequestQuit() override { ++quits; }
    // A restart would start the test program again: it is only counted.
    ~TestApp() override {
        if (RestartPending()) {
            SetRestartPending(false);
        }
    }

    std::uint16_t userLanguage = 1033;
    std::set<std::uint32_t> features;
    std::set<std::uint32_t> behaviours;
    std::vector<std::string> errors;
    std::vector<HelpRequest> help;
    int quits = 0;
    std::optional<std::uint32_t> addOnToolbar;
    std::uint32_t addOnSmallestPlacement = 1;
    std::function<bool(std::uint32_t, std::intptr_t)> plugins;

  private:
    std::filesystem::path folder_;
    std::string baseName_;
};

// Writes a language or resource pack: a folder with "strings/en.txt" of "id = text" lines.
inline void WritePack(const std::filesystem::path& root, const std::string& strings) {
    std::filesystem::create_directories(root / "strings");
    std::FILE* f = std::fopen((root / "strings" / "en.txt").c_str(), "w");
    std::fputs(strings.c_str(), f);
    std::fclose(f);
}

// Removes every pack below the folder from the program's resources at the end of a test.
class PackCleaner {
  public:
    explicit PackCleaner(std::filesystem::path folder) : folder_(std::move(folder)) {}
    ~PackCleaner() {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
            ui::Resources::Get().RemovePack(entry.path().string());
        }
    }

  private:
    std::filesystem::path folder_;
};

}  // namespace framework::testing
