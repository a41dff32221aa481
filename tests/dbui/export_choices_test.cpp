#include "dbui/export_choices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace dbui {
namespace {

using Description = database::CZDBManager::DBDescription;

TEST(ExportChoices, TargetsThatWouldLoseDataAreRefusedOrAskedAbout) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("zr_export_choices_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string materials = (folder / "Materials.mdb").string();
    const std::string notes = (folder / "notes.mdb").string();
    const std::string fresh = (folder / "fresh.mdb").string();
    std::ofstream(materials) << "library";
    std::ofstream(notes) << "other";
    std::vector<Description> listed(1);
    listed[0].Path = materials;
    listed[0].DBID = 1;
    std::string shouted = materials;
    shouted.replace(shouted.size() - 13, 9, "MATERIALS");

    struct Case {
        const char* name;
        std::string newPath, existingPath;
        TargetVerdict verdict;
    };
    for (const Case& c : {
             Case{"new over a listed database", shouted, "", TargetVerdict::kListed},
             Case{"new over another file", notes, "", TargetVerdict::kAskToReplace},
             Case{"new file", fresh, materials, TargetVerdict::kAccepted},
             Case{"listed as existing", "", materials, TargetVerdict::kListed},
             Case{"existing file", "", notes, TargetVerdict::kAccepted},
             Case{"missing existing file", "", fresh, TargetVerdict::kMissing},
             Case{"nothing typed", "", "", TargetVerdict::kMissing},
         }) {
        EXPECT_EQ(CheckExportTarget(c.newPath, c.existingPath, listed), c.verdict) << c.name;
    }
    std::filesystem::remove_all(folder);
}

TEST(ExportChoices, NewIdsFollowTheLastOneAndSkipThoseInUse) {
    EXPECT_EQ(ProposeNewDatabaseId(std::nullopt, {}), 90000u);
    EXPECT_EQ(ProposeNewDatabaseId(89999, {7001}), 90000u);
    EXPECT_EQ(ProposeNewDatabaseId(90004, {}), 90005u);
    EXPECT_EQ(ProposeNewDatabaseId(std::nullopt, {90000, 90001}), 90002u);
    EXPECT_EQ(ProposeNewDatabaseId(99999, {}), std::nullopt);
    EXPECT_FALSE(IsFreeUserDatabaseId(90000, {90000}));
    EXPECT_FALSE(IsFreeUserDatabaseId(7001, {}));
    EXPECT_TRUE(IsFreeUserDatabaseId(99999, {90000}));
}

TEST(ExportChoices, StandardDatabasesAreKeptByDefault) {
    std::vector<Description> listed(3);
    listed[0].DBID = 7001;
    listed[1].DBID = 90001;  // an earlier export
    listed[2].DBID = 12;
    listed[2].Mode = database::CZDBManager::kUserWriteDatabase;
    EXPECT_EQ(DefaultKeptDatabases(listed), std::vector<std::uint32_t>{7001});
}

TEST(ExportChoices, ThePreviewShowsWhereEachItemLands) {
    ExportSettings settings;
    settings.entryPreviews = {{"Hölzer", {"Eiche", "Rotbuche"}}, {"Steine", {"Granit"}}};
    settings.targetFolderText = "\\Import\\Holz";
    const std::pair<ExportPlacement, const char*> cases[] = {
        {ExportPlacement::kTargetRoot, "\\Eiche\r\n\\Rotbuche\r\n\\Granit"},
        {ExportPlacement::kSelectedFolder,
         "\\Hölzer\\Eiche\r\n\\Hölzer\\Rotbuche\r\n\\Steine\\Granit"},
        {ExportPlacement::kTypedFolder,
         "\\Import\\Holz\\Eiche\r\n\\Import\\Holz\\Rotbuche\r\n\\Import\\Holz\\Granit"},
    };
    for (const auto& [placement, expected] : cases) {
        settings.placement = placement;
        EXPECT_EQ(TargetPathPreview(settings), expected);
    }
}

}  // namespace
}  // namespace dbui
